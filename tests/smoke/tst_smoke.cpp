// Starts every program headless and sees it reach its message loop; checks the
// single-instance guard across processes.
#include "common/ui/singleinstance.h"

#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestSmoke : public QObject
{
    Q_OBJECT

    static QString program(const QString &name) { return QStringLiteral(SUITE_BIN_DIR "/") + name; }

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
    void reachesEventLoop_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *n : {"rubrica", "kalvor", "icdview", "mmpure", "pelmar"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }

    void reachesEventLoop()
    {
        QFETCH(QString, name);
        QProcess p;
        run(p, program(name));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("event loop reached")),
                 qPrintable(out + QString::fromUtf8(p.readAllStandardError())));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }

    void secondStartIsRefused()
    {
        const QString exe = program(QStringLiteral("icdview"));
        std::unique_ptr<QLockFile> held(CheckSingleInstance(QFileInfo(exe).canonicalFilePath()));
        QVERIFY(held);
        QProcess p;
        run(p, exe);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains(QFileInfo(exe).canonicalFilePath() + QStringLiteral(": Программа уже запущена.")),
                 qPrintable(err));
        QVERIFY(!QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("event loop reached")));

        // A copy of the same program at another path may run meanwhile.
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("icdview"));
        QVERIFY(QFile::copy(exe, copy));
        QProcess q;
        run(q, copy);
        QVERIFY(QString::fromUtf8(q.readAllStandardOutput()).contains(QStringLiteral("event loop reached")));
    }
};

QTEST_GUILESS_MAIN(TestSmoke)
#include "tst_smoke.moc"
