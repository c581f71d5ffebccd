// The handbook's data files: the catalogue grammar, pruning, the favourites
// and bookmarks files, tree paths, the start-up load and the viewer's rules.
#include "handbookfixture.h"
#include "recordingsink.h"

#include "handbook/model/handbookcontent.h"
#include "handbook/model/handbookdata.h"

#include "common/model/fileutil.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Every node of the four content trees, pre-order: "kind level caption|link|article|cd|sound|icon".
QStringList dump(THandbookData &d, std::initializer_list<int> kinds = {2, 3, 4, 5})
{
    // Walks each tree in pre-order, starting from nextNode(nullptr). Each node becomes "kind level
    // caption|link|article|cd|sound|icon".
    QStringList out;
    for (int kind : kinds) {
        // In the grammar rows, ATLAS fills tree 2, MED tree 3, MEDA tree 4 and LECT tree 5; tree 6
        // holds the favourites.
        const THandbookTree &t = *d.tree(kind);
        for (const THandbookTree::Node *n = t.nextNode(nullptr); n; n = t.nextNode(n))
            out << QStringLiteral("%1 %2 ").arg(kind).arg(THandbookTree::levelOf(n)) + n->item.Caption + u'|'
                       + n->item.Link + u'|' + n->item.Article + u'|' + n->item.CD + u'|' + n->item.Sound + u'|'
                       + QString::number(n->icon);
    }
    return out;
}

QByteArray catalogue(const QStringList &body)
{
    // Adds the SETTINGS section with a FORMAT key, which formatIsRequired shows LoadCatalogue
    // requires.
    return crlf(QStringList{u"[SETTINGS]"_s, u"FORMAT=1"_s} + body);
}

} // namespace

// Pure data tests. Each test that checks messages makes its own RecordingSink and reads what was
// reported while it lived.
class TestKalvorCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void grammar_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("nodes");
        // MED fills tree 3 even when no MEDA section follows. Missing fields are empty, and a
        // missing icon is -1.
        QTest::newRow("MED without MEDA")
            << QStringList{u"[MED]"_s, u"[1.]"_s, u"CAPTION=Глава"_s, u"LINK=\\Литература\\a.htm"_s, u"ARTICLE=A1"_s}
            << QStringList{u"3 1 Глава|\\Литература\\a.htm|A1|||-1"_s};
        // The level is the number of dots in the header, whatever stands between them: "[x.y.z.]"
        // is level 3, under B.
        QTest::newRow("levels by dots anywhere")
            << QStringList{u"[ATLAS]"_s, u"[1.]"_s, u"CAPTION=A"_s, u"[1.2.]"_s, u"CAPTION=B"_s, u"[x.y.z.]"_s,
                           u"CAPTION=C"_s, u"[2.]"_s, u"CAPTION=D"_s, u"[2.1.]"_s, u"CAPTION=E"_s}
            << QStringList{u"2 1 A|||||-1"_s, u"2 2 B|||||-1"_s, u"2 3 C|||||-1"_s, u"2 1 D|||||-1"_s, u"2 2 E|||||-1"_s};
        // A header with no dot, or with four dots, creates no node. Its keys are dropped with it,
        // so CD=нет does not reach A.
        QTest::newRow("no dot and four dots create nothing")
            << QStringList{u"[LECT]"_s, u"[1]"_s, u"CAPTION=нет"_s, u"[1.]"_s, u"CAPTION=A"_s, u"[1.1.1.1.]"_s,
                           u"CAPTION=нет"_s, u"CD=нет"_s}
            << QStringList{u"5 1 A|||||-1"_s};
        // Only upper-case keys at the start of a line count. "caption=", " ICON=3" and a bare
        // "CAPTION" are ignored. The value is everything after the first "=" ("a=b"), and the
        // later LINK and CAPTION replace the earlier ones. COLOR is unknown and ignored.
        QTest::newRow("every key, later value wins, unknown ignored")
            << QStringList{u"[LECT]"_s, u"[1.]"_s, u"CAPTION=a=b"_s, u"LINK=\\x"_s, u"LINK=\\Семинары\\l.htm"_s,
                           u"CD=Диск"_s, u"SOUND=1.mp3\\n2.mp3"_s, u"ICON=12"_s, u"COLOR=red"_s, u"caption=нет"_s,
                           u"CAPTION"_s, u"CAPTION=итог"_s, u" ICON=3"_s}
            << QStringList{u"5 1 итог|\\Семинары\\l.htm||Диск|1.mp3\\n2.mp3|12"_s};
        // An ICON that is not a number, or is empty, gives -1.
        QTest::newRow("icon not a number")
            << QStringList{u"[ATLAS]"_s, u"[1.]"_s, u"ICON=abc"_s, u"[2.]"_s, u"ICON=7"_s, u"[3.]"_s, u"ICON="_s}
            << QStringList{u"2 1 |||||-1"_s, u"2 1 |||||7"_s, u"2 1 |||||-1"_s};
        // Headers before any tree section, or inside SETTINGS, are dropped together with their
        // keys; only A under MEDA is kept.
        QTest::newRow("headers outside a tree section are ignored with their keys")
            << QStringList{u"[1.]"_s, u"CAPTION=до раздела"_s, u"[SETTINGS]"_s, u"[2.]"_s, u"CAPTION=настройки"_s,
                           u"[MEDA]"_s, u"[1.]"_s, u"CAPTION=A"_s}
            << QStringList{u"4 1 A|||||-1"_s};
        // "[meda]" and "[MEDA] " (with a trailing space) open no section and carry no dot, so B
        // and C land on no node and tree 4 stays empty.
        QTest::newRow("section lines are case-sensitive whole lines")
            << QStringList{u"[MED]"_s, u"[1.]"_s, u"CAPTION=A"_s, u"[meda]"_s, u"CAPTION=B"_s, u"[MEDA] "_s,
                           u"CAPTION=C"_s}
            << QStringList{u"3 1 A|||||-1"_s};
        // [1.1.] as the first header of a tree becomes a top-level node, and [1.1.1.] then nests
        // under it at level 2. Each new section starts again at the top.
        QTest::newRow("a deeper header first goes to the top of the current tree")
            << QStringList{u"[MED]"_s, u"[1.]"_s, u"CAPTION=A"_s, u"[1.1.]"_s, u"CAPTION=B"_s, u"[MEDA]"_s,
                           u"[1.1.]"_s, u"CAPTION=C"_s, u"[1.1.1.]"_s, u"CAPTION=D"_s, u"[LECT]"_s, u"[1.1.1.]"_s,
                           u"CAPTION=E"_s}
            << QStringList{u"3 1 A|||||-1"_s, u"3 2 B|||||-1"_s, u"4 1 C|||||-1"_s, u"4 2 D|||||-1"_s,
                           u"5 1 E|||||-1"_s};
        // Skipping from level 1 to level 3 puts B at the top instead of nesting it.
        QTest::newRow("level 3 right after level 1 goes to the top")
            << QStringList{u"[ATLAS]"_s, u"[1.]"_s, u"CAPTION=A"_s, u"[1.1.1.]"_s, u"CAPTION=B"_s}
            << QStringList{u"2 1 A|||||-1"_s, u"2 1 B|||||-1"_s};
        // Only UNUSED exactly "1" excludes an item, and its whole subtree goes with it. A and A1
        // go; B stays (0); B1 and B11 go; B2 stays ("да"); B21 goes; C stays, since "1 " has a
        // trailing space.
        QTest::newRow("excluded items go with their subtrees")
            << QStringList{u"[ATLAS]"_s, u"[1.]"_s, u"CAPTION=A"_s, u"UNUSED=1"_s, u"[1.1.]"_s, u"CAPTION=A1"_s,
                           u"[2.]"_s, u"CAPTION=B"_s, u"UNUSED=0"_s, u"[2.1.]"_s, u"CAPTION=B1"_s, u"UNUSED=1"_s,
                           u"[2.1.1.]"_s, u"CAPTION=B11"_s, u"[2.2.]"_s, u"CAPTION=B2"_s, u"UNUSED=да"_s,
                           u"[2.2.1.]"_s, u"CAPTION=B21"_s, u"UNUSED=1"_s, u"[3.]"_s, u"CAPTION=C"_s, u"UNUSED=1 "_s}
            << QStringList{u"2 1 B|||||-1"_s, u"2 2 B2|||||-1"_s, u"2 1 C|||||-1"_s};
    }

    void grammar()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, nodes);
        RecordingSink sink;
        THandbookData d;
        QVERIFY(d.LoadCatalogue(catalogue(lines)));
        // Exclusion happens in this separate step, after the load.
        d.PruneExcludedNodes();
        QCOMPARE(dump(d), nodes);
        // A well-formed catalogue reports nothing.
        QVERIFY(sink.entries.isEmpty());
    }

    void formatIsRequired_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("loads");
        // The FORMAT key must be present and non-empty inside SETTINGS. The section and key match
        // in any letter case, spaces are trimmed, any value such as "x" is accepted, and lone CR
        // line ends are read.
        QTest::newRow("missing") << QByteArray("[SETTINGS]\r\nTITLE=x\r\n") << false;
        QTest::newRow("empty") << QByteArray("[SETTINGS]\r\nFORMAT=\r\n") << false;
        QTest::newRow("in another section") << QByteArray("[OTHER]\r\nFORMAT=1\r\n[SETTINGS]\r\n") << false;
        QTest::newRow("any letter case") << QByteArray("[settings]\r\n format = 2 \r\n") << true;
        QTest::newRow("lone CR line ends") << QByteArray("[SETTINGS]\rFORMAT=x\r") << true;
    }

    void formatIsRequired()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, loads);
        RecordingSink sink;
        THandbookData d;
        // A refused load fills no tree and shows "Старый формат данных." once.
        QCOMPARE(d.LoadCatalogue(head + "[ATLAS]\r\n[1.]\r\nCAPTION=A\r\n"), loads);
        QCOMPARE(d.Atlas().nodeCount(), loads ? 1 : 0);
        QCOMPARE(sink.texts(), loads ? QStringList() : QStringList{u"Старый формат данных."_s});
    }

    void favouritesRoundTrip()
    {
        THandbookData d;
        THandbookTree &f = d.Fav();
        // addNode takes the parent, the item fields and the icon. A null parent makes a top-level
        // node.
        auto *group = f.addNode(nullptr, {u"A->B"_s, QString(), u"MedG->A->B"_s, {}, {}, {}}, 25);
        f.addNode(group, {u"Первый"_s, u"\\Избранное\\0123456789.txt"_s, u"MedG->A->B"_s, {}, {}, {}}, 16);
        f.addNode(group, {u"Второй\r\n[FAV9.]"_s, u"\\Избранное\\1111111111.txt"_s, u"MedG->A->B"_s, {}, {}, {}}, 16);
        const QByteArray written = d.SerializeFavourites();
        // Headers give each node's child index path from 0 ("FAV0.1."). Keys are written in the
        // order CAPTION, ARTICLE, LINK, ICON. The CR and LF in the second caption each become a
        // space, so it stays on its one line.
        QCOMPARE(written, crlf({u"[FAV]"_s, u"[FAV0.]"_s, u"CAPTION=A->B"_s, u"ARTICLE=MedG->A->B"_s, u"LINK="_s,
                                u"ICON=25"_s, u"[FAV0.0.]"_s, u"CAPTION=Первый"_s, u"ARTICLE=MedG->A->B"_s,
                                u"LINK=\\Избранное\\0123456789.txt"_s, u"ICON=16"_s, u"[FAV0.1.]"_s,
                                u"CAPTION=Второй  [FAV9.]"_s, u"ARTICLE=MedG->A->B"_s,
                                u"LINK=\\Избранное\\1111111111.txt"_s, u"ICON=16"_s}));
        THandbookData back;
        back.ParseFavourites(written);
        QCOMPARE(dump(back, {6}), QStringList({u"6 1 A->B||MedG->A->B|||25"_s,
                                               u"6 2 Первый|\\Избранное\\0123456789.txt|MedG->A->B|||16"_s,
                                               u"6 2 Второй  [FAV9.]|\\Избранное\\1111111111.txt|MedG->A->B|||16"_s}));
        // Deeper paths and headers before "[FAV]".
        back.ParseFavourites(crlf({u"[FAV0.]"_s, u"CAPTION=до"_s, u"[FAV]"_s, u"[FAV0.]"_s, u"CAPTION=A"_s,
                                   u"[FAV0.0.]"_s, u"CAPTION=B"_s, u"[FAV0.0.0.]"_s, u"CAPTION=C"_s, u"CD=нет"_s}));
        QCOMPARE(dump(back, {6}), QStringList({u"6 1 A|||||-1"_s, u"6 2 B|||||-1"_s, u"6 3 C|||||-1"_s}));
        // Missing values are still written: ARTICLE and LINK empty, ICON as -1.
        QCOMPARE(back.SerializeFavourites(),
                 crlf({u"[FAV]"_s, u"[FAV0.]"_s, u"CAPTION=A"_s, u"ARTICLE="_s, u"LINK="_s, u"ICON=-1"_s,
                       u"[FAV0.0.]"_s, u"CAPTION=B"_s, u"ARTICLE="_s, u"LINK="_s, u"ICON=-1"_s, u"[FAV0.0.0.]"_s,
                       u"CAPTION=C"_s, u"ARTICLE="_s, u"LINK="_s, u"ICON=-1"_s}));
    }

    void bookmarksRoundTrip()
    {
        THandbookData d;
        d.Bookmarks() = {{u"Первая"_s, u"MedG->A"_s, u"1"_s}, {u"Вторая"_s, u"MedA->B->C"_s, u"120"_s},
                         {u"Третья"_s, u"Lect->D"_s, u"7"_s}};
        const QByteArray written = d.SerializeBookmarks();
        // Each bookmark gets a numbered header, with its path written as ARTICLE and its position
        // as LINK.
        QCOMPARE(written, crlf({u"[BOOKMARK]"_s, u"[BOOKMARK0.]"_s, u"CAPTION=Первая"_s, u"ARTICLE=MedG->A"_s,
                                u"LINK=1"_s, u"[BOOKMARK1.]"_s, u"CAPTION=Вторая"_s, u"ARTICLE=MedA->B->C"_s,
                                u"LINK=120"_s, u"[BOOKMARK2.]"_s, u"CAPTION=Третья"_s, u"ARTICLE=Lect->D"_s,
                                u"LINK=7"_s}));
        THandbookData back;
        // A key before any header is ignored. The trailing "[x]" header still counts as a fourth
        // bookmark with empty fields, and its OTHER key is ignored.
        back.ParseBookmarks(u"CAPTION=до заголовка\r\n"_s.toUtf8() + written + "[x]\r\nOTHER=1\r\n");
        QCOMPARE(back.Bookmarks().size(), 4);
        QCOMPARE(back.Bookmarks()[1].Caption, u"Вторая"_s);
        QCOMPARE(back.Bookmarks()[1].Path, u"MedA->B->C"_s);
        QCOMPARE(back.Bookmarks()[1].Position, u"120"_s);
        QCOMPARE(back.Bookmarks()[3].Caption, QString());
    }

    void treePathText()
    {
        RecordingSink sink;
        THandbookData d;
        QVERIFY(d.LoadCatalogue(catalogue({u"[LECT]"_s, u"[1.]"_s, u"CAPTION=A"_s, u"[MED]"_s, u"[1.]"_s,
                                           u"CAPTION=A"_s, u"[1.1.]"_s, u"CAPTION=B"_s, u"[1.1.1.]"_s,
                                           u"CAPTION=C"_s, u"[ATLAS]"_s, u"[1.]"_s, u"CAPTION=A"_s})));
        const auto top = [&](int kind) { return d.tree(kind)->index(0, 0); };
        // The path begins with the tree's prefix: Lect for tree 5, an empty prefix for tree 2
        // (hence "->A"), and MedG for tree 3. Passing true drops the prefix and its arrow.
        QCOMPARE(TreePathText(top(5), 5), u"Lect->A"_s);
        QCOMPARE(TreePathText(top(2), 2), u"->A"_s);
        const QModelIndex c = d.MedG().index(0, 0, d.MedG().index(0, 0, top(3)));
        QCOMPARE(TreePathText(c, 3), u"MedG->A->B->C"_s);
        QCOMPARE(TreePathText(c, 3, true), u"A->B->C"_s);
    }

    void startUpLoad()
    {
        QTemporaryDir dir;
        RecordingSink sink;
        {
            // Without a catalogue, the bookmarks file present here is not read and nothing is
            // reported.
            THandbookData d;  // no catalogue: nothing, quietly
            QVERIFY(writeBytes(dir.filePath(u"settings3.ini"_s), crlf({u"[BOOKMARK0.]"_s, u"CAPTION=x"_s})));
            QCOMPARE(d.LoadHandbookData(dir.path()), THandbookData::LoadResult::NoCatalogue);
            QVERIFY(d.Bookmarks().isEmpty());
            QVERIFY(sink.entries.isEmpty());
        }
        {
            // Old format: no content trees, favourites and bookmarks still load.
            QVERIFY(writeScrambled(dir.filePath(u"settings.dat"_s), crlf({u"[ATLAS]"_s, u"[1.]"_s})));
            QVERIFY(writeBytes(dir.filePath(u"settings2.ini"_s), crlf({u"[FAV]"_s, u"[FAV0.]"_s, u"CAPTION=F"_s})));
            THandbookData d;
            QCOMPARE(d.LoadHandbookData(dir.path()), THandbookData::LoadResult::Loaded);
            QVERIFY(d.Atlas().isEmpty());
            QCOMPARE(d.Fav().nodeCount(), 1);
            QCOMPARE(d.Bookmarks().size(), 1);
            QCOMPARE(sink.texts(), QStringList{u"Старый формат данных."_s});
        }
        {
            // The catalogue is read in memory: no plain copy beside it.
            QVERIFY(writeScrambled(dir.filePath(u"settings.dat"_s),
                                   catalogue({u"[ATLAS]"_s, u"[1.]"_s, u"CAPTION=A"_s, u"UNUSED=1"_s, u"[2.]"_s})));
            THandbookData d;
            QCOMPARE(d.LoadHandbookData(dir.path()), THandbookData::LoadResult::Loaded);
            // The UNUSED=1 item is pruned during the start-up load, leaving only [2.].
            QCOMPARE(d.Atlas().nodeCount(), 1);  // pruned
            QVERIFY(!QFile::exists(dir.filePath(u"settings.ini"_s)));
        }
        {
            // A catalogue that cannot be read ends the program.
            QFile::remove(dir.filePath(u"settings.dat"_s));
            // A folder at the catalogue's path makes it unreadable, which gives the
            // write-protected-disk message.
            QVERIFY(QDir(dir.path()).mkdir(u"settings.dat"_s));
            sink.clear();
            THandbookData d;
            QCOMPARE(d.LoadHandbookData(dir.path()), THandbookData::LoadResult::Unreadable);
            QCOMPARE(sink.texts(), QStringList{u"Попытка запустить программу с диска, защищенном от записи."_s});
        }
    }

    // A favourites or bookmarks file as a text editor may leave it: with the
    // UTF-8 byte-order mark it reads as UTF-8; a file that is not one of
    // them loads nothing and is never written over (its entries would go).
    void foreignFavouritesAndBookmarks_data()
    {
        // The favourites file must begin with "[FAV]" exactly, in capitals; a UTF-8 byte-order
        // mark before it is accepted. A file holding only a line break reads as empty. A refused
        // file makes the load return false, turns saving off with an error, and leaves the bytes
        // untouched.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("first");  // caption of the first node or bookmark, when readable
        const QByteArray bom("\xEF\xBB\xBF");
        QTest::newRow("favourites in UTF-8 with the mark")
            << u"settings2.ini"_s
            << bom + u"[FAV]\r\n[FAV0.]\r\nCAPTION=Психика\r\n[FAV0.0.]\r\nCAPTION=Жжение ладоней\r\n"_s.toUtf8()
            << true << u"Психика"_s;
        QTest::newRow("favourites with another first line")
            << u"settings2.ini"_s << crlf({u"[Избранное]"_s, u"[FAV0.]"_s, u"CAPTION=Группа"_s}) << false << QString();
        QTest::newRow("favourites with [fav] in small letters")
            << u"settings2.ini"_s << crlf({u"[fav]"_s, u"[FAV0.]"_s, u"CAPTION=Группа"_s}) << false << QString();
        QTest::newRow("favourites: empty file")
            << u"settings2.ini"_s << QByteArray("\r\n") << true << QString();
        QTest::newRow("bookmarks in UTF-8 with the mark")
            << u"settings3.ini"_s
            << bom + u"[BOOKMARK]\r\n[BOOKMARK0.]\r\nCAPTION=Сера\r\nARTICLE=MedG->Сера\r\nLINK=5\r\n"_s.toUtf8()
            << true << u"Сера"_s;
        QTest::newRow("bookmarks: text of something else")
            << u"settings3.ini"_s << crlf({u"Это не закладки."_s, u"CAPTION=x"_s}) << false << QString();
    }
    void foreignFavouritesAndBookmarks()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        QFETCH(QString, first);
        const bool fav = name == u"settings2.ini"_s;
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(writeBytes(path, bytes));
        THandbookData d;
        QString error;
        QCOMPARE(fav ? d.LoadFavourites(path, &error) : d.LoadBookmarks(path, &error), readable);
        QCOMPARE(fav ? d.FavouritesWritable() : d.BookmarksWritable(), readable);
        if (fav) {
            QCOMPARE(d.Fav().topLevel().empty() ? QString() : d.Fav().topLevel().front()->item.Caption, first);
            // An entry is added in both branches, so a save has something new to write.
            d.Fav().addNode(nullptr, {u"Новая"_s, QString(), u"MedG->Новая"_s, {}, {}, {}}, 25);
            QCOMPARE(d.SaveFavourites(path, &error), readable);
        } else {
            QCOMPARE(d.Bookmarks().isEmpty() ? QString() : d.Bookmarks().front().Caption, first);
            d.Bookmarks().append({u"Новая"_s, u"MedG->Новая"_s, u"1"_s});
            QCOMPARE(d.SaveBookmarks(path, &error), readable);
        }
        if (!readable) {
            QVERIFY(!error.isEmpty());
            QCOMPARE(readAll(path), bytes);
            return;
        }
        // Written back in the code page, with what was read and the new entry.
        THandbookData back;
        QVERIFY(fav ? back.LoadFavourites(path) : back.LoadBookmarks(path));
        if (fav)
            QCOMPARE(back.SerializeFavourites(), d.SerializeFavourites());
        else
            QCOMPARE(back.SerializeBookmarks(), d.SerializeBookmarks());
        QVERIFY(!Cp1251::hasUtf8Bom(readAll(path)));
    }

    // At start-up each unreadable file is reported once, and kept as it is.
    void unreadableFilesReportedOnceAtStartUp()
    {
        QTemporaryDir dir;
        RecordingSink sink;
        QVERIFY(writeScrambled(dir.filePath(u"settings.dat"_s), catalogue({u"[MED]"_s, u"[1.]"_s, u"CAPTION=A"_s})));
        const QByteArray fav = crlf({u"[Избранное]"_s, u"[FAV0.]"_s, u"CAPTION=Группа"_s});
        QVERIFY(writeBytes(dir.filePath(u"settings2.ini"_s), fav));
        // Favourites and bookmarks are reported in that order, each naming its file.
        QVERIFY(QDir(dir.path()).mkdir(u"settings3.ini"_s));  // there, but no file to read
        THandbookData d;
        QCOMPARE(d.LoadHandbookData(dir.path()), THandbookData::LoadResult::Loaded);
        QCOMPARE(sink.entries.size(), 2);
        QVERIFY(sink.entries[0].text.startsWith(u"Ошибка чтения файла \""_s + dir.filePath(u"settings2.ini"_s)
                                                + u"\": "_s));
        QVERIFY(sink.entries[0].text.contains(u"Избранное не загружено"_s));
        QVERIFY(sink.entries[1].text.startsWith(u"Ошибка чтения файла \""_s + dir.filePath(u"settings3.ini"_s)));
        QVERIFY(sink.entries[1].text.contains(u"Закладки не загружены"_s));
        QVERIFY(!d.FavouritesWritable());
        QVERIFY(!d.BookmarksWritable());
        // A save refused because the file was unreadable adds no third message.
        QVERIFY(!d.SaveFavourites(dir.filePath(u"settings2.ini"_s)));
        QCOMPARE(readAll(dir.filePath(u"settings2.ini"_s)), fav);
        QCOMPARE(sink.entries.size(), 2);
    }

    void savingIsAtomic()
    {
        QTemporaryDir dir;
        THandbookData d;
        d.Bookmarks() = {{u"A"_s, u"MedG->A"_s, u"1"_s}};
        const QString path = dir.filePath(u"settings3.ini"_s);
        QVERIFY(d.SaveBookmarks(path));
        QString error;
        // A save into a folder that does not exist returns false with an error, and the earlier
        // file still loads.
        QVERIFY(!d.SaveBookmarks(dir.filePath(u"нет/settings3.ini"_s), &error));
        QVERIFY(!error.isEmpty());
        THandbookData back;
        QVERIFY(back.LoadBookmarks(path));
        QCOMPARE(back.Bookmarks().size(), 1);
    }

    void damagedInputLoadsWhatItCan()
    {
        RecordingSink sink;
        THandbookData d;
        // Binary noise, a huge header line and a huge value: no crash, no hang.
        QByteArray noise;
        // Each byte is the low eight bits of i*7919. The multiplier is odd, so the pattern runs
        // through all 256 values every 256 bytes.
        for (int i = 0; i < 200000; ++i)
            noise += char((i * 7919) & 0xff);
        // The header of dots and the CAPTION value are each 5 << 20 = 5,242,880 bytes. The A node
        // before the noise must survive.
        QVERIFY(d.LoadCatalogue(catalogue({u"[ATLAS]"_s, u"[1.]"_s, u"CAPTION=A"_s}) + noise + "\r\n["
                                + QByteArray(5 << 20, '.') + "\r\nCAPTION=" + QByteArray(5 << 20, 'x') + "\r\n"));
        QVERIFY(d.Atlas().nodeCount() >= 1);
        // These two parses check only that damaged input finishes.
        d.ParseFavourites("[FAV]\r\n" + noise);
        d.ParseBookmarks(noise);
        // 100,000 items.
        QStringList lines{u"[MED]"_s};
        // "[%1.]" has one dot, so all 100,000 items are top-level, and the node count equals the
        // row count.
        for (int i = 0; i < 100000; ++i)
            lines << QStringLiteral("[%1.]").arg(i) << u"CAPTION=Статья "_s + QString::number(i);
        QVERIFY(d.LoadCatalogue(catalogue(lines)));
        QCOMPARE(d.MedG().nodeCount(), 100000);
        QCOMPARE(d.MedG().rowCount(), 100000);
    }

    void viewerRules()
    {
        using namespace HandbookContent;
        const QString data = u"/prog/Data"_s;
        // A backslash link is mapped into the data folder. A link that climbs out with "..", or an
        // empty link, gives an empty path.
        QCOMPARE(ContentPath(data, u"\\Литература\\a.htm"_s), u"/prog/Data/Литература/a.htm"_s);
        QCOMPARE(ContentPath(data, u"\\Литература\\..\\..\\etc\\passwd"_s), QString());
        QCOMPARE(ContentPath(data, u""_s), QString());
        QCOMPARE(ContentFileName(u"\\Литература\\a.htm"_s), u"a.htm"_s);
        QCOMPARE(ContentFileName(u"\\.."_s), QString());
        // The source's last extension is appended even when the chosen name already has one
        // ("x.htm" becomes "x.htm.htm"). "a.b.jpg" adds only ".jpg", and a source without an
        // extension leaves the name unchanged.
        QCOMPARE(SaveTargetName(u"/tmp/x.htm"_s, data + u"/Литература/a.htm"_s), u"/tmp/x.htm.htm"_s);
        QCOMPARE(SaveTargetName(u"/tmp/x"_s, data + u"/Атлас/a.b.jpg"_s), u"/tmp/x.jpg"_s);
        QCOMPARE(SaveTargetName(u"/tmp/x"_s, data + u"/Атлас/noext"_s), u"/tmp/x"_s);
        // Zooming in adds 30 to both sides, and a width of 3020 no longer grows. Zooming out takes
        // 30 off both sides and stops at 130×70.
        QCOMPARE(ZoomIn({2990, 100}), QSize(3020, 130));
        QCOMPARE(ZoomIn({3020, 130}), QSize(3020, 130));
        QCOMPARE(ZoomOut({160, 100}), QSize(130, 70));
        QCOMPARE(ZoomOut({130, 70}), QSize(130, 70));
        // In each case the step is the difference moved 3 toward zero: 5−0 gives 2, 7−0 gives 4,
        // 0−5 gives −2, and 10−3 gives 4.
        QCOMPARE(DragScrollStep(5, 0), 2);
        QCOMPARE(DragScrollStep(7, 0), 4);
        QCOMPARE(DragScrollStep(0, 5), -2);
        QCOMPARE(DragScrollStep(10, 3), 4);
    }

    void captionMatching_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("matches");
        // The option pair is {matchCase, wholeWord}. Whole word compares the whole caption, and Ё
        // folds to ё when case is ignored.
        QTest::newRow("part, any case") << u"Глава 1"_s << u"гл"_s << false << false << true;
        QTest::newRow("part, match case") << u"Глава 1"_s << u"гл"_s << true << false << false;
        QTest::newRow("whole caption") << u"Глава"_s << u"ГЛАВА"_s << false << true << true;
        QTest::newRow("whole caption, part only") << u"Глава 1"_s << u"Глава"_s << false << true << false;
        QTest::newRow("Ё folds") << u"ЁЖ"_s << u"ёж"_s << false << false << true;
    }

    void captionMatching()
    {
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(bool, matches);
        QCOMPARE(HandbookContent::CaptionMatches(caption, text, {matchCase, wholeWord}), matches);
    }

    void handbookTreeCommand()
    {
        QTemporaryDir dir;
        QVERIFY(writeScrambled(dir.filePath(u"settings.dat"_s),
                               catalogue({u"[MED]"_s, u"[1.]"_s, u"CAPTION=Глава"_s, u"LINK=\\Литература\\a.htm"_s,
                                          u"ICON=4"_s, u"[1.1.]"_s, u"CAPTION=Часть"_s, u"ARTICLE=A1"_s,
                                          u"[ATLAS]"_s, u"[1.]"_s, u"CAPTION=Рисунок"_s, u"[LECT]"_s, u"[1.]"_s,
                                          u"CAPTION=Лекция"_s, u"CD=Диск"_s, u"SOUND=a.mp3\\nb.mp3"_s})));
        // Favourites and bookmarks sit beside the catalogue so the command prints all of them.
        QVERIFY(writeBytes(dir.filePath(u"settings2.ini"_s), crlf({u"[FAV]"_s, u"[FAV0.]"_s, u"CAPTION=Группа"_s,
                                                                  u"ICON=25"_s})));
        QVERIFY(writeBytes(dir.filePath(u"settings3.ini"_s),
                           crlf({u"[BOOKMARK]"_s, u"[BOOKMARK0.]"_s, u"CAPTION=Метка"_s, u"ARTICLE=MedG->Глава"_s,
                                 u"LINK=15"_s})));
        QProcess p;
        p.start(QStringLiteral(SUITE_BIN_DIR "/datatool"), {u"handbook-tree"_s, dir.path()});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        // Tab-separated lines come in tree order: 2, 3 and 5 (tree 4 is empty), then favourites as
        // tree 6, then bookmarks marked "B".
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()),
                 u"2\t1\tРисунок\t\t\t\t\t-1\n"
                 "3\t1\tГлава\t\\Литература\\a.htm\t\t\t\t4\n"
                 "3\t2\tЧасть\t\tA1\t\t\t-1\n"
                 "5\t1\tЛекция\t\t\tДиск\ta.mp3\\nb.mp3\t-1\n"
                 "6\t1\tГруппа\t\t\t\t\t25\n"
                 "B\tМетка\tMedG->Глава\t15\n"_s);
        // A folder that does not exist makes the command exit with code 1.
        p.start(QStringLiteral(SUITE_BIN_DIR "/datatool"), {u"handbook-tree"_s, dir.filePath(u"нет"_s)});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 1);
    }
};

QTEST_MAIN(TestKalvorCatalogue)
#include "tst_kalvorcatalogue.moc"
