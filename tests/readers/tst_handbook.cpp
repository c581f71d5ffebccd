// The handbook reader's model: loading the pages, the six navigation
// commands and the disease search.
#include "readerfixture.h"
#include "recordingsink.h"

#include "readers/model/handbook.h"
#include "readers/model/readerpack.h"
#include "readers/model/readersearch.h"

#include "common/model/mhtarchive.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// One handbook record for the fixture builder: its descriptor text and the raw bytes of its page
// block.
struct Node
{
    // Descriptor in the form "level;image;caption". The tests rely on a first field that is not a
    // digit failing the load, and on a level-6 record adding no node.
    QString descriptor;
    // May hold zero bytes; THandbook::page returns only the bytes before the first one.
    QByteArray page;
};

// The file for these nodes; each page block is its length and its bytes.
QByteArray handbookFile(const QList<Node> &nodes)
{
    // Offsets start as 0 because the first page offset can only be set once the index's size is
    // known.
    QList<TReaderRecord> index;
    for (const Node &n : nodes)
        index.append(rec(n.descriptor, 0));
    // The first page block begins right after the index, so the index size is the first offset.
    qint32 at = qint32(TReaderFileWriter::indexSize(index));
    for (int i = 0; i < nodes.size(); ++i) {
        index[i].field3 = at;
        // Each block is a 4-byte length followed by its bytes. So with pages "p0" and "p1" the
        // second offset is the first plus 6.
        at += 4 + qint32(nodes[i].page.size());
    }
    // Blocks are appended in the same order the offsets were assigned; any other order would make
    // each offset point at the wrong page.
    QByteArray out = TReaderFileWriter::indexPart(index);
    for (const Node &n : nodes)
        out += TReaderFileWriter::block(qint32(n.page.size()), n.page);
    return out;
}

// Chapters, diseases (image 1) and sections; some chapters and sections also
// start with "Гр" to show that the search passes them by.
const QList<Node> &sampleNodes()
{
    // Built once and shared. In depth-first order the records give the chapter Грудная клетка,
    // with the disease Бронхит (sections Грудной кашель, its child Детали, and Лечение) and the
    // disease гриПП. Then the chapter Желудок, with the diseases Гастрит and Грыжа. The section
    // Питание comes after the skipped level-6 record and hangs under Грыжа. Питание's page carries
    // a zero byte so the cut at the first zero is tested.
    static const QList<Node> nodes{
        {u"0;0;Грудная клетка"_s, "p0"}, {u"1;1;Бронхит"_s, "p1"}, {u"2;2;Грудной кашель"_s, "p2"},
        {u"3;3;Детали"_s, "p3"},         {u"2;2;Лечение"_s, "p4"}, {u"1;1;гриПП"_s, "p5"},
        {u"0;0;Желудок"_s, "p6"},        {u"1;1;<B>Гастрит"_s, "p7"}, {u"1;1;Грыжа"_s, "p8"},
        {u"6;1;Слишком глубоко"_s, "p9"}, {u"2;2;Питание"_s, QByteArray("p10\0tail", 8)},
    };
    return nodes;
}

} // namespace

// Loads the sample file once into m_book in initTestCase. The loading, navigation and
// diseaseSearch tests all read that one book. The error and shared-block tests build their own
// books.
class TestHandbook : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Loaded once in initTestCase and only read after that.
    THandbook m_book;

    // Searches captions in depth-first order. Returns -2 when nothing matches, so a misspelt
    // caption is told apart from -1, which the commands take as no selection.
    int node(const QString &caption) const
    {
        for (int id : m_book.tree().depthFirst())
            if (m_book.tree().node(id).text == caption)
                return id;
        return -2;
    }
    // Maps any negative id, which is the commands' way of saying nothing was found, to "-". This
    // lets data rows name an empty result.
    QString caption(int id) const { return id >= 0 ? m_book.tree().node(id).text : QStringLiteral("-"); }

private slots:
    void initTestCase()
    {
        // Any message raised while loading would be recorded in this sink; a clean load raises
        // none.
        RecordingSink sink;
        QVERIFY(m_book.load(writeFixture(m_dir, QStringLiteral("pelmardb.dat"), handbookFile(sampleNodes()))));
        QVERIFY(sink.entries.isEmpty());
    }

    void loading()
    {
        const TReaderTree &t = m_book.tree();
        QCOMPARE(t.nodeCount(), 10);  // the level-6 node adds nothing
        QCOMPARE(t.topLevel().size(), 2);
        const int flu = node(u"гриПП"_s);
        QCOMPARE(t.node(flu).image, 1);
        // гриПП follows deeper sections yet hangs under the first chapter: a level-1 record
        // attaches to the latest level-0 node.
        QCOMPARE(t.node(t.node(flu).parent).text, u"Грудная клетка"_s);
        // Детали, at level 3, hangs under the nearest earlier level-2 node.
        QCOMPARE(t.node(node(u"Детали"_s)).parent, node(u"Грудной кашель"_s));
        QVERIFY(node(u"Гастрит"_s) >= 0);  // markup tags removed
        QCOMPARE(m_book.page(node(u"Бронхит"_s)), QByteArray("p1"));
        QCOMPARE(m_book.page(node(u"Питание"_s)), QByteArray("p10"));  // ends at the first 0 byte

        // loadBytes must build the same tree and pages as loading from a file, with ids matching
        // node for node.
        THandbook inMemory;
        QVERIFY(inMemory.loadBytes(handbookFile(sampleNodes())));
        QCOMPARE(inMemory.tree().nodeCount(), t.nodeCount());
        for (int n = 0; n < t.nodeCount(); ++n) {
            QCOMPARE(inMemory.tree().node(n).text, t.node(n).text);
            QCOMPARE(inMemory.page(n), m_book.page(n));
        }
    }

    void loadErrors_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("nodes");
        // The third record's level is "x", so the load fails at record 2 (counted from 0), and the
        // two nodes read before it stay in the tree.
        const QByteArray good = handbookFile({{u"0;0;A"_s, "a"}, {u"1;1;B"_s, "b"}, {u"x;1;C"_s, "c"}});
        QTest::newRow("level not a digit") << good << u"Ошибка чтения файла данных [2 record]."_s << 2;
        // A file holding only a zero count fails on the start area and leaves no nodes.
        QTest::newRow("count 0") << int32le(0) << u"Ошибка формата файла данных (Начальная область)."_s << 0;
        QByteArray cut = handbookFile({{u"0;0;A"_s, "a"}, {u"1;1;B"_s, "b"}});
        // The 16-byte cut fails in the index at record 1. Unlike a bad level, this failure leaves
        // the tree empty.
        QTest::newRow("index cut short") << cut.left(16) << u"Ошибка чтения файла данных [1 record]."_s << 0;
        // The second page block lies past the end of the file.
        QByteArray beyond = TReaderFileWriter::indexPart({rec(u"0;0;A"_s, 0), rec(u"1;1;B"_s, 100000)});
        // The first build only measures the index. Rebuilding with A's offset set to that size
        // puts A's block right after the index, while B's offset stays far past the end of the
        // file.
        const qint32 first = qint32(beyond.size());
        beyond = TReaderFileWriter::indexPart({rec(u"0;0;A"_s, first), rec(u"1;1;B"_s, 100000)})
                 + TReaderFileWriter::block(1, "a");
        // Page failures have a message of their own and keep the nodes before the failing record.
        QTest::newRow("page block beyond the file") << beyond << u"Ошибка чтения файла данных rtf [1 record]."_s << 1;
        // A length longer than what follows: the block is cut short.
        QByteArray cutPage = handbookFile({{u"0;0;A"_s, "a"}, {u"1;1;B"_s, "bbbb"}});
        // Dropping the last byte leaves B's block one byte shorter than its 4-byte length says.
        QTest::newRow("page block cut short") << cutPage.left(cutPage.size() - 1)
                                              << u"Ошибка чтения файла данных rtf [1 record]."_s << 1;
        QByteArray huge = handbookFile({{u"0;0;A"_s, "page"}});
        // The file ends with the 4-byte length and the 4 bytes of "page", so size - 8 is the
        // length field. It is overwritten with a value far larger than the file.
        huge.replace(huge.size() - 8, 4, int32le(2000000000));
        QTest::newRow("length far beyond the file") << huge << u"Ошибка чтения файла данных rtf [0 record]."_s << 0;
        QByteArray negative = TReaderFileWriter::indexPart({rec(u"0;0;A"_s, 0), rec(u"1;1;B"_s, -4)});
        // Same two-step build as above. B's offset of -4 gets its own offset message rather than
        // the page-reading one.
        negative = TReaderFileWriter::indexPart({rec(u"0;0;A"_s, qint32(negative.size())), rec(u"1;1;B"_s, -4)})
                   + TReaderFileWriter::block(1, "a");
        QTest::newRow("negative offset") << negative << u"Неверное смещение в файле данных [1 record]."_s << 1;
    }

    void loadErrors()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, error);
        QFETCH(int, nodes);
        // From the file and from its bytes in memory alike.
        for (const bool memory : {false, true}) {
            RecordingSink sink;
            THandbook book;
            // A fresh sink and book on each pass, so the file pass leaves no messages or nodes
            // behind for the memory pass.
            QVERIFY(!(memory ? book.loadBytes(file) : book.load(writeFixture(m_dir, QStringLiteral("bad.dat"), file))));
            QCOMPARE(sink.entries.size(), 1);
            QCOMPARE(sink.entries[0].caption, u"Загрузка файла"_s);
            QCOMPARE(sink.entries[0].text, error);
            // The nodes read before the failure stay, as each data row expects.
            QCOMPARE(book.tree().nodeCount(), nodes);
        }
    }

    // Many records pointing at one page block: the block is held once,
    // whatever the number of records (20,000 copies would take 5 GB).
    void sharedPageBlocks()
    {
        const int n = 20000;
        QList<TReaderRecord> index;
        for (int i = 0; i < n; ++i)
            index << rec(u"1;1;D"_s + QString::number(i), 0);
        // This record becomes the chapter that all the level-1 records hang under. It is changed
        // before indexSize is taken so the size, and with it the page offset, counts the final
        // text.
        index[0].text = Cp1251::encode(u"0;0;Глава"_s);
        const qint32 at = qint32(TReaderFileWriter::indexSize(index));
        // A zero byte and a tail follow the page, so the cut at the first zero is checked on the
        // shared block too.
        const QByteArray page = QByteArray(256 * 1024, 'x') + "\0tail";
        for (TReaderRecord &r : index)
            r.field3 = at;
        const QByteArray file = TReaderFileWriter::indexPart(index) + TReaderFileWriter::block(qint32(page.size()), page);
        RecordingSink sink;
        THandbook book;
        QVERIFY(book.load(writeFixture(m_dir, QStringLiteral("shared.dat"), file)));
        QVERIFY(sink.entries.isEmpty());
        QCOMPARE(book.tree().nodeCount(), n);
        // The last node in depth-first order reads the same block as the first disease does.
        const int last = book.tree().depthFirst().last();
        QCOMPARE(book.page(last), QByteArray(256 * 1024, 'x'));
    }

    void navigation_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // With no selection (-1), every command lands on the first chapter.
        for (const char *c : {"prevChapter", "nextChapter", "prevDisease", "nextDisease", "prevPart", "nextPart"})
            QTest::addRow("%s without a selection", c) << QString::fromLatin1(c) << u"-"_s << u"Грудная клетка"_s;
        QTest::newRow("next chapter from three levels down") << u"nextChapter"_s << u"Детали"_s << u"Желудок"_s;
        // Грыжа lies in the last chapter, so no chapter follows.
        QTest::newRow("next chapter after the last") << u"nextChapter"_s << u"Грыжа"_s << u"-"_s;
        QTest::newRow("previous chapter") << u"prevChapter"_s << u"Гастрит"_s << u"Грудная клетка"_s;
        // Бронхит lies in the first chapter, so no chapter comes before it.
        QTest::newRow("previous chapter before the first") << u"prevChapter"_s << u"Бронхит"_s << u"-"_s;
        QTest::newRow("next disease from a chapter") << u"nextDisease"_s << u"Грудная клетка"_s << u"Бронхит"_s;
        // From Детали the next disease skips the section Лечение and lands on гриПП.
        QTest::newRow("next disease across sections") << u"nextDisease"_s << u"Детали"_s << u"гриПП"_s;
        QTest::newRow("next disease across chapters") << u"nextDisease"_s << u"гриПП"_s << u"Гастрит"_s;
        // Only the section Питание follows Грыжа, so no disease is found.
        QTest::newRow("next disease after the last") << u"nextDisease"_s << u"Грыжа"_s << u"-"_s;
        // Питание hangs under Грыжа, so the previous disease is its own parent disease.
        QTest::newRow("previous disease") << u"prevDisease"_s << u"Питание"_s << u"Грыжа"_s;
        QTest::newRow("previous disease before the first") << u"prevDisease"_s << u"Бронхит"_s << u"-"_s;
        QTest::newRow("next part goes depth first") << u"nextPart"_s << u"Детали"_s << u"Лечение"_s;
        // In depth-first order, the node before Желудок is гриПП, the last node of the first
        // chapter.
        QTest::newRow("previous part climbs") << u"prevPart"_s << u"Желудок"_s << u"гриПП"_s;
        QTest::newRow("no part before the first") << u"prevPart"_s << u"Грудная клетка"_s << u"-"_s;
        QTest::newRow("no part after the last") << u"nextPart"_s << u"Питание"_s << u"-"_s;
    }

    void navigation()
    {
        QFETCH(QString, command);
        QFETCH(QString, from);
        QFETCH(QString, to);
        // All six commands share the signature int(int) const, taking and returning -1 for
        // nothing, so one table can drive them all.
        const QHash<QString, int (THandbook::*)(int) const> commands{
            {u"prevChapter"_s, &THandbook::previousChapter}, {u"nextChapter"_s, &THandbook::nextChapter},
            {u"prevDisease"_s, &THandbook::previousDisease}, {u"nextDisease"_s, &THandbook::nextDisease},
            {u"prevPart"_s, &THandbook::previousPart},       {u"nextPart"_s, &THandbook::nextPart}};
        // "-" in the from column stands for no selection.
        const int start = from == u"-"_s ? -1 : node(from);
        QVERIFY(start != -2);
        QCOMPARE(caption((m_book.*commands.value(command))(start)), to);
    }

    void diseaseSearch()
    {
        // Chapters and sections starting with "Гр" are passed by.
        QCOMPARE(caption(m_book.findFirst(u"ГР"_s)), u"гриПП"_s);
        // Гастрит is found although its record starts with a tag, so the search runs on captions
        // with the markup removed. The capitalised query matches mixed case, as гриПП shows.
        QCOMPARE(caption(m_book.findFirst(u"ГА"_s)), u"Гастрит"_s);
        // Лечение starts with "Ле" but is a section, so no disease matches.
        QCOMPARE(m_book.findFirst(u"ЛЕ"_s), -1);
        RecordingSink sink;
        // The next match after гриПП is reached without any question.
        QCOMPARE(caption(m_book.findNext(node(u"гриПП"_s), u"ГР"_s)), u"Грыжа"_s);
        QVERIFY(sink.entries.isEmpty());
        // Searching past the last match asks whether to start over; Yes wraps the search round to
        // the first match.
        sink.answers = {MB_Yes};
        QCOMPARE(caption(m_book.findNext(node(u"Грыжа"_s), u"ГР"_s)), u"гриПП"_s);
        QCOMPARE(sink.texts(), QStringList{SearchFinishedQuestion()});
        sink.clear();
        // Cancel ends the search with -1 instead of wrapping.
        sink.answers = {MB_Cancel};
        QCOMPARE(m_book.findNext(node(u"Питание"_s), u"ГР"_s), -1);
        // From no selection, findNext gives the same result as findFirst.
        QCOMPARE(caption(m_book.findNext(-1, u"ГР"_s)), u"гриПП"_s);
    }

    // The pages the data tool writes unpack into the page and its pictures.
    void packedPagesUnpack()
    {
        // The picture goes into a folder handed to pageToMht, which takes it into the archive.
        QTemporaryDir images;
        QFile pic(images.filePath(u"dot.svg"_s));
        QVERIFY(pic.open(QIODevice::WriteOnly));
        pic.write("<svg/>");
        pic.close();
        // The caption carries a tag and image 1. The h2 check below shows the tag removed from the
        // heading.
        const QByteArray mht = ReaderPack::pageToMht(u"<B>Грипп"_s, 1, u"<p>Жар = озноб.</p><img src=\"dot.svg\">"_s,
                                                     images.path());
        TMhtArchive archive;
        archive.parse(mht);
        // The main page plus one part for the picture.
        QCOMPARE(archive.parts().size(), 2);
        QCOMPARE(archive.mainIndex(), 0);
        const QString html = Cp1251::decode(archive.mainPart()->data);
        QVERIFY(html.contains(u"<h2>Грипп</h2>"_s));
        QVERIFY(html.contains(u"<p>Жар = озноб.</p>"_s));
        QCOMPARE(archive.mainPart()->charset, QByteArray("windows-1251"));
        QCOMPARE(archive.parts()[1].data, QByteArray("<svg/>"));
        QCOMPARE(archive.parts()[1].mimeType, QByteArray("image/svg+xml"));

        // As written to the page file, with CR LF line ends.
        archive.parse(THandbook::pageFileText(mht));
        QString mainPath;
        const auto resources = archive.resources(&mainPath);
        // The packer's main part is served under this path, with the picture under a path beside
        // it.
        QCOMPARE(mainPath, u"/c:/handbook/page.htm"_s);
        QVERIFY(Cp1251::decode(resources.value(mainPath).data).contains(u"<p>Жар = озноб.</p>"_s));
        QCOMPARE(resources.value(u"/c:/handbook/dot.svg"_s).data, QByteArray("<svg/>"));
    }

    void pageFiles_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("file");
        // LF becomes CR LF, and a missing final line end is added.
        QTest::newRow("LF") << QByteArray("a\nb") << QByteArray("a\r\nb\r\n");
        QTest::newRow("CR LF kept") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
        // A lone CR becomes CR LF, and each LF becomes CR LF.
        QTest::newRow("lone CR") << QByteArray("a\rb\n\n") << QByteArray("a\r\nb\r\n\r\n");
        // An empty page gives an empty file; no line end is added.
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }

    void pageFiles()
    {
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, file);
        QCOMPARE(THandbook::pageFileText(page), file);
        // The page file name is built from the folder and the node id alone, whatever the data
        // row.
        QCOMPARE(THandbook::pageFileName(u"/tmp/x"_s, 12), u"/tmp/x/_pel12.mht"_s);
    }
};

QTEST_GUILESS_MAIN(TestHandbook)
#include "tst_handbook.moc"
