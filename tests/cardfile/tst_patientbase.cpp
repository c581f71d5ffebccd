// The patient base file: its exact layout, the round trip of a whole base, the
// import options, and archives that are damaged, hostile or cannot be made.
#include "cardfile/model/patientbase.h"

#include "common/model/cp1251.h"
#include "common/model/inifile.h"
#include "recordingsink.h"
#include "testfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

using Files = QMap<QString, QByteArray>;

// Creates the folder before any file, so an empty Files still leaves an existing but empty card
// folder, which the "empty folder" export row needs; each file's own parent is created too, so
// keys such as "sub/keep.ini" work.
void writeFiles(const QString &folder, const Files &files)
{
    QDir().mkpath(folder);
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString path = folder + u'/' + it.key();
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeFile(path, it.value());
    }
}

// Every file under folder (relative path -> contents), hidden ones included.
Files snapshot(const QString &folder)
{
    // Keys are paths relative to folder, so snapshots of two different folders compare equal when
    // their contents match; empty subfolders never appear because only files are listed.
    Files out;
    // QDir::System is included so that symbolic links, dangling ones among them, are listed along
    // with hidden files.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(QDir(folder).relativeFilePath(path), readAll(path));
    }
    return out;
}

// Four bytes, least significant first: le32(3) gives 03 00 00 00 and le32(-1) gives four FF bytes.
QByteArray le32(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<qint32>(v, b.data());
    return b;
}

// A directory entry as the format stores it.
QByteArray entry(const QByteArray &name, qint32 offset)
{
    // Four zero bytes, the name, one terminating zero, then the offset, so the entry for "card1"
    // takes 4 + 5 + 1 + 4 = 14 bytes.
    return le32(0) + name + '\0' + le32(offset);
}

QByteArray archiveOf(const std::vector<std::pair<QByteArray, QByteArray>> &files, bool withCheck = false)
{
    // With withCheck set, the written archive carries the check entry that ReadBaseArchive
    // verifies; the damaged-archive rows show cutting such an archive gives BadCheck.
    return WriteBaseArchive(files, withCheck);
}

// Runs the datatool binary built beside the suite and returns its exit code, or -1 when it does
// not finish within two minutes or does not exit normally; out and err are set only once it has
// finished.
int runDatatool(const QStringList &args, QString *out, QString *err)
{
    QProcess p;
    p.start(QStringLiteral(SUITE_BIN_DIR "/datatool"), args);
    if (!p.waitForFinished(120000))
        return -1;
    *out = QString::fromUtf8(p.readAllStandardOutput());
    *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The success text; a replacing import puts further lines after it, so some checks only test that
// a message starts with it and a newline.
const QString kDone = QStringLiteral("Завершено успешно.");

// The check text of our archives for these files, as a reader would verify it.
QByteArray checkText(const std::vector<std::pair<QByteArray, QByteArray>> &files)
{
    // One header line, then per file the hex SHA-256 of its contents, its size in bytes and its
    // name, each line ended by CRLF; nothing in it is a zero byte, which the worked example relies
    // on.
    QByteArray text = "DBP-SHA256\r\n";
    for (const auto &[name, contents] : files)
        text += QCryptographicHash::hash(contents, QCryptographicHash::Sha256).toHex() + ' '
            + QByteArray::number(contents.size()) + ' ' + name + "\r\n";
    return text;
}

// The folders beside the card folder that hold an old base.
QStringList backupsBeside(const QString &cards)
{
    // Folders in the card folder's parent named after it plus ".backup-" and a suffix, hidden ones
    // included; a trailing separator on cards would leave an empty file name and match nothing.
    const QFileInfo info(cards);
    return QDir(info.absolutePath())
        .entryList({info.fileName() + QStringLiteral(".backup-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// Each slot ending in _data fills the rows for the slot of the same name, which QFETCH then reads
// once per row.
class TestPatientBase : public QObject
{
    Q_OBJECT
private slots:
    void workedExampleByteForByte();
    void demoBaseRoundTrip();
    void importOptions_data();
    void importOptions();
    void damagedArchiveChangesNothing_data();
    void damagedArchiveChangesNothing();
    void hostileNamesAreRefused_data();
    void hostileNamesAreRefused();
    void exportRefusals_data();
    void exportRefusals();
    void importMessages();
    void linksAreNeverWrittenThrough_data();
    void linksAreNeverWrittenThrough();
    void baseFilesArePrivate();
    void replacedBaseIsKept();
    void dailyBackups();
    void backupLimit_data();
    void backupLimit();
    void backupReadsBackIdentical();
    void backupSettings_data();
    void backupSettings();
    void stoppedBackupWritesNothing();
};

void TestPatientBase::workedExampleByteForByte()
{
    QTemporaryDir tmp;
    const QString cards = tmp.filePath(QStringLiteral("Carts2"));
    // Two small files whose sizes, 10 and 6 bytes, give the offsets checked below.
    writeFiles(cards, {{QStringLiteral("card1"), "0123456789"}, {QStringLiteral("card2"), "abcdef"}});
    // A check entry an older program unpacked as a file is not carried on.
    writeFile(cards + QStringLiteral("/dbp-check.sha256"), "stale");
    // The messages checked below are read from this sink, which is only created here and never
    // passed to ExportBase.
    RecordingSink sink;
    const QString target = tmp.filePath(QStringLiteral("base.dbp"));
    const BaseExportResult r = ExportBase(cards, target);
    QCOMPARE(r.result, BaseResult::Done);
    QCOMPARE(r.files, 2);
    QCOMPARE(sink.texts(), QStringList{kDone});
    // The two files, then the check entry: a legal entry of the format (no
    // zero byte), so any reader of the format takes it as one more file.
    const QByteArray check = checkText({{"card1", "0123456789"}, {"card2", "abcdef"}});
    QVERIFY(!check.contains('\0'));
    // Offsets traced: the directory is 4 + 14 + 14 + (4 + 16 + 1 + 4) = 57 bytes; each offset
    // points at four zero bytes before the contents, so card2 starts at 57 + 4 + 10 = 71 and the
    // check entry at 71 + 4 + 6 = 81.
    const QByteArray expected = le32(3) + entry("card1", 57) + entry("card2", 71) + entry("dbp-check.sha256", 81)
                                + le32(0) + "0123456789" + le32(0) + "abcdef" + le32(0) + check;
    QCOMPARE(readAll(target), expected);
    // WriteBaseArchive, given the check entry as a third ordinary file, produces the same bytes as
    // the export.
    QCOMPARE(expected, archiveOf({{"card1", "0123456789"}, {"card2", "abcdef"}, {"dbp-check.sha256", check}}));
    const BaseArchive read = ReadBaseArchive(expected);
    QVERIFY(read.checked);
    // The check entry is consumed by the reader, so only the two card files are listed as entries
    // and checked is set.
    QCOMPARE(int(read.entries.size()), 2);

    // Unpacked into an empty folder, both files come back as they were; the
    // check entry is not written.
    const QString other = tmp.filePath(QStringLiteral("other"));
    sink.clear();
    // The target folder does not exist yet; the import creates it.
    QVERIFY(ImportBase(other, target, {}).ok());
    QCOMPARE(sink.texts(), QStringList{kDone});
    Files exported = snapshot(cards);
    // The stale check file was in the card folder but must not come back from the import, so it is
    // taken out before comparing.
    exported.remove(QStringLiteral("dbp-check.sha256"));
    QCOMPARE(snapshot(other), exported);
}

void TestPatientBase::demoBaseRoundTrip()
{
    QTemporaryDir tmp;
    QString out, err;
    // build-demo fills tmp with a demo base whose card folder is Carts2.
    QVERIFY2(runDatatool({QStringLiteral("build-demo"), tmp.path()}, &out, &err) == 0, qPrintable(err));
    const QString cards = tmp.filePath(QStringLiteral("Carts2"));
    const Files demo = snapshot(cards);
    QVERIFY(demo.size() >= 30);

    // Through datatool, as an administrator would move the base.
    const QString target = tmp.filePath(QStringLiteral("demo.dbp"));
    QCOMPARE(runDatatool({QStringLiteral("export-base"), cards, target}, &out, &err), 0);
    QCOMPARE(out, kDone + u'\n');
    QCOMPARE(err, QString());
    const QByteArray first = readAll(target);
    // The same folder always gives the same file, its entries in byte order of the names.
    QCOMPARE(runDatatool({QStringLiteral("export-base"), cards, target}, &out, &err), 0);
    // A second export of the unchanged folder overwrites the first file with identical bytes.
    QCOMPARE(readAll(target), first);
    const BaseArchive archive = ReadBaseArchive(first);
    QCOMPARE(archive.format, BaseFormat::Ok);
    QVERIFY(archive.checked);
    QCOMPARE(int(archive.entries.size()), demo.size());
    // Strictly increasing byte order of the names, so no two entries share a name.
    for (size_t i = 1; i < archive.entries.size(); ++i)
        QVERIFY(archive.entries[i - 1].name.toByteArray() < archive.entries[i].name.toByteArray());

    // Over another base, replacing it: exactly the demo base remains.
    const QString other = tmp.filePath(QStringLiteral("other/Carts2"));
    const Files oldBase{{QStringLiteral("123456789.ini"), "[DESCRIPTION]\r\nFIO=Старый\r\n"}};
    writeFiles(other, oldBase);
    // Cut or damaged, the archive replaces nothing.
    const QString cut = tmp.filePath(QStringLiteral("cut.dbp"));
    // Cut by 1 byte and by 100 bytes; even with --delete-all the old base survives, nothing goes
    // to standard output and the exit status is 1.
    for (int by : {1, 100}) {
        writeFile(cut, first.left(first.size() - by));
        QCOMPARE(runDatatool({QStringLiteral("import-base"), other, cut, QStringLiteral("--delete-all")}, &out, &err), 1);
        QVERIFY2(err.startsWith(QStringLiteral("Ошибка в формате файла:")), qPrintable(err));
        QCOMPARE(out, QString());
        QCOMPARE(snapshot(other), oldBase);
    }
    QCOMPARE(runDatatool({QStringLiteral("import-base"), other, target, QStringLiteral("--delete-all")}, &out, &err), 0);
    // Exactly the demo base: the old 123456789.ini is gone, not merged.
    QCOMPARE(snapshot(other), demo);
    // The old base lies beside the card folder, and the message says where.
    const QStringList backups = backupsBeside(other);
    QCOMPARE(backups.size(), 1);
    const QString backup = tmp.filePath(QStringLiteral("other/")) + backups.first();
    QCOMPARE(snapshot(backup), oldBase);
    // The path in the message uses the platform's native separators.
    QCOMPARE(out, kDone + QStringLiteral("\nПрежняя база пациентов сохранена в папке \"") + QDir::toNativeSeparators(backup)
                 + QStringLiteral("\".\n"));

    // A damaged file fails with the message on standard error and status 1.
    writeFile(target, le32(0));
    QCOMPARE(runDatatool({QStringLiteral("import-base"), other, target}, &out, &err), 1);
    QVERIFY2(err.startsWith(QStringLiteral("Ошибка в формате файла:")), qPrintable(err));
    QCOMPARE(snapshot(other), demo);
}

void TestPatientBase::importOptions_data()
{
    QTest::addColumn<bool>("deleteAll");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<Files>("expected");
    // Merging with overwrite: same.ini takes the archive's contents, added.ini is new and
    // other.ini stays.
    const Files merged{{QStringLiteral("same.ini"), "new"}, {QStringLiteral("added.ini"), "added"},
                       {QStringLiteral("other.ini"), "old other"}};
    Files kept = merged;
    // Merging without overwrite leaves the existing same.ini as it was and still adds added.ini.
    kept[QStringLiteral("same.ini")] = "old";
    // Replacing leaves only the archive's two files; other.ini goes into the backup beside the
    // folder.
    const Files replaced{{QStringLiteral("same.ini"), "new"}, {QStringLiteral("added.ini"), "added"}};
    QTest::newRow("merge, overwrite") << false << true << merged;
    QTest::newRow("merge, keep existing") << false << false << kept;
    QTest::newRow("replace") << true << true << replaced;
    // The second box is off but applies to nothing: the old base is gone.
    QTest::newRow("replace, keep existing") << true << false << replaced;
}

void TestPatientBase::importOptions()
{
    QFETCH(bool, deleteAll);
    QFETCH(bool, overwrite);
    QFETCH(Files, expected);
    QTemporaryDir tmp;
    const QString cards = tmp.filePath(QStringLiteral("Carts2"));
    writeFiles(cards, {{QStringLiteral("same.ini"), "old"}, {QStringLiteral("other.ini"), "old other"}});
    const QString source = tmp.filePath(QStringLiteral("in.dbp"));
    // A checked archive, as export writes it.
    writeFile(source, archiveOf({{"same.ini", "new"}, {"added.ini", "added"}}, true));
    RecordingSink sink;
    BaseImportOptions options;
    options.DeleteAllFirst = deleteAll;
    options.OverwriteSame = overwrite;
    // The trailing separator on the card folder must not change where the backup goes:
    // backupsBeside(cards) without it still finds it next to Carts2.
    const BaseImportResult r = ImportBase(cards + u'/', source, options);
    QVERIFY(r.ok());
    QCOMPARE(snapshot(cards), expected);
    // The temporary folder must hold nothing else afterwards: no temporary file of the import and,
    // when merging, no backup folder.
    QStringList beside{QStringLiteral("Carts2"), QStringLiteral("in.dbp")};
    if (deleteAll) {
        QCOMPARE(sink.texts().size(), 1);
        QVERIFY(sink.texts().first().startsWith(kDone + u'\n'));
        const QStringList backups = backupsBeside(cards);
        QCOMPARE(backups.size(), 1);
        // Sorted by name, the backup folder comes right after "Carts2" and before "in.dbp".
        beside.insert(1, backups.first());
    } else {
        QCOMPARE(sink.texts(), QStringList{kDone});
    }
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), beside);
}

void TestPatientBase::damagedArchiveChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<BaseFormat>("format");
    QTest::addColumn<QString>("entry");  // the entry the message names
    // Two entries of 14 bytes after the 4-byte count give a 32-byte directory; a.ini's contents
    // sit at 32 to 40 and b.ini's at 40 to 48, so good is 48 bytes.
    const QByteArray good = archiveOf({{"a.ini", "AAAA"}, {"b.ini", "BBBB"}});
    QTest::newRow("empty file") << QByteArray() << BaseFormat::BadCount << QString();
    QTest::newRow("count cut short") << QByteArray("\x01\x00", 2) << BaseFormat::BadCount << QString();
    // A count of zero is refused even though a whole entry follows it.
    QTest::newRow("count 0") << le32(0) + entry("a.ini", 18) << BaseFormat::BadCount << QString();
    QTest::newRow("count -1") << le32(-1) + good.mid(4) << BaseFormat::BadCount << QString();
    // A count above what the format allows; the greatest allowed count is read successfully in
    // importMessages.
    QTest::newRow("count 100001") << le32(100001) + good.mid(4) << BaseFormat::BadCount << QString();
    // A count of 2^31-1 in a 20-byte file: refused before anything is reserved.
    QTest::newRow("count 2^31-1") << le32(0x7fffffff) + QByteArray(16, 'x') << BaseFormat::BadCount << QString();
    // The count, the whole first entry and 5 bytes of the second: its four zero bytes and the
    // first letter of its name.
    QTest::newRow("directory cut short") << good.left(4 + 14 + 5) << BaseFormat::BadDirectory << QString();
    // The name has no terminating zero before the file ends.
    QTest::newRow("name without end") << le32(1) + le32(0) + "a.ini" << BaseFormat::BadDirectory << QString();
    // Only two of the offset's four bytes are present.
    QTest::newRow("offset missing") << le32(1) + le32(0) + "a.ini" + '\0' + "\x10\x00" << BaseFormat::BadDirectory << QString();
    // good.mid(4, 28) is exactly the two entries, so the third entry the count promises would
    // start at the end of the file.
    QTest::newRow("one entry short of the count") << le32(3) + good.mid(4, 28) << BaseFormat::BadDirectory << QString();
    // The file is 4 + 14 + 4 + 4 = 26 bytes, far short of offset 1000.
    QTest::newRow("offset past the end") << le32(1) + entry("a.ini", 1000) + le32(0) + "AAAA" << BaseFormat::BadOffset << QString();
    // The directory ends at 18; offset 21 leaves 3 bytes in a 24-byte file, fewer than the four
    // zero bytes that come before contents.
    QTest::newRow("offset at the last 3 bytes") << le32(1) + entry("a.ini", 18 + 3) + le32(0) + "AA" << BaseFormat::BadOffset << QString();
    QTest::newRow("negative offset") << le32(1) + entry("a.ini", -5) + le32(0) + "AAAA" << BaseFormat::BadOffset << QString();
    // Offset 2 lies inside the count and the directory, which end at 18.
    QTest::newRow("offset into the directory") << le32(1) + entry("a.ini", 2) + le32(0) + "AAAA" << BaseFormat::BadOffset << QString();
    // Many entries on one long block would write the block many times over.
    QByteArray many = le32(200);
    // Names 100 to 299 are 3 bytes each, so every entry is 4 + 3 + 1 + 4 = 12 bytes and the
    // contents start at 4 + 200 * 12 = 2404; all 200 entries point there, asking for 200 times
    // 10000 bytes from a file of about 12 KB.
    const qint32 block = 4 + 200 * (9 + 3);
    for (int i = 0; i < 200; ++i)
        many += entry(QByteArray::number(100 + i), block);
    many += le32(0) + QByteArray(10000, 'x');
    QTest::newRow("many entries, one block") << many << BaseFormat::TooMuchData << QString();
    // The last good archive with one bad offset among good ones.
    QByteArray lastBad = good;
    // The second entry starts at 18, and its offset follows 4 zero bytes, 5 name bytes and the
    // terminating zero; it is set to 48, the file's length, while the first offset stays valid.
    qToLittleEndian<qint32>(qint32(good.size()), lastBad.data() + 4 + 14 + 10);
    QTest::newRow("second offset at the end") << lastBad << BaseFormat::BadOffset << QString();

    // Entries export never writes: without contents, or with a zero byte.
    QTest::newRow("empty entry") << archiveOf({{"a.ini", "AAAA"}, {"e.ini", ""}, {"b.ini", "BBBB"}})
                                 << BaseFormat::EmptyEntry << QStringLiteral("e.ini");
    // The entry is refused by name even though the next one is intact.
    QTest::newRow("zero byte in an entry") << archiveOf({{"a.ini", QByteArray("AA\0A", 4)}, {"b.ini", "BBBB"}})
                                           << BaseFormat::BrokenEntry << QStringLiteral("a.ini");
    QTest::newRow("zero byte in the last entry") << archiveOf({{"a.ini", "AAAA"}, {"b.ini", QByteArray("B\0BB", 4)}})
                                                 << BaseFormat::BrokenEntry << QStringLiteral("b.ini");
    // Our own archives: cut, zero-filled, or changed under their check.
    const std::vector<std::pair<QByteArray, QByteArray>> files{
        {"100000001.ini", "[DESCRIPTION]\r\nFIO=Иванова\r\n"}, {"100000001.dat", "DATA\r\n###\r\nDATE=01.02.2024\r\n"}};
    const QByteArray ours = archiveOf(files, true);
    QCOMPARE(ReadBaseArchive(ours).format, BaseFormat::Ok);
    // Cutting our own archive leaves a format that still parses, so only the check detects it and
    // the check entry is named.
    QTest::newRow("cut by 1 byte") << ours.chopped(1) << BaseFormat::BadCheck << QStringLiteral("dbp-check.sha256");
    QTest::newRow("cut by 100 bytes") << ours.chopped(100) << BaseFormat::BadCheck << QStringLiteral("dbp-check.sha256");
    // Both names are 13 bytes, so the first entry's offset sits at 4 + 4 + 13 + 1 = 22 whichever
    // order the entries have.
    const qint64 data = qFromLittleEndian<qint32>(ours.constData() + 4 + 4 + 13 + 1);
    // Everything from the first contents to the end becomes zero bytes, so the directory still
    // parses but the contents read as empty.
    const QByteArray zeroed = ours.left(data) + QByteArray(ours.size() - data, '\0');
    QTest::newRow("zero-filled data") << zeroed << BaseFormat::EmptyEntry << QStringLiteral("100000001.ini");
    QByteArray changed = ours;
    // One byte of the patient's name changes, the size stays the same, and the check names the
    // altered file.
    changed[changed.indexOf("Иванова")] = 'X';
    QTest::newRow("contents changed") << changed << BaseFormat::BadCheck << QStringLiteral("100000001.ini");
    QByteArray renamed = ours;
    // The first occurrence of the name lies in the directory, so the entry is renamed to
    // 200000001.dat, which the check does not list.
    renamed[renamed.indexOf("100000001.dat")] = '2';
    QTest::newRow("name changed") << renamed << BaseFormat::BadCheck << QStringLiteral("200000001.dat");
    // A check entry that lists one more file than the archive holds.
    QTest::newRow("entry missing") << archiveOf({files[0], {"dbp-check.sha256", checkText(files)}})
                                   << BaseFormat::BadCheck << QStringLiteral("dbp-check.sha256");
}

void TestPatientBase::damagedArchiveChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(BaseFormat, format);
    QFETCH(QString, entry);
    const BaseArchive archive = ReadBaseArchive(bytes);
    QCOMPARE(archive.format, format);
    // Rows without a named entry expect an empty string here.
    QCOMPARE(Cp1251::decode(archive.badEntry.toByteArray()), entry);
    // Both kinds of import must refuse the archive before touching anything, replacing included.
    for (bool deleteAll : {false, true}) {
        QTemporaryDir tmp;
        const QString cards = tmp.filePath(QStringLiteral("Carts2"));
        writeFiles(cards, {{QStringLiteral("a.ini"), "old a"}, {QStringLiteral("c.ini"), "old c"}});
        const QString source = tmp.filePath(QStringLiteral("in.dbp"));
        writeFile(source, bytes);
        // The whole temporary folder, card folder and archive, is recorded so any new or changed
        // file would show.
        const Files before = snapshot(tmp.path());
        RecordingSink sink;
        BaseImportOptions options;
        options.DeleteAllFirst = deleteAll;
        const BaseImportResult r = ImportBase(cards, source, options);
        QVERIFY(!r.ok());
        QCOMPARE(r.result, BaseResult::BadFormat);
        QCOMPARE(r.format, format);
        QStringList expected{QStringLiteral("Ошибка в формате файла:\"") + source + QStringLiteral("\".")};
        // A bad count is followed by a second message.
        if (format == BaseFormat::BadCount)
            expected << QStringLiteral("Не найдено записей о пациентах!");
        QStringList texts = sink.texts();
        if (!entry.isEmpty()) {
            // The refusal names the entry and says that nothing changed.
            QVERIFY2(texts.first().contains(u'"' + entry + u'"'), qPrintable(texts.first()));
            QVERIFY(texts.first().endsWith(QStringLiteral("\nБаза пациентов не изменена.")));
            // Only the first line is compared exactly; the name and the closing line were checked
            // above.
            texts.first() = texts.first().section(u'\n', 0, 0);
        }
        QCOMPARE(texts, expected);
        QCOMPARE(sink.entries.first().kind, MsgKind::Error);
        QCOMPARE(snapshot(tmp.path()), before);
        // Only Carts2 and in.dbp remain: a refused replacement leaves no backup folder beside the
        // base.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
    }
}

void TestPatientBase::hostileNamesAreRefused_data()
{
    QTest::addColumn<bool>("deleteAll");
    QTest::newRow("merge") << false;
    QTest::newRow("replace") << true;
}

void TestPatientBase::hostileNamesAreRefused()
{
    QFETCH(bool, deleteAll);
    QTemporaryDir tmp;
    // The card folder sits one level down so that base/evil.ini would show an escape through "..".
    const QString cards = tmp.filePath(QStringLiteral("base/Carts2"));
    // An existing subfolder, so refusing "sub/evil.ini" does not depend on the folder being
    // absent.
    writeFiles(cards, {{QStringLiteral("sub/keep.ini"), "x"}});
    const QString outside = tmp.filePath(QStringLiteral("evil.ini"));
    const QByteArray longName(300, 'n');
    const std::vector<std::pair<QByteArray, QByteArray>> files{
        {"../evil.ini", "evil"}, {QFile::encodeName(outside), "evil"}, {"..\\evil.ini", "evil"},
        {"sub/evil.ini", "evil"}, {".", "evil"}, {"..", "evil"}, {"", "evil"}, {longName, "evil"},
        {"good.ini", "good"}, {Cp1251::encode(QStringLiteral("карта.ini")), "кириллица"}};
    const QString source = tmp.filePath(QStringLiteral("in.dbp"));
    writeFile(source, archiveOf(files));
    RecordingSink sink;
    BaseImportOptions options;
    options.DeleteAllFirst = deleteAll;
    const BaseImportResult r = ImportBase(cards, source, options);
    QVERIFY(r.ok());
    // The two acceptable entries are written; the refused ones do not stop the import.
    QCOMPARE(r.written, 2);
    // Refused names come back in archive order; the Cyrillic one is not among them.
    QCOMPARE(r.refused,
             (QStringList{QStringLiteral("../evil.ini"), outside, QStringLiteral("..\\evil.ini"),
                          QStringLiteral("sub/evil.ini"), QStringLiteral("."), QStringLiteral(".."), QString(),
                          QString::fromLatin1(longName)}));
    // The import names what it refused, then finishes.
    QCOMPARE(sink.entries.size(), 2);
    QCOMPARE(sink.entries[0].kind, MsgKind::Warning);
    QVERIFY(sink.entries[0].text.contains(QStringLiteral("\"../evil.ini\"")));
    // A replacing import adds the backup line after the success text.
    QVERIFY(sink.entries[1].text == kDone || sink.entries[1].text.startsWith(kDone + u'\n'));
    QVERIFY(!QFile::exists(outside));
    QVERIFY(!QFile::exists(tmp.filePath(QStringLiteral("base/evil.ini"))));
    Files expected{{QStringLiteral("good.ini"), "good"},
                   {QStringLiteral("карта.ini"), QByteArray("кириллица")}};
    if (!deleteAll)
        expected.insert(QStringLiteral("sub/keep.ini"), "x");
    QCOMPARE(snapshot(cards), expected);
}

void TestPatientBase::exportRefusals_data()
{
    QTest::addColumn<Files>("cards");
    // The protect column makes the target's folder read and execute only for its owner.
    QTest::addColumn<bool>("protect");  // the target's folder refuses writes
    QTest::addColumn<BaseResult>("result");
    QTest::addColumn<QString>("message");
    const Files good{{QStringLiteral("a.ini"), "a"}};
    // writeFiles still creates the empty card folder, so export finds it but finds no file in it.
    QTest::newRow("empty folder") << Files() << false << BaseResult::NothingToExport
                                  << QStringLiteral("Нет данных для экспорта.");
    QTest::newRow("empty file") << Files{{QStringLiteral("a.ini"), "a"}, {QStringLiteral("b.dat"), ""}} << false
                                << BaseResult::CannotReadFile
                                << QStringLiteral("Ошибка чтения файла: \"b.dat\" или файл пустой!");
    // A zero byte would end the contents early on the way back.
    QTest::newRow("zero byte") << Files{{QStringLiteral("a.ini"), "a"}, {QStringLiteral("b.rtf"), QByteArray("x\0y", 3)}}
                               << false << BaseResult::CannotReadFile
                               << QStringLiteral("Ошибка чтения файла: \"b.rtf\" или файл пустой!");
    // A folder inside the card folder is refused like an unreadable file and named by its own
    // name.
    QTest::newRow("folder in the card folder") << Files{{QStringLiteral("a.ini"), "a"}, {QStringLiteral("sub/c"), "c"}}
                                               << false << BaseResult::CannotReadFile
                                               << QStringLiteral("Ошибка чтения файла: \"sub\" или файл пустой!");
    QTest::newRow("target cannot be written") << good << true << BaseResult::CannotCreate
                                              << QStringLiteral("Ошибка создания файла:\"%1\".");
}

void TestPatientBase::exportRefusals()
{
    QFETCH(Files, cards);
    QFETCH(bool, protect);
    QFETCH(BaseResult, result);
    QFETCH(QString, message);
    // Every row runs once with no file at the target and once with an earlier archive already
    // there.
    for (bool existing : {false, true}) {
        QTemporaryDir tmp;
        const QString folder = tmp.filePath(QStringLiteral("Carts2"));
        writeFiles(folder, cards);
        const QString outDir = tmp.filePath(QStringLiteral("out"));
        QDir().mkpath(outDir);
        const QString target = outDir + QStringLiteral("/base.dbp");
        if (existing)
            writeFile(target, "previous backup");
        if (protect)
            QFile::setPermissions(outDir, QFile::ReadOwner | QFile::ExeOwner);
        RecordingSink sink;
        QCOMPARE(ExportBase(folder, target).result, result);
        // Write permission comes back right after the call and before any check, so the temporary
        // folder can be removed even when a check fails.
        QFile::setPermissions(outDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(sink.texts(), QStringList{message.contains(u'%') ? message.arg(target) : message});
        // No half archive: the previous file stays, or none appears.
        QCOMPARE(QDir(outDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 existing ? QStringList{QStringLiteral("base.dbp")} : QStringList());
        if (existing)
            QCOMPARE(readAll(target), QByteArray("previous backup"));
    }
}

void TestPatientBase::importMessages()
{
    QTemporaryDir tmp;
    const QString cards = tmp.filePath(QStringLiteral("Carts2"));
    RecordingSink sink;
    const QString missing = tmp.filePath(QStringLiteral("missing.dbp"));
    const BaseImportResult r = ImportBase(cards, missing, {});
    QCOMPARE(r.result, BaseResult::CannotOpen);
    QCOMPARE(sink.texts(), QStringList{QStringLiteral("Ошибка чтения файла:\"") + missing + QStringLiteral("\".")});
    // A failed open does not create the card folder.
    QVERIFY(!QFileInfo::exists(cards));

    // An archive kept in the card folder survives a full replacement with it.
    writeFiles(cards, {{QStringLiteral("old.ini"), "old"}});
    const QString inside = cards + QStringLiteral("/backup.dbp");
    writeFile(inside, archiveOf({{"new.ini", "new"}}));
    sink.clear();
    BaseImportOptions options;
    options.DeleteAllFirst = true;
    QVERIFY(ImportBase(cards, inside, options).ok());
    QCOMPARE(snapshot(cards),
             (Files{{QStringLiteral("new.ini"), "new"}, {QStringLiteral("backup.dbp"), archiveOf({{"new.ini", "new"}})}}));
    // A new base that cannot take the old one's place is removed again; the
    // old one stays (here a file where the folder should be).
    const QString notFolder = tmp.filePath(QStringLiteral("plain"));
    writeFile(notFolder, "keep");
    sink.clear();
    // The target is an ordinary file, so the new base cannot take its place.
    QCOMPARE(ImportBase(notFolder, inside, options).result, BaseResult::WriteFailed);
    QCOMPARE(sink.entries.size(), 1);
    QCOMPARE(sink.entries[0].kind, MsgKind::Error);
    QCOMPARE(readAll(notFolder), QByteArray("keep"));
    const QStringList backups = backupsBeside(cards);
    // Still only the backup from the replacement above: the failed one left no backup or new
    // folder behind.
    QCOMPARE(backups.size(), 1);
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("Carts2"), backups.first(), QStringLiteral("plain")}));

    // The largest count the format allows still reads.
    std::vector<std::pair<QByteArray, QByteArray>> most;
    // Names "0", "1" and so on, each with the contents "x".
    for (int i = 0; i < MaxBaseEntries; ++i)
        most.emplace_back(QByteArray::number(i), "x");
    const QByteArray bytes = archiveOf(most);
    const BaseArchive a = ReadBaseArchive(bytes);
    QCOMPARE(a.format, BaseFormat::Ok);
    QCOMPARE(int(a.entries.size()), MaxBaseEntries);
    // The last entry is reached and its contents are intact.
    QCOMPARE(a.entries.back().contents.toByteArray(), QByteArray("x"));
}

// A card file of the folder that is a symbolic link: a merge that would
// overwrite it is refused with a message naming it before anything changes,
// whether the link's target exists or not; a merge that keeps existing files
// leaves it; replacing the base replaces the link, never its target.
void TestPatientBase::linksAreNeverWrittenThrough_data()
{
    QTest::addColumn<bool>("dangling");
    QTest::addColumn<bool>("deleteAll");
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("merge, link to a file") << false << false << true;
    QTest::newRow("merge, dangling link") << true << false << true;
    QTest::newRow("merge, keep existing") << false << false << false;
    QTest::newRow("replace") << false << true << true;
}

void TestPatientBase::linksAreNeverWrittenThrough()
{
    QFETCH(bool, dangling);
    QFETCH(bool, deleteAll);
    QFETCH(bool, overwrite);
    QTemporaryDir tmp;
    const QString cards = tmp.filePath(QStringLiteral("Carts2"));
    writeFiles(cards, {{QStringLiteral("other.ini"), "old other"}});
    const QString outside = tmp.filePath(QStringLiteral("outside.ini"));
    // Without the outside file the link made below dangles.
    if (!dangling)
        writeFile(outside, "not a card");
    const QString link = cards + QStringLiteral("/900000001.ini");
    QVERIFY(QFile::link(outside, link));
    const QString source = tmp.filePath(QStringLiteral("in.dbp"));
    // The archive holds one new file and one with the link's name.
    writeFile(source, archiveOf({{"added.ini", "added"}, {"900000001.ini", "through the link"}}));
    RecordingSink sink;
    BaseImportOptions options;
    options.DeleteAllFirst = deleteAll;
    options.OverwriteSame = overwrite;
    const BaseImportResult r = ImportBase(cards, source, options);

    // In every row the link's target is neither created nor changed.
    if (dangling)
        QVERIFY(!QFileInfo::exists(outside));
    else
        QCOMPARE(readAll(outside), QByteArray("not a card"));
    if (deleteAll) {
        QVERIFY(r.ok());
        // Replacing puts an ordinary file where the link was, holding the archive's contents.
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(readAll(link), QByteArray("through the link"));
        return;
    }
    QVERIFY(QFileInfo(link).isSymLink());
    if (!overwrite) {
        QVERIFY(r.ok());
        // The file behind the link counts as existing and is kept, while the other file is still
        // added.
        QCOMPARE(r.kept, 1);
        QCOMPARE(readAll(cards + QStringLiteral("/added.ini")), QByteArray("added"));
        return;
    }
    // Merging with overwrite stops with an error naming the link, and added.ini is not written
    // either, so nothing changed before the refusal.
    QCOMPARE(r.result, BaseResult::WriteFailed);
    QCOMPARE(sink.entries.size(), 1);
    QCOMPARE(sink.entries[0].kind, MsgKind::Error);
    QVERIFY2(sink.entries[0].text.contains(u'"' + link + u'"'), qPrintable(sink.entries[0].text));
    QVERIFY(!QFileInfo::exists(cards + QStringLiteral("/added.ini")));
}

// Whatever the account's mask, an exported archive is 0600, and a card
// folder the import creates is 0700 with 0600 files, merged or replaced.
void TestPatientBase::baseFilesArePrivate()
{
    QTemporaryDir tmp;
    const QString cards = tmp.filePath(QStringLiteral("Carts2"));
    writeFiles(cards, {{QStringLiteral("a.ini"), "a"}});
    // A mask of 022 would give 0644 files and 0755 folders, so the checks below show the code sets
    // its own modes; the old mask is restored before any check can end the test.
    const mode_t mask = ::umask(022);
    RecordingSink sink;
    const QString archive = tmp.filePath(QStringLiteral("base.dbp"));
    const bool exported = ExportBase(cards, archive).result == BaseResult::Done;
    BaseImportOptions merge;
    // Both targets do not exist yet, so the import creates them.
    const bool merged = ImportBase(tmp.filePath(QStringLiteral("merged")), archive, merge).ok();
    BaseImportOptions replace;
    replace.DeleteAllFirst = true;
    const bool replaced = ImportBase(tmp.filePath(QStringLiteral("replaced")), archive, replace).ok();
    ::umask(mask);
    QVERIFY(exported && merged && replaced);
    // The User flags describe access for the running user and are masked out; the Owner, Group and
    // Other flags remain.
    const auto user = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    const auto file = QFile::ReadOwner | QFile::WriteOwner;
    // Owner read and write only: nothing for group or others.
    QCOMPARE(QFile::permissions(archive) & ~user, file);
    for (const char *folder : {"merged", "replaced"}) {
        const QString path = tmp.filePath(QString::fromLatin1(folder));
        QCOMPARE(QFile::permissions(path) & ~user, file | QFile::ExeOwner);
        QCOMPARE(QFile::permissions(path + QStringLiteral("/a.ini")) & ~user, file);
    }
}

void TestPatientBase::replacedBaseIsKept()
{
    QTemporaryDir tmp;
    const QString cards = tmp.filePath(QStringLiteral("Carts2"));
    const Files first{{QStringLiteral("111111111.ini"), "first"}, {QStringLiteral("111111111.dat"), "DATA\r\n"}};
    writeFiles(cards, first);
    const QString source = tmp.filePath(QStringLiteral("in.dbp"));
    writeFile(source, archiveOf({{"222222222.ini", "second"}}, true));
    BaseImportOptions options;
    options.DeleteAllFirst = true;
    RecordingSink sink;
    // Twice within the same second: each replaced base gets its own folder.
    const BaseImportResult a = ImportBase(cards, source, options);
    const BaseImportResult b = ImportBase(cards, source, options);
    QVERIFY(a.ok() && b.ok());
    QVERIFY(a.backup != b.backup);
    QCOMPARE(backupsBeside(cards).size(), 2);
    QVERIFY(QFileInfo(a.backup).fileName().contains(QRegularExpression(
        QStringLiteral("^Carts2\\.backup-\\d{4}-\\d{2}-\\d{2}-\\d{6}(-\\d+)?$"))));
    QCOMPARE(snapshot(a.backup), first);
    QCOMPARE(snapshot(b.backup), (Files{{QStringLiteral("222222222.ini"), "second"}}));
    QCOMPARE(sink.texts().size(), 2);
    QCOMPARE(sink.texts().first(), kDone + QStringLiteral("\nПрежняя база пациентов сохранена в папке \"")
                                       + QDir::toNativeSeparators(a.backup) + QStringLiteral("\"."));
#ifndef Q_OS_WIN
    // Patients' data out of the program's sight: readable by its owner only.
    QCOMPARE(int(QFileInfo(a.backup).permissions()) & 0x7077, 0x7000);
#endif
    // Restoring is putting the folder back under its old name.
    QVERIFY(QDir().rename(cards, tmp.filePath(QStringLiteral("set aside"))));
    // The backup is an ordinary folder, so renaming it back restores the first base.
    QVERIFY(QDir().rename(a.backup, cards));
    QCOMPARE(snapshot(cards), first);
}

// One archive a day beside the card folder: a second backup that day replaces
// it with the base as it is now, the next day adds one.
void TestPatientBase::dailyBackups()
{
    QTemporaryDir tmp;
    const QString cards = tmp.filePath(QStringLiteral("Carts2"));
    writeFiles(cards, {{QStringLiteral("111111111.ini"), "first"}});
    // With the trailing separator the default is still a Backups folder beside the card folder,
    // not inside it.
    const QString backups = DefaultBackupFolder(cards + u'/');
    QCOMPARE(backups, tmp.filePath(QStringLiteral("Backups")));
    RecordingSink sink;
    const QDate day(2026, 3, 5);
    // The date is passed in, which gives the archive its name.
    BaseBackupResult r = BackupBase(cards, backups, DefaultBackupKeep, day);
    QVERIFY(r.ok());
    QCOMPARE(r.archive, backups + QStringLiteral("/base-2026-03-05.dbp"));
    QVERIFY(sink.texts().isEmpty());  // no success box for a backup made on the way
#ifndef Q_OS_WIN
    QCOMPARE(int(QFileInfo(backups).permissions()) & 0x7077, 0x7000);
#endif
    writeFile(cards + QStringLiteral("/111111111.ini"), "changed");
    // The same day again: the new archive replaces the old one under the same name.
    QVERIFY(BackupBase(cards, backups, DefaultBackupKeep, day).ok());
    QCOMPARE(QDir(backups).entryList(QDir::Files), QStringList{QStringLiteral("base-2026-03-05.dbp")});
    // The archive's entries are views into its bytes, which must outlive them.
    const QByteArray archived = readAll(r.archive);
    const BaseArchive a = ReadBaseArchive(archived);
    QCOMPARE(a.entries.at(0).contents.toByteArray(), QByteArray("changed"));
    r = BackupBase(cards, backups, DefaultBackupKeep, day.addDays(1));
    // A new day adds a second archive, and with the default limit nothing is removed.
    QVERIFY(r.ok() && r.removed.isEmpty());
    QCOMPARE(QDir(backups).entryList(QDir::Files),
             (QStringList{QStringLiteral("base-2026-03-05.dbp"), QStringLiteral("base-2026-03-06.dbp")}));

    // The scheduled task's command: the same archive, its path on stdout.
    QString out, err;
    // Without a date argument the command uses today's date, so the expected path is built from
    // the current date.
    QCOMPARE(runDatatool({QStringLiteral("backup-base"), cards}, &out, &err), 0);
    const QString today = backups + u'/' + BackupFileName(QDate::currentDate());
    QCOMPARE(out, today + u'\n');
    const QByteArray todays = readAll(today);
    QCOMPARE(ReadBaseArchive(todays).format, BaseFormat::Ok);
    const QString elsewhere = tmp.filePath(QStringLiteral("elsewhere"));
    // A backup folder given on the command line, with its own limit.
    QCOMPARE(runDatatool({QStringLiteral("backup-base"), cards, elsewhere, QStringLiteral("--keep"), QStringLiteral("2")},
                         &out, &err),
             0);
    QVERIFY(QFileInfo::exists(elsewhere + u'/' + BackupFileName(QDate::currentDate())));

    // Refused, and nothing deleted: an empty base (an unmounted share looks
    // like one), a backup folder inside the card folder.
    const QString empty = tmp.filePath(QStringLiteral("empty/Carts2"));
    QVERIFY(QDir().mkpath(empty));
    // With a limit of 1 a successful run would remove archives; being refused, it removes nothing.
    QCOMPARE(runDatatool({QStringLiteral("backup-base"), empty, backups, QStringLiteral("--keep"), QStringLiteral("1")},
                         &out, &err),
             1);
    QCOMPARE(runDatatool({QStringLiteral("backup-base"), cards, cards + QStringLiteral("/old")}, &out, &err), 1);
    // The backup folder inside the card folder is not even created.
    QVERIFY(!QFileInfo::exists(cards + QStringLiteral("/old")));
    QStringList kept{QStringLiteral("base-2026-03-05.dbp"), QStringLiteral("base-2026-03-06.dbp"),
                     BackupFileName(QDate::currentDate())};
    // Today's archive can share a name with one of the fixed dates, and entryList returns names
    // sorted.
    kept.removeDuplicates();
    kept.sort();
    QCOMPARE(QDir(backups).entryList(QDir::Files, QDir::Name), kept);
}

// The newest archives by date stay; files of other names are never touched.
void TestPatientBase::backupLimit_data()
{
    QTest::addColumn<int>("keep");
    QTest::addColumn<QStringList>("left");
    const QStringList others{QStringLiteral("base-2026-03-01.dbp.tmp"), QStringLiteral("base-copy.dbp"),
                             QStringLiteral("notes.txt")};
    // Today's new archive plus the two newest earlier ones, by date in the name.
    QTest::newRow("keep 3") << 3
                            << QStringList{QStringLiteral("base-2026-02-28.dbp"), QStringLiteral("base-2026-03-04.dbp"),
                                           QStringLiteral("base-2026-03-05.dbp")} + others;
    QTest::newRow("keep 1") << 1 << QStringList{QStringLiteral("base-2026-03-05.dbp")} + others;
    // Even a limit of 0 leaves the archive just made.
    QTest::newRow("keep 0 keeps today's") << 0 << QStringList{QStringLiteral("base-2026-03-05.dbp")} + others;
    QTest::newRow("under the limit") << 30
                                     << QStringList{QStringLiteral("base-2025-12-31.dbp"), QStringLiteral("base-2026-01-15.dbp"),
                                                    QStringLiteral("base-2026-02-28.dbp"), QStringLiteral("base-2026-03-04.dbp"),
                                                    QStringLiteral("base-2026-03-05.dbp")} + others;
    // A clock set wrong once left archives "from the future": today's stays all the same.
    QTest::newRow("future archives") << -1
                                     << QStringList{QStringLiteral("base-2026-03-05.dbp"), QStringLiteral("base-2027-01-01.dbp")}
                                            + others;
}

void TestPatientBase::backupLimit()
{
    QFETCH(int, keep);
    QFETCH(QStringList, left);
    QTemporaryDir tmp;
    const QString cards = tmp.filePath(QStringLiteral("Carts2"));
    writeFiles(cards, {{QStringLiteral("111111111.ini"), "card"}});
    const QString backups = tmp.filePath(QStringLiteral("Backups"));
    Files old{{QStringLiteral("base-2026-02-28.dbp"), "a"}, {QStringLiteral("base-2026-01-15.dbp"), "b"},
              {QStringLiteral("base-2025-12-31.dbp"), "c"}, {QStringLiteral("base-2026-03-04.dbp"), "d"},
              {QStringLiteral("base-2026-03-01.dbp.tmp"), "e"}, {QStringLiteral("base-copy.dbp"), "f"},
              {QStringLiteral("notes.txt"), "g"}};
    if (keep < 0) {
        // A negative keep marks this row: one archive dated after today is added and the limit
        // used is 2.
        old.insert(QStringLiteral("base-2027-01-01.dbp"), "future");
        keep = 2;
    }
    writeFiles(backups, old);
    RecordingSink sink;
    const BaseBackupResult r = BackupBase(cards, backups, keep, QDate(2026, 3, 5));
    QVERIFY(r.ok());
    left.sort();
    QCOMPARE(QDir(backups).entryList(QDir::Files, QDir::Name), left);
    // Worked through for keep 3: 7 old files plus today's archive make 8, 6 are left, so 2 are
    // reported removed.
    QCOMPARE(r.removed.size(), old.size() + 1 - left.size());
}

// Restoring a backup (a full replacement) gives back the base byte for byte.
void TestPatientBase::backupReadsBackIdentical()
{
    QTemporaryDir tmp;
    QString out, err;
    QVERIFY2(runDatatool({QStringLiteral("build-demo"), tmp.path()}, &out, &err) == 0, qPrintable(err));
    const QString cards = tmp.filePath(QStringLiteral("Carts2"));
    const Files base = snapshot(cards);
    RecordingSink sink;
    // DefaultBackupFolder is given the card folder here without a trailing separator.
    const BaseBackupResult r = BackupBase(cards, DefaultBackupFolder(cards), DefaultBackupKeep, QDate(2026, 3, 5));
    QVERIFY(r.ok());
    const QByteArray archived = readAll(r.archive);
    const BaseArchive archive = ReadBaseArchive(archived);
    QVERIFY(archive.checked);
    QCOMPARE(int(archive.entries.size()), base.size());
    const QString restored = tmp.filePath(QStringLiteral("restored/Carts2"));
    // The folder to restore into already holds a card the backup does not have.
    writeFiles(restored, {{QStringLiteral("999999999.ini"), "later card"}});
    BaseImportOptions options;
    options.DeleteAllFirst = true;
    QVERIFY(ImportBase(restored, r.archive, options).ok());
    // The extra card is gone and every file of the demo base is back with the same bytes.
    QCOMPARE(snapshot(restored), base);
}

// [CARTS] BACKUPDIR and BACKUPKEEP of a workplace's settings.
void TestPatientBase::backupSettings_data()
{
    QTest::addColumn<QString>("dir");   // BACKUPDIR as written; "-" for no key
    QTest::addColumn<QString>("keep");  // BACKUPKEEP as written; "-" for no key
    QTest::addColumn<QString>("folder");  // expected, under the temporary folder
    QTest::addColumn<int>("count");
    // With no keys the folder is Backups beside the card folder and 30 archives are kept.
    QTest::newRow("no keys") << u"-"_s << u"-"_s << u"base/Backups"_s << 30;
    QTest::newRow("blank") << u"  "_s << u""_s << u"base/Backups"_s << 30;
    // %1 becomes the temporary folder, and the trailing separator is dropped from the result.
    QTest::newRow("absolute") << u"%1/store/daily/"_s << u"7"_s << u"store/daily"_s << 7;
    // A relative folder is taken from the program's folder, tmp/program, so "../kept" gives
    // tmp/kept; spaces around the number are ignored.
    QTest::newRow("relative to the program") << u"../kept"_s << u" 12 "_s << u"kept"_s << 12;
    QTest::newRow("backslashes") << u"..\\kept\\base"_s << u"1"_s << u"kept/base"_s << 1;
    // Zero, negative and non-numeric limits all fall back to 30.
    QTest::newRow("zero keeps the default") << u"-"_s << u"0"_s << u"base/Backups"_s << 30;
    QTest::newRow("negative") << u"-"_s << u"-5"_s << u"base/Backups"_s << 30;
    QTest::newRow("not a number") << u"-"_s << u"десять"_s << u"base/Backups"_s << 30;
}

void TestPatientBase::backupSettings()
{
    QFETCH(QString, dir);
    QFETCH(QString, keep);
    QFETCH(QString, folder);
    QFETCH(int, count);
    QTemporaryDir tmp;
    const QString ini = tmp.filePath(u"rubrica.ini"_s);
    if (dir != u"-")
        QVERIFY(IniWriteText(ini, u"CARTS"_s, u"BACKUPDIR"_s, dir.contains(u'%') ? dir.arg(tmp.path()) : dir));
    if (keep != u"-")
        QVERIFY(IniWriteText(ini, u"CARTS"_s, u"BACKUPKEEP"_s, keep));
    // The settings file, the program's folder and the card folder, in that order.
    const BaseBackupSettings s = ReadBackupSettings(ini, tmp.filePath(u"program"_s), tmp.filePath(u"base/Carts2"_s));
    QCOMPARE(s.folder, tmp.filePath(folder));
    QCOMPARE(s.keep, count);
}

// The progress is told once per card file; stopping it leaves no archive,
// no temporary file, and the day's earlier archive as it was.
void TestPatientBase::stoppedBackupWritesNothing()
{
    QTemporaryDir tmp;
    const QString cards = tmp.filePath(u"Carts2"_s);
    writeFiles(cards, {{u"1.ini"_s, "a"}, {u"1.dat"_s, "b"}, {u"2.ini"_s, "c"}, {u"3.ini"_s, "d"}});
    const QString backups = tmp.filePath(u"Backups"_s);
    writeFiles(backups, {{u"base-2026-03-05.dbp"_s, "earlier today"}, {u"base-2026-01-01.dbp"_s, "old"}});
    RecordingSink sink;
    QList<std::pair<int, int>> told;
    // The callback returns false at its second call, (2, 4), which stops the backup; 4 is the
    // number of card files.
    BaseBackupResult r = BackupBase(cards, backups, 1, QDate(2026, 3, 5), [&](int done, int total) {
        told.append({done, total});
        return done < 2;
    });
    QCOMPARE(r.result, BaseResult::Stopped);
    QCOMPARE(told, (QList<std::pair<int, int>>{{1, 4}, {2, 4}}));
    // With a limit of 1 a finished backup would remove the older archive; stopped, it removes
    // nothing.
    QVERIFY(r.removed.isEmpty());
    // The earlier archive of the same day is not replaced, and the backup folder gains no
    // temporary file.
    QCOMPARE(snapshot(backups), (Files{{u"base-2026-03-05.dbp"_s, "earlier today"}, {u"base-2026-01-01.dbp"_s, "old"}}));
    QVERIFY(sink.texts().isEmpty());

    told.clear();
    r = BackupBase(cards, backups, 1, QDate(2026, 3, 5), [&](int done, int total) {
        told.append({done, total});
        return true;
    });
    QVERIFY(r.ok());
    QCOMPARE(told.size(), 4);
    // Four calls, one per card file, the last one reporting all four done.
    QCOMPARE(told.last(), std::make_pair(4, 4));
    const QByteArray archived = readAll(r.archive);
    QCOMPARE(ReadBaseArchive(archived).entries.size(), size_t(4));
}

QTEST_GUILESS_MAIN(TestPatientBase)
#include "tst_patientbase.moc"
