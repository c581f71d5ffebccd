/*
 * Draws the chosen rubrics of one page as a four-column grid: a check box for Used, the weight,
 * the elimination mark and the name. It keeps the current row and the rows' pitch, and turns
 * clicks and keys into signals that the page acts on; the grid itself never changes a rubric.
 * Scrolling goes through a TRowScroll, which can be shared with the results grid so that both show
 * the same top row. RowCount is never below 1, so an empty page still has one blank row to select
 * and paint. Refresh has to be called after the page's chosen list changes.
 */
#include "chosengrid.h"
#include "hintwrap.h"
#include "rowscroll.h"

#include "repertory/model/repertorypage.h"

#include "common/model/markup.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

TChosenGrid::TChosenGrid(QWidget *parent) : QAbstractScrollArea(parent)
{
    // The object name matches the name the page uses for this grid, so anything that looks the
    // widget up by name still finds it.
    setObjectName(QStringLiteral("ListResSymptom"));
    // The results grid shows the scroll bar of both; the hidden one here
    // still takes the wheel and the page keys.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // The grid starts with a scroll of its own, owned by the grid, so TopRow and VisibleRows work
    // before SetRowScroll hands it a shared one.
    SetRowScroll(new TRowScroll(this));
}

void TChosenGrid::SetRowScroll(TRowScroll *scroll)
{
    // Capacity and row count are pushed to the scroll only when Share reports that the scroll
    // changed.
    if (TRowScroll::Share(m_scroll, scroll, this))
        updateScrollBar();
}

void TChosenGrid::SetPage(const TRepertoryPage *page)
{
    m_page = page;
    Refresh();
}

void TChosenGrid::SetPitch(int pitch)
{
    // The pitch has a floor of 4 pixels, so the division by it in updateScrollBar and RowAt can
    // never divide by zero.
    m_pitch = qMax(4, pitch);
    Refresh();
}

void TChosenGrid::Refresh()
{
    // The current row is clamped after the chosen list shrinks: with 5 rubrics and row 4 current,
    // removing two leaves row 2 current; with none it becomes 0, the blank row.
    m_current = qBound(0, m_current, RowCount() - 1);
    updateScrollBar();
    viewport()->update();
}

int TChosenGrid::RowCount() const
{
    // At least one row, so the blank row of an empty page still counts for selection, painting and
    // the End key.
    return m_page ? qMax(1, m_page->ChosenCount()) : 1;
}

void TChosenGrid::SetCurrentRow(int row)
{
    m_current = qBound(0, row, RowCount() - 1);
    m_scroll->EnsureVisible(m_current);
    viewport()->update();
}

int TChosenGrid::TopRow() const
{
    return m_scroll->TopRow();
}

void TChosenGrid::SetTopRow(int row)
{
    m_scroll->SetTopRow(row);
}

int TChosenGrid::VisibleRows() const
{
    return m_scroll->VisibleRows();
}

void TChosenGrid::updateScrollBar()
{
    // Capacity is the number of whole rows that fit, for example a 200 pixel viewport at pitch 18
    // gives 11.
    m_scroll->SetCapacity(this, viewport()->height() / m_pitch);
    // The scroll gets the real rubric count, 0 when empty, unlike RowCount, which adds the blank
    // row.
    m_scroll->SetRowCount(m_page ? m_page->ChosenCount() : 0);
}

void TChosenGrid::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBar();
}

void TChosenGrid::scrollContentsBy(int, int)
{
    viewport()->update();
}

int TChosenGrid::RowAt(int y) const
{
    if (y < 0)
        return -1;
    const int shown = y / m_pitch;
    const int r = TopRow() + shown;
    // A height below the shown rows, or past the last row, gives -1. For example, at pitch 18 with
    // top row 3, y = 40 gives shown 2 and row 5.
    return shown < VisibleRows() && r < RowCount() ? r : -1;
}

QString TChosenGrid::HintAt(const QPoint &pos) const
{
    const int r = RowAt(pos.y());
    if (!m_page || r < 0 || r >= m_page->ChosenCount())
        return {};
    const TRepertoryPage::Chosen &c = m_page->ChosenSymptoms()[static_cast<size_t>(r)];
    // The column bounds are multiples of the pitch, so the hint follows the same cells that
    // paintEvent draws.
    if (pos.x() >= WeightLeft() && pos.x() < MarkLeft())
        return QStringLiteral("Вес ") + QString::number(c.Weight) + QStringLiteral(" (клавиши 1-4)");
    if (pos.x() >= MarkLeft() && pos.x() < NameLeft())
        return c.Eliminate ? QStringLiteral("Э: препараты не из этой рубрики исключены (клавиша E)")
                           : QStringLiteral("Э: исключить препараты не из этой рубрики (клавиша E)");
    return StripMarkup(c.FullName);
}

void TChosenGrid::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const QPalette &pal = palette();
    p.fillRect(viewport()->rect(), pal.color(QPalette::Base));
    const int checkWidth = m_pitch;
    // Exactly the rows the results grid shows beside them.
    const int visible = VisibleRows();
    const bool focused = hasFocus();
    for (int i = 0; i < visible; ++i) {
        const int r = TopRow() + i;
        if (r >= RowCount())
            break;
        const int y = i * m_pitch;
        // Each cell is one pixel short in width and height, leaving room for the grey grid lines
        // drawn next.
        const QRect checkCell(0, y, checkWidth - 1, m_pitch - 1);
        const QRect weightCell(WeightLeft(), y, m_pitch - 1, m_pitch - 1);
        const QRect markCell(MarkLeft(), y, m_pitch - 1, m_pitch - 1);
        const QRect nameCell(NameLeft(), y, viewport()->width() - NameLeft(), m_pitch - 1);
        p.fillRect(QRect(0, y + m_pitch - 1, viewport()->width(), 1), QColor(192, 192, 192));
        for (int x : {WeightLeft(), MarkLeft(), NameLeft()})
            p.fillRect(QRect(x - 1, y, 1, m_pitch), QColor(192, 192, 192));
        // Only a real rubric is highlighted, so the blank row of an empty page never shows a
        // selection.
        const bool selected = r == m_current && m_page && r < m_page->ChosenCount();
        if (selected)
            p.fillRect(nameCell, pal.color(focused ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
        // Rows without a rubric still get their grid lines but no content.
        if (!m_page || r >= m_page->ChosenCount())
            continue;
        const TRepertoryPage::Chosen &c = m_page->ChosenSymptoms()[static_cast<size_t>(r)];
        QStyleOptionButton box;
        // The check box is at most 13 pixels and fits inside the cell. At pitch 18 the cell is 17
        // high, so the box side is 13, centred in the cell.
        const int side = qMin(checkCell.height() - 2, 13);
        box.rect = QRect(checkCell.center().x() - side / 2, checkCell.center().y() - side / 2, side, side);
        // The box shows the rubric's Used state; the click that changes it is sent out as
        // UsedClicked.
        box.state = QStyle::State_Enabled | (c.Symptom->Used() ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p, this);
        // A weight above 1 and a mark stand out in bold red, the plain weight in grey.
        QFont strong = font();
        strong.setBold(true);
        p.setFont(c.Weight > 1 ? strong : font());
        p.setPen(c.Weight > 1 ? QColor(192, 0, 0) : QColor(128, 128, 128));
        p.drawText(weightCell, Qt::AlignCenter | Qt::TextSingleLine, QString::number(c.Weight));
        if (c.Eliminate) {
            p.setFont(strong);
            p.setPen(c.Symptom->Used() ? QColor(192, 0, 0) : QColor(128, 128, 128));
            p.drawText(markCell, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("Э"));
        }
        QColor color = pal.color(QPalette::Text);
        if (selected)
            color = pal.color(focused ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText);
        else if (c.GeneralModality)
            color = QColor(0, 0, 255);
        p.setPen(color);
        p.setFont(font());
        // The name is middle-elided to fit, so both ends of a long rubric name stay visible; the
        // tooltip and the hover hint give the full text.
        const QRect textRect = nameCell.adjusted(2, 2, -2, 0);
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   fontMetrics().elidedText(StripMarkup(c.FullName), Qt::ElideMiddle, textRect.width()));
    }
}

void TChosenGrid::mousePressEvent(QMouseEvent *e)
{
    setFocus();
    const QPoint pos = e->position().toPoint();
    const int r = RowAt(pos.y());
    // A click below the last row changes nothing but still ends in Clicked.
    if (r >= 0) {
        m_current = r;
        viewport()->update();
        const bool onRubric = m_page && r < m_page->ChosenCount();
        if (e->button() == Qt::RightButton)
            emit MenuRequested(r, e->globalPosition().toPoint());
        else if (e->button() == Qt::LeftButton && pos.x() < WeightLeft())
            emit UsedClicked(r);
        else if (e->button() == Qt::LeftButton && onRubric && pos.x() < MarkLeft())
            emit WeightRequested(r, m_page->ChosenSymptoms()[static_cast<size_t>(r)].Weight % TRepertoryPage::MaxWeight + 1);
        else if (e->button() == Qt::LeftButton && onRubric && pos.x() < NameLeft())
            emit EliminateToggled(r);
    }
    // Sent after every press, on a row or not, so the page can restore the results grid.
    emit Clicked();
}

void TChosenGrid::mouseDoubleClickEvent(QMouseEvent *e)
{
    const int r = RowAt(e->position().toPoint().y());
    // Only a double click on the name column asks to go to the rubric; the other columns act on
    // the single click.
    if (r >= 0 && e->button() == Qt::LeftButton && e->position().x() >= NameLeft())
        emit GoRequested(r);
}

void TChosenGrid::mouseMoveEvent(QMouseEvent *e)
{
    emit Hovered(HintAt(e->position().toPoint()));
    QAbstractScrollArea::mouseMoveEvent(e);
}

void TChosenGrid::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Up: SetCurrentRow(m_current - 1); break;
    case Qt::Key_Down: SetCurrentRow(m_current + 1); break;
    case Qt::Key_Home: SetCurrentRow(0); break;
    case Qt::Key_End: SetCurrentRow(RowCount() - 1); break;
    case Qt::Key_Delete: emit DeleteRequested(m_current); break;
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    // The key code minus Key_0 gives the weight itself, 1 to 4.
    case Qt::Key_4: emit WeightRequested(m_current, e->key() - Qt::Key_0); break;
    case Qt::Key_E: emit EliminateToggled(m_current); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: emit GoRequested(m_current); break;
    default:
        // E on a Russian layout: the same key gives "У"; "Э" is the mark itself.
        if (const QString t = e->text().toUpper(); t == QStringLiteral("Э") || t == QStringLiteral("У")) {
            emit EliminateToggled(m_current);
            break;
        }
        // Keys not handled here go to the scroll area, which handles the page keys and the wheel
        // the constructor's comment speaks of.
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
}

bool TChosenGrid::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        const auto *he = static_cast<QHelpEvent *>(e);
        // Returning true marks the tooltip event as handled, so the default tooltip is not shown
        // as well.
        ShowWrappedHint(he, HintAt(he->pos()), font(), viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}
