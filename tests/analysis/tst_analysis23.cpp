// Analyses 2 and 3 without their window: the result lists of the materia
// medica grouped by font class, ANALYSE1, the records of grid 201, the
// function choice and ANALYSE3.
#include "analysis/model/analysis2.h"
#include "analysis/model/analysis3.h"
#include "analysis/model/materiamedica.h"
#include "analysis/model/quesgrid.h"
#include "analysis/model/queslinks.h"

#include "recordingsink.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Remedy 0: a bold first-level heading, an italic heading (second level of
// the grouping), symptoms of each class; remedy 1: one symptom.
const QString kMateria = u"B10Arnica\r\n"
                         u"B11ПСИХИКА\r\n"
                         u"I11Страхи\r\n"
                         u"I01Страх смерти\r\n"
                         u"I01Страх прикосновения\r\n"
                         u"B01Ушибленность\r\n"
                         u"N01Бессонница\r\n"
                         u"B11ГОЛОВА\r\n"
                         u"N01Жар головы\r\n"
                         u"B10Belladonna\r\n"
                         u"B01Внезапность\r\n"_s;

// Renders each row as one string so that whole lists compare at once: "#" marks a heading whatever
// its tick, otherwise "+" marks a ticked row and "-" an unticked one, followed by the text.
QStringList rows(const QList<TMateriaRow> &list)
{
    QStringList out;
    for (const TMateriaRow &r : list)
        out << (r.Header ? u"#"_s : r.Checked ? u"+"_s : u"-"_s) + r.Text;
    return out;
}

// Function 0 (the Parts1 key) gets the two sections Сон and Аппетит, and function 1 (Parts2) gets
// the single section Дыхание; no other function has a table here.
const QString kLinks = u"aPimQuesParts1Sinc=[1]Сон|ПСИХИКА|ПСИХИКА\r\n"
                       u"aPimQuesParts1Sinc=[2]Аппетит||\r\n"
                       u"aPimQuesParts2Sinc=[1]Дыхание||\r\n"_s;

} // namespace

class TestAnalysis23 : public QObject
{
    Q_OBJECT

private slots:
    void groupingByFontClass()
    {
        TMateriaMedica m;
        m.LoadText(kMateria);
        TAnalysis2 a(&m);
        a.SetSelectedRemedy(0);
        // The eight children of Arnica run from ПСИХИКА to Жар головы; the children of Belladonna
        // are not counted here.
        QCOMPARE(a.ChildCount(), 8);
        // A heading is not tickable.
        QVERIFY(!a.SetChosen(0, true));
        // Ticks every child that is no heading: 2 and 3 are italic, 4 is bold, 5 and 7 are plain.
        for (int c : {2, 3, 4, 5, 7})
            QVERIFY(a.SetChosen(c, true));
        a.RebuildMateriaResults();
        QCOMPARE(rows(a.Results(TAnalysis2::ListBold)), QStringList({u"#ПСИХИКА"_s, u"#Страхи"_s, u"+Ушибленность"_s}));
        // Both italic symptoms under both headings, the headings once.
        QCOMPARE(rows(a.Results(TAnalysis2::ListItalic)),
                 QStringList({u"#ПСИХИКА"_s, u"#Страхи"_s, u"+Страх смерти"_s, u"+Страх прикосновения"_s}));
        // A new first-level heading drops the second-level one.
        QCOMPARE(rows(a.Results(TAnalysis2::ListPlain)),
                 QStringList({u"#ПСИХИКА"_s, u"#Страхи"_s, u"+Бессонница"_s, u"#ГОЛОВА"_s, u"+Жар головы"_s}));

        // Grades wrap, ticks clear Used, a right click removes the symptom.
        QCOMPARE(a.AdvanceGrade(TAnalysis2::ListItalic, 2), 1);
        // Row 3, Страх прикосновения, goes through 1, 2 and 3, which shows as the last field of
        // 0*3/1/3 below.
        for (int i = 0; i < 3; ++i)
            a.AdvanceGrade(TAnalysis2::ListItalic, 3);
        // Row 2 of the bold list is Ушибленность, key 0*4, which is then written as 0*4/0/0.
        QVERIFY(a.SetUsed(TAnalysis2::ListBold, 2, false));
        QVERIFY(!a.SetUsed(TAnalysis2::ListBold, 0, false)); // a header
        // Each ticked symptom gives key/used/grade, ordered by list (bold, then italic, then
        // plain) and not by child index.
        QCOMPARE(a.Analyse1(), QStringList({u"0*4/0/0"_s, u"0*2/1/1"_s, u"0*3/1/3"_s, u"0*5/1/0"_s, u"0*7/1/0"_s}));
        // Row 4 is Жар головы; with it gone, its heading ГОЛОВА leaves the list as well.
        QVERIFY(a.RemoveResult(TAnalysis2::ListPlain, 4));
        QCOMPARE(rows(a.Results(TAnalysis2::ListPlain)), QStringList({u"#ПСИХИКА"_s, u"#Страхи"_s, u"+Бессонница"_s}));
        int remedy = -1, child = -1;
        // Maps a list row back to the materia medica: italic row 3 is child 3 of remedy 0.
        QVERIFY(a.Locate(TAnalysis2::ListItalic, 3, &remedy, &child));
        QCOMPARE(remedy, 0);
        QCOMPARE(child, 3);

        // Only the ticked rows and their headings go to the repertory.
        const QList<TCheckedItem> items = ItemsForRepertory(a.Items(TAnalysis2::ListBold));
        // The only bold symptom lost its Used mark above, so nothing is passed, not even its
        // headings.
        QCOMPARE(items.size(), 0);

        // Prefix search without regard to case, from a row on.
        QCOMPARE(a.FindSymptom(u"стр"_s), 1);
        // Starting at child 2 finds Страх смерти itself; from child 4 on no text starts with the
        // prefix.
        QCOMPARE(a.FindSymptom(u"стр"_s, 2), 2);
        QCOMPARE(a.FindSymptom(u"стр"_s, 4), -1);
        // Returns true because ticks were set; the rebuilt lists then give no entries.
        QVERIFY(a.ClearChosen());
        a.RebuildMateriaResults();
        QVERIFY(a.Analyse1().isEmpty());
    }

    void loadAnalyse1_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("remedy");
        QTest::addColumn<QStringList>("saved");
        // The stored order is not kept: 0*2 is italic and 0*5 plain, so 0*2 is written first.
        QTest::newRow("round trip") << QStringList{u"0*5/1/2"_s, u"0*2/0/3"_s} << 0
                                    << QStringList{u"0*2/0/3"_s, u"0*5/1/2"_s};
        // Missing used and grade fields both read as 0.
        QTest::newRow("defaults") << QStringList{u"0*5"_s} << 0 << QStringList{u"0*5/0/0"_s};
        // There is no child 99, so that entry is dropped; a grade of 9 comes back as 3.
        QTest::newRow("stale key skipped") << QStringList{u"0*99/1/1"_s, u"0*7/1/9"_s} << 0 << QStringList{u"0*7/1/3"_s};
        // Symptoms of another remedy are not written: only the selected one's.
        QTest::newRow("other remedy") << QStringList{u"1*0/1/0"_s, u"0*5/1/0"_s} << 1 << QStringList{u"1*0/1/0"_s};
        // A remedy number that is no number, past the last remedy, empty, or given with child -1
        // selects no remedy and writes nothing.
        QTest::newRow("no number") << QStringList{u"x*5/1/0"_s} << -1 << QStringList{};
        QTest::newRow("out of range") << QStringList{u"7*5/1/0"_s} << -1 << QStringList{};
        QTest::newRow("junk") << QStringList{u""_s, u"///"_s, u"*"_s, u"0*-1/1/1"_s} << -1 << QStringList{};
    }
    void loadAnalyse1()
    {
        QFETCH(QStringList, stored);
        QFETCH(int, remedy);
        QFETCH(QStringList, saved);
        TMateriaMedica m;
        m.LoadText(kMateria);
        TAnalysis2 a(&m);
        a.LoadAnalyse1(stored);
        QCOMPARE(a.SelectedRemedy(), remedy);
        QCOMPARE(a.Analyse1(), saved);
        // A second load starts from clean marks.
        a.LoadAnalyse1({});
        // Choosing the remedy again after the empty load shows that no tick of the first load
        // survives.
        a.SetSelectedRemedy(0);
        a.RebuildMateriaResults();
        QVERIFY(a.Analyse1().isEmpty());
    }

    void readOnlyChangesNothing()
    {
        TMateriaMedica m;
        m.LoadText(kMateria);
        TAnalysis2 a(&m);
        // Child 5, Бессонница, used with grade 2; it is row 2 of the plain list, under ПСИХИКА and
        // Страхи.
        a.LoadAnalyse1({u"0*5/1/2"_s});
        // From here each change is refused: the calls return false, AdvanceGrade returns the grade
        // as it was, and the saved entry stays as loaded.
        a.SetReadOnly(true);
        QVERIFY(!a.SetChosen(6, true));
        QVERIFY(!a.ClearChosen());
        QVERIFY(!a.SetUsed(TAnalysis2::ListPlain, 2, false));
        QCOMPARE(a.AdvanceGrade(TAnalysis2::ListPlain, 2), 2);
        QVERIFY(!a.RemoveResult(TAnalysis2::ListPlain, 2));
        QCOMPARE(a.Analyse1(), QStringList{u"0*5/1/2"_s});
    }

    void pimValue_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("after");
        // Change -1 only reads: an empty record gives 0 and stays empty.
        QTest::newRow("empty reads 0") << u""_s << 2 << -1 << u"0"_s << u""_s;
        // Setting field 1 pads the record to three fields.
        QTest::newRow("set pads") << u""_s << 1 << 1 << u"1"_s << u"1||"_s;
        // Change 2 steps the grade in field 2 through 0 to 3, and from 3 it wraps to 0.
        QTest::newRow("grade advances") << u"1|2|0"_s << 2 << 2 << u"3"_s << u"1|3|0"_s;
        QTest::newRow("grade wraps") << u"1|3|0"_s << 2 << 2 << u"0"_s << u"1|0|0"_s;
        // A grade that is no number counts as 0 and steps to 1.
        QTest::newRow("junk grade") << u"1|x|0"_s << 2 << 2 << u"1"_s << u"1|1|0"_s;
        QTest::newRow("field 3 set") << u"1"_s << 3 << 1 << u"1"_s << u"1||1"_s;
        // Fields past the third are written back untouched.
        QTest::newRow("extra fields kept") << u"1|2|0|z"_s << 3 << 1 << u"1"_s << u"1|2|1|z"_s;
    }
    void pimValue()
    {
        QFETCH(QString, record);
        QFETCH(int, field);
        QFETCH(int, change);
        QFETCH(QString, value);
        QFETCH(QString, after);
        TQuesGrid grid(TQuesGrid::TagPim);
        TAnalysis3 a(&grid);
        // A row keeps its record in its ColExtra cell; row 0 is the head, so row 1 is the first
        // row that can hold one.
        grid.SetCell(TQuesGrid::ColExtra, 1, record);
        QCOMPARE(a.PimValue(1, field, change), value);
        QCOMPARE(grid.Cell(TQuesGrid::ColExtra, 1), after);
        QCOMPARE(a.PimValue(0, 1, 1), u"0"_s); // a head has no record
    }

    void pimListsAndFields()
    {
        TQuesLinks links;
        links.LoadText(kLinks);
        TQuesGrid grid(TQuesGrid::TagPim);
        TAnalysis3 a(&grid, &links);
        // The first list gives each section's rows as lines; each record is
        // "marked|grade|repertory", and the first one carries the function number and "?" in
        // front.
        a.LoadAnalyse3({u"Плохо засыпает\r\nПросыпается в 3"_s, u"Жажда"_s},
                       {u"0?1|2|1"_s, u"0|1|1"_s, u"1|0|0"_s});
        QCOMPARE(a.CurrentFunction(), 0);
        QCOMPARE(grid.SectionCount(), 2);
        auto texts = [](const QList<TPimRow> &l) {
            QStringList out;
            for (const TPimRow &r : l)
                out << (r.Header ? u"#"_s : r.Checked ? u"+"_s : u"-"_s) + r.Text;
            return out;
        };
        // In the full list "+" shows field 1, the mark: Просыпается в 3 has 0 there.
        QCOMPARE(texts(a.AllRows()), QStringList({u"#<B>Сон"_s, u"+Плохо засыпает"_s, u"-Просыпается в 3"_s,
                                                  u"#<B>Аппетит"_s, u"+Жажда"_s}));
        // The marked list keeps only marked rows and their headings, and here "+" shows field 3:
        // Жажда has 0 there.
        QCOMPARE(texts(a.MarkedRows()), QStringList({u"#<B>Сон"_s, u"+Плохо засыпает"_s, u"#<B>Аппетит"_s, u"-Жажда"_s}));
        QCOMPARE(a.Analyse3(), QStringList({u"0?1|2|1"_s, u"0|1|1"_s, u"1|0|0"_s}));

        // Unmarking keeps the grade and field 3.
        QVERIFY(a.SetMarked(1, false));
        QCOMPARE(texts(a.MarkedRows()), QStringList({u"#<B>Аппетит"_s, u"-Жажда"_s}));
        QCOMPARE(a.Analyse3().first(), u"0?0|2|1"_s);
        // Row 1 now refers to the marked list, where it is Жажда: its grade goes from 0 to 1, and
        // field 3 is set to 1 next.
        QVERIFY(a.AdvanceGrade(1));
        QVERIFY(a.SetToRepertory(1, true));
        QCOMPARE(a.Analyse3().last(), u"1|1|1"_s);
        // The two items are the heading Аппетит and Жажда.
        QCOMPARE(ItemsForRepertory(a.MarkedItems()).size(), 2);

        // The choice of another function asks first; No keeps everything.
        RecordingSink sink;
        // The answers are used in order: No for the first question, Yes for the second.
        sink.answers = {MB_No, MB_Yes};
        const TDinArray before = a.Analyse3();
        QVERIFY(!a.ChooseFunction(1));
        QCOMPARE(a.Analyse3(), before);
        QCOMPARE(sink.texts(), QStringList{u"Изменить функцию?\r(Все предыдущие данные будут утеряны)"_s});
        // The question discards the grid: Enter must not.
        QCOMPARE(sink.entries.first().defaultButton, MB_No);
        // After Yes the old records are dropped and the sections of function 1 are built.
        QVERIFY(a.ChooseFunction(1));
        QCOMPARE(a.CurrentFunction(), 1);
        QCOMPARE(grid.SectionCount(), 1);
        QCOMPARE(grid.Cell(TQuesGrid::ColText, 0), u"Дыхание"_s);
        QVERIFY(a.AllRows().isEmpty());
        // Only the function number is left, with no record after it.
        QCOMPARE(a.Analyse3(), QStringList{u"1?"_s});
    }

    // With no function chosen and nothing marked, saving gives the field back
    // exactly as it was read (an empty field stayed "-1?" after a save).
    void untouchedEmptyAnalyse3_data()
    {
        QTest::addColumn<QStringList>("analyse3");
        QTest::newRow("empty") << QStringList{};
        QTest::newRow("stored without a function") << QStringList{u"-1?"_s};
    }
    void untouchedEmptyAnalyse3()
    {
        QFETCH(QStringList, analyse3);
        TQuesLinks links;
        links.LoadText(kLinks);
        TQuesGrid grid(TQuesGrid::TagPim);
        TAnalysis3 a(&grid, &links);
        a.LoadAnalyse3({}, analyse3);
        a.RebuildPimLists();
        // An empty field stays empty and a stored "-1?" stays "-1?".
        QCOMPARE(a.Analyse3(), analyse3);
    }

    void damagedAnalyse3_data()
    {
        QTest::addColumn<QStringList>("analyse3");
        QTest::addColumn<int>("function");
        // A function that is no number, is past the tables or is negative leaves the function at
        // -1.
        QTest::newRow("no number") << QStringList{u"x?1|1|1"_s} << -1;
        QTest::newRow("out of range") << QStringList{u"42?1|1|1"_s} << -1;
        QTest::newRow("negative") << QStringList{u"-1?"_s} << -1;
        // Without "?" the whole string is read as the function number.
        QTest::newRow("no question mark") << QStringList{u"1"_s} << 1;
        // A function the links file has no table for keeps one section.
        QTest::newRow("function without a table") << QStringList{u"5?1|1|1"_s} << 5;
        // Function 0 has two sections here, so four records meet fewer rows; what matters is that
        // the grid stays consistent and the result reads back the same.
        QTest::newRow("more records than rows") << QStringList{u"0?1"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s} << 0;
    }
    void damagedAnalyse3()
    {
        QFETCH(QStringList, analyse3);
        QFETCH(int, function);
        TQuesLinks links;
        links.LoadText(kLinks);
        TQuesGrid grid(TQuesGrid::TagPim);
        TAnalysis3 a(&grid, &links);
        // The one section holds the single row "А", whatever the function.
        a.LoadAnalyse3({u"А"_s}, analyse3);
        QCOMPARE(a.CurrentFunction(), function);
        QVERIFY(grid.CheckInvariants());
        // With no function, or with one that has no table, the grid holds the one section Любые
        // данные.
        if (function < 0 || function == 5)
            QCOMPARE(grid.Cell(TQuesGrid::ColText, 0), u"Любые данные"_s);
        a.RebuildPimLists();
        // What is written reads back the same.
        TQuesGrid again(TQuesGrid::TagPim);
        TAnalysis3 b(&again, &links);
        // The sections are read back from the grid, so the second load sees what the first one
        // built.
        b.LoadAnalyse3(grid.GridToSections(), a.Analyse3());
        QCOMPARE(b.Analyse3(), a.Analyse3());
    }
};

QTEST_GUILESS_MAIN(TestAnalysis23)
#include "tst_analysis23.moc"
