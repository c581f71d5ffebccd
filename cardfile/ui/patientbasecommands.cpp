#include "patientbasecommands.h"

#include "formimportbase.h"

#include "cardfile/model/patientbase.h"
#include "common/ui/filedialogs.h"

#include <QGuiApplication>

namespace {

const QString kFilter = QStringLiteral("База данных пациентов (*.dbp)");

// Restores the cursor however the work ends.
struct WaitCursor
{
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

QString runFileDialog(QWidget *parent, const QString &caption, const QString &start, bool save)
{
    TFileRequest request;
    request.caption = caption;
    request.start = start;
    request.filter = kFilter;
    request.defaultSuffix = QStringLiteral("dbp");
    request.save = save;
    return AskFileName(parent, request);
}

} // namespace

BaseFileDialog &BaseOpenFileDialog()
{
    static BaseFileDialog f = [](QWidget *p, const QString &c, const QString &s) { return runFileDialog(p, c, s, false); };
    return f;
}

BaseFileDialog &BaseSaveFileDialog()
{
    static BaseFileDialog f = [](QWidget *p, const QString &c, const QString &s) { return runFileDialog(p, c, s, true); };
    return f;
}

std::function<int(TFormImportBase &)> &ImportBaseDialogExec()
{
    static std::function<int(TFormImportBase &)> f = [](TFormImportBase &d) { return d.exec(); };
    return f;
}

void RunExportBase(QWidget *parent, const QString &cardFolder, QString &lastBaseFile)
{
    const QString file = BaseSaveFileDialog()(parent, QStringLiteral("Сохранить бд пациентов как"), lastBaseFile);
    if (file.isEmpty())
        return;
    lastBaseFile = file;
    WaitCursor wait;
    ExportBase(cardFolder, file);
}

bool RunImportBase(QWidget *parent, const QString &cardFolder, bool &deleteAllFirst, bool &overwriteSame,
                   QString &lastBaseFile, const QString &chosen)
{
    const QString file = !chosen.isEmpty()
        ? chosen
        : BaseOpenFileDialog()(parent, QStringLiteral("Открыть файл бд пациентов"), lastBaseFile);
    if (file.isEmpty())
        return false;
    lastBaseFile = file;
    BaseImportOptions options;
    options.DeleteAllFirst = deleteAllFirst;
    options.OverwriteSame = overwriteSame;
    {
        TFormImportBase dialog(parent, file, options);
        if (ImportBaseDialogExec()(dialog) != QDialog::Accepted)
            return false;
        options = dialog.Options();
    }
    deleteAllFirst = options.DeleteAllFirst;
    overwriteSame = options.OverwriteSame;
    WaitCursor wait;
    return ImportBase(cardFolder, file, options).ok();
}
