/*
 * Builds message-box-like dialogs out of widgets the caller made. One helper gives a bold, wrapped
 * plain-text name label; the other places a style icon beside the stacked lines, with a
 * right-aligned button row below, and fixes the dialog to that layout.
 */
#include "messagelayout.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QLabel *NewBoldNameLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(name, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setMinimumWidth(260);
    return label;
}

void LayOutMessageDialog(QDialog *dialog, QStyle::StandardPixmap icon, const QList<QWidget *> &lines,
                         const QList<QPushButton *> &buttons)
{
    auto *iconLabel = new QLabel(dialog);
    QStyle *style = dialog->style();
    // The icon is rendered at the style's message-box icon size, so it matches the standard
    // message boxes.
    const int side = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, dialog);
    iconLabel->setPixmap(style->standardIcon(icon, nullptr, dialog).pixmap(side, side));

    auto *texts = new QVBoxLayout;
    for (QWidget *line : lines)
        texts->addWidget(line);
    auto *top = new QHBoxLayout;
    top->addWidget(iconLabel, 0, Qt::AlignTop);
    top->addSpacing(8);
    // Stretch 1 gives any extra width to the text column while the icon keeps its size.
    top->addLayout(texts, 1);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    for (QPushButton *button : buttons)
        buttonRow->addWidget(button);
    auto *layout = new QVBoxLayout(dialog);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(buttonRow);
    // SetFixedSize pins the dialog to the layout's size hint, so it cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
