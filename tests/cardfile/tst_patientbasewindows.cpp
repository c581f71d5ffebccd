// The import dialog and the two commands of the main window, driven through
// their seams: file dialogs answered, the import dialog filled without exec().
#include "cardfile/model/categories.h"
#include "cardfile/model/patientbase.h"
#include "cardfile/ui/formimportbase.h"
#include "cardfile/ui/patientbasecommands.h"
#include "common/model/globalvar.h"
#include "common/model/inifile.h"

#include "recordingsink.h"
#include "testfiles.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class TestPatientBaseWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void importDialog();
    void importCommand();
    void exportCommand();
    void importBacksUpFirst();

private:
    BaseFileDialog m_open, m_save;
    std::function<int(TFormImportBase &)> m_exec;
};

// Runs once before any test, while the globals still hold their real dialog and exec() functions.
void TestPatientBaseWindows::initTestCase()
{
    m_open = BaseOpenFileDialog();
    m_save = BaseSaveFileDialog();
    m_exec = ImportBaseDialogExec();
}

void TestPatientBaseWindows::cleanup()
{
    BaseOpenFileDialog() = m_open;
    BaseSaveFileDialog() = m_save;
    ImportBaseDialogExec() = m_exec;
}

// The dialog is built and inspected directly, without exec(), so the constructor alone must turn
// the passed options into the state of the boxes.
void TestPatientBaseWindows::importDialog()
{
    BaseImportOptions kept;
    kept.DeleteAllFirst = true;
    kept.OverwriteSame = false;
    TFormImportBase d(nullptr, QStringLiteral("/x/base.dbp"), kept);
    QCOMPARE(d.windowTitle(), QStringLiteral("Импорт бд пациентов"));
    QCOMPARE(d.EditFile->text(), QStringLiteral("/x/base.dbp"));
    QVERIFY(d.BStart->isDefault());
    QVERIFY(d.CBDeleteAll->isChecked());
    QVERIFY(!d.CBOverwrite->isChecked());
    // The second box counts only while the base is not replaced.
    QVERIFY(!d.CBOverwrite->isEnabled());
    d.CBDeleteAll->setChecked(false);
    QVERIFY(d.CBOverwrite->isEnabled());
    d.CBOverwrite->setChecked(true);
    // Options() reads the current state of both boxes, not the values passed to the constructor.
    QCOMPARE(d.Options().DeleteAllFirst, false);
    QCOMPARE(d.Options().OverwriteSame, true);
}

void TestPatientBaseWindows::importCommand()
{
    // Everything is created under the temporary directory, which is removed when the test returns.
    QTemporaryDir tmp;
    const QString cards = tmp.filePath(QStringLiteral("Carts2"));
    QDir().mkpath(cards);
    writeFile(cards + QStringLiteral("/old.ini"), "old");
    const QString source = tmp.filePath(QStringLiteral("in.dbp"));
    writeFile(source, WriteBaseArchive({{"new.ini", "new"}}));
    RecordingSink sink;
    // deleteAll and overwrite are in-out arguments: RunImportBase writes back the choices made in
    // the dialog only when the import is started.
    bool deleteAll = false, overwrite = true;
    // last is the start path offered to the open dialog, and RunImportBase stores the chosen file
    // in it.
    QString last = tmp.filePath(QStringLiteral("earlier.dbp"));
    QString askedCaption, askedStart;
    // Stands in for the open-file dialog. It records what it was asked and answers with the
    // prepared archive.
    BaseOpenFileDialog() = [&](QWidget *, const QString &caption, const QString &start) {
        askedCaption = caption;
        askedStart = start;
        return source;
    };

    // Cancelling the import dialog changes neither the options nor the folder.
    ImportBaseDialogExec() = [](TFormImportBase &d) {
        d.CBDeleteAll->setChecked(true);
        d.BCancel->click();
        return d.result();
    };
    QVERIFY(!RunImportBase(nullptr, cards, deleteAll, overwrite, last));
    QCOMPARE(askedCaption, QStringLiteral("Открыть файл бд пациентов"));
    QCOMPARE(askedStart, tmp.filePath(QStringLiteral("earlier.dbp")));
    // The chosen file is remembered even though the import dialog was cancelled.
    QCOMPARE(last, source);
    QVERIFY(!deleteAll);
    QVERIFY(sink.entries.isEmpty());

    // "Начать" keeps the boxes as the options and runs the import.
    ImportBaseDialogExec() = [&](TFormImportBase &d) {
        // QCOMPARE returns from the enclosing function on failure, and this lambda must return
        // int. Wrapping the check in a void lambda that is called at once lets the failure macro
        // compile.
        [&] { QCOMPARE(d.EditFile->text(), source); }();
        d.CBDeleteAll->setChecked(true);
        d.BStart->click();
        return d.result();
    };
    QVERIFY(RunImportBase(nullptr, cards, deleteAll, overwrite, last));
    QVERIFY(deleteAll);
    QVERIFY(overwrite);
    // With DeleteAllFirst accepted, old.ini is gone and only the archive's card remains.
    QCOMPARE(QDir(cards).entryList(QDir::Files), QStringList{QStringLiteral("new.ini")});
    // The replaced base is kept, and the message says where.
    QCOMPARE(sink.texts().size(), 1);
    QVERIFY(sink.texts().first().startsWith(QStringLiteral("Завершено успешно.\nПрежняя база пациентов сохранена в папке")));

    // An archive opened from the desktop: no file dialog, the dialog shows it.
    const QString given = tmp.filePath(QStringLiteral("given.dbp"));
    writeFile(given, WriteBaseArchive({{"given.ini", "given"}}));
    BaseOpenFileDialog() = [](QWidget *, const QString &, const QString &) {
        // QFAIL is wrapped in a void lambda for the same reason as above. The outer lambda still
        // returns a string.
        [] { QFAIL("the file dialog opened"); }();
        return QString();
    };
    QString shown;
    ImportBaseDialogExec() = [&](TFormImportBase &d) {
        shown = d.EditFile->text();
        d.BCancel->click();
        return d.result();
    };
    // The extra argument supplies the archive path, so the open dialog is never asked and the
    // import dialog shows this path instead.
    QVERIFY(!RunImportBase(nullptr, cards, deleteAll, overwrite, last, given));
    QCOMPARE(shown, given);
    QCOMPARE(last, given);

    // No file chosen: nothing happens, the last path stays.
    BaseOpenFileDialog() = [](QWidget *, const QString &, const QString &) { return QString(); };
    QVERIFY(!RunImportBase(nullptr, cards, deleteAll, overwrite, last));
    QCOMPARE(last, given);
}

void TestPatientBaseWindows::exportCommand()
{
    QTemporaryDir tmp;
    const QString cards = tmp.filePath(QStringLiteral("Carts2"));
    QDir().mkpath(cards);
    writeFile(cards + QStringLiteral("/a.ini"), "a");
    const QString target = tmp.filePath(QStringLiteral("out.dbp"));
    // Starts empty; after the export it must hold the path the save dialog returned.
    QString last;
    QString askedCaption;
    BaseSaveFileDialog() = [&](QWidget *, const QString &caption, const QString &) {
        askedCaption = caption;
        return target;
    };
    RecordingSink sink;
    RunExportBase(nullptr, cards, last);
    QCOMPARE(askedCaption, QStringLiteral("Сохранить бд пациентов как"));
    QCOMPARE(last, target);
    QCOMPARE(sink.texts(), QStringList{QStringLiteral("Завершено успешно.")});
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The written file is compared byte for byte with the helper's archive of the single card.
    QCOMPARE(f.readAll(), WriteBaseArchive({{"a.ini", "a"}}, true));
}

// The day's archive is written (replaced) before an import, with the base as
// it was; when it cannot be, "Нет" (the default) imports nothing.
void TestPatientBaseWindows::importBacksUpFirst()
{
    QTemporaryDir tmp;
    // No settings file there: the backups go beside the card folder.
    GlobalVar().Settings[SettingsSlot::DataDir] = tmp.path();
    const QString cards = tmp.filePath(QStringLiteral("Carts2"));
    QDir().mkpath(cards);
    writeFile(cards + QStringLiteral("/1.ini"), "before");
    const QString backups = tmp.filePath(QStringLiteral("Backups"));
    QDir().mkpath(backups);
    // A file already carrying today's backup name is planted, to show that the import writes over
    // it.
    const QString today = backups + u'/' + BackupFileName(QDate::currentDate());
    writeFile(today, "this morning's archive");
    const QString source = tmp.filePath(QStringLiteral("in.dbp"));
    writeFile(source, WriteBaseArchive({{"1.ini", "imported"}, {"2.ini", "new"}}));
    ImportBaseDialogExec() = [](TFormImportBase &d) {
        d.BStart->click();
        return d.result();
    };
    bool deleteAll = false, overwrite = true;
    QString last;
    RecordingSink sink;
    QVERIFY(RunImportBase(nullptr, cards, deleteAll, overwrite, last, source));
    QCOMPARE(readAll(cards + QStringLiteral("/1.ini")), QByteArray("imported"));
    // Today's archive now holds the base as it stood before the import, in place of the planted
    // content.
    QCOMPARE(readAll(today), WriteBaseArchive({{"1.ini", "before"}}, true));
    QCOMPARE(sink.texts(), QStringList{QStringLiteral("Завершено успешно.")});

    // Restoring the day's own archive keeps it; the base goes to one of its own.
    sink.clear();
    const QByteArray restored = readAll(today);
    // The archive being imported is the very file that today's backup would normally go to.
    QVERIFY(RunImportBase(nullptr, cards, deleteAll, overwrite, last, today));
    // Its bytes are unchanged, so the backup was not written over the file being read.
    QCOMPARE(readAll(today), restored);
    QCOMPARE(readAll(cards + QStringLiteral("/1.ini")), QByteArray("before"));
    QStringList archives = QDir(backups).entryList(QDir::Files);
    // There are now two archives: today's, and a second one made for this restore.
    QCOMPARE(archives.size(), 2);
    archives.removeOne(QFileInfo(today).fileName());
    // The second archive is named after today's base name, followed by '-' and a suffix.
    QVERIFY(archives[0].startsWith(QFileInfo(today).completeBaseName() + u'-'));
    // It holds the base as it was just before the restore, with both cards.
    QCOMPARE(readAll(backups + u'/' + archives[0]), WriteBaseArchive({{"1.ini", "imported"}, {"2.ini", "new"}}, true));

    // The backup folder cannot be made: asked, "Нет" by default, and nothing changes.
    const QString blocked = tmp.filePath(QStringLiteral("blocked"));
    // A plain file sits where the configured folder's parent would be, so "blocked/Backups" cannot
    // be created.
    writeFile(blocked, "a file, not a folder");
    // From here on a settings file exists, and its CARTS/BACKUPDIR entry points the backups into
    // the blocked path.
    QVERIFY(IniWriteText(ProgramFilePath(QStringLiteral(".ini")), QStringLiteral("CARTS"), QStringLiteral("BACKUPDIR"),
                         blocked + QStringLiteral("/Backups")));
    sink.clear();
    const QMap<QString, QByteArray> base{{QStringLiteral("1.ini"), "before"}, {QStringLiteral("2.ini"), "new"}};
    // Snapshot of the card folder as a map from each file name to its bytes, used to show that
    // nothing was touched.
    const auto folderNow = [&] {
        QMap<QString, QByteArray> out;
        for (const QString &name : QDir(cards).entryList(QDir::Files))
            out.insert(name, readAll(cards + u'/' + name));
        return out;
    };
    QCOMPARE(folderNow(), base);
    // No answer is queued in the sink here, and the call imports nothing and returns false.
    QVERIFY(!RunImportBase(nullptr, cards, deleteAll, overwrite, last, source));
    QCOMPARE(folderNow(), base);
    QCOMPARE(sink.entries.size(), 1);
    QCOMPARE(sink.entries[0].kind, MsgKind::Confirm);
    QCOMPARE(sink.entries[0].defaultButton, MB_No);
    // %1 is replaced by the blocked path in both places it appears, and %2 by today's backup file
    // name.
    QCOMPARE(sink.entries[0].text,
             QStringLiteral("Не удалось сохранить резервную копию базы пациентов в папке \"%1/Backups\".\n"
                            "Ошибка создания файла:\"%1/Backups/%2\".\nИмпортировать без резервной копии?")
                 .arg(blocked, BackupFileName(QDate::currentDate())));
    // "Да" imports all the same.
    sink.clear();
    // Queues "Да" as the reply to the next confirmation, so the same failing backup no longer
    // stops the import.
    sink.answers = {MB_Yes};
    QVERIFY(RunImportBase(nullptr, cards, deleteAll, overwrite, last, source));
    QCOMPARE(readAll(cards + QStringLiteral("/1.ini")), QByteArray("imported"));
    GlobalVar().Settings[SettingsSlot::DataDir].clear();
}

QTEST_MAIN(TestPatientBaseWindows)
#include "tst_patientbasewindows.moc"
