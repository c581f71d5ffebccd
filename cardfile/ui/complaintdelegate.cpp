/*
 * Limits how much of a cell's text is painted and measured, and lets the complaint editor take
 * text of any length.
 */
#include "complaintdelegate.h"

#include <QLineEdit>

#include <limits>

namespace {
// Far more than a cell of any width shows.
constexpr qsizetype ShownCharacters = 2000;
} // namespace

QWidget *TComplaintDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Only a line editor gets its limit raised; any other editor is returned as made.
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setMaxLength(std::numeric_limits<int>::max());
    return editor;
}

void TShortTextDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Only the displayed copy in option is cut, to 2000 characters plus an ellipsis; the model
    // keeps the whole text.
    if (option->text.size() > ShownCharacters) {
        option->text.truncate(ShownCharacters);
        option->text += QChar(0x2026);
    }
}
