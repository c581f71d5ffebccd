// The chart of the ranked remedies: which bars, their segments, where they
// are drawn, and the files datatool writes.
#include "repertory/model/chartexport.h"
#include "repertory/model/chartpainter.h"
#include "repertory/model/remedychart.h"
#include "repertory/model/repertoryset.h"

#include "common/model/cp1251.h"
#include "common/model/scramblefile.h"
#include "testfiles.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <numeric>

using namespace Qt::StringLiterals;

namespace {

// 1*0..1*3: four scored rubrics (1*3 with a grade 0 and an unusual 7);
// 3*0: a general modality; 5*0: a rubric of 25 remedies.
QString fixtureText()
{
    QString text = uR"(###
C=<B>ГЛАВА
H=0
###
C=Рубрика
H=0
###
C=r1
H=1
P=Acon., Bell., Calc., Dros.
I=4321
###
C=r2
H=1
P=Acon., Bell., Calc., Zinc.
I=3414
###
C=r3
H=1
P=Bell., Acon., Calc.
I=212
###
C=r4
H=1
P=Zinc., Sep.
I=07
###
C=<B>МОДАЛЬНОСТИ <B>В <B>ОБЩЕМ
H=0
###
C=Время
H=0
###
C=утром
H=1
P=Acon., Dros.
I=44
###
C=<B>ПРОЧЕЕ
H=0
###
C=Много
H=0
###
C=все
H=1
)"_s;
    // Names Rem-01 to Rem-25, zero-padded to two digits; all get grade 1 in the rubric "все".
    QStringList names;
    for (int i = 1; i <= 25; ++i)
        names << u"Rem-%1."_s.arg(i, 2, 10, QChar(u'0'));
    text += u"P="_s + names.join(u", "_s) + u"\nI="_s + QString(25, u'1') + u'\n';
    return text;
}

// "name cnt summ s4,s3,s2,s1,other" per bar, "*" after a marked one.
QString barLines(const TRemedyChart &chart)
{
    QStringList lines;
    for (int i = 0; i < chart.BarCount(); ++i) {
        const TRemedyChart::Bar &b = chart.BarAt(i);
        QStringList segs;
        for (int s : b.Segments)
            segs << QString::number(s);
        // The name is followed by "*" when the bar's Check is set, then count, sum and the
        // segments.
        lines << b.Name + (b.Check ? u"*"_s : QString()) + u' ' + QString::number(b.Cnt) + u' ' + QString::number(b.Summ)
                + u' ' + segs.join(u',');
    }
    return lines.join(u'|');
}

// Near-white counts as background; the test images are filled black first, so unpainted pixels
// fail this check.
bool isBackground(const QColor &c)
{
    return c.red() > 235 && c.green() > 235 && c.blue() > 235;
}

} // namespace

// m_set loads both repertories from m_dir: page 0 from rubrica.dat, page 1 from rubrica_t.dat,
// named Орвел and Тамск in the chart file names.
class TestRemedyChart : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    TRepertorySet m_set;

    TRepertoryPage &page() { return m_set.Page(0); }

    // Sort, filter and class must be set before SetCaseSymptoms, whose results the tests build
    // charts from without a separate Repertorize.
    void choose(const QStringList &ids, TSortOrder sort = TSortOrder::ByDegree, bool full = false,
                const QString &classItem = TRepertoryPage::AllClasses())
    {
        page().Sort = sort;
        page().FilterFull = full;
        page().ClassItem = classItem;
        m_set.SetCaseSymptoms(ids);
    }

private slots:
    void initTestCase()
    {
        // The fixture becomes CP1251 with CRLF line ends before it is scrambled into rubrica.dat.
        QByteArray bytes = Cp1251::encode(fixtureText());
        bytes.replace("\n", "\r\n");
        QVERIFY(WriteWhole(m_dir.filePath(u"o.txt"_s), bytes));
        QVERIFY(ScrambleFile(m_dir.filePath(u"o.txt"_s), m_dir.filePath(u"rubrica.dat"_s), true));
        QVERIFY(WriteWhole(m_dir.filePath(u"t.txt"_s), Cp1251::encode(u"###\r\nC=Грипп\r\nH=0\r\nP=Gels., Bry.\r\nI=32\r\n"_s)));
        QVERIFY(ScrambleFile(m_dir.filePath(u"t.txt"_s), m_dir.filePath(u"rubrica_t.dat"_s), true));
        // acon and zinc are put in class РП, the only class the "class" row uses.
        QVERIFY(WriteWhole(m_dir.filePath(u"preparations_class.ini"_s), Cp1251::encode(u"acon=РП\r\nzinc=РП\r\n"_s)));
        m_set.LoadAll(m_dir.path());
        QVERIFY(page().Installed && m_set.Page(1).Installed);
    }

    // Undoes what earlier tests change: the Sum method, rubrics marked unused, and the chosen
    // symptoms.
    void init()
    {
        page().Method = TScoreMethod::Sum;
        for (int r = 0; r < page().Repertory.RecordCount(); ++r)
            page().Repertory.Record(r)->SetUsed(true);
        m_set.SetCaseSymptoms({});
    }

    // Which remedies, in which order, and the length of each grade's segment.
    void bars_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("sort");
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("classItem");
        QTest::addColumn<QString>("unused");
        QTest::addColumn<QString>("expected");
        // Chooses r1, r2 and r3, i.e. rubrics 0 to 2 of chapter 1.
        const QStringList r123{u"1*0*-1"_s, u"1*1*-1"_s, u"1*2*-1"_s};
        const QString all = TRepertoryPage::AllClasses();
        const int degree = int(TSortOrder::ByDegree);
        // bell and acon tie on grades 4 and 3; bell's grade 2 puts it first.
        QTest::newRow("by degree") << r123 << degree << false << all << QString()
                                   << u"bell 3 9 4,3,2,0,0|acon 3 8 4,3,0,1,0|calc 3 5 0,0,4,1,0|zinc 1 4 4,0,0,0,0|"
                                      u"dros 1 1 0,0,0,1,0"_s;
        // By name: alphabetical, the sums and segments unchanged.
        QTest::newRow("by name") << r123 << int(TSortOrder::ByName) << false << all << QString()
                                 << u"acon 3 8 4,3,0,1,0|bell 3 9 4,3,2,0,0|calc 3 5 0,0,4,1,0|dros 1 1 0,0,0,1,0|"
                                    u"zinc 1 4 4,0,0,0,0"_s;
        // FilterFull keeps only remedies in all three rubrics, so zinc and dros go.
        QTest::newRow("Без 0") << r123 << degree << true << all << QString()
                               << u"bell 3 9 4,3,2,0,0|acon 3 8 4,3,0,1,0|calc 3 5 0,0,4,1,0"_s;
        QTest::newRow("class") << r123 << degree << false << u"РП"_s << QString()
                               << u"acon 3 8 4,3,0,1,0|zinc 1 4 4,0,0,0,0"_s;
        // An unused rubric adds no segment and no remedy of its own.
        QTest::newRow("unused rubric") << r123 << degree << false << all << u"1*1*-1"_s
                                       << u"acon 2 5 4,0,0,1,0|bell 2 5 0,3,2,0,0|calc 2 4 0,0,4,0,0|dros 1 1 0,0,0,1,0"_s;
        // The general modality shows in the hint only: the bars are those of r1.
        QTest::newRow("general modality") << QStringList{u"1*0*-1"_s, u"3*0*-1"_s} << degree << false << all << QString()
                                          << u"acon 1 4 4,0,0,0,0|bell 1 3 0,3,0,0,0|calc 1 2 0,0,2,0,0|dros 1 1 0,0,0,1,0"_s;
        // Grade 0 gives an empty bar, an unusual grade its own grey segment.
        QTest::newRow("grades 0 and 7") << QStringList{u"1*3*-1"_s} << degree << false << all << QString()
                                        << u"sep 1 7 0,0,0,0,7|zinc 1 0 0,0,0,0,0"_s;
        QTest::newRow("nothing chosen") << QStringList{} << degree << false << all << QString() << QString();
    }
    // The unused rubric is switched off after SetCaseSymptoms, so Repertorize must run again
    // before the chart is built.
    void bars()
    {
        QFETCH(QStringList, ids);
        QFETCH(int, sort);
        QFETCH(bool, full);
        QFETCH(QString, classItem);
        QFETCH(QString, unused);
        QFETCH(QString, expected);
        choose(ids, TSortOrder(sort), full, classItem);
        if (!unused.isEmpty()) {
            m_set.FindPrefixedSymptom(unused)->SetUsed(false);
            page().Repertorize();
        }
        TRemedyChart chart;
        chart.Build(page());
        QCOMPARE(barLines(chart), expected);
        // Bars are the grid's first columns, and the segments add up to "сумм".
        for (int i = 0; i < chart.BarCount(); ++i) {
            QCOMPARE(chart.BarAt(i).Column, i);
            QCOMPARE(page().Results().RowAt(i).Name, chart.BarAt(i).Name);
            const auto &s = chart.BarAt(i).Segments;
            QCOMPARE(std::accumulate(s.begin(), s.end(), 0), chart.BarAt(i).Summ);
        }
        // The empty text is set exactly when there are no bars.
        QCOMPARE(chart.EmptyText().isEmpty(), chart.BarCount() > 0);
    }

    // Weights lengthen the segments; "Малые рубрики" counts in tenths.
    void weightsAndSmallRubrics()
    {
        choose({u"1*0*-1"_s, u"1*1*-1"_s}, TSortOrder::BySumm);
        QVERIFY(page().SetWeight(1, 2));
        page().Repertorize();
        TRemedyChart chart;
        chart.Build(page());
        QCOMPARE(barLines(chart), u"bell 2 11 8,3,0,0,0|acon 2 10 4,6,0,0,0|calc 2 4 0,0,2,2,0|zinc 1 8 8,0,0,0,0|dros 1 1 0,0,0,1,0"_s);
        page().Method = TScoreMethod::SmallRubrics;
        page().Repertorize();
        chart.Build(page());
        // Small-rubrics scores are kept in tenths, ten units per point.
        QCOMPARE(chart.UnitsPerPoint(), 10);
        // 31 remedies, 4 in each rubric: q = 1 + lg(31 / 4) = 1.889.
        const TRemedyChart::Bar &bell = chart.BarAt(0);
        QCOMPARE(bell.Name, u"bell"_s);
        QCOMPARE(bell.SummText, u"20.8"_s);
        // bell: 4 x 2 x 1.889 = 15.11, stored as 151; 3 x 1.889 = 5.67, stored as 57; 208 units
        // show as "20.8".
        QCOMPARE(bell.Summ, 151 + 57);
        QCOMPARE(std::accumulate(bell.Segments.begin(), bell.Segments.end(), 0), bell.Summ);
        QCOMPARE(chart.UnitText(bell.Summ), u"20.8"_s);
        QVERIFY(chart.HintText(0).startsWith(u"bell: совп 2, сумм 20.8\n"_s));
    }

    // The two methods side by side, each remedy's two places joined.
    void methodsSideBySide()
    {
        // "все" (25 remedies, weight 4) against r2 (4 remedies).
        choose({u"1*1*-1"_s, u"5*0*-1"_s});
        // Weight 4 on "все": each of its 25 remedies scores 4 by the sum method.
        QVERIFY(page().SetWeight(1, 4));
        page().Repertorize();
        const int rows = page().Results().RowCount();
        TRemedyChart chart;
        chart.BuildComparison(page());
        QVERIFY(chart.IsComparison() && !chart.IsEmpty());
        QCOMPARE(chart.BarCount(), 0);
        const auto &sum = chart.Column(0), &small = chart.Column(1);
        // Each method's column holds MaxBars places.
        QCOMPARE(int(sum.size()), TRemedyChart::MaxBars);
        QCOMPARE(int(small.size()), TRemedyChart::MaxBars);
        QCOMPARE(sum[0].Name, u"bell"_s);
        QCOMPARE(sum[1].Name, u"rem-01"_s);
        QCOMPARE(sum[1].SummText, u"4"_s);
        QCOMPARE(small[0].Name, u"bell"_s);
        QCOMPARE(small[1].Name, u"zinc"_s);  // from beyond the first 20 up to second
        QCOMPARE(small[1].Other, -1);
        QCOMPARE(small[2].Name, u"acon"_s);
        // Other is the place of the same remedy in the other column, or -1 when it is not there;
        // rem-01 stands at place 3 by small rubrics.
        QCOMPARE(sum[1].Other, 3);
        // rem-01 by small rubrics: 4 x (1 + lg(31 / 25)) = 4 x 1.093 = 4.37, shown as "4.4".
        QCOMPARE(small[3].SummText, u"4.4"_s);
        // Every link must point back: a place's Other, followed into the other column, returns to
        // it.
        for (int m = 0; m < 2; ++m)
            for (int i = 0; i < TRemedyChart::MaxBars; ++i) {
                const auto &place = chart.Column(m)[size_t(i)];
                if (place.Other >= 0)
                    QCOMPARE(chart.Column(1 - m)[size_t(place.Other)].Other, i);
            }
        // The page's own results are left as they were.
        QCOMPARE(page().Results().RowCount(), rows);
        QVERIFY(!page().Results().SmallRubrics());
        // Drawn by the same painter: the lines of the remedies that drop are red.
        const QImage pic = RenderChartImage(chart, DefaultChartFont(), 800, 1);
        int red = 0;
        for (int y = 0; y < pic.height(); ++y)
            for (int x = pic.width() * 2 / 5; x < pic.width() * 3 / 5; ++x) {
                const QColor c = pic.pixelColor(x, y);
                red += c.red() > 150 && c.green() < 90 && c.blue() < 90;
            }
        QVERIFY(red > 20);
    }

    void firstTwentyOnly()
    {
        choose({u"5*0*-1"_s});
        TRemedyChart chart;
        chart.Build(page());
        // All 25 remedies are counted, but only the first MaxBars (20) get bars; grid column 20
        // has none.
        QCOMPARE(chart.ResultCount(), 25);
        QCOMPARE(chart.BarCount(), TRemedyChart::MaxBars);
        QCOMPARE(chart.BarAt(19).Name, u"rem-20"_s);
        QCOMPARE(chart.BarOfColumn(19), 19);
        QCOMPARE(chart.BarOfColumn(20), -1);
    }

    void marksAndHints()
    {
        choose({u"1*0*-1"_s, u"3*0*-1"_s});
        // Marks result row 1, bell, which the bar shows with "*".
        QVERIFY(page().ToggleDiff(1));
        TRemedyChart chart;
        chart.Build(page());
        QCOMPARE(barLines(chart).section(u'|', 0, 1), u"acon 1 4 4,0,0,0,0|bell* 1 3 0,3,0,0,0"_s);
        QCOMPARE(chart.Title(), u"[По Орвелу]"_s);
        const QStringList hint = chart.HintText(0).split(u'\n');
        // One line for the remedy, then one per chosen rubric; the general modality is listed but
        // marked as not counted.
        QCOMPARE(hint.size(), 3);
        QCOMPARE(hint[0], u"acon: совп 1, сумм 4"_s);
        QVERIFY2(hint[1].startsWith(u"4 — "_s) && hint[1].endsWith(u"r1"_s), qPrintable(hint[1]));
        QVERIFY2(hint[2].startsWith(u"4 — "_s) && hint[2].contains(u"утром"_s) && hint[2].endsWith(u"(не учитывается)"_s),
                 qPrintable(hint[2]));
        // The <B> marks of the captions are not left in the hint.
        QVERIFY(!hint.join(u' ').contains(u'<'));
        // There are only four bars, so index 7 gives an empty hint.
        QCOMPARE(chart.HintText(7), QString());
    }

    // Each segment is drawn in its grade's colour where the layout puts it:
    // from the bars' common left edge, in grade order, as long as its share
    // of the longest bar, with the background right after the bar's end.
    void rendering_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("pointSize");
        QTest::newRow("window") << QSize(640, 420) << 8;
        QTest::newRow("large") << QSize(1600, 1000) << 12;
        QTest::newRow("narrow and low") << QSize(300, 200) << 8;
    }
    void rendering()
    {
        QFETCH(QSize, size);
        QFETCH(int, pointSize);
        choose({u"1*0*-1"_s, u"1*1*-1"_s, u"1*2*-1"_s});
        TRemedyChart chart;
        chart.Build(page());
        QFont font = DefaultChartFont();
        font.setPointSize(pointSize);
        QImage img(size, QImage::Format_RGB32);
        // Black first, so any pixel left unpainted fails the background checks.
        img.fill(Qt::black);
        TChartPainter painter(chart, font);
        {
            QPainter p(&img);
            painter.Paint(p, img.rect());
        }
        const int left = painter.BarsLeft(), right = painter.BarsRight();
        QVERIFY(left > 0 && right > left && right < size.width());
        // Pixels per score unit, e.g. a 450-pixel span with bell's maximum sum of 9 gives 50
        // pixels per unit.
        const double perUnit = double(right - left) / chart.MaxSumm();
        int lastTop = -1;
        for (int i = 0; i < chart.BarCount(); ++i) {
            const TRemedyChart::Bar &b = chart.BarAt(i);
            const QRect row = painter.RowRect(i);
            QVERIFY(img.rect().contains(row));
            QVERIFY(row.top() > lastTop);
            lastTop = row.top();
            // x tracks where the next segment must start; units the running total of segment
            // lengths.
            int x = left, units = 0;
            for (int s = 0; s < TRemedyChart::SegmentCount; ++s) {
                const int len = b.Segments[static_cast<size_t>(s)];
                const QRect seg = painter.SegmentRect(i, s);
                if (len == 0) {
                    QVERIFY(seg.isEmpty());
                    continue;
                }
                units += len;
                QCOMPARE(seg.left(), x);
                // The segment's right edge must be within one pixel of where the running total
                // falls.
                QVERIFY2(qAbs(seg.right() + 1 - (left + units * perUnit)) <= 1.0, qPrintable(QString::number(seg.right())));
                QVERIFY(row.contains(seg));
                const QColor c = img.pixelColor(seg.center());
                QVERIFY2(c == TRemedyChart::SegmentColor(s),
                         qPrintable(u"%1 segment %2: %3"_s.arg(b.Name).arg(s).arg(c.name())));
                x = seg.right() + 1;
            }
            // A bar with no grade-4 segment is probed at its row's centre height instead.
            QVERIFY(isBackground(img.pixelColor(x + 1, painter.SegmentRect(i, 0).isEmpty()
                                                          ? row.center().y()
                                                          : painter.SegmentRect(i, 0).center().y())));
            // Only the longest bar must reach the right edge exactly.
            if (b.Summ == chart.MaxSumm())
                QCOMPARE(x, right);
            // The name is written left of the bars.
            int dark = 0;
            // Dark pixels left of the bars are taken as the remedy name's text.
            for (int px = row.left(); px < left; ++px)
                for (int py = row.top(); py <= row.bottom(); ++py)
                    dark += img.pixelColor(px, py).lightness() < 100;
            QVERIFY2(dark > 5, qPrintable(b.Name));
        }
        // The whole area is painted, and only the rows are bars.
        QVERIFY(isBackground(img.pixelColor(0, 0)));
        // Hit testing gives bar 2 inside its row and -1 above the rows.
        QCOMPARE(painter.BarAt(QPoint(left + 1, painter.RowRect(2).center().y())), 2);
        QCOMPARE(painter.BarAt(QPoint(left + 1, 1)), -1);
    }

    void emptyChartAndPicture()
    {
        TRemedyChart chart;
        chart.Build(page());
        QCOMPARE(chart.EmptyText(), u"Нет выбранных симптомов"_s);
        // No remedy has class НОЗОД, so symptoms are chosen but no bar remains.
        choose({u"1*0*-1"_s}, TSortOrder::ByDegree, false, u"НОЗОД"_s);
        chart.Build(page());
        QCOMPARE(chart.EmptyText(), u"Нет препаратов для показа"_s);
        QImage img(300, 200, QImage::Format_RGB32);
        TChartPainter painter(chart, DefaultChartFont());
        {
            QPainter p(&img);
            painter.Paint(p, img.rect());
        }
        QCOMPARE(painter.BarAt(QPoint(150, 100)), -1);

        // The picture file: twice as fine, its rows at the same place.
        choose({u"1*0*-1"_s, u"1*1*-1"_s});
        chart.Build(page());
        // A scale of 2 doubles the 800-pixel width.
        const QImage pic = RenderChartImage(chart, DefaultChartFont(), 800, 2);
        QCOMPARE(pic.width(), 1600);
        TChartPainter again(chart, DefaultChartFont());
        // Laid out on the picture itself so the rectangles match where RenderChartImage drew.
        again.Layout(pic.rect(), &pic);
        QVERIFY(again.RowRect(chart.BarCount() - 1).bottom() < pic.height());
        for (int s = 0; s < TRemedyChart::SegmentCount; ++s)
            if (!again.SegmentRect(0, s).isEmpty())
                QCOMPARE(pic.pixelColor(again.SegmentRect(0, s).center()), TRemedyChart::SegmentColor(s));
        QVERIFY(ChartPdfBytes(chart, DefaultChartFont()).startsWith("%PDF"));
    }

    void fileNames()
    {
        // Without several pages the name is kept; with them "_" and the page name go before the
        // suffix, and the dot in "b.c" is not taken as one.
        QCOMPARE(ChartFileForPage(u"/a/b.c/chart.png"_s, 0, false), u"/a/b.c/chart.png"_s);
        QCOMPARE(ChartFileForPage(u"/a/b.c/chart.png"_s, 0, true), u"/a/b.c/chart_Орвел.png"_s);
        // The suffix keeps its case; page 1 is Тамск.
        QCOMPARE(ChartFileForPage(u"chart.PDF"_s, 1, true), u"chart_Тамск.PDF"_s);
        QCOMPARE(ChartFormatOf(u"x.PDF"_s), TChartFormat::Pdf);
        QCOMPARE(ChartFormatOf(u"x.jpg"_s), TChartFormat::Unknown);
        TRemedyChart chart;
        QString error;
        // A folder that does not exist makes SaveChart fail with the write-error text.
        QVERIFY(!SaveChart(chart, m_dir.filePath(u"no/such/folder/c.png"_s), DefaultChartFont(), &error));
        QVERIFY2(error.startsWith(u"Ошибка записи в файл"_s), qPrintable(error));
    }

    // datatool writes one picture per page that has chosen rubrics.
    void datatoolCharts()
    {
        const QString datatool = QStringLiteral(SUITE_BIN_DIR "/datatool");
        if (!QFile::exists(datatool))
            QSKIP("datatool is not built");
        QTemporaryDir out;
        const QString caseFile = out.filePath(u"c.dbs"_s);
        // Two rubrics of the first repertory and one of the second ("t:"), so both pages have
        // chosen rubrics.
        QVERIFY(WriteWhole(caseFile, "1*0*-1\r\n1*1*-1\r\nt:0*-1*-1\r\n"));
        // Runs datatool repertorize on m_dir with the case file, returns its standard output and,
        // if asked, its exit code.
        auto run = [&](const QStringList &args, int *code = nullptr) {
            QProcess p;
            p.start(datatool, QStringList{u"repertorize"_s, m_dir.path(), caseFile} + args);
            p.waitForFinished(60000);
            if (code)
                *code = p.exitCode();
            return QString::fromUtf8(p.readAllStandardOutput());
        };
        const QString table = run({});
        int code = -1;
        // Adding --chart leaves the printed table the same.
        QCOMPARE(run({u"--chart"_s, out.filePath(u"g.png"_s)}, &code), table);
        QCOMPARE(code, 0);
        // With two pages only the suffixed names are written, not g.png itself.
        QVERIFY(!QFile::exists(out.filePath(u"g.png"_s)));
        const QImage orvel(out.filePath(u"g_Орвел.png"_s));
        QVERIFY(!orvel.isNull() && orvel.width() >= 1000);
        QVERIFY(!QImage(out.filePath(u"g_Тамск.png"_s)).isNull());
        // A red pixel: acon's grade 4 in r1.
        bool red = false;
        // Every second pixel in both directions is checked for pure red.
        for (int y = 0; y < orvel.height() && !red; y += 2)
            for (int x = 0; x < orvel.width() && !red; x += 2)
                red = orvel.pixelColor(x, y) == QColor(255, 0, 0);
        QVERIFY(red);

        // One page: the name as given; a PDF; a suffix neither PNG nor PDF.
        QVERIFY(WriteWhole(caseFile, "1*0*-1\r\n"));
        run({u"--chart"_s, out.filePath(u"one.pdf"_s)}, &code);
        QCOMPARE(code, 0);
        QFile pdf(out.filePath(u"one.pdf"_s));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        // A .bmp name is refused with exit code 1 and no file is made.
        run({u"--chart"_s, out.filePath(u"x.bmp"_s)}, &code);
        QCOMPARE(code, 1);
        QVERIFY(!QFile::exists(out.filePath(u"x.bmp"_s)));
    }
};

QTEST_MAIN(TestRemedyChart)
#include "tst_remedychart.moc"
