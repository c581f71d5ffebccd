#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class TRepertoryPage;

// The chart of a page's results: the first remedies of the current order
// (sort, "Без 0" and the class filter already applied by the page), one bar
// per remedy whose length is its "сумм", split into segments by grade. Built
// from the page after every recomputation; it keeps copies, so it stays valid
// when the page changes.
class TRemedyChart
{
public:
    static constexpr int MaxBars = 20;
    // Segments of a bar, left to right: grades 4, 3, 2, 1, then any other
    // grade a damaged or unusual file gives (5 to 9), so that the segments
    // always add up to "сумм".
    static constexpr int SegmentCount = 5;

    struct Covered
    {
        QString Rubric;  // full name without markup
        int Grade = 0;
        bool Counted = true;  // false for unused and general-modality rubrics
    };

    struct Bar
    {
        int Column = -1;  // the remedy's column in the results grid
        QString Name;
        int Cnt = 0;   // "совп"
        int Summ = 0;  // "сумм" in chart units (UnitsPerPoint)
        QString SummText;  // "сумм" as the grid shows it
        bool Check = false;  // marked for differentiation
        // Length of each segment in chart units: grade x weight (x q under
        // "Малые рубрики") over the counted rubrics giving that grade.
        std::array<int, SegmentCount> Segments{};
    };

    // The grid's colours: 4 red, 3 blue, 2 green, 1 yellow; grey for others.
    static QColor SegmentColor(int segment);
    // The grade a segment stands for (0 for the "other grades" segment).
    static int SegmentGrade(int segment);
    // "Орвел" or "Тамск": the page's name in file names.
    static QString PageFileTag(int pageIndex);

    void Build(const TRepertoryPage &page);
    void Clear();

    // The two methods side by side: the first MaxBars remedies of the page's
    // choice (weights, marks and filters as set) ordered by matches and sum
    // under "Сумма" (column 0) and under "Малые рубрики" (column 1).
    struct Place
    {
        QString Name;
        int Cnt = 0;
        QString SummText;
        int Other = -1;  // its place in the other column, -1 when not among the first there
    };
    void BuildComparison(TRepertoryPage &page);
    // "Сумма" or "Малые рубрики", the column's heading.
    static QString MethodCaption(int method);
    bool IsComparison() const { return m_comparison; }
    // Nothing to draw: no bars and no comparison.
    bool IsEmpty() const { return m_bars.empty() && m_columns[0].empty(); }
    const std::vector<Place> &Column(int method) const { return m_columns[method == 1 ? 1 : 0]; }

    int BarCount() const { return static_cast<int>(m_bars.size()); }
    const Bar &BarAt(int i) const { return m_bars[static_cast<size_t>(i)]; }
    // The longest bar's "сумм" (0 when there are no bars or all are empty).
    int MaxSumm() const;
    // Chart units per point of "сумм": 1, or 10 under "Малые рубрики",
    // whose sums have one decimal.
    int UnitsPerPoint() const { return m_unitsPerPoint; }
    // A length in chart units as the scale writes it.
    QString UnitText(int units) const;
    // Remedies in the results, of which the chart shows at most MaxBars.
    int ResultCount() const { return m_resultCount; }
    int ChosenCount() const { return m_chosenCount; }
    // "[По Орвелу]" and the like.
    QString Title() const { return m_title; }
    // What the chart says when it has no bars ("" when it has some).
    QString EmptyText() const;
    // The rubrics a bar's remedy is found in, with their grades.
    const std::vector<Covered> &CoveredBy(int bar) const { return m_covered[static_cast<size_t>(bar)]; }
    // The hint of a bar: name, "совп / сумм" and one line per rubric.
    QString HintText(int bar) const;
    // The bar of a results column, -1 when the chart does not show it.
    int BarOfColumn(int column) const;

private:
    std::vector<Bar> m_bars;
    std::vector<std::vector<Covered>> m_covered;
    int m_resultCount = 0;
    int m_chosenCount = 0;
    int m_unitsPerPoint = 1;
    bool m_comparison = false;
    std::array<std::vector<Place>, 2> m_columns;
    QString m_title;
};
