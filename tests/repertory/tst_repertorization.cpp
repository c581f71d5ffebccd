// Scoring the chosen rubrics, the case operations and case files.
#include "repertory/model/casefile.h"
#include "repertory/model/repertoryset.h"

#include "common/model/cp1251.h"
#include "common/model/scramblefile.h"
#include "testfiles.h"

#include <QCollator>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Orvel: a section with three scored rubrics, a rubric without remedies, the
// general modalities and a second section.
const char16_t *const OrvelText = uR"(###
C=<B>РАЗДЕЛ
H=0
B=Орвел, стр.1
###
C=Рубрика
H=0
###
C=a1
H=1
P=<B>Acon., Bell., <I>Calc.
I=312
###
C=a2
H=1
P=Acon., <B>Bell., Nux-v.
I=131
###
C=пусто
H=1
###
C=a3
H=1
P=Acon., Acon., Zinc.
I=13
###
C=- уточнение
H=2
P=Zinc.
I=4
###
C=<B>МОДАЛЬНОСТИ <B>В <B>ОБЩЕМ
H=0
###
C=Время
H=0
###
C=утром
H=1
P=Sulph., Acon., Bell.
I=423
###
C=<B>ДРУГОЙ
H=0
###
C=Прочее
H=0
###
C=b1
H=1
P=Nat-m., Nux-m., Nux-v., Acon., Lyc.
I=11111
###
C=b2
H=1
P=Nat-m., Nux-m., Nux-v., Acon., Lyc., Calc., Sep., Sil.
I=44111111
)";

// Second repertory, loaded as page 1. Its level-0 rubric Грипп carries a remedy of its own and has
// one level-1 rubric, начало (Gels. 3, Bry. 2), which the tests address as "t:0*0*-1"; the "t:"
// prefix marks identifiers on this page.
const char16_t *const TamskText = uR"(###
C=Грипп
H=0
P=Gels.
I=3
###
C=начало
H=1
P=Gels., Bry.
I=32
)";

// Renders a page's result table as one string per remedy, rows joined by '|': name, match count,
// score text, grade-count text and the grade in each chosen rubric. "acon 2 4 0*1*0*1 3,1" reads:
// in 2 rubrics, sum 4, no grade 4, one grade 3, no grade 2, one grade 1, then grade 3 in the first
// chosen rubric and 1 in the second.
QString scoreLines(const TRepertoryPage &p)
{
    QStringList lines;
    const TResultTable &t = p.Results();
    for (int r = 0; r < t.RowCount(); ++r) {
        QStringList grades;
        for (int c = 0; c < t.ColumnCount(); ++c)
            grades << QString::number(t.Grade(r, c));
        // The grade list follows the order of the chosen rubrics, so the n-th number belongs to
        // the n-th chosen rubric.
        lines << t.RowAt(r).Name + u' ' + QString::number(t.RowAt(r).Cnt) + u' ' + t.ScoreText(r)
                + u' ' + t.Summ2Text(r) + u' ' + grades.join(u',');
    }
    return lines.join(u'|');
}

// Produces a source file as CP1251 bytes with CRLF line ends. The raw literals use bare LF, and LF
// is the same byte in CP1251, so replacing after encoding turns every line end into CRLF.
QByteArray crlf(const char16_t *text)
{
    QByteArray b = Cp1251::encode(QString::fromUtf16(text));
    return b.replace("\n", "\r\n");
}

} // namespace

// Most tests share one repertory set, loaded once from a temporary directory; init() restores both
// pages before each test, so one test's settings do not reach the next. Tests that need other data
// build their own TRepertorySet.
class TestRepertorization : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    TRepertorySet m_set;

    // Page 0 is the Orvel repertory, scrambled into rubrica.dat in initTestCase.
    TRepertoryPage &orvel() { return m_set.Page(0); }
    void reset()
    {
        // Both pages go back to degree order, no "Без 0", all classes, the plain sum and mode 0,
        // with every record Used again. Tests change all of these and switch rubrics off through
        // SetUsed.
        for (int i = 0; i < 2; ++i) {
            TRepertoryPage &p = m_set.Page(i);
            p.Sort = TSortOrder::ByDegree;
            p.FilterFull = false;
            p.ClassItem = TRepertoryPage::AllClasses();
            p.Method = TScoreMethod::Sum;
            p.Mode = 0;
            for (int r = 0; r < p.Repertory.RecordCount(); ++r)
                p.Repertory.Record(r)->SetUsed(true);
        }
        // Clearing the case last drops every chosen rubric on both pages, and with them their
        // weights and marks.
        m_set.SetCaseSymptoms({});
    }

private slots:
    void initTestCase()
    {
        const QString dir = m_dir.path();
        // Each text is written as a plain file first and then scrambled into the name LoadAll
        // picks up: rubrica.dat for page 0 and rubrica_t.dat for page 1.
        QVERIFY(WriteWhole(dir + u"/o.txt"_s, crlf(OrvelText)));
        QVERIFY(WriteWhole(dir + u"/t.txt"_s, crlf(TamskText)));
        QVERIFY(ScrambleFile(dir + u"/o.txt"_s, dir + u"/rubrica.dat"_s, true));
        QVERIFY(ScrambleFile(dir + u"/t.txt"_s, dir + u"/rubrica_t.dat"_s, true));
        // Maps each lowercase remedy name to its space-separated classes. bell is in РП and СВП,
        // and calc only in ОВП, so the РП filter keeps acon, bell and nux-v.
        QVERIFY(WriteWhole(dir + u"/preparations_class.ini"_s,
                          Cp1251::encode(u"acon=РП\r\nbell=РП СВП\r\ncalc=ОВП\r\nnux-v=РП\r\n"_s)));
        m_set.LoadAll(dir);
        // Both pages must load, or every later test would work on empty pages.
        QVERIFY(m_set.Page(0).Installed && m_set.Page(1).Installed);
    }
    void init() { reset(); }

    // Counts, sums, grade counts and the three orders.
    void scores_data()
    {
        // ids are chosen rubrics by identifier. In Orvel, "1*0*-1" is a1, "1*1*-1" a2, "1*2*-1"
        // пусто, "1*3*-1" a3, "1*3*0" its "- уточнение", "3*0*-1" утром, and "5*0*-1", "5*1*-1"
        // are b1 and b2.
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("sort");
        QTest::addColumn<QString>("expected");
        const QStringList a12{u"1*0*-1"_s, u"1*1*-1"_s};
        // a1 (I=312) gives acon 3, bell 1, calc 2, and a2 (I=131) gives acon 1, bell 3, nux-v 1.
        // acon and bell both match twice with one 3 and one 1, so they tie on "0*1*0*1". calc's
        // single grade 2 ranks above nux-v's single grade 1.
        QTest::newRow("by degree") << a12 << int(TSortOrder::ByDegree)
                                   << u"acon 2 4 0*1*0*1 3,1|bell 2 4 0*1*0*1 1,3|calc 1 2 0*0*1*0 2,0|nux-v 1 1 0*0*0*1 0,1"_s;
        // Sorting by sum prints "0" in place of the grade counts. Matches still decide first, so
        // calc (1 match, 2 points) sits below acon and bell (2 matches, 4 points).
        QTest::newRow("by sum, no grade counts") << a12 << int(TSortOrder::BySumm)
                                                 << u"acon 2 4 0 3,1|bell 2 4 0 1,3|calc 1 2 0 2,0|nux-v 1 1 0 0,1"_s;
        QTest::newRow("by name") << a12 << int(TSortOrder::ByName)
                                 << u"acon 2 4 0 3,1|bell 2 4 0 1,3|calc 1 2 0 2,0|nux-v 1 1 0 0,1"_s;
        // A name twice in one rubric counts once, with its highest grade there.
        QTest::newRow("name twice") << QStringList{u"1*3*-1"_s} << int(TSortOrder::ByDegree)
                                    << u"acon 1 3 0*1*0*0 3|zinc 1 0 0*0*0*0 0"_s;
        // a3 lists Acon. at grades 1 and 3; zinc comes third in P, with only two digits in I=13,
        // and is listed at grade 0 but still as a match. Adding "- уточнение" (zinc 4) gives zinc
        // 2 matches and sum 4, ahead of acon's single 3. In the next row, b1 has five names at
        // grade 1, and b2 (I=44111111) gives nat-m and nux-m 4, the rest 1. Equal rows come out in
        // name order.
        QTest::newRow("name twice, by sum") << QStringList{u"1*3*-1"_s, u"1*3*0"_s} << int(TSortOrder::BySumm)
                                            << u"zinc 2 4 0 0,4|acon 1 3 0 3,0"_s;
        // Grade 4 outranks any number of lower grades; more matches outrank all.
        QTest::newRow("degree order") << QStringList{u"5*0*-1"_s, u"5*1*-1"_s} << int(TSortOrder::ByDegree)
                                      << u"nat-m 2 5 1*0*0*1 1,4|nux-m 2 5 1*0*0*1 1,4|acon 2 2 0*0*0*2 1,1|lyc 2 2 0*0*0*2 1,1|"
                                         u"nux-v 2 2 0*0*0*2 1,1|calc 1 1 0*0*0*1 0,1|sep 1 1 0*0*0*1 0,1|sil 1 1 0*0*0*1 0,1"_s;
    }
    // No Repertorize call follows. The test relies on SetCaseSymptoms leaving results computed
    // with the sort already set.
    void scores()
    {
        QFETCH(QStringList, ids);
        QFETCH(int, sort);
        QFETCH(QString, expected);
        orvel().Sort = TSortOrder(sort);
        m_set.SetCaseSymptoms(ids);
        QCOMPARE(scoreLines(orvel()), expected);
    }

    // Weights, elimination marks and the two methods. Orvel has 11 remedies;
    // a1 and a2 name 3 each, "- уточнение" 1 (zinc 4), b2 8.
    void weightsAndElimination_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QList<int>>("weights");      // per chosen row; missing rows keep 1
        QTest::addColumn<QList<int>>("eliminate");    // rows marked "Э"
        QTest::addColumn<QList<int>>("unused");       // rows whose Used is off
        QTest::addColumn<int>("sort");
        QTest::addColumn<bool>("small");
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("expected");
        // a123 adds a3, whose remedies are only acon and zinc, which is what the elimination rows
        // below rely on.
        const QStringList a12{u"1*0*-1"_s, u"1*1*-1"_s};
        const QStringList a123{u"1*0*-1"_s, u"1*1*-1"_s, u"1*3*-1"_s};
        // zb2 pairs a rubric with one remedy, "- уточнение", with b2, which has eight.
        const QStringList zb2{u"1*3*0"_s, u"5*1*-1"_s};
        const int bySumm = int(TSortOrder::BySumm), byDegree = int(TSortOrder::ByDegree);
        QTest::newRow("all weights 1 is today's sum") << a12 << QList<int>{1, 1} << QList<int>{} << QList<int>{} << byDegree
                                                      << false << false
                                                      << u"acon 2 4 0*1*0*1 3,1|bell 2 4 0*1*0*1 1,3|calc 1 2 0*0*1*0 2,0|nux-v 1 1 0*0*0*1 0,1"_s;
        // Weights multiply each rubric's grades. With {1,3}, acon is 3x1 + 1x3 = 6 and bell 1x1 +
        // 3x3 = 10, so bell moves ahead. In the next row, {4,1} gives acon 13, bell 7 and calc 8,
        // yet calc stays under bell, because matches and grade counts decide that order.
        QTest::newRow("weight reorders the sum") << a12 << QList<int>{1, 3} << QList<int>{} << QList<int>{} << bySumm << false
                                                 << false << u"bell 2 10 0 1,3|acon 2 6 0 3,1|nux-v 1 3 0 0,1|calc 1 2 0 2,0"_s;
        // The grade counts do not use the sum: the order by degree stays.
        QTest::newRow("weight by degree") << a12 << QList<int>{4, 1} << QList<int>{} << QList<int>{} << byDegree << false << false
                                          << u"acon 2 13 0*1*0*1 3,1|bell 2 7 0*1*0*1 1,3|calc 1 8 0*0*1*0 2,0|nux-v 1 1 0*0*0*1 0,1"_s;
        // Eliminated remedies leave; "совп" still counts every used rubric.
        QTest::newRow("one elimination") << a123 << QList<int>{} << QList<int>{2} << QList<int>{} << byDegree << false << false
                                         << u"acon 3 7 0*2*0*1 3,1,3|zinc 1 0 0*0*0*0 0,0,0"_s;
        // Marking a3 in the previous row keeps only its acon and zinc, with acon at 3+1+3 = 7.
        // Marking a1 and a2 here keeps the remedies found in both, acon and bell; bell's a3 column
        // is 0.
        QTest::newRow("two eliminations") << a123 << QList<int>{} << QList<int>{0, 1} << QList<int>{} << byDegree << false
                                          << false << u"acon 3 7 0*2*0*1 3,1,3|bell 2 4 0*1*0*1 1,3,0"_s;
        // a3 is both marked and switched off. An unused rubric neither filters nor counts, so the
        // result equals the a1+a2 case with a 0 column for a3.
        QTest::newRow("unused rubric does not eliminate")
            << a123 << QList<int>{} << QList<int>{2} << QList<int>{2} << byDegree << false << false
            << u"acon 2 4 0*1*0*1 3,1,0|bell 2 4 0*1*0*1 1,3,0|calc 1 2 0*0*1*0 2,0,0|nux-v 1 1 0*0*0*1 0,1,0"_s;
        // Elimination comes first, then "Без 0": zinc is eliminated in neither
        // but leaves for missing a1.
        QTest::newRow("elimination then full") << QStringList{u"1*0*-1"_s, u"1*3*-1"_s} << QList<int>{} << QList<int>{1}
                                               << QList<int>{} << byDegree << false << true << u"acon 2 6 0*2*0*0 3,3"_s;
        // In the previous row, a3's mark leaves acon and zinc, and "Без 0" then drops zinc, which
        // is missing from a1. Here "- уточнение" holds only zinc and b1 lacks it, so no remedy is
        // in both marked rubrics and the table is empty.
        QTest::newRow("eliminating everything") << QStringList{u"1*3*0"_s, u"5*0*-1"_s} << QList<int>{} << QList<int>{0, 1}
                                                << QList<int>{} << byDegree << false << false << u""_s;
        // Equal sums of 4; the smaller rubric lifts zinc: 4 x (1 + log10(11/1)) = 8.17
        // against 4 x (1 + log10(11/8)) = 4.55.
        QTest::newRow("sum ties on names") << zb2 << QList<int>{} << QList<int>{} << QList<int>{} << bySumm << false << false
                                           << u"nat-m 1 4 0 0,4|nux-m 1 4 0 0,4|zinc 1 4 0 4,0|acon 1 1 0 0,1|calc 1 1 0 0,1|"
                                              u"lyc 1 1 0 0,1|nux-v 1 1 0 0,1|sep 1 1 0 0,1|sil 1 1 0 0,1"_s;
        // Under the plain sum, nat-m, nux-m and zinc tie at 4 and are listed by name. Small
        // rubrics multiplies by q = 1 + log10(11 / remedies in the rubric): zinc 4 x 2.041 = 8.17
        // prints as 8.2, nat-m 4 x 1.138 = 4.55 as 4.6, and grade-1 entries 1.138 as 1.1.
        QTest::newRow("small rubrics") << zb2 << QList<int>{} << QList<int>{} << QList<int>{} << bySumm << true << false
                                       << u"zinc 1 8.2 0 4,0|nat-m 1 4.6 0 0,4|nux-m 1 4.6 0 0,4|acon 1 1.1 0 0,1|calc 1 1.1 0 0,1|"
                                          u"lyc 1 1.1 0 0,1|nux-v 1 1.1 0 0,1|sep 1 1.1 0 0,1|sil 1 1.1 0 0,1"_s;
        // Weight 2 on b2 doubles its values: 4 x 2 x 1.138 = 9.1 and 1 x 2 x 1.138 = 2.3, so nat-m
        // and nux-m pass zinc's 8.2.
        QTest::newRow("small rubrics with weight") << zb2 << QList<int>{1, 2} << QList<int>{} << QList<int>{} << bySumm << true
                                                   << false
                                                   << u"nat-m 1 9.1 0 0,4|nux-m 1 9.1 0 0,4|zinc 1 8.2 0 4,0|acon 1 2.3 0 0,1|"
                                                      u"calc 1 2.3 0 0,1|lyc 1 2.3 0 0,1|nux-v 1 2.3 0 0,1|sep 1 2.3 0 0,1|"
                                                      u"sil 1 2.3 0 0,1"_s;
        // Sorting by degree ignores the small-rubric score. nat-m, nux-m and zinc tie on one grade
        // 4 and keep name order, although zinc scores 8.2.
        QTest::newRow("small rubrics by degree") << zb2 << QList<int>{} << QList<int>{} << QList<int>{} << byDegree << true
                                                 << false
                                                 << u"nat-m 1 4.6 1*0*0*0 0,4|nux-m 1 4.6 1*0*0*0 0,4|zinc 1 8.2 1*0*0*0 4,0|"
                                                    u"acon 1 1.1 0*0*0*1 0,1|calc 1 1.1 0*0*0*1 0,1|lyc 1 1.1 0*0*0*1 0,1|"
                                                    u"nux-v 1 1.1 0*0*0*1 0,1|sep 1 1.1 0*0*0*1 0,1|sil 1 1.1 0*0*0*1 0,1"_s;
    }
    void weightsAndElimination()
    {
        QFETCH(QStringList, ids);
        QFETCH(QList<int>, weights);
        QFETCH(QList<int>, eliminate);
        QFETCH(QList<int>, unused);
        QFETCH(int, sort);
        QFETCH(bool, small);
        QFETCH(bool, full);
        QFETCH(QString, expected);
        // Sort, filter and method are set before the choice, weights and marks after it, because a
        // new choice resets weights and marks. Repertorize then recomputes with all of them.
        orvel().Sort = TSortOrder(sort);
        orvel().FilterFull = full;
        orvel().Method = small ? TScoreMethod::SmallRubrics : TScoreMethod::Sum;
        m_set.SetCaseSymptoms(ids);
        for (int r = 0; r < weights.size(); ++r)
            QVERIFY(orvel().SetWeight(r, weights[r]));
        for (int r : eliminate)
            QVERIFY(orvel().SetEliminate(r, true));
        for (int r : unused)
            orvel().ChosenSymptoms()[size_t(r)].Symptom->SetUsed(false);
        orvel().Repertorize();
        QCOMPARE(scoreLines(orvel()), expected);
        // AllEliminated must be true exactly when the expected table is empty.
        QCOMPARE(orvel().Results().AllEliminated(), expected.isEmpty());
    }

    void weightLimitsAndReadOnly()
    {
        m_set.SetCaseSymptoms({u"1*0*-1"_s});
        // Weights are accepted from 1 to 4; 0, 5 and a row past the single chosen rubric are all
        // refused.
        QVERIFY(!orvel().SetWeight(0, 0));
        QVERIFY(!orvel().SetWeight(0, 5));
        QVERIFY(!orvel().SetWeight(1, 2));
        // Refused calls leave the page at its default scoring.
        QVERIFY(orvel().ScoringIsDefault());
        QVERIFY(orvel().SetWeight(0, 4));
        QVERIFY(!orvel().ScoringIsDefault());
        // In mode 2, weights and marks are refused and the stored weight 4 stays.
        m_set.SetMode(2);
        QVERIFY(!orvel().SetWeight(0, 2));
        QVERIFY(!orvel().SetEliminate(0, true));
        QCOMPARE(orvel().ChosenSymptoms()[0].Weight, 4);
        // A new choice starts from the defaults.
        m_set.SetMode(0);
        m_set.SetCaseSymptoms({u"1*0*-1"_s});
        QVERIFY(orvel().ScoringIsDefault());
    }

    // The stored items of weights, marks and methods beside the identifiers.
    void caseScoringRoundTrip()
    {
        m_set.SetCaseSymptoms({u"1*0*-1"_s, u"1*1*-1"_s, u"t:0*0*-1"_s});
        // With every weight at 1, no mark and the plain sum on both pages, there is nothing to
        // store.
        QVERIFY(m_set.GetCaseScoring().isEmpty());
        QVERIFY(orvel().SetWeight(1, 3));
        QVERIFY(orvel().SetEliminate(0, true));
        m_set.Page(1).Method = TScoreMethod::SmallRubrics;
        const QStringList items = m_set.GetCaseScoring();
        // An item is an identifier, '=', the weight, and a trailing 'E' for a mark. Page 1 items
        // carry the "t:" prefix, including its method line. Rows left at the defaults, like
        // t:0*0*-1, produce no item.
        QCOMPARE(items, (QStringList{u"1*0*-1=1E"_s, u"1*1*-1=3"_s, u"t:method=small"_s}));

        // A new choice drops the weights and marks; the method stays with the page.
        m_set.SetCaseSymptoms(m_set.GetCaseSymptoms());
        QCOMPARE(m_set.GetCaseScoring(), QStringList{u"t:method=small"_s});
        // An empty list of refused items means every item applied.
        QVERIFY(m_set.SetCaseScoring(items).isEmpty());
        QCOMPARE(m_set.GetCaseScoring(), items);
        QCOMPARE(orvel().Results().RowCount(), 3);  // the remedies of the marked a1

        // Bad items are refused one by one; the good ones still apply, and
        // every page goes back to "Сумма" unless told otherwise.
        m_set.SetCaseSymptoms(m_set.GetCaseSymptoms());
        // Refused are: weights 5 and 0, outside 1 to 4; "x", not a number; 9*9*9, unknown; 1*3*-1,
        // not in the current choice of a1, a2 and t:0*0*-1; "fast", no known method; "junk",
        // without '='; "=2", without an identifier. Only the last item is taken.
        const QStringList refused = m_set.SetCaseScoring(
            {u"1*0*-1=5"_s, u"1*0*-1=0E"_s, u"1*0*-1=x"_s, u"9*9*9=2"_s, u"1*3*-1=2"_s, u"method=fast"_s, u"junk"_s,
             u"=2"_s, u"1*1*-1=2E"_s});
        QCOMPARE(refused.size(), 8);
        QCOMPARE(m_set.GetCaseScoring(), QStringList{u"1*1*-1=2E"_s});
        // With no "t:method" item, page 1 falls back to the sum.
        QCOMPARE(m_set.Page(1).Method, TScoreMethod::Sum);
    }

    void caseScoringFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"case.dbs"_s);
        // The companion name swaps a ".dbs" ending for ".dbw" and otherwise appends ".dbw", even
        // to a name that already ends in ".dbw".
        QCOMPARE(CaseScoringFile(path), dir.filePath(u"case.dbw"_s));
        QCOMPARE(CaseScoringFile(dir.filePath(u"case"_s)), dir.filePath(u"case.dbw"_s));
        QCOMPARE(CaseScoringFile(dir.filePath(u"x.dbw"_s)), dir.filePath(u"x.dbw.dbw"_s));
        QString error;
        // The stale value shows that a read with no companion file clears the list.
        QStringList items{u"stale"_s};
        // No companion: no items, no error.
        QVERIFY(ReadCaseScoring(path, &items, &error));
        QVERIFY(items.isEmpty());
        QVERIFY(WriteCaseScoring(path, {u"1*0*-1=2"_s, u"method=small"_s}, &error));
        QFile f(CaseScoringFile(path));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Items are written one per line, each ended by CRLF.
        QCOMPARE(f.readAll(), QByteArray("1*0*-1=2\r\nmethod=small\r\n"));
        f.close();
        QVERIFY(ReadCaseScoring(path, &items, &error));
        QCOMPARE(items, (QStringList{u"1*0*-1=2"_s, u"method=small"_s}));
        // A default case writes nothing and leaves no companion from before.
        QVERIFY(WriteCaseScoring(path, {}, &error));
        QVERIFY(!QFile::exists(CaseScoringFile(path)));
    }

    // The scoring checked against the plain rule on the demo repertory:
    // per remedy, over the counted rubrics, its highest grade in each times
    // the weight (and q), every rubric it is in counted once.
    void plainRuleOnDemo_data()
    {
        QTest::addColumn<bool>("weighted");
        QTest::addColumn<bool>("small");
        QTest::addColumn<bool>("eliminate");
        QTest::newRow("today's sum") << false << false << false;
        QTest::newRow("weights") << true << false << false;
        QTest::newRow("small rubrics, weights, elimination") << true << true << true;
    }
    void plainRuleOnDemo()
    {
        QFETCH(bool, weighted);
        QFETCH(bool, small);
        QFETCH(bool, eliminate);
        TRepertorySet set;
        // Loads the demo data from the build directory and skips the test when page 0 did not
        // install.
        set.LoadAll(QStringLiteral(SUITE_BIN_DIR));
        TRepertoryPage &page = set.Page(0);
        if (!page.Installed)
            QSKIP("the demo data is not built");
        const TRepertory &rep = page.Repertory;
        QStringList ids;
        // Picks up to 12 rubrics with remedies, spread over the repertory with a stride of 1 +
        // RecordCount/40; for example, 400 records step by 11.
        for (int i = 0; i < rep.RecordCount() && ids.size() < 12; i += 1 + rep.RecordCount() / 40)
            if (rep.Record(i)->HasRemedies())
                ids << rep.Record(i)->Id();
        // Finding fewer than six rubrics fails the test rather than skipping it.
        QVERIFY(ids.size() >= 6);
        page.Sort = TSortOrder::BySumm;
        page.Method = small ? TScoreMethod::SmallRubrics : TScoreMethod::Sum;
        set.SetCaseSymptoms(ids);
        const int n = page.ChosenCount();
        for (int r = 0; r < n; ++r) {
            // Weights cycle 1, 2, 3, 4, 1, …, so every allowed value is used.
            if (weighted)
                page.SetWeight(r, 1 + r % 4);
            // A rubric with many remedies eliminates, so something is left.
            if (eliminate && r == 0)
                page.SetEliminate(r, true);
        }
        page.Repertorize();

        // Distinct remedy names in the whole repertory, the numerator of q.
        QSet<QString> all;
        for (int i = 0; i < rep.RecordCount(); ++i)
            for (const QString &name : rep.Record(i)->RemedyNames())
                all.insert(name);
        struct Expect { int cnt = 0; double score = 0; int elim = 0; };
        QMap<QString, Expect> expect;
        for (int r = 0; r < n; ++r) {
            const auto &c = page.ChosenSymptoms()[size_t(r)];
            // A rubric IsCounted rejects adds no match, score or elimination to any remedy.
            if (!page.IsCounted(r))
                continue;
            QMap<QString, int> best;
            const QStringList names = c.Symptom->RemedyNames();
            const auto entries = c.Symptom->RemedyEntries();
            for (qsizetype k = 0; k < names.size(); ++k)
                best[names[k]] = std::max(best.value(names[k], 0), TSymptom::EntryGrade(entries[size_t(k)]));
            // Counting distinct names means duplicates do not lower q.
            const double q = small ? 1 + std::log10(double(all.size()) / double(best.size())) : 1.0;
            for (auto it = best.cbegin(); it != best.cend(); ++it) {
                Expect &e = expect[it.key()];
                e.cnt += 1;
                e.score += it.value() * c.Weight * q;
                // elim counts the marked rubrics the remedy appears in.
                e.elim += c.Eliminate;
            }
        }
        // A remedy survives only if it is in every eliminating rubric, that is, when its elim
        // equals EliminatingCount.
        const int marks = page.EliminatingCount();
        for (auto it = expect.begin(); it != expect.end();)
            it = it->elim != marks ? expect.erase(it) : std::next(it);
        const TResultTable &t = page.Results();
        QCOMPARE(t.RowCount(), int(expect.size()));
        QVERIFY(t.RowCount() > 0);
        for (int r = 0; r < t.RowCount(); ++r) {
            const auto &row = t.RowAt(r);
            QVERIFY2(expect.contains(row.Name), qPrintable(row.Name));
            QCOMPARE(row.Cnt, expect[row.Name].cnt);
            // The score is compared as a double, not through its printed text.
            QVERIFY2(std::abs(row.Score - expect[row.Name].score) < 1e-9, qPrintable(row.Name));
            if (!small)
                QCOMPARE(row.Summ, int(expect[row.Name].score));
            if (r > 0) {
                const auto &prev = t.RowAt(r - 1);
                // Sorting by sum means more matches first, and within equal matches the score
                // never rises.
                QVERIFY(prev.Cnt > row.Cnt || (prev.Cnt == row.Cnt && prev.Score >= row.Score));
            }
        }
    }

    void sumOrderPutsMatchesFirst()
    {
        // "совп" 3 with "сумм" 3 comes before "совп" 2 with "сумм" 8.
        QByteArray text = "###\r\nC=x\r\nH=0\r\n";
        // Under one level-0 record, two rubrics give a grade 1 and b grade 4, and a third gives
        // only a grade 1. a: 3 matches, 1+1+1 = 3; b: 2 matches, 4+4 = 8.
        for (const char *r : {"a, b\r\nI=14", "a, b\r\nI=14", "a\r\nI=1"})
            text += QByteArray("###\r\nC=r\r\nH=1\r\nP=") + r + "\r\n";
        QTemporaryDir dir;
        // The text is plain ASCII and already uses CRLF, so it is written without the CP1251 step.
        QVERIFY(WriteWhole(dir.filePath(u"rubrica.ini"_s), text));
        TRepertorySet set;
        QVERIFY(ScrambleFile(dir.filePath(u"rubrica.ini"_s), dir.filePath(u"rubrica.dat"_s), true));
        set.LoadAll(dir.path());
        set.Page(0).Sort = TSortOrder::BySumm;
        set.SetCaseSymptoms({u"0*0*-1"_s, u"0*1*-1"_s, u"0*2*-1"_s});
        QCOMPARE(scoreLines(set.Page(0)), u"a 3 3 0 1,1,1|b 2 8 0 4,4,0"_s);
    }

    void nameOrderIsTheRussianCollation()
    {
        // b2 supplies eight remedy names to order.
        m_set.SetCaseSymptoms({u"5*1*-1"_s});
        orvel().Sort = TSortOrder::ByName;
        orvel().Repertorize();
        QStringList names;
        for (int r = 0; r < orvel().Results().RowCount(); ++r)
            names << orvel().Results().RowAt(r).Name;
        QStringList sorted = names;
        // The reference order comes from a case-sensitive Russian-locale collator, and the page's
        // name order must equal it.
        QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
        collator.setCaseSensitivity(Qt::CaseSensitive);
        std::sort(sorted.begin(), sorted.end(), collator);
        QCOMPARE(names, sorted);
        QCOMPARE(names.size(), 8);
    }

    // "Без 0", the class filter, Used and the general modalities.
    void filters_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("classItem");
        QTest::addColumn<QStringList>("unused");
        QTest::addColumn<QString>("names");
        const QStringList a12{u"1*0*-1"_s, u"1*1*-1"_s};
        // a1 and a2 share only acon and bell.
        QTest::newRow("full matches") << a12 << true << u"ВСЕ"_s << QStringList{} << u"acon bell"_s;
        // With a2 off, "Без 0" needs only a1; degree order gives acon 3, calc 2, bell 1.
        QTest::newRow("full with one unused") << a12 << true << u"ВСЕ"_s << QStringList{u"1*1*-1"_s} << u"acon calc bell"_s;
        // With a1 off, calc leaves, since it is only in a1. a2's grades put bell 3 ahead of acon
        // and nux-v at 1.
        QTest::newRow("only in unused rubric") << a12 << false << u"ВСЕ"_s << QStringList{u"1*0*-1"_s} << u"bell acon nux-v"_s;
        // calc's only class is ОВП, so РП drops it.
        QTest::newRow("class") << a12 << false << u"РП"_s << QStringList{} << u"acon bell nux-v"_s;
        // Only bell is СВП, and it is in both rubrics.
        QTest::newRow("class and full") << a12 << true << u"СВП"_s << QStringList{} << u"bell"_s;
        // утром alone yields no rows; none of its remedies, sulph included, are added.
        QTest::newRow("general modality adds nothing") << QStringList{u"3*0*-1"_s} << false << u"ВСЕ"_s << QStringList{}
                                                       << u""_s;
        // "Без 0" does not require утром. Every a1 remedy stays, although calc is missing from
        // утром, and sulph never appears.
        QTest::newRow("general modality not counted") << QStringList{u"1*0*-1"_s, u"3*0*-1"_s} << true << u"ВСЕ"_s
                                                      << QStringList{} << u"acon calc bell"_s;
        // A remedy named twice in one rubric is still one match there.
        QTest::newRow("full, twice in a rubric, in every rubric")
            << QStringList{u"1*0*-1"_s, u"1*3*-1"_s} << true << u"ВСЕ"_s << QStringList{} << u"acon"_s;
        // zinc is in a3 (grade 0) and in "- уточнение"; acon is missing from the latter.
        QTest::newRow("full, twice in a rubric, missing another")
            << QStringList{u"1*3*-1"_s, u"1*3*0"_s} << true << u"ВСЕ"_s << QStringList{} << u"zinc"_s;
    }
    void filters()
    {
        QFETCH(QStringList, ids);
        QFETCH(bool, full);
        QFETCH(QString, classItem);
        QFETCH(QStringList, unused);
        QFETCH(QString, names);
        orvel().FilterFull = full;
        orvel().ClassItem = classItem;
        m_set.SetCaseSymptoms(ids);
        for (const QString &id : unused)
            m_set.FindPrefixedSymptom(id)->SetUsed(false);
        orvel().Repertorize();
        QStringList got;
        for (int r = 0; r < orvel().Results().RowCount(); ++r)
            got << orvel().Results().RowAt(r).Name;
        QCOMPARE(got.join(u' '), names);
    }

    void generalModalityShowsItsGrades()
    {
        m_set.SetCaseSymptoms({u"1*0*-1"_s, u"3*0*-1"_s});
        // утром is the single excluded rubric. Sulph., found only there, gets no row.
        QCOMPARE(orvel().ExcludedCount(), 1);
        QVERIFY(orvel().ChosenSymptoms()[1].GeneralModality);
        // acon: grade 3 counted, grade 2 shown in the general-modality column only.
        QCOMPARE(scoreLines(orvel()), u"acon 1 3 0*1*0*0 3,2|calc 1 2 0*0*1*0 2,0|bell 1 1 0*0*0*1 1,3"_s);
    }

    void choosingInLists()
    {
        TRepertory &rep = orvel().Repertory;
        // 1*2*-1 is пусто, the rubric with no remedies.
        TSymptom *top = rep.Top(1), *a1 = rep.FindSymptomById(u"1*0*-1"_s), *empty = rep.FindSymptomById(u"1*2*-1"_s);
        // Level-0 rubrics and rubrics without remedies are never chosen.
        QVERIFY(!orvel().ClickCheck(top, 0, true));
        QVERIFY(!orvel().ClickCheck(empty, 1, true));
        QCOMPARE(orvel().ChosenCount(), 0);
        // Ticking appends and turns Used on again; clearing removes.
        a1->SetUsed(false);
        // a1 is ticked while its Used is off.
        QVERIFY(orvel().ClickCheck(a1, 1, true));
        QVERIFY(a1->Chosen() && a1->Used());
        QVERIFY(orvel().ClickCheck(rep.FindSymptomById(u"1*1*-1"_s), 1, true));
        QVERIFY(orvel().ClickCheck(a1, 1, false));
        // Only a2 remains chosen.
        QCOMPARE(m_set.GetCaseSymptoms(), QStringList{u"1*1*-1"_s});
        // A read-only visit changes nothing.
        m_set.SetMode(2);
        // In mode 2, ticking, deleting and toggling Used are all refused and the choice stays.
        QVERIFY(!orvel().ClickCheck(a1, 1, true));
        QVERIFY(!orvel().DeleteAllChosen());
        QVERIFY(!orvel().ToggleUsed(0));
        QCOMPARE(m_set.GetCaseSymptoms(), QStringList{u"1*1*-1"_s});
    }

    void differentiationMarks()
    {
        m_set.SetCaseSymptoms({u"1*0*-1"_s, u"1*1*-1"_s, u"1*3*-1"_s});
        // With a1, a2 and a3 in degree order, acon (3 matches) is row 0 and bell row 1, so
        // toggling both rows marks acon and bell; toggling row 1 again removes bell.
        QVERIFY(orvel().ToggleDiff(0));
        QVERIFY(orvel().ToggleDiff(1));
        QCOMPARE(orvel().DiffRemedies, (QStringList{u"acon"_s, u"bell"_s}));
        QVERIFY(orvel().Results().RowAt(0).Check);
        QVERIFY(orvel().ToggleDiff(1));
        QCOMPARE(orvel().DiffRemedies, QStringList{u"acon"_s});
        // Deleting a rubric keeps the marks; deleting the last one empties them.
        QVERIFY(orvel().DeleteChosen(2));
        // Deleting a3, and then a1, leaves a2, which still holds acon at row 0.
        QVERIFY(orvel().Results().RowAt(0).Check);
        QVERIFY(orvel().DeleteChosen(0));
        QCOMPARE(orvel().DiffRemedies, QStringList{u"acon"_s});
        QVERIFY(orvel().DeleteChosen(0));
        QVERIFY(orvel().DiffRemedies.isEmpty());
        // With nothing chosen there is no row to toggle.
        QVERIFY(!orvel().ToggleDiff(0));
    }

    void caseSymptomsAcrossPages()
    {
        // Empty and unknown identifiers are dropped, a repeated one counts once.
        m_set.SetCaseSymptoms({u"t:0*0*-1"_s, u""_s, u"1*1*-1"_s, u"9*9*9"_s, u"1*0*-1"_s, u"1*1*-1"_s});
        // Page 0 identifiers come first in their given order, then page 1 with its prefix,
        // whatever the input order.
        QCOMPARE(m_set.GetCaseSymptoms(), (QStringList{u"1*1*-1"_s, u"1*0*-1"_s, u"t:0*0*-1"_s}));
        QCOMPARE(m_set.Page(1).ChosenCount(), 1);
        // The choice of a page is replaced, and its marks emptied.
        orvel().DiffRemedies = {u"acon"_s};
        // A new choice clears the hand-set marks and unticks a1.
        m_set.SetCaseSymptoms({u"1*3*-1"_s});
        QCOMPARE(m_set.GetCaseSymptoms(), QStringList{u"1*3*-1"_s});
        QVERIFY(orvel().DiffRemedies.isEmpty());
        QVERIFY(!orvel().Repertory.FindSymptomById(u"1*0*-1"_s)->Chosen());
    }

    void notInstalledPageIsLeftOut()
    {
        QTemporaryDir dir;
        // Only the Tamsk file is present here, scrambled again from t.txt in m_dir, so page 0
        // stays uninstalled.
        QVERIFY(ScrambleFile(m_dir.filePath(u"t.txt"_s), dir.filePath(u"rubrica_t.dat"_s), true));
        TRepertorySet set;
        set.LoadAll(dir.path());
        set.SetCaseSymptoms({u"1*0*-1"_s, u"t:0*-1*-1"_s});
        // Page 0 identifiers are left out of GetCaseSymptoms.
        QCOMPARE(set.GetCaseSymptoms(), QStringList{u"t:0*-1*-1"_s});
        QCOMPARE(set.Page(0).ChosenCount(), 0);
        // They are kept aside, so that a visit saved from the window keeps them.
        QCOMPARE(set.UninstalledCaseSymptoms(), QStringList{u"1*0*-1"_s});
    }

    void readableCaseList()
    {
        // The list follows repertory order, not input order: a2, given first, prints after a1.
        // Level-1 names are indented three spaces and level-2 names six. a3 prints as the parent
        // of "- уточнение" although it was not given, and "9*-1*-1" prints nothing.
        const QStringList lines = m_set.CaseSymptomLines(
            {u"1*1*-1"_s, u"t:0*1*-1"_s, u"0*-1*-1"_s, u"1*3*0"_s, u"1*0*-1"_s, u"5*0*-1"_s, u"9*-1*-1"_s});
        const QStringList expected{
            u"<R>[По <R>Орвелу]:"_s,
            // The section's own rubric is listed, so its header is not repeated.
            u"<B>РАЗДЕЛ"_s,
            u"Рубрика"_s,
            u"   a1"_s,
            u"   a2"_s,
            u"   a3"_s,
            u"      - уточнение"_s,
            u"<B>ДРУГОЙ "_s,
            u"Прочее"_s,
            u"   b1"_s,
            u"<R>[По <R>Тамску]:"_s,
            u"Грипп"_s,
        };
        QCOMPARE(lines, expected);
        // Only a Tamsk rubric: the Tamsk block alone.
        QCOMPARE(m_set.CaseSymptomLines({u"t:0*0*-1"_s}), (QStringList{u"<R>[По <R>Тамску]:"_s, u"Грипп"_s, u"   начало"_s}));
    }

    void caseFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"case.dbs"_s);
        QString error;
        // Identifiers are written one per line, each ended by CRLF.
        QVERIFY(WriteCaseFile(path, {u"1*0*-1"_s, u"t:0*0*-1"_s}, &error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("1*0*-1\r\nt:0*0*-1\r\n"));
        f.close();
        // Reading accepts LF and CRLF, skips blank lines and takes a last line that has no line
        // end.
        QVERIFY(WriteWhole(path, "1*0*-1\n\r\n\nt:0*0*-1"));
        QStringList ids;
        QVERIFY(ReadCaseFile(path, &ids, &error));
        QCOMPARE(ids, (QStringList{u"1*0*-1"_s, u"t:0*0*-1"_s}));

        const QString missing = dir.filePath(u"none.dbs"_s);
        // A failed read returns false with a message that names the file and adds more text after
        // it, while ids keep the previous read.
        QVERIFY(!ReadCaseFile(missing, &ids, &error));
        QVERIFY2(error.startsWith(u"Ошибка открытия файла: \""_s + missing + u"\".\r"_s), qPrintable(error));
        QVERIFY(error.size() > missing.size() + 30);
        QCOMPARE(ids, (QStringList{u"1*0*-1"_s, u"t:0*0*-1"_s}));
        const QString noFolder = dir.filePath(u"no/such/case.dbs"_s);
        QVERIFY(!WriteCaseFile(noFolder, ids, &error));
        QVERIFY2(error.startsWith(u"Ошибка записи в файл: \""_s + noFolder + u"\".\r"_s), qPrintable(error));
    }

    // The command-line repertorization prints exactly the grid.
    void datatoolOutput()
    {
        // Runs the command-line tool from the build directory, and skips the test when it is
        // absent.
        const QString datatool = QStringLiteral(SUITE_BIN_DIR "/datatool");
        if (!QFile::exists(datatool))
            QSKIP("datatool is not built");
        const QString caseFile = m_dir.filePath(u"c.dbs"_s);
        // The case holds a blank line, the general modality утром and Tamsk's начало.
        QVERIFY(WriteWhole(caseFile, "1*0*-1\r\n\r\n1*1*-1\r\n3*0*-1\r\nt:0*0*-1\r\n"));
        // Returns standard output only, waiting up to 60 s for the process.
        auto run = [&](const QStringList &args) {
            QProcess p;
            p.start(datatool, args);
            p.waitForFinished(60000);
            return QString::fromUtf8(p.readAllStandardOutput());
        };
        // Output is tab-separated, with a bracketed header per page. The third grade column is
        // утром: acon 2, bell 3, calc and nux-v 0. Tamsk lists gels 3 and bry 2 from начало.
        QCOMPARE(run({u"repertorize"_s, m_dir.path(), caseFile}),
                 u"[По Орвелу]\nacon\t2\t4\t0*1*0*1\t3,1,2\nbell\t2\t4\t0*1*0*1\t1,3,3\ncalc\t1\t2\t0*0*1*0\t2,0,0\n"
                 u"nux-v\t1\t1\t0*0*0*1\t0,1,0\n[По Тамску]\ngels\t1\t3\t0*1*0*0\t3\nbry\t1\t2\t0*0*1*0\t2\n"_s);
        // Name order, "Без 0" and class РП leave acon and bell on Orvel. Tamsk prints its header
        // with no rows, because its only rubric is unused.
        QCOMPARE(run({u"repertorize"_s, m_dir.path(), caseFile, u"--sort"_s, u"name"_s, u"--full"_s, u"--class"_s, u"РП"_s,
                      u"--unused"_s, u"t:0*0*-1"_s}),
                 u"[По Орвелу]\nacon\t2\t4\t0\t3,1,2\nbell\t2\t4\t0\t1,3,3\n[По Тамску]\n"_s);
        // A remedy named twice in a rubric: one match, its highest grade.
        QVERIFY(WriteWhole(caseFile, "1*3*-1\r\n1*3*0\r\n"));
        // zinc, at grade 0 in a3 and 4 in "- уточнение", shows one grade 4 as 1*0*0*0.
        QCOMPARE(run({u"repertorize"_s, m_dir.path(), caseFile}),
                 u"[По Орвелу]\nzinc\t2\t4\t1*0*0*0\t0,4\nacon\t1\t3\t0*1*0*0\t3,0\n"_s);
        QCOMPARE(run({u"repertorize"_s, m_dir.path(), caseFile, u"--full"_s}), u"[По Орвелу]\nzinc\t2\t4\t1*0*0*0\t0,4\n"_s);
        // Weights, marks and the method from the options and from the case's companion file.
        const QString rep = u"repertorize"_s;
        // zinc scores 4 x 2 x (1 + log10 11) = 16.33, shown as 16.3. acon scores 3 x (1 +
        // log10(11/2)) = 5.22, shown as 5.2, because a3 has two distinct names.
        QCOMPARE(run({rep, m_dir.path(), caseFile, u"--method"_s, u"small"_s, u"--weight"_s, u"1*3*0=2"_s}),
                 u"[По Орвелу]\nzinc\t2\t16.3\t1*0*0*0\t0,4\nacon\t1\t5.2\t0*1*0*0\t3,0\n"_s);
        // Marking "- уточнение" leaves only zinc.
        QCOMPARE(run({rep, m_dir.path(), caseFile, u"--eliminate"_s, u"1*3*0"_s}), u"[По Орвелу]\nzinc\t2\t4\t1*0*0*0\t0,4\n"_s);
        // The companion file sets weight 2 and a mark: zinc 0 + 4 x 2 = 8, and acon leaves.
        QVERIFY(WriteWhole(CaseScoringFile(caseFile), "1*3*0=2E\r\n"));
        QCOMPARE(run({rep, m_dir.path(), caseFile}), u"[По Орвелу]\nzinc\t2\t8\t1*0*0*0\t0,4\n"_s);
        // A --weight for the same identifier replaces the companion's whole item, mark included,
        // so acon returns and zinc drops back to 4.
        QCOMPARE(run({rep, m_dir.path(), caseFile, u"--weight"_s, u"1*3*0=1"_s}),
                 u"[По Орвелу]\nzinc\t2\t4\t1*0*0*0\t0,4\nacon\t1\t3\t0*1*0*0\t3,0\n"_s);
        QVERIFY(QFile::remove(CaseScoringFile(caseFile)));
        // Bad options: weight 5, an unknown identifier, a mark on a1, which this case no longer
        // holds, an unknown method, and a weight without a value. Each must exit with code 1 and
        // print nothing.
        for (const QStringList &bad : {QStringList{u"--weight"_s, u"1*3*0=5"_s}, QStringList{u"--weight"_s, u"9*9*9=2"_s},
                                       QStringList{u"--eliminate"_s, u"1*0*-1"_s}, QStringList{u"--method"_s, u"fast"_s},
                                       QStringList{u"--weight"_s, u"1*3*0"_s}}) {
            QProcess p;
            p.start(datatool, QStringList{rep, m_dir.path(), caseFile} + bad);
            p.waitForFinished(60000);
            QCOMPARE(p.exitCode(), 1);
            QVERIFY(p.readAllStandardOutput().isEmpty());
        }
        // Orvel has 6 level-0 records, 7 level-1 records including пусто, and 3+3+3+1+3+5+8 = 26
        // entries over 11 names. Tamsk has 1+2 = 3 entries over 2 names.
        const QString stats = run({u"repertory-stats"_s, m_dir.path()});
        QVERIFY2(stats.startsWith(u"[По Орвелу]\nlevel0: 6\nlevel1: 7\nlevel2: 1\nremedy entries: 26\ndistinct remedies: 11\n"
                                  u"[По Тамску]\nlevel0: 1\nlevel1: 1\nlevel2: 0\nremedy entries: 3\ndistinct remedies: 2\n"_s),
                 qPrintable(stats));
    }
};

// Runs the tests with a core application object and no GUI.
QTEST_GUILESS_MAIN(TestRepertorization)
#include "tst_repertorization.moc"
