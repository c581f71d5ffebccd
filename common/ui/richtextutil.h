#pragma once

#include <QColor>
#include <QString>

class QTextEdit;

// Appends a line with markup to a rich-text view, starting from the view's
// current text colour.
void AddMarkupLine(QTextEdit *edit, const QString &text);

// The background colour of the selected characters (invalid when they have none).
QColor GetSelectionBackColor(const QTextEdit *edit);
// Gives the selected characters that background colour.
void SetSelectionBackColor(QTextEdit *edit, const QColor &color);
