/*
 * Keeps the search field in upper case in two ways. keyPressEvent swaps a typed printable
 * character for its Windows-1251 upper case before QLineEdit sees it. The textEdited handler
 * catches pasted or composed text after the change.
 */
#include "uppercaseedit.h"

#include "common/model/cp1251.h"

#include <QKeyEvent>

TUpperCaseEdit::TUpperCaseEdit(QWidget *parent)
    : QLineEdit(parent)
{
    // Pasted text and input methods: upper-case after the edit.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString up = Cp1251::upper(text);
        if (up != text) {
            // setText moves the cursor to the end, so the position is saved and restored to keep
            // the caret where the user was typing.
            const int pos = cursorPosition();
            setText(up);
            setCursorPosition(pos);
        }
    });
}

void TUpperCaseEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    // Only keys that would change are rebuilt; control and navigation keys, whose text is empty or
    // not printable, pass through untouched.
    if (!text.isEmpty() && text.at(0).isPrint() && Cp1251::upper(text) != text) {
        QKeyEvent upper(event->type(), event->key(), event->modifiers(), Cp1251::upper(text), event->isAutoRepeat(),
                        ushort(event->count()));
        QLineEdit::keyPressEvent(&upper);
        return;
    }
    QLineEdit::keyPressEvent(event);
}
