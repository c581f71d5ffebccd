// Start-up rules that can be checked without running a program.
#include "common/model/datamodules.h"
#include "common/model/globalvar.h"
#include "common/model/safewrite.h"
#include "common/model/userdata.h"
#include "common/model/worktimer.h"
#include "common/ui/formsplash.h"
#include "common/ui/startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void settingsSlots()
    {
        TSettings s;
        // Only the requested slots are filled; the results show DataDir, Carts and Carts2 landing
        // in slots 0, 2 and 3.
        FillSettingsSlots(s, QStringLiteral("/opt/r"), {SettingsSlot::DataDir, SettingsSlot::Carts, SettingsSlot::Carts2});
        QCOMPARE(s[0], QStringLiteral("/opt/r"));
        QCOMPARE(s[2], QStringLiteral("/opt/r/Carts"));
        QCOMPARE(s[3], QStringLiteral("/opt/r/Carts2"));
        // Slots that were not requested stay empty, including 1, 5, 12, 14 and 16, which do have
        // names when requested.
        for (int i : {1, 4, 5, 12, 14, 16, 21})
            QVERIFY(s[i].isEmpty());

        TSettings k;
        // Slot 1 becomes the Data subfolder, and slots 5 to 7 the settings ini files under the
        // given folder.
        FillSettingsSlots(k, QStringLiteral("/k"), {0, 1, 2, 5, 6, 7});
        QCOMPARE(k[1], QStringLiteral("/k/Data"));
        QCOMPARE(k[5], QStringLiteral("/k/settings.ini"));
        QCOMPARE(k[7], QStringLiteral("/k/settings3.ini"));
        TSettings r;
        FillSettingsSlots(r, QStringLiteral("/x"), {12, 14, 16});
        QCOMPARE(r[12], QStringLiteral("/x/pelmardb.dat"));
        QCOMPARE(r[14], QStringLiteral("/x/icdviewdb.dat"));
        QCOMPARE(r[16], QStringLiteral("/x/mmpuredb.dat"));
    }

    void dataDirectory_data()
    {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("dir");
        QTest::newRow("plain") << QStringLiteral("/opt/suite/rubrica") << QStringLiteral("/opt/suite");
        // An executable in the root folder yields "/" rather than an empty string.
        QTest::newRow("root") << QStringLiteral("/rubrica") << QStringLiteral("/");
    }

    void dataDirectory()
    {
        QFETCH(QString, exe);
        QFETCH(QString, dir);
        QCOMPARE(DataDirectoryOf(exe), dir);
    }

    // An installed folder that cannot be written is mirrored per user: the
    // user's files copied once and kept, the rest linked, links to removed
    // entries dropped; a writable folder is used as it stands.
    void perUserMirror()
    {
        QTemporaryDir tmp;
        const QString prog = tmp.filePath(QStringLiteral("opt"));
        const QString user = tmp.filePath(QStringLiteral("home/.local/share/ruzuzavidev"));
        const auto put = [](const QString &path, const QByteArray &data) {
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
        };
        const auto read = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
        };
        QVERIFY(put(prog + QStringLiteral("/rubrica"), "ELF"));
        QVERIFY(QFile::setPermissions(prog + QStringLiteral("/rubrica"), QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(put(prog + QStringLiteral("/rubrica.dat"), "repertory"));
        QVERIFY(put(prog + QStringLiteral("/rubrica.cat"), "categories"));
        QVERIFY(put(prog + QStringLiteral("/user.sp"), "password"));
        QVERIFY(put(prog + QStringLiteral("/Carts2/1.ini"), "card 1"));
        QVERIFY(put(prog + QStringLiteral("/Data/Атлас/a.jpg"), "picture"));
        QVERIFY(put(prog + QStringLiteral("/Data/Избранное/f.txt"), "favourite"));

        QString error;
        // With the flag true the program folder is returned as it stands, and nothing is created
        // at the user path.
        QCOMPARE(ChooseDataFolder(prog, true, user, &error), prog);
        QVERIFY(!QFileInfo::exists(user));
        // With the flag false the user folder is built and returned, and the error text stays
        // empty.
        QCOMPARE(ChooseDataFolder(prog, false, user, &error), user);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        struct Entry
        {
            const char16_t *path;
            bool link;
        };
        // The table lists which entries of the mirror must be links and which must be real copies:
        // the executable, the repertory and the Атлас folder are linked, while the category and
        // password files, Carts2 with its card, the Data folder and the files in Избранное are
        // copied.
        for (const Entry &e : {Entry{u"rubrica", true}, Entry{u"rubrica.dat", true}, Entry{u"Data/Атлас", true},
                               Entry{u"rubrica.cat", false}, Entry{u"user.sp", false}, Entry{u"Carts2", false},
                               Entry{u"Carts2/1.ini", false}, Entry{u"Data", false}, Entry{u"Data/Избранное/f.txt", false}}) {
            const QFileInfo info(user + u'/' + QString::fromUtf16(e.path));
            QVERIFY2(info.exists(), qPrintable(info.filePath()));
            QVERIFY2(info.isSymLink() == e.link, qPrintable(info.filePath()));
            // Copied files carry no group or other read permission.
            if (!e.link && info.isFile())
                QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        }
        // Reading through the linked Атлас folder reaches the installed picture.
        QCOMPARE(read(user + QStringLiteral("/Data/Атлас/a.jpg")), QByteArray("picture"));

        // A card saved lands in the user's folder, not in the installed one.
        QVERIFY(WriteFileAtomic(user + QStringLiteral("/Carts2/2.ini"), "card 2", &error));
        QVERIFY(WriteFileAtomic(user + QStringLiteral("/rubrica.cat"), "my categories", &error));
        QVERIFY(!QFileInfo::exists(prog + QStringLiteral("/Carts2/2.ini")));
        QCOMPARE(read(prog + QStringLiteral("/rubrica.cat")), QByteArray("categories"));

        // The next start after an update: what the user has stays, a deleted
        // card does not come back, new reference data is linked, removed
        // reference data unlinked.
        QVERIFY(QFile::remove(user + QStringLiteral("/Carts2/1.ini")));
        QVERIFY(put(prog + QStringLiteral("/new.dat"), "new"));
        QVERIFY(QFile::remove(prog + QStringLiteral("/rubrica.dat")));
        // The second run must keep the user's own category file, leave the deleted card deleted,
        // and link the new file.
        QCOMPARE(ChooseDataFolder(prog, false, user, &error), user);
        QCOMPARE(read(user + QStringLiteral("/rubrica.cat")), QByteArray("my categories"));
        QVERIFY(!QFileInfo::exists(user + QStringLiteral("/Carts2/1.ini")));
        QCOMPARE(read(user + QStringLiteral("/Carts2/2.ini")), QByteArray("card 2"));
        QCOMPARE(read(user + QStringLiteral("/new.dat")), QByteArray("new"));
        // A link to a removed file dangles, and exists() would already be false for it, so
        // isSymLink shows that the link itself was dropped.
        QVERIFY(!QFileInfo(user + QStringLiteral("/rubrica.dat")).isSymLink());

        // A user folder that cannot be made: the program folder, and why.
        QVERIFY(put(tmp.filePath(QStringLiteral("file")), "x"));
        error.clear();
        // The user path lies under a regular file and cannot be made, so the program folder is
        // returned together with a non-empty reason.
        QCOMPARE(ChooseDataFolder(prog, false, tmp.filePath(QStringLiteral("file/ruzuzavidev")), &error), prog);
        QVERIFY(!error.isEmpty());
    }

    void moduleProbing()
    {
        QTemporaryDir dir;
        // In an empty folder no module is reported present.
        ProbeDataModules(dir.path());
        for (bool present : ModulePresent())
            QVERIFY(!present);
        // Empty files are enough for a module to count as present.
        for (const char *name : {"setwik.dat", "concordances.dat", "dummermmp.dat"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Probing again reflects the new files, so the result of an earlier probe is not kept.
        ProbeDataModules(dir.path());
        for (int i = 0; i < DataModuleCount; ++i)
            QCOMPARE(ModulePresent()[i], i == 0 || i == 12 || i == 15);
        QCOMPARE(QString::fromUtf16(DataModules[12].title),
                 QStringLiteral("Concordances. Сходство патогенезов гомеопатических препаратов"));
    }

    void splashSize()
    {
        // With no picture the default is 226 × 134; a 400 × 300 picture gives 402 × 322, that is 2
        // more in width and 22 more in height.
        QCOMPARE(TFormSplash::sizeFor(QSize()), QSize(226, 134));
        QCOMPARE(TFormSplash::sizeFor(QSize(400, 300)), QSize(402, 322));

        QTemporaryDir dir;
        const QString pic = dir.filePath(QStringLiteral("LOGOTIP.jpg"));
        QImage img(400, 300, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        QVERIFY(img.save(pic, "JPEG"));
        // The constructor loads the picture itself and sizes the form the same way sizeFor does.
        TFormSplash withPicture(QStringLiteral("Ruzuzavidev"), pic);
        QCOMPARE(withPicture.size(), QSize(402, 322));

        // A damaged picture is ignored and the default size stays.
        const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\xff\xd8 not a picture");
        f.close();
        // A file that cannot be decoded falls back to the default size.
        TFormSplash without(QStringLiteral("Ruzuzavidev"), broken);
        QCOMPARE(without.size(), QSize(226, 134));

        // SplashProtocol shows text on whichever splash is current; with none set, the call does
        // nothing and the earlier text stays.
        SetCurrentSplash(&without);
        SplashProtocol(QStringLiteral("Загрузка форм..."));
        QCOMPARE(without.protocol(), QStringLiteral("Загрузка форм..."));
        SetCurrentSplash(nullptr);
        SplashProtocol(QStringLiteral("ignored"));
        QCOMPARE(without.protocol(), QStringLiteral("Загрузка форм..."));
    }

    // The session survives 480 ticks and ends on the 481st, whatever the wall clock says.
    void workTimerLimit()
    {
        TWorkTimer timer;
        QSignalSpy spy(&timer, &TWorkTimer::expired);
        // From 9:00, 480 ticks reach 17:00, so each tick moves the work clock on by one minute.
        timer.start(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
        QVERIFY(timer.isActive());
        for (int i = 1; i <= 480; ++i)
            QVERIFY(!timer.tick());
        QCOMPARE(spy.count(), 0);
        QCOMPARE(timer.workClock(), QDateTime(QDate(2026, 12, 13), QTime(17, 0)));
        // Tick 481 returns true, emits expired exactly once and stops the timer.
        QVERIFY(timer.tick());
        QCOMPARE(spy.count(), 1);
        QVERIFY(!timer.isActive());
    }

    void russianLongDates()
    {
        // After the locale is set, the long date format gives the genitive month name, and
        // GenitiveMonthName(m) must match it for all twelve months.
        ApplyRussianLocale();
        QCOMPARE(QLocale().toString(QDate(2026, 3, 8), QStringLiteral("d MMMM yyyy")), QStringLiteral("8 марта 2026"));
        for (int m = 1; m <= 12; ++m)
            QCOMPARE(QLocale().toString(QDate(2026, m, 1), QStringLiteral("d MMMM")).section(u' ', 1), GenitiveMonthName(m));
    }
};

// Builds a full application object, since TFormSplash creates a form.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
