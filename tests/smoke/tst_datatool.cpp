// datatool's commands as a script would use them.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <unistd.h>

// m_dir is shared by every test, so files written by one test stay beside those of the others.
class TestDatatool : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Returns -1 if the tool does not finish within 60 seconds or does not exit normally, and its
    // exit code otherwise. err and out are filled only when given.
    static int run(const QStringList &args, QString *err = nullptr, QString *out = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral(SUITE_BIN_DIR "/datatool"), args);
        if (!p.waitForFinished(60000))
            return -1;
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        // Returns an empty array when the file cannot be opened, so a missing file fails the
        // comparison it feeds.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void writeAll(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }

private slots:
    void scrambleRoundTrip()
    {
        const QString plain = m_dir.filePath(QStringLiteral("rubrica.ini"));
        QFile f(plain);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Raw bytes with CRLF line ends are written, so the round trip is checked byte for byte
        // rather than as text.
        f.write("[RUBRICA]\r\n\xcf\xf0\xe8\xec\xe5\xf0\r\n");
        f.close();
        const QString packed = m_dir.filePath(QStringLiteral("rubrica.dat"));
        const QString back = m_dir.filePath(QStringLiteral("back.ini"));
        QCOMPARE(run({QStringLiteral("scramble"), plain, packed}), 0);
        QCOMPARE(run({QStringLiteral("unscramble"), packed, back}), 0);
        QFile a(plain), b(back);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // Scrambling and then unscrambling must reproduce the input exactly.
        QCOMPARE(b.readAll(), a.readAll());
    }

    void failureReportsTheReason()
    {
        QString err;
        const QString missing = m_dir.filePath(QStringLiteral("none.dat"));
        // A missing source makes unscramble exit with 1 and print one message quoting the path.
        QCOMPARE(run({QStringLiteral("unscramble"), missing, m_dir.filePath(QStringLiteral("x.ini"))}, &err), 1);
        QCOMPARE(err.trimmed(), QStringLiteral("Ошибка открытия исходного файла: \"") + missing + QStringLiteral("\"."));
    }

    // Usage errors exit 1 with the usage on standard error; "help" lists the
    // commands on standard output.
    void usageAndHelp_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("onStdout");
        QTest::newRow("no command") << QStringList{} << 1 << false;
        QTest::newRow("unknown command") << QStringList{QStringLiteral("no-such-command")} << 1 << false;
        QTest::newRow("missing argument") << QStringList{QStringLiteral("scramble"), QStringLiteral("x")} << 1 << false;
        QTest::newRow("cards without folder") << QStringList{QStringLiteral("cards")} << 1 << false;
        QTest::newRow("repertorize, bad sort")
            << QStringList{QStringLiteral("repertorize"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("--sort"),
                           QStringLiteral("x")}
            << 1 << false;
        QTest::newRow("help") << QStringList{QStringLiteral("help")} << 0 << true;
    }

    void usageAndHelp()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(bool, onStdout);
        QString err, out;
        // The usage goes to exactly one stream: standard output for "help", standard error for the
        // usage errors.
        QCOMPARE(run(args, &err, &out), exitCode);
        QCOMPARE(out.contains(QStringLiteral("usage:")), onStdout);
        QCOMPARE(err.contains(QStringLiteral("usage:")), !onStdout);
        if (onStdout)
            QVERIFY(out.contains(QStringLiteral("set-password")));
    }

    // A file scrambled onto itself, under its own name or a second hard link,
    // is refused and stays whole.
    void scrambleOntoItselfIsRefused()
    {
        const QString file = m_dir.filePath(QStringLiteral("self.dat"));
        const QString link = m_dir.filePath(QStringLiteral("link.dat"));
        const QByteArray data(6000, 'd');
        writeAll(file, data);
        // A second name for the same file, so a check on the path text alone cannot tell that the
        // two are the same.
        QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()) == 0);
        for (const QString &target : {file, link}) {
            QString err;
            // Both the same name and the hard link are refused with the target-file error, and the
            // data stays intact.
            QCOMPARE(run({QStringLiteral("scramble"), file, target}, &err), 1);
            QCOMPARE(err.trimmed(), QStringLiteral("Ошибка открытия конечного файла: \"") + target + QStringLiteral("\"."));
            QCOMPARE(readAll(file), data);
        }
    }

    // Characters the code page cannot hold are named on standard error; the
    // file is still written, with "?" in their place.
    void packReaderWarnsAboutLostCharacters()
    {
        const QString tsv = m_dir.filePath(QStringLiteral("icd.tsv"));
        writeAll(tsv, QStringLiteral("level\tcode\ttitle\n0\tA00\tХолера\n1\tA01\tТиф ω-форма ✓\n").toUtf8());
        const QString out = m_dir.filePath(QStringLiteral("icdviewdb.dat"));
        QString err;
        QCOMPARE(run({QStringLiteral("pack-reader"), QStringLiteral("icdview"), tsv, out}, &err), 0);
        // Exactly one warning appears. It quotes the line number and row text and lists the lost
        // characters together.
        QCOMPARE(err.count(QStringLiteral("warning")), 1);
        QVERIFY2(err.contains(QStringLiteral("line 3 \"A01 Тиф ω-форма ✓\"")) && err.contains(QStringLiteral("ω✓")),
                 qPrintable(err));
        QString dump;
        QCOMPARE(run({QStringLiteral("dump-reader"), out}, &err, &dump), 0);
        // The dump shows "?" wherever a character was lost.
        QVERIFY2(dump.contains(QStringLiteral("A01 Тиф ?-форма ?")), qPrintable(dump));
        QVERIFY(dump.contains(QStringLiteral("A00 Холера")));
    }

    // The materia-medica program's reading of a book: an article as text, and
    // the entries a word search finds.
    void bookArticleAndSearch()
    {
        const QString src = m_dir.filePath(QStringLiteral("book.txt"));
        // In the book source, "# " starts an entry and "## " a section, and ** marks emphasis.
        writeAll(src, QStringLiteral("# ACONITUM NAPELLUS\n## Психика\nСтрах **смерти**.\n"
                                     "# ARSENICUM ALBUM\n## Психика\nСтрах смерти ночью; жжение.\n"
                                     "# SULPHUR\n## Кожа\nЗуд, хуже от тепла.\n")
                          .toUtf8());
        const QString book = m_dir.filePath(QStringLiteral("brant.dat"));
        QCOMPARE(run({QStringLiteral("pack-reader"), QStringLiteral("book"), src, book}), 0);
        QString out, err;
        QCOMPARE(run({QStringLiteral("book-article"), book, QStringLiteral("arsenicum album")}, &err, &out), 0);
        // The lookup ignores case. The output gives the entry name, then the section, then the
        // text.
        QCOMPARE(out, QStringLiteral("ARSENICUM ALBUM\nПсихика\nСтрах смерти ночью; жжение.\n"));
        // A beginning names the first entry that begins so.
        QCOMPARE(run({QStringLiteral("book-article"), book, QStringLiteral("sul")}, &err, &out), 0);
        QVERIFY2(out.startsWith(QStringLiteral("SULPHUR\n")), qPrintable(out));
        // An unknown entry makes the tool exit with 1, with nothing on standard output.
        QCOMPARE(run({QStringLiteral("book-article"), book, QStringLiteral("lycopodium")}, &err, &out), 1);
        QVERIFY2(err.contains(QStringLiteral("no entry \"lycopodium\"")), qPrintable(err));
        QVERIFY(out.isEmpty());

        // book-search prints the names of the entries it finds, one per line in book order. It
        // exits with 0 even when nothing matches, as "холод" shows.
        const struct
        {
            const char16_t *query;
            const char16_t *entries;
        } cases[] = {
            {u"страх", u"ACONITUM NAPELLUS\nARSENICUM ALBUM\n"},
            {u"страх -ночью", u"ACONITUM NAPELLUS\n"},
            {u"\"смерти ночью\"", u"ARSENICUM ALBUM\n"},
            {u"тепл", u"SULPHUR\n"},
            {u"холод", u""},
        };
        for (const auto &c : cases) {
            QCOMPARE(run({QStringLiteral("book-search"), book, QString::fromUtf16(c.query)}, &err, &out), 0);
            QCOMPARE(out, QString::fromUtf16(c.entries));
        }
        // A missing book makes the tool exit with 1 and name the file.
        QCOMPARE(run({QStringLiteral("book-search"), m_dir.filePath(QStringLiteral("none.dat")), QStringLiteral("x")}, &err), 1);
        QVERIFY(err.contains(QStringLiteral("none.dat")));
    }

    void buildDemoMakesAProgramFolder()
    {
        const QString out = m_dir.filePath(QStringLiteral("folder"));
        QString err;
        // Whatever the mask it is started with, the tool's cards, card
        // folders and password file are its owner's alone.
        const mode_t mask = ::umask(022);
        const int code = run({QStringLiteral("build-demo"), out}, &err);
        ::umask(mask);
        QCOMPARE(code, 0);
        QVERIFY2(QFile::exists(out + QStringLiteral("/LOGOTIP.jpg")), qPrintable(err));
        QVERIFY(QFile::exists(out + QStringLiteral("/user.sp")));
        const auto user = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
        const auto file = QFile::ReadOwner | QFile::WriteOwner;
        QCOMPARE(QFile::permissions(out + QStringLiteral("/user.sp")) & ~user, file);
        for (const QString &sub : {QStringLiteral("/Carts2"), QStringLiteral("/Carts")}) {
            const QDir folder(out + sub);
            QCOMPARE(QFile::permissions(folder.path()) & ~user, file | QFile::ExeOwner);
            const QStringList cards = folder.entryList(QDir::Files);
            QVERIFY(!cards.isEmpty());
            for (const QString &name : cards)
                QCOMPARE(QFile::permissions(folder.filePath(name)) & ~user, file);
        }

        // Built again over a working folder: its password file is kept.
        const QString password = out + QStringLiteral("/user.sp");
        // The password file is overwritten with its own content, so the rebuild must leave that
        // content untouched.
        writeAll(password, "the practitioner's own\r\n");
        QCOMPARE(run({QStringLiteral("build-demo"), out}, &err), 0);
        QCOMPARE(readAll(password), QByteArray("the practitioner's own\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestDatatool)
#include "tst_datatool.moc"
