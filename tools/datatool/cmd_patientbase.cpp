// The patient base file (".dbp"): export and import of a card folder, the same
// code the card file's main window runs.
#include "datatool.h"

#include "cardfile/model/patientbase.h"

#include "common/model/messages.h"

#include <QDate>
#include <QFileInfo>

namespace {

// Information goes to standard output, everything else to standard error.
class ConsoleSink : public MessageSink
{
public:
    // The sink is installed for exactly as long as the object lives, so each command creates it
    // just before the call whose messages should reach the console.
    ConsoleSink() { SetMessageSink(this); }
    ~ConsoleSink() override { SetMessageSink(nullptr); }
    // The title and the offered buttons are ignored, and every message is answered with OK, so any
    // question the base code asks is taken as agreed.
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
    // Only BaseResult::Done exits 0; any other result exits 1.
    return ExportBase(args[0], args[1]).result == BaseResult::Done ? 0 : 1;
}

int importBase(const QStringList &args)
{
    BaseImportOptions options;
    QStringList paths;
    // The flags may stand anywhere; options not named keep the defaults of BaseImportOptions.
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

// The day's archive of a base, for a scheduled task on the machine that holds it.
int backupBase(const QStringList &args)
{
    int keep = DefaultBackupKeep;
    QStringList paths;
    for (qsizetype i = 0; i < args.size(); ++i) {
        // --keep takes the next argument as its value; a --keep with nothing after it is kept as a
        // path instead.
        if (args[i] == u"--keep" && i + 1 < args.size()) {
            bool ok = false;
            keep = args[++i].toInt(&ok);
            // Zero, negatives and text are refused; for example, "--keep 0" fails.
            if (!ok || keep < 1) {
                PrintErr(QStringLiteral("--keep needs a number of at least 1\n"));
                return 1;
            }
        } else {
            paths << args[i];
        }
    }
    if (paths.isEmpty() || paths.size() > 2) {
        PrintErr(QStringLiteral("usage: datatool backup-base CARDDIR [OUTDIR] [--keep N]\n"));
        return 1;
    }
    if (!QFileInfo(paths[0]).isDir()) {
        PrintErr(QStringLiteral("no card folder \"") + paths[0] + QStringLiteral("\"\n"));
        return 1;
    }
    // Without OUTDIR, the folder comes from DefaultBackupFolder of the card folder.
    const QString outDir = paths.size() > 1 ? paths[1] : DefaultBackupFolder(paths[0]);
    ConsoleSink sink;
    // Today's date is passed in, and the archive is named after it.
    const BaseBackupResult r = BackupBase(paths[0], outDir, keep, QDate::currentDate());
    if (!r.ok())
        return 1;
    // The archive's path comes first on standard output, then one "removed" line for each archive
    // the keep count dropped.
    PrintOut(r.archive + u'\n');
    for (const QString &removed : r.removed)
        PrintOut(QStringLiteral("removed ") + removed + u'\n');
    return 0;
}

} // namespace

DATATOOL_REGISTER(DatatoolCommand{QStringLiteral("export-base"),
                                  QStringLiteral("export-base CARDDIR OUT.dbp  (pack a card folder into a patient base file)"),
                                  exportBase})
DATATOOL_REGISTER(DatatoolCommand{
    QStringLiteral("import-base"),
    QStringLiteral("import-base CARDDIR IN.dbp [--delete-all] [--keep-existing]  (unpack a patient base file)"),
    importBase})
DATATOOL_REGISTER(DatatoolCommand{
    QStringLiteral("backup-base"),
    QStringLiteral("backup-base CARDDIR [OUTDIR] [--keep N]  (the day's base-yyyy-MM-dd.dbp in OUTDIR, default Backups/ "
                   "beside CARDDIR; keeps the newest N, default 30)"),
    backupBase})
