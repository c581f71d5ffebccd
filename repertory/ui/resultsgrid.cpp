/*
 * Paints the results grid from the page's result table and keeps no data of its own. Columns are
 * remedies; grid rows 0 to 4 are the fixed rows and rows 5 onwards are chosen rubrics. Horizontal
 * scrolling is the widget's own bar, counted in whole columns. Vertical scrolling goes through a
 * TRowScroll that another grid may share, so body slot i shows rubric TopRow()+i. SetGeometry and
 * resizes go through updateScrollBars, which reports this grid's row capacity to the shared
 * scroll. Mouse and tooltip events map points through ColumnAt and RowAt into signals or hints.
 */
#include "resultsgrid.h"
#include "hintwrap.h"
#include "rowscroll.h"

#include "repertory/model/repertorypage.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

const QColor HeaderGrey(228, 228, 228);
const QColor SumPink(255, 204, 255);
const QColor GridLine(192, 192, 192);

// Grades 1 to 4 get yellow, green, blue and red; grade 0 and any other value paint white.
QColor gradeColor(int g)
{
    switch (g) {
    case 4: return QColor(255, 0, 0);
    case 3: return QColor(0, 0, 255);
    case 2: return QColor(0, 255, 0);
    case 1: return QColor(255, 255, 0);
    default: return Qt::white;
    }
}

} // namespace

TResultsGrid::TResultsGrid(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("ListResults"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Base);
    // Rows 0 and 4 start at height zero, so they are neither painted nor hit by RowAt until
    // SetGeometry gives them a height.
    m_fixed = {0, 60, 18, 18, 0};
    // The grid starts with its own scroll parented to itself; SetRowScroll may later swap in a
    // shared one.
    SetRowScroll(new TRowScroll(this));
}

void TResultsGrid::SetRowScroll(TRowScroll *scroll)
{
    // The scroll bars are recomputed only when Share reports true.
    if (TRowScroll::Share(m_scroll, scroll, this))
        updateScrollBars();
}

void TResultsGrid::SetPage(const TRepertoryPage *page)
{
    m_page = page;
    Refresh();
}

void TResultsGrid::SetGeometry(const std::array<int, FixedRows> &fixedHeights, int pitch)
{
    m_fixed = fixedHeights;
    // The pitch has a floor of 4, so the divisions by m_pitch never divide by zero and a cell
    // keeps an inner area of pitch minus one.
    m_pitch = qMax(4, pitch);
    updateScrollBars();
    viewport()->update();
}

int TResultsGrid::FixedHeight() const
{
    int h = 0;
    for (int v : m_fixed)
        h += v;
    return h;
}

void TResultsGrid::SetGridFont(const QFont &font)
{
    m_font = font;
    viewport()->update();
}

void TResultsGrid::Refresh()
{
    updateScrollBars();
    viewport()->update();
}

int TResultsGrid::ColumnCount() const
{
    // There is always at least one column, even with no page or an empty table. That empty column
    // paints grey and pink with no content, and HintAt and the menu check the real row count
    // separately.
    return m_page ? qMax(1, m_page->Results().RowCount()) : 1;
}

int TResultsGrid::BodyRowCount() const
{
    return m_page ? m_page->ChosenCount() : 0;
}

int TResultsGrid::TopRow() const
{
    return m_scroll->TopRow();
}

void TResultsGrid::SetTopRow(int row)
{
    m_scroll->SetTopRow(row);
}

int TResultsGrid::VisibleRows() const
{
    return m_scroll->VisibleRows();
}

int TResultsGrid::LeftColumn() const
{
    return horizontalScrollBar()->value();
}

void TResultsGrid::ShowColumn(int column)
{
    if (column < 0 || column >= ColumnCount())
        return;
    // Example: a 100-pixel viewport with pitch 18 shows 5 whole columns. With LeftColumn 0, column
    // 7 is outside 0 to 4, so the bar moves to 7, clamped to its range.
    const int visibleCols = qMax(1, viewport()->width() / m_pitch);
    if (column < LeftColumn() || column >= LeftColumn() + visibleCols)
        horizontalScrollBar()->setValue(column);
}

void TResultsGrid::updateScrollBars()
{
    const int visibleCols = qMax(1, viewport()->width() / m_pitch);
    // Example: 12 columns with 5 visible give a range of 0 to 7, so the last page fills the
    // viewport.
    horizontalScrollBar()->setRange(0, qMax(0, ColumnCount() - visibleCols));
    horizontalScrollBar()->setPageStep(visibleCols);
    // Only whole grade rows count: the last one is never cut by the
    // horizontal scroll bar below.
    m_scroll->SetCapacity(this, qMax(0, (viewport()->height() - FixedHeight()) / m_pitch));
    // The row count goes in after the capacity; each call makes the scroll re-clamp its top row.
    m_scroll->SetRowCount(BodyRowCount());
}

void TResultsGrid::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

// LeftColumn is read from the bar's value at paint time and the rows come from the shared scroll,
// so a repaint stands in for pixel scrolling.
void TResultsGrid::scrollContentsBy(int, int)
{
    viewport()->update();
}

int TResultsGrid::ColumnAt(int x) const
{
    if (x < 0)
        return -1;
    // Example: pitch 18 and x 40 give LeftColumn()+2. A point past the last column gives -1.
    const int c = LeftColumn() + x / m_pitch;
    return c < ColumnCount() ? c : -1;
}

int TResultsGrid::RowAt(int y) const
{
    if (y < 0)
        return -1;
    // Fixed rows are matched by their heights in order, so a zero-height row is never returned.
    int top = 0;
    for (int r = 0; r < FixedRows; ++r) {
        if (y < top + m_fixed[static_cast<size_t>(r)])
            return r;
        top += m_fixed[static_cast<size_t>(r)];
    }
    // Example: fixed rows totalling 96, pitch 18 and y 130 give shown slot 1. The result is 5 +
    // TopRow() + 1, or -1 when that slot is past the visible rows or the chosen rubrics.
    const int shown = (y - top) / m_pitch;
    const int body = TopRow() + shown;
    return shown < VisibleRows() && body < BodyRowCount() ? FixedRows + body : -1;
}

QString TResultsGrid::HintAt(const QPoint &pos) const
{
    const int c = ColumnAt(pos.x());
    // Only a real remedy column counts, not the padding column of an empty table, and the point
    // must lie on some shown row.
    if (!m_page || c < 0 || c >= m_page->Results().RowCount() || RowAt(pos.y()) < 0)
        return {};
    return m_page->Results().RowAt(c).Name;
}

void TResultsGrid::paintCells(QPainter &p, int leftColumn, int topRow, int columns, int bodyRows) const
{
    const TResultTable *t = m_page ? &m_page->Results() : nullptr;
    const bool hasRows = t && t->RowCount() > 0;
    // The last pixel column and row of each slot keep the GridLine fill, so every cell gets a
    // one-pixel line on its right and bottom.
    const int inner = m_pitch - 1;
    p.setFont(m_font);
    const QFontMetrics fm(m_font);
    for (int ci = 0; ci < columns; ++ci) {
        const int c = leftColumn + ci;
        if (c >= ColumnCount())
            break;
        const int x = ci * m_pitch;
        int y = 0;
        for (int r = 0; r < FixedRows + bodyRows; ++r) {
            const int h = r < FixedRows ? m_fixed[static_cast<size_t>(r)] : m_pitch;
            // Fixed slots keep their index, and body slot r maps to FixedRows + topRow + (r -
            // FixedRows). Painting stops after the last chosen rubric.
            const int row = r < FixedRows ? r : FixedRows + topRow + (r - FixedRows);
            if (row >= FixedRows + BodyRowCount())
                break;
            // A zero-height fixed row is skipped without moving y down.
            if (h <= 0)
                continue;
            const QRect cell(x, y, inner, h - 1);
            p.fillRect(QRect(x, y, m_pitch, h), GridLine);
            const TResultTable::Row *res = hasRows ? &t->RowAt(c) : nullptr;
            switch (row) {
            case 0: {
                p.fillRect(cell, HeaderGrey);
                if (res) {
                    QStyleOptionButton box;
                    // The check box side is two less than the cell's smaller side, capped at 13,
                    // and centred in the cell.
                    const int side = qMin(qMin(cell.width(), cell.height()) - 2, 13);
                    box.rect = QRect(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
                    box.state = QStyle::State_Enabled | (res->Check ? QStyle::State_On : QStyle::State_Off);
                    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p, this);
                }
                break;
            }
            case 1:
                p.fillRect(cell, HeaderGrey);
                if (res) {
                    // One character per line, downwards from the top.
                    p.setPen(Qt::black);
                    p.save();
                    p.setClipRect(cell);
                    int ty = cell.top() + 1;
                    for (const QChar ch : res->Name) {
                        p.drawText(QRect(cell.left(), ty, cell.width(), fm.height()), Qt::AlignHCenter | Qt::AlignTop,
                                   QString(ch));
                        // Each letter steps down by its height minus half the descent, so letters
                        // stack tighter than normal line spacing. The clip cuts names longer than
                        // the cell.
                        ty += fm.height() - fm.descent() / 2;
                    }
                    p.restore();
                }
                break;
            case 2:
            case 3:
            case 4:
                p.fillRect(cell, SumPink);
                // Row 2 shows the remedy's Cnt and row 3 its ScoreText; row 4 gets only the pink
                // fill.
                if (res && row != 4) {
                    p.setPen(Qt::black);
                    p.drawText(cell, Qt::AlignHCenter | Qt::AlignTop, row == 2 ? QString::number(res->Cnt) : t->ScoreText(c));
                }
                break;
            default: {
                // The grade is taken for remedy c and chosen rubric row - FixedRows.
                const int g = res ? t->Grade(c, row - FixedRows) : 0;
                p.fillRect(cell, gradeColor(g));
                if (res && g != 0) {
                    // Light text on the dark red and blue cells, dark text on green and yellow.
                    p.setPen(g == 4 || g == 3 ? Qt::white : Qt::black);
                    p.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, QString::number(g));
                }
                break;
            }
            }
            y += h;
        }
    }
}

void TResultsGrid::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Window));
    // One extra column is counted so a partly visible column at the right edge is painted too.
    const int columns = viewport()->width() / m_pitch + 1;
    // Exactly the rows the chosen-rubric grid shows beside them.
    paintCells(p, LeftColumn(), TopRow(), columns, VisibleRows());
}

// Clamps to the columns and chosen rubrics that exist and paints from column 0 and row 0, ignoring
// both scroll positions. The image is at least 1 by 1 pixel.
QImage TResultsGrid::Render(int columns, int bodyRows) const
{
    columns = qMin(columns, ColumnCount());
    bodyRows = qMin(bodyRows, BodyRowCount());
    QImage img(qMax(1, columns * m_pitch), qMax(1, FixedHeight() + bodyRows * m_pitch), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    paintCells(p, 0, 0, columns, bodyRows);
    return img;
}

void TResultsGrid::mousePressEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    const int c = ColumnAt(pos.x());
    const int r = RowAt(pos.y());
    if (c < 0 || r < 0)
        return;
    // Only a left click on the check-box row or a right click on the name row does anything. The
    // menu also needs at least one remedy, because the padding column has none.
    if (e->button() == Qt::LeftButton && r == 0)
        emit DiffClicked(c);
    else if (e->button() == Qt::RightButton && r == 1 && m_page && m_page->Results().RowCount() > 0)
        emit NameMenuRequested(c, e->globalPosition().toPoint());
}

void TResultsGrid::mouseMoveEvent(QMouseEvent *e)
{
    // Emitted on every move, with an empty text off a remedy cell, so the receiver can clear its
    // hint.
    emit Hovered(HintAt(e->position().toPoint()));
    QAbstractScrollArea::mouseMoveEvent(e);
}

bool TResultsGrid::viewportEvent(QEvent *e)
{
    // The tooltip is consumed here and wrapped with the widget's font, not the grid font.
    if (e->type() == QEvent::ToolTip) {
        const auto *he = static_cast<QHelpEvent *>(e);
        ShowWrappedHint(he, HintAt(he->pos()), font(), viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}
