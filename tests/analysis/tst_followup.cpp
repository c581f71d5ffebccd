// The follow-up of a prescription without its windows: the comparison of
// the primary reaction's two days, the diary field, the days of the control
// and its expected rubric groups.
#include "analysis/model/fixedsections.h"
#include "analysis/model/followup.h"
#include "analysis/model/quesgrid.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace FollowUp;

namespace {

// A state-mode field with texts in the given fixed sections.
QString field(const QMap<int, QString> &sections)
{
    // Every fixed section gets a slot, so sections missing from the map stay empty and the encoded
    // field always holds FixedSections::Count sections.
    TDinArray s(FixedSections::Count);
    for (auto it = sections.begin(); it != sections.end(); ++it)
        s[it.key()] = it.value();
    return TQuesGrid::EncodeField(s);
}

// Lists each non-head row that has text as "text/code". Empty symptom rows and section heads are
// skipped, and the list keeps grid order, so a comparison against it checks order too.
QStringList rowsOf(const TQuesGrid &g)
{
    QStringList out;
    for (int r = 0; r < g.RowCount(); ++r)
        if (!g.IsHead(r) && !g.Cell(TQuesGrid::ColText, r).isEmpty())
            out << g.Cell(TQuesGrid::ColText, r) + u'/' + g.Cell(TQuesGrid::ColCode, r);
    return out;
}

} // namespace

class TestFollowUp : public QObject
{
    Q_OBJECT

private slots:
    // Matching ignores case and keeps the day-1 spelling. In "mixed", section 0 has А, Б, А on day
    // 1 and а, В on day 2. The first А pairs with а and is "Остался". Б and the second А have no
    // partner and are "Исчез". В is new and is "Появился". Day-1 rows come before new ones, and
    // "Отёк" in sections 5 and 6 is not paired across sections.
    void compare_data()
    {
        QTest::addColumn<QString>("day1");
        QTest::addColumn<QString>("day2");
        QTest::addColumn<QStringList>("result");
        QTest::newRow("case differs") << field({{0, u"Тревога"_s}}) << field({{0, u"тревога"_s}})
                                      << QStringList{u"Тревога/Остался"_s};
        QTest::newRow("day 2 only") << field({}) << field({{2, u"Боль в затылке"_s}})
                                    << QStringList{u"Боль в затылке/Появился"_s};
        QTest::newRow("mixed") << field({{0, u"А\r\nБ\r\nА"_s}, {5, u"Отёк"_s}})
                               << field({{0, u"а\r\nВ"_s}, {6, u"Отёк"_s}})
                               << QStringList{u"А/Остался"_s, u"Б/Исчез"_s, u"А/Исчез"_s, u"В/Появился"_s,
                                              u"Отёк/Исчез"_s, u"Отёк/Появился"_s};
    }
    void compare()
    {
        QFETCH(QString, day1);
        QFETCH(QString, day2);
        QFETCH(QStringList, result);
        // Both days are loaded in state mode (second argument true), like the field the comparison
        // writes.
        TQuesGrid a, b, out;
        a.LoadField(day1, true);
        b.LoadField(day2, true);
        ComparePrimaryReaction(a, b, out);
        QCOMPARE(rowsOf(out), result);
        // Beyond the rows, the result must keep all fixed sections and pass the grid's own
        // consistency check.
        QVERIFY(out.CheckInvariants());
        QCOMPARE(out.SectionCount(), FixedSections::Count);
        // Written in state mode and read back, the comparison is the same.
        TQuesGrid again;
        again.LoadField(out.FieldText(true), true);
        QCOMPARE(rowsOf(again), result);
        // After KeepVanished, every remaining row must carry "Исчез". The loop alone would also
        // pass if no rows were left.
        KeepVanished(again);
        for (const QString &r : rowsOf(again))
            QVERIFY(r.endsWith(u"/Исчез"_s));
    }

    // State 0 has no text and no valid colour. Empty or unknown text maps back to 0.
    void states()
    {
        QCOMPARE(StateText(0), QString());
        QCOMPARE(StateOf(QString()), 0);
        QCOMPARE(StateOf(u"Изменился"_s), 5);
        QCOMPARE(StateOf(u"мусор"_s), 0);
        QCOMPARE(StateColour(6), QColor(127, 127, 127));
        QVERIFY(!StateColour(0).isValid());
    }

    // Entries are split by ';' and fields by '*'. Re-encoding adds missing stars ("12.12.2024"
    // becomes "12.12.2024**") and drops empty entries from stray ';'. Extra stars after the second
    // stay in the text ("x*y*a*b"), and a "//" between bars disappears from the field.
    void dailyInfo_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("again");
        QTest::newRow("two entries") << u"01.02.2025*Лучше\\nспит*Тревога/Исчез/|;05.02.2025**"_s << 2
                                     << u"01.02.2025*Лучше\\nспит*Тревога/Исчез/|;05.02.2025**"_s;
        QTest::newRow("empty") << QString() << 0 << QString();
        QTest::newRow("no stars") << u"12.12.2024"_s << 1 << u"12.12.2024**"_s;
        QTest::newRow("stray separators") << u";;x*y*a*b;"_s << 1 << u"x*y*a*b"_s;
        QTest::newRow("|// dropped") << u"01.01.2025**|//|А"_s << 1 << u"01.01.2025**||А"_s;
    }
    void dailyInfo()
    {
        QFETCH(QString, stored);
        QFETCH(int, count);
        QFETCH(QString, again);
        const QList<TDiaryEntry> e = DecodeDailyInfo(stored);
        QCOMPARE(e.size(), count);
        QCOMPARE(EncodeDailyInfo(e), again);
    }

    // Two copies are encoded so that the second entry proves the first one's note did not split
    // it. In the note, ';' becomes ',' and '*' becomes a space, while CRLF survives.
    void notesCannotBreakTheField()
    {
        TDiaryEntry e{u"01.03.2025"_s, u"спит; ест*хорошо\r\nвторая"_s, QString()};
        const QList<TDiaryEntry> back = DecodeDailyInfo(EncodeDailyInfo({e, e}));
        QCOMPARE(back.size(), 2);
        QCOMPARE(back[1].Note, u"спит, ест хорошо\r\nвторая"_s);
    }

    void daysAndControlLists()
    {
        // Days are counted back from this visit date: the 05.03 entry gives 10 − 5 = "5".
        const QDate visit(2025, 3, 10);
        // Day 1 of the primary reaction: a symptom of "Психика" (руб 1), of
        // "Нос" (руб 2А) and of "Шея" (Ш руб).
        TQuesGrid day1;
        day1.LoadField(field({{0, u"Тревога"_s}, {8, u"Насморк/Исчез/"_s}, {25, u"Скованность"_s}}), true);
        const QList<TDiaryEntry> diary = {
            {u"01.03.2025"_s, QString(), field({{0, u"Тревога"_s}})},
            {u"не дата"_s, QString(), field({{0, u"Тревога"_s}, {8, u"Насморк"_s}})},
            {u"05.03.2025"_s, QString(), field({{0, u"Тревога"_s}, {25, u"Скованность"_s}, {8, u"Чихание"_s}})},
        };
        // The three rows follow day 1's sections: Тревога (0), Насморк (8), Скованность (25).
        QList<TControlRow> all = ControlRows(day1, RubricGroups());
        QCOMPARE(all.size(), 3);
        FillDays(all, diary, visit);
        // Later entries override earlier ones; an undated entry counts for nothing.
        QCOMPARE(all[0].Days, u"5"_s);
        // Насморк appears only in the undated entry, so its days stay "-".
        QCOMPARE(all[1].Days, u"-"_s);
        QCOMPARE(all[2].Days, u"5"_s);
        QCOMPARE(ControlRows(day1, {}, Vanished).size(), 1);
        QCOMPARE(ControlRows(day1, {u"Ш руб"_s}).size(), 1);
        // Rows without days ("-") sort to the end.
        SortByDays(all);
        QCOMPARE(all.last().Symptom, u"Насморк"_s);

        // Only complaints of the expected group count. Насморк is skipped because its entry has no
        // date, and Чихание takes its days from 05.03.
        const QList<TControlRow> matching = DiaryComplaints(diary, ExpectedGroup(2), visit);
        QCOMPARE(matching.size(), 1);
        QCOMPARE(matching[0].Symptom, u"Чихание"_s);
        QCOMPARE(matching[0].Days, u"5"_s);
    }

    // ExpectedLines depends on the mode: the same "Tf" gives nothing in mode 0 but a line in mode
    // 1, and a code unknown to the mode gives nothing.
    void expected_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("first") << 0 << u"Tп"_s << QStringList{u"Tf - руб 2Д"_s};
        QTest::newRow("last") << 0 << u"Tf"_s << QStringList{};
        QTest::newRow("not in mode") << 1 << u"XX"_s << QStringList{};
        QTest::newRow("mode 2") << 1 << u"Tf"_s << QStringList{u"Tп - руб 2Д"_s};
    }
    void expected()
    {
        QFETCH(int, mode);
        QFETCH(QString, code);
        QFETCH(QStringList, lines);
        QCOMPARE(ExpectedLines(mode, code), lines);
    }

    // Seven steps from an empty code walk the six codes of mode 0 and wrap back to empty. Any
    // unknown code also steps to empty.
    void codeCycle()
    {
        QString code;
        QStringList seen;
        for (int i = 0; i < 7; ++i) {
            code = NextCode(0, code);
            seen << code;
        }
        QCOMPARE(seen, QStringList({u"Lп"_s, u"Lf"_s, u"Sп"_s, u"Sf"_s, u"Tп"_s, u"Tf"_s, QString()}));
        QCOMPARE(NextCode(0, u"junk"_s), QString());
    }

    // Text before the first '/' is the remedy, and the groups follow, comma-separated. Unknown
    // groups ("нет такой") and repeats are dropped. When encoding, a '/' inside the remedy becomes
    // a space so that it cannot be read as the separator.
    void control4()
    {
        const TControl4 c = DecodeControl4(u"Sulphur 30/руб 1,Ш руб,нет такой,руб 1"_s);
        QCOMPARE(c.Remedy, u"Sulphur 30"_s);
        QCOMPARE(c.Groups, QStringList({u"руб 1"_s, u"Ш руб"_s}));
        QCOMPARE(EncodeControl4(c), u"Sulphur 30/руб 1,Ш руб"_s);
        QCOMPARE(EncodeControl4({u"a/b"_s, {}}), u"a b/"_s);
        QVERIFY(DecodeControl4(QString()).Groups.isEmpty());
    }
};

// A GUI-less main: these tests build no widgets.
QTEST_GUILESS_MAIN(TestFollowUp)
#include "tst_followup.moc"
