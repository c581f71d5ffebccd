/*
 * Turns a job description into a finished Word or Excel document and puts it where it belongs.
 * RunOfficeJobSteps opens the existing document or the template, runs the job's fill routine and
 * returns the saved bytes. RunOfficeJob then saves them under a new name in the export folder and
 * opens them on the desktop, while RunOfficeJobToFile writes them to a given path. Every failure
 * is reported through TMessages, and addError keeps the first error as the title.
 */
#include "officebridge.h"

#include "globalvar.h"
#include "safewrite.h"
#include "shellutil.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace {

// The override that SetExportFolder stores for the whole process; empty means ExportFolder works
// out the default each time.
QString &exportFolder()
{
    static QString folder;
    return folder;
}

QString extensionOf(TJobKind kind)
{
    return kind == TJobKind::Excel ? QStringLiteral(".xlsx") : QStringLiteral(".docx");
}

// The first error fills the title and details. Later ones are appended to the details as title and
// details on their own lines, so the title always names the first failure.
void addError(TMessages &result, const QString &title, const QString &details)
{
    if (result.ErrorTitle.isEmpty()) {
        result.ErrorTitle = title;
        result.ErrorDetails = details;
    } else {
        result.ErrorDetails += u'\r' + title + u'\r' + details;
    }
}

// The printed documents hold patients' data: their folder is its owner's
// alone, also when an earlier version left it open to others.
bool makeDocumentFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir()) {
        // Only the parent is made with the usual rights; the document folder itself is created by
        // CreatePrivateFolder.
        QDir().mkpath(info.absolutePath());
        return CreatePrivateFolder(folder);
    }
    // Others lose their access; the owner's stays as it is (a folder made
    // read-only on purpose stays read-only).
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Rights are changed only when some group or other bit is set and the running user owns the
    // folder. A failed change is ignored and the folder is still used.
    if ((info.permissions() & others) && info.ownerId() == ::geteuid())
        QFile::setPermissions(folder, info.permissions() & PrivateFolderPermissions);
    return true;
}

} // namespace

QString OpenXmlTemplateName(const QString &name)
{
    if (name.endsWith(QLatin1String(".dot"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String(".xlt"), Qt::CaseInsensitive))
        return name + u'x';
    return name;
}

QByteArray RunOfficeJobSteps(const TOfficeJob &job, const QString &dataDir, TJobProgress &progress, TMessages &result)
{
    // Cleared first so that a job which succeeds leaves no reason from an earlier one.
    LastDataError().clear();
    if (!job.DocumentPath.isEmpty() && !QFileInfo(job.DocumentPath).isFile()) {
        result.ErrorTitle = QStringLiteral("Файл не найден.");
        result.ErrorDetails = QStringLiteral("not FileExists(") + job.DocumentPath + u')';
        return {};
    }
    const QString path = job.DocumentPath.isEmpty()
        ? dataDir + PathSep + OpenXmlTemplateName(job.Template)
        : job.DocumentPath;
    TWordDocument word;
    TExcelWorkbook book;
    // Both objects exist, but only the one matching Kind is opened, filled and saved through the
    // shared TOfficeFile interface.
    TOfficeFile &file = job.Kind == TJobKind::Excel ? static_cast<TOfficeFile &>(book) : word;
    QString reason;
    // With neither a document nor a template there is nothing to open, so Open is not called at
    // all.
    if (job.DocumentPath.isEmpty() && job.Template.isEmpty())
        reason = QStringLiteral("Не задан шаблон.");
    else if (!file.Open(path, &reason))
        reason = u'"' + path + QStringLiteral("\": ") + reason;
    else
        reason.clear();
    if (!reason.isEmpty()) {
        LastDataError() = reason;
        result.ErrorTitle = QStringLiteral("Файл имеет неправильный формат или не существует.");
        result.ErrorDetails = reason;
        return {};
    }
    if (job.Kind == TJobKind::Excel) {
        // A job without a fill routine for its kind saves the opened file as it was.
        if (job.ExcelFill)
            job.ExcelFill(book, result, progress);
    } else if (job.WordFill) {
        job.WordFill(word, result, progress);
    }
    // The fill routine asks for no document, and nothing is saved.
    if (result.NoDocument)
        return {};
    QString error;
    QByteArray bytes = file.Save(&error);
    // An empty result from Save is the only sign of failure here; the caller also stops on empty
    // bytes.
    if (bytes.isEmpty())
        addError(result, QStringLiteral("Не удалось создать документ."), error);
    return bytes;
}

QString ExportFolder()
{
    if (!exportFolder().isEmpty())
        return exportFolder();
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    // The default is not cached, so a change to the documents location is picked up on the next
    // call.
    return documents + QStringLiteral("/Ruzuzavidev");
}

void SetExportFolder(const QString &folder)
{
    exportFolder() = folder;
}

QString SafeFileName(const QString &text)
{
    QString name;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            name += u'_';
        else
            name += c;
    }
    // simplified also trims the ends and turns inner runs of blanks into single spaces: "  a/b.  "
    // becomes "a_b.", and the trailing dot is then dropped to give "a_b".
    name = name.simplified();
    // Room for " (99)" and the extension within the usual 255 bytes.
    while (name.toUtf8().size() > 200)
        name.chop(1);
    while (name.endsWith(u'.') || name.endsWith(u' '))
        name.chop(1);
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    // A name made only of dots, blanks or nothing at all ends up empty and gets this generic name.
    return name.isEmpty() ? QStringLiteral("Документ") : name;
}

bool SaveNewDocument(const QString &folder, const QString &baseName, const QString &extension,
                     const QByteArray &bytes, QString *savedPath, QString *error)
{
    if (!makeDocumentFolder(folder)) {
        if (error)
            *error = QStringLiteral("Нельзя создать папку \"") + folder + QStringLiteral("\".");
        return false;
    }
    const QString base = SafeFileName(baseName);
    QString path = folder + u'/' + base + extension;
    // A symlink counts as taken even when its target is missing, because exists follows the link
    // and would report false. So "Медкарта.docx" is tried first, then "Медкарта (2).docx", and so
    // on.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n) {
        if (n > 9999) {
            if (error)
                *error = QStringLiteral("Слишком много документов с именем \"") + base + QStringLiteral("\".");
            return false;
        }
        path = folder + u'/' + base + QStringLiteral(" (") + QString::number(n) + u')' + extension;
    }
    QString reason;
    if (!WriteFileAtomic(path, bytes, &reason)) {
        if (error)
            *error = u'"' + path + QStringLiteral("\": ") + reason;
        return false;
    }
    if (savedPath)
        *savedPath = path;
    return true;
}

void RunOfficeJob(const TOfficeJob &job, const QString &dataDir, TJobProgress &progress, TMessages &result,
                  QString *savedPath)
{
    const QByteArray bytes = RunOfficeJobSteps(job, dataDir, progress, result);
    // An empty result already carries its reason in result from the steps.
    if (bytes.isEmpty())
        return;
    QString path, error;
    if (!SaveNewDocument(ExportFolder(), job.OutputName, extensionOf(job.Kind), bytes, &path, &error)) {
        addError(result, QStringLiteral("Не удалось сохранить документ."), error);
        return;
    }
    // Set once the file is saved, even if the desktop cannot open it afterwards.
    if (savedPath)
        *savedPath = path;
    if (job.KeepMinimised)
        return;
    if (!OpenWithDesktop(path)) {
        const QString text = QStringLiteral("Нет программы, которая может открыть документ. Он сохранен в файле:\r\"")
            + QDir::toNativeSeparators(path) + QStringLiteral("\".");
        // When the fill already reported an error, the saved file's name goes into the error
        // details; otherwise it becomes the notice, appended after any earlier one.
        if (!result.ErrorTitle.isEmpty())
            result.ErrorDetails += u'\r' + text;
        else
            result.Notice = result.Notice.isEmpty() ? text : result.Notice + u'\r' + text;
    }
}

bool RunOfficeJobToFile(const TOfficeJob &job, const QString &dataDir, const QString &outPath, TMessages &result)
{
    // Any stop poll made by the fill routine reports "not stopped", because StopAfter stays at -1.
    TSilentProgress progress;
    const QByteArray bytes = RunOfficeJobSteps(job, dataDir, progress, result);
    // Without a window nobody looks at a half-filled document: nothing is written.
    if (bytes.isEmpty() || !result.ErrorTitle.isEmpty())
        return false;
    QString reason;
    if (!WriteFileAtomic(outPath, bytes, &reason)) {
        addError(result, QStringLiteral("Не удалось сохранить документ."), u'"' + outPath + QStringLiteral("\": ") + reason);
        return false;
    }
    return result.ErrorTitle.isEmpty();
}
