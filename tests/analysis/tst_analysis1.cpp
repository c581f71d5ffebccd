// Analysis 1 with modalities without its window: the modality record of a
// questioning row, the grouped list, the symptom complexes with their crosses,
// the choice for repertorization and the reception fields.
#include "analysis/model/analysis1.h"
#include "analysis/model/modalitylists.h"
#include "analysis/model/quesgrid.h"

#include "recordingsink.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Lines "m=" fill kind 1 with six entries, two of them bracketed headers; "mi=" fills kind 2 with
// two entries and "up=" fills kind 3 with three. The tick lists below match these counts.
const QString kLists = QStringLiteral("m=[ПОГОДА]\r\nm=от холода-3\r\nm=от тепла-4\r\nm=[ДВИЖЕНИЕ]\r\n"
                                      "m=от движения-6\r\nm=в покое\r\nmi=псора\r\nmi=сикоз\r\n"
                                      "up=функциональный\r\nup=органный\r\nup=тканевый\r\n");

// Psyche: two symptoms; Head: one; Stomach: one.
const QString kQues = QStringLiteral("Безразличие\\nРаздражительность||Давящая боль в виске|||||||||||||Тошнота");

// The lists are loaded and handed to the analysis before the grid text is loaded.
struct Fixture
{
    TModalityLists lists;
    TQuesGrid grid;
    TAnalysis1 a{&grid};

    Fixture()
    {
        lists.LoadText(kLists);
        a.SetLists(&lists);
        grid.LoadField(kQues);
    }
    // The grid rows of the symptoms, top to bottom, that have text.
    int symptom(const QString &text) const
    {
        // Header rows are skipped, so only symptom rows match.
        for (int r = 0; r < grid.RowCount(); ++r)
            if (!grid.IsHead(r) && grid.Cell(TQuesGrid::ColText, r) == text)
                return r;
        return -1;
    }
    // Header rows are taken as they stand; other rows get "+" or "-" in front for their Checked
    // state.
    QStringList grouped() const
    {
        QStringList out;
        for (const TGroupedRow &g : a.Grouped())
            out << (g.IsHeader() ? g.Text : (g.Checked ? u"+"_s : u"-"_s) + g.Text);
        return out;
    }
};

} // namespace

class TestAnalysis1 : public QObject
{
    Q_OBJECT

private slots:
    // The code cell has three parts split by '/': modalities, miasms and levels. Entries are split
    // by ','. Fields follow an entry name after '|' in the order class, mark, repertory. Their
    // defaults are class 0, mark 0 and repertory 1.
    void decodeCodeCell_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("mods");
        QTest::addColumn<QStringList>("miasms");
        QTest::addColumn<QStringList>("levels");
        QTest::addColumn<QString>("classOfFirst");
        QTest::addColumn<QString>("toRepOfFirst");
        const QStringList none;
        // Here "от холода" has class 2, mark 5 and repertory 0.
        QTest::newRow("full") << u"от холода|2|5|0,от тепла/псора/органный"_s
                              << QStringList{u"от холода"_s, u"от тепла"_s} << QStringList{u"псора"_s}
                              << QStringList{u"органный"_s} << u"2"_s << u"0"_s;
        QTest::newRow("name only: defaults")
            << u"от холода//"_s << QStringList{u"от холода"_s} << none << none << u"0"_s << u"1"_s;
        // With no first name, the field checks in the test body are skipped.
        QTest::newRow("empty") << QString() << none << none << none << QString() << QString();
        QTest::newRow("missing parts") << u"от холода"_s << QStringList{u"от холода"_s} << none << none << u"0"_s
                                       << u"1"_s;
        // Empty entries and empty parts are dropped, and parts after the third are ignored.
        QTest::newRow("stray separators") << u",,от холода||,|x,/,псора,//extra/"_s << QStringList{u"от холода"_s}
                                          << QStringList{u"псора"_s} << none << u"0"_s << u"1"_s;
        // A name need not be in the lists to be decoded.
        QTest::newRow("unknown name kept")
            << u"нет такого|3/"_s << QStringList{u"нет такого"_s} << none << none << u"3"_s << u"1"_s;
    }
    void decodeCodeCell()
    {
        QFETCH(QString, code);
        const TMSymptom m = TMSymptom::Decode(code);
        QTEST(m.Names(1), "mods");
        QTEST(m.Names(2), "miasms");
        QTEST(m.Names(3), "levels");
        const QString first = m.Names(1).value(0);
        if (!first.isEmpty()) {
            QTEST(m.Value(1, first, TMSymptom::FieldClass), "classOfFirst");
            QTEST(m.Value(1, first, TMSymptom::FieldRepertory), "toRepOfFirst");
        }
        // What decodes encodes to something that decodes the same.
        const TMSymptom again = TMSymptom::Decode(m.Encode());
        for (int k = 1; k <= 3; ++k)
            QCOMPARE(again.Names(k), m.Names(k));
    }

    // Setting one field pads the others. Example: "от холода" gains "|0|7|1" when its mark is set
    // to 7. A name not in the record is refused.
    void writingAValuePadsTheEntry()
    {
        TMSymptom m = TMSymptom::Decode(u"от холода,от тепла|1/псора/"_s);
        QVERIFY(m.SetValue(1, u"от холода"_s, TMSymptom::FieldMark, u"7"_s));
        QVERIFY(m.SetValue(1, u"от тепла"_s, TMSymptom::FieldRepertory, u"0"_s));
        QVERIFY(!m.SetValue(1, u"в покое"_s, TMSymptom::FieldMark, u"1"_s));
        QCOMPARE(m.Encode(), u"от холода|0|7|1,от тепла|1|0|0/псора/"_s);
        QVERIFY(m.Toggle(1, u"от холода"_s, false));
        QVERIFY(m.Toggle(2, u"псора"_s, false));
        // The empty parts keep their slashes until nothing is left, and then the cell becomes
        // empty.
        QCOMPARE(m.Encode(), u"от тепла|1|0|0//"_s);
        QVERIFY(m.Toggle(1, u"от тепла"_s, false));
        QCOMPARE(m.Encode(), QString()); // nothing left: the cell is empty again
    }

    // The class cycles 0 to 3 and the mark 0 to 8. A value that is not a number is read as 0, one
    // out of range restarts at 0, and repertory 1 advances to 0.
    void advancingWraps()
    {
        const auto walk = [](int field, QString v, int steps) {
            QStringList seen;
            for (int i = 0; i < steps; ++i)
                seen << (v = AdvanceModalityValue(field, v));
            return seen.join(u',');
        };
        QCOMPARE(walk(TMSymptom::FieldClass, u"0"_s, 5), u"1,2,3,0,1"_s);
        QCOMPARE(walk(TMSymptom::FieldMark, u"0"_s, 10), u"1,2,3,4,5,6,7,8,0,1"_s);
        QCOMPARE(AdvanceModalityValue(TMSymptom::FieldClass, u"x"_s), u"1"_s);
        QCOMPARE(AdvanceModalityValue(TMSymptom::FieldClass, u"17"_s), u"0"_s);
        QCOMPARE(AdvanceModalityValue(TMSymptom::FieldRepertory, u"1"_s), u"0"_s);
    }

    void tickingModalitiesMiasmsAndLevels()
    {
        // Ticking writes names only, with no fields; a name already present returns false.
        Fixture f;
        const int row = f.symptom(u"Тошнота"_s);
        QVERIFY(f.a.ToggleModality(row, 1, u"от холода"_s, true));
        QVERIFY(f.a.ToggleModality(row, 1, u"в покое"_s, true));
        QVERIFY(!f.a.ToggleModality(row, 1, u"в покое"_s, true)); // already there
        QVERIFY(f.a.ToggleModality(row, 2, u"сикоз"_s, true));
        // A second level of lesion replaces the first: exactly one entry.
        QVERIFY(f.a.ToggleModality(row, 3, u"органный"_s, true));
        QVERIFY(f.a.ToggleModality(row, 3, u"тканевый"_s, true));
        QCOMPARE(f.a.ReadModalities(row).Names(3), QStringList{u"тканевый"_s});
        QCOMPARE(f.grid.Cell(TQuesGrid::ColCode, row), u"от холода,в покое/сикоз/тканевый"_s);
        // The ticks of each list follow the record; headers are never ticked.
        QCOMPARE(f.a.ModalityTicks(1, row), (QList<bool>{false, true, false, false, false, true}));
        QCOMPARE(f.a.ModalityTicks(3, row), (QList<bool>{false, false, true}));
        QVERIFY(f.a.ToggleModality(row, 3, u"тканевый"_s, false));
        QCOMPARE(f.a.ReadModalities(row).Part(3), QString());
        // Read-only: nothing changes.
        f.a.SetReadOnly(true);
        QVERIFY(!f.a.ToggleModality(row, 1, u"от тепла"_s, true));
        QCOMPARE(f.a.ModalityValue(row, u"от холода"_s, TMSymptom::FieldClass, 2), u"0"_s);
        QCOMPARE(f.a.ReadModalities(row).Value(1, u"от холода"_s, TMSymptom::FieldClass), u"0"_s);
    }

    void groupedListByModality()
    {
        // The headache has two modalities, so it appears under both headers.
        Fixture f;
        const int apathy = f.symptom(u"Безразличие"_s), irrit = f.symptom(u"Раздражительность"_s),
                  head = f.symptom(u"Давящая боль в виске"_s), nausea = f.symptom(u"Тошнота"_s);
        f.a.ToggleModality(apathy, 1, u"в покое"_s, true);
        f.a.ToggleModality(head, 1, u"от холода"_s, true);
        f.a.ToggleModality(head, 1, u"в покое"_s, true);
        f.a.ToggleModality(irrit, 1, u"в покое"_s, true);
        f.a.ToggleModality(nausea, 2, u"псора"_s, true);
        f.a.RebuildGroupedList();
        // Every symptom once under each of its modalities, grouped by section
        // in questioning order; the miasm is not the active kind.
        QCOMPARE(f.grouped(), (QStringList{u"<R>ОТ <R>ХОЛОДА"_s, u"<B>Голова:руб 1"_s, u"+Давящая боль в виске"_s,
                                           u"<R>В <R>ПОКОЕ"_s, u"<B>Психика:руб 1"_s, u"+Безразличие"_s,
                                           u"+Раздражительность"_s, u"<B>Голова:руб 1"_s, u"+Давящая боль в виске"_s}));
        // Symptom rows carry their grid row; header rows carry -2.
        QCOMPARE(f.a.Grouped()[2].GridRow, head);
        QCOMPARE(f.a.Grouped()[0].GridRow, -2);

        // Unticking the headache under "от холода" sets field 4 for that modality only.
        QVERIFY(f.a.SetGroupedTick(2, false));
        QVERIFY(!f.a.SetGroupedTick(0, false)); // a header
        QCOMPARE(f.grid.Cell(TQuesGrid::ColCode, head), u"от холода|0|0|0,в покое//"_s);
        f.a.RebuildGroupedList();
        QCOMPARE(f.grouped().value(2), u"-Давящая боль в виске"_s);
        // Index 8 is the same headache under "в покое" and is still ticked.
        QCOMPARE(f.grouped().value(8), u"+Давящая боль в виске"_s);

        // The class and the mark advance by clicks on the row.
        QVERIFY(f.a.AdvanceGroupedField(8, TMSymptom::FieldClass));
        QVERIFY(f.a.AdvanceGroupedField(8, TMSymptom::FieldClass));
        QVERIFY(f.a.AdvanceGroupedField(8, TMSymptom::FieldMark));
        QCOMPARE(f.a.GroupedValue(8, TMSymptom::FieldClass), u"2"_s);
        QCOMPARE(f.a.GroupedValue(8, TMSymptom::FieldMark), u"1"_s);
        QCOMPARE(f.a.GroupedValue(2, TMSymptom::FieldClass), u"0"_s);

        // Removing "в покое" from the irritability drops its row only.
        QVERIFY(f.a.RemoveGroupedModality(6));
        QCOMPARE(f.grouped().mid(3), (QStringList{u"<R>В <R>ПОКОЕ"_s, u"<B>Психика:руб 1"_s, u"+Безразличие"_s,
                                                  u"<B>Голова:руб 1"_s, u"+Давящая боль в виске"_s}));

        // The miasms grouped.
        f.a.SetActiveKind(2);
        f.a.RebuildGroupedList();
        QCOMPARE(f.grouped(), (QStringList{u"<R>ПСОРА"_s, u"<B>Желудок:руб 2В"_s, u"+Тошнота"_s}));
    }

    void codeCellsMoveWithTheirRows()
    {
        // The sink supplies the answer MB_Ok to the confirmation that DeleteRow asks.
        RecordingSink sink;
        Fixture f;
        const int apathy = f.symptom(u"Безразличие"_s);
        f.a.ToggleModality(f.symptom(u"Раздражительность"_s), 1, u"от тепла"_s, true);
        f.a.ToggleModality(f.symptom(u"Тошнота"_s), 2, u"сикоз"_s, true);
        const TDinArray before = f.a.Analyse2();
        // Item 1 belongs to the second symptom row, the irritability.
        QCOMPARE(before.value(1), u"от тепла//"_s);
        // Delete the first symptom: the records shift up with the rows.
        sink.answers = {MB_Ok};
        QVERIFY(f.grid.DeleteRow(apathy));
        const TDinArray after = f.a.Analyse2();
        QCOMPARE(after.value(0), u"от тепла//"_s);
        // Every record after the deleted row moves down one index.
        QCOMPARE(after.indexOf(u"/сикоз/"_s), before.indexOf(u"/сикоз/"_s) - 1);
        QCOMPARE(f.a.ReadModalities(f.symptom(u"Тошнота"_s)).Names(2), QStringList{u"сикоз"_s});
        // Trailing empty items are not written; reading puts item i into the
        // i-th symptom row and clears the others.
        QCOMPARE(after.size(), after.indexOf(u"/сикоз/"_s) + 1);
        // A leading empty item is kept, so the second symptom row gets the record.
        f.a.SetAnalyse2({QString(), u"от холода//"_s});
        QCOMPARE(f.a.Analyse2(), (TDinArray{QString(), u"от холода//"_s}));
    }

    void complexCommands()
    {
        RecordingSink sink;
        // A fresh complex has a group row and one empty symptom row and counts as empty, which is
        // why the next rows land at indices 2, 3 and 4.
        TSKSymptomClass c = TSKSymptomClass::Initial(u"от холода"_s);
        QVERIFY(c.IsEmpty());
        QCOMPARE(c.Rows[0].Text, u"№ 1"_s);
        // AddRow inserts after the given row and returns the new index. It removes ';' and '/'
        // from the text.
        QCOMPARE(c.AddRow(1, u"Озноб; к вечеру/"_s), 2);
        QCOMPARE(c.Rows[2].Text, u"Озноб к вечеру"_s); // cleaned
        QVERIFY(!c.IsEmpty());
        QCOMPARE(c.AddGroup(), 3);
        QCOMPARE(c.Rows[3].Text, u"№ 2"_s);
        QCOMPARE(c.AddRow(-1), 4); // after the last
        // Grade 0, 1, 2, 0; group rows have none.
        QVERIFY(c.AdvanceGrade(2));
        QCOMPARE(c.Rows[2].Grade, 1);
        QVERIFY(c.AdvanceGrade(2));
        QVERIFY(c.AdvanceGrade(2));
        QCOMPARE(c.Rows[2].Grade, 0);
        // Grades and the used mark apply only to their own row types: a grade only to symptom
        // rows, the used mark only to group rows.
        QVERIFY(!c.AdvanceGrade(0));
        QVERIFY(c.SetUsed(0, true));
        QVERIFY(!c.SetUsed(2, true));
        // Deleting a symptom with text asks; an empty one goes at once.
        sink.answers = {MB_Cancel};
        // Cancelling a delete returns -1 and leaves all five rows.
        QCOMPARE(c.Delete(2), -1);
        QCOMPARE(c.Rows.size(), 5);
        sink.clear();
        QCOMPARE(c.Delete(1), 1);
        QVERIFY(sink.entries.isEmpty());
        // Deleting group 1 takes its symptom rows up to group 2.
        sink.answers = {MB_Ok};
        // After the empty row goes, rows are group 1, the symptom, group 2 and its empty row;
        // deleting group 1 leaves the last two.
        QCOMPARE(c.Delete(0), 0);
        QCOMPARE(sink.texts(), QStringList{u"Удалить всю группу?"_s});
        QCOMPARE(c.Rows.size(), 2);
        QCOMPARE(c.Rows[0].Text, u"№ 2"_s);
        sink.answers = {MB_Ok};
        c.Delete(0);
        QVERIFY(c.Rows.isEmpty());
        sink.clear();
        // With no group left, adding a row warns and returns -1.
        QCOMPARE(c.AddRow(0), -1);
        QCOMPARE(sink.texts(), QStringList{u"Необходимо создать раздел."_s});
        QCOMPARE(sink.entries[0].caption, u"Внимание"_s);
    }

    void crossOfStAndrew()
    {
        TSKCross x;
        x.Top = u"Слабость & дрожь"_s;
        x.Localisation = u"Голова"_s;
        x.Modalities = u"от холода"_s;
        x.Concomitant = {u"тошнота"_s, u"зябкость / озноб"_s};
        const QString stored = x.Encode();
        // Encode joins the four parts with '&' and removes '&' and '/' from the texts. The double
        // spaces stay. Concomitant lines are joined by a backslash and 'n'.
        QCOMPARE(stored, u"Слабость  дрожь&Голова&от холода&тошнота\\nзябкость  озноб"_s);
        const TSKCross back = TSKCross::Decode(stored);
        QCOMPARE(back.Concomitant, (QStringList{u"тошнота"_s, u"зябкость  озноб"_s}));
        QCOMPARE(back.DisplayText(), u"Слабость  дрожь; Лок:Голова; Мод:от холода; Соп:тошнота | зябкость  озноб;"_s);
        // An empty cross encodes to an empty string.
        QCOMPARE(TSKCross().Encode(), QString());
        QCOMPARE(TSKCross::Decode(u"верх"_s).Top, u"верх"_s); // missing parts read empty
    }

    void complexesInTheReceptionField()
    {
        RecordingSink sink;
        Fixture f;
        // An untouched complex is not stored; a changed one is, with its cross.
        QVERIFY(f.a.ShowComplex(1, 0) == nullptr); // a header
        // Opened but untouched, the complex at kind 1 index 1 is not stored.
        f.a.ShowComplex(1, 1);
        TSKSymptomClass *psora = f.a.ShowComplex(2, 0);
        psora->SetText(1, u"Зуд кожи"_s);
        psora->AdvanceGrade(1);
        psora->AdvanceGrade(1);
        psora->SetUsed(0, true);
        TSKCross x;
        x.Localisation = u"Кожа"_s;
        psora->SetCross(0, x);
        f.a.ShowComplex(3, 1)->AddGroup();
        const TDinArray stored = f.a.Analyse2Sk();
        // Each stored item is the owner's name and then its rows after '/', each row as text, two
        // numbers, the encoded cross and the used mark. Kind 3's complex is stored because it
        // gained a second group.
        QCOMPARE(stored,
                 (TDinArray{u"псора/№ 1|1|0|&Кожа&&|+/Зуд кожи|0|2||"_s, u"органный/№ 1|0|0||+/|0|0||/№ 2|0|0||+"_s}));

        // Read back: the same complexes; an owner no list holds is dropped,
        // damaged rows load what they can.
        f.a.SetAnalyse2Sk(stored + TDinArray{u"ушло из списка/№ 1|1|0||+"_s, u"от тепла/x|1|abc||/|||"_s, QString()});
        // The kind 1 complex now comes first, so the rest equals what was stored before.
        QCOMPARE(f.a.Analyse2Sk().mid(1), stored);
        QVERIFY(f.a.Complex(1, 1) == nullptr);
        TSKSymptomClass *warm = f.a.Complex(1, 2);
        QVERIFY(warm);
        QCOMPARE(warm->Rows.size(), 2);
        QCOMPARE(warm->Rows[0].Grade, 0);
        QVERIFY(!warm->Rows[1].IsGroup());
        QCOMPARE(TSKCross::Decode(f.a.Complex(2, 0)->Rows[0].Cross).Localisation, u"Кожа"_s);
        // A fresh complex after reopening when the stored one was empty.
        QVERIFY(f.a.ShowComplex(1, 1)->IsEmpty());
    }

    void itemsForRepertory()
    {
        // The item helper fills TCheckedItem with the text, the header flag, the checked state and
        // the level, which defaults to 0.
        const auto item = [](const char *text, bool header, bool checked, int level = 0) {
            return TCheckedItem{QString::fromUtf8(text), header, checked, level};
        };
        const QList<TCheckedItem> rows = {
            item("<R>ОТ <R>ХОЛОДА", true, false),
            item("<B>Голова", true, false, 1),
            item("a", false, false),
            item("<B>Желудок", true, false, 1),
            item("b", false, true),
            item("<R>В <R>ПОКОЕ", true, false),
            item("<B>Психика", true, false, 1),
            item("c", false, false),
        };
        QStringList got;
        for (const TCheckedItem &i : ItemsForRepertory(rows))
            got << i.Text;
        // The modality header counts for the sections under it.
        QCOMPARE(got, (QStringList{u"<R>ОТ <R>ХОЛОДА"_s, u"<B>Желудок"_s, u"b"_s}));
        // A checked item is still needed; with none, nothing is returned.
        QVERIFY(ItemsForRepertory({item("<B>x", true, false, 1), item("y", false, false)}).isEmpty());
    }

    // A visit analysed, stored and read back gives the same page.
    void storedAndAnalysedAgain()
    {
        Fixture f;
        f.a.ToggleModality(f.symptom(u"Безразличие"_s), 1, u"в покое"_s, true);
        f.a.ToggleModality(f.symptom(u"Тошнота"_s), 1, u"от холода"_s, true);
        f.a.ToggleModality(f.symptom(u"Тошнота"_s), 3, u"органный"_s, true);
        // The grouped list is nausea under "от холода" at index 2 and apathy under "в покое" at
        // index 5. The complex opened is kind 1 index 5, "в покое".
        f.a.RebuildGroupedList();
        f.a.SetGroupedTick(2, false);
        f.a.AdvanceGroupedField(5, TMSymptom::FieldMark);
        f.a.ShowComplex(1, 5)->AddRow(1, u"Вялость"_s);
        // Both arrays are joined with ';' and split back, as a stored visit would be.
        const QString a2 = JoinArray(f.a.Analyse2(), int(f.a.Analyse2().size()), u";"_s);
        const QString sk = JoinArray(f.a.Analyse2Sk(), int(f.a.Analyse2Sk().size()), u";"_s);
        const QStringList grouped = f.grouped();

        // A second fixture reads only the stored strings and must give the same grouped list,
        // arrays and mark.
        Fixture g;
        g.a.SetAnalyse2(SplitToArray(a2, u';'));
        g.a.SetAnalyse2Sk(SplitToArray(sk, u';'));
        g.a.RebuildGroupedList();
        QCOMPARE(g.grouped(), grouped);
        QCOMPARE(g.a.Analyse2(), f.a.Analyse2());
        QCOMPARE(g.a.Analyse2Sk(), f.a.Analyse2Sk());
        QCOMPARE(g.a.GroupedValue(5, TMSymptom::FieldMark), u"1"_s);
    }
};

// The tests run without a GUI application.
QTEST_GUILESS_MAIN(TestAnalysis1)
#include "tst_analysis1.moc"
