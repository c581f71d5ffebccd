#pragma once

#include <QList>
#include <QStyle>

class QDialog;
class QLabel;
class QPushButton;
class QString;
class QWidget;

// A label that shows a name in bold as plain text, word-wrapped, at least
// 260 pixels wide: what a message dialog asks about.
QLabel *NewBoldNameLabel(const QString &name, QWidget *parent);

// Lays the dialog out as a message box: the style's icon at the top left, the
// lines of text beside it, the buttons under them on the right. The dialog
// keeps the size its contents ask for.
void LayOutMessageDialog(QDialog *dialog, QStyle::StandardPixmap icon, const QList<QWidget *> &lines,
                         const QList<QPushButton *> &buttons);
