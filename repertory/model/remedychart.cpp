/*
 * Builds chart data from a repertory page in one of two modes. In the first, each top-ranked
 * remedy gets a bar split into per-grade segments, together with the rubrics that gave them. In
 * the second, two columns compare the rankings under the sum and small-rubric methods. Both
 * builders start with Clear, so only one mode's data is present at a time. They copy what they
 * need from the page, so the accessors read only the stored bars, columns and counters. HintText
 * and BarOfColumn map between bars, their rubrics and the results grid.
 */
#include "remedychart.h"

#include "repertorypage.h"

#include "common/model/markup.h"

#include <algorithm>
#include <cmath>

QColor TRemedyChart::SegmentColor(int segment)
{
    switch (SegmentGrade(segment)) {
    case 4: return QColor(255, 0, 0);
    case 3: return QColor(0, 0, 255);
    case 2: return QColor(0, 255, 0);
    case 1: return QColor(255, 255, 0);
    default: return QColor(160, 160, 160);
    }
}

int TRemedyChart::SegmentGrade(int segment)
{
    // Segments 0 to 3 stand for grades 4 down to 1; segment 4 and any index out of range give 0.
    return segment >= 0 && segment < 4 ? 4 - segment : 0;
}

QString TRemedyChart::PageFileTag(int pageIndex)
{
    // Any index other than 1 gives the first tag.
    return pageIndex == 1 ? QStringLiteral("Тамск") : QStringLiteral("Орвел");
}

void TRemedyChart::Clear()
{
    m_bars.clear();
    m_covered.clear();
    m_resultCount = 0;
    m_chosenCount = 0;
    m_unitsPerPoint = 1;
    m_comparison = false;
    m_columns[0].clear();
    m_columns[1].clear();
    m_title.clear();
}

QString TRemedyChart::MethodCaption(int method)
{
    // Any method other than 1 maps to the first caption, the same rule Column uses.
    return TRepertoryPage::MethodNames()[method == 1 ? 1 : 0];
}

void TRemedyChart::BuildComparison(TRepertoryPage &page)
{
    Clear();
    m_comparison = true;
    m_title = StripMarkup(page.SourceMarker);
    m_chosenCount = page.ChosenCount();
    const TScoreMethod methods[2] = {TScoreMethod::Sum, TScoreMethod::SmallRubrics};
    for (int m = 0; m < 2; ++m) {
        // The order by degree ignores the sum: only this one shows the methods apart.
        const TResultTable t = page.RankedBy(methods[m], TSortOrder::BySumm);
        m_resultCount = t.RowCount();
        // Each column keeps at most MaxBars places, in the table's ranking order.
        for (int r = 0; r < std::min(MaxBars, t.RowCount()); ++r)
            m_columns[size_t(m)].push_back({t.RowAt(r).Name, t.RowAt(r).Cnt, t.ScoreText(r), -1});
    }
    // Cross-links are made only after both columns are filled. Each place records its index in the
    // other column, or -1 when that remedy is not among the other column's places.
    for (int m = 0; m < 2; ++m)
        for (Place &place : m_columns[size_t(m)]) {
            const auto &other = m_columns[size_t(1 - m)];
            const auto it = std::find_if(other.begin(), other.end(), [&](const Place &o) { return o.Name == place.Name; });
            place.Other = it == other.end() ? -1 : int(it - other.begin());
        }
}

void TRemedyChart::Build(const TRepertoryPage &page)
{
    Clear();
    m_title = StripMarkup(page.SourceMarker);
    m_chosenCount = page.ChosenCount();
    const TResultTable &t = page.Results();
    m_resultCount = t.RowCount();
    const bool small = t.SmallRubrics();
    // Small-rubric sums have one decimal, so chart units are tenths there: a sum of 3.4 is 34
    // units.
    m_unitsPerPoint = small ? 10 : 1;
    const int bars = std::min(MaxBars, t.RowCount());
    // Only chosen symptoms' columns are read, and never more than the table has.
    const int cols = std::min(t.ColumnCount(), page.ChosenCount());
    m_bars.reserve(static_cast<size_t>(bars));
    // One list of covered rubrics per shown bar, indexed like m_bars.
    m_covered.resize(static_cast<size_t>(bars));
    for (int r = 0; r < bars; ++r) {
        const TResultTable::Row &row = t.RowAt(r);
        Bar bar;
        bar.Column = r;
        bar.Name = row.Name;
        bar.Cnt = row.Cnt;
        bar.Summ = row.Summ;
        bar.SummText = t.ScoreText(r);
        bar.Check = row.Check;
        auto &covered = m_covered[static_cast<size_t>(r)];
        for (int c = 0; c < cols; ++c) {
            const int g = t.Grade(r, c);
            if (g <= 0)
                continue;
            const bool counted = page.IsCounted(c);
            // Every rubric with a positive grade is listed for the hint, counted or not.
            covered.push_back({StripMarkup(page.ChosenSymptoms()[static_cast<size_t>(c)].FullName).simplified(), g, counted});
            // The segments add up to "сумм": only the counted rubrics.
            if (!counted)
                continue;
            const auto &chosen = page.ChosenSymptoms()[static_cast<size_t>(c)];
            // Example: grade 3 with weight 2 gives 6 units plainly. Under small rubrics with
            // factor 0.55 it gives lround(3 * 2 * 0.55 * 10) = 33 units, shown as 3.3.
            const int units = small ? int(std::lround(g * chosen.Weight * page.SmallRubricFactor(c) * 10))
                                    : g * chosen.Weight;
            // Grades 1 to 4 go to segments 3 to 0. Any other positive grade goes to the last
            // segment, so no counted unit is dropped.
            bar.Segments[static_cast<size_t>(g >= 1 && g <= 4 ? 4 - g : 4)] += units;
        }
        // Tenths rounded one by one: the bar ends where its segments do.
        if (small) {
            bar.Summ = 0;
            for (int s : bar.Segments)
                bar.Summ += s;
        }
        m_bars.push_back(std::move(bar));
    }
}

int TRemedyChart::MaxSumm() const
{
    int m = 0;
    for (const Bar &b : m_bars)
        m = std::max(m, b.Summ);
    return m;
}

QString TRemedyChart::UnitText(int units) const
{
    if (m_unitsPerPoint == 1)
        return QString::number(units);
    // Example: 34 units at 10 per point are written "3.4".
    return QString::number(double(units) / m_unitsPerPoint, 'f', 1);
}

QString TRemedyChart::EmptyText() const
{
    // A comparison has columns but no bars, and it still counts as something to show.
    if (!m_bars.empty() || !m_columns[0].empty())
        return {};
    if (m_chosenCount == 0)
        return QStringLiteral("Нет выбранных симптомов");
    return QStringLiteral("Нет препаратов для показа");
}

QString TRemedyChart::HintText(int bar) const
{
    // A bar out of range gives an empty hint instead of indexing past the lists.
    if (bar < 0 || bar >= BarCount())
        return {};
    const Bar &b = BarAt(bar);
    QStringList lines;
    lines << b.Name + QStringLiteral(": совп ") + QString::number(b.Cnt) + QStringLiteral(", сумм ")
            + b.SummText;
    for (const Covered &c : CoveredBy(bar)) {
        QString line = QString::number(c.Grade) + QStringLiteral(" — ") + c.Rubric;
        if (!c.Counted)
            line += QStringLiteral(" (не учитывается)");
        lines << line;
    }
    return lines.join(u'\n');
}

int TRemedyChart::BarOfColumn(int column) const
{
    // Build sets each bar's Column to its row. This therefore gives column itself when it is below
    // BarCount, and -1 otherwise.
    for (int i = 0; i < BarCount(); ++i)
        if (m_bars[static_cast<size_t>(i)].Column == column)
            return i;
    return -1;
}
