// Files, folders, documents, programs, grids and edit-field filtering.
#include "common/model/fileutil.h"
#include "common/model/globalvar.h"
#include "common/model/shellutil.h"
#include "common/model/systemerror.h"
#include "common/model/tempfolder.h"
#include "common/ui/gridutil.h"
#include "common/ui/richtextutil.h"
#include "recordingsink.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

// Each private slot is one test, and each slot ending in _data fills the rows its namesake reads
// with QFETCH. m_tmpBase lasts for the whole run and is what privateTempFolder sets TMPDIR to, so
// every row of that test works inside the same base folder.
class TestCommonUtil : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmpBase;  // the system temp folder of privateTempFolder

private slots:
    // The per-user temp folder (plain texts, lock files) is used only when it
    // is a folder of ours that nobody else may enter; otherwise the run gets
    // a fresh private folder and the foreign one is left alone.
    // The common reasons of the system read in Russian wherever our messages
    // append them; the rest come as the system words them.
    void systemReasons_data()
    {
        // Each row pairs an errno value with the Russian text expected both from the number itself
        // and from the system's own strerror wording of it.
        QTest::addColumn<int>("errnum");
        QTest::addColumn<QString>("russian");
        QTest::newRow("not found") << ENOENT << QStringLiteral("файл или папка не найдены");
        QTest::newRow("access") << EACCES << QStringLiteral("доступ запрещён");
        QTest::newRow("disk full") << ENOSPC << QStringLiteral("на диске нет места");
        QTest::newRow("read-only") << EROFS << QStringLiteral("файловая система доступна только для чтения");
        QTest::newRow("is a folder") << EISDIR << QStringLiteral("это папка, а не файл");
        QTest::newRow("not a folder") << ENOTDIR << QStringLiteral("часть пути не является папкой");
        QTest::newRow("exists") << EEXIST << QStringLiteral("файл уже существует");
        QTest::newRow("i/o") << EIO << QStringLiteral("ошибка ввода-вывода");
        QTest::newRow("long name") << ENAMETOOLONG << QStringLiteral("слишком длинное имя файла");
        // EXDEV has no Russian text, so the expected result is strerror's wording passed through
        // unchanged.
        QTest::newRow("other") << EXDEV << QString::fromLocal8Bit(std::strerror(EXDEV));
    }
    void systemReasons()
    {
        QFETCH(int, errnum);
        QFETCH(QString, russian);
        QCOMPARE(SystemErrorText(errnum), russian);
        // The English text comes from the same strerror call a library would use, so the lookup is
        // tested on the system's exact words.
        const QString english = QString::fromLocal8Bit(std::strerror(errnum));
        QCOMPARE(RussianSystemReason(english), russian);
        // A library's "what: why" keeps its beginning.
        QCOMPARE(RussianSystemReason(QStringLiteral("Can't open file: ") + english),
                 QStringLiteral("Can't open file: ") + russian);
    }
    void fileReasons()
    {
        // Opening a folder for reading fails, and FileErrorText must give the EISDIR words, so it
        // reads the reason from the failed QFile.
        QTemporaryDir dir;
        QFile folder(dir.path());
        QVERIFY(!folder.open(QIODevice::ReadOnly));
        QCOMPARE(FileErrorText(folder), SystemErrorText(EISDIR));
        // A path under a subfolder that does not exist fails with ENOENT.
        QFile missing(dir.filePath(QStringLiteral("нет/файла")));
        QVERIFY(!missing.open(QIODevice::ReadOnly));
        QCOMPARE(FileErrorText(missing), SystemErrorText(ENOENT));
    }

    void privateTempFolder_data()
    {
        // kind picks how the per-user folder is prepared before TempDirectory looks at it; usual
        // says whether that very path must come back.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("usual");
        QTest::newRow("absent: made private") << QStringLiteral("absent") << true;
        QTest::newRow("ours and private") << QStringLiteral("private") << true;
        QTest::newRow("open to everybody") << QStringLiteral("open") << false;
        QTest::newRow("open to the group") << QStringLiteral("group") << false;
        QTest::newRow("a link to a private folder") << QStringLiteral("link") << false;
        QTest::newRow("a plain file") << QStringLiteral("file") << false;
        QTest::newRow("another user's") << QStringLiteral("owner") << false;
    }

    void privateTempFolder()
    {
        QFETCH(QString, kind);
        QFETCH(bool, usual);
        // The name carries the real uid, matching the per-user folder TempDirectory looks for
        // under TMPDIR.
        const QString path = m_tmpBase.filePath(QStringLiteral("ruzuzavidev-") + QString::number(::getuid()));
        // Both removals are needed because an earlier row may have left a folder, a link or a
        // plain file at this path.
        QDir(path).removeRecursively();
        QFile::remove(path);
        const QByteArray name = QFile::encodeName(path);
        if (kind == QLatin1String("private") || kind == QLatin1String("owner")) {
            QCOMPARE(::mkdir(name.constData(), 0700), 0);
        } else if (kind == QLatin1String("open") || kind == QLatin1String("group")) {
            QCOMPARE(::mkdir(name.constData(), 0700), 0);
            // 0777 lets everybody write and 0750 lets the group enter; either must make
            // TempDirectory pass the folder by.
            QCOMPARE(::chmod(name.constData(), kind == QLatin1String("open") ? 0777 : 0750), 0);
        } else if (kind == QLatin1String("link")) {
            const QByteArray target = QFile::encodeName(m_tmpBase.filePath(QStringLiteral("elsewhere")));
            ::mkdir(target.constData(), 0700);
            // The link points at a private folder, so only its being a link can cause the refusal.
            QCOMPARE(::symlink(target.constData(), name.constData()), 0);
        } else if (kind == QLatin1String("file")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Handing the folder to another uid needs root; without root, or if chown fails, the row
        // is skipped rather than run as a plain private folder.
        if (kind == QLatin1String("owner") && (::geteuid() != 0 || ::chown(name.constData(), 65534, 65534) != 0))
            QSKIP("handing a folder to another user needs root");

        const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
        const QByteArray oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_tmpBase.path()));
        const QString got = TempDirectory();
        // The second call must give the same folder, not make another fresh one.
        const QString again = TempDirectory();
        // TMPDIR is put back before any check, so a failing row does not leave later tests
        // pointing at the test folder.
        if (hadTmp)
            qputenv("TMPDIR", oldTmp);
        else
            qunsetenv("TMPDIR");
        // The usual kinds get exactly the per-user path; the others get a different private folder
        // that is still under the base.
        QCOMPARE(got == path, usual);
        QVERIFY2(IsPrivateFolder(got), qPrintable(got));
        QVERIFY(got.startsWith(m_tmpBase.path() + u'/'));
        QCOMPARE(again, got);
        // The foreign folder keeps its write-for-others bit: it is left as found.
        if (kind == QLatin1String("open"))
            QCOMPARE(QFileInfo(path).permissions() & QFileDevice::WriteOther, QFileDevice::WriteOther);
    }

    void listFilesAndPaths()
    {
        QTemporaryDir dir;
        for (const char *name : {"b.ini", "A.INI", "c.dat"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub.ini")));
        // The pattern matches A.INI regardless of case and also matches the folder sub.ini, while
        // c.dat is left out.
        QCOMPARE(ListFiles(dir.path(), QStringLiteral("*.ini")),
                 QStringList({QStringLiteral("A.INI"), QStringLiteral("b.ini"), QStringLiteral("sub.ini")}));
        // A folder that does not exist gives an empty list.
        QCOMPARE(ListFiles(dir.filePath(QStringLiteral("none")), QStringLiteral("*")), QStringList());

        // Both trailing slashes go; AddTrailingBackslash adds one only when it is missing and
        // leaves an empty path empty.
        QCOMPARE(StripTrailingBackslashes(QStringLiteral("/a/b//")), QStringLiteral("/a/b"));
        QCOMPARE(AddTrailingBackslash(QStringLiteral("/a/b")), QStringLiteral("/a/b/"));
        QCOMPARE(AddTrailingBackslash(QStringLiteral("/a/b/")), QStringLiteral("/a/b/"));
        QCOMPARE(AddTrailingBackslash(QString()), QString());
        // Only a real file counts: a folder of that name and a missing path both give false.
        QVERIFY(FileExistsQuiet(dir.filePath(QStringLiteral("c.dat"))));
        QVERIFY(!FileExistsQuiet(dir.filePath(QStringLiteral("sub.ini"))));
        QVERIFY(!FileExistsQuiet(dir.filePath(QStringLiteral("gone"))));
    }

    void handbookPaths()
    {
        // With true, SectionFolder puts the HandbookData setting in front of the section's folder;
        // with false it gives the name alone, and section 7 gives nothing.
        GlobalVar().Settings[SettingsSlot::HandbookData] = QStringLiteral("/prog/Data");
        QCOMPARE(SectionFolder(3, false), QStringLiteral("Литература"));
        QCOMPARE(SectionFolder(6, true), QStringLiteral("/prog/Data/Избранное"));
        QCOMPARE(SectionFolder(7, true), QString());

        QStandardItemModel model;
        auto *a = new QStandardItem(QStringLiteral("Глава"));
        auto *b = new QStandardItem(QStringLiteral("Раздел"));
        auto *c = new QStandardItem(QStringLiteral("Статья"));
        auto *d = new QStandardItem(QStringLiteral("Абзац"));
        model.appendRow(a);
        a->appendRow(b);
        b->appendRow(c);
        c->appendRow(d);
        // The second argument picks the prefix: 5 gives "Lect", 2 an empty one, 3 "MedG".
        QCOMPARE(TreePathText(a->index(), 5), QStringLiteral("Lect->Глава"));
        QCOMPARE(TreePathText(a->index(), 2), QStringLiteral("->Глава"));
        QCOMPARE(TreePathText(c->index(), 3), QStringLiteral("MedG->Глава->Раздел->Статья"));
        // At most two ancestors.
        QCOMPARE(TreePathText(d->index(), 4, true), QStringLiteral("Раздел->Статья->Абзац"));
        // An invalid index gives an empty text.
        QCOMPARE(TreePathText(QModelIndex(), 3), QString());
    }

    void openDocument()
    {
        RecordingSink sink;
        QTemporaryDir dir;
        const QString doc = dir.filePath(QStringLiteral("card.rtf"));
        QFile(doc).open(QIODevice::WriteOnly);
        QList<QUrl> opened;
        bool succeed = true;
        // The opener launches nothing; it records every URL it is handed and returns succeed.
        SetDocumentOpener([&](const QUrl &u) {
            opened << u;
            return succeed;
        });

        // A local path reaches the opener as a file URL, a web address is accepted too, and
        // neither shows a message.
        QCOMPARE(OpenDocument(nullptr, doc), ShellOpenOk);
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(doc)});
        QCOMPARE(OpenDocument(nullptr, QStringLiteral("https://example.org/a")), ShellOpenOk);
        QVERIFY(sink.entries.isEmpty());

        const QString missing = dir.filePath(QStringLiteral("none.rtf"));
        // A missing file returns 2 with the path and the reason in a "Запуск" message; a path
        // whose folder is missing returns 3.
        QCOMPARE(OpenDocument(nullptr, missing), 2);
        QCOMPARE(sink.entries.last().caption, QStringLiteral("Запуск"));
        QCOMPARE(sink.entries.last().text, missing + QStringLiteral("\rThe specified file was not found."));
        QCOMPARE(OpenDocument(nullptr, dir.filePath(QStringLiteral("no/where.rtf"))), 3);

        succeed = false;
        // When the opener refuses, the result is 31 with the no-associated-application text.
        QCOMPARE(OpenDocument(nullptr, doc), 31);
        QCOMPARE(sink.entries.last().text,
                 doc + QStringLiteral("\rThere is no application associated with the given filename extension."));
        // Three calls in all (the document twice, the web address once): the missing paths stop
        // before the opener.
        QCOMPARE(opened.size(), 3);
        // The opener is reset so later code uses the default one.
        SetDocumentOpener(nullptr);
    }

    void runProgram()
    {
        QTemporaryDir dir;
        // The blank in the source name checks that quoting keeps each argument whole.
        const QString src = dir.filePath(QStringLiteral("два слова.txt"));
        const QString dst = dir.filePath(QStringLiteral("копия.txt"));
        QFile f(src);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        // Quoted arguments with blanks reach the program whole; with wait the copy exists on return.
        QVERIFY(RunProgram(QStringLiteral("/bin/cp"), u'"' + src + QStringLiteral("\" \"") + dst + u'"', false, true));
        QVERIFY(QFile::exists(dst));
        // An empty program name and a missing program both fail, whether the call waits or not.
        QVERIFY(!RunProgram(QString(), QString(), false, true));
        QVERIFY(!RunProgram(dir.filePath(QStringLiteral("missing")), QString(), false, true));
        QVERIFY(!RunProgram(dir.filePath(QStringLiteral("missing")), QString(), false, false));
    }

    void grids()
    {
        QTableWidget grid(5, 3);
        SetGridFixedRows(&grid, 1);
        grid.setItem(0, 0, new QTableWidgetItem(QStringLiteral("Заголовок")));
        grid.setItem(3, 2, new QTableWidgetItem(QStringLiteral("x")));
        // With one fixed row, ResetGrid with 0 leaves two rows (the fixed row and one empty one)
        // and clears every cell, the heading included; with 4 it gives five rows.
        ResetGrid(&grid, 0);
        QCOMPARE(grid.rowCount(), 2);
        QVERIFY(!grid.item(0, 0));
        GridSelectRow(&grid, 1);
        // A selected row that holds no item reports -1; once row 1 has an item it reports 1.
        QCOMPARE(GridSelectedRow(&grid), -1);
        grid.setItem(1, 0, new QTableWidgetItem(QStringLiteral("Иванов")));
        QCOMPARE(GridSelectedRow(&grid), 1);
        ResetGrid(&grid, 4);
        QCOMPARE(grid.rowCount(), 5);
        GridSelectRow(&grid, 3);
        QCOMPARE(GridSelectedRow(&grid), 3);
    }

    void filterControlText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("newCaret");
        // Characters outside the allowed set are removed and the caret moves back by those before
        // it: in "1a2b3" with the caret at 4, a and b go and 4 becomes 2.
        QTest::newRow("before caret") << QStringLiteral("1a2b3") << 4 << QStringLiteral("123") << 2;
        // A character removed after the caret leaves the caret where it was.
        QTest::newRow("after caret") << QStringLiteral("12x") << 1 << QStringLiteral("12") << 1;
        QTest::newRow("all bad") << QStringLiteral("ab") << 2 << QString() << 0;
        QTest::newRow("nothing to do") << QStringLiteral("42") << 1 << QStringLiteral("42") << 1;
    }

    void filterControlText()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, kept);
        QFETCH(int, newCaret);
        QLineEdit edit(text);
        edit.setCursorPosition(caret);
        // The return value is the number of characters removed, here the drop in length.
        QCOMPARE(FilterControlText(&edit, QStringLiteral("0123456789")), int(text.size() - kept.size()));
        QCOMPARE(edit.text(), kept);
        QCOMPARE(edit.cursorPosition(), newCaret);
    }

    void selectionColour()
    {
        QTextEdit edit;
        edit.setPlainText(QStringLiteral("Избранное место"));
        QTextCursor c = edit.textCursor();
        c.setPosition(0);
        // The selection covers the first nine characters, the word Избранное.
        c.setPosition(9, QTextCursor::KeepAnchor);
        edit.setTextCursor(c);
        // With no colour set, the selection has no background and the query gives an invalid
        // QColor.
        QVERIFY(!GetSelectionBackColor(&edit).isValid());
        SetSelectionBackColor(&edit, QColor(255, 255, 0));
        QCOMPARE(GetSelectionBackColor(&edit), QColor(255, 255, 0));
        // A cursor moved to 12 with no anchor selects nothing in unmarked text, and the query is
        // invalid again.
        c.setPosition(12);
        edit.setTextCursor(c);
        QVERIFY(!GetSelectionBackColor(&edit).isValid());
    }
};

// QTEST_MAIN makes the application object the widget tests need and runs every slot in declaration
// order.
QTEST_MAIN(TestCommonUtil)
#include "tst_commonutil.moc"
