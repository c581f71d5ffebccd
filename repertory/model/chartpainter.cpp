/*
 * Lays out and paints a remedy chart. Its header holds the title, the count and a legend of grade
 * colours. Below it comes either one row per bar, each with a mark, a name, a segmented bar and a
 * "совп / сумм" value, over a "сумм" scale, or, for a comparison, two ranked columns joined by
 * lines. Paint first runs Layout for its area with the device's font metrics and stores row
 * rectangles and segment edges in members. BarAt, RowRect and SegmentRect read those members, so
 * they describe the last Paint. PreferredHeight estimates a height from the same unit, the font
 * height, without laying out.
 */
#include "chartpainter.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const QColor TextColor(0, 0, 0);
const QColor FaintText(90, 90, 90);
const QColor Outline(60, 60, 60);
const QColor GridColor(215, 215, 215);
const QColor Stripe(243, 243, 246);
const QColor MarkColor(0, 0, 160);
const QColor UpColor(0, 140, 0);
const QColor DownColor(200, 0, 0);

QString valueText(const TRemedyChart::Bar &b)
{
    return QString::number(b.Cnt) + QStringLiteral(" / ") + b.SummText;
}

QString countText(const TRemedyChart &chart)
{
    // A comparison names how many places its first column holds; it shows no text when that column
    // is empty.
    if (chart.IsComparison())
        return chart.Column(0).empty() ? QString() : QStringLiteral("по кол-ву совпадений и сумме, первые ")
                + QString::number(chart.Column(0).size());
    if (chart.BarCount() == 0)
        return {};
    QString text = QStringLiteral("препаратов: ") + QString::number(chart.ResultCount());
    // The shown count is added only when there are more results than bars drawn. With 40 results
    // and 25 bars the text is "препаратов: 40, показаны первые 25".
    if (chart.ResultCount() > chart.BarCount())
        text += QStringLiteral(", показаны первые ") + QString::number(chart.BarCount());
    return text;
}

// "степень:" and four squares, each with its digit.
int legendWidthFor(const QFontMetrics &fm, int u)
{
    // These are the same steps paintHeader advances by for the caption and each of the four
    // squares: a half-unit gap, a 3/4-unit box, a u/6 gap, one digit and a half-unit gap. If the
    // two differ, the right-aligned legend drifts.
    return fm.horizontalAdvance(QStringLiteral("степень:")) + u / 2
        + 4 * (u * 3 / 4 + u / 6 + fm.horizontalAdvance(QStringLiteral("4")) + u / 2);
}

QFontMetrics metrics(const QFont &font, const QPaintDevice *device)
{
    // A device of its own resolution (a picture, a PDF, a printer) measures
    // the font as it will be drawn there.
    return device ? QFontMetrics(font, device) : QFontMetrics(font);
}

// The step of the "сумм" scale: 1, 2 or 5 times a power of ten, so that
// no more than maxTicks steps fit in maxValue.
int scaleStep(int maxValue, int maxTicks)
{
    // At least one tick. Candidates run 1, 2, 5, 10, 20, 50 and so on, in qint64 so the power
    // cannot overflow. For maxValue 137 and 6 ticks, 1, 2, 5 and 10 give too many steps and 20
    // gives 6, so the step is 20.
    maxTicks = std::max(1, maxTicks);
    for (qint64 power = 1;; power *= 10)
        for (qint64 f : {1, 2, 5})
            if (maxValue / (f * power) <= maxTicks)
                return static_cast<int>(f * power);
}

} // namespace

TChartPainter::TChartPainter(const TRemedyChart &chart, const QFont &font) : m_chart(chart), m_font(font), m_bold(font)
{
    m_bold.setBold(true);
}

int TChartPainter::scaleX(int units) const
{
    const int width = m_barsRight - m_barsLeft;
    // Maps a "сумм" value linearly onto the bar span, 0 at m_barsLeft and m_maxSumm at
    // m_barsRight, rounded. With a 500-pixel span and a maximum of 50, the value 20 lands 200
    // pixels right of m_barsLeft. m_maxSumm is at least 1, so there is no division by zero.
    return m_barsLeft + static_cast<int>(std::lround(static_cast<double>(units) * width / m_maxSumm));
}

void TChartPainter::Layout(const QRect &area, const QPaintDevice *device)
{
    m_area = area;
    const QFontMetrics fm = metrics(m_font, device);
    const QFontMetrics fmBold = metrics(m_bold, device);
    // The font height is the unit that every size below is measured in, and it is never below 4
    // pixels.
    m_unit = std::max(4, fm.height());
    const int u = m_unit;
    const int margin = u / 2;
    // The inner area has half-unit margins at the sides and quarter-unit margins at the top and
    // bottom.
    const QRect inner = area.adjusted(margin, margin / 2, -margin, -margin / 2);
    // The maximum is at least 1, so an all-zero chart still has a scale to divide by.
    m_maxSumm = std::max(1, m_chart.MaxSumm());

    // Title and legend share a line when there is room.
    const int line = u * 7 / 5;
    const int titleWidth = fmBold.horizontalAdvance(m_chart.Title()) + u + fm.horizontalAdvance(countText(m_chart));
    const int legendWidth = legendWidthFor(fm, u);
    // The legend drops to a second header line when the title, the count and the legend do not fit
    // side by side.
    m_legendBelow = titleWidth + legendWidth > inner.width();
    m_header = QRect(inner.left(), inner.top(), inner.width(), m_legendBelow ? 2 * line : line);
    const int scaleHeight = u * 8 / 5;
    // The scale first takes the bottom of the area, and the rows fill the space between it and the
    // header.
    m_scale = QRect(inner.left(), inner.bottom() + 1 - scaleHeight, inner.width(), scaleHeight);
    const int rowsTop = m_header.bottom() + 1 + u / 3;
    const int rowsSpace = std::max(0, m_scale.top() - rowsTop);

    const int n = m_chart.BarCount();
    m_rows.assign(static_cast<size_t>(n), Row{});
    // Rows at their natural pitch, somewhat taller on a tall page, squeezed
    // only when the area is smaller than the chart wants.
    const int pitch = n > 0 ? std::max(4, std::min(rowsSpace / n, u * 11 / 5)) : 0;
    const int barHeight = std::max(2, std::min(pitch * 2 / 3, u * 6 / 5));
    // The scale follows the last row, not the foot of a tall page.
    if (n > 0 && rowsTop + n * pitch < m_scale.top())
        m_scale.moveTop(rowsTop + n * pitch);

    const int markWidth = u * 9 / 10;
    int nameWidth = 0, valueWidth = 0;
    for (int i = 0; i < n; ++i) {
        const TRemedyChart::Bar &b = m_chart.BarAt(i);
        nameWidth = std::max(nameWidth, (b.Check ? fmBold : fm).horizontalAdvance(b.Name));
        valueWidth = std::max(valueWidth, fm.horizontalAdvance(valueText(b)));
    }
    // The scale's caption sits right of its last label.
    const int lastLabel = fm.horizontalAdvance(m_chart.UnitText(m_maxSumm)) + u;
    // The value column must also hold half of the last scale label, which sticks out past
    // m_barsRight, followed by the caption "сумм".
    valueWidth = std::max(valueWidth, lastLabel / 2 + fm.horizontalAdvance(QStringLiteral("сумм")));
    // A little slack: text measured here may come out a pixel wider drawn.
    nameWidth = std::min(nameWidth + u / 4, std::max(2 * u, inner.width() * 3 / 10));
    const int nameLeft = inner.left() + markWidth + u / 3;
    m_barsLeft = nameLeft + nameWidth + u / 2;
    // The bar span keeps at least one pixel, even when the value column eats the width.
    m_barsRight = std::max(m_barsLeft + 1, inner.right() + 1 - valueWidth - u / 2);

    for (int i = 0; i < n; ++i) {
        Row &row = m_rows[static_cast<size_t>(i)];
        const int top = rowsTop + i * pitch;
        row.band = QRect(inner.left(), top, inner.width(), pitch);
        const int mark = std::min(markWidth, pitch);
        // The mark square is centred in its row and shrinks to the pitch when rows are squeezed.
        row.mark = QRect(inner.left(), top + (pitch - mark) / 2, mark, mark);
        row.name = QRect(nameLeft, top, nameWidth, pitch);
        row.barHeight = barHeight;
        row.barTop = top + (pitch - barHeight) / 2;
        // Edges from running sums, so the segments meet without gaps and the
        // bar ends exactly where its "сумм" lies on the scale.
        const TRemedyChart::Bar &b = m_chart.BarAt(i);
        // edges[0] is m_barsLeft and each later edge is the scaled running sum. A zero segment
        // repeats the previous edge, and SegmentRect returns it as empty.
        row.edges.assign(TRemedyChart::SegmentCount + 1, m_barsLeft);
        int sum = 0;
        for (int s = 0; s < TRemedyChart::SegmentCount; ++s) {
            sum += b.Segments[static_cast<size_t>(s)];
            row.edges[static_cast<size_t>(s) + 1] = scaleX(sum);
        }
    }
}

int TChartPainter::PreferredHeight(int width, const QPaintDevice *device) const
{
    const QFontMetrics fm = metrics(m_font, device);
    const QFontMetrics fmBold = metrics(m_bold, device);
    const int u = std::max(4, fm.height());
    const int line = u * 7 / 5;
    const int titleWidth = fmBold.horizontalAdvance(m_chart.Title()) + u + fm.horizontalAdvance(countText(m_chart));
    const int legendWidth = legendWidthFor(fm, u);
    // This is the same test as in Layout, with width - u standing in for the inner width left by
    // the two half-unit margins.
    const bool twoLines = titleWidth + legendWidth > width - u;
    // A comparison needs a row for each place plus one for the column captions.
    const int count = m_chart.IsComparison() ? int(m_chart.Column(0).size()) + 1 : m_chart.BarCount();
    // Each row is reckoned at 8/5 of a unit, and an empty chart still gets one row for its
    // message.
    const int rows = std::max(1, count) * (u * 8 / 5);
    // Summed top to bottom: top margin, header lines, gap, rows, scale and bottom margin.
    return u / 2 + (twoLines ? 2 : 1) * line + u / 3 + rows + u * 8 / 5 + u / 2;
}

int TChartPainter::BarAt(const QPoint &pos) const
{
    // Row bands do not overlap, so the first band that contains the point is the only one; a point
    // outside every band gives -1.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].band.contains(pos))
            return static_cast<int>(i);
    return -1;
}

QRect TChartPainter::RowRect(int bar) const
{
    return bar >= 0 && bar < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(bar)].band : QRect();
}

QRect TChartPainter::SegmentRect(int bar, int segment) const
{
    if (bar < 0 || bar >= static_cast<int>(m_rows.size()) || segment < 0 || segment >= TRemedyChart::SegmentCount)
        return {};
    const Row &row = m_rows[static_cast<size_t>(bar)];
    const int left = row.edges[static_cast<size_t>(segment)];
    const int right = row.edges[static_cast<size_t>(segment) + 1];
    // A segment of zero width gives an empty rectangle, which callers skip.
    if (right <= left)
        return {};
    return QRect(left, row.barTop, right - left, row.barHeight);
}

void TChartPainter::paintHeader(QPainter &p) const
{
    const int u = m_unit;
    const int line = u * 7 / 5;
    QRect titleLine(m_header.left(), m_header.top(), m_header.width(), line);
    p.setPen(TextColor);
    p.setFont(m_bold);
    const QString title = m_chart.Title();
    p.drawText(titleLine, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    // The title is measured while the bold font is still set, so the count text starts just after
    // it.
    const int titleWidth = p.fontMetrics().horizontalAdvance(title);
    p.setFont(m_font);
    // The count follows the title after a one-unit gap, or starts at the left edge when there is
    // no title.
    p.drawText(titleLine.adjusted(titleWidth + (title.isEmpty() ? 0 : u), 0, 0, 0),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, countText(m_chart));
    if (m_chart.IsComparison())
        return;  // no bars, no grade colours

    // The legend: "степень:" and a square of each grade's colour.
    const QFontMetrics fm = p.fontMetrics();
    const QRect legendLine = m_legendBelow ? titleLine.translated(0, line) : titleLine;
    const QString caption = QStringLiteral("степень:");
    const int digit = fm.horizontalAdvance(QStringLiteral("4"));
    const int legendWidth = legendWidthFor(fm, u);
    // The legend is right-aligned on the title line, or left-aligned on its own second line.
    int x = m_legendBelow ? legendLine.left() : legendLine.right() + 1 - legendWidth;
    p.setPen(FaintText);
    p.drawText(QRect(x, legendLine.top(), fm.horizontalAdvance(caption), line), Qt::AlignLeft | Qt::AlignVCenter, caption);
    x += fm.horizontalAdvance(caption) + u / 2;
    const int box = u * 3 / 4;
    for (int s = 0; s < 4; ++s) {
        const QRect square(x, legendLine.top() + (line - box) / 2, box, box);
        p.fillRect(square, TRemedyChart::SegmentColor(s));
        p.setPen(Outline);
        p.drawRect(square.adjusted(0, 0, -1, -1));
        p.setPen(TextColor);
        p.drawText(QRect(square.right() + 1 + u / 6, legendLine.top(), digit + u / 2, line), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(TRemedyChart::SegmentGrade(s)));
        x += box + u / 6 + digit + u / 2;
    }
}

void TChartPainter::paintScale(QPainter &p) const
{
    const QFontMetrics fm = p.fontMetrics();
    const int width = m_barsRight - m_barsLeft;
    const int labelWidth = fm.horizontalAdvance(m_chart.UnitText(m_maxSumm)) + m_unit;
    // Only as many ticks are allowed as labels of the widest width fit side by side along the
    // span.
    const int step = scaleStep(m_maxSumm, width / std::max(1, labelWidth));
    const int rowsTop = m_rows.empty() ? m_scale.top() : m_rows.front().band.top();
    const int axisY = m_scale.top() + m_unit / 6;
    // Ticks go from 0 in whole steps, so the last one may fall short of m_maxSumm.
    for (int v = 0; v <= m_maxSumm; v += step) {
        const int x = scaleX(v);
        p.setPen(GridColor);
        p.drawLine(x, rowsTop, x, axisY);
        p.setPen(FaintText);
        p.drawText(QRect(x - labelWidth / 2, axisY, labelWidth, m_scale.bottom() - axisY), Qt::AlignHCenter | Qt::AlignVCenter,
                   m_chart.UnitText(v));
    }
    p.setPen(Outline);
    p.drawLine(m_barsLeft, axisY, m_barsRight, axisY);
    // The scale measures "сумм"; the numbers after the bars are "совп / сумм"
    // as the grid's rows show them.
    p.setPen(FaintText);
    // The caption starts after the half of the widest label that can stick out past the span's
    // right end.
    const int captionLeft = m_barsRight + labelWidth / 2 + m_unit / 2;
    p.drawText(QRect(captionLeft, axisY, m_scale.right() + 1 - captionLeft, m_scale.bottom() - axisY),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("сумм"));
}

void TChartPainter::paintComparison(QPainter &p) const
{
    const int u = m_unit;
    const QFontMetrics fm(m_font, p.device());
    const int pitch = u * 8 / 5;
    const int top = m_header.bottom() + 1 + u / 3;
    // Two columns of text, the joining lines in the gap between them.
    const int columnWidth = std::max(4 * u, (m_area.width() - 2 * u) * 3 / 8);
    const QRect left(m_area.left() + u / 2, top, columnWidth, pitch);
    const QRect right(m_area.right() + 1 - u / 2 - columnWidth, top, columnWidth, pitch);
    p.setFont(m_bold);
    p.setPen(TextColor);
    p.drawText(left, Qt::AlignRight | Qt::AlignVCenter, TRemedyChart::MethodCaption(0));
    p.drawText(right, Qt::AlignLeft | Qt::AlignVCenter, TRemedyChart::MethodCaption(1));
    p.setFont(m_font);
    auto text = [](int place, const TRemedyChart::Place &pl) -> QString {
        return QString::number(place + 1) + QStringLiteral(". ") + pl.Name + QStringLiteral("  ") + QString::number(pl.Cnt)
            + QStringLiteral(" / ") + pl.SummText;
    };
    const auto &sum = m_chart.Column(0), &small = m_chart.Column(1);
    for (size_t i = 0; i < std::max(sum.size(), small.size()); ++i) {
        // Place i is drawn one row below the captions, so row i + 1.
        const int y = top + int(i + 1) * pitch;
        if (i % 2 == 1)
            p.fillRect(QRect(m_area.left(), y, m_area.width(), pitch), Stripe);
        if (i < sum.size()) {
            // A place whose Other is negative is drawn faint and gets no joining line below.
            p.setPen(sum[i].Other < 0 ? FaintText : TextColor);
            p.drawText(QRect(left.left(), y, left.width(), pitch), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                       fm.elidedText(text(int(i), sum[i]), Qt::ElideMiddle, left.width()));
        }
        if (i < small.size()) {
            p.setPen(small[i].Other < 0 ? FaintText : TextColor);
            p.drawText(QRect(right.left(), y, right.width(), pitch), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       fm.elidedText(text(int(i), small[i]), Qt::ElideMiddle, right.width()));
        }
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const int x0 = left.right() + u / 2, x1 = right.left() - u / 2;
    for (size_t i = 0; i < sum.size(); ++i) {
        const int j = sum[i].Other;
        if (j < 0)
            continue;
        // Other is the place's row in the second column. The line is green when it lies higher
        // there, red when lower and grey when it lies at the same place.
        const QColor color = j < int(i) ? UpColor : j > int(i) ? DownColor : FaintText;
        p.setPen(QPen(color, std::max(1.0, u / 10.0)));
        p.drawLine(QPointF(x0, top + (int(i) + 1) * pitch + pitch / 2.0), QPointF(x1, top + (j + 1) * pitch + pitch / 2.0));
    }
    p.restore();
}

void TChartPainter::Paint(QPainter &p, const QRect &area)
{
    // The layout is redone on every paint, so the geometry follows the device's resolution and the
    // current area.
    Layout(area, p.device());
    p.save();
    // Clipping keeps elided text and lines inside the area on a shared page.
    p.setClipRect(area);
    p.fillRect(area, Qt::white);
    p.setFont(m_font);
    paintHeader(p);
    // A comparison whose first column is empty goes on to the bar drawing below.
    if (m_chart.IsComparison() && !m_chart.Column(0).empty()) {
        paintComparison(p);
        p.restore();
        return;
    }
    if (m_chart.BarCount() == 0) {
        p.setFont(m_font);
        p.setPen(FaintText);
        // With no bars, the chart's empty text is centred below the header in a band at least two
        // units tall.
        p.drawText(QRect(m_area.left(), m_header.bottom(), m_area.width(), std::max(2 * m_unit, m_scale.top() - m_header.bottom())),
                   Qt::AlignCenter | Qt::TextWordWrap, m_chart.EmptyText());
        p.restore();
        return;
    }
    // Every other row lightly shaded, so that the eye follows a row from its
    // name to its bar.
    for (size_t i = 1; i < m_rows.size(); i += 2)
        p.fillRect(m_rows[i].band, Stripe);
    p.setFont(m_font);
    paintScale(p);

    // The outline width grows with the unit but stays 1 pixel until the unit reaches 28.
    const int outline = std::max(1, m_unit / 14);
    for (int i = 0; i < m_chart.BarCount(); ++i) {
        const TRemedyChart::Bar &b = m_chart.BarAt(i);
        const Row &row = m_rows[static_cast<size_t>(i)];
        if (b.Check) {
            // The differentiation mark: a ticked box.
            const QRect box = row.mark.adjusted(1, 1, -1, -1);
            p.setPen(QPen(MarkColor, outline));
            p.setBrush(Qt::NoBrush);
            p.drawRect(box);
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(MarkColor, std::max(1.5, m_unit / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // The tick's three points are fractions of the box, so the mark scales with it.
            const QPointF a(box.left() + box.width() * 0.2, box.top() + box.height() * 0.55);
            const QPointF m(box.left() + box.width() * 0.42, box.top() + box.height() * 0.78);
            const QPointF z(box.left() + box.width() * 0.82, box.top() + box.height() * 0.22);
            p.drawPolyline(std::array<QPointF, 3>{a, m, z}.data(), 3);
            p.restore();
        }
        p.setFont(b.Check ? m_bold : m_font);
        p.setPen(b.Check ? MarkColor : TextColor);
        // Names too long for their column are cut at the right with an ellipsis.
        p.drawText(row.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   p.fontMetrics().elidedText(b.Name, Qt::ElideRight, row.name.width()));
        p.setFont(m_font);
        for (int s = 0; s < TRemedyChart::SegmentCount; ++s) {
            const QRect seg = SegmentRect(i, s);
            if (!seg.isEmpty())
                p.fillRect(seg, TRemedyChart::SegmentColor(s));
        }
        // The last edge is the scaled total, which is where the bar ends on the scale.
        const int end = row.edges.back();
        if (end > m_barsLeft) {
            // A dark outline keeps the yellow of grade 1 visible on white paper.
            p.setPen(QPen(Outline, outline, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.setBrush(Qt::NoBrush);
            // The pen straddles the rectangle's edge, so an inset of half its width keeps the
            // outline inside the bar.
            const int half = outline / 2;
            p.drawRect(QRect(m_barsLeft + half, row.barTop + half, end - m_barsLeft - outline, row.barHeight - outline));
        }
        p.setPen(TextColor);
        // The value text starts a third of a unit right of the bar's end.
        p.drawText(QRect(end + m_unit / 3, row.band.top(), m_area.right() - end, row.band.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, valueText(b));
    }
    p.restore();
}
