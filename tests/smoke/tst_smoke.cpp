// Starts every program headless and sees it reach its message loop; checks the
// single-instance guard across processes.
//
// Each program runs as a copy in a folder of its own, with the data files of
// the program folder beside it: a copy of the same build that someone runs
// meanwhile (the guard is keyed on the program's path) never gets in the way.
#include "common/ui/singleinstance.h"

#include <QDir>
#include <QDirIterator>
#include <QLibraryInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QStringList kPrograms = {QStringLiteral("rubrica"), QStringLiteral("kalvor"), QStringLiteral("icdview"),
                               QStringLiteral("mmpure"), QStringLiteral("pelmar"), QStringLiteral("matmedix"),
                               QStringLiteral("datatool")};

// A hard link where the file system allows it (cheap, and every writer of the
// suite replaces files rather than changing them in place), a copy otherwise.
bool linkOrCopy(const QString &from, const QString &to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0
           || QFile::copy(from, to);
}

} // namespace

class TestSmoke : public QObject
{
    Q_OBJECT
    // Beside the build, so that hard links work.
    QTemporaryDir m_root{QStringLiteral(SUITE_BIN_DIR "/../smoke-XXXXXX")};

    // The program's own folder: the program and every data file of the
    // program folder, but none of the other programs.
    QString install(const QString &name, const QString &folder)
    {
        const QDir bin(QStringLiteral(SUITE_BIN_DIR));
        const QString target = m_root.filePath(folder);
        if (!QDir().mkpath(target))
            return {};
        QDirIterator it(bin.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString relative = bin.relativeFilePath(from);
            if (kPrograms.contains(relative) && relative != name)
                continue;
            const QString to = target + u'/' + relative;
            if (!QDir().mkpath(QFileInfo(to).path()) || !linkOrCopy(from, to))
                return {};
        }
        return target + u'/' + name;
    }

    static QProcessEnvironment smokeEnv()
    {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("SUITE_SMOKE_TEST"), QStringLiteral("1"));
        return env;
    }

    static void run(QProcess &p, const QString &exe)
    {
        p.setProcessEnvironment(smokeEnv());
        p.start(exe, {});
        QVERIFY2(p.waitForStarted(10000), qPrintable(exe));
        QVERIFY2(p.waitForFinished(60000), qPrintable(exe));
    }

private slots:
    void initTestCase() { QVERIFY(m_root.isValid()); }

    void reachesEventLoop_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("rubrica") << QStringLiteral("rubrica") << QStringLiteral("Ruzuzavidev  v2.9");
        QTest::newRow("kalvor") << QStringLiteral("kalvor") << QStringLiteral("Справочник гомеопата v3.2");
        QTest::newRow("icdview") << QStringLiteral("icdview") << QStringLiteral("МКБ v1.0");
        QTest::newRow("mmpure") << QStringLiteral("mmpure")
                                << QStringLiteral("Энциклопедия гомеопатических препаратов v1.0");
        QTest::newRow("pelmar") << QStringLiteral("pelmar") << QStringLiteral("Терапевтический справочник v1.2");
        QTest::newRow("matmedix") << QStringLiteral("matmedix") << QStringLiteral("Материа медика v1.0");
    }

    // Each reaches its loop with its caption exactly as the program sets it.
    void reachesEventLoop()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        const QString exe = install(name, name);
        QVERIFY(!exe.isEmpty());
        QProcess p;
        run(p, exe);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("event loop reached")),
                 qPrintable(out + QString::fromUtf8(p.readAllStandardError())));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        const auto m = QRegularExpression(QStringLiteral("^caption: (.*)$"), QRegularExpression::MultilineOption)
                           .match(out);
        QVERIFY2(m.hasMatch(), qPrintable(out));
        QCOMPARE(m.captured(1), caption);
        // Qt's standard buttons and a text field's context menu speak Russian.
        const auto texts = QRegularExpression(QStringLiteral("^qt texts: (.*)$"), QRegularExpression::MultilineOption)
                               .match(out);
        QVERIFY2(texts.hasMatch(), qPrintable(out));
        if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm")))
            QSKIP("Qt's Russian catalogues are not installed");
        const QStringList shown = texts.captured(1).remove(u'&').split(u'|');
        for (const QString &expected : {QStringLiteral("Отмена"), QStringLiteral("Сохранить"), QStringLiteral("Вставить"),
                                        QStringLiteral("Копировать")})
            QVERIFY2(shown.contains(expected), qPrintable(texts.captured(1)));
    }

    void secondStartIsRefused()
    {
        const QString exe = install(QStringLiteral("icdview"), QStringLiteral("guard"));
        QVERIFY(!exe.isEmpty());
        std::unique_ptr<QLockFile> held(CheckSingleInstance(QFileInfo(exe).canonicalFilePath()));
        QVERIFY(held);
        QProcess p;
        run(p, exe);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains(QFileInfo(exe).canonicalFilePath() + QStringLiteral(": Программа уже запущена.")),
                 qPrintable(err));
        QVERIFY(!QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("event loop reached")));

        // A copy of the same program at another path may run meanwhile.
        const QString copy = install(QStringLiteral("icdview"), QStringLiteral("guard-copy"));
        QVERIFY(!copy.isEmpty());
        QProcess q;
        run(q, copy);
        QVERIFY(QString::fromUtf8(q.readAllStandardOutput()).contains(QStringLiteral("event loop reached")));
    }

    // A second start of the materia-medica program hands its arguments to
    // the running copy and leaves without a word.
    void secondMatMedixHandsOver()
    {
        const QString exe = install(QStringLiteral("matmedix"), QStringLiteral("handover"));
        QVERIFY(!exe.isEmpty());
        const QString folder = QFileInfo(exe).canonicalPath();
        QProcess first;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        first.setProcessEnvironment(env);
        first.start(exe, {QStringLiteral("Материа медика Сетвика"), folder + QStringLiteral("/setwik.dat"),
                          QStringLiteral("0"), QStringLiteral("-")});
        QVERIFY(first.waitForStarted(10000));
        // The first copy is up once it listens.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(HandOverSocketName(QFileInfo(exe).canonicalFilePath())), 60000);
        QProcess second;
        second.setProcessEnvironment(smokeEnv());
        second.start(exe, {QStringLiteral("Материа медика Орвела"), folder + QStringLiteral("/orvel.dat"),
                           QStringLiteral("ars"), QStringLiteral("-")});
        QVERIFY(second.waitForFinished(30000));
        const QString err = QString::fromUtf8(second.readAllStandardError());
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(!err.contains(QStringLiteral("Программа уже запущена.")), qPrintable(err));
        QVERIFY(!QString::fromUtf8(second.readAllStandardOutput()).contains(QStringLiteral("event loop reached")));
        QCOMPARE(first.state(), QProcess::Running);
        first.kill();
        first.waitForFinished(10000);
    }

    // rubrica names a card folder open to other accounts once its window
    // shows, and says nothing of a private one.
    void openCardFolderIsNamed()
    {
        const QString exe = install(QStringLiteral("rubrica"), QStringLiteral("open"));
        QVERIFY(!exe.isEmpty());
        const QString folder = QFileInfo(exe).canonicalPath();
        const QString cards = folder + QStringLiteral("/Carts2");
        const QString password = folder + QStringLiteral("/user.sp");
        QVERIFY(QDir().mkpath(cards));
        // A copy of its own: the build's file keeps its permissions.
        QVERIFY(QFile::remove(password) && QFile::copy(QStringLiteral(SUITE_BIN_DIR "/user.sp"), password));
        QVERIFY(::chmod(QFile::encodeName(password).constData(), 0600) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        for (const mode_t mode : {mode_t(0755), mode_t(0700)}) {
            QVERIFY(::chmod(QFile::encodeName(cards).constData(), mode) == 0);
            QProcess p;
            run(p, exe);
            QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("event loop reached")));
            const QString err = QString::fromUtf8(p.readAllStandardError());
            const bool named = err.contains(QStringLiteral("доступны другим пользователям"));
            QVERIFY2(named == (mode != 0700), qPrintable(err));
            if (named)
                QVERIFY2(err.contains(u'"' + cards + u'"'), qPrintable(err));
        }
    }
};

QTEST_GUILESS_MAIN(TestSmoke)
#include "tst_smoke.moc"
