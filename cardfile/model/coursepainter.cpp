/*
 * Draws a course of treatment as a chart: a title and legend, a band of prescriptions, one row of
 * symptom-state cells per course row, and a time axis with visit marks, dates and first
 * complaints. Layout computes every rectangle for an area and a paint device and keeps them in
 * members; Paint calls Layout first and then draws from them. The hit tests and tooltips read the
 * same members, so they answer for the area last laid out and give nothing before the first Paint
 * or Layout. Horizontal places come from XOf, a linear map of days between m_day0 and m_day1.
 * PreferredHeight estimates the height for a width without laying out.
 */
#include "coursepainter.h"

#include "analysis/model/fixedsections.h"
#include "analysis/model/followup.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <numeric>

namespace {

const QColor TextColor(0, 0, 0);
const QColor FaintText(90, 90, 90);
const QColor Outline(60, 60, 60);
const QColor GridColor(225, 225, 225);
const QColor Stripe(243, 243, 246);
const QColor CycleColor(30, 30, 110);
const QColor TodayColor(200, 0, 0);

constexpr int ComplaintLanes = 3;

QFontMetrics metrics(const QFont &font, const QPaintDevice *device)
{
    // A device of its own resolution (a picture, a PDF, a printer) measures
    // the font as it will be drawn there.
    return device ? QFontMetrics(font, device) : QFontMetrics(font);
}

QString dateText(const QDate &d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

QString rowLabel(const TTreatmentCourse::Row &row)
{
    return FixedSections::Name(row.Section) + QStringLiteral(": ") + row.Text;
}

QString legendCaption(int i)
{
    // The six states, then the planned visit and today.
    if (i < FollowUp::StateCount - 1)
        return FollowUp::StateName(i + 1);
    // Index i up to StateCount - 2 names state i + 1 (state 0 has no legend item); i equal to
    // StateCount - 1 is the planned visit, the next one today.
    return i == FollowUp::StateCount - 1 ? QStringLiteral("запись") : QStringLiteral("сегодня");
}
// StateCount - 1 state items plus the planned visit and today.
constexpr int LegendItems = FollowUp::StateCount + 1;

// Visits in date order (the list is sorted by day already; planned entries of
// a day may stand anywhere within it).
std::vector<int> byDate(const QList<TTreatmentCourse::Visit> &visits)
{
    std::vector<int> order(size_t(visits.size()));
    std::iota(order.begin(), order.end(), 0);
    // The sort is stable, so visits of one day keep their list order; Layout walks them left to
    // right to drop overlapping date labels.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return visits[a].Date < visits[b].Date; });
    return order;
}

} // namespace

TCoursePainter::TCoursePainter(const TTreatmentCourse &course, const QString &title, const QFont &font)
    : m_course(course), m_title(title), m_font(font), m_bold(font), m_small(font), m_today(QDate::currentDate())
{
    m_bold.setBold(true);
    // A font sized in pixels reports a point size of -1, so its pixel size is scaled instead,
    // never below 6 px: 14 px gives 14 * 85 / 100 = 11 px.
    if (font.pointSizeF() > 0)
        m_small.setPointSizeF(font.pointSizeF() * 0.85);
    else
        m_small.setPixelSize(std::max(6, font.pixelSize() * 85 / 100));
}

QColor TCoursePainter::RemedyColour(int index)
{
    // Hues a golden angle apart stay distinct for many remedies; light, so
    // that the remedy's name reads on them.
    const int hue = (200 + index * 137) % 360;
    return QColor::fromHsv(hue, 80, 240);
}

QString TCoursePainter::EmptyText()
{
    return QStringLiteral("У пациента нет приемов: ход лечения строится по приемам, когда они появятся.");
}

int TCoursePainter::legendWidth(const QFontMetrics &fm) const
{
    // A floor of 4 keeps every derived size positive even for a font too small to report a height.
    const int u = std::max(4, fm.height());
    int w = 0;
    for (int i = 0; i < LegendItems; ++i)
        w += u * 3 / 4 + u / 4 + fm.horizontalAdvance(legendCaption(i)) + u / 2;
    return w;
}

int TCoursePainter::labelWidthFor(const QFontMetrics &fm, int innerWidth) const
{
    int w = fm.horizontalAdvance(QStringLiteral("Назначения"));
    for (const TTreatmentCourse::Row &row : m_course.Rows())
        w = std::max(w, fm.horizontalAdvance(rowLabel(row)));
    const int u = std::max(4, fm.height());
    // The widest label plus a quarter unit, capped at three tenths of the inner width but never
    // below 4u; with u 20 and inner width 1000 the cap is 300, so a 420-wide label is elided when
    // drawn.
    return std::min(w + u / 4, std::max(4 * u, innerWidth * 3 / 10));
}

int TCoursePainter::XOf(const QDate &date) const
{
    // The denominator is at least 1, so a range of one day does not divide by zero. With m_day1 -
    // m_day0 = 100, m_left 200 and m_right 1200, a date 25 days after m_day0 lands at 450.
    const double f = double(date.toJulianDay() - m_day0) / double(std::max<qint64>(1, m_day1 - m_day0));
    return m_left + int(std::lround(f * (m_right - m_left)));
}

void TCoursePainter::Layout(const QRect &area, const QPaintDevice *device)
{
    m_area = area;
    const QFontMetrics fm = metrics(m_font, device);
    const QFontMetrics fmBold = metrics(m_bold, device);
    const QFontMetrics fmSmall = metrics(m_small, device);
    m_unit = std::max(4, fm.height());
    const int u = m_unit;
    const int margin = u / 2;
    const QRect inner = area.adjusted(margin, margin / 2, -margin, -margin / 2);
    const int line = u * 7 / 5;
    const int smallLine = std::max(4, fmSmall.height() * 6 / 5);

    // When title, a unit of gap and legend do not fit on one line, the legend goes under the title
    // and the header takes two lines.
    m_legendBelow = fmBold.horizontalAdvance(m_title) + u + legendWidth(fm) > inner.width();
    m_header = QRect(inner.left(), inner.top(), inner.width(), m_legendBelow ? 2 * line : line);

    const int labelWidth = labelWidthFor(fm, inner.width());
    m_left = inner.left() + labelWidth + u / 2;
    // m_right stays at least one pixel right of m_left, so XOf has a positive width even in a
    // narrow area.
    m_right = std::max(m_left + 1, inner.right() - u / 2);

    // The scale covers the course and today, with a little room at both ends.
    QDate first = m_course.FirstDate(), last = m_course.LastDate();
    if (!first.isValid() || (m_today.isValid() && m_today < first))
        first = m_today.isValid() ? m_today : last;
    if (!last.isValid() || (m_today.isValid() && m_today > last))
        last = m_today.isValid() ? m_today : first;
    if (!first.isValid())
        first = last = QDate(2000, 1, 1);
    const qint64 span = first.daysTo(last);
    // A fortieth of the span at each end, at least a day: 400 days give 10 days of room, 30 days
    // give 1.
    const qint64 pad = std::max<qint64>(1, span / 40);
    m_day0 = first.toJulianDay() - pad;
    m_day1 = last.toJulianDay() + pad;

    m_band = QRect(inner.left(), m_header.bottom() + 1 + u / 3, inner.width(), u * 8 / 5);
    const int rowsTop = m_band.bottom() + 1 + u / 3;
    // The foot below the rows holds the axis gap, one line of dates and three lanes of complaints.
    const int footHeight = u / 3 + line + ComplaintLanes * smallLine + u / 4;
    const int n = int(m_course.Rows().size());
    const int natural = u * 6 / 5;
    const int space = inner.bottom() + 1 - footHeight - u / 2 - rowsTop;
    // The room left is shared among the rows: each gets at most the natural pitch 6u/5 and never
    // less than 3 px.
    m_pitch = n > 0 ? std::clamp(space / n, 3, natural) : 0;
    // Without rows a rectangle two lines tall is kept for the message Paint writes there.
    m_rowsRect = QRect(inner.left(), rowsTop, inner.width(), n > 0 ? n * m_pitch : 2 * line);
    const int axisY = m_rowsRect.bottom() + 1 + u / 2;
    m_axis = QRect(inner.left(), axisY - u / 3, inner.width(), footHeight + u / 3);

    // Cells: several records of one symptom on one day share the place in stripes.
    const int cellWidth = std::max(3, u * 2 / 3);
    const int gap = std::max(1, m_pitch / 5);
    m_cells.assign(size_t(n), {});
    for (int r = 0; r < n; ++r) {
        const QList<TTreatmentCourse::Cell> &cells = m_course.Rows()[r].Cells;
        const int top = rowsTop + r * m_pitch + gap / 2;
        const int height = std::max(2, m_pitch - gap);
        std::vector<QRect> &rects = m_cells[size_t(r)];
        rects.resize(size_t(cells.size()));
        for (int c = 0; c < cells.size();) {
            int k = 1;
            // Only cells that follow each other with the same date are grouped; they share one x
            // and split the row's height in stripes.
            while (c + k < cells.size() && cells[c + k].Date == cells[c].Date)
                ++k;
            const int x = XOf(cells[c].Date) - cellWidth / 2;
            for (int j = 0; j < k; ++j) {
                // With height 20 and three cells on a day the edges are 0, 6, 13 and 20, so the
                // stripes are 6, 7 and 7 px tall.
                const int y0 = top + height * j / k, y1 = top + height * (j + 1) / k;
                rects[size_t(c + j)] = QRect(x, y0, cellWidth, std::max(1, y1 - y0));
            }
            c += k;
        }
    }

    // The band: each prescription until the next one; the remedies of one
    // visit in stripes.
    const QList<TTreatmentCourse::Prescription> &preps = m_course.Prescriptions();
    m_preps.assign(size_t(preps.size()), QRect());
    for (int i = 0; i < preps.size();) {
        int k = 1;
        // Remedies are grouped by consecutive entries of the same visit and stacked in stripes
        // across the band's height.
        while (i + k < preps.size() && preps[i + k].Visit == preps[i].Visit)
            ++k;
        const int x0 = XOf(preps[i].Date);
        // A bar reaches from its date to its Until date but is at least u/3 wide, so a
        // prescription ending the same day still shows.
        const int x1 = std::max(x0 + u / 3, XOf(preps[i].Until));
        for (int j = 0; j < k; ++j) {
            const int y0 = m_band.top() + m_band.height() * j / k, y1 = m_band.top() + m_band.height() * (j + 1) / k;
            m_preps[size_t(i + j)] = QRect(x0, y0, x1 - x0, std::max(1, y1 - y0));
        }
        i += k;
    }

    // Visit marks, their dates where they do not overlap, and the first
    // complaint line of each visit in one of a few lanes.
    const QList<TTreatmentCourse::Visit> &visits = m_course.Visits();
    m_marks.assign(size_t(visits.size()), QPoint());
    m_dates.clear();
    m_complaints.clear();
    // Starting left of the area lets the first date label always fit.
    int lastDateRight = inner.left() - u;
    std::vector<int> laneRight(ComplaintLanes, inner.left() - u);
    const int datesTop = axisY + u / 3;
    for (int vi : byDate(visits)) {
        const TTreatmentCourse::Visit &v = visits[vi];
        const int x = XOf(v.Date);
        m_marks[size_t(vi)] = QPoint(x, axisY);
        const QString text = v.Date.toString(QStringLiteral("dd.MM.yy"));
        const int w = fm.horizontalAdvance(text) + u / 3;
        QRect r(x - w / 2, datesTop, w, line);
        if (r.left() < inner.left())
            r.moveLeft(inner.left());
        if (r.right() > inner.right())
            r.moveRight(inner.right());
        // A date label is kept only when it starts right of the last kept one plus a gap; the
        // others are dropped, their marks still drawn.
        if (r.left() > lastDateRight) {
            m_dates.push_back({r, vi, text});
            lastDateRight = r.right() + u / 3;
        }
        if (v.Complaints.isEmpty())
            continue;
        const int cw = std::min(fmSmall.horizontalAdvance(v.Complaints.first()) + u / 4, u * 10);
        for (int lane = 0; lane < ComplaintLanes; ++lane) {
            // A complaint takes the first lane whose last label ends at least u/2 before this
            // visit; with no free lane it is not shown.
            if (laneRight[size_t(lane)] + u / 2 > x)
                continue;
            const int width = std::min(cw, inner.right() + 1 - x);
            // The width does not depend on the lane, so when less than 2u is left up to the right
            // edge no lane can take it.
            if (width < 2 * u)
                break;
            const QRect cr(x, datesTop + line + lane * smallLine, width, smallLine);
            m_complaints.push_back({cr, vi, fmSmall.elidedText(v.Complaints.first(), Qt::ElideRight, width)});
            laneRight[size_t(lane)] = cr.right();
            break;
        }
    }
}

int TCoursePainter::PreferredHeight(int width, const QPaintDevice *device) const
{
    const QFontMetrics fm = metrics(m_font, device);
    const QFontMetrics fmBold = metrics(m_bold, device);
    const QFontMetrics fmSmall = metrics(m_small, device);
    const int u = std::max(4, fm.height());
    const int line = u * 7 / 5;
    const int smallLine = std::max(4, fmSmall.height() * 6 / 5);
    // Adds up the same vertical pieces as Layout, with every row at the natural pitch, so that an
    // area this tall lets Layout give the rows their full height.
    const bool twoLines = fmBold.horizontalAdvance(m_title) + u + legendWidth(fm) > width - u;
    const int n = int(m_course.Rows().size());
    const int rows = n > 0 ? n * (u * 6 / 5) : 2 * line;
    return u / 4 + (twoLines ? 2 : 1) * line + u / 3 + u * 8 / 5 + u / 3 + rows + u / 2 + u / 3 + line +
           ComplaintLanes * smallLine + u / 4 + u / 4 + 2;
}

QRect TCoursePainter::CellRect(int row, int cell) const
{
    // An index out of range gives an empty rectangle.
    if (row < 0 || size_t(row) >= m_cells.size() || cell < 0 || size_t(cell) >= m_cells[size_t(row)].size())
        return {};
    return m_cells[size_t(row)][size_t(cell)];
}

QRect TCoursePainter::RowRect(int row) const
{
    if (row < 0 || row >= m_course.Rows().size() || m_pitch <= 0)
        return {};
    return QRect(m_rowsRect.left(), m_rowsRect.top() + row * m_pitch, m_rowsRect.width(), m_pitch);
}

bool TCoursePainter::CellAt(const QPoint &pos, int *row, int *cell) const
{
    if (!m_rowsRect.contains(pos) || m_pitch <= 0)
        return false;
    const int r = (pos.y() - m_rowsRect.top()) / m_pitch;
    if (r < 0 || size_t(r) >= m_cells.size())
        return false;
    const std::vector<QRect> &rects = m_cells[size_t(r)];
    // The last drawn lies on top.
    for (size_t c = rects.size(); c-- > 0;)
        if (rects[c].adjusted(-1, -1, 1, 1).contains(pos)) {
            *row = r;
            *cell = int(c);
            return true;
        }
    return false;
}

int TCoursePainter::VisitAt(const QPoint &pos) const
{
    // Date labels come first, then complaints, then a square of at least 3 px around each visit
    // mark.
    for (const Label &l : m_dates)
        if (l.rect.contains(pos))
            return l.visit;
    for (const Label &l : m_complaints)
        if (l.rect.contains(pos))
            return l.visit;
    const int r = std::max(3, m_unit / 3);
    for (size_t i = 0; i < m_marks.size(); ++i)
        if (std::abs(m_marks[i].x() - pos.x()) <= r && std::abs(m_marks[i].y() - pos.y()) <= r)
            return int(i);
    return -1;
}

int TCoursePainter::PrescriptionAt(const QPoint &pos) const
{
    // Searched from the end, so where bars overlap the one painted last is found.
    for (size_t i = m_preps.size(); i-- > 0;)
        if (m_preps[i].contains(pos))
            return int(i);
    return -1;
}

QString TCoursePainter::CellToolTip(int row, int cell) const
{
    if (row < 0 || row >= m_course.Rows().size() || cell < 0 || cell >= m_course.Rows()[row].Cells.size())
        return {};
    const TTreatmentCourse::Row &r = m_course.Rows()[row];
    const TTreatmentCourse::Cell &c = r.Cells[cell];
    QString tip = dateText(c.Date);
    // A negative Days means no prescription before the cell's day.
    tip += c.Days >= 0 ? QStringLiteral(", дней после назначения: ") + QString::number(c.Days)
                       : QStringLiteral(", назначения до этого дня нет");
    tip += u'\n' + FollowUp::StateName(c.State) + QStringLiteral(": ") + c.Text;
    tip += QStringLiteral("\nРаздел: ") + FixedSections::Name(r.Section);
    tip += QStringLiteral("\nЗаписано: ") + TTreatmentCourse::SourceName(c.From);
    return tip;
}

QString TCoursePainter::VisitToolTip(int visit) const
{
    if (visit < 0 || visit >= m_course.Visits().size())
        return {};
    const TTreatmentCourse::Visit &v = m_course.Visits()[visit];
    QString tip = dateText(v.Date) + QStringLiteral(", ") +
                  (v.Planned ? QStringLiteral("запись на прием: ") : QStringLiteral("прием: ")) + v.TypeName;
    QStringList preps;
    for (const TTreatmentCourse::Prescription &p : m_course.Prescriptions())
        if (p.Visit == visit)
            preps << p.Text;
    if (!preps.isEmpty())
        tip += QStringLiteral("\nНазначено: ") + preps.join(QStringLiteral(", "));
    if (!v.Complaints.isEmpty())
        tip += QStringLiteral("\nЖалобы:\n") + v.Complaints.join(u'\n');
    if (!v.Planned)
        tip += QStringLiteral("\n(щелчок открывает прием для просмотра)");
    return tip;
}

QString TCoursePainter::PrescriptionToolTip(int prescription) const
{
    if (prescription < 0 || prescription >= m_course.Prescriptions().size())
        return {};
    const TTreatmentCourse::Prescription &p = m_course.Prescriptions()[prescription];
    QString tip = QStringLiteral("Назначено ") + dateText(p.Date) + QStringLiteral(": ") + p.Text;
    // The end date is shown only when it lies after the prescription's own date.
    if (p.Until > p.Date)
        tip += QStringLiteral("\nдо ") + dateText(p.Until);
    if (m_course.Visits()[p.Visit].CycleStart)
        tip += QStringLiteral("\nНачало цикла лечения");
    return tip;
}

QString TCoursePainter::ToolTipAt(const QPoint &pos) const
{
    // Cells win over visits, visits over prescriptions; a row's full label is the tooltip only
    // left of the scale, where it may be elided.
    int row = -1, cell = -1;
    if (CellAt(pos, &row, &cell))
        return CellToolTip(row, cell);
    if (const int v = VisitAt(pos); v >= 0)
        return VisitToolTip(v);
    if (const int p = PrescriptionAt(pos); p >= 0)
        return PrescriptionToolTip(p);
    if (m_rowsRect.contains(pos) && m_pitch > 0 && pos.x() < m_left) {
        const int r = (pos.y() - m_rowsRect.top()) / m_pitch;
        if (r >= 0 && r < m_course.Rows().size())
            return rowLabel(m_course.Rows()[r]);
    }
    return {};
}

void TCoursePainter::paintHeader(QPainter &p) const
{
    const int u = m_unit;
    const int line = u * 7 / 5;
    const QRect titleLine(m_header.left(), m_header.top(), m_header.width(), line);
    p.setPen(TextColor);
    p.setFont(m_bold);
    p.drawText(titleLine, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(m_title, Qt::ElideRight, titleLine.width()));
    p.setFont(m_font);
    const QFontMetrics fm = p.fontMetrics();
    const QRect legendLine = m_legendBelow ? titleLine.translated(0, line) : titleLine;
    // On the title line the legend is right-aligned; below the title it starts at the left.
    int x = m_legendBelow ? legendLine.left() : legendLine.right() + 1 - legendWidth(fm);
    const int box = u * 3 / 4;
    for (int i = 0; i < LegendItems; ++i) {
        const QRect square(x, legendLine.top() + (line - box) / 2, box, box);
        // The three kinds follow legendCaption: state colours, then a hollow circle for a planned
        // visit, then today's red bar.
        if (i < FollowUp::StateCount - 1) {
            p.fillRect(square, FollowUp::StateColour(i + 1));
            p.setPen(Outline);
            p.setBrush(Qt::NoBrush);
            p.drawRect(square.adjusted(0, 0, -1, -1));
        } else if (i == FollowUp::StateCount - 1) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Outline, std::max(1, u / 10)));
            p.setBrush(Qt::white);
            p.drawEllipse(square.center(), box / 3, box / 3);
            p.restore();
        } else {
            p.fillRect(QRect(square.center().x() - std::max(1, u / 10), square.top(), std::max(2, u / 5), box),
                       TodayColor);
        }
        p.setPen(TextColor);
        const QString caption = legendCaption(i);
        p.drawText(QRect(square.right() + 1 + u / 4, legendLine.top(), fm.horizontalAdvance(caption) + 2, line),
                   Qt::AlignLeft | Qt::AlignVCenter, caption);
        x += box + u / 4 + fm.horizontalAdvance(caption) + u / 2;
    }
}

void TCoursePainter::Paint(QPainter &p, const QRect &area)
{
    // Layout is redone on every paint with the painter's device, so metrics fit that device's
    // resolution and the hit tests refer to this area.
    Layout(area, p.device());
    const int u = m_unit;
    p.save();
    // The clip keeps labels and rows that do not fit inside the given area.
    p.setClipRect(area);
    p.fillRect(area, Qt::white);
    p.setFont(m_font);
    paintHeader(p);

    const QList<TTreatmentCourse::Visit> &visits = m_course.Visits();
    const QList<TTreatmentCourse::Row> &rows = m_course.Rows();
    const QList<TTreatmentCourse::Prescription> &preps = m_course.Prescriptions();
    const int axisY = m_axis.top() + u / 3;
    const int labelRight = m_left - u / 2;

    // Rows: every other one shaded, so that the eye follows a row from its
    // name to its cells; a faint line at every visit.
    for (int r = 1; r < rows.size(); r += 2)
        p.fillRect(RowRect(r), Stripe);
    p.setPen(GridColor);
    for (const QPoint &m : m_marks)
        p.drawLine(m.x(), m_band.bottom() + 1, m.x(), axisY);

    // The band.
    p.setPen(FaintText);
    p.drawText(QRect(m_band.left(), m_band.top(), labelRight - m_band.left(), m_band.height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("Назначения"));
    for (int i = 0; i < preps.size(); ++i) {
        const QRect r = m_preps[size_t(i)];
        p.fillRect(r, RemedyColour(preps[i].Colour));
        p.setPen(Outline);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        if (r.width() > u) {
            p.setPen(TextColor);
            const QRect text = r.adjusted(u / 4, 0, -u / 8, 0);
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       p.fontMetrics().elidedText(preps[i].Text, Qt::ElideRight, text.width()));
        }
    }

    if (rows.isEmpty()) {
        p.setPen(FaintText);
        p.drawText(m_rowsRect, Qt::AlignCenter | Qt::TextWordWrap,
                   visits.isEmpty()
                       ? EmptyText()
                       : QStringLiteral("Состояния симптомов еще не записаны (первичная реакция, дневник)."));
    }

    // Row labels and cells.
    for (int r = 0; r < rows.size(); ++r) {
        const QRect band = RowRect(r);
        // Row labels are drawn only when the pitch is at least 2u/3; thinner rows would not hold
        // readable text.
        if (m_pitch >= u * 2 / 3) {
            p.setPen(TextColor);
            const QRect label(m_rowsRect.left(), band.top(), labelRight - m_rowsRect.left(), band.height());
            p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       p.fontMetrics().elidedText(rowLabel(rows[r]), Qt::ElideRight, label.width()));
        }
        const std::vector<QRect> &rects = m_cells[size_t(r)];
        for (size_t c = 0; c < rects.size(); ++c) {
            // Each cell is filled with its state's colour; the outline is drawn only on cells at
            // least 6 by 6 px, which smaller ones would show as outline alone.
            p.fillRect(rects[c], FollowUp::StateColour(rows[r].Cells[int(c)].State));
            if (rects[c].height() >= 6 && rects[c].width() >= 6) {
                p.setPen(Outline);
                p.setBrush(Qt::NoBrush);
                p.drawRect(rects[c].adjusted(0, 0, -1, -1));
            }
        }
    }

    // Where each treatment cycle starts.
    const int cycleWidth = std::max(2, u / 7);
    // The cycle line runs from just above the band down to the axis.
    for (int i = 0; i < visits.size(); ++i)
        if (visits[i].CycleStart)
            p.fillRect(QRect(m_marks[size_t(i)].x() - cycleWidth / 2, m_band.top() - u / 5, cycleWidth,
                             axisY - m_band.top() + u / 5),
                       CycleColor);

    // The axis, today's line, the visit marks, dates and complaints.
    p.setPen(QPen(Outline, std::max(1, u / 12)));
    p.drawLine(m_left, axisY, m_right, axisY);
    if (m_today.isValid()) {
        const int x = XOf(m_today);
        // Today's bar is drawn only when it falls on the scale.
        if (x >= m_left && x <= m_right)
            p.fillRect(QRect(x - std::max(1, u / 10), m_band.top(), std::max(2, u / 5), axisY - m_band.top() + u / 3),
                       TodayColor);
    }
    // The save and restore limit antialiasing to the round visit marks.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const int radius = std::max(2, u / 4);
    for (int i = 0; i < visits.size(); ++i) {
        p.setPen(QPen(Outline, std::max(1, u / 10)));
        // A planned visit is drawn hollow, a visit that took place filled, matching the legend's
        // circle.
        p.setBrush(visits[i].Planned ? QBrush(Qt::white) : QBrush(Outline));
        p.drawEllipse(m_marks[size_t(i)], radius, radius);
    }
    p.restore();
    p.setPen(TextColor);
    for (const Label &l : m_dates)
        p.drawText(l.rect, Qt::AlignCenter | Qt::TextSingleLine, l.text);
    // Complaints use the small font, the one Layout measured and elided them with.
    p.setFont(m_small);
    p.setPen(FaintText);
    for (const Label &l : m_complaints)
        p.drawText(l.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, l.text);
    p.restore();
}
