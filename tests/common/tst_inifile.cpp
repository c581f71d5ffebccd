// Key-value files with Windows profile semantics.
#include "common/model/cp1251.h"
#include "common/model/globalvar.h"
#include "common/model/inifile.h"
#include "common/model/safewrite.h"
#include "fulldisk.h"

#include <QDir>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
// Encodes test text as Windows-1251, so each fixture file holds single-byte text rather than
// UTF-8.
QByteArray cp(const QString &s)
{
    return Cp1251::encode(s);
}
} // namespace

// Every slot creates its files inside m_dir, one temporary directory shared by all slots and rows
// of a run; rows that reuse a name overwrite the earlier file.
class TestIniFile : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Creates or truncates the named file inside m_dir and returns its full path. The QFile closes
    // when it leaves scope, so the bytes are on disk before the caller reads that path.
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
        // One fixture holds a comment line, a key with blanks around "=", a value that contains
        // more "=", a line with no "=", a repeated key, the same section name in other case, and a
        // last line with no line break.
        const QByteArray f = cp(QStringLiteral("; comment\r\n[Пациент]\r\nФИО = Иванова Анна \r\nDiag=a=b=c\r\n"
                                               "noequals\r\nфио=second\r\n[ПАЦИЕНТ]\r\nX=dup\r\n[last]\r\nTail=no break"));
        // Lookup ignores case in both section and key. The blanks around the stored value are
        // trimmed, and the later "фио=second" does not override the first match.
        QTest::newRow("case-insensitive section and key")
            << f << QStringLiteral("пациент") << QStringLiteral("фио") << QStringLiteral("Иванова Анна");
        QTest::newRow("value keeps later =") << f << QStringLiteral("Пациент") << QStringLiteral("DIAG") << QStringLiteral("a=b=c");
        // [ПАЦИЕНТ] is the same section as [Пациент] when case is ignored. Only the first copy is
        // searched, so its X=dup is never found and the default comes back.
        QTest::newRow("first duplicate section wins")
            << f << QStringLiteral("ПАЦИЕНТ") << QStringLiteral("X") << QStringLiteral("<none>");
        QTest::newRow("no trailing line break") << f << QStringLiteral("LAST") << QStringLiteral("tail") << QStringLiteral("no break");
        QTest::newRow("lf only") << QByteArray("[a]\nk=v\n") << QStringLiteral("a") << QStringLiteral("k") << QStringLiteral("v");
        QTest::newRow("missing key") << f << QStringLiteral("last") << QStringLiteral("nope") << QStringLiteral("<none>");
        // UTF-8 text after a byte-order mark is decoded as UTF-8. With a mark before Windows-1251
        // bytes, the next row still expects the Windows-1251 reading.
        QTest::newRow("utf-8 after a byte-order mark")
            << (QByteArray("\xEF\xBB\xBF") + QStringLiteral("[Пациент]\r\nФИО=Ёлкина").toUtf8())
            << QStringLiteral("пациент") << QStringLiteral("фио") << QStringLiteral("Ёлкина");
        QTest::newRow("byte-order mark before windows-1251 text")
            << (QByteArray("\xEF\xBB\xBF") + cp(QStringLiteral("[Пациент]\r\nФИО=Ёлкина")))
            << QStringLiteral("Пациент") << QStringLiteral("ФИО") << QStringLiteral("Ёлкина");
        // The row name picks the encoding by byte count. "[Пациент]\r\nФИО=Ёлкина" is 21 bytes in
        // Windows-1251 and 37 in UTF-8, where each of its 16 Cyrillic letters takes two bytes.
        for (const QByteArray &text : {cp(QStringLiteral("[Пациент]\r\nФИО=Ёлкина")), QStringLiteral("[Пациент]\r\nФИО=Ёлкина").toUtf8()})
            QTest::addRow("two marks before %s", text.size() > 25 ? "utf-8" : "windows-1251")
                << (QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF") + text) << QStringLiteral("Пациент") << QStringLiteral("ФИО")
                << QStringLiteral("Ёлкина");
        // A 5000-character value must come back whole, not cut at some line-buffer length.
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
        // Trace: "ОДИН" matches "один" ignoring case, and the line becomes "один=y" in its stored
        // spelling. "new=n" joins the end of [A] before its blank line. [C] is appended at the end
        // of the file, with "c=" for the empty value.
        QVERIFY(IniWriteText(p, QStringLiteral("a"), QStringLiteral("ОДИН"), QStringLiteral("y")));
        QVERIFY(IniWriteText(p, QStringLiteral("A"), QStringLiteral("new"), QStringLiteral("n")));
        QVERIFY(IniWriteText(p, QStringLiteral("C"), QStringLiteral("c"), QString()));
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), cp(QStringLiteral("; мой файл\r\n[A]\r\nk1=1\r\nодин=y\r\nnew=n\r\n\r\n[B]\r\nk=2\r\n[C]\r\nc=\r\n")));
    }

    void missingFileAndDataDirectory()
    {
        // Relative names resolve against the data directory setting. Here that is m_dir, so both
        // the missing read and the fresh write land there.
        GlobalVar().Settings[SettingsSlot::DataDir] = m_dir.path();
        QCOMPARE(IniReadText(QStringLiteral("absent.ini"), QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("d")),
                 QStringLiteral("d"));
        // Writing to a file that does not exist creates it, and a read with other case finds the
        // value.
        QVERIFY(IniWriteText(QStringLiteral("fresh.ini"), QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v")));
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("fresh.ini"))));
        QCOMPARE(IniReadText(QStringLiteral("fresh.ini"), QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("v"));
    }

    void readOnlyFileIsRefused()
    {
        const QString p = write("ro.ini", "[s]\r\nk=old\r\n");
        // With write permission removed the write must fail. The read afterwards shows "old"
        // unchanged.
        QFile::setPermissions(p, QFileDevice::ReadOwner);
        QVERIFY(!IniWriteText(p, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("new")));
        QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(IniReadText(p, QStringLiteral("s"), QStringLiteral("k"), QString()), QStringLiteral("old"));
    }

    // A file far larger than any settings file reads as damaged: nothing is
    // read from it, and no write replaces it by a file holding one key.
    void oversizedFileIsDamaged_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("readable");
        // MaxFileSize itself still loads. One byte more, or 50 << 20 = 52,428,800 bytes, counts as
        // damaged.
        QTest::newRow("at the limit") << IniFile::MaxFileSize << true;
        QTest::newRow("one byte over") << IniFile::MaxFileSize + 1 << false;
        QTest::newRow("50 MB of garbage") << (qint64(50) << 20) << false;
    }

    void oversizedFileIsDamaged()
    {
        QFETCH(qint64, size);
        QFETCH(bool, readable);
        const QByteArray head("[s]\r\nk=v\r\n");
        // The padding makes the file exactly size bytes long. A readable key sits at its start, so
        // only the size decides the outcome.
        QByteArray bytes = head + QByteArray(size - head.size(), 'z');
        const QString p = write("big.ini", bytes);
        // A damaged file yields an empty string from readString and false from load.
        QCOMPARE(IniFile(p).readString(QStringLiteral("s"), QStringLiteral("k")), readable ? QStringLiteral("v") : QString());
        IniFile ini;
        ini.setPath(p);
        QCOMPARE(ini.load(), readable);
        if (readable)
            return;
        // Beyond the limit the default comes back and the write is refused. The file keeps its
        // exact size, so no small rewritten file replaces it.
        QCOMPARE(IniReadText(p, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
        QVERIFY(!IniWriteText(p, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("new")));
        QCOMPARE(QFileInfo(p).size(), size);
    }

    // On a full disk every atomic write fails and leaves the old file whole,
    // with no temporary file behind: whether the space runs out at once, in
    // the middle of the buffer, or in a write too large to be buffered.
    void fullDiskKeepsOldFile_data()
    {
        QTest::addColumn<int>("newSize");
        QTest::addColumn<int>("freeBytes");
        QTest::newRow("small file, no space") << 100 << 0;
        QTest::newRow("6000 bytes into 4096") << 6000 << 4096;
        QTest::newRow("unbuffered 100 KB into 4096") << 100 * 1024 << 4096;
    }

    void fullDiskKeepsOldFile()
    {
        QFETCH(int, newSize);
        QFETCH(int, freeBytes);
        FullDisk disk;
        REQUIRE_FULL_DISK(disk);
        const QString p = disk.filePath(QStringLiteral("settings.ini"));
        // The old file is 3014 bytes: 12 bytes of section and key, 3000 semicolons and a line
        // break.
        const QByteArray old = "[s]\r\nk=old\r\n" + QByteArray(3000, ';') + "\r\n";
        QVERIFY(WriteFileAtomic(p, old));
        // The disk is filled only after the old file has been written.
        QVERIFY(disk.fill(freeBytes));

        QString reason;
        // The three writers are tried in turn: the atomic writer, which must also give a reason,
        // IniFile::save, and IniWriteText.
        QVERIFY(!WriteFileAtomic(p, QByteArray(newSize, 'n'), &reason));
        QVERIFY(!reason.isEmpty());
        IniFile ini(p);
        ini.writeString(QStringLiteral("s"), QStringLiteral("k"), QString(newSize, u'n'));
        QVERIFY(!ini.save());
        QVERIFY(!IniWriteText(p, QStringLiteral("s"), QStringLiteral("k"), QString(newSize, u'n')));

        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The old bytes are intact, and settings.ini is the only file left in the folder, so no
        // temporary file survives a failed write.
        QCOMPARE(f.readAll(), old);
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList{QStringLiteral("settings.ini")});
    }

    // The one writer never writes through a symbolic link (the save file
    // would follow it): a link to a file leaves that file alone, a dangling
    // link creates nothing; settings written through IniFile likewise.
    void atomicWriteRefusesLinks_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::addColumn<bool>("throughIni");
        QTest::newRow("link to a file") << false << false;
        QTest::newRow("dangling link") << true << false;
        QTest::newRow("settings, link to a file") << false << true;
        QTest::newRow("settings, dangling link") << true << true;
    }

    void atomicWriteRefusesLinks()
    {
        QFETCH(bool, dangling);
        QFETCH(bool, throughIni);
        // A data tag such as "settings, dangling link" becomes "settings_dangling_link". Each row
        // thus gets its own target and link names in the shared m_dir.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_').remove(u',');
        const QString target = m_dir.filePath(tag + QStringLiteral("-target.ini"));
        const QString link = m_dir.filePath(tag + QStringLiteral("-link.ini"));
        const QByteArray old = "[s]\r\nk=old\r\n";
        // For a dangling link the target is never created, so the link points at nothing.
        if (!dangling)
            write(qPrintable(QFileInfo(target).fileName()), old);
        QVERIFY(QFile::link(target, link));

        QString reason;
        bool written;
        if (throughIni) {
            IniFile ini(link);
            ini.writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("new"));
            written = ini.save();
        } else {
            written = WriteFileAtomic(link, "new", &reason);
            // Only the direct writer reports a reason, and it must equal the text
            // SymLinkRefusedText builds for the link.
            QCOMPARE(reason, SymLinkRefusedText(link));
        }
        QVERIFY(!written);
        // The link must still be a link afterwards, not replaced by a regular file.
        QVERIFY(QFileInfo(link).isSymLink());
        if (dangling) {
            QVERIFY(!QFileInfo::exists(target));
        } else {
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), old);
        }
    }

    // A new file is its owner's alone whatever the mask; an existing file
    // keeps the permissions it was given.
    void newFilesArePrivate()
    {
        // Under umask 022 a plainly created file would get group and other read bits. The fresh
        // file is expected to be owner read-write only, while shared.ini keeps its group and other
        // read bits after being rewritten.
        const mode_t mask = ::umask(022);
        const QString fresh = m_dir.filePath(QStringLiteral("fresh.ini"));
        const bool freshWritten = WriteFileAtomic(fresh, "a");
        const QString shared = write("shared.ini", "a");
        const auto sharedPermissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        QVERIFY(QFile::setPermissions(shared, sharedPermissions));
        const bool sharedWritten = WriteFileAtomic(shared, "b");
        ::umask(mask);
        // The mask is already back here. Restoring it before any check matters, because a failed
        // QVERIFY returns from the slot and would leave 022 in force.
        QVERIFY(freshWritten && sharedWritten);
        const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
        const auto user = QFile::ReadUser | QFile::WriteUser;
        // The User flags are masked out because they describe the current user's access, which
        // would make the comparison depend on who runs the test.
        QCOMPARE(QFile::permissions(fresh) & ~user, ownerOnly);
        QCOMPARE(QFile::permissions(shared) & ~user, sharedPermissions);
    }

    // What other accounts can get at: a card folder open in any way, a
    // program folder others may write into, a password file others may read.
    void pathsOpenToOthers_data()
    {
        QTest::addColumn<int>("cardMode");
        QTest::addColumn<int>("programMode");
        QTest::addColumn<int>("passwordMode");
        QTest::addColumn<QStringList>("open");
        const QStringList none;
        // Modes are octal. A program folder at 0755 is not listed, since others may read it but
        // not write it. Any group or other bit on the card folder, as in 0711 or 0750, lists it.
        QTest::newRow("all private") << 0700 << 0700 << 0600 << none;
        QTest::newRow("usual program folder") << 0700 << 0755 << 0600 << none;
        QTest::newRow("card folder listable") << 0711 << 0755 << 0600 << QStringList{QStringLiteral("Carts2")};
        QTest::newRow("card folder readable") << 0750 << 0755 << 0600 << QStringList{QStringLiteral("Carts2")};
        // An empty name stands for the program folder itself in the expected list.
        QTest::newRow("program folder writable by the group")
            << 0700 << 0775 << 0600 << QStringList{QStringLiteral("")};
        QTest::newRow("password readable") << 0700 << 0755 << 0644 << QStringList{QStringLiteral("user.sp")};
        QTest::newRow("everything open") << 0755 << 0777 << 0666
                                         << QStringList{QStringLiteral("Carts2"), QStringLiteral(""),
                                                        QStringLiteral("user.sp")};
    }

    void pathsOpenToOthers()
    {
        QFETCH(int, cardMode);
        QFETCH(int, programMode);
        QFETCH(int, passwordMode);
        QFETCH(QStringList, open);
        // Each row gets its own program folder, named after its data tag.
        const QString program = m_dir.filePath(QStringLiteral("program-") + QString::fromLatin1(QTest::currentDataTag()));
        const QString cards = program + QStringLiteral("/Carts2");
        const QString password = program + QStringLiteral("/user.sp");
        QVERIFY(QDir().mkpath(cards));
        QVERIFY(QFile(password).open(QIODevice::WriteOnly));
        const auto chmod = [](const QString &path, int mode) {
            return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
        };
        QVERIFY(chmod(cards, cardMode) && chmod(password, passwordMode) && chmod(program, programMode));
        QStringList expected;
        for (const QString &name : open)
            expected << (name.isEmpty() ? program : program + u'/' + name);
        // A path that does not exist is passed among the folders to check, and no row expects it
        // to be reported.
        const QStringList got = PathsOpenToOthers(program, {cards, program + QStringLiteral("/absent")}, {password});
        // The program folder is set back to 0700 before the comparison, so a failed check cannot
        // leave it open.
        chmod(program, 0700);
        QCOMPARE(got, expected);
        // Each reported path must appear in double quotes in the message text.
        for (const QString &path : expected)
            QVERIFY(OpenToOthersText(got).contains(u'"' + path + u'"'));
    }

    void keysAndSections()
    {
        IniFile ini;
        // "x" and "X" are one key, and the empty section [b] still counts as a section.
        ini.parse("[a]\r\nx=1\r\nX=2\r\ny=3\r\n[b]\r\n");
        QCOMPARE(ini.sections(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        // keys lists the key once, in its first spelling "x", then "y".
        QCOMPARE(ini.keys(QStringLiteral("A")), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
        ini.eraseSection(QStringLiteral("a"));
        // After [a] is erased, only the header of [b] remains, with CRLF.
        QCOMPARE(ini.serialize(), QByteArray("[b]\r\n"));
    }

    void codePageRoundTrip()
    {
        // All 256 byte values must survive decode followed by encode unchanged.
        QByteArray all(256, Qt::Uninitialized);
        for (int i = 0; i < 256; ++i)
            all[i] = static_cast<char>(i);
        QCOMPARE(Cp1251::encode(Cp1251::decode(all)), all);
        // Upper-casing must cover ё, which lies outside the main run of Cyrillic letters in
        // Unicode.
        QCOMPARE(Cp1251::upper(QStringLiteral("ёлка abc")), QStringLiteral("ЁЛКА ABC"));
        QVERIFY(Cp1251::equalsNoCase(QStringLiteral("Пульсатилла"), QStringLiteral("ПУЛЬСАТИЛЛА")));
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
