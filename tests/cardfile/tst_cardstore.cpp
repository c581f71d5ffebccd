// The card folder: card files, categories, creating, deleting and moving cards,
// and writes that fail or are cut short.
#include "cardfile/model/cardlock.h"
#include "cardfile/model/cardstore.h"
#include "cardfile/model/categories.h"
#include "cardfile/model/receptionfile.h"

#include "common/model/cp1251.h"
#include "common/model/globalvar.h"
#include "common/model/inifile.h"
#include "common/model/quitsignals.h"
#include "fulldisk.h"
#include "otherworkplace.h"
#include "recordingsink.h"
#include "testfiles.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Turns a string into Windows-1251 bytes, the encoding the saved files are compared in, so
// expected file contents can be written here as readable text.
QByteArray cp(const QString &s)
{
    return Cp1251::encode(s);
}

// Turning write off clears the owner, user, group and other write bits. Turning it on adds back
// only the owner and user bits, so a path switched off and on again keeps owner write but may lose
// its former group or other bits.
void setWritable(const QString &path, bool writable)
{
    QFile::Permissions p = QFile::permissions(path);
    const QFile::Permissions w = QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
    QFile::setPermissions(path, writable ? p | QFile::WriteOwner | QFile::WriteUser : p & ~w);
}

// Collects each loaded card's FileName in list order, so a whole LoadCards result can be checked
// with one QStringList comparison.
QStringList fileNames(const CardList &list)
{
    QStringList out;
    for (const auto &c : list)
        out << c->FileName;
    return out;
}

// Set on a child copy of this executable, this variable makes main run writerLoop on the given
// folder. main reads the same name written out in full.
const QString kCrashEnv = QStringLiteral("TST_CARDSTORE_WRITER");

// Child mode of crashIsNeverHalfWritten: saves one card over and over, each
// save giving every text a new generation mark, until it is killed.
int writerLoop(const QString &folder)
{
    TCartItem card;
    card.FileName = QStringLiteral("123456780.ini");
    // Four hundred receptions give each save many bytes to write, so a kill at a random moment may
    // fall inside a save.
    for (int i = 0; i < 400; ++i)
        card.append(std::make_unique<TReceptionItem>());
    for (int generation = 0;; ++generation) {
        // Example: generation 3 gives "поколение 3 " repeated eight times. The name and both texts
        // of every reception carry that one mark, so a file mixing two saves would show two
        // different marks.
        const QString mark = QStringLiteral("поколение %1 ").arg(generation).repeated(8);
        card.Fio = mark;
        for (auto &r : card.Receptions)
            r->Complaint = r->Anamnes = mark;
        // The loop has no exit: the process writes until the parent kills it.
        SaveCard(card, QStringLiteral("Дети"), folder);
    }
}

const QString kLockerEnv = QStringLiteral("TST_CARDSTORE_LOCKER");

// Picks the word by the enum's integer value, so it relies on CardLockState listing Acquired,
// Held, Breakable and Failed in that order. For Held and Breakable, the holder's text and pid
// follow after tabs, e.g. "Held\t<text>\t4711\n", which the parent splits on the tab.
QByteArray lockLine(CardLockState state, const TCardLock &lock)
{
    static const char *const names[] = {"Acquired", "Held", "Breakable", "Failed"};
    QByteArray line = names[int(state)];
    if (state == CardLockState::Held || state == CardLockState::Breakable)
        line += '\t' + CardLockHeldText(lock.owner()).toUtf8() + '\t' + QByteArray::number(lock.owner().pid);
    return line + '\n';
}

// Child mode of the lock tests: a workplace that takes the lock at path, says
// how that went, then obeys "retry", "release" and "quit" on its input.
int lockerLoop(const QString &path)
{
    TCardLock lock;
    // Raw write plus flush makes each answer reach the parent, which waits in waitForReadyRead, as
    // soon as it is made rather than when a buffer fills.
    const auto say = [](const QByteArray &line) {
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
    };
    // The first answer comes unasked, right after start, and Locker::line reads it before any
    // command is sent.
    say(lockLine(lock.acquire(path), lock));
    // Commands arrive one per line on stdin. End of input ends the loop just as "quit" does, and
    // returning normally lets the lock object go out of scope.
    for (std::string command; std::getline(std::cin, command);) {
        if (command == "retry")
            say(lockLine(lock.acquire(path), lock));
        else if (command == "release")
            lock.release(), say("released\n");
        else if (command == "quit")
            break;
        else if (command == "exit-now")
            std::quick_exit(0);  // as the program ends at its eight-hour limit
    }
    return 0;
}

// Child mode of signalledOwnerLetsGo: a program whose card window (a nested
// event loop) holds the lock when the process is told to stop.
int lockInWindowLoop(const QString &path, int &argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A zero timer takes the lock from inside app.exec(), so the nested QEventLoop runs within the
    // main loop as a modal card window does. The lock lives on this lambda's stack until the
    // nested loop returns.
    QTimer::singleShot(0, &app, [path] {
        TCardLock lock;
        const QByteArray line = lockLine(lock.acquire(path), lock);
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
        QEventLoop window;
        window.exec();
    });
    // Installed before app.exec(), so a signal that comes any time after the "Acquired" line is
    // handled. The parent expects exit code 128 plus the signal number, and the lock file gone.
    QuitOnTerminationSignals();
    return app.exec();
}

// A workplace of its own: this test program in its locker mode.
class Locker
{
public:
    // Starts this same executable with no arguments and with kLockerEnv set to the lock path in
    // the inherited environment, so main routes it to lockerLoop. The caller reads the first
    // answer with line().
    explicit Locker(const QString &path)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kLockerEnv, path);
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(), {});
    }
    // kill then wait also returns at once for a process that already quit or was killed, so every
    // Locker is torn down the same way whatever state its child is in.
    ~Locker()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    QString line()
    {
        // Waits in steps of up to 10 s until a whole line is buffered, and also stops when a step
        // brings no data. chopped(1) drops the newline, so answers compare with bare words like
        // "Acquired".
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
        return QString::fromUtf8(m_process.readLine()).chopped(1);
    }
    // One command, one answer line: "retry" and "release" each answer exactly once in lockerLoop.
    QString send(const char *command)
    {
        m_process.write(QByteArray(command) + '\n');
        return line();
    }
    // True only when the child ends within 10 s with exit code 0. "exit-now" ends through
    // quick_exit(0), so it passes the same check.
    bool quit(const char *command = "quit")
    {
        m_process.write(QByteArray(command) + '\n');
        return m_process.waitForFinished(10000) && m_process.exitCode() == 0;
    }
    qint64 pid() const { return m_process.processId(); }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
};

// Makes main run sharerLoop. The value packs the whole order into one '|'-separated string.
const QString kSharerEnv = QStringLiteral("TST_CARDSTORE_SHARER");

// Child mode of twoWorkplacesOneFile: "<kind>|<folder or list>|<card>|<tag>|<count>"
// makes count changes, each under the file's lock as the main window makes
// them: books an appointment "<tag> <i>" (kind "appointments") or adds the
// category "<tag> <i>" (kind "categories").
int sharerLoop(const QString &order)
{
    // Fields by position: 0 kind, 1 card folder or category list path, 2 card file name, 3 tag, 4
    // count, e.g. "categories|<list path>|012345678.ini|A|25".
    const QStringList a = order.split(u'|');
    const bool appointments = a[0] == u"appointments";
    // Both children compute the same path from the same fields, so their changes exclude each
    // other. Appointments use the card's lock under the folder; categories use the list's own
    // lock.
    const QString lockPath = appointments ? TCardLock::LockPath(a[1], a[2]) : CategoryLockPath(a[1]);
    // With tag "A" and count 25, the names made are "A 0" to "A 24".
    for (int i = 0; i < a[4].toInt(); ++i) {
        const QString name = a[3] + u' ' + QString::number(i);
        // A new lock each round goes out of scope at the end of the iteration, so the other child
        // can get in between changes, and the parent later expects the Locks folder empty.
        TCardLock lock;
        // Spins with a 1 ms pause until the lock is taken. A Held answer while the other child
        // works just means try again.
        while (lock.acquire(lockPath) != CardLockState::Acquired)
            QThread::usleep(1000);
        SaveResult saved = SaveResult::Failed;
        if (appointments) {
            // Only FileName is set: ChangeReceptions hands the lambda the card as read from the
            // file now, so the appointment lands on the other child's latest list, not on an empty
            // card.
            TCartItem card;
            card.FileName = a[2];
            saved = ChangeReceptions(card, [&](TCartItem &fresh) {
                auto r = std::make_unique<TReceptionItem>();
                r->Planned = true;
                r->Date = QStringLiteral("03.03.2031");
                r->Complaint = name;
                fresh.append(std::move(r));
                return true;
            }, a[1]);
        } else {
            QStringList merged;
            saved = ChangeCategories(CategoryChange::Add, name, &merged, a[1]);
        }
        // Any failed save ends the child with exit code 2, which the parent's exit-code check
        // turns into a test failure.
        if (!saved)
            return 2;
    }
    return 0;
}

// Decodes a Windows-1251 file into text for substring checks on saved files.
QString readText(const QString &path)
{
    return Cp1251::decode(readAll(path));
}

// Complaint of each reception in order. The tests mark appointments by this text and compare these
// lists.
QStringList complaints(const TCartItem &card)
{
    QStringList out;
    for (const auto &r : card.Receptions)
        out << r->Complaint;
    return out;
}

// The number of a process that has ended.
qint64 deadPid()
{
    // Runs a shell that exits at once and returns its process number after it ended. The number
    // fills lock files whose owner must be a process no longer running.
    QProcess p;
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")});
    p.waitForStarted();
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}

} // namespace

// Each slot runs on a fresh folder that init sets up. Several tests start this same executable
// again in one of its child modes (locker, window, sharer, writer, chosen in main) to stand in for
// another workplace or for a writer killed mid-save.
class TestCardStore : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;
    // Card folder of the current test, "<tmp>/runN/Carts2". Its parent serves as the data folder,
    // which also gets the Locks folder and the category list.
    QString m_folder;
    // Counts init calls, so every test and every data row gets its own runN, and file names built
    // from it in m_tmp never collide.
    int m_round = 0;

    // Fills every description field with values that stress the format: Cyrillic letters and "№"
    // for the encoding, "a=b" to show that a value may hold "=", and a literal backslash-n in
    // AlDiag, which the list row shows as " | ". Returns the card for chaining, as in
    // fullCard(card).FileName = ....
    TCartItem &fullCard(TCartItem &card)
    {
        card.Num = QStringLiteral("17-Б");
        card.DateOfCreate = QStringLiteral("12.01.2023");
        card.Fio = QStringLiteral("Соколова Анна Ильинична");
        card.DateOfBirth = QStringLiteral("03.07.1981");
        card.HomeAddr = QStringLiteral("ул. Садовая, 5-12, тел. 555-01-02");
        card.WorkAddr = QStringLiteral("школа №3, тел. a=b");
        card.AlDiag = QStringLiteral("Мигрень\\nГастрит");
        card.GomDiag = QStringLiteral("Sepia");
        return card;
    }

private slots:
    void init()
    {
        // A fresh folder per test, filled as the program fills it.
        m_folder = m_tmp.filePath(QStringLiteral("run%1/Carts2").arg(++m_round));
        QVERIFY(QDir().mkpath(QFileInfo(m_folder).path()));
        // The settings are filled before CreateCardFolder, which takes no folder and so works on
        // these slots. The default-folder overloads used in later tests read them too.
        GlobalVar().Settings[SettingsSlot::DataDir] = QFileInfo(m_folder).path();
        GlobalVar().Settings[SettingsSlot::Carts2] = m_folder;
        QVERIFY(CreateCardFolder());
        QVERIFY(QFileInfo(m_folder).isDir());
    }

    // The card file's exact layout, and every field back through LoadCards.
    void cardRoundTrip()
    {
        // Collects the messages the code would show. It is checked empty at the end, so a clean
        // round trip must show nothing.
        RecordingSink sink;
        TCartItem card;
        fullCard(card).FileName = QStringLiteral("012345678.ini");
        QVERIFY(SaveCard(card, QStringLiteral("Дети")));
        // Exact bytes: the section line first, INDEX taken from the category argument, the keys in
        // fixed order, CRLF line ends, Windows-1251 text.
        QCOMPARE(readAll(m_folder + QStringLiteral("/012345678.ini")),
                 cp(QStringLiteral("[DESCRIPTION]\r\nINDEX=Дети\r\nNUM=17-Б\r\nDATEOFCREATE=12.01.2023\r\n"
                                   "FIO=Соколова Анна Ильинична\r\nDATEOFBIRTH=03.07.1981\r\n"
                                   "HOMEADDR=ул. Садовая, 5-12, тел. 555-01-02\r\nWORKADDR=школа №3, тел. a=b\r\n"
                                   "ALDIAG=Мигрень\\nГастрит\r\nGOMDIAG=Sepia\r\n")));
        // No receptions: the reception file holds only "DATA".
        QCOMPARE(readAll(m_folder + QStringLiteral("/012345678.dat")), QByteArray("DATA\r\n"));

        // Lines of another version, there when the card is read.
        QFile f(m_folder + QStringLiteral("/012345678.ini"));
        // An extra unknown section imitates a file written by another version. Reading must not
        // reject it, and the later save must keep it.
        QVERIFY(f.open(QIODevice::Append));
        f.write("[OTHER]\r\nX=1\r\n");
        f.close();
        CardList list;
        LoadCards(list, QStringLiteral("Дети"), {NoCategory(), QStringLiteral("Дети")});
        QCOMPARE(list.size(), size_t(1));
        const TCartItem &back = *list[0];
        TCartItem expected;
        fullCard(expected);
        // A loop over pointers to members compares each of the eight description fields with its
        // own QCOMPARE.
        for (auto f : {&TCartItem::Num, &TCartItem::DateOfCreate, &TCartItem::Fio, &TCartItem::DateOfBirth,
                       &TCartItem::HomeAddr, &TCartItem::WorkAddr, &TCartItem::AlDiag, &TCartItem::GomDiag})
            QCOMPARE(back.*f, expected.*f);
        QCOMPARE(back.FileName, QStringLiteral("012345678.ini"));
        QCOMPARE(back.Count(), 0);
        // The list row holds the number, the name, AlDiag with its stored "\n" shown as " | ", and
        // GomDiag.
        QCOMPARE(CardRowTexts(back), (QStringList{QStringLiteral("17-Б"), QStringLiteral("Соколова Анна Ильинична"),
                                                  QStringLiteral("Мигрень | Гастрит"), QStringLiteral("Sepia")}));

        // Saving again keeps lines the program does not know and the key order.
        list[0]->Fio = QStringLiteral("Соколова-Петрова Анна");
        auto r = std::make_unique<TReceptionItem>();
        r->Preps = QStringLiteral("Sepia*200");
        list[0]->append(std::move(r));
        // Saving with one reception rewrites both files. LoadReceptions then reads the .dat back
        // into the same card.
        QVERIFY(SaveCard(*list[0], QStringLiteral("Дети")));
        const QString text = Cp1251::decode(readAll(m_folder + QStringLiteral("/012345678.ini")));
        QVERIFY(text.contains(QStringLiteral("INDEX=Дети\r\nNUM=17-Б\r\n")));
        QVERIFY(text.contains(QStringLiteral("FIO=Соколова-Петрова Анна\r\n")));
        // The unknown section is still there, after the known one, and not dropped or moved.
        QVERIFY(text.endsWith(QStringLiteral("[OTHER]\r\nX=1\r\n")));
        QVERIFY(LoadReceptions(*list[0]));
        QCOMPARE(list[0]->Count(), 1);
        QCOMPARE(list[0]->Receptions[0]->Preps, QStringLiteral("Sepia*200"));
        QVERIFY(sink.entries.isEmpty());
    }

    // Values are read whole, and line breaks typed into a field cannot break the file.
    void longAndMultiLineValues()
    {
        TCartItem card;
        card.FileName = QStringLiteral("111111111.ini");
        // Five thousand characters show that a value is not cut at any line or buffer length.
        card.AlDiag = QString(5000, u'ж');
        // Worked example: "Sulph.\r\nINDEX=Чужая\nLyc." is stored on one line. Both the CRLF pair
        // and the lone LF come back as the two characters backslash-n, so "INDEX=Чужая" never
        // becomes a key of its own.
        card.GomDiag = QStringLiteral("Sulph.\r\nINDEX=Чужая\nLyc.");
        QVERIFY(SaveCard(card, NoCategory()));
        CardList list;
        LoadCards(list, NoCategory(), {NoCategory()});
        QCOMPARE(list.size(), size_t(1));
        QCOMPARE(list[0]->AlDiag, card.AlDiag);
        QCOMPARE(list[0]->GomDiag, QStringLiteral("Sulph.\\nINDEX=Чужая\\nLyc."));
    }

    // Which cards LoadCards lists under which category.
    void categoriesOfCards_data()
    {
        // Each row gives the category list the program knows, the category asked for, and the file
        // names expected back, in name order.
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("listed");
        const QString none = NoCategory();
        const QStringList base{none, QStringLiteral("Дети"), QStringLiteral("Взрослые")};
        QTest::newRow("known category") << base << QStringLiteral("Дети") << QStringList{QStringLiteral("1.ini")};
        // 3.ini names a category missing from the list, 4.ini has no INDEX, 5.ini has an empty
        // INDEX under lower-case names, 6.ini is binary junk and 7.ini is empty. All of them land
        // under <нет>.
        QTest::newRow("unknown, missing, empty INDEX and non-ini files under <нет>")
            << base << none
            << QStringList{QStringLiteral("3.ini"), QStringLiteral("4.ini"), QStringLiteral("5.ini"),
                           QStringLiteral("6.ini"), QStringLiteral("7.ini")};
        // With "0" in the list, the files with no INDEX line at all (4, 6 and 7) are listed under
        // it, while 3 and 5 are not.
        QTest::newRow("a category named 0 takes the cards without INDEX")
            << (base + QStringList{QStringLiteral("0")}) << QStringLiteral("0")
            << QStringList{QStringLiteral("4.ini"), QStringLiteral("6.ini"), QStringLiteral("7.ini")};
        QTest::newRow("empty category") << base << QStringLiteral("Взрослые") << QStringList{};
    }

    void categoriesOfCards()
    {
        QFETCH(QStringList, categories);
        QFETCH(QString, category);
        QFETCH(QStringList, listed);
        const auto put = [this](const char *name, const QByteArray &bytes) {
            writeFile(m_folder + u'/' + QString::fromLatin1(name), bytes);
        };
        put("1.ini", cp(QStringLiteral("[DESCRIPTION]\r\nINDEX=Дети\r\nFIO=Дети\r\n")));
        put("3.ini", cp(QStringLiteral("[DESCRIPTION]\r\nINDEX=Удалённая\r\n")));
        put("4.ini", cp(QStringLiteral("[DESCRIPTION]\r\nFIO=Без индекса\r\n")));
        put("5.ini", cp(QStringLiteral("[description]\r\nindex=\r\n")));
        // The length 18 is passed explicitly because the bytes begin with a zero, which would end
        // a plain C string at once.
        put("6.ini", QByteArray("\0\xff\x01garbage\r\n=\r\n[\r\n", 18));  // not an ini file at all
        put("7.ini", QByteArray());
        // This file has a valid INDEX=Дети yet is never listed: only names ending in .ini count.
        put("8.txt", cp(QStringLiteral("[DESCRIPTION]\r\nINDEX=Дети\r\n")));
        put("1.ini.k3Xq9z", "[DESCRIPTION]\r\nINDEX=Дети\r\n");  // left behind by an interrupted write
        // A folder named like a card must be skipped, not read.
        QVERIFY(QDir(m_folder).mkdir(QStringLiteral("9.ini")));
        CardList list;
        LoadCards(list, category, categories);
        QCOMPARE(fileNames(list), listed);
    }

    // "<нет>" first, each other line once, damage and absence tolerated.
    void categoryList()
    {
        const QString cat = m_tmp.filePath(QStringLiteral("rubrica%1.cat").arg(m_round));
        // A list file that does not exist yet reads as just <нет>.
        QCOMPARE(LoadCategories(cat), QStringList{NoCategory()});
        // The input holds repeats (<нет>, Дети), a blank line, LF-only and CR-only breaks, and no
        // final line end. Each name is kept once, in first-seen order.
        writeFile(cat, cp(QStringLiteral("<нет>\r\nДети\r\n\r\nВзрослые\nДети\rХроники")));
        const QStringList loaded = LoadCategories(cat);
        QCOMPARE(loaded, (QStringList{NoCategory(), QStringLiteral("Дети"), QStringLiteral("Взрослые"),
                                      QStringLiteral("Хроники")}));
        QVERIFY(SaveCategories({QStringLiteral("Дети"), QStringLiteral("0")}, cat));
        // <нет> is written first although the caller's list lacks it. "0" is saved as an ordinary
        // name.
        QCOMPARE(readAll(cat), cp(QStringLiteral("<нет>\r\nДети\r\n0\r\n")));

        const QString ini = m_tmp.filePath(QStringLiteral("rubrica%1.ini").arg(m_round));
        // With no ini file yet, the last category falls back to <нет>.
        QCOMPARE(LoadLastCategory(loaded, ini), NoCategory());
        QVERIFY(SaveLastCategory(QStringLiteral("Взрослые"), ini));
        QCOMPARE(LoadLastCategory(loaded, ini), QStringLiteral("Взрослые"));
        QCOMPARE(LoadLastCategory({NoCategory()}, ini), NoCategory());  // deleted since
        // The last category lives in a [CARTS] section under the key CATLAST.
        QCOMPARE(readAll(ini), cp(QStringLiteral("[CARTS]\r\nCATLAST=Взрослые\r\n")));

        // A protected list file keeps its contents; the failure is only reported.
        setWritable(cat, false);
        QVERIFY(!SaveCategories({QStringLiteral("Новая")}, cat));
        setWritable(cat, true);
        QCOMPARE(readAll(cat), cp(QStringLiteral("<нет>\r\nДети\r\n0\r\n")));
    }

    // CARTS/DATADIR of the program's ini names the base's folder: absolute,
    // relative to the program folder, or the data folder when unset. The
    // card folder and the category list follow it; the last category stays
    // with the workplace.
    void baseFolderSetting_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("expected");  // "@" stands for the temporary folder
        // No file, no key, a blank value, or the key in another section all fall back to the data
        // folder "@/data".
        QTest::newRow("no file") << QByteArray() << QStringLiteral("@/data");
        QTest::newRow("no key") << QByteArray("[CARTS]\r\nCATLAST=x\r\n") << QStringLiteral("@/data");
        QTest::newRow("blank") << QByteArray("[CARTS]\r\nDATADIR=  \r\n") << QStringLiteral("@/data");
        // Section and key match whatever their case, and a trailing slash is dropped.
        QTest::newRow("absolute") << QByteArray("[carts]\r\ndatadir=@/share/base/\r\n") << QStringLiteral("@/share/base");
        // Resolved against the program folder: "@/program" plus "../share" gives "@/share".
        QTest::newRow("relative") << QByteArray("[CARTS]\r\nDATADIR=../share\r\n") << QStringLiteral("@/share");
        // Backslash separators are read as slashes.
        QTest::newRow("backslashes") << QByteArray("[CARTS]\r\nDATADIR=..\\share\\base\r\n")
                                     << QStringLiteral("@/share/base");
        QTest::newRow("other section") << QByteArray("[MAIN]\r\nDATADIR=/elsewhere\r\n") << QStringLiteral("@/data");
    }
    void baseFolderSetting()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, expected);
        const QString root = m_tmp.filePath(QStringLiteral("setting%1").arg(m_round));
        const QString program = root + QStringLiteral("/program");
        const QString data = root + QStringLiteral("/data");
        QVERIFY(QDir().mkpath(program) && QDir().mkpath(data));
        const QString iniFile = data + QStringLiteral("/rubrica.ini");
        if (!ini.isEmpty())
            writeFile(iniFile, ini.replace("@", QFile::encodeName(root)));
        expected.replace(u'@', root);
        const QString base = CardBaseFolder(iniFile, program, data);
        QCOMPARE(base, expected);

        // DataDir gets the data folder and Carts2 is derived from the base. The checks then place
        // the card folder at base/Carts2, the category list in the base, and the last-category
        // file in the data folder.
        FillSettingsSlots(GlobalVar().Settings, data, {SettingsSlot::DataDir});
        FillSettingsSlots(GlobalVar().Settings, base, {SettingsSlot::Carts2});
        QCOMPARE(CardFolder(), expected + QStringLiteral("/Carts2"));
        QCOMPARE(QFileInfo(CategoryFile()).absolutePath(), expected);
        QCOMPARE(QFileInfo(LastCategoryFile()).absolutePath(), data);
        // When the base is the data folder, the checks below could not tell the two apart, so the
        // row stops here.
        if (base == data)
            return;
        // A card and a category written through the defaults land in the base.
        QVERIFY(QDir().mkpath(base));
        QVERIFY(CreateCardFolder());
        TCartItem card;
        fullCard(card).FileName = QStringLiteral("012345678.ini");
        QVERIFY(SaveCard(card, QStringLiteral("Дети")));
        QVERIFY(SaveCategories({QStringLiteral("Дети")}));
        QVERIFY(QFileInfo::exists(base + QStringLiteral("/Carts2/012345678.ini")));
        QCOMPARE(LoadCategories(), (QStringList{NoCategory(), QStringLiteral("Дети")}));
        QVERIFY(QFileInfo::exists(base + u'/' + QFileInfo(CategoryFile()).fileName()));
        // Nothing was created under the data folder: the default paths followed the base.
        QVERIFY(!QFileInfo::exists(data + QStringLiteral("/Carts2")));
    }


    // Two workplaces open one card: the second is told who has it, and gets
    // it once the first lets go; a workplace that ends takes its lock along.
    void twoWorkplacesOneCard()
    {
        // Worked path: folder ".../run1/Carts2/" (trailing slash allowed) and card "012345678.ini"
        // give ".../run1/Locks/012345678.lock", a Locks folder beside the card folder with .ini
        // replaced by .lock.
        const QString path = TCardLock::LockPath(m_folder + u'/', QStringLiteral("012345678.ini"));
        QCOMPARE(path, QFileInfo(m_folder).path() + QStringLiteral("/Locks/012345678.lock"));
        Locker a(path);
        QCOMPARE(a.line(), QStringLiteral("Acquired"));
        // The lock file names its owner: the holder's pid, this host, a non-empty user, and a UTC
        // start time within the last minute.
        const TCardLockOwner owner = ParseLockFile(readAll(path));
        QVERIFY(owner.valid());
        QCOMPARE(owner.pid, a.pid());
        QCOMPARE(owner.host, QSysInfo::machineHostName());
        QVERIFY(!owner.user.isEmpty());
        QVERIFY(qAbs(owner.since.secsTo(QDateTime::currentDateTimeUtc())) < 60);
        Locker b(path);
        const QString held = b.line();
        // The second workplace's answer carries the holder's text and pid, tab-separated, as
        // lockLine writes them.
        QCOMPARE(held, QStringLiteral("Held\t") + CardLockHeldText(owner) + u'\t' + QString::number(a.pid()));
        // The text shown names the host and user, and the start time to the minute.
        QVERIFY2(held.contains(QRegularExpression(QStringLiteral(
                     "^Held\tКарта открыта для изменения: .+, .+, с \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d\\.\t"))),
                 qPrintable(held));
        // This process acts as a third workplace and also sees Held while a holds the lock.
        TCardLock here;
        QCOMPARE(here.acquire(path), CardLockState::Held);
        QCOMPARE(b.send("retry").left(5), QStringLiteral("Held\t"));
        QCOMPARE(a.send("release"), QStringLiteral("released"));
        // Release removes the file, so b's retry creates it afresh with b's pid.
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(b.send("retry"), QStringLiteral("Acquired"));
        QCOMPARE(ParseLockFile(readAll(path)).pid, b.pid());
        QVERIFY(b.quit());
        // A normal quit releases too: lockerLoop returns, and the file is gone.
        QVERIFY(!QFileInfo::exists(path));
        // Ending at once (the eight-hour limit) runs no destructor, yet lets go.
        QCOMPARE(a.send("retry"), QStringLiteral("Acquired"));
        QVERIFY(a.quit("exit-now"));
        QVERIFY(!QFileInfo::exists(path));
        // Hidden files are included, so no temporary file of any lock step may remain in Locks.
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A workplace killed while it holds a card leaves its lock; the next one
    // on this machine takes it over, and only one of several at once does.
    void killedOwnersLockIsTakenOver()
    {
        const QString path = TCardLock::LockPath(m_folder, QStringLiteral("012345678.ini"));
        {
            Locker a(path);
            QCOMPARE(a.line(), QStringLiteral("Acquired"));
            ::kill(pid_t(a.pid()), SIGKILL);
            QVERIFY(a.process().waitForFinished());
        }
        QVERIFY(QFileInfo::exists(path));
        std::vector<std::unique_ptr<Locker>> workplaces;
        // Four workplaces started together race for the stale lock.
        for (int i = 0; i < 4; ++i)
            workplaces.push_back(std::make_unique<Locker>(path));
        QStringList answers;
        for (auto &w : workplaces)
            answers << w->line().section(u'\t', 0, 0);
        // Exactly one takes the lock over. The other three see it held by the winner, not as
        // stale.
        QCOMPARE(answers.count(QStringLiteral("Acquired")), 1);
        QCOMPARE(answers.count(QStringLiteral("Held")), 3);
        const qint64 winner = workplaces[size_t(answers.indexOf(QStringLiteral("Acquired")))]->pid();
        QCOMPARE(ParseLockFile(readAll(path)).pid, winner);
        // Taking over leaves no "<lock>.break" file behind.
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".break")));
    }

    // Told to stop (session end, kill, Ctrl+C), a program still lets go of
    // the card it has open.
    void signalledOwnerLetsGo_data()
    {
        QTest::addColumn<int>("sig");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalledOwnerLetsGo()
    {
        QFETCH(int, sig);
        const QString path = TCardLock::LockPath(m_folder, QStringLiteral("012345678.ini"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // This variable makes main run lockInWindowLoop, the child that holds the lock inside a
        // nested event loop.
        env.insert(QStringLiteral("TST_CARDSTORE_WINDOW"), path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        // Waits until the child's first line, its lock verdict, has arrived.
        while (!child.canReadLine() && child.waitForReadyRead(10000)) {
        }
        QCOMPARE(child.readLine(), QByteArray("Acquired\n"));
        QVERIFY(QFileInfo::exists(path));
        ::kill(pid_t(child.processId()), sig);
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        // Example: SIGTERM (15) must give exit code 143 with a normal exit, so the signal was
        // caught and turned into an orderly quit that removed the lock file.
        QCOMPARE(child.exitCode(), 128 + sig);
        QVERIFY(!QFileInfo::exists(path));
    }

    // A file another workplace wrote between this one's read and its save is
    // never overwritten, however it changed; read again, it is saved.
    void outsideChangeIsRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("change");
        // Three files by four changes, less the one pair skipped, gives eleven rows with names
        // such as "dat, deleted".
        for (const char16_t *file : {u"ini", u"dat", u"cat"})
            for (const char16_t *change : {u"same size and time", u"other size", u"deleted", u"created"}) {
                if (QStringView(file) == u"ini" && QStringView(change) == u"created")
                    continue;  // a card is read from its file
                QTest::addRow("%s, %s", QString::fromUtf16(file).toUtf8().constData(),
                              QString::fromUtf16(change).toUtf8().constData())
                    << QString::fromUtf16(file) << QString::fromUtf16(change);
            }
    }
    void outsideChangeIsRefused()
    {
        QFETCH(QString, file);
        QFETCH(QString, change);
        RecordingSink sink;
        // The category list sits in the data folder, beside Carts2.
        const QString cat = QFileInfo(m_folder).path() + QStringLiteral("/rubrica.cat");
        const QString ini = m_folder + QStringLiteral("/012345678.ini");
        const QString dat = m_folder + QStringLiteral("/012345678.dat");
        // In "created" rows the file is absent when read and appears afterwards. The setup removes
        // it right after writing it.
        const bool absentAtRead = change == u"created";
        {
            TCartItem card;
            fullCard(card).FileName = QStringLiteral("012345678.ini");
            card.append(std::make_unique<TReceptionItem>())->Complaint = QStringLiteral("Кашель");
            QVERIFY(SaveCard(card, QStringLiteral("Дети")));
            QVERIFY(SaveCategories({QStringLiteral("Дети")}, cat));
            if (absentAtRead)
                QFile::remove(file == u"dat" ? dat : cat);
        }
        // Read as the main window reads.
        CardList list;
        const QStringList categories{NoCategory(), QStringLiteral("Дети")};
        // The read as the main window does it: cards of the category, then the list with catStamp,
        // which records the category file as read (or as absent) for the later save to compare
        // against.
        LoadCards(list, QStringLiteral("Дети"), categories);
        QCOMPARE(list.size(), size_t(1));
        TCartItem &card = *list[0];
        TFileStamp catStamp;
        LoadCategories(cat, &catStamp);

        const QString target = file == u"ini" ? ini : file == u"dat" ? dat : cat;
        QByteArray theirs;
        if (change == u"deleted") {
            QVERIFY(QFile::remove(target));
        } else if (change == u"created" || change == u"other size") {
            // "other size" appends a line to the current bytes. "created" writes a file that did
            // not exist at read time.
            theirs = readAll(target) + cp(QStringLiteral("Чужая строка\r\n"));
            if (change == u"created")
                theirs = cp(QStringLiteral("Чужой файл\r\n"));
            writeFile(target, theirs);
        } else {
            // Equal size and time (a coarse or cached time on a share): the hash tells.
            const QDateTime time = QFileInfo(target).lastModified();
            theirs = readAll(target);
            // Sets one middle byte to 'x', or to 'y' if it already is 'x', so the content always
            // differs while the size stays equal.
            theirs[theirs.size() / 2] = theirs[theirs.size() / 2] == 'x' ? 'y' : 'x';
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QCOMPARE(f.write(theirs), theirs.size());
            f.close();
            // The time is put back through a second, read-only open after the written handle is
            // closed, then checked, so size and time both match the read and only the content
            // differs.
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
            f.close();
            QCOMPARE(QFileInfo(target).lastModified(), time);
        }
        // Snapshots of all three files after the outside change. The refused save must leave each
        // of them exactly as it is.
        const QByteArray iniBefore = readAll(ini), datBefore = readAll(dat), catBefore = readAll(cat);

        card.Fio = QStringLiteral("Наш вариант");
        card.append(std::make_unique<TReceptionItem>())->Complaint = QStringLiteral("Наша жалоба");
        // For cat the stamped SaveCategories must report changed(). For ini and dat, SaveCard
        // must; for dat, SaveReceptions must as well, so SaveCard also notices a changed reception
        // file.
        if (file == u"cat") {
            const SaveResult r = SaveCategories({QStringLiteral("Дети"), QStringLiteral("Наша")}, cat, &catStamp);
            QVERIFY(r.changed());
        } else {
            QVERIFY(SaveCard(card, QStringLiteral("Дети")).changed());
            if (file == u"dat")
                QVERIFY(SaveReceptions(card).changed());
        }
        // Nothing written anywhere, nothing shown: the caller tells the user.
        QCOMPARE(readAll(ini), iniBefore);
        QCOMPARE(readAll(dat), datBefore);
        QCOMPARE(readAll(cat), catBefore);
        // Their bytes survive unchanged. A deleted file stays deleted, as the snapshot of the
        // missing file shows.
        if (change != u"deleted")
            QCOMPARE(readAll(target), theirs);
        QCOMPARE(sink.texts(), QStringList());

        // Read again, ours goes onto theirs (twice: the stamp follows our write).
        if (file == u"cat") {
            // Reloading refreshes catStamp. Both saves then pass, the second because the first
            // moved the stamp to what it wrote.
            QStringList now = LoadCategories(cat, &catStamp);
            now << QStringLiteral("Наша");
            QVERIFY(SaveCategories(now, cat, &catStamp));
            QVERIFY(SaveCategories(now << QStringLiteral("Ещё"), cat, &catStamp));
            QVERIFY(readText(cat).endsWith(QStringLiteral("Наша\r\nЕщё\r\n")));
            return;
        }
        if (file == u"ini" && change == u"deleted") {
            QVERIFY(!ReloadCard(card));  // deleted elsewhere: never brought back
            QVERIFY(!QFileInfo::exists(ini));
            return;
        }
        // ReloadCard reads the card from disk again, dropping our unsaved name and complaint.
        // Afterwards CardChangedOnDisk reports no change.
        QVERIFY(ReloadCard(card));
        QVERIFY(!CardChangedOnDisk(card));
        QVERIFY(card.Fio != QStringLiteral("Наш вариант"));
        QVERIFY(!complaints(card).contains(QStringLiteral("Наша жалоба")));
        card.Fio = QStringLiteral("Наш вариант");
        // Two saves in a row both succeed: the first updates the card's record of its file, so the
        // second is not refused as an outside change.
        QVERIFY(SaveCard(card, QStringLiteral("Дети")));
        card.GomDiag = QStringLiteral("Lyc.");
        QVERIFY(SaveCard(card, QStringLiteral("Дети")));
        QVERIFY(readText(ini).contains(QStringLiteral("FIO=Наш вариант\r\n")));
    }

    // An appointment changed from the calendar is found again in the file as
    // it is now by what it holds, not by its place; one gone meanwhile is
    // not brought back.
    void receptionsChangedOnTheFileAsItIs()
    {
        RecordingSink sink;
        TCartItem mine;
        mine.FileName = QStringLiteral("012345678.ini");
        // Two planned appointments, A then B, are written first.
        for (const char16_t *c : {u"A", u"B"}) {
            auto r = std::make_unique<TReceptionItem>();
            r->Planned = true;
            r->Complaint = QString::fromUtf16(c);
            mine.append(std::move(r));
        }
        QVERIFY(SaveCard(mine, NoCategory()));
        // Another workplace puts one in front.
        {
            TCartItem theirs;
            theirs.FileName = mine.FileName;
            QVERIFY(LoadReceptions(theirs));
            auto r = std::make_unique<TReceptionItem>();
            r->Complaint = QStringLiteral("C");
            // C goes in at index 0, so in the file B moves from index 1 to index 2.
            theirs.Receptions.insert(theirs.Receptions.begin(), std::move(r));
            QVERIFY(SaveReceptions(theirs));
        }
        // B is copied before any change, so the lambda still has its values after mine's list is
        // replaced.
        const TReceptionItem b = *mine.Receptions[1];
        // removeB looks B up by content in the card just read. Returning false says there is
        // nothing to change.
        const auto removeB = [&](TCartItem &fresh) {
            const int i = FindSameReception(fresh, b);
            if (i < 0)
                return false;
            fresh.takeAt(i);
            return true;
        };
        QVERIFY(ChangeReceptions(mine, removeB));
        // After the change, mine holds the file's list, C then A, not its own old A, B.
        QCOMPARE(complaints(mine), (QStringList{QStringLiteral("C"), QStringLiteral("A")}));
        TCartItem onDisk;
        onDisk.FileName = mine.FileName;
        QVERIFY(LoadReceptions(onDisk));
        QCOMPARE(complaints(onDisk), complaints(mine));
        // The receptions now in mine point back to mine as their owner.
        QCOMPARE(mine.Receptions[0]->Owner, &mine);
        const QByteArray written = readAll(ReceptionFilePath(mine));
        // A second call finds no B. The file stays byte for byte the same, and the result reports
        // changed().
        QVERIFY(ChangeReceptions(mine, removeB).changed());
        QCOMPARE(readAll(ReceptionFilePath(mine)), written);
        QCOMPARE(sink.texts(), QStringList());
    }

    // Two workplaces changing one file at once, each change under the lock
    // on the file as it is then: every change of both is kept.
    void twoWorkplacesOneFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("appointments into one patient") << QStringLiteral("appointments");
        QTest::newRow("categories") << QStringLiteral("categories");
    }
    void twoWorkplacesOneFile()
    {
        QFETCH(QString, kind);
        // Twenty-five changes from each child make 50, plus the "прежняя" entry written first: 51
        // in all.
        const int count = 25;
        const QString cat = QFileInfo(m_folder).path() + QStringLiteral("/rubrica.cat");
        TCartItem card;
        card.FileName = QStringLiteral("012345678.ini");
        card.append(std::make_unique<TReceptionItem>())->Complaint = QStringLiteral("прежняя");
        QVERIFY(SaveCard(card, NoCategory()));
        QVERIFY(SaveCategories({QStringLiteral("прежняя")}, cat));
        // The children get the card folder for appointments and the list path for categories, the
        // field sharerLoop reads in position 1.
        const QString target = kind == u"appointments" ? m_folder : cat;
        std::vector<std::unique_ptr<QProcess>> workplaces;
        for (const char16_t *tag : {u"A", u"B"}) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(kSharerEnv, QStringList{kind, target, card.FileName, QString::fromUtf16(tag),
                                               QString::number(count)}.join(u'|'));
            p->setProcessEnvironment(env);
            p->start(QCoreApplication::applicationFilePath(), {});
            workplaces.push_back(std::move(p));
        }
        for (auto &p : workplaces) {
            // Each child gets up to 60 s. Exit code 0 means every one of its saves succeeded.
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitCode(), 0);
        }
        QStringList expected{QStringLiteral("прежняя")};
        for (const char16_t *tag : {u"A", u"B"})
            for (int i = 0; i < count; ++i)
                expected << QString::fromUtf16(tag) + u' ' + QString::number(i);
        QStringList got;
        if (kind == u"appointments") {
            TCartItem onDisk;
            onDisk.FileName = card.FileName;
            QVERIFY(LoadReceptions(onDisk));
            got = complaints(onDisk);
        } else {
            // mid(1) drops the <нет> entry that LoadCategories puts first.
            got = LoadCategories(cat).mid(1);
        }
        // Both lists are sorted because the children interleave in any order. What counts is that
        // none of the 51 is lost or doubled.
        got.sort();
        expected.sort();
        QCOMPARE(got, expected);
        // Every lock the children took is gone.
        QVERIFY(QDir(QFileInfo(m_folder).path() + QStringLiteral("/Locks")).isEmpty());
    }

    // What a lock found in place means, by whose it is.
    void lockVerdicts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("expected");
        const int acquired = int(CardLockState::Acquired), held = int(CardLockState::Held),
                  breakable = int(CardLockState::Breakable);
        // Another machine's lock counts as live at an hour old and as breakable at 13 hours old or
        // with no time. The dead pid written into these rows does not free them.
        QTest::newRow("other machine, an hour old") << QStringLiteral("other 1") << held;
        QTest::newRow("other machine, 13 hours old") << QStringLiteral("other 13") << breakable;
        QTest::newRow("other machine, no time") << QStringLiteral("other none") << breakable;
        QTest::newRow("this machine, live process") << QStringLiteral("alive") << held;
        // On this machine the process behind the lock decides: gone, its number reused, or from
        // before the last boot, it is taken at once.
        QTest::newRow("this machine, process gone") << QStringLiteral("gone") << acquired;
        QTest::newRow("this machine, number reused") << QStringLiteral("reused") << acquired;
        QTest::newRow("this machine, before the last boot") << QStringLiteral("boot") << acquired;
        // Two computers may share a host name: the machine id tells them apart.
        QTest::newRow("same host name, other machine") << QStringLiteral("namesake") << held;
        // An empty file counts as a lock still being written. A cut-off one whose file time is two
        // minutes old counts as breakable.
        QTest::newRow("being written") << QStringLiteral("empty") << held;
        QTest::newRow("cut short, old") << QStringLiteral("cut old") << breakable;
    }
    void lockVerdicts()
    {
        QFETCH(QString, kind);
        QFETCH(int, expected);
        const QString path = TCardLock::LockPath(m_folder, QStringLiteral("012345678.ini"));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        // Starts from this process's own owner record with a fixed token, then changes only what
        // each row needs.
        TCardLockOwner other = CurrentLockOwner();
        other.token = QStringLiteral("0123456789abcdef");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        if (kind == u"namesake" && other.machine.isEmpty())
            QSKIP("no machine id on this system");
        if (kind.startsWith(u"other") || kind == u"namesake") {
            other.host = kind == u"namesake" ? other.host : QStringLiteral("reception");
            other.machine = QStringLiteral("0000other");
            other.user = QStringLiteral("Ирина");
            other.pid = deadPid();
            // No time for "other none". Otherwise the start is now minus 13 hours, or minus one
            // hour.
            other.since = kind == u"other none" ? QDateTime() : now.addSecs(kind == u"other 13" ? -13 * 3600 : -3600);
        } else if (kind == u"gone") {
            // Same machine and host, but the pid of an ended process.
            other.pid = deadPid();
        } else if (kind == u"reused" || kind == u"boot") {
            if (other.process.isEmpty())
                QSKIP("no process identity on this system");
            // For "reused", keeps the first space-separated word of the process identity and puts
            // " 1" after it. For "boot", replaces the whole value. Systems that give no identity
            // skip these rows.
            other.process = kind == u"boot" ? QStringLiteral("0000-boot 1")
                                            : other.process.section(u' ', 0, 0) + QStringLiteral(" 1");
        }
        QByteArray text = LockFileText(other);
        // "empty" writes nothing. "cut old" drops the last three bytes, so the record cannot be
        // read whole.
        if (kind == u"empty")
            text.clear();
        else if (kind == u"cut old")
            text.chop(3);
        writeFile(path, text);
        if (kind == u"cut old") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // The cut file is backdated by 120 s. Without the backdating it would still count as
            // one being written.
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
        }

        TCardLock lock;
        QCOMPARE(int(lock.acquire(path)), expected);
        // held() is true only after an Acquired verdict.
        QCOMPARE(lock.held(), expected == int(CardLockState::Acquired));
        // For Held, the owner read back carries the writer's token, and the text shows host, user
        // and local start time to the minute. The empty file has no owner to show.
        if (expected == int(CardLockState::Held) && kind != u"empty") {
            QCOMPARE(lock.owner().token, other.token);
            QCOMPARE(CardLockHeldText(lock.owner()),
                     QStringLiteral("Карта открыта для изменения: ") + other.host + QStringLiteral(", ") + other.user
                         + QStringLiteral(", с ") + other.since.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"))
                         + u'.');
        }
        if (expected == int(CardLockState::Breakable)) {
            // Asked, and the lock changed meanwhile: the new one is judged, not broken.
            TCardLockOwner newer = other;
            newer.host = QStringLiteral("reception");
            newer.machine = QStringLiteral("0000other");
            newer.token = QStringLiteral("fedcba9876543210");
            newer.since = now;
            writeFile(path, LockFileText(newer));
            // breakAndAcquire judges the file now on disk: a fresh lock is Held, and the newer
            // token stays in place.
            QCOMPARE(lock.breakAndAcquire(), CardLockState::Held);
            QCOMPARE(ParseLockFile(readAll(path)).token, newer.token);
            // Asked again about the lock as it stands, now old: broken and taken.
            newer.since = now.addSecs(-13 * 3600);
            writeFile(path, LockFileText(newer));
            // Backdated by 13 hours, the same lock is Breakable again, and breaking it now takes
            // it.
            QCOMPARE(lock.acquire(path), CardLockState::Breakable);
            QCOMPARE(lock.breakAndAcquire(), CardLockState::Acquired);
        }
        // A lock held here names this process, and release removes the file. A lock not taken
        // leaves the other's file in place.
        if (lock.held()) {
            const TCardLockOwner mine = ParseLockFile(readAll(path));
            QCOMPARE(mine.pid, QCoreApplication::applicationPid());
            lock.release();
            QVERIFY(!QFileInfo::exists(path));
        } else {
            QVERIFY(QFileInfo::exists(path));
        }
    }

    // A lock broken and taken by another workplace stays theirs when the
    // first lets go; a folder that cannot hold locks fails plainly.
    void releaseLeavesOthersLocks()
    {
        const QString path = TCardLock::LockPath(m_folder, QStringLiteral("012345678.ini"));
        {
            TCardLock lock;
            QCOMPARE(lock.acquire(path), CardLockState::Acquired);
            // The file is rewritten with our owner but another token, as if another workplace had
            // broken and taken the lock.
            TCardLockOwner taker = ParseLockFile(readAll(path));
            taker.token = QStringLiteral("fedcba9876543210");
            writeFile(path, LockFileText(taker));
        }
        // When the scope ended, release left the file alone because the token was no longer ours.
        QCOMPARE(ParseLockFile(readAll(path)).token, QStringLiteral("fedcba9876543210"));

        const QString locks = QFileInfo(path).path();
        QVERIFY(QFile::remove(path));
        // The Locks folder is made read-only with no lock file in it, so a new lock cannot be
        // created.
        setWritable(locks, false);
        TCardLock lock;
        const CardLockState state = lock.acquire(path);
        // Permissions are restored before any skip or check, so the temporary folder can still be
        // removed.
        setWritable(locks, true);
        // root ignores write bits, so there the acquire succeeds and this case cannot be shown.
        if (::geteuid() == 0)
            QSKIP("root writes a protected folder");
        QCOMPARE(state, CardLockState::Failed);
        // Failed comes with an error text for the user.
        QVERIFY(!lock.error().isEmpty());
    }

    // Each file of the card folder and the program's settings, saved by a text
    // editor as UTF-8 with the byte-order mark: read as UTF-8, listed where it
    // belongs, and written back in Windows-1251 at the next save.
    void utf8FilesWithMark_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("card file") << QStringLiteral("card");
        QTest::newRow("reception file") << QStringLiteral("receptions");
        QTest::newRow("category list") << QStringLiteral("categories");
        QTest::newRow("last category") << QStringLiteral("last");
    }

    void utf8FilesWithMark()
    {
        QFETCH(QString, file);
        RecordingSink sink;
        // The UTF-8 byte-order mark.
        const QByteArray mark("\xEF\xBB\xBF");
        const QString category = QStringLiteral("Хроники");
        const QStringList categories{NoCategory(), category};
        const QString card = m_folder + QStringLiteral("/123123123.ini");
        const QString dat = m_folder + QStringLiteral("/123123123.dat");
        const QString cat = m_tmp.filePath(QStringLiteral("utf%1.cat").arg(m_round));
        const QString ini = m_tmp.filePath(QStringLiteral("utf%1.ini").arg(m_round));
        const QString cardText = QStringLiteral("[DESCRIPTION]\r\nINDEX=Хроники\r\nFIO=Ёлкина Жанна\r\n");
        const QString datText = QStringLiteral("DATA\r\n###\r\nDATE=01.02.2024\r\nCOMPLAINT=Жжение\r\n");
        // Only the file named by the row carries the mark. The other card file stays plain
        // Windows-1251.
        writeFile(card, (file == u"card" ? mark + cardText.toUtf8() : cp(cardText)));
        writeFile(dat, (file == u"receptions" ? mark + datText.toUtf8() : cp(datText)));
        writeFile(cat, mark + QStringLiteral("<нет>\r\nХроники\r\n").toUtf8());
        writeFile(ini, mark + QStringLiteral("[CARTS]\r\nCATLAST=Хроники\r\n").toUtf8());

        if (file == u"categories") {
            QCOMPARE(LoadCategories(cat), categories);
            QVERIFY(SaveCategories(categories, cat));
            // Read as UTF-8, written back in Windows-1251 without the mark.
            QCOMPARE(readAll(cat), cp(QStringLiteral("<нет>\r\nХроники\r\n")));
            return;
        }
        if (file == u"last") {
            QCOMPARE(LoadLastCategory(categories, ini), category);
            QVERIFY(SaveLastCategory(category, ini));
            QCOMPARE(readAll(ini), cp(QStringLiteral("[CARTS]\r\nCATLAST=Хроники\r\n")));
            return;
        }
        CardList list;
        LoadCards(list, category, categories);
        QCOMPARE(list.size(), size_t(1));
        QCOMPARE(list[0]->Fio, QStringLiteral("Ёлкина Жанна"));
        QCOMPARE(list[0]->Count(), 1);
        QCOMPARE(list[0]->Receptions[0]->Complaint, QStringLiteral("Жжение"));
        QVERIFY(SaveCard(*list[0], category));
        // After the save the card file no longer starts with the mark.
        QVERIFY(!readAll(card).startsWith(mark));
        QVERIFY(readAll(card).contains(cp(QStringLiteral("[DESCRIPTION]\r\nINDEX=Хроники\r\n"))));
        QVERIFY(readAll(card).contains(cp(QStringLiteral("FIO=Ёлкина Жанна\r\n"))));
        // The reception file keeps its layout and its Windows-1251 text.
        QVERIFY(readAll(dat).startsWith("DATA\r\n###\r\nDATE=01.02.2024\r\n"));
        QVERIFY(readAll(dat).contains(cp(QStringLiteral("COMPLAINT=Жжение\r\n"))));
        QVERIFY(sink.entries.isEmpty());
    }

    // A hostile list of many distinct names (found by fuzzing: it hung the
    // start for minutes) loads whole, in file order.
    void longCategoryList()
    {
        const QString cat = m_tmp.filePath(QStringLiteral("long%1.cat").arg(m_round));
        QByteArray text;
        // 150000 distinct names "0" to "149999", then a repeated "7" at the end.
        for (int i = 0; i < 150000; ++i)
            text += QByteArray::number(i) + "\r\n";
        writeFile(cat, text + "7\r\n");
        const QStringList loaded = LoadCategories(cat);
        // 150001 is <нет> plus the 150000 names. The repeated "7" is dropped, so the last entry
        // stays "149999".
        QCOMPARE(loaded.size(), 150001);
        QCOMPARE(loaded[1], QStringLiteral("0"));
        QCOMPARE(loaded.last(), QStringLiteral("149999"));
    }

    // A drawn name is drawn again while any file of the card exists.
    void newNamesNeverReuseFiles()
    {
        // 111111111 has all three kinds of file and 222222222 only a .rtf, so both first draws are
        // refused and 333333333 is used.
        for (const char *ext : {".ini", ".dat", ".rtf"})
            writeFile(m_folder + QStringLiteral("/111111111") + QString::fromLatin1(ext), "x");
        writeFile(m_folder + QStringLiteral("/222222222.rtf"), "x");
        QStringList draws{QStringLiteral("111111111"), QStringLiteral("222222222"), QStringLiteral("333333333")};
        // The drawer is a function returning the next candidate. takeFirst hands out the three in
        // order.
        QCOMPARE(NewCardName(m_folder, [&] { return draws.takeFirst(); }), QStringLiteral("333333333.ini"));
        const QString drawn = NewCardName();
        // The default drawer gives nine characters from 0 to 8, followed by .ini.
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-8]{9}\\.ini$")).match(drawn).hasMatch(), qPrintable(drawn));
    }

    void createCard()
    {
        RecordingSink sink;
        TCartItem card;
        fullCard(card);
        // CreateCard chooses the file name itself, stores it in card.FileName, and writes the card
        // file and a reception file holding only "DATA".
        QVERIFY(CreateCard(card, QStringLiteral("Дети")));
        QVERIFY(sink.entries.isEmpty());
        QVERIFY(QFileInfo::exists(m_folder + u'/' + card.FileName));
        QCOMPARE(readAll(m_folder + u'/' + card.baseName() + QStringLiteral(".dat")), QByteArray("DATA\r\n"));
        CardList list;
        LoadCards(list, QStringLiteral("Дети"), {NoCategory(), QStringLiteral("Дети")});
        QCOMPARE(fileNames(list), QStringList{card.FileName});
        QCOMPARE(list[0]->Fio, card.Fio);

        // A write-protected folder: the message, no card, nothing on disk.
        setWritable(m_folder, false);
        TCartItem second;
        fullCard(second);
        const bool created = CreateCard(second, QStringLiteral("Дети"));
        setWritable(m_folder, true);
        // A refused creation shows one message with this caption. "\r" separates the lines of its
        // text.
        QVERIFY(!created);
        QCOMPARE(sink.entries.size(), 1);
        QCOMPARE(sink.entries[0].caption, QStringLiteral("Добавление пациента"));
        QCOMPARE(sink.entries[0].text, QStringLiteral("Ошибка создания файла данных.\rВозможно, диск защищен от записи."));
        // Only the first card's .ini and .dat remain.
        QCOMPARE(QDir(m_folder).entryList(QDir::Files).size(), 2);
    }

    // Whatever the account's mask, a card is its owner's alone: the folder
    // 0700, the card and reception files 0600.
    void cardsArePrivate()
    {
        // Under umask 022 new folders and files would get 0755 and 0644, so seeing 0700 and 0600
        // shows the modes are set by the code itself. The mask is restored before any check can
        // end the test.
        const mode_t mask = ::umask(022);
        const QString folder = m_tmp.filePath(QStringLiteral("private%1/Carts2").arg(m_round));
        QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
        QVERIFY(CreateCardFolder(folder));
        TCartItem card;
        fullCard(card);
        const bool created = CreateCard(card, NoCategory(), folder);
        ::umask(mask);
        QVERIFY(created);
        // Qt's User flags describe the current user's own access and repeat the owner bits here,
        // so they are masked off. What remains must be owner read, write and execute for the
        // folder and owner read and write for the files, with nothing for group or other.
        const auto owner = QFile::ReadOwner | QFile::WriteOwner;
        const auto user = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
        QCOMPARE(QFile::permissions(folder) & ~user, owner | QFile::ExeOwner);
        QCOMPARE(QFile::permissions(folder + u'/' + card.FileName) & ~user, owner);
        QCOMPARE(QFile::permissions(ReceptionFilePath(card, folder)) & ~user, owner);
    }

    // A card or reception file that is a symbolic link is never written
    // through, whether its target exists or not: the save is refused with a
    // message naming the link, the target stays as it was (or absent).
    void linksAreNeverWrittenThrough_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("dangling");
        QTest::newRow("card file to a file") << QStringLiteral(".ini") << false;
        QTest::newRow("card file, dangling") << QStringLiteral(".ini") << true;
        QTest::newRow("reception file to a file") << QStringLiteral(".dat") << false;
        QTest::newRow("reception file, dangling") << QStringLiteral(".dat") << true;
    }

    void linksAreNeverWrittenThrough()
    {
        QFETCH(QString, extension);
        QFETCH(bool, dangling);
        RecordingSink sink;
        TCartItem card;
        fullCard(card).FileName = QStringLiteral("300.ini");
        QVERIFY(SaveCard(card, NoCategory()));
        // The link replaces the card's real .ini or .dat file and points to a file beside the card
        // folder.
        const QString link = m_folder + QStringLiteral("/300") + extension;
        const QString outside = QFileInfo(m_folder).path() + QStringLiteral("/outside") + extension;
        // For .ini the outside file gets the card's current bytes; for .dat, a marker text.
        // Dangling rows never create it.
        const QByteArray before = extension == u".ini" ? readAll(link) : QByteArray("elsewhere\r\n");
        if (!dangling)
            writeFile(outside, before);
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::link(outside, link));

        card.Fio = QStringLiteral("Через ссылку");
        // SaveCard covers the .ini rows and SaveReceptions the .dat rows. Both must return false.
        if (extension == u".ini")
            QVERIFY(!SaveCard(card, NoCategory()));
        else
            QVERIFY(!SaveReceptions(card));
        QCOMPARE(sink.entries.size(), 1);
        // The one message names the link path in double quotes.
        QVERIFY2(sink.entries[0].text.contains(u'"' + link + u'"'), qPrintable(sink.entries[0].text));
        // The link is still a link, not replaced by a regular file.
        QVERIFY(QFileInfo(link).isSymLink());
        if (dangling)
            QVERIFY(!QFileInfo::exists(outside));
        else
            QCOMPARE(readAll(outside), before);
    }

    // Files are deleted .ini, .rtf, .dat; the first that resists stops the rest.
    void deleteCard_data()
    {
        QTest::addColumn<QString>("protectedExt");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("all deleted") << QString() << QString() << QStringList{};
        // The card file goes first, so when it resists, nothing at all is deleted.
        QTest::newRow("card file protected")
            << QStringLiteral("ini")
            << QStringLiteral("Ошибка удаления файла с данными.\rВозможно, на диске стоит защита от записи.")
            << QStringList{QStringLiteral("555.dat"), QStringLiteral("555.ini"), QStringLiteral("555.rtf")};
        // With the .rtf protected, the .ini is already gone while the .rtf and .dat remain.
        QTest::newRow("case history protected")
            << QStringLiteral("rtf")
            << QStringLiteral("Ошибка удаления файла с историей болезни.\rВозможно, на диске стоит защита от записи "
                              "или файл открыт для редактирования.")
            << QStringList{QStringLiteral("555.dat"), QStringLiteral("555.rtf")};
        QTest::newRow("reception file protected")
            << QStringLiteral("dat")
            << QStringLiteral("Ошибка удаления файла с приемами.\rВозможно, на диске стоит защита от записи или файл "
                              "открыт для редактирования.")
            << QStringList{QStringLiteral("555.dat")};
    }

    void deleteCard()
    {
        QFETCH(QString, protectedExt);
        QFETCH(QString, message);
        QFETCH(QStringList, left);
        for (const char *ext : {"ini", "rtf", "dat"})
            writeFile(m_folder + QStringLiteral("/555.") + QString::fromLatin1(ext), "[DESCRIPTION]\r\n");
        writeFile(m_folder + QStringLiteral("/556.ini"), "[DESCRIPTION]\r\n");  // another card stays
        if (!protectedExt.isEmpty())
            setWritable(m_folder + QStringLiteral("/555.") + protectedExt, false);
        RecordingSink sink;
        TCartItem card;
        card.FileName = QStringLiteral("555.ini");
        // DeleteCard returns true exactly in the row that expects no message.
        QCOMPARE(DeleteCard(card), message.isEmpty());
        QCOMPARE(sink.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        if (!message.isEmpty())
            QCOMPARE(sink.entries[0].caption, QStringLiteral("Удаление пациента"));
        // Lists the folder's files in name order. 556.ini always remains.
        QCOMPARE(QDir(m_folder).entryList(QDir::Files, QDir::Name), left + QStringList{QStringLiteral("556.ini")});
        // With its card file gone the card is no longer listed.
        CardList list;
        LoadCards(list, NoCategory(), {NoCategory()});
        // With 555.ini left, both cards are listed; without it, only 556.
        QCOMPARE(list.size(), size_t(left.contains(QStringLiteral("555.ini")) ? 2 : 1));
    }

    // Only INDEX changes; a card whose file is gone is not brought back.
    void moveCards()
    {
        RecordingSink sink;
        // The comment line "; заметка" and the key order must survive the move.
        const QByteArray before = cp(QStringLiteral("[DESCRIPTION]\r\nINDEX=Дети\r\nNUM=1\r\nFIO=Ким\r\n; заметка\r\n"));
        writeFile(m_folder + QStringLiteral("/100.ini"), before);
        TCartItem a, gone;
        a.FileName = QStringLiteral("100.ini");
        gone.FileName = QStringLiteral("101.ini");
        // Returns the number of cards moved: 100.ini moves, and 101.ini has no file.
        QCOMPARE(MoveCards({&a, &gone}, QStringLiteral("Взрослые")), 1);
        QCOMPARE(readAll(m_folder + QStringLiteral("/100.ini")),
                 cp(QStringLiteral("[DESCRIPTION]\r\nINDEX=Взрослые\r\nNUM=1\r\nFIO=Ким\r\n; заметка\r\n")));
        // The missing card's file is not created.
        QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("/101.ini")));
        QCOMPARE(sink.entries.size(), 1);
        // The missing card is reported in one message with this caption.
        QCOMPARE(sink.entries[0].caption, QStringLiteral("Редактирование файла"));

        // A card another workplace has open stays where it is and is named
        // afterwards; the others move, and no lock of ours is left.
        sink.clear();
        const QByteArray heldBefore = cp(QStringLiteral("[DESCRIPTION]\r\nINDEX=Дети\r\nNUM=2\r\nFIO=Лев\r\n"));
        writeFile(m_folder + QStringLiteral("/102.ini"), heldBefore);
        writeFile(m_folder + QStringLiteral("/103.ini"), heldBefore);
        TCartItem held, old, free;
        held.FileName = QStringLiteral("102.ini");
        held.Fio = QStringLiteral("Лев");
        old.FileName = QStringLiteral("103.ini");
        old.Fio = QStringLiteral("Лев\\nМладший");
        free.FileName = QStringLiteral("100.ini");
        // OtherWorkplace gives another workplace's owner record. The expected message shows it as
        // host "reception" and user "Ирина".
        TCardLockOwner other = OtherWorkplace(60);
        const QString heldLock = TCardLock::LockPath(m_folder, held.FileName);
        QVERIFY(QDir().mkpath(QFileInfo(heldLock).path()));
        const QByteArray heldLockText = LockFileText(other);
        writeFile(heldLock, heldLockText);
        // Too old to count as live, but never broken without a question.
        other.since = QDateTime::currentDateTimeUtc().addSecs(-13 * 3600);
        const QString oldLock = TCardLock::LockPath(m_folder, old.FileName);
        writeFile(oldLock, LockFileText(other));
        // Of the three cards only 100.ini moves, so the count is 1.
        QCOMPARE(MoveCards({&held, &free, &old}, QStringLiteral("<нет>")), 1);
        QCOMPARE(readAll(m_folder + QStringLiteral("/102.ini")), heldBefore);
        QCOMPARE(readAll(m_folder + QStringLiteral("/103.ini")), heldBefore);
        QVERIFY(readAll(m_folder + QStringLiteral("/100.ini")).startsWith(cp(QStringLiteral("[DESCRIPTION]\r\nINDEX=<нет>\r\n"))));
        // One warning lists each card left in place by name, "\n" shown as " | ", with host and
        // user in brackets, lines separated by "\r".
        QCOMPARE(sink.texts(),
                 QStringList{QStringLiteral("Не перемещены карты, открытые для изменения на другом рабочем месте:\r"
                                            "Лев (reception, Ирина)\rЛев | Младший (reception, Ирина)")});
        QCOMPARE(sink.entries[0].kind, MsgKind::Warning);
        // Both locks are untouched, and Locks holds only them: any lock taken for 100.ini is gone.
        QCOMPARE(readAll(heldLock), heldLockText);
        QCOMPARE(QDir(QFileInfo(heldLock).path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("102.lock"), QStringLiteral("103.lock")}));
        // The 13-hour-old lock was not broken.
        QCOMPARE(ParseLockFile(readAll(oldLock)).user, QStringLiteral("Ирина"));
    }

    // A protected file or folder: false or a message, and the old bytes stay.
    void failedWritesKeepOldFiles()
    {
        RecordingSink sink;
        TCartItem card;
        fullCard(card).FileName = QStringLiteral("200.ini");
        auto r = std::make_unique<TReceptionItem>();
        r->Complaint = QStringLiteral("первое");
        card.append(std::move(r));
        QVERIFY(SaveCard(card, NoCategory()));
        const QString ini = m_folder + QStringLiteral("/200.ini");
        const QString dat = m_folder + QStringLiteral("/200.dat");
        const QByteArray iniBefore = readAll(ini), datBefore = readAll(dat);
        card.Fio = QStringLiteral("Другое имя");
        card.Receptions[0]->Complaint = QStringLiteral("второе");

        setWritable(ini, false);
        // A read-only card file makes the save fail with no message of its own.
        QVERIFY(!SaveCard(card, NoCategory()));
        setWritable(ini, true);
        QVERIFY(sink.entries.isEmpty());  // the caller shows "Редактирование файла"

        setWritable(dat, false);
        // With the reception file read-only, the card file is still written and SaveCard returns
        // true. The reception failure shows as a message quoting the path.
        QVERIFY(SaveCard(card, NoCategory()));  // the card file is written ...
        setWritable(dat, true);
        QCOMPARE(sink.entries.size(), 1);  // ... the reception file reports itself
        QCOMPARE(sink.entries[0].text, QStringLiteral("Ошибка записи файла с приемами: \"") + dat + QStringLiteral("\"."));
        QCOMPARE(readAll(dat), datBefore);
        QVERIFY(readAll(ini) != iniBefore);

        setWritable(m_folder, false);
        card.Fio = QStringLiteral("Третье имя");
        const QByteArray iniMiddle = readAll(ini);
        // With the folder read-only, both saves fail although the files themselves are writable,
        // so the saves depend on writing into the folder, not only into the files.
        QVERIFY(!SaveCard(card, NoCategory()));
        QVERIFY(!SaveReceptions(card));
        setWritable(m_folder, true);
        QCOMPARE(readAll(ini), iniMiddle);
        QCOMPARE(readAll(dat), datBefore);
    }

    // On a full disk every write fails, says so where the program says so,
    // and leaves the old card, reception file, category list and last
    // category whole, with no temporary file behind.
    void fullDiskKeepsOldFiles()
    {
        // A small disk of 512 KiB.
        FullDisk disk(512 * 1024);
        REQUIRE_FULL_DISK(disk);
        const QString folder = disk.filePath(QStringLiteral("Carts2"));
        QVERIFY(CreateCardFolder(folder));
        RecordingSink sink;
        TCartItem card;
        fullCard(card).FileName = QStringLiteral("300.ini");
        // Thirty receptions make the reception file larger than 8192 bytes, as checked below, well
        // above the 4096 bytes the next step leaves free.
        for (int i = 0; i < 30; ++i) {
            auto r = std::make_unique<TReceptionItem>();
            r->Complaint = QString(100, u'ж');
            card.append(std::move(r));
        }
        QVERIFY(SaveCard(card, NoCategory(), folder));
        const QString ini = folder + QStringLiteral("/300.ini"), dat = folder + QStringLiteral("/300.dat");
        const QString cat = disk.filePath(QStringLiteral("rubrica.cat"));
        const QString last = disk.filePath(QStringLiteral("rubrica.ini"));
        QVERIFY(SaveCategories({QStringLiteral("Дети")}, cat));
        QVERIFY(SaveLastCategory(QStringLiteral("Дети"), last));
        const QByteArray iniBefore = readAll(ini), datBefore = readAll(dat), catBefore = readAll(cat),
                         lastBefore = readAll(last);
        QVERIFY(datBefore.size() > 8192);
        QVERIFY(sink.entries.isEmpty());

        // Room for the small card file, not for the reception file.
        QVERIFY(disk.fill(4096));
        card.Fio = QStringLiteral("Другое имя");
        // The new complaints are longer, so the new reception file needs more room than the old
        // one did.
        for (auto &r : card.Receptions)
            r->Complaint = QString(120, u'щ');
        // The card file fits, so SaveCard returns true. The reception failure arrives as the
        // message.
        QVERIFY(SaveCard(card, NoCategory(), folder));
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("Ошибка записи файла с приемами: \"") + dat + QStringLiteral("\".")});
        QCOMPARE(readAll(dat), datBefore);
        QVERIFY(readAll(ini) != iniBefore);

        // No room at all.
        disk.release();
        // fill(0) leaves no free space at all.
        QVERIFY(disk.fill(0));
        sink.clear();
        const QByteArray iniMiddle = readAll(ini);
        card.Fio = QStringLiteral("Третье имя");
        QVERIFY(!SaveCard(card, NoCategory(), folder));  // the caller shows "Редактирование файла"
        // Moving, the category list and the last category all fail the same way, leaving their
        // files as they were.
        QVERIFY(!MoveCard(card, QStringLiteral("Дети"), folder));
        QVERIFY(!SaveCategories({QStringLiteral("Дети"), QStringLiteral("Новая")}, cat));
        QVERIFY(!SaveLastCategory(NoCategory(), last));
        QCOMPARE(readAll(ini), iniMiddle);
        QCOMPARE(readAll(dat), datBefore);
        QCOMPARE(readAll(cat), catBefore);
        QCOMPARE(readAll(last), lastBefore);
        // A new card gets its name, but its contents cannot be written: the message says so.
        TCartItem fresh;
        fullCard(fresh);
        // CreateCard still returns true with a name drawn. Writing the contents fails, and the
        // failure is shown as this update error.
        QVERIFY(CreateCard(fresh, QStringLiteral("Дети"), folder));
        QCOMPARE(sink.entries.last().caption, QStringLiteral("Редактирование файла"));
        QCOMPARE(sink.entries.last().text, QStringLiteral("Ошибка обновления файла данных.\rВозможно, диск защищен от записи."));
        QStringList expected{QStringLiteral("300.dat"), QStringLiteral("300.ini"), fresh.FileName};
        expected.sort();
        // Hidden files are included: only the first card's two files and the new card's name
        // exist, with no temporary file and no .dat for the new card.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    }

    // A card file far larger than any card (a 50 MB garbage file, say) reads
    // as damaged: not listed, and never written over.
    void oversizedCardIsDamaged()
    {
        const QString big = m_folder + QStringLiteral("/400.ini");
        // The file is IniFile::MaxFileSize bytes of filler plus the header, so it is just over the
        // limit.
        writeFile(big, cp(QStringLiteral("[DESCRIPTION]\r\nINDEX=Дети\r\nFIO=x\r\n")) + QByteArray(IniFile::MaxFileSize, 'g'));
        writeFile(m_folder + QStringLiteral("/401.ini"), cp(QStringLiteral("[DESCRIPTION]\r\nINDEX=Дети\r\n")));
        const qint64 size = QFileInfo(big).size();
        CardList list;
        LoadCards(list, QStringLiteral("Дети"), {NoCategory(), QStringLiteral("Дети")});
        // Only the small card is listed.
        QCOMPARE(fileNames(list), QStringList{QStringLiteral("401.ini")});
        TCartItem card;
        card.FileName = QStringLiteral("400.ini");
        // Both the description save and the move refuse the oversized file, and its size stays the
        // same.
        QVERIFY(!SaveCardFile(card, NoCategory()));
        QVERIFY(!MoveCard(card, NoCategory()));
        QCOMPARE(QFileInfo(big).size(), size);
    }

    // A writer killed at random moments leaves whole files, old or new, never a mix.
    void crashIsNeverHalfWritten()
    {
        // The fixed seed 99 makes the waits repeat from run to run.
        QRandomGenerator rng(99);
        // Six rounds on the same folder: each writer rewrites the card the previous killed one
        // left.
        for (int round = 0; round < 6; ++round) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(kCrashEnv, m_folder);
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(child.waitForStarted());
            // Let it write for a while (the first save creates the files).
            QTest::qWait(150 + rng.bounded(200));
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished());

            CardList list;
            LoadCards(list, QStringLiteral("Дети"), {NoCategory(), QStringLiteral("Дети")});
            // Each round must leave exactly one card, with all 400 receptions.
            QCOMPARE(list.size(), size_t(1));
            const TCartItem &card = *list[0];
            // Only the prefix of the name is checked, not whether it matches the reception mark.
            // The card and reception files are separate files, and each must be whole on its own.
            QVERIFY(card.Fio.startsWith(QStringLiteral("поколение ")));
            QCOMPARE(card.Count(), 400);
            const QString mark = card.Receptions[0]->Complaint;
            QVERIFY(mark.startsWith(QStringLiteral("поколение ")));
            // Every reception must carry the first one's mark in both texts. A file mixing two
            // generations would differ somewhere.
            for (const auto &r : card.Receptions) {
                QCOMPARE(r->Complaint, mark);
                QCOMPARE(r->Anamnes, mark);
            }
        }
    }
};

int main(int argc, char **argv)
{
    // The tests start this same executable with one of these variables set to choose a child mode.
    // The window mode comes first and is the only one that builds its own QCoreApplication.
    const QString windowLockPath = qEnvironmentVariable("TST_CARDSTORE_WINDOW");
    if (!windowLockPath.isEmpty())
        return lockInWindowLoop(windowLockPath, argc, argv);
    const QString lockPath = qEnvironmentVariable("TST_CARDSTORE_LOCKER");
    if (!lockPath.isEmpty())
        return lockerLoop(lockPath);
    const QString sharer = qEnvironmentVariable("TST_CARDSTORE_SHARER");
    if (!sharer.isEmpty())
        return sharerLoop(sharer);
    const QString crashFolder = qEnvironmentVariable("TST_CARDSTORE_WRITER");
    if (!crashFolder.isEmpty())
        return writerLoop(crashFolder);
    // With none of them set, this is the test run itself.
    QCoreApplication app(argc, argv);
    TestCardStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cardstore.moc"
