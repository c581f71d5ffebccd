// Scrambled data files and the deletion layer.
#include "common/model/delutil.h"
#include "common/model/globalvar.h"
#include "common/model/scramblefile.h"
#include "fulldisk.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

class TestScramble : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Every test function shares this one temporary folder for the whole run, so files from
    // earlier tests or data rows stay until the object is destroyed; tests either use their own
    // names or overwrite and remove what they reuse.
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private slots:
    // Runs before each test function and each data row, so every message comparison sees only what
    // the calls of that row recorded.
    void init() { LastDataError().clear(); }

    void roundTripsAnySize_data()
    {
        QTest::addColumn<int>("size");
        // The sizes sit on both sides of 155, the key length, and of 2048, where the key position
        // must carry over into the next stretch of bytes; 0 checks that an empty file still
        // round-trips.
        for (int n : {0, 1, 154, 155, 156, 2047, 2048, 2049, 4096 * 3 + 7})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }

    // Both directions invert each other, and scrambling changes the bytes.
    void roundTripsAnySize()
    {
        QFETCH(int, size);
        QByteArray data(size, Qt::Uninitialized);
        for (char &c : data)
            c = static_cast<char>(QRandomGenerator::global()->bounded(256));
        QVERIFY(writeAll(path("plain"), data));
        QVERIFY(ScrambleFile(path("plain"), path("packed"), true));
        QVERIFY(ScrambleFile(path("packed"), path("back"), false));
        QCOMPARE(readAll(path("back")), data);
        // Scrambling keeps the length, so the packed file is exactly as long as the plain one.
        QCOMPARE(readAll(path("packed")).size(), size);
        // Only sizes above 16 are required to differ from the plain bytes; the smaller rows skip
        // this check.
        if (size > 16)
            QVERIFY(readAll(path("packed")) != data);
        // Unscramble then scramble restores too.
        QVERIFY(ScrambleFile(path("plain"), path("un"), false));
        QVERIFY(ScrambleFile(path("un"), path("re"), true));
        QCOMPARE(readAll(path("re")), data);
        // In memory the same bytes come out.
        QByteArray plain;
        // The in-memory unscramble of the packed file must give the same bytes as the file-to-file
        // path.
        QVERIFY(UnscrambleToMemory(path("packed"), plain));
        QCOMPARE(plain, data);
        QByteArray bytes = data;
        // ScrambleBytes works in place and must produce exactly what ScrambleFile wrote, so the
        // file and memory paths share one key sequence.
        ScrambleBytes(bytes, true);
        QCOMPARE(bytes, readAll(path("packed")));
        ScrambleBytes(bytes, false);
        QCOMPARE(bytes, data);
        // Successful calls record no message.
        QVERIFY(LastDataError().isEmpty());
    }

    // The key position runs on across blocks: byte n always meets key byte n mod 155.
    void keyRunsAcrossBlocks()
    {
        // 2049 zero bytes reach one byte past 2048.
        const QByteArray zeros(2049, '\0');
        QVERIFY(writeAll(path("z"), zeros));
        QVERIFY(ScrambleFile(path("z"), path("zk"), true));
        const QByteArray key = readAll(path("zk"));  // scrambling zeros yields the key stream
        QCOMPARE(key.size(), 2049);
        for (int n = 0; n < key.size(); ++n)
            QCOMPARE(key[n], key[n % 155]);
        // 2048 = 13 × 155 + 33, so byte 2048 must repeat key byte 33; if the key position
        // restarted at 2048 it would repeat key byte 0 instead.
        QCOMPARE(key[2048], key[33]);
    }

    void targetIsReplacedWhole()
    {
        QVERIFY(writeAll(path("big"), QByteArray(5000, 'x')));
        QVERIFY(writeAll(path("small"), QByteArray("abc")));
        // A 3-byte source written over a 5000-byte file must truncate it; leftover old bytes would
        // leave the size at 5000.
        QVERIFY(ScrambleFile(path("small"), path("big"), true));
        QCOMPARE(readAll(path("big")).size(), 3);
    }

    void missingSourceFails()
    {
        const QString src = path("nothere.dat");
        QByteArray plain("old");
        // On failure the output buffer is emptied instead of keeping "old".
        QVERIFY(!UnscrambleToMemory(src, plain));
        QVERIFY(plain.isEmpty());
        QCOMPARE(LastDataError(), QStringLiteral("Ошибка открытия исходного файла: \"") + src + QStringLiteral("\"."));
        LastDataError().clear();
        // The message names the source path, and a failed source never creates the target.
        QVERIFY(!ScrambleFile(src, path("target.ini"), false));
        QCOMPARE(LastDataError(), QStringLiteral("Ошибка открытия исходного файла: \"") + src + QStringLiteral("\"."));
        QVERIFY(!QFile::exists(path("target.ini")));
        // A later success leaves the message as it was.
        QVERIFY(writeAll(path("ok"), "1"));
        QVERIFY(ScrambleFile(path("ok"), path("ok2"), true));
        QVERIFY(LastDataError().startsWith(QStringLiteral("Ошибка открытия исходного файла")));
    }

    void undeletableTargetFails()
    {
        QVERIFY(writeAll(path("src"), "data"));
        QVERIFY(writeAll(path("locked"), "old"));
        // With only owner read left, the existing target cannot be replaced; the call fails with
        // the target-open message and the old contents stay.
        QFile::setPermissions(path("locked"), QFileDevice::ReadOwner);
        QVERIFY(!ScrambleFile(path("src"), path("locked"), true));
        QCOMPARE(LastDataError(), QStringLiteral("Ошибка открытия конечного файла: \"") + path("locked") + QStringLiteral("\"."));
        QFile::setPermissions(path("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(readAll(path("locked")), QByteArray("old"));
    }

    // A file written onto itself, under any of its names, would be destroyed:
    // refused as a target that cannot give way, and the file stays whole.
    void sameFileIsRefused_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("same name") << QStringLiteral("self");
        // This spelling reaches "self" only because "sub" is created before the call.
        QTest::newRow("other spelling") << QStringLiteral("./sub/../self");
        QTest::newRow("hard link") << QStringLiteral("hardlink");
        QTest::newRow("symbolic link") << QStringLiteral("symlink");
    }

    void sameFileIsRefused()
    {
        QFETCH(QString, target);
        const QByteArray data(5000, 'q');
        QVERIFY(writeAll(path("self"), data));
        QDir(m_dir.path()).mkdir(QStringLiteral("sub"));
        // Earlier rows leave both links in the shared folder; removing them first lets link and
        // QFile::link succeed on every row.
        QFile::remove(path("hardlink"));
        QFile::remove(path("symlink"));
        // POSIX link returns 0 on success, giving "self" a second name for the same file.
        QCOMPARE(::link(QFile::encodeName(path("self")).constData(), QFile::encodeName(path("hardlink")).constData()), 0);
        QVERIFY(QFile::link(path("self"), path("symlink")));
        const QString t = m_dir.filePath(target);
        // Both directions are checked, and after each refusal all 5000 bytes of the file must be
        // unchanged.
        for (bool scramble : {true, false}) {
            QVERIFY(!ScrambleFile(path("self"), t, scramble));
            QCOMPARE(LastDataError(), QStringLiteral("Ошибка открытия конечного файла: \"") + t + QStringLiteral("\"."));
            QCOMPARE(readAll(path("self")), data);
        }
    }

    // On a full disk the old target stays as it was, and no half file or
    // temporary file is left.
    void fullDiskKeepsTarget()
    {
        FullDisk disk;
        REQUIRE_FULL_DISK(disk);
        const QByteArray source(6000, 's'), old(3000, 'o');
        QVERIFY(writeAll(path("six"), source));
        const QString target = disk.filePath(QStringLiteral("rubrica.dat"));
        QVERIFY(writeAll(target, old));
        // After filling, the disk cannot take the 6000-byte source, so the write fails partway.
        QVERIFY(disk.fill(4096));
        QVERIFY(!ScrambleFile(path("six"), target, true));
        // The copy message, not an open message, shows the target was opened and the failure came
        // during writing.
        QCOMPARE(LastDataError(), QStringLiteral("Ошибка копирования данных в файл: \"") + target + QStringLiteral("\"."));
        QCOMPARE(readAll(target), old);
        // The target still exists with its old bytes, so a count of one means no partial or
        // temporary file was left beside it.
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files).size(), 1);
        // Once the space is freed the same call succeeds and writes the full 6000 bytes, which
        // ties the earlier failure to lack of space.
        disk.release();
        QVERIFY(ScrambleFile(path("six"), target, true));
        QCOMPARE(readAll(target).size(), source.size());
    }

    void uncreatableTargetFails()
    {
        QVERIFY(writeAll(path("src2"), "data"));
        const QString target = path("no/such/folder/t.ini");
        QVERIFY(!ScrambleFile(path("src2"), target, true));
        // A target whose folders do not exist gives a different message from an existing target
        // that cannot be replaced.
        QCOMPARE(LastDataError(), QStringLiteral("Ошибка распаковки данных в файл: \"") + target + QStringLiteral("\"."));
    }

    void scrambledNameFollowsPlainName_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("packed");
        QTest::newRow("ini") << QStringLiteral("/d/rubrica.ini") << QStringLiteral("/d/rubrica.dat");
        QTest::newRow("rtf") << QStringLiteral("/d/helpa.rtf") << QStringLiteral("/d/helpa.dat");
        // Only the extension of the file name is changed; a dot in a folder name is left alone.
        QTest::newRow("dotted") << QStringLiteral("/d/a.b/x.ini") << QStringLiteral("/d/a.b/x.dat");
    }

    void scrambledNameFollowsPlainName()
    {
        QFETCH(QString, plain);
        QFETCH(QString, packed);
        QCOMPARE(ScrambledPathOf(plain), packed);
    }

    void shadeDelete()
    {
        // No file at all is a success.
        QVERIFY(AShadeDeleteFile(path("absent")));
        QVERIFY(writeAll(path("victim"), "secret"));
        QVERIFY(AShadeDeleteFile(path("victim")));
        QVERIFY(!QFile::exists(path("victim")));
        // Nothing is left behind in the folder.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral(".del*")}, QDir::Hidden | QDir::Files).size(), 0);
    }

    // Only a regular file with a single name is wiped: the contents of a file
    // with another hard link (a backup snapshot) stay with that other name,
    // and a pipe is removed without being opened.
    void shadeDeleteKeepsOtherNames()
    {
        const QByteArray card("[DESCRIPTION]\r\nFIO=Соколова\r\n");
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("backup")));
        QVERIFY(writeAll(path("card.ini"), card));
        // The second name is made inside backup/, so both names share one set of contents.
        QCOMPARE(::link(QFile::encodeName(path("card.ini")).constData(),
                        QFile::encodeName(path("backup/card.ini")).constData()),
                 0);
        QVERIFY(AShadeDeleteFile(path("card.ini")));
        QVERIFY(!QFile::exists(path("card.ini")));
        QCOMPARE(readAll(path("backup/card.ini")), card);
        // The last name left is wiped and removed as usual.
        QVERIFY(AShadeDeleteFile(path("backup/card.ini")));
        QVERIFY(!QFile::exists(path("backup/card.ini")));

        // Opening a FIFO for writing blocks until a reader appears, so the test would hang if
        // deletion opened it.
        QCOMPARE(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
        QVERIFY(AShadeDeleteFile(path("pipe")));
        QVERIFY(!QFileInfo::exists(path("pipe")));
    }

    // A write-protected file or folder is refused and left whole.
    void shadeDeleteRefusesProtected()
    {
        QVERIFY(writeAll(path("ro"), "keep"));
        QFile::setPermissions(path("ro"), QFileDevice::ReadOwner);
        // The file is refused and keeps its contents, even though the folder still allows
        // unlinking it.
        QVERIFY(!AShadeDeleteFile(path("ro")));
        QCOMPARE(readAll(path("ro")), QByteArray("keep"));
        QFile::setPermissions(path("ro"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("rodir")));
        QVERIFY(writeAll(path("rodir/f"), "keep"));
        // Without write permission on the folder, the name inside it cannot be removed, so the
        // call must fail before touching the contents.
        QFile::setPermissions(path("rodir"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QVERIFY(!AShadeDeleteFile(path("rodir/f")));
        // Write permission is restored so that the temporary folder can remove rodir/f when it is
        // cleaned up.
        QFile::setPermissions(path("rodir"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(readAll(path("rodir/f")), QByteArray("keep"));
    }

    void deleteDirReq()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("tree/a/b")));
        QVERIFY(writeAll(path("tree/1.ini"), "1"));
        QVERIFY(writeAll(path("tree/a/b/2.dat"), "2"));
        // The path ends in a slash; the call must remove the nested files, the subfolders and the
        // top folder itself.
        QVERIFY(ADeleteDirReq(path("tree") + u'/'));
        QVERIFY(!QFileInfo::exists(path("tree")));
    }
};

// Builds a main without a GUI application object; nothing in these tests needs widgets.
QTEST_GUILESS_MAIN(TestScramble)
#include "tst_scramble.moc"
