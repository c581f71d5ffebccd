// The encyclopedia reader: entries, sections, articles, the name search and
// the article view.
#include "readerfixture.h"
#include "recordingsink.h"

#include "readers/model/encyclopedia.h"
#include "readers/model/readerpack.h"
#include "readers/model/readersearch.h"
#include "readers/ui/formmainvesterencyc.h"

#include "common/model/rtfreader.h"

#include <QLineEdit>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeView>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QString shape(const TReaderTree &tree)
{
    QStringList parts;
    for (int id : tree.topLevel()) {
        QStringList children;
        for (int c : tree.node(id).children)
            children << u'[' + tree.node(c).text + u']';
        parts << tree.node(id).text + (children.isEmpty() ? QString() : u'(' + children.join(QString()) + u')');
    }
    return parts.join(u',');
}

} // namespace

class TestEncyclopedia : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_data;

    static QByteArray article(const QString &markup)
    {
        QString name;
        QStringList sections;
        return ReaderPack::articleToRtf(markup, &name, &sections);
    }

    // Entries: Аконит, Апис, Акация (sharing Аконит's article) and Белладонна,
    // whose article offset lies beyond the file. The sections file names
    // Аконит and Апис only, its first record with field 1 = 0.
    QString writeBook(const QByteArray &sectionsOverride = {})
    {
        const QByteArray a = article(u"# Аконит\n## Психика\nСтрах смерти.\n## Голова\nЖар и пульсация.\n"_qs);
        const QByteArray b = article(u"# Апис\n## Отеки\nОтек после укуса.\n"_qs);
        QList<TReaderRecord> entries{rec(u"Аконит"_qs, 0), rec(u"Апис"_qs, 0), rec(u"Акация"_qs, 0),
                                     rec(u"Белладонна"_qs, 999999)};
        const qint32 at = qint32(TReaderFileWriter::indexSize(entries));
        entries[0].field3 = entries[2].field3 = at;
        entries[1].field3 = at + 4 + qint32(a.size());
        m_data = writeFixture(m_dir, QStringLiteral("mmpuredb.dat"),
                              TReaderFileWriter::indexPart(entries) + TReaderFileWriter::block(0, a)
                                  + TReaderFileWriter::block(0, b));

        QList<TReaderRecord> index{rec(u"Аконит"_qs, 0), rec(u"Апис"_qs, 0), rec(u"Нет такого"_qs, 0)};
        const QByteArray l1 = Cp1251::encode(u"Психика|Голова|") + '\0';
        const QByteArray l2 = QByteArray("A||B") + '\0';
        const qint32 at2 = qint32(TReaderFileWriter::indexSize(index));
        index[0].field3 = at2;
        index[1].field3 = at2 + 4 + qint32(l1.size());
        index[2].field3 = at2;
        writeFixture(m_dir, QStringLiteral("mmpuredb.ndx"),
                     sectionsOverride.isNull() ? TReaderFileWriter::indexPart(index) + TReaderFileWriter::block(7, l1)
                                                     + TReaderFileWriter::block(7, l2)
                                               : sectionsOverride);
        return m_data;
    }

    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString articleText(TEncyclopedia &book, int entry)
    {
        QByteArray rtf;
        QString error;
        if (!book.readArticle(entry, &rtf, &error))
            return u'!' + error;
        QTextDocument doc;
        TRtfReader::read(rtf, &doc);
        return doc.toPlainText();
    }

private slots:
    void entriesSectionsAndArticles()
    {
        RecordingSink sink;
        TEncyclopedia book;
        const QString data = writeBook();
        QCOMPARE(TEncyclopedia::sectionsPathOf(data), m_dir.filePath(QStringLiteral("mmpuredb.ndx")));
        book.load(data, TEncyclopedia::sectionsPathOf(data));
        QVERIFY(sink.entries.isEmpty());
        // "A|B|" gives two sections, "A||B" three with an empty one; an entry
        // the sections file does not name gets none.
        QCOMPARE(shape(book.tree()),
                 u"Аконит([Психика][Голова]),Апис([A][][B]),Акация,Белладонна"_qs);
        QVERIFY(book.canShowArticles());

        // Each article is only its own document, though the next follows it.
        const QString akonit = articleText(book, 0);
        QVERIFY(akonit.contains(QStringLiteral("Страх смерти.")));
        QVERIFY(!akonit.contains(QStringLiteral("Отек")));
        QVERIFY(articleText(book, 1).contains(QStringLiteral("Отек после укуса.")));
        // Two entries pointing at one block show the same article.
        QCOMPARE(articleText(book, 2), akonit);
        // An offset past the end of the file names its record.
        QCOMPARE(articleText(book, 3), u"!Неверное смещение в файле данных [3 record]."_s);

        QCOMPARE(book.entryOfNode(book.tree().topLevel()[1]), 1);
        QCOMPARE(book.entryOfNode(book.tree().node(book.tree().topLevel()[1]).children[2]), 1);

        // The same book from its bytes in memory; without a sections file no entry has sections.
        const QByteArray index = readAll(TEncyclopedia::sectionsPathOf(data));
        TEncyclopedia inMemory;
        inMemory.loadBytes(readAll(data), &index);
        QVERIFY(sink.entries.isEmpty());
        QCOMPARE(shape(inMemory.tree()), shape(book.tree()));
        for (int i = 0; i < book.entryCount(); ++i)
            QCOMPARE(articleText(inMemory, i), articleText(book, i));
        inMemory.loadBytes(readAll(data), nullptr);
        QCOMPARE(shape(inMemory.tree()), u"Аконит,Апис,Акация,Белладонна"_qs);
    }

    void loadErrors_data()
    {
        QTest::addColumn<bool>("damageData");
        QTest::addColumn<QByteArray>("sections");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<bool>("articles");
        QTest::newRow("data file cut in record 1") << true << QByteArray() << u"Ошибка чтения файла данных [1 record]."_s
                                                   << u"Аконит"_s << false;
        QTest::newRow("sections count 0")
            << false << int32le(0) << u"Ошибка формата файла разделов (Начальная область)."_s
            << u"Аконит,Апис,Акация,Белладонна"_s << true;
        // Record 0 was read, but no section list is attached to any entry.
        QTest::newRow("sections cut in record 1")
            << false << int32le(2) + int32le(0) + Cp1251::encode(u"Аконит") + '\0' + int32le(30)
            << u"Ошибка чтения файла разделов [1 record]."_s << u"Аконит,Апис,Акация,Белладонна"_s << true;
    }

    void loadErrors()
    {
        QFETCH(bool, damageData);
        QFETCH(QByteArray, sections);
        QFETCH(QString, error);
        QFETCH(QString, tree);
        QFETCH(bool, articles);
        RecordingSink sink;
        QString data = writeBook(sections.isEmpty() ? QByteArray() : sections);
        if (damageData) {
            QFile f(data);
            f.open(QIODevice::ReadOnly);
            const QByteArray all = f.readAll();
            f.close();
            data = writeFixture(m_dir, QStringLiteral("cut.dat"), all.left(4 + (4 + 7 + 4) + 4 + 3));
        }
        // From the files and from their bytes in memory alike.
        for (const bool memory : {false, true}) {
            sink.entries.clear();
            TEncyclopedia book;
            if (memory) {
                const QByteArray index = readAll(TEncyclopedia::sectionsPathOf(m_data));
                book.loadBytes(readAll(data), &index);
            } else {
                book.load(data, TEncyclopedia::sectionsPathOf(m_data));
            }
            QCOMPARE(sink.entries.size(), 1);
            QCOMPARE(sink.entries[0].caption, QStringLiteral("Загрузка"));
            QCOMPARE(sink.entries[0].text, error);
            QCOMPARE(shape(book.tree()), tree);
            QCOMPARE(book.canShowArticles(), articles);
        }
    }

    void nameSearch()
    {
        TEncyclopedia book;
        book.load(writeBook(), TEncyclopedia::sectionsPathOf(m_data));
        const QList<int> &top = book.tree().topLevel();
        QCOMPARE(book.findFirst(QStringLiteral("АКО")), top[0]);
        QCOMPARE(book.findFirst(QStringLiteral("БЕЛ")), top[3]);
        QCOMPARE(book.findFirst(QStringLiteral("ПСИ")), -1);  // sections are not searched
        RecordingSink sink;
        // From a section of Аконит the next entry starting with АК is Акация.
        QCOMPARE(book.findNext(book.tree().node(top[0]).children[0], QStringLiteral("АК")), top[2]);
        // After the last match: the question, and Yes starts over from the first entry.
        sink.answers = {MB_Yes};
        QCOMPARE(book.findNext(top[2], QStringLiteral("АК")), top[0]);
        QCOMPARE(sink.texts(), QStringList{SearchFinishedQuestion()});
        sink.clear();
        sink.answers = {MB_No};
        QCOMPARE(book.findNext(top[2], QStringLiteral("АК")), -1);
        sink.clear();
        // Nothing matches anywhere: one question, then the search ends.
        sink.answers = {MB_Yes, MB_Yes};
        QCOMPARE(book.findNext(top[1], QStringLiteral("ЯЯ")), -1);
        QCOMPARE(sink.entries.size(), 1);
        QCOMPARE(book.findNext(-1, QStringLiteral("АП")), top[1]);
    }

    void articleView()
    {
        RecordingSink sink;
        TFormMainVesterEncyc w;
        w.LoadEntries(writeBook());
        auto *tree = w.findChild<QTreeView *>(QStringLiteral("TreeViewView"));
        auto *view = w.findChild<QTextEdit *>(QStringLiteral("RichEdit1"));
        w.show();
        const TReaderTree &t = w.encyclopedia().tree();
        const int akonit = t.topLevel()[0];

        tree->setCurrentIndex(t.indexOf(akonit));
        QVERIFY(view->toPlainText().contains(QStringLiteral("Страх смерти.")));
        QVERIFY(!view->textCursor().hasSelection());
        QTextDocument *shown = view->document();

        // A section of the entry shown selects its heading without reloading.
        tree->setCurrentIndex(t.indexOf(t.node(akonit).children[1]));
        QCOMPARE(view->document(), shown);
        QCOMPARE(view->textCursor().selectedText(), QStringLiteral("Голова"));

        // Typing selects the first entry by its first letters; "find next" moves on.
        w.findChild<QLineEdit *>(QStringLiteral("EPreparationFind1"))->setText(QStringLiteral("АП"));
        QCOMPARE(TReaderTree::idOf(tree->currentIndex()), t.topLevel()[1]);
        QVERIFY(view->toPlainText().contains(QStringLiteral("Отек")));
        QCOMPARE(w.loadedEntry(), 1);

        // An article that cannot be read: the error, and the previous article
        // no longer stands under the new entry.
        tree->setCurrentIndex(t.indexOf(t.topLevel()[3]));
        QCOMPARE(sink.texts(), QStringList{u"Неверное смещение в файле данных [3 record]."_s});
        QVERIFY(view->toPlainText().isEmpty());
        QCOMPARE(w.loadedEntry(), -1);
        // Back to an entry that reads: its article again.
        tree->setCurrentIndex(t.indexOf(t.topLevel()[1]));
        QVERIFY(view->toPlainText().contains(QStringLiteral("Отек")));
        QCOMPARE(sink.entries.size(), 1);
    }

    // Article offsets that no article can be at, and a start that is no RTF.
    void badArticleOffsets_data()
    {
        QTest::addColumn<qint32>("offset");
        QTest::addColumn<QString>("error");
        QTest::newRow("negative") << qint32(-8) << u"Неверное смещение в файле данных [1 record]."_s;
        QTest::newRow("most negative") << qint32(INT32_MIN) << u"Неверное смещение в файле данных [1 record]."_s;
        QTest::newRow("past the end") << qint32(5000) << u"Неверное смещение в файле данных [1 record]."_s;
        QTest::newRow("into the index") << qint32(0) << TRtfReader::notRtfText();
    }
    void badArticleOffsets()
    {
        QFETCH(qint32, offset);
        QFETCH(QString, error);
        const QByteArray a = article(u"# Аконит\nТекст.\n"_s);
        QList<TReaderRecord> entries{rec(u"Аконит"_s, 0), rec(u"Апис"_s, offset)};
        entries[0].field3 = qint32(TReaderFileWriter::indexSize(entries));
        const QString data = writeFixture(m_dir, u"offsets.dat"_s, TReaderFileWriter::indexPart(entries) + TReaderFileWriter::block(0, a));
        RecordingSink sink;
        TEncyclopedia book;
        book.load(data, m_dir.filePath(u"none.ndx"_s));
        QVERIFY(sink.entries.isEmpty());
        QVERIFY(articleText(book, 0).contains(u"Текст."_s));
        QCOMPARE(articleText(book, 1), u'!' + error);
    }

    // Many entries named to one section list, or to lists that overlap: each
    // list is read once, and what the lists put into the tree is bounded by
    // the file's size, so the file is reported as damaged instead.
    void hostileSectionLists_data()
    {
        QTest::addColumn<bool>("overlapping");
        QTest::newRow("one list for every entry") << false;
        QTest::newRow("overlapping lists") << true;
    }
    void hostileSectionLists()
    {
        QFETCH(bool, overlapping);
        const int n = 3000;
        QList<TReaderRecord> entries, index;
        for (int i = 0; i < n; ++i) {
            entries << rec(u"E"_s + QString::number(i), 0);
            index << rec(u"E"_s + QString::number(i), 0);
        }
        const QString data = writeFixture(m_dir, u"many.dat"_s, TReaderFileWriter::indexPart(entries));
        const qint32 at = qint32(TReaderFileWriter::indexSize(index));
        QByteArray list = overlapping ? QByteArray(64 * 1024, 'a') : QByteArray("a|").repeated(2000);
        for (int i = 0; i < n; ++i)
            index[i].field3 = overlapping ? at + i : at;
        writeFixture(m_dir, u"many.ndx"_s, TReaderFileWriter::indexPart(index) + TReaderFileWriter::block(0, list + '\0'));
        RecordingSink sink;
        TEncyclopedia book;
        book.load(data, m_dir.filePath(u"many.ndx"_s));
        QCOMPARE(sink.entries.size(), 1);
        QCOMPARE(sink.entries[0].caption, u"Загрузка"_s);
        QVERIFY2(sink.entries[0].text.startsWith(u"Ошибка чтения файла разделов ["_s), qPrintable(sink.entries[0].text));
        QCOMPARE(book.tree().nodeCount(), n);
        QVERIFY(book.canShowArticles());
    }

    // A few entries may share one list: each shows its sections.
    void sharedSectionList()
    {
        QList<TReaderRecord> entries{rec(u"A"_s, 0), rec(u"B"_s, 0), rec(u"C"_s, 0)};
        const QString data = writeFixture(m_dir, u"shared.dat"_s, TReaderFileWriter::indexPart(entries));
        QList<TReaderRecord> index{rec(u"A"_s, 0), rec(u"B"_s, 0), rec(u"C"_s, 0)};
        const qint32 at = qint32(TReaderFileWriter::indexSize(index));
        for (TReaderRecord &r : index)
            r.field3 = at;
        writeFixture(m_dir, u"shared.ndx"_s, TReaderFileWriter::indexPart(index) + TReaderFileWriter::block(0, "x|y\0"));
        RecordingSink sink;
        TEncyclopedia book;
        book.load(data, m_dir.filePath(u"shared.ndx"_s));
        QVERIFY(sink.entries.isEmpty());
        QCOMPARE(shape(book.tree()), u"A([x][y]),B([x][y]),C([x][y])"_s);
    }
};

QTEST_MAIN(TestEncyclopedia)
#include "tst_encyclopedia.moc"
