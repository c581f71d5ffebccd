/*
 * The check lists of the analysis pages and their painter. TAnalysisList builds each item in one
 * step (flags, check state, header flag, tooltip without markup) and turns mouse and key input
 * into row signals that carry the x offset inside the row, so the owning window decides what a
 * click changes. TAnalysisListDelegate paints every row according to the list's layout:
 * background, check box, pictures from DrawAnalysisPicture and DrawCrossPicture at the fixed strip
 * places, then the text, with markup in some layouts. The window hit-tests those x offsets against
 * the same constants the delegate paints at (CheckWidth, PictureA, PictureB, PictureSize,
 * CrossZone), so both sides must change together.
 */
#include "analysislist.h"

#include "common/model/markup.h"
#include "common/ui/markupdelegate.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The focus frame of the current row, drawn over a selected row after its text.
void drawFocusFrame(QPainter *painter, const QStyleOptionViewItem &option, const QRect &r, const QColor &background,
                    const QWidget *list)
{
    // Copying the item's option through the base assignment gives the frame the row's state,
    // palette and direction. The background colour lets the style pick a frame colour that shows
    // on the highlight.
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(option);
    focus.rect = r;
    focus.backgroundColor = background;
    list->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, list);
}

// A 13 by 13 box 2 px from the row's left edge, centred vertically: for a row 18 px high its top
// is row.top() + 2. It ends at x 15, inside CheckWidth (17), which the window treats as the tick
// zone.
QRect checkRect(const QRect &row)
{
    return QRect(row.left() + 2, row.top() + (row.height() - 13) / 2, 13, 13);
}

} // namespace

// ---- pictures

void DrawAnalysisPicture(QPainter *painter, const QRect &rect, int set, int index)
{
    // Pen, brush and font are all changed below; save and restore, including on the early return,
    // leave the caller's painter as it was.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so antialiased edges stay inside rect.
    const QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    // Zero or negative, such as the -1 of PictureARole meaning none, draws only a dotted circle.
    if (index <= 0) {
        // Nothing set: a faint place to click.
        painter->setPen(QPen(QColor(190, 190, 190), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(r.adjusted(2, 2, -2, -2));
        painter->restore();
        return;
    }
    QString letter;
    QColor colour;
    switch (set) {
    case 1: {
        // The symptom class: particular, general, mental.
        static const QColor colours[] = {QColor(0, 140, 60), QColor(0, 90, 200), QColor(200, 0, 0)};
        static const char16_t *const letters[] = {u"Ч", u"О", u"П"};
        // Out-of-range indexes clamp to the nearest entry: 5 becomes 3 and draws the red letter.
        const int i = qBound(1, index, 3) - 1;
        colour = colours[i];
        letter = QString::fromUtf16(letters[i]);
        break;
    }
    case 4:
        // The grade of a result: a number on a blue square.
        colour = QColor(40, 90, 170);
        // The grade number is clamped to 1..3, so 7 shows as "3".
        letter = QString::number(qBound(1, index, 3));
        break;
    case 2:
        // The mark: a number on an amber disc.
        colour = QColor(210, 130, 0);
        // The mark shows its own number, clamped to 1..8.
        letter = QString::number(qBound(1, index, 8));
        break;
    // Set 3 and any set number not handled above land here; index 3 clamps to 2 and draws the
    // second letter.
    default: {
        // The grade in a complex: pathogenetic, physiological.
        static const QColor colours[] = {QColor(150, 60, 160), QColor(0, 130, 130)};
        static const char16_t *const letters[] = {u"П", u"Ф"};
        const int i = qBound(1, index, 2) - 1;
        colour = colours[i];
        letter = QString::fromUtf16(letters[i]);
        break;
    }
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    // Only the mark is drawn as a disc; every other set is a square with corners of radius 3.
    if (set == 2)
        painter->drawEllipse(r);
    else
        painter->drawRoundedRect(r, 3, 3);
    QFont f = painter->font();
    f.setBold(true);
    // The letter follows the picture's height: a 14 px picture gets 10 px text, never less than 8
    // px.
    f.setPixelSize(qMax(8, rect.height() - 4));
    painter->setFont(f);
    painter->setPen(Qt::white);
    painter->drawText(rect, Qt::AlignCenter, letter);
    painter->restore();
}

void DrawCrossPicture(QPainter *painter, const QRect &rect, bool set)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A set cross is thick and black, an empty one thin and grey.
    painter->setPen(QPen(set ? QColor(0, 0, 0) : QColor(170, 170, 170), set ? 2.5 : 1.5));
    // Inset 2 px on each side: a 16 by 16 rect gives a 12 by 12 cross.
    const QRectF r = QRectF(rect).adjusted(2, 2, -2, -2);
    painter->drawLine(r.topLeft(), r.bottomRight());
    painter->drawLine(r.topRight(), r.bottomLeft());
    painter->restore();
}

// ---- the list

TAnalysisList::TAnalysisList(Layout layout, QWidget *parent) : QListWidget(parent), m_layout(layout)
{
    // The delegate both sizes and paints the rows, and ignores editor events, so clicks reach the
    // window only through this class's signals.
    setItemDelegate(new TAnalysisListDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are never edited in place by the view.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The result lists can hold thousands of rows of one height: with uniform
    // sizes a changed row does not make the view measure every row again;
    // the width comes from the widest row added (see the delegate).
    setUniformItemSizes(layout != LayoutMateria && layout != LayoutTitled);
    setWordWrap(false);
    // Wrapped descriptions take their height from the width.
    if (layout == LayoutTitled)
        setResizeMode(QListView::Adjust);
}

QListWidgetItem *TAnalysisList::AddTitledRow(const QString &title, const QString &description)
{
    // A titled row is never a header and never has a check box.
    QListWidgetItem *item = AddRow(title, false, false, false);
    item->setData(DescriptionRole, description);
    // The tooltip repeats the title alone when there is no description.
    item->setToolTip(description.isEmpty() ? title : title + QStringLiteral(": ") + description);
    return item;
}

QListWidgetItem *TAnalysisList::AddRow(const QString &text, bool header, bool checkable, bool checked)
{
    // Appending is inserting at the current count.
    return InsertRow(count(), text, header, checkable, checked);
}

QListWidgetItem *TAnalysisList::InsertRow(int at, const QString &text, bool header, bool checkable, bool checked)
{
    // Filled before it joins the list: one insertion, no change signals.
    auto *item = new QListWidgetItem(text);
    // Only item rows that are not headers can be dragged.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_layout == LayoutItems && !header)
        flags |= Qt::ItemIsDragEnabled;
    // A header never gets a check box even when checkable is asked for; its check state stays
    // unset, so IsChecked reports false for it.
    if (checkable && !header) {
        flags |= Qt::ItemIsUserCheckable;
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    item->setFlags(flags);
    // Read by the delegate (no pictures for headers) and by IsHeader.
    item->setData(HeaderRole, header);
    item->setToolTip(StripMarkup(text));
    // The width is measured in bold because the active kind's list draws bold, so activating a
    // list never makes rows wider than measured. The 60 px leave room for the check box and
    // picture strip, whose mark ends at 34 + 14 + 4 = 52. m_widest only grows: removing rows never
    // narrows it.
    if (m_layout == LayoutGrouped || m_layout == LayoutGraded) {
        QFont f = font();
        f.setBold(true); // the active kind's list is drawn bold
        m_widest = qMax(m_widest, MarkupItemWidth(text, f) + 60);
    }
    // The item is inserted only once fully filled, so no change signals fire for its fields.
    insertItem(at, item);
    return item;
}

void TAnalysisList::SetChecked(int row, bool checked)
{
    // Rows out of range and rows without a check box are ignored.
    if (QListWidgetItem *i = item(row); i && (i->flags() & Qt::ItemIsUserCheckable))
        i->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool TAnalysisList::IsChecked(int row) const
{
    const QListWidgetItem *i = item(row);
    // False for rows out of range, headers and rows without a check box.
    return i && (i->flags() & Qt::ItemIsUserCheckable) && i->checkState() == Qt::Checked;
}

bool TAnalysisList::IsHeader(int row) const
{
    const QListWidgetItem *i = item(row);
    return i && i->data(HeaderRole).toBool();
}

QString TAnalysisList::PlainText(int row) const
{
    const QListWidgetItem *i = item(row);
    return i ? StripMarkup(i->text()) : QString();
}

void TAnalysisList::SetActive(bool active)
{
    // The whole list's font turns bold; the delegate paints with option.font, so every row
    // follows.
    QFont f = font();
    f.setBold(active);
    setFont(f);
}

void TAnalysisList::SetTextDrag(bool enabled)
{
    // Rows can be dragged out; nothing can be dropped in.
    setDragEnabled(enabled);
    setDragDropMode(enabled ? QAbstractItemView::DragOnly : QAbstractItemView::NoDragDrop);
}

QStringList TAnalysisList::mimeTypes() const
{
    return {QStringLiteral("text/plain")};
}

QMimeData *TAnalysisList::mimeData(const QList<QListWidgetItem *> &items) const
{
    if (items.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    // Single selection makes the first item the dragged one; its stored name wins over the shown
    // text, so a modality row drags its item name rather than its display text.
    const QString name = items.first()->data(NameRole).toString();
    data->setText(name.isEmpty() ? StripMarkup(items.first()->text()) : name);
    return data;
}

void TAnalysisList::mousePressEvent(QMouseEvent *e)
{
    // The base class handles the press first, so selection is updated before the signal. x is
    // measured from the row's visual left edge, the same origin the delegate paints its strip
    // from.
    QListWidget::mousePressEvent(e);
    const QModelIndex index = indexAt(e->position().toPoint());
    if (!index.isValid())
        return;
    const int x = e->position().toPoint().x() - visualRect(index).left();
    if (e->button() == Qt::LeftButton)
        emit RowClicked(index.row(), x);
    else if (e->button() == Qt::RightButton) {
        // A right click makes the row current explicitly before signalling, so handlers can rely
        // on currentRow().
        setCurrentRow(index.row());
        emit RowRightClicked(index.row());
    }
}

void TAnalysisList::mouseDoubleClickEvent(QMouseEvent *e)
{
    const QModelIndex index = indexAt(e->position().toPoint());
    // A left double click on a row is consumed here and never reaches the base handler; other
    // buttons and clicks outside rows go to it.
    if (index.isValid() && e->button() == Qt::LeftButton)
        emit RowDoubleClicked(index.row(), e->position().toPoint().x() - visualRect(index).left());
    else
        QListWidget::mouseDoubleClickEvent(e);
}

void TAnalysisList::keyPressEvent(QKeyEvent *e)
{
    // The space bar acts as a left click at x 0, which lies inside CheckWidth, so owners treat it
    // as toggling the tick.
    if (e->key() == Qt::Key_Space && e->modifiers() == Qt::NoModifier) {
        if (currentRow() >= 0)
            emit RowClicked(currentRow(), 0);
        return;
    }
    // Copy takes the row's plain text and skips the base class's own handling.
    if (e->matches(QKeySequence::Copy)) {
        // The focused item's text without markup.
        if (currentRow() >= 0)
            QApplication::clipboard()->setText(PlainText(currentRow()));
        return;
    }
    // RowKeyed fires only when the key actually moved the current row.
    const int before = currentRow();
    QListWidget::keyPressEvent(e);
    if (currentRow() != before && currentRow() >= 0)
        emit RowKeyed(currentRow());
}

// ---- painting

TAnalysisListDelegate::TAnalysisListDelegate(TAnalysisList *list) : QStyledItemDelegate(list), m_list(list) {}

QFont TAnalysisListDelegate::descriptionFont(const QFont &font)
{
    // Fonts set in points lose two points (10 becomes 8); fonts set in pixels have pointSizeF of
    // -1 and lose two pixels instead. Fonts of 4 or less are left unchanged.
    QFont f = font;
    if (f.pointSizeF() > 4)
        f.setPointSizeF(f.pointSizeF() - 2);
    else if (f.pixelSize() > 4)
        f.setPixelSize(f.pixelSize() - 2);
    return f;
}

int TAnalysisListDelegate::textWidth() const
{
    // The viewport width less an 8 px margin, never below 40, so wrapped descriptions follow the
    // list's width.
    return qMax(40, m_list->viewport()->width() - 8);
}

QSize TAnalysisListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Height of a titled row: one bold title line plus the description wrapped at textWidth() - 8
    // (the 4 px insets the painter uses on each side) plus 6. The 100000 px box leaves the wrapped
    // height unlimited.
    if (m_list->RowLayout() == TAnalysisList::LayoutTitled) {
        QFont bold = option.font;
        bold.setBold(true);
        const int title = QFontMetrics(bold).height();
        const QString description = index.data(TAnalysisList::DescriptionRole).toString();
        const int below = description.isEmpty() ? 0
                                                : QFontMetrics(descriptionFont(option.font))
                                                      .boundingRect(QRect(0, 0, textWidth() - 8, 100000),
                                                                    Qt::TextWordWrap, description)
                                                      .height();
        return QSize(textWidth(), title + below + 6);
    }
    const QFontMetrics fm(option.font);
    // At least PictureSize + 4 = 18 px, so pictures fit even under a small font.
    const int h = qMax(fm.height() + 4, TAnalysisList::PictureSize + 4);
    // Grouped and graded rows share one width, the widest measured at insertion (at least 60),
    // which agrees with the uniform item sizes those lists use.
    if (m_list->RowLayout() == TAnalysisList::LayoutGrouped || m_list->RowLayout() == TAnalysisList::LayoutGraded)
        return QSize(qMax(m_list->Widest(), 60), h);
    // Other layouts measure each row's own markup text plus the same 60 px strip.
    const int w = MarkupItemWidth(index.data().toString(), option.font) + 60;
    return QSize(w, h);
}

void TAnalysisListDelegate::paintTitled(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette &pal = option.palette;
    painter->save();
    // A titled row has no check box or pictures: only a background, the elided bold title and the
    // wrapped description starting 1 px under it.
    painter->fillRect(r, selected ? pal.highlight() : pal.base());
    painter->setPen(selected ? pal.highlightedText().color() : pal.text().color());
    QFont bold = option.font;
    bold.setBold(true);
    const int titleHeight = QFontMetrics(bold).height();
    const QRect text = r.adjusted(4, 2, -4, -2);
    painter->setFont(bold);
    painter->drawText(QRect(text.left(), text.top(), text.width(), titleHeight),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetrics(bold).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    painter->setFont(descriptionFont(option.font));
    painter->drawText(text.adjusted(0, titleHeight + 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                      index.data(TAnalysisList::DescriptionRole).toString());
    // A thin line between the functions.
    painter->setPen(pal.mid().color());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
    // The focus frame is drawn after restore, over everything, and only on a row that is both
    // focused and selected.
    if ((option.state & QStyle::State_HasFocus) && selected)
        drawFocusFrame(painter, option, r, pal.highlight().color(), m_list);
}

void TAnalysisListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Titled rows use their own painter and skip everything below.
    if (m_list->RowLayout() == TAnalysisList::LayoutTitled) {
        paintTitled(painter, option, index);
        return;
    }
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const bool header = index.data(TAnalysisList::HeaderRole).toBool();
    const bool group = index.data(TAnalysisList::GroupRole).toBool();
    const QPalette &pal = option.palette;

    // Background precedence: a group row takes the button colour, otherwise a set BackgroundRole
    // brush such as a modality code colour, and selection's highlight overrides both.
    QBrush background = pal.base();
    const QVariant bg = index.data(Qt::BackgroundRole);
    if (group)
        background = pal.button();
    else if (bg.canConvert<QBrush>() && bg.value<QBrush>().style() != Qt::NoBrush)
        background = bg.value<QBrush>();
    painter->fillRect(r, selected ? pal.highlight() : background);
    QColor textColour = selected ? pal.highlightedText().color() : pal.text().color();
    // Any row with a BackgroundRole value gets black text when not selected.
    if (!selected && bg.isValid())
        textColour = Qt::black; // the colour codes' backgrounds are light

    // Without a check box the text starts 2 px in; with one it starts at PictureA, unless the
    // layout moves it further.
    int x = r.left() + 2;
    const Qt::ItemFlags flags = index.flags();
    if (flags & Qt::ItemIsUserCheckable) {
        QStyleOptionViewItem check(option);
        check.rect = checkRect(r);
        // The focus flag is removed so the style does not frame the check box itself.
        check.state = option.state & ~QStyle::State_HasFocus;
        check.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        check.features |= QStyleOptionViewItem::HasCheckIndicator;
        QStyle *style = m_list->style();
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, m_list);
        x = r.left() + TAnalysisList::PictureA;
    }
    // Pictures are centred vertically in the row.
    const int picTop = r.top() + (r.height() - TAnalysisList::PictureSize) / 2;
    switch (m_list->RowLayout()) {
    // Grouped rows: the class picture at 18, the mark at 34, the text from 34 + 14 + 4 = 52 px.
    case TAnalysisList::LayoutGrouped:
        if (!header) {
            DrawAnalysisPicture(painter,
                                QRect(r.left() + TAnalysisList::PictureA, picTop, TAnalysisList::PictureSize,
                                      TAnalysisList::PictureSize),
                                1, index.data(TAnalysisList::PictureARole).toInt());
            DrawAnalysisPicture(painter,
                                QRect(r.left() + TAnalysisList::PictureB, picTop, TAnalysisList::PictureSize,
                                      TAnalysisList::PictureSize),
                                2, index.data(TAnalysisList::PictureBRole).toInt());
            x = r.left() + TAnalysisList::PictureB + TAnalysisList::PictureSize + 4;
        }
        break;
    // A group row of a complex draws its 16 px cross centred in the right CrossZone: r.right() -
    // 50 + (49 - 16) / 2 puts it at r.right() - 34. A symptom row draws its grade at 18 and its
    // text from 36.
    case TAnalysisList::LayoutComplex:
        if (group) {
            DrawCrossPicture(
                painter,
                QRect(r.right() - 50 + (TAnalysisList::CrossZone - 16) / 2, r.top() + (r.height() - 16) / 2, 16, 16),
                index.data(TAnalysisList::CrossRole).toInt() > 0);
        } else {
            DrawAnalysisPicture(painter,
                                QRect(r.left() + TAnalysisList::PictureA, picTop, TAnalysisList::PictureSize,
                                      TAnalysisList::PictureSize),
                                3, index.data(TAnalysisList::PictureARole).toInt());
            x = r.left() + 36;
        }
        break;
    // Graded rows: the grade at 18, the text from 18 + 14 + 4 = 36 px.
    case TAnalysisList::LayoutGraded:
        if (!header) {
            DrawAnalysisPicture(painter,
                                QRect(r.left() + TAnalysisList::PictureA, picTop, TAnalysisList::PictureSize,
                                      TAnalysisList::PictureSize),
                                4, index.data(TAnalysisList::PictureARole).toInt());
            x = r.left() + TAnalysisList::PictureA + TAnalysisList::PictureSize + 4;
        }
        break;
    case TAnalysisList::LayoutMateria:
        // Materia rows shift their text by their own indent.
        x += index.data(TAnalysisList::IndentRole).toInt();
        break;
    case TAnalysisList::LayoutItems:
    case TAnalysisList::LayoutTitled:
        break;
    }
    // A row's foreground colour wins unless it is selected.
    const QVariant fg = index.data(Qt::ForegroundRole);
    if (!selected && fg.isValid() && fg.canConvert<QBrush>())
        textColour = fg.value<QBrush>().color();
    QFont font = option.font;
    if (group)
        font.setBold(true);
    const QFontMetrics fm(font);
    // One line high from x to the row's right edge, centred vertically.
    const QRect textRect(x, r.top() + (r.height() - fm.height()) / 2, r.right() - x, fm.height());
    painter->save();
    // The clip keeps long markup text from spilling into neighbouring rows.
    painter->setClipRect(r);
    // These three layouts carry markup and draw through DrawMarkupItem; the others draw plain
    // elided text in the row's font, bold for group rows.
    if (m_list->RowLayout() == TAnalysisList::LayoutGrouped || m_list->RowLayout() == TAnalysisList::LayoutGraded ||
        m_list->RowLayout() == TAnalysisList::LayoutMateria) {
        DrawMarkupItem(painter, textRect, index.data().toString(), font, textColour);
    } else {
        // Plain texts: the font of the list (bold for the active kind) or of the row.
        painter->setFont(font);
        painter->setPen(textColour);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          fm.elidedText(index.data().toString(), Qt::ElideRight, textRect.width()));
    }
    painter->restore();
    if ((option.state & QStyle::State_HasFocus) && selected)
        drawFocusFrame(painter, option, r, pal.highlight().color(), m_list);
}
