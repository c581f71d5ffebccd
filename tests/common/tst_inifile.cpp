// Key-value files with Windows profile semantics.
#include "common/model/cp1251.h"
#include "common/model/globalvar.h"
#include "common/model/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QByteArray cp(const QString &s)
{
    return Cp1251::encode(s);
}
} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    QString write(const char *name, const QByteArray &bytes)
    {
        const QString p = m_dir.filePath(QString::fromLatin1(name));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return p;
    }

private slots:
    void reading_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        const QByteArray f = cp(QStringLiteral("; comment\r\n[Пациент]\r\nФИО = Иванова Анна \r\nDiag=a=b=c\r\n"
                                               "noequals\r\nфио=second\r\n[ПАЦИЕНТ]\r\nX=dup\r\n[last]\r\nTail=no break"));
        QTest::newRow("case-insensitive section and key")
            << f << QStringLiteral("пациент") << QStringLiteral("фио") << QStringLiteral("Иванова Анна");
        QTest::newRow("value keeps later =") << f << QStringLiteral("Пациент") << QStringLiteral("DIAG") << QStringLiteral("a=b=c");
        QTest::newRow("first duplicate section wins")
            << f << QStringLiteral("ПАЦИЕНТ") << QStringLiteral("X") << QStringLiteral("<none>");
        QTest::newRow("no trailing line break") << f << QStringLiteral("LAST") << QStringLiteral("tail") << QStringLiteral("no break");
        QTest::newRow("lf only") << QByteArray("[a]\nk=v\n") << QStringLiteral("a") << QStringLiteral("k") << QStringLiteral("v");
        QTest::newRow("missing key") << f << QStringLiteral("last") << QStringLiteral("nope") << QStringLiteral("<none>");
        const QString longValue(5000, u'ж');
        QTest::newRow("long value whole") << cp(QStringLiteral("[s]\r\nk=") + longValue) << QStringLiteral("s")
                                          << QStringLiteral("k") << longValue;
    }

    void reading()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString p = write("r.ini", file);
        QCOMPARE(IniReadText(p, section, key, QStringLiteral("<none>")), expected);
    }

    // A write changes one line and keeps everything else byte for byte.
    void writingKeepsTheRest()
    {
        const QByteArray before = cp(QStringLiteral("; мой файл\r\n[A]\r\nk1=1\r\nодин=x\r\n\r\n[B]\r\nk=2\r\n"));
        const QString p = write("w.ini", before);
        QVERIFY(IniWriteText(p, QStringLiteral("a"), QStringLiteral("ОДИН"), QStringLiteral("y")));
        QVERIFY(IniWriteText(p, QStringLiteral("A"), QStringLiteral("new"), QStringLiteral("n")));
        QVERIFY(IniWriteText(p, QStringLiteral("C"), QStringLiteral("c"), QString()));
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), cp(QStringLiteral("; мой файл\r\n[A]\r\nk1=1\r\nодин=y\r\nnew=n\r\n\r\n[B]\r\nk=2\r\n[C]\r\nc=\r\n")));
    }

    void missingFileAndDataDirectory()
    {
        GlobalVar().Settings[SettingsSlot::DataDir] = m_dir.path();
        QCOMPARE(IniReadText(QStringLiteral("absent.ini"), QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("d")),
                 QStringLiteral("d"));
        QVERIFY(IniWriteText(QStringLiteral("fresh.ini"), QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v")));
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("fresh.ini"))));
        QCOMPARE(IniReadText(QStringLiteral("fresh.ini"), QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("v"));
    }

    void readOnlyFileIsRefused()
    {
        const QString p = write("ro.ini", "[s]\r\nk=old\r\n");
        QFile::setPermissions(p, QFileDevice::ReadOwner);
        QVERIFY(!IniWriteText(p, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("new")));
        QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(IniReadText(p, QStringLiteral("s"), QStringLiteral("k"), QString()), QStringLiteral("old"));
    }

    void keysAndSections()
    {
        IniFile ini;
        ini.parse("[a]\r\nx=1\r\nX=2\r\ny=3\r\n[b]\r\n");
        QCOMPARE(ini.sections(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(ini.keys(QStringLiteral("A")), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
        ini.eraseSection(QStringLiteral("a"));
        QCOMPARE(ini.serialize(), QByteArray("[b]\r\n"));
    }

    void codePageRoundTrip()
    {
        QByteArray all(256, Qt::Uninitialized);
        for (int i = 0; i < 256; ++i)
            all[i] = static_cast<char>(i);
        QCOMPARE(Cp1251::encode(Cp1251::decode(all)), all);
        QCOMPARE(Cp1251::upper(QStringLiteral("ёлка abc")), QStringLiteral("ЁЛКА ABC"));
        QVERIFY(Cp1251::equalsNoCase(QStringLiteral("Пульсатилла"), QStringLiteral("ПУЛЬСАТИЛЛА")));
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
