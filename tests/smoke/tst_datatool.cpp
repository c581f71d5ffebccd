// datatool's scrambling commands as a script would use them.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestDatatool : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    static int run(const QStringList &args, QString *err = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral(SUITE_BIN_DIR "/datatool"), args);
        if (!p.waitForFinished(60000))
            return -1;
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

private slots:
    void scrambleRoundTrip()
    {
        const QString plain = m_dir.filePath(QStringLiteral("rubrica.ini"));
        QFile f(plain);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[RUBRICA]\r\n\xcf\xf0\xe8\xec\xe5\xf0\r\n");
        f.close();
        const QString packed = m_dir.filePath(QStringLiteral("rubrica.dat"));
        const QString back = m_dir.filePath(QStringLiteral("back.ini"));
        QCOMPARE(run({QStringLiteral("scramble"), plain, packed}), 0);
        QCOMPARE(run({QStringLiteral("unscramble"), packed, back}), 0);
        QFile a(plain), b(back);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());
    }

    void failureReportsTheReason()
    {
        QString err;
        const QString missing = m_dir.filePath(QStringLiteral("none.dat"));
        QCOMPARE(run({QStringLiteral("unscramble"), missing, m_dir.filePath(QStringLiteral("x.ini"))}, &err), 1);
        QCOMPARE(err.trimmed(), QStringLiteral("Ошибка открытия исходного файла: \"") + missing + QStringLiteral("\"."));
        QCOMPARE(run({QStringLiteral("no-such-command")}), 2);
    }

    void buildDemoMakesAProgramFolder()
    {
        const QString out = m_dir.filePath(QStringLiteral("folder"));
        QString err;
        QCOMPARE(run({QStringLiteral("build-demo"), out}, &err), 0);
        QVERIFY2(QFile::exists(out + QStringLiteral("/LOGOTIP.jpg")), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TestDatatool)
#include "tst_datatool.moc"
