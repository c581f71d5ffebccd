// Favourites and bookmarks of the handbook without a window: fragments kept
// scrambled and grouped by document, deleting and moving them, resolving a
// fragment's source, the bookmark line and its caption, the per-document
// limits and the stored positions.
#include "handbookfixture.h"

#include "handbook/model/bookmarks.h"
#include "handbook/model/favourites.h"
#include "handbook/model/handbookcontent.h"
#include "handbook/model/handbookdata.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a tree item that carries only a caption and leaves the rest default; findSource uses it
// to lay out source trees whose nodes are matched by caption alone.
TCommonTreeItem titled(const QString &caption)
{
    TCommonTreeItem item;
    item.Caption = caption;
    return item;
}

QString fragmentPlain(const QString &dataFolder, const THandbookTree::Node *node)
{
    QString text, error;
    return Favourites::LoadFragment(dataFolder, node, &text, &error) == Favourites::LoadResult::Loaded ? text
                                                                                                       : u"<none>"_s;
}

} // namespace

// All slots share one temporary folder for the object's lifetime, so fragment files written by one
// slot are still on disk in the next; each slot builds its own THandbookData and tree.
class TestKalvorFavourites : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Path of the "Data" folder inside m_dir, set in initTestCase before any slot adds a fragment;
    // fragment links are resolved against it.
    QString m_data;

    // Adds a fragment through Favourites::AddFragment and returns its node, or null with the error
    // printed, so a failing QVERIFY(a && b && c) shows the reason.
    THandbookTree::Node *add(THandbookTree &tree, const QString &title, const QString &path, const QString &text)
    {
        QString error;
        THandbookTree::Node *n =
            Favourites::AddFragment(tree, m_data, title, path, path.section(u"->"_s, 1), text, &error);
        if (!n)
            qWarning() << error;
        return n;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_data = m_dir.filePath(u"Data"_s);
    }

    void fragmentsGroupByDocumentAndSurviveReload()
    {
        THandbookData data;
        THandbookTree &fav = data.Fav();
        // Two fragments of one document and one of another must end up in two groups, the first of
        // them holding both.
        THandbookTree::Node *a = add(fav, u"Первый"_s, u"MedG->Глава->Раздел"_s, u"Жжение ладоней.\r\n"_s);
        THandbookTree::Node *b = add(fav, u"Второй"_s, u"MedG->Глава->Раздел"_s, u"Хуже от тепла"_s);
        THandbookTree::Node *c = add(fav, u"Лекция"_s, u"Lect->Семинар"_s, u"Редкие симптомы"_s);
        QVERIFY(a && b && c);
        QCOMPARE(int(fav.topLevel().size()), 2);
        // Groups keep the order in which their documents first appeared, so the MedG group comes
        // first.
        const THandbookTree::Node *group = fav.topLevel()[0].get();
        QCOMPARE(group->item.Caption, u"Глава->Раздел"_s);
        QCOMPARE(group->item.Article, u"MedG->Глава->Раздел"_s);
        QVERIFY(group->item.Link.isEmpty());
        // The group's icon follows the document tag (25 for MedG, 27 for Lect), the same values
        // GroupIcon returns in groupIcons.
        QCOMPARE(group->icon, 25);
        QCOMPARE(fav.topLevel()[1]->icon, 27);
        QCOMPARE(int(group->children.size()), 2);
        QCOMPARE(a->parent, group);
        QCOMPARE(a->icon, Favourites::FragmentIcon);
        QCOMPARE(a->item.Article, u"MedG->Глава->Раздел"_s);
        // A fragment's link names a file in the favourites folder made of ten digits from 0 to 8
        // and ".txt"; two fragments of one group get different names.
        QVERIFY(QRegularExpression(u"^\\\\Избранное\\\\[0-8]{10}\\.txt$"_s).match(a->item.Link).hasMatch());
        QVERIFY(a->item.Link != b->item.Link);

        // Kept scrambled, read back without the trailing line break.
        const QString file = HandbookContent::ContentPath(m_data, a->item.Link);
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // The raw bytes don't contain the CP1251 encoding of the text, so the file is not stored
        // as plain CP1251.
        QVERIFY(!raw.readAll().contains(Cp1251::encode(u"Жжение"_s)));
        // The "\r\n" given when adding is gone after the round trip.
        QCOMPARE(fragmentPlain(m_data, a), u"Жжение ладоней."_s);
        QCOMPARE(fragmentPlain(m_data, group), u"<none>"_s);

        // The favourites file gives the same tree back.
        const QString ini = m_dir.filePath(u"settings2.ini"_s);
        QVERIFY(data.SaveFavourites(ini));
        THandbookData again;
        QVERIFY(again.LoadFavourites(ini));
        // The reloaded tree serialises to the same bytes, and the order inside a group survives:
        // the second child is still "Второй" and its file still reads back.
        QCOMPARE(again.SerializeFavourites(), data.SerializeFavourites());
        QCOMPARE(again.Fav().topLevel()[0]->children[1]->item.Caption, u"Второй"_s);
        QCOMPARE(fragmentPlain(m_data, again.Fav().topLevel()[0]->children[1].get()), u"Хуже от тепла"_s);
    }

    void groupIcons_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("icon");
        // Only these three exact tags get their own icon; an empty tag and a tag that differs only
        // in case fall back to 3.
        QTest::newRow("MedG") << u"MedG->A"_s << 25;
        QTest::newRow("MedA") << u"MedA->A->B"_s << 26;
        QTest::newRow("Lect") << u"Lect->A"_s << 27;
        QTest::newRow("no tag") << u"->A"_s << 3;
        QTest::newRow("tag case differs") << u"medg->A"_s << 3;
    }

    void groupIcons()
    {
        QFETCH(QString, path);
        QFETCH(int, icon);
        QCOMPARE(Favourites::GroupIcon(path), icon);
    }

    void aFragmentThatCannotBeWrittenAddsNothing()
    {
        QTemporaryDir dir;
        // "Избранное" is a file: no fragment file can be made under it.
        QVERIFY(writeBytes(dir.filePath(u"Data/Избранное"_s), "x"));
        THandbookTree fav(HandbookKind::Fav);
        QString error;
        // The failed write makes AddFragment return null with an error that starts with "Ошибка
        // копирования данных в файл", and the tree stays empty, so no group is left behind without
        // its fragment.
        QVERIFY(
            !Favourites::AddFragment(fav, dir.filePath(u"Data"_s), u"T"_s, u"MedG->A"_s, u"A"_s, u"text"_s, &error));
        QVERIFY(error.startsWith(u"Ошибка копирования данных в файл: \""_s));
        QVERIFY(fav.isEmpty());
    }

    // A fragment file is removed only when no entry left in the tree names it, and a link into the
    // handbook's own content is left on disk.
    void deletingAGroupShredsItsFragmentsOnly()
    {
        THandbookData data;
        THandbookTree &fav = data.Fav();
        THandbookTree::Node *a = add(fav, u"a"_s, u"MedA->Астма"_s, u"один"_s);
        THandbookTree::Node *b = add(fav, u"b"_s, u"MedA->Астма"_s, u"два"_s);
        THandbookTree::Node *keep = add(fav, u"c"_s, u"Lect->Лекция"_s, u"три"_s);
        QVERIFY(a && b && keep);
        const QString fileA = HandbookContent::ContentPath(m_data, a->item.Link);
        const QString fileB = HandbookContent::ContentPath(m_data, b->item.Link);
        const QString fileKeep = HandbookContent::ContentPath(m_data, keep->item.Link);
        // A copied entry naming b's file, and one naming a content file of
        // the handbook (a damaged favourites file).
        TCommonTreeItem twin = b->item;
        // twin copies b's item, link included, into the Lect group with icon 16, so b's file is
        // named by two entries.
        fav.addNode(keep->parent, twin, 16);
        const QString article = m_dir.filePath(u"Data/Литература/doc.htm"_s);
        QVERIFY(writeBytes(article, "content"));
        TCommonTreeItem foreign;
        foreign.Link = u"\\Литература\\doc.htm"_s;
        // foreign goes into the first group, the MedA one, next to a and b, and names the article
        // written just above.
        fav.addNode(fav.topLevel()[0].get(), foreign, 16);

        // Deleting the MedA group removes a, b and foreign; only a's file goes, because twin in
        // the Lect group still names b's file and the article is handbook content.
        Favourites::DeleteNode(fav, m_data, fav.topLevel()[0].get());
        QCOMPARE(int(fav.topLevel().size()), 1);
        QVERIFY(!QFile::exists(fileA));
        QVERIFY(QFile::exists(fileB)); // still named by the copy
        QVERIFY(QFile::exists(fileKeep));
        QVERIFY(QFile::exists(article));
        // Deleting the last group, the Lect one, removes keep and twin; b's file now has no entry
        // naming it, so it goes too.
        Favourites::DeleteNode(fav, m_data, fav.topLevel()[0].get());
        QVERIFY(!QFile::exists(fileB));
        QVERIFY(!QFile::exists(fileKeep));
        QVERIFY(fav.isEmpty());
        QCOMPARE(fav.nodeCount(), 0);
    }

    void movingAmongSiblings()
    {
        THandbookData data;
        THandbookTree &fav = data.Fav();
        THandbookTree::Node *n[3];
        for (int i = 0; i < 3; ++i)
            n[i] = fav.addNode(nullptr, {}, 16);
        for (int i = 0; i < 3; ++i)
            fav.setCaption(n[i], QString::number(i));
        // child sits under n[0] to show that a move carries the subtree along.
        THandbookTree::Node *child = fav.addNode(n[0], {}, 16);
        auto order = [&] {
            QString s;
            for (const auto &t : fav.topLevel())
                s += t->item.Caption;
            return s;
        };
        // A move past either end, or of a node that has no sibling, returns false and changes
        // nothing.
        QVERIFY(!Favourites::MoveDown(fav, n[2])); // the last one stays
        QVERIFY(!Favourites::MoveUp(fav, n[0]));
        QVERIFY(!Favourites::MoveDown(fav, child)); // no sibling
        QCOMPARE(order(), u"012"_s);
        // MoveDown swaps a node with the one after it: "012" becomes "021"; MoveUp of n[2], now at
        // row 1, then gives "201".
        QVERIFY(Favourites::MoveDown(fav, n[1])); // second-to-last becomes last
        QCOMPARE(order(), u"021"_s);
        QVERIFY(Favourites::MoveUp(fav, n[2]));
        QCOMPARE(order(), u"201"_s);
        // The model index follows the move: n[1] is now at row 2.
        QCOMPARE(fav.indexOf(n[1]).row(), 2);
        QCOMPARE(n[0]->children.front().get(), child); // a node moves with its subtree
        // The file lists them in the new order.
        const QByteArray saved = data.SerializeFavourites();
        // Sections are named by position, so n[0], now second, writes its child as "[FAV1.0.]"
        // after its own caption "0".
        QVERIFY(saved.indexOf("CAPTION=2") < saved.indexOf("CAPTION=0"));
        QVERIFY(saved.indexOf("[FAV1.0.]") > saved.indexOf("CAPTION=0"));
    }

    void findSource_data()
    {
        QTest::addColumn<QString>("article");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("found"); // the captions from the top, joined by "/"
        // QTest columns hold the enum as an int, so results are compared as numbers.
        const int found = int(Favourites::SourceResult::Found), missing = int(Favourites::SourceResult::NotFound),
                  unknown = int(Favourites::SourceResult::UnknownSection);
        QTest::newRow("three levels") << u"MedG->Том->Глава->Раздел"_s << found << u"Том/Глава/Раздел"_s;
        // The first top-level "Том" has no "Другая глава", so the search must go on to the second
        // "Том".
        QTest::newRow("second match of the top level")
            << u"MedG->Том->Другая глава"_s << found << u"Том/Другая глава"_s;
        QTest::newRow("top level") << u"Lect->Лекция"_s << found << u"Лекция"_s;
        // A caption no longer in the tree, a path into the empty MedA tree and a path with nothing
        // after the tag give NotFound; an unknown or empty tag gives UnknownSection.
        QTest::newRow("caption changed") << u"MedG->Том->Старая глава"_s << missing << QString();
        QTest::newRow("another section's tree") << u"MedA->Том"_s << missing << QString();
        QTest::newRow("empty path") << u"MedG->"_s << missing << QString();
        QTest::newRow("unknown tag") << u"Atlas->Том"_s << unknown << QString();
        QTest::newRow("no tag") << u"->Том"_s << unknown << QString();
    }

    void findSource()
    {
        QFETCH(QString, article);
        QFETCH(int, result);
        QFETCH(QString, found);
        THandbookData data;
        THandbookTree &medg = data.MedG();
        // Two top-level nodes of one caption: only the second has "Другая глава".
        auto *tom = medg.addNode(nullptr, titled(u"Том"_s));
        medg.addNode(medg.addNode(tom, titled(u"Глава"_s)), titled(u"Раздел"_s));
        medg.addNode(medg.addNode(nullptr, titled(u"Том"_s)), titled(u"Другая глава"_s));
        data.Lect().addNode(nullptr, titled(u"Лекция"_s));
        Favourites::Source source;
        QCOMPARE(int(Favourites::FindSource(data, article, &source)), result);
        QString path;
        // Joins captions from the found node up to the root: "Раздел" under "Глава" under "Том"
        // gives "Том/Глава/Раздел". Rows that expect an empty path rely on source.node staying
        // null.
        for (const THandbookTree::Node *n = source.node; n; n = n->parent)
            path = n->item.Caption + (path.isEmpty() ? QString() : u'/' + path);
        QCOMPARE(path, found);
        // Row 1 of the parent proves the second "Том" was chosen, not the first with the same
        // caption.
        if (QTest::currentDataTag() == QByteArray("second match of the top level"))
            QCOMPARE(source.node->parent->row, 1);
        // The message uses the tag, the part of the article before the first "->": "Atlas" for
        // "Atlas->Том", and empty for "->Том".
        if (result == int(Favourites::SourceResult::UnknownSection))
            QCOMPARE(Favourites::UnknownSectionText(source.tag),
                     u"Раздел \""_s + article.section(u"->"_s, 0, 0) + u"\" не определен."_s);
    }

    void bookmarkLineAndCaption_data()
    {
        // Line 1 "Заголовок" (1-9), CR LF, line 2 of 40 characters (12-51),
        // CR LF, line 3 "Пять." (54-58).
        const QString forty = u"Сорок знаков в этой строке для закладки!"_s;
        // The positions in the rows below hold only if this line is exactly 40 characters.
        QCOMPARE(forty.size(), 40);
        const QString text = u"Заголовок\r\n"_s + forty + u"\r\nПять."_s;
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("lineStart");
        QTest::addColumn<QString>("caption");
        // Offsets are 0-based and LineStart answers 1-based: offset 11 is the first character
        // after "Заголовок\r\n" (9 + 2) and is reported as 12; any offset inside a line reports
        // that line's start.
        QTest::newRow("start of the text") << text << 0 << 1 << u"Заголовок"_s;
        QTest::newRow("inside the first line") << text << 4 << 1 << u"Заголовок"_s;
        // A line longer than 25 characters is cut to its first 25 with "..." added; the
        // 5-character last line is shown whole.
        QTest::newRow("inside a long line") << text << 30 << 12 << forty.left(25) + u"..."_s;
        QTest::newRow("first character of a line") << text << 11 << 12 << forty.left(25) + u"..."_s;
        QTest::newRow("a short line") << text << 56 << 54 << u"Пять."_s;
        // An offset on the CR of a break counts as the start of an empty line at 10, whose caption
        // is empty.
        QTest::newRow("on the line break") << text << 9 << 10 << QString();
        // An offset past the end is treated as lying in the last line, which starts at 54.
        QTest::newRow("past the end") << text << 500 << 54 << u"Пять."_s;
        // A line of exactly 25 characters still gets "...", so the cut applies from 25 characters
        // up.
        QTest::newRow("a line of exactly 25") << QString(25, u'ж') << 3 << 1 << QString(25, u'ж') + u"..."_s;
        // A lone LF also ends a line: in "ab\ncd" offset 4 lies in "cd", which starts at index 3
        // and is reported as 4.
        QTest::newRow("lone LF") << u"ab\ncd"_s << 4 << 4 << u"cd"_s;
    }

    void bookmarkLineAndCaption()
    {
        QFETCH(QString, text);
        QFETCH(int, offset);
        QFETCH(int, lineStart);
        QFETCH(QString, caption);
        QCOMPARE(Bookmarks::LineStart(text, offset), lineStart);
        QCOMPARE(Bookmarks::Caption(text, lineStart), caption);
    }

    void bookmarkRules()
    {
        const QString text = u"Строка один\r\nСтрока два\r\nСтрока три"_s;
        const QString doc = u"MedG->Том->Глава"_s, other = u"MedA->Астма"_s;
        QList<TBookmark> list;
        // Offset -1 means nothing is selected.
        QCOMPARE(Bookmarks::Add(list, doc, text, -1), Bookmarks::AddResult::NoSelection);
        QCOMPARE(Bookmarks::Add(list, other, text, 3), Bookmarks::AddResult::Added);
        // Offset 15 lies in the second line, which starts at index 13 ("Строка один" is 11
        // characters plus CR LF), so the stored position is "14" and the caption is that whole
        // short line.
        QCOMPARE(Bookmarks::Add(list, doc, text, 15), Bookmarks::AddResult::Added);
        QCOMPARE(list.last().Position, u"14"_s);
        QCOMPARE(list.last().Caption, u"Строка два"_s);
        QCOMPARE(list.last().Path, doc);
        QCOMPARE(Bookmarks::Add(list, doc, text, 3), Bookmarks::AddResult::Added);
        // The same line again: refused with its number within the document.
        int number = 0;
        // Offset 20 is in that same second line. The number 1 counts only this document's
        // bookmarks, where that line came first, though it is second in the whole list.
        QCOMPARE(Bookmarks::Add(list, doc, text, 20, &number), Bookmarks::AddResult::Exists);
        QCOMPARE(number, 1);
        QCOMPARE(Bookmarks::ExistsText(number), u"Закладка существует под № 1"_s);
        QCOMPARE(list.size(), 3);
        // The menu numbers by the whole list.
        const QList<Bookmarks::MenuItem> items = Bookmarks::MenuItems(list, doc);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].caption, u"№ 2 - Строка два"_s);
        QCOMPARE(items[0].position, u"14"_s);
        QCOMPARE(items[1].caption, u"№ 3 - Строка один"_s);

        // Ten per document; another document still takes one.
        QString many;
        for (int i = 0; i < 12; ++i)
            many += u"Строка "_s + QString::number(i) + u"\r\n"_s;
        QList<TBookmark> full;
        // Ten bookmarks on ten different lines of one document reach its limit.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(Bookmarks::Add(full, doc, many, int(many.indexOf(u"Строка "_s + QString::number(i)))),
                     Bookmarks::AddResult::Added);
        QCOMPARE(Bookmarks::Add(full, doc, many, int(many.indexOf(u"Строка 11"_s))), Bookmarks::AddResult::TooMany);
        QCOMPARE(Bookmarks::Add(full, doc, many, -1), Bookmarks::AddResult::TooMany); // the limit comes first
        QCOMPARE(Bookmarks::Add(full, other, many, 0), Bookmarks::AddResult::Added);

        // The delete label puts two spaces before the caption in parentheses; the header puts the
        // word "Глава: " before the quoted path.
        QCOMPARE(Bookmarks::DeleteLabel(2, u"Строка два"_s), u"Удалить № 2?  (Строка два)"_s);
        QCOMPARE(Bookmarks::DeleteHeader(u"Том->Глава"_s), u"Глава: \"Том->Глава\":"_s);
    }

    void storedPositions_data()
    {
        QTest::addColumn<QString>("position");
        QTest::addColumn<int>("offset");
        // TargetOffset turns a stored 1-based position into a 0-based offset within a text of the
        // given length, 20 here: "14" gives 13 and "20" gives 19; "0" is also taken as 0.
        QTest::newRow("first character") << u"1"_s << 0;
        QTest::newRow("zero") << u"0"_s << 0;
        QTest::newRow("inside") << u"14"_s << 13;
        QTest::newRow("last character") << u"20"_s << 19;
        // Any value that isn't a whole number from 0 to the length gives -1: "21", "-3", letters,
        // an empty string and a number too large for an int.
        QTest::newRow("past the end") << u"21"_s << -1;
        QTest::newRow("negative") << u"-3"_s << -1;
        QTest::newRow("not a number") << u"abc"_s << -1;
        QTest::newRow("empty") << QString() << -1;
        QTest::newRow("huge") << u"99999999999999999999"_s << -1;
    }

    void storedPositions()
    {
        QFETCH(QString, position);
        QFETCH(int, offset);
        QCOMPARE(Bookmarks::TargetOffset(position, 20), offset);
    }
};

QTEST_MAIN(TestKalvorFavourites)
#include "tst_kalvorfavourites.moc"
