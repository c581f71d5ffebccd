/*
 * Draws a TQuesGrid as one scrolled viewport with three visible columns (number, text and
 * modality) and turns keys, clicks, drags and drops into selections and commands on that grid. Row
 * geometry lives in m_tops, a running sum of row heights with one entry more than there are rows.
 * recomputeHeights rebuilds it whole, recomputeRow shifts the rows below one changed row, and
 * every hit test, CellRect and the scroll bar read it. A single cell editor, made on first use,
 * does the in-place editing: openEditor fills and places it, CommitEdit writes it back through
 * SetEditedText and CancelEdit drops it. Every grid-changing command first commits a pending edit,
 * then calls done, which repaints and emits CommandDone only when the grid reports a change.
 */
#include "quesgridview.h"

#include "analysis/model/followup.h"

#include "formquessearch.h"
#include "quescelleditor.h"

#include "analysis/model/quesgrid.h"

#include "common/model/markup.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>

#include <algorithm>

namespace {

// A cell shows at most five lines, so longer texts are measured and drawn in part.
constexpr int DrawnChars = 4000;
// Tooltips take at most this many characters of a cell, cut before the markup is stripped.
constexpr int HintChars = 2000;

// Returns the first chars characters, or the whole text when it is no longer; e.g. a
// 5000-character text with DrawnChars gives its first 4000.
QString part(const QString &text, int chars)
{
    return text.size() > chars ? text.left(chars) : text;
}

} // namespace

TQuesGridView::TQuesGridView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("StringGridQues0"));
    setFocusPolicy(Qt::StrongFocus);
    // The columns share the viewport's width between them (TextWidth takes what is left), so there
    // is never anything to scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the bar always shown, the viewport's width, and with it every wrapped row height, does
    // not change as the content grows past one screen.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setMouseTracking(true);
    viewport()->setAcceptDrops(true);
    // One arrow click on the bar scrolls one default row height.
    verticalScrollBar()->setSingleStep(DefaultRowHeight);
    // m_tops starts as {0}, the layout of no rows, so m_tops.last() is valid before any grid is
    // set.
    m_tops << 0;
}

TQuesGridView::~TQuesGridView() = default;

void TQuesGridView::SetGrid(TQuesGrid *grid)
{
    // A pending edit belongs to the old grid, so it is dropped rather than written into the new
    // one.
    CancelEdit();
    // Cuts every connection from the old grid to this view, so its later signals no longer repaint
    // or scroll this view.
    if (m_grid)
        m_grid->disconnect(this);
    m_grid = grid;
    if (grid) {
        // A change of the whole grid can add or remove rows, so the whole height table is rebuilt.
        connect(grid, &TQuesGrid::Changed, this, [this] {
            recomputeHeights();
            viewport()->update();
        });
        // One cell: only its row's height can change (none for the hidden cells).
        connect(grid, &TQuesGrid::CellChanged, this, [this](int row, int col) {
            if (col == TQuesGrid::ColText || col == TQuesGrid::ColModality)
                recomputeRow(row);
            viewport()->update();
        });
        // Scrolls the newly current row into view.
        connect(grid, &TQuesGrid::CurrentChanged, this, [this](int row, int) {
            ensureVisible(row);
            viewport()->update();
        });
    }
    // Also runs with a null grid, shrinking m_tops back to {0} and the scroll range to 0.
    recomputeHeights();
    if (grid)
        ensureVisible(grid->Row());
    viewport()->update();
}

void TQuesGridView::SetModalityWidth(int width)
{
    // A negative width counts as 0, which hides the modality column: ColumnAt then returns -1
    // there, and CellRect gives a zero-width cell that paintEvent skips.
    m_modalityWidth = std::max(0, width);
    recomputeHeights();
    viewport()->update();
}

int TQuesGridView::TextWidth() const
{
    // The text column gets what the number and modality columns leave, but never less than 40
    // pixels; e.g. a 400-pixel viewport with modality 100 gives 400 - 25 - 100 = 275.
    return std::max(40, viewport()->width() - NumberWidth - m_modalityWidth);
}

void TQuesGridView::SetReadOnly(bool readOnly)
{
    // Going read-only discards an open edit; its text is not written to the grid.
    if (readOnly)
        CancelEdit();
    if (m_grid)
        m_grid->SetReadOnly(readOnly);
}

bool TQuesGridView::IsReadOnly() const
{
    // Without a grid the view counts as read-only, so every editing and drop path refuses.
    return !m_grid || m_grid->ReadOnly();
}

bool TQuesGridView::IsEditing() const
{
    // CommitEdit and CancelEdit hide the editor, so a hidden editor means there is no pending
    // edit.
    return m_editor && m_editor->isVisible();
}

QPlainTextEdit *TQuesGridView::Editor() const
{
    return m_editor;
}

// ---- geometry ----

void TQuesGridView::SetBoxMode(BoxMode mode)
{
    // The box narrows the text column, so every wrapped height is measured again.
    m_boxMode = mode;
    recomputeHeights();
    viewport()->update();
}

// Rebuilds the table so that m_tops[r] is row r's top in content coordinates and m_tops[rows] is
// the total height; e.g. heights 18, 36 and 18 give {0, 18, 54, 72}. The scroll range and the
// editor's place both follow from it.
void TQuesGridView::recomputeHeights()
{
    const int rows = m_grid ? m_grid->RowCount() : 0;
    m_tops.resize(rows + 1);
    m_tops[0] = 0;
    const QFontMetrics fm(font());
    for (int r = 0; r < rows; ++r)
        m_tops[r + 1] = m_tops[r] + heightOf(r, fm);
    updateScrollBar();
    placeEditor();
}

// Heads and empty texts keep one default row. Other rows take the wrapped height of the text (and
// of the modality when that column shows) plus 2, clamped to between one and five default rows.
int TQuesGridView::heightOf(int row, const QFontMetrics &fm) const
{
    const QString text = m_grid->Cell(TQuesGrid::ColText, row);
    if (m_grid->IsHead(row) || text.isEmpty())
        return DefaultRowHeight;
    // The 2 is the cell's one-pixel inner margin on each side, and the box takes its width off the
    // text, just as paintEvent draws it.
    const int width = TextWidth() - 2 - (m_boxMode != BoxNone ? BoxSize : 0);
    // The 100000-pixel height keeps boundingRect from cutting the wrapped text, so the full height
    // is measured.
    int needed = fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, part(text, DrawnChars)).height();
    // A long modality beside a short text is read whole as well.
    const QString modality = m_grid->Cell(TQuesGrid::ColModality, row);
    if (m_modalityWidth > 0 && !modality.isEmpty())
        needed = std::max(needed, fm.boundingRect(QRect(0, 0, m_modalityWidth - 2, 100000), Qt::TextWordWrap,
                                                  part(modality, DrawnChars))
                                      .height());
    // E.g. needed 50 gives 52; needed 10 gives 18; needed 200 gives 90.
    return std::clamp(needed + 2, DefaultRowHeight, 5 * DefaultRowHeight);
}

void TQuesGridView::recomputeRow(int row)
{
    // When the table no longer matches the grid's row count (rows added or removed), or the row is
    // out of range, one row's delta cannot be applied, so the whole table is rebuilt.
    if (!m_grid || m_tops.size() != m_grid->RowCount() + 1 || row < 0 || row >= m_grid->RowCount()) {
        recomputeHeights();
        return;
    }
    const int delta = heightOf(row, QFontMetrics(font())) - RowHeight(row);
    if (delta == 0)
        return;
    // Shifts every later top, including the total in the last entry; e.g. row 1 growing from 18 to
    // 36 in {0, 18, 36, 54} gives {0, 18, 54, 72}.
    for (qsizetype r = row + 1; r < m_tops.size(); ++r)
        m_tops[r] += delta;
    updateScrollBar();
    placeEditor();
}

void TQuesGridView::updateScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    // Content shorter than the viewport gives the range 0..0, so the grid cannot scroll.
    bar->setRange(0, std::max(0, m_tops.last() - viewport()->height()));
    bar->setPageStep(viewport()->height());
}

int TQuesGridView::RowHeight(int row) const
{
    // Rows outside the table have height 0.
    return row >= 0 && row + 1 < m_tops.size() ? m_tops[row + 1] - m_tops[row] : 0;
}

int TQuesGridView::RowTop(int row) const
{
    // Converts the stored content y to viewport y by taking off the scroll value; rows outside the
    // table give 0.
    return row >= 0 && row < m_tops.size() ? m_tops[row] - verticalScrollBar()->value() : 0;
}

// Takes a viewport y and returns -1 above the content or at and below its end. upper_bound finds
// the first top greater than the content y, and the row before it holds y; e.g. tops {0, 18, 54,
// 72} with y 20 stop at 54 (index 2), giving row 1.
int TQuesGridView::RowAt(int y) const
{
    const int content = y + verticalScrollBar()->value();
    if (content < 0 || content >= m_tops.last())
        return -1;
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end(), content);
    return int(it - m_tops.begin()) - 1;
}

int TQuesGridView::ColumnAt(int x) const
{
    if (x < NumberWidth)
        return TQuesGrid::ColNumber;
    if (x < NumberWidth + TextWidth())
        return TQuesGrid::ColText;
    // Right of the text column: the modality column, or -1 when that column is hidden.
    return m_modalityWidth > 0 ? int(TQuesGrid::ColModality) : -1;
}

QRect TQuesGridView::CellRect(int row, int col) const
{
    const int top = RowTop(row);
    const int h = RowHeight(row);
    switch (col) {
    case TQuesGrid::ColNumber: return QRect(0, top, NumberWidth, h);
    case TQuesGrid::ColText: return QRect(NumberWidth, top, TextWidth(), h);
    case TQuesGrid::ColModality: return QRect(NumberWidth + TextWidth(), top, m_modalityWidth, h);
    default: return {};
    }
}

// Scrolls as little as needed: a row above the view lines its top up with the viewport's top, a
// row below it lines its bottom up with the viewport's bottom, and a row already in view does not
// move the bar.
void TQuesGridView::ensureVisible(int row)
{
    // Out-of-range rows, including -1, leave the scroll position alone.
    if (row < 0 || row + 1 >= m_tops.size())
        return;
    QScrollBar *bar = verticalScrollBar();
    // The first row of a section comes into view with its head.
    const int top = m_grid && m_grid->IsHead(row - 1) ? m_tops[row - 1] : m_tops[row];
    const int bottom = m_tops[row + 1];
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + viewport()->height())
        bar->setValue(bottom - viewport()->height());
}

void TQuesGridView::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    // A new width changes where texts wrap, so all row heights are measured again.
    recomputeHeights();
    // A grid filled before its window was laid out shows its current row whole.
    if (m_grid)
        ensureVisible(m_grid->Row());
}

// Painting reads the scroll value through RowTop, so a full repaint replaces pixel scrolling; the
// editor is moved so it stays on its cell.
void TQuesGridView::scrollContentsBy(int, int)
{
    placeEditor();
    viewport()->update();
}

// ---- painting ----

void TQuesGridView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const QPalette pal = palette();
    const QColor fixed = pal.color(QPalette::Button);
    const QColor base = pal.color(QPalette::Base);
    p.fillRect(viewport()->rect(), base);
    if (!m_grid)
        return;
    // RowAt gives -1 when there are no rows or the view is scrolled past the content; painting
    // then starts at row 0.
    const int first = std::max(0, RowAt(0));
    const bool focused = hasFocus();
    const QColor lines(192, 192, 192);
    for (int r = first; r < m_grid->RowCount(); ++r) {
        const int top = RowTop(r);
        if (top > viewport()->height())
            break;
        const bool head = m_grid->IsHead(r);
        for (const int col : {int(TQuesGrid::ColNumber), int(TQuesGrid::ColText), int(TQuesGrid::ColModality)}) {
            const QRect cell = CellRect(r, col);
            if (cell.width() <= 0)
                continue;
            // Heads and the number column use the button colour, as fixed cells.
            const bool onFixed = head || col == TQuesGrid::ColNumber;
            // Heads are never highlighted, even when they are the grid's current row.
            const bool selected = !head && r == m_grid->Row() && col == m_grid->Col();
            QColor back = onFixed ? fixed : base;
            QColor ink = pal.color(QPalette::Text);
            if (selected) {
                back = pal.color(QPalette::Highlight);
                ink = pal.color(QPalette::HighlightedText);
            }
            p.fillRect(cell, back);
            p.setPen(lines);
            p.drawLine(cell.topRight(), cell.bottomRight());
            p.drawLine(cell.bottomLeft(), cell.bottomRight());
            QString text = m_grid->Cell(col, r);
            // "*" marks a head; it is drawn in the fixed colour, so it does not show.
            if (text == TQuesGrid::HeadMark())
                continue;
            QFont f = font();
            if (head) {
                f.setBold(true);
                // The head's code sets its style: "1" underlined, "2" italic and indented 2
                // spaces, "3" not bold and indented 4, "4" not bold, italic, one point smaller and
                // indented 8.
                if (col == TQuesGrid::ColText) {
                    const QString code = m_grid->Cell(TQuesGrid::ColCode, r);
                    if (code == QLatin1String("1")) {
                        f.setUnderline(true);
                    } else if (code == QLatin1String("2")) {
                        f.setItalic(true);
                        text.prepend(QString(2, u' '));
                    } else if (code == QLatin1String("3")) {
                        f.setBold(false);
                        text.prepend(QString(4, u' '));
                    } else if (code == QLatin1String("4")) {
                        f.setBold(false);
                        f.setItalic(true);
                        // pointSizeF is -1 for a font sized in pixels, so only point sizes above 1
                        // are made smaller.
                        if (f.pointSizeF() > 1)
                            f.setPointSizeF(f.pointSizeF() - 1);
                        text.prepend(QString(8, u' '));
                    }
                }
            }
            p.setFont(f);
            p.setPen(ink);
            QRect inner = cell.adjusted(1, 1, -1, -1);
            // Only symptom rows carry the box; the text's rectangle is narrowed by BoxSize so the
            // text does not run under it.
            if (m_boxMode != BoxNone && !head && col == TQuesGrid::ColText) {
                inner.setRight(inner.right() - BoxSize);
                const QString code = m_grid->Cell(TQuesGrid::ColCode, r);
                const QRect box(cell.right() - BoxSize, cell.top() + 1, BoxSize - 1, std::min(BoxSize, cell.height() - 2));
                // The box has its own pen and font; the cell's text keeps the row's.
                p.save();
                // In the state mode a state with no valid colour draws no box; in the code mode an
                // empty code draws none.
                if (m_boxMode == BoxState) {
                    const QColor c = FollowUp::StateColour(FollowUp::StateOf(code));
                    if (c.isValid()) {
                        p.fillRect(box, c);
                        p.setPen(Qt::black);
                        p.drawRect(box.adjusted(0, 0, -1, -1));
                    }
                } else if (!code.isEmpty()) {
                    p.fillRect(box, Qt::white);
                    QFont cf = font();
                    cf.setBold(true);
                    cf.setPointSize(8);
                    p.setFont(cf);
                    p.setPen(Qt::red);
                    p.drawText(box, Qt::AlignCenter, code);
                }
                p.restore();
            }
            // Fixed cells show one line centred vertically; other cells wrap from the top,
            // matching the height heightOf measured.
            if (onFixed)
                p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, part(text, DrawnChars));
            else
                p.drawText(inner, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, part(text, DrawnChars));
            // The focus frame marks the current cell only while the view itself has focus.
            if (selected && focused) {
                QStyleOptionFocusRect o;
                o.initFrom(this);
                o.rect = cell.adjusted(1, 1, -2, -2);
                o.backgroundColor = back;
                style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
            }
        }
    }
}

// ---- keys and mouse ----

void TQuesGridView::keyPressEvent(QKeyEvent *e)
{
    if (!m_grid) {
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    const int row = m_grid->Row();
    const int col = m_grid->Col();
    // The result of the flag test converts to true whenever Ctrl is held.
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Down:
        // NextSymptomRow and PrevSymptomRow skip heads; a result of -1 at either end leaves the
        // selection where it is.
        if (const int next = m_grid->NextSymptomRow(row); next >= 0)
            m_grid->Select(next);
        return;
    case Qt::Key_Up:
        if (const int prev = m_grid->PrevSymptomRow(row); prev >= 0)
            m_grid->Select(prev);
        return;
    case Qt::Key_Left:
        if (col == TQuesGrid::ColModality)
            m_grid->Select(row, TQuesGrid::ColText);
        return;
    case Qt::Key_Right:
        if (col == TQuesGrid::ColText && m_modalityWidth > 0)
            m_grid->Select(row, TQuesGrid::ColModality);
        return;
    // Home and End without Ctrl are consumed without moving.
    case Qt::Key_Home:
        if (ctrl)
            m_grid->Select(m_grid->FirstSymptomRow());
        return;
    case Qt::Key_End:
        if (ctrl)
            m_grid->Select(m_grid->LastSymptomRow());
        return;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: {
        // Ctrl+PageUp/PageDown go to the base class unhandled.
        if (ctrl)
            break;
        const bool down = e->key() == Qt::Key_PageDown;
        // Aims one viewport height below or above the current row's top, clamped into the
        // viewport; e.g. current top 40, viewport height 300, PageDown: y 340 is clamped to 299
        // and the row under it there (before scrolling) is the target.
        const int y = RowTop(std::max(row, 0)) + (down ? viewport()->height() : -viewport()->height());
        int target = RowAt(std::clamp(y, 0, std::max(0, viewport()->height() - 1)));
        if (target < 0)
            target = down ? m_grid->LastSymptomRow() : m_grid->FirstSymptomRow();
        // A head as target is replaced by the nearest symptom row in the direction of travel; if
        // none is found, by the last or first symptom row.
        if (m_grid->IsHead(target))
            target = down ? m_grid->NextSymptomRow(target) : m_grid->PrevSymptomRow(target);
        if (target < 0)
            target = down ? m_grid->LastSymptomRow() : m_grid->FirstSymptomRow();
        // The view scrolls by a full page, and only then is the target selected.
        if (down)
            verticalScrollBar()->setValue(verticalScrollBar()->value() + viewport()->height());
        else
            verticalScrollBar()->setValue(verticalScrollBar()->value() - viewport()->height());
        m_grid->Select(target);
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        // Without the window's actions (the reception's read-only grid) these edit nothing.
        if (!IsReadOnly())
            EditCurrent();
        return;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void TQuesGridView::mousePressEvent(QMouseEvent *e)
{
    // Any button takes the focus, but only a left click selects a cell.
    setFocus(Qt::MouseFocusReason);
    if (!m_grid || e->button() != Qt::LeftButton)
        return;
    const int row = RowAt(e->position().toPoint().y());
    const int col = ColumnAt(e->position().toPoint().x());
    if (m_grid->CanSelect(row, col))
        m_grid->Select(row, col);
    // The click zone (20 pixels) is wider than the 16-pixel box, so a click just left of the box
    // still emits BoxClicked.
    if (m_boxMode != BoxNone && col == TQuesGrid::ColText && m_grid->CanSelect(row, col) &&
        e->position().toPoint().x() >= CellRect(row, col).right() - BoxClickZone)
        emit BoxClicked(row);
    m_pressPos = e->position().toPoint();
    // A press can start a drag only while dragging is enabled and the pressed cell is selectable
    // and not empty; -1 marks no drag candidate.
    m_pressRow = m_dragEnabled && m_grid->CanSelect(row, col) && !m_grid->Cell(col, row).isEmpty() ? row : -1;
}

void TQuesGridView::mouseMoveEvent(QMouseEvent *e)
{
    // A drag starts only once the left button is held and the pointer has moved the system drag
    // distance from the press.
    if (m_pressRow < 0 || !(e->buttons() & Qt::LeftButton)
        || (e->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    auto *mime = new QMimeData;
    // The row travels as its number; the drop finds the source grid through the drag's source.
    mime->setData(RowMimeType(), QByteArray::number(m_pressRow));
    mime->setText(m_grid->Cell(TQuesGrid::ColText, m_pressRow));
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // Cleared before the drag runs, so one press starts at most one drag.
    m_pressRow = -1;
    // A copy: the source grid keeps its row.
    drag->exec(Qt::CopyAction);
}

QString TQuesGridView::RowMimeType()
{
    return QStringLiteral("application/x-ruzuzavidev-ques-row");
}

bool TQuesGridView::DropRow(const TQuesGridView *source, int sourceRow, const QPoint &pos)
{
    // Refuses a drop from this same view, from a view with no grid, or onto a read-only grid.
    if (!m_grid || !source || source == this || !source->Grid() || IsReadOnly())
        return false;
    const int row = RowAt(pos.y());
    if (row < 0)
        return false;
    CommitEdit();
    // CopyRowBetweenGrids reports failure with a negative result.
    const bool dropped = m_grid->CopyRowBetweenGrids(*source->Grid(), sourceRow, row) >= 0;
    done(dropped);
    return dropped;
}

bool TQuesGridView::DropText(const QString &text, const QPoint &pos)
{
    if (!m_grid || IsReadOnly())
        return false;
    CommitEdit();
    // RowAt and ColumnAt may give -1 here; DropListItem decides what such a place accepts.
    const bool dropped = m_grid->DropListItem(text, RowAt(pos.y()), ColumnAt(pos.x()));
    done(dropped);
    return dropped;
}

void TQuesGridView::dragEnterEvent(QDragEnterEvent *e)
{
    // qobject_cast gives null for a source that is not a TQuesGridView, including drags from other
    // widgets and from outside the program.
    const auto *source = qobject_cast<TQuesGridView *>(e->source());
    // Accepts a row only from another grid view carrying the row format, and plain text only from
    // a source that is not a grid view.
    if (!IsReadOnly() && ((source && source != this && e->mimeData()->hasFormat(RowMimeType()))
                          || (!source && e->mimeData()->hasText())))
        e->acceptProposedAction();
}

void TQuesGridView::dragMoveEvent(QDragMoveEvent *e)
{
    // The filter is in dragEnterEvent, which must accept the drag first, so every position is
    // accepted here.
    e->acceptProposedAction();
}

void TQuesGridView::dropEvent(QDropEvent *e)
{
    const QPoint pos = e->position().toPoint();  // the viewport's, as every mouse position here
    if (const auto *source = qobject_cast<TQuesGridView *>(e->source())) {
        bool ok = false;
        // The row number is read back from the bytes mouseMoveEvent stored; if they do not parse,
        // the drop is refused.
        const int row = e->mimeData()->data(RowMimeType()).toInt(&ok);
        if (ok && DropRow(source, row, pos))
            e->acceptProposedAction();
        // A drop from a grid view never falls back to its text.
        return;
    }
    if (e->mimeData()->hasText() && DropText(e->mimeData()->text(), pos))
        e->acceptProposedAction();
}

void TQuesGridView::mouseReleaseEvent(QMouseEvent *e)
{
    // The pop-up menu opens on the right button's release, only on an editable grid that has a
    // menu.
    if (!m_grid || e->button() != Qt::RightButton || IsReadOnly() || !m_menu)
        return;
    const int row = RowAt(e->position().toPoint().y());
    const int col = ColumnAt(e->position().toPoint().x());
    if (!m_grid->CanSelect(row, col))
        return;
    // The cell under the pointer becomes current first, so the menu's commands act on it.
    m_grid->Select(row, col);
    m_menu->popup(viewport()->mapToGlobal(e->position().toPoint()));
}

void TQuesGridView::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (!m_grid || e->button() != Qt::LeftButton || IsReadOnly())
        return;
    const int row = RowAt(e->position().toPoint().y());
    const int col = ColumnAt(e->position().toPoint().x());
    // Select returns true only for a cell it made current, and the editor then opens on that
    // column.
    if (m_grid->Select(row, col))
        openEditor(col);
}

QString TQuesGridView::HintAt(const QPoint &pos) const
{
    if (!m_grid)
        return {};
    const int row = RowAt(pos.y());
    if (row < 0)
        return {};
    // Every column but the modality, including the number column and -1, gives the text cell's
    // hint.
    const int col = ColumnAt(pos.x()) == TQuesGrid::ColModality ? int(TQuesGrid::ColModality) : int(TQuesGrid::ColText);
    if (col == TQuesGrid::ColModality && m_grid->IsHead(row))
        return {};
    // Over the state box: the state's name.
    if (m_boxMode == BoxState && col == TQuesGrid::ColText && !m_grid->IsHead(row)
        && pos.x() > CellRect(row, col).right() - BoxSize)
        return FollowUp::StateName(FollowUp::StateOf(m_grid->Cell(TQuesGrid::ColCode, row)));
    return StripMarkup(part(m_grid->Cell(col, row), HintChars));
}

// Tooltips are handled here and consumed; a blank hint hides any tooltip still showing.
bool TQuesGridView::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const QString hint = HintAt(help->pos());
        if (hint.trimmed().isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

// ---- in-place editing ----

void TQuesGridView::openEditor(int col)
{
    if (!m_grid || IsReadOnly() || !m_grid->CanSelect(m_grid->Row(), col))
        return;
    // An edit pending in another cell is written before the new one opens.
    CommitEdit();
    m_grid->Select(m_grid->Row(), col);
    // One editor, a child of the viewport, is made on first use and reused after that.
    if (!m_editor) {
        m_editor = new TQuesCellEditor(viewport());
        connect(m_editor, &TQuesCellEditor::Commit, this, &TQuesGridView::CommitEdit);
        connect(m_editor, &TQuesCellEditor::Cancel, this, &TQuesGridView::CancelEdit);
    }
    m_editRow = m_grid->Row();
    m_editCol = col;
    m_editor->setFont(font());
    m_editor->setPlainText(m_grid->Cell(col, m_editRow));
    // The caret starts at the end of the text.
    m_editor->moveCursor(QTextCursor::End);
    placeEditor();
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
}

void TQuesGridView::placeEditor()
{
    // Returns without an editor, an edited row or a grid, so the many geometry paths can call it
    // at any time.
    if (!m_editor || m_editRow < 0 || !m_grid)
        return;
    const QRect cell = CellRect(m_editRow, m_editCol);
    // At least three lines high, so that a long text can be read while typing.
    m_editor->setGeometry(cell.x(), cell.y(), cell.width(), std::max(cell.height(), 3 * DefaultRowHeight + 6));
}

void TQuesGridView::CommitEdit()
{
    // m_committing turns away a nested call made while this one runs.
    if (!IsEditing() || m_committing)
        return;
    m_committing = true;
    const QString text = m_editor->toPlainText();
    m_editor->hide();
    const int row = m_editRow;
    // Cleared before the grid write, so the grid's change signals, which reach placeEditor through
    // recomputeRow, find no edit to place.
    m_editRow = -1;
    const bool changed = m_grid && m_grid->SetEditedText(row, m_editCol, text);
    m_committing = false;
    // The focus goes back from the hidden editor to the grid.
    setFocus(Qt::OtherFocusReason);
    done(changed);
}

void TQuesGridView::CancelEdit()
{
    // The typed text is thrown away; the grid is not touched and no CommandDone is emitted.
    if (!IsEditing())
        return;
    m_committing = true;
    m_editor->hide();
    m_editRow = -1;
    m_committing = false;
    setFocus(Qt::OtherFocusReason);
}

void TQuesGridView::done(bool changed)
{
    // Repaints in every case; CommandDone goes out only for a real change.
    viewport()->update();
    if (changed)
        emit CommandDone();
}

// ---- commands ----

void TQuesGridView::InsertRow()
{
    CommitEdit();
    // Without a grid the command reports no change.
    done(m_grid && m_grid->InsertRow());
}

void TQuesGridView::EditText()
{
    openEditor(TQuesGrid::ColText);
}

void TQuesGridView::EditModality()
{
    // Does nothing while the modality column is hidden.
    if (m_modalityWidth > 0)
        openEditor(TQuesGrid::ColModality);
}

void TQuesGridView::EditCurrent()
{
    if (m_grid)
        openEditor(m_grid->Col());
}

void TQuesGridView::ClearCell()
{
    CommitEdit();
    done(m_grid && m_grid->ClearCell());
}

void TQuesGridView::DeleteRow()
{
    CommitEdit();
    done(m_grid && m_grid->DeleteRow());
}

void TQuesGridView::CopyCell()
{
    CommitEdit();
    if (m_grid)
        QApplication::clipboard()->setText(m_grid->CopyCell());
}

void TQuesGridView::PasteCell()
{
    CommitEdit();
    if (!m_grid)
        return;
    // Anything but text pastes as an empty text.
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    done(m_grid->PasteCell(mime && mime->hasText() ? mime->text() : QString()));
}

void TQuesGridView::Search()
{
    CommitEdit();
    if (!m_grid)
        return;
    // The search dialog runs modally on the grid; the focus comes back to the view afterwards.
    TFormQuesSearch dialog(m_grid, this);
    dialog.PlaceNear(this);
    dialog.exec();
    setFocus(Qt::OtherFocusReason);
}

void TQuesGridView::MoveUp()
{
    CommitEdit();
    done(m_grid && m_grid->MoveRowUp());
}

void TQuesGridView::MoveDown()
{
    CommitEdit();
    done(m_grid && m_grid->MoveRowDown());
}
