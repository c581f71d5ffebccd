/*
 * Small QTextEdit helpers that do nothing on a null edit. One appends a markup line through the
 * document-level AddMarkupLine; the others read or set the background of the cursor's characters.
 */
#include "richtextutil.h"

#include "common/model/markup.h"

#include <QTextEdit>

void AddMarkupLine(QTextEdit *edit, const QString &text)
{
    if (!edit)
        return;
    QTextCharFormat base;
    const QTextCharFormat current = edit->currentCharFormat();
    // The edit's current colour becomes the base only when it is not the markup red, so a new line
    // never starts red merely because the cursor's format is red.
    if (current.hasProperty(QTextFormat::ForegroundBrush) && current.foreground().color() != MarkupRed())
        base.setForeground(current.foreground());
    AddMarkupLine(edit->document(), text, base);
}

QColor GetSelectionBackColor(const QTextEdit *edit)
{
    if (!edit)
        return {};
    const QTextCharFormat fmt = edit->textCursor().charFormat();
    return fmt.hasProperty(QTextFormat::BackgroundBrush) ? fmt.background().color() : QColor();
}

void SetSelectionBackColor(QTextEdit *edit, const QColor &color)
{
    if (!edit)
        return;
    QTextCharFormat fmt;
    fmt.setBackground(color);
    QTextCursor cursor = edit->textCursor();
    // Merging changes only the background and leaves the characters' other formatting as it was.
    cursor.mergeCharFormat(fmt);
    edit->setTextCursor(cursor);
}
