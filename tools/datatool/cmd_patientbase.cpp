// The patient base file (".dbp"): export and import of a card folder, the same
// code the card file's main window runs.
#include "datatool.h"

#include "cardfile/model/patientbase.h"

#include "common/model/messages.h"

namespace {

// Information goes to standard output, everything else to standard error.
class ConsoleSink : public MessageSink
{
public:
    ConsoleSink() { SetMessageSink(this); }
    ~ConsoleSink() override { SetMessageSink(nullptr); }
    MsgButton show(MsgKind kind, const QString &, const QString &text, MsgButtons) override
    {
        if (kind == MsgKind::Info)
            PrintOut(text + u'\n');
        else
            PrintErr(text + u'\n');
        return MB_Ok;
    }
};

int exportBase(const QStringList &args)
{
    if (args.size() != 2) {
        PrintErr(QStringLiteral("usage: datatool export-base CARDDIR OUT.dbp\n"));
        return 1;
    }
    ConsoleSink sink;
    return ExportBase(args[0], args[1]).result == BaseResult::Done ? 0 : 1;
}

int importBase(const QStringList &args)
{
    BaseImportOptions options;
    QStringList paths;
    for (const QString &a : args) {
        if (a == u"--delete-all")
            options.DeleteAllFirst = true;
        else if (a == u"--keep-existing")
            options.OverwriteSame = false;
        else
            paths << a;
    }
    if (paths.size() != 2) {
        PrintErr(QStringLiteral("usage: datatool import-base CARDDIR IN.dbp [--delete-all] [--keep-existing]\n"));
        return 1;
    }
    ConsoleSink sink;
    const BaseImportResult r = ImportBase(paths[0], paths[1], options);
    // Entries refused for their names are reported but do not fail the import.
    return r.ok() ? 0 : 1;
}

} // namespace

DATATOOL_REGISTER(DatatoolCommand{QStringLiteral("export-base"),
                                  QStringLiteral("export-base CARDDIR OUT.dbp  (pack a card folder into a patient base file)"),
                                  exportBase})
DATATOOL_REGISTER(DatatoolCommand{
    QStringLiteral("import-base"),
    QStringLiteral("import-base CARDDIR IN.dbp [--delete-all] [--keep-existing]  (unpack a patient base file)"),
    importBase})
