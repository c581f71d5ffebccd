#include "patientbasecommands.h"

#include "formimportbase.h"

#include "cardfile/model/categories.h"
#include "cardfile/model/patientbase.h"
#include "common/model/globalvar.h"
#include "common/model/messages.h"
#include "common/model/quitsignals.h"
#include "common/model/safewrite.h"
#include "common/ui/filedialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProgressDialog>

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

// Holds back the messages of a backup made on the way: the caller says one
// thing for it, or nothing for an empty base.
class HeldMessages : public MessageSink
{
public:
    HeldMessages() : m_previous(CurrentMessageSink()) { SetMessageSink(this); }
    ~HeldMessages() override { SetMessageSink(m_previous); }
    HeldMessages(const HeldMessages &) = delete;
    HeldMessages &operator=(const HeldMessages &) = delete;

    MsgButton show(MsgKind, const QString &, const QString &text, MsgButtons) override
    {
        texts << text;
        return MB_Ok;
    }

    QStringList texts;

private:
    MessageSink *m_previous;
};

// The backup's progress window: shown only once the work looks like taking
// more than half a second, and fed at most every 50 ms, so a small base shows
// nothing and a large one pays for a few dozen repaints, not one per file.
class BackupProgressWindow
{
public:
    explicit BackupProgressWindow(QWidget *parent) : m_dialog(parent)
    {
        const QString title = GlobalVar().Title;
        m_dialog.setWindowTitle(title.isEmpty() ? QCoreApplication::applicationName() : title);
        m_dialog.setLabelText(QStringLiteral("Сохранение резервной копии базы пациентов..."));
        m_dialog.setCancelButtonText(QStringLiteral("Отмена"));
        m_dialog.setModal(true);
        m_dialog.setAutoReset(false);
        m_dialog.setAutoClose(false);
        m_dialog.setMinimumDuration(500);
        m_dialog.setRange(0, 1);
        m_dialog.setValue(0);  // starts the dialog's clock
        m_clock.start();
    }

    bool step(int done, int total)
    {
        // A signal at shutdown ends the program promptly; the day's archive can wait.
        if (TerminationSignalled())
            return false;
        const qint64 now = m_clock.elapsed();
        if (now - m_last < 50 && done < total)
            return true;
        m_last = now;
        if (m_dialog.maximum() != total)
            m_dialog.setMaximum(total);
        m_dialog.setValue(done);
        return !m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
};

struct BackupRun
{
    BackupOutcome outcome = BackupOutcome::Skipped;
    QString folder;
    QString reason;  // what went wrong, in the messages' own words

    // "Не удалось сохранить ..." naming the folder and the reason.
    QString failureText() const
    {
        return QStringLiteral("Не удалось сохранить резервную копию базы пациентов в папке \"")
            + QDir::toNativeSeparators(folder) + QStringLiteral("\".") + (reason.isEmpty() ? QString() : u'\n' + reason);
    }
};

// Writes the day's archive of the card folder (an empty one is skipped).
// source: an archive about to be imported; when it is that day's archive
// itself it is kept, and the base goes into an archive named by the time.
BackupRun runBackup(QWidget *parent, const QString &cardFolder, const QDate &day, const QString &source = QString())
{
    const BaseBackupSettings settings = CurrentBackupSettings(cardFolder);
    BackupRun run;
    run.folder = settings.folder;
    // Nothing to keep, or a base on a share that is not mounted (said at start).
    if (QDir(cardFolder).isEmpty())
        return run;
    WaitCursor wait;
    BackupProgressWindow window(parent);
    const auto progress = [&window](int done, int total) { return window.step(done, total); };
    BaseResult result;
    {
        HeldMessages held;
        const QString dayArchive = settings.folder + u'/' + BackupFileName(day);
        if (!source.isEmpty() && IsSameFile(source, dayArchive)) {
            const QString target = settings.folder + QStringLiteral("/base-")
                + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")) + QStringLiteral(".dbp");
            result = ExportBase(cardFolder, target, false, progress).result;
        } else {
            result = BackupBase(cardFolder, settings.folder, settings.keep, day, progress).result;
        }
        run.reason = held.texts.join(u'\n');
    }
    switch (result) {
    case BaseResult::Done:
        run.outcome = BackupOutcome::Written;
        break;
    case BaseResult::NothingToExport:
        run.outcome = BackupOutcome::Skipped;
        break;
    case BaseResult::Stopped:
        run.outcome = BackupOutcome::Stopped;
        break;
    default:
        run.outcome = BackupOutcome::Failed;
        break;
    }
    return run;
}

} // namespace

BaseBackupSettings CurrentBackupSettings(const QString &cardFolder)
{
    const QString programDir = GlobalVar().ProgramDir.isEmpty()
        ? DataDirectoryOf(QCoreApplication::applicationFilePath())
        : GlobalVar().ProgramDir;
    return ReadBackupSettings(ProgramFilePath(QStringLiteral(".ini")), programDir, cardFolder);
}

BackupOutcome RunExitBackup(QWidget *parent, const QString &cardFolder, const QDate &day)
{
    // The first exit of the day writes the archive; later ones leave it.
    if (QFileInfo::exists(CurrentBackupSettings(cardFolder).folder + u'/' + BackupFileName(day)))
        return BackupOutcome::Skipped;
    const BackupRun run = runBackup(parent, cardFolder, day);
    if (run.outcome == BackupOutcome::Failed)
        ShowError(QString(), run.failureText());
    return run.outcome;
}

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
    // The base is about to change: never without a backup the practitioner did not waive.
    const BackupRun backup = runBackup(parent, cardFolder, QDate::currentDate(), file);
    if (backup.outcome == BackupOutcome::Stopped)
        return false;
    if (backup.outcome == BackupOutcome::Failed
        && AskConfirm(backup.failureText() + QStringLiteral("\nИмпортировать без резервной копии?"), MB_Yes | MB_No, MB_No)
               != MB_Yes)
        return false;
    WaitCursor wait;
    return ImportBase(cardFolder, file, options).ok();
}
