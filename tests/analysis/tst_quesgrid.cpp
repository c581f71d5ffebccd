// The targeted-questioning grid: templates, the encoding of the reception
// fields, every editing command with the grid's invariants, the search and
// the transfers between grids.
#include "analysis/model/fixedsections.h"
#include "analysis/model/quesgrid.h"

#include "recordingsink.h"

#include <QtTest>

namespace {

// The rows of a grid as "number:text" ("*:title" for heads), from row first on.
QStringList rows(const TQuesGrid &g, int first = 0, int count = -1)
{
    QStringList out;
    const int last = count < 0 ? g.RowCount() : std::min(g.RowCount(), first + count);
    for (int r = first; r < last; ++r)
        out << g.Cell(TQuesGrid::ColNumber, r) + u':' + g.Cell(TQuesGrid::ColText, r);
    return out;
}

QStringList split(const char *text)
{
    return QString::fromUtf8(text).split(u',');
}

TQuesLinks demoLinks()
{
    TQuesLinks links;
    links.LoadText(QStringLiteral("aVesterQuesPartsSinc=[1]Общее|Психика|Психика,Голова\r\n"
                                  "aVesterQuesPartsSinc=[2]Пищеварение|Желудок,Живот|Желудок\r\n"
                                  "aPimQuesParts1Sinc=[1]Аппетит|Желудок|Желудок\r\n"));
    return links;
}

void verifyInvariants(const TQuesGrid &g)
{
    QString why;
    QVERIFY2(g.CheckInvariants(&why), qPrintable(why));
}

} // namespace

class TestQuesGrid : public QObject
{
    Q_OBJECT

private slots:
    void templates()
    {
        TQuesGrid g;
        QCOMPARE(g.RowCount(), 68);
        QCOMPARE(g.SectionCount(), 34);
        verifyInvariants(g);
        for (int i = 0; i < 34; ++i) {
            const int head = 2 * i;
            QVERIFY(g.IsHead(head));
            QCOMPARE(g.Cell(TQuesGrid::ColText, head), FixedSections::Title(i));
            QCOMPARE(g.Cell(TQuesGrid::ColCode, head), QStringLiteral("*"));
            QCOMPARE(g.Cell(TQuesGrid::ColExtra, head), QStringLiteral("*"));
            QCOMPARE(g.Cell(TQuesGrid::ColModality, head), QStringLiteral("                мод:"));
            QCOMPARE(g.Cell(TQuesGrid::ColNumber, head + 1), QStringLiteral("1"));
            QVERIFY(g.RowEmpty(head + 1));
        }
        QCOMPARE(g.Cell(TQuesGrid::ColText, 66), QStringLiteral("Ощущения и жалобы вообще:"));
        QCOMPARE(g.Row(), 1);

        const TQuesLinks links = demoLinks();
        TQuesGrid vester(TQuesGrid::TagVester);
        QCOMPARE(vester.RowCount(), 0);  // an empty table has no rows
        QVERIFY(!vester.InsertRow(0) && !vester.DeleteRow(0) && !vester.MoveRowDown());
        vester.SetTemplate(TQuesGrid::LinkTemplate(links.Vester()));
        vester.ResetQuesGrid();
        QCOMPARE(rows(vester), split("*:Общее,1:,*:Пищеварение,1:"));
        QCOMPARE(vester.Cell(TQuesGrid::ColCode, 2), QStringLiteral("2"));

        TQuesGrid pim(TQuesGrid::TagPim);
        QCOMPARE(rows(pim), split("*:Любые данные,1:"));
        QCOMPARE(pim.Cell(TQuesGrid::ColCode, 0), QStringLiteral("1"));
        pim.SetTemplate(TQuesGrid::PimTemplate(links, 0));
        pim.ResetQuesGrid();
        QCOMPARE(rows(pim), split("*:Аппетит,1:"));
        QCOMPARE(TQuesGrid::PimTemplate(links, 9).size(), 1);
    }

    // Stored value -> grid -> stored value gives the value back, and grid ->
    // value -> grid the same grid.
    void encodingRoundTrip_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("firstRows");  // rows 0 to 5
        QTest::addColumn<QString>("written");       // empty: the value itself
        const QString tail = QString(31, u'|');   // after values of three sections
        const QString tail1 = QString(33, u'|');  // after values of one section
        QTest::newRow("three sections") << QStringLiteral("a\\nb|c|d") + tail
                                        << split("*:Психика:руб 1,1:a,2:b,*:Головокружение:руб 1,1:c,*:Голова:руб 1")
                                        << QString();
        QTest::newRow("empty sections between") << QStringLiteral("||x") + tail
                                                << split("*:Психика:руб 1,1:,*:Головокружение:руб 1,1:,*:Голова:руб 1,1:x")
                                                << QString();
        QTest::newRow("fewer sections than the template")
            << QStringLiteral("a|b") << split("*:Психика:руб 1,1:a,*:Головокружение:руб 1,1:b,*:Голова:руб 1,1:")
            << QStringLiteral("a|b") + QString(32, u'|');
        QTest::newRow("empty value") << QString() << split("*:Психика:руб 1,1:,*:Головокружение:руб 1,1:,*:Голова:руб 1,1:")
                                     << QString(33, u'|');
        QTest::newRow("empty lines kept where they are")
            << QStringLiteral("\\nx\\n\\ny\\n") + tail1
            << split("*:Психика:руб 1,1:,2:x,3:,4:y,5:") << QString();
        QTest::newRow("text and modality, semicolons kept")
            << QStringLiteral("боль; жгучая/хуже ночью\\n/только модальность") + tail1
            << split("*:Психика:руб 1,1:боль; жгучая,2:,*:Головокружение:руб 1,1:,*:Голова:руб 1") << QString();
        // Parts the grid has no cell for come back as they were read.
        QTest::newRow("a third field is kept")
            << QStringLiteral("a/b/c\\nd//e/") + tail1
            << split("*:Психика:руб 1,1:a,2:d,*:Головокружение:руб 1,1:,*:Голова:руб 1") << QString();
        QTest::newRow("more sections than the template are kept")
            << QStringLiteral("a") + tail1 + QStringLiteral("|last|extra|more\\nlines|")
            << split("*:Психика:руб 1,1:a,*:Головокружение:руб 1,1:,*:Голова:руб 1,1:") << QString();
        QTest::newRow("trailing separator") << QStringLiteral("a") + tail1 + u'|'
                                            << split("*:Психика:руб 1,1:a,*:Головокружение:руб 1,1:,*:Голова:руб 1,1:")
                                            << QStringLiteral("a") + tail1;
    }

    void encodingRoundTrip()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, firstRows);
        QFETCH(QString, written);
        TQuesGrid g;
        g.LoadField(stored);
        QCOMPARE(rows(g, 0, 6), firstRows);
        verifyInvariants(g);
        const QString out = g.FieldText();
        QCOMPARE(out, written.isEmpty() ? stored : written);
        TQuesGrid again;
        again.LoadField(out);
        for (int r = 0; r < g.RowCount(); ++r)
            for (int c = 0; c < TQuesGrid::ColumnCount; ++c)
                QCOMPARE(again.Cell(c, r), g.Cell(c, r));
        QCOMPARE(again.RowCount(), g.RowCount());
        QCOMPARE(again.FieldText(), out);
    }

    void stateModeAndHiddenColumns()
    {
        TQuesGrid g;
        g.SectionsToGrid({QStringLiteral("a/2/x\r\nb\r\nc//y")}, true);
        QCOMPARE(rows(g, 0, 4), split("*:Психика:руб 1,1:a,2:b,3:c"));
        QCOMPARE(g.Cell(TQuesGrid::ColCode, 1), QStringLiteral("2"));
        QCOMPARE(g.Cell(TQuesGrid::ColExtra, 3), QStringLiteral("y"));
        QVERIFY(g.Cell(TQuesGrid::ColModality, 1).isEmpty());
        QCOMPARE(g.GridToSections(true).value(0), QStringLiteral("a/2/x\r\nb\r\nc//y"));
        // One record per symptom row, top to bottom (the analyses' fields).
        QStringList codes = g.SymptomColumn(TQuesGrid::ColCode);
        QCOMPARE(codes.size(), 36);
        QCOMPARE(codes.mid(0, 3), (QStringList{QStringLiteral("2"), QString(), QString()}));
        g.SetSymptomColumn(TQuesGrid::ColCode, {QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3"),
                                                QStringLiteral("m4")});
        QCOMPARE(g.Cell(TQuesGrid::ColCode, 5), QStringLiteral("m4"));
        // The records move with their rows.
        g.Select(1);
        QVERIFY(g.MoveRowDown());
        QCOMPARE(g.SymptomColumn(TQuesGrid::ColCode).mid(0, 3),
                 (QStringList{QStringLiteral("m2"), QStringLiteral("m1"), QStringLiteral("m3")}));
        // CopyGrid takes every cell.
        TQuesGrid copy;
        copy.CopyGrid(g);
        QCOMPARE(copy.SymptomColumn(TQuesGrid::ColCode), g.SymptomColumn(TQuesGrid::ColCode));
        QCOMPARE(copy.FieldText(true), g.FieldText(true));
    }

    // A line holding more "/" than the grid has cells for is written back as
    // read until its row is edited, also after the row moved or was copied.
    void extraPartsKeptUntilEdited()
    {
        TQuesGrid g;
        g.SectionsToGrid({QStringLiteral("a/b/c\r\nd/e/f/g")});
        g.Select(1);
        QVERIFY(g.MoveRowDown());
        QCOMPARE(g.GridToSections().value(0), QStringLiteral("d/e/f/g\r\na/b/c"));
        TQuesGrid other(TQuesGrid::TagFixed);
        QCOMPARE(other.CopyRowBetweenGrids(g, 2, 2), 3);
        QCOMPARE(other.GridToSections().value(1), QStringLiteral("a/b/c"));
        QVERIFY(g.SetEditedText(1, TQuesGrid::ColModality, QStringLiteral("e2")));
        QVERIFY(g.SetEditedText(2, TQuesGrid::ColText, QStringLiteral("a2")));
        QCOMPARE(g.GridToSections().value(0), QStringLiteral("d/e2\r\na2/b"));
        // In state mode the line counts as read only while text, code and extra match.
        TQuesGrid s;
        s.SectionsToGrid({QStringLiteral("x/1/2/3")}, true);
        QCOMPARE(s.GridToSections(true).value(0), QStringLiteral("x/1/2/3"));
        s.SetCell(TQuesGrid::ColCode, 1, QStringLiteral("4"));
        QCOMPARE(s.GridToSections(true).value(0), QStringLiteral("x/4/2"));
    }

    void cleaning()
    {
        const struct
        {
            const char *typed, *clean;
        } cases[] = {{"a;b/c|d&e\r\nf", "abcdef"},
                     {"C:\\new", "C:new"},
                     {"\\\\n", "n"},
                     {"\\|n", "n"},
                     {"back\\slash", "back\\slash"},
                     {"\\", "\\"}};
        for (const auto &c : cases)
            QCOMPARE(TQuesGrid::CleanText(QString::fromUtf8(c.typed)), QString::fromUtf8(c.clean));
        // Whatever is typed, the stored value reads back the same text.
        TQuesGrid g;
        QVERIFY(g.SetEditedText(1, TQuesGrid::ColText, QStringLiteral("x|y\\nz;/&")));
        QVERIFY(g.SetEditedText(1, TQuesGrid::ColModality, QStringLiteral("m/n\r\n")));
        TQuesGrid again;
        again.LoadField(g.FieldText());
        QCOMPARE(again.Cell(TQuesGrid::ColText, 1), QStringLiteral("xynz"));
        QCOMPARE(again.Cell(TQuesGrid::ColModality, 1), QStringLiteral("mn"));
        QCOMPARE(again.RowCount(), 68);
    }

    void insertAndDelete()
    {
        RecordingSink sink;
        TQuesGrid g;
        g.LoadField(QStringLiteral("a\\nb|c"));
        // Insert after "a": a new empty row 2, "b" becomes 3.
        QVERIFY(g.Select(1));
        QVERIFY(g.InsertRow());
        QCOMPARE(g.Row(), 2);
        QCOMPARE(rows(g, 0, 5), split("*:Психика:руб 1,1:a,2:,3:b,*:Головокружение:руб 1"));
        verifyInvariants(g);
        // Insert after a head: the new row is 1.
        QVERIFY(g.InsertRow(4));
        QCOMPARE(rows(g, 4, 3), split("*:Головокружение:руб 1,1:,2:c"));
        verifyInvariants(g);
        // An empty row goes without a question.
        QVERIFY(g.DeleteRow(2));
        QVERIFY(sink.entries.isEmpty());
        QCOMPARE(rows(g, 0, 4), split("*:Психика:руб 1,1:a,2:b,*:Головокружение:руб 1"));
        QCOMPARE(g.Row(), 2);
        // Deleting the second of two rows leaves one numbered 1, the selection above.
        sink.answers = {MB_Ok};
        QVERIFY(g.DeleteRow(2));
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("Удалить строку?")});
        QCOMPARE(rows(g, 0, 3), split("*:Психика:руб 1,1:a,*:Головокружение:руб 1"));
        QCOMPARE(g.Row(), 1);
        // Cancel keeps the row.
        sink.answers = {MB_Cancel};
        QVERIFY(!g.DeleteRow(1));
        QCOMPARE(g.Cell(TQuesGrid::ColText, 1), QStringLiteral("a"));
        // The only row of a section is cleared, not removed.
        g.SetCell(TQuesGrid::ColModality, 1, QStringLiteral("m"));
        sink.answers = {MB_Ok};
        QVERIFY(g.DeleteRow(1));
        QCOMPARE(rows(g, 0, 3), split("*:Психика:руб 1,1:,*:Головокружение:руб 1"));
        QVERIFY(g.RowEmpty(1));
        // The last row of the grid as well.
        const int count = g.RowCount();
        QVERIFY(g.DeleteRow(count - 1));
        QCOMPARE(g.RowCount(), count);
        verifyInvariants(g);
        // Heads are not rows to delete; read-only refuses everything.
        QVERIFY(!g.DeleteRow(0));
        g.SetReadOnly(true);
        QVERIFY(!g.InsertRow(1) && !g.ClearCell() && !g.PasteCell(QStringLiteral("x")));
    }

    // Moving a row up or down within its section and across section borders.
    void moveRows_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QStringList>("after");  // rows 0 to 6
        QTest::addColumn<int>("selected");
        // Sections: Психика (row 0), Головокружение, Голова, ...
        QTest::newRow("up within a section") << QStringLiteral("a\\nb") << 2 << true
                                             << split("*:Психика:руб 1,1:b,2:a,*:Головокружение:руб 1,1:,*:Голова:руб 1,1:") << 1;
        QTest::newRow("up onto the empty last row of the previous section")
            << QStringLiteral("|x\\ny") << 3 << true
            << split("*:Психика:руб 1,1:x,*:Головокружение:руб 1,1:y,*:Голова:руб 1,1:,*:Зрение:руб 1") << 1;
        QTest::newRow("up to the end of a filled previous section")
            << QStringLiteral("|p|x\\ny") << 5 << true
            << split("*:Психика:руб 1,1:,*:Головокружение:руб 1,1:p,2:x,*:Голова:руб 1,1:y") << 4;
        QTest::newRow("up: the only row of its section stays, emptied")
            << QStringLiteral("|p|x") << 5 << true
            << split("*:Психика:руб 1,1:,*:Головокружение:руб 1,1:p,2:x,*:Голова:руб 1,1:") << 4;
        QTest::newRow("up from row 1 does nothing") << QStringLiteral("a") << 1 << true
                                                    << split("*:Психика:руб 1,1:a,*:Головокружение:руб 1,1:,*:Голова:руб 1,1:,*:Зрение:руб 1") << 1;
        QTest::newRow("down within a section") << QStringLiteral("a\\nb") << 1 << false
                                               << split("*:Психика:руб 1,1:b,2:a,*:Головокружение:руб 1,1:,*:Голова:руб 1,1:") << 2;
        QTest::newRow("down onto the empty first row of the next section")
            << QStringLiteral("a\\nb") << 2 << false
            << split("*:Психика:руб 1,1:a,*:Головокружение:руб 1,1:b,*:Голова:руб 1,1:,*:Зрение:руб 1") << 3;
        QTest::newRow("down to the start of a filled next section")
            << QStringLiteral("a\\nb|c") << 2 << false
            << split("*:Психика:руб 1,1:a,*:Головокружение:руб 1,1:b,2:c,*:Голова:руб 1,1:") << 3;
        QTest::newRow("down: the only row of its section stays, emptied")
            << QStringLiteral("a|c") << 1 << false
            << split("*:Психика:руб 1,1:,*:Головокружение:руб 1,1:a,2:c,*:Голова:руб 1,1:") << 3;
        QTest::newRow("an empty row does not move") << QStringLiteral("\\nb") << 1 << false
                                                    << split("*:Психика:руб 1,1:,2:b,*:Головокружение:руб 1,1:,*:Голова:руб 1,1:") << 1;
    }

    void moveRows()
    {
        QFETCH(QString, stored);
        QFETCH(int, row);
        QFETCH(bool, up);
        QFETCH(QStringList, after);
        QFETCH(int, selected);
        TQuesGrid g;
        g.LoadField(stored);
        g.SetCell(TQuesGrid::ColModality, row, QStringLiteral("mod"));
        QVERIFY(g.Select(row));
        up ? g.MoveRowUp() : g.MoveRowDown();
        QCOMPARE(rows(g, 0, 7), after);
        QCOMPARE(g.Row(), selected);
        verifyInvariants(g);
        if (!g.Cell(TQuesGrid::ColText, selected).isEmpty() && selected != row)
            QCOMPARE(g.Cell(TQuesGrid::ColModality, selected), QStringLiteral("mod"));
    }

    void moveTheLastRowDownDoesNothing()
    {
        TQuesGrid g;
        const int last = g.RowCount() - 1;
        QVERIFY(g.SetEditedText(last, TQuesGrid::ColText, QStringLiteral("x")));
        QVERIFY(g.Select(last));
        QVERIFY(!g.MoveRowDown());
    }

    void clipboardCells()
    {
        TQuesGrid g;
        g.LoadField(QStringLiteral("a/m"));
        QVERIFY(g.Select(1, TQuesGrid::ColModality));
        QCOMPARE(g.CopyCell(), QStringLiteral("m"));
        QVERIFY(g.PasteCell(QStringLiteral("хуже|ночью\r\n")));
        QCOMPARE(g.Cell(TQuesGrid::ColModality, 1), QStringLiteral("хуженочью"));
        QVERIFY(g.ClearCell());
        QVERIFY(g.Cell(TQuesGrid::ColModality, 1).isEmpty());
        QCOMPARE(g.Cell(TQuesGrid::ColText, 1), QStringLiteral("a"));
        // Only symptom rows in the text and modality columns are cells to select.
        QVERIFY(!g.Select(0) && !g.Select(1, TQuesGrid::ColCode) && !g.Select(1, TQuesGrid::ColNumber));
        QCOMPARE(g.NextSymptomRow(1), 3);
        QCOMPARE(g.PrevSymptomRow(3), 1);
        QCOMPARE(g.PrevSymptomRow(1), -1);
        QCOMPARE(g.LastSymptomRow(), 67);
    }

    void search()
    {
        RecordingSink sink;
        TQuesGrid g;
        // Every fixed section but the last has "руб" in its title.
        QSet<int> found;
        g.Select(1);
        sink.answers = {MB_Yes, MB_No};
        while (g.SearchGrid(QStringLiteral("РУБ"), true))
            found << g.Row() - 1;
        QCOMPARE(found.size(), 33);
        QVERIFY(found.contains(0) && found.contains(64) && !found.contains(66));
        QCOMPARE(sink.texts(), QStringList(2, QStringLiteral("Поиск завершен. Начать сначала?")));

        g.LoadField(QStringLiteral("1. боль в голове\\n- голова кружится\\nголовная боль|12. голова тяжелая|x"));
        g.Select(1);
        sink.clear();
        // Numbered and dashed lines are matched after their mark: "1. " is skipped.
        QVERIFY(g.SearchGrid(QStringLiteral("голов"), false));
        QCOMPARE(g.Row(), 2);
        QVERIFY(g.SearchGrid(QStringLiteral("голов"), false));
        QCOMPARE(g.Row(), 3);
        QVERIFY(g.SearchGrid(QStringLiteral("голов"), false));
        QCOMPARE(g.Row(), 5);
        // At the end: Yes starts again from the top.
        sink.answers = {MB_Yes};
        QVERIFY(g.SearchGrid(QStringLiteral("голов"), false));
        QCOMPARE(g.Row(), 1);
        QCOMPARE(sink.entries.size(), 1);
        QCOMPARE(g.FindRow(QStringLiteral("1."), false, 0), -1);
        // Nothing anywhere: one question, no endless loop even on Yes.
        sink.clear();
        sink.answers = {MB_Yes, MB_Yes, MB_Yes};
        QVERIFY(!g.SearchGrid(QStringLiteral("нет такого"), false));
        QCOMPARE(sink.entries.size(), 2);
        // A head found selects the row under it.
        g.Select(1);
        QVERIFY(g.SearchGrid(QStringLiteral("зрение"), true));
        QCOMPARE(g.Row(), 9);
    }

    void copyBetweenGridsAndDrops()
    {
        RecordingSink sink;
        const TQuesLinks links = demoLinks();
        TQuesGrid main;
        main.LoadField(QStringLiteral("тревога\\nстрахи|головокружение|боль в висках|||||||||||||изжога"));
        TQuesGrid vester(TQuesGrid::TagVester);
        vester.SetTemplate(TQuesGrid::LinkTemplate(links.Vester()));
        vester.ResetQuesGrid();
        // A head does not move.
        QCOMPARE(vester.CopyRowBetweenGrids(main, 0, 0), -1);
        QCOMPARE(sink.entries.size(), 1);
        QCOMPARE(sink.entries[0].caption, QStringLiteral("Внимание"));
        QCOMPARE(sink.entries[0].text, QStringLiteral("Перемещение раздела целиком в этой версии программы недоступно."));
        // Dropped on a head: into the empty row, then appended.
        QCOMPARE(vester.CopyRowBetweenGrids(main, 1, 0), 1);
        QCOMPARE(vester.CopyRowBetweenGrids(main, 2, 0), 2);
        // Dropped on a filled symptom row: appended to the end of the section.
        QCOMPARE(vester.CopyRowBetweenGrids(main, 1, 1), 3);
        // An empty row is not copied.
        QCOMPARE(vester.CopyRowBetweenGrids(main, 3, 0), -1);
        QCOMPARE(rows(vester), split("*:Общее,1:тревога,2:страхи,3:тревога,*:Пищеварение,1:"));
        verifyInvariants(vester);

        // Automatic transfer from the fixed sections by the from-lists.
        vester.ResetQuesGrid();
        AutoFromMain(main, vester, links.Vester());
        QCOMPARE(rows(vester), split("*:Общее,1:тревога,2:страхи,3:боль в висках,*:Пищеварение,1:изжога"));
        // And back by the to-lists: "Пищеварение" goes to Желудок and Живот.
        TQuesGrid fresh;
        AutoToMain(vester, fresh, links.Vester());
        QCOMPARE(fresh.Cell(TQuesGrid::ColText, fresh.HeadRow(15) + 1), QStringLiteral("изжога"));
        QCOMPARE(fresh.Cell(TQuesGrid::ColText, fresh.HeadRow(16) + 1), QStringLiteral("изжога"));
        QCOMPARE(rows(fresh, 0, 4), split("*:Психика:руб 1,1:тревога,2:страхи,3:боль в висках"));
        verifyInvariants(fresh);

        // A list item dropped on a cell: without markup and separators.
        QVERIFY(fresh.DropListItem(QStringLiteral("<B>хуже <R>от/холода"), 1, TQuesGrid::ColModality));
        QCOMPARE(fresh.Cell(TQuesGrid::ColModality, 1), QStringLiteral("хуже отхолода"));
        QVERIFY(!fresh.DropListItem(QStringLiteral("x"), 0, TQuesGrid::ColText));
    }

    // Damaged and huge stored values load what they can, quickly, and
    // nothing of them is lost when they are written back.
    void damagedAndHugeFields()
    {
        TQuesGrid g;
        const QString strays = QStringLiteral("||||\\n\\n|/|//|a/b/c/d|\\") + QString(60, u'|') + QStringLiteral("end");
        g.LoadField(strays);
        verifyInvariants(g);
        QCOMPARE(rows(g, 8, 5), split("*:Слух:руб 1,1:,2:,3:,*:Лицо:руб 2А"));
        const QString written = g.FieldText();
        QVERIFY(written.endsWith(QString(60, u'|') + QStringLiteral("end")));
        g.LoadField(written);
        QCOMPARE(g.FieldText(), written);

        // Ten megabytes of line breaks in one section, and of one long line.
        const QString lines = QStringLiteral("\\n").repeated(5 * 1024 * 1024);
        g.LoadField(lines);
        QCOMPARE(g.RowCount(), 68 - 1 + TQuesGrid::MaxRowsPerSection);
        verifyInvariants(g);
        QCOMPARE(g.FieldText().size(), lines.size() + 33);
        const QString longLine = QString(10 * 1024 * 1024, u'ж');
        g.LoadField(longLine);
        QCOMPARE(g.Cell(TQuesGrid::ColText, 1).size(), longLine.size());
        QString many = QString(5 * 1024 * 1024, u'|');
        g.LoadField(many);
        QCOMPARE(g.RowCount(), 68);
        QCOMPARE(g.FieldText(), many);
    }
};

QTEST_GUILESS_MAIN(TestQuesGrid)
#include "tst_quesgrid.moc"
