// The record file every reader begins with: damaged files end in the right
// error at the right record, and a damaged count allocates nothing.
#include "readerfixture.h"

#include "readers/model/readerfile.h"

#include <QProcess>
#include <QtTest>

// TestReaderFile writes each fixture file into m_dir, which lives as long as the test object.
// Every read therefore works on a real file on disk, and the process tests can pass those same
// paths to datatool.
class TestReaderFile : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Builds one record in the layout the reader expects: four bytes of field 1, the text, its 0
    // byte, then four bytes of field 3. For example, record(7, "abc", 3) is 4 + 3 + 1 + 4 = 12
    // bytes.
    static QByteArray record(qint32 f1, const QByteArray &text, qint32 f3)
    {
        return int32le(f1) + text + '\0' + int32le(f3);
    }

private slots:
    // Each row holds a file's bytes and the number of records next() hands out before it stops. It
    // also holds the error text expected afterwards, where an empty text means no error.
    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("records");  // read before the error
        QTest::addColumn<QString>("error");
        const QByteArray one = record(7, "abc", 3);
        // An empty file fails while reading the count itself, so the error names record 0 and no
        // record is returned.
        QTest::newRow("empty file") << QByteArray() << 0 << QStringLiteral("Ошибка чтения файла данных [0 record].");
        // A count of 0 or below is a format error raised before any record is read, even though a
        // whole record follows here.
        QTest::newRow("count 0") << int32le(0) + one << 0
                                 << QStringLiteral("Ошибка формата файла данных (Начальная область).");
        QTest::newRow("count negative") << int32le(-5) << 0
                                        << QStringLiteral("Ошибка формата файла данных (Начальная область).");
        // Two records are promised and one is present: the first comes back, and the error names
        // record 1, where the data ran out.
        QTest::newRow("count 2, one record") << int32le(2) + one << 1
                                             << QStringLiteral("Ошибка чтения файла данных [1 record].");
        // The count must not size anything: the data ends inside record 0.
        QTest::newRow("huge count in 10 bytes") << int32le(2000000000) + QByteArray("\1\0\0\0ab", 6) << 0
                                                << QStringLiteral("Ошибка чтения файла данных [0 record].");
        // Count 1 and field 1 are followed by "abc" with no 0 byte, so the text never ends and
        // record 0 fails.
        QTest::newRow("text without its 0 byte") << int32le(1) + int32le(1) + QByteArray("abc") << 0
                                                 << QStringLiteral("Ошибка чтения файла данных [0 record].");
        // The second record has its field 1 and its text "x" but no bytes at all for field 3.
        QTest::newRow("field 3 missing") << int32le(2) + one + int32le(1) + QByteArray("x\0", 2) << 1
                                         << QStringLiteral("Ошибка чтения файла данных [1 record].");
        // Only two of the four bytes of record 1's field 1 are present.
        QTest::newRow("field 1 cut short") << int32le(2) + one + QByteArray("\1\0", 2) << 1
                                           << QStringLiteral("Ошибка чтения файла данных [1 record].");
        // A short number is taken as it is; the record counts.
        QTest::newRow("field 3 cut short") << int32le(1) + int32le(1) + QByteArray("x\0\2\0", 4) << 1 << QString();
        // Count 1 and one record are followed by four extra bytes; reading stops after the
        // promised count, so they raise no error.
        QTest::newRow("trailing bytes not checked") << int32le(1) + one + "junk" << 1 << QString();
    }

    // The open() result is not checked here. An opening or count failure shows up only as the
    // error text after the next() loop.
    void damagedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, records);
        QFETCH(QString, error);
        TReaderFile file;
        file.open(writeFixture(m_dir, QStringLiteral("f.dat"), bytes));
        int n = 0;
        TReaderRecord r;
        // next() returns false both at the normal end and on an error, so the loop counts only
        // complete records.
        while (file.next(r))
            ++n;
        QCOMPARE(n, records);
        // errorText() takes the file kind, which picks the wording; every row here expects the
        // data-file wording.
        QCOMPARE(file.errorText(TReaderFile::dataKind()), error);
    }

    void fieldsAndLongTexts()
    {
        // A text far longer than the reading buffer, then a short one.
        const QByteArray longText(300000, 'x');
        // There are three records: a 300000-byte text, a CP1251 text and an empty text. Field 1 of
        // -1 checks that the number is read signed. The bytes after the third record are never
        // read because the count is 3.
        const QByteArray bytes = int32le(3) + record(-1, longText, 42) + record(5, Cp1251::encode(u"Грипп"), 2)
                                 + record(0, QByteArray(), 9) + "\x05\x00";
        TReaderFile file;
        QCOMPARE(file.open(writeFixture(m_dir, QStringLiteral("long.dat"), bytes)), TReaderFile::Status::Ok);
        QCOMPARE(file.count(), 3);
        TReaderRecord r;
        QVERIFY(file.next(r));
        QCOMPARE(r.field1, -1);
        QCOMPARE(r.text, longText);
        QCOMPARE(r.field3, 42);
        QVERIFY(file.next(r));
        QCOMPARE(Cp1251::decode(r.text), QStringLiteral("Грипп"));
        QCOMPARE(r.field3, 2);
        QVERIFY(file.next(r));
        QVERIFY(r.text.isEmpty());
        // After the last of three records, next() ends without an error, so the status stays Ok.
        QVERIFY(!file.next(r));
        QCOMPARE(file.status(), TReaderFile::Status::Ok);
    }

    void errorTextsNameTheFileKind()
    {
        TReaderFile file;
        // The same OpenError status gives different text for each kind passed to errorText(), so
        // the caller chooses the wording.
        QCOMPARE(file.open(m_dir.filePath(QStringLiteral("missing.dat"))), TReaderFile::Status::OpenError);
        QCOMPARE(file.errorText(TReaderFile::dataKind()), QStringLiteral("Ошибка открытия файла данных."));
        QCOMPARE(file.errorText(TReaderFile::sectionsKind()), QStringLiteral("Ошибка открытия файла разделов."));
        // Reopening the same object on a file with count 0 replaces the open error with the format
        // error.
        file.open(writeFixture(m_dir, QStringLiteral("zero.ndx"), int32le(0)));
        QCOMPARE(file.errorText(TReaderFile::sectionsKind()),
                 QStringLiteral("Ошибка формата файла разделов (Начальная область)."));
    }

    // datatool dump-reader: the records read, then the error and exit code 1.
    void dumpReader()
    {
        // SUITE_BIN_DIR is a compile-time string, so the tool is looked up in the build's binary
        // directory.
        const QString exe = QStringLiteral(SUITE_BIN_DIR "/datatool");
        // The count is 3 but only two records follow, then just the four bytes of the third
        // record's field 1. The dump therefore prints two records and ends in the read error at
        // record 2.
        const QString damaged = writeFixture(
            m_dir, QStringLiteral("d.dat"),
            int32le(3) + record(11, Cp1251::encode(u"A00 Холера"), 2) + record(12, "B\tC", -4) + int32le(1));
        QProcess p;
        p.start(exe, {QStringLiteral("dump-reader"), damaged});
        QVERIFY(p.waitForFinished(30000));
        // Each record prints as field 1, field 3 and the text, tab separated, one per line. The
        // CP1251 text comes out as UTF-8, and the tab inside "B\tC" is printed unchanged.
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()),
                 QStringLiteral("11\t2\tA00 Холера\n12\t-4\tB\tC\n"));
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QStringLiteral("Ошибка чтения файла данных [2 record].\n"));
        QCOMPARE(p.exitCode(), 1);

        const QString good = writeFixture(m_dir, QStringLiteral("g.ndx"), int32le(1) + record(0, "x", 1));
        // The same QProcess object is started again once the first run has finished.
        p.start(exe, {QStringLiteral("dump-reader"), good});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.readAllStandardOutput(), QByteArray("0\t1\tx\n"));
        QCOMPARE(p.exitCode(), 0);

        // With count 0, a .ndx file gets the sections wording, where the .dat file above got the
        // data wording. The kind therefore follows the file name.
        p.start(exe, {QStringLiteral("dump-reader"), writeFixture(m_dir, QStringLiteral("z.ndx"), int32le(0))});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
                 QStringLiteral("Ошибка формата файла разделов (Начальная область).\n"));
        QCOMPARE(p.exitCode(), 1);
    }
};

QTEST_GUILESS_MAIN(TestReaderFile)
#include "tst_readerfile.moc"
