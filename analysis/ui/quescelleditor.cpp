/*
 * A plain-text box that turns keys and focus changes into Commit and Cancel signals for the code
 * that laid it over a cell. event keeps its keys from window shortcuts, keyPressEvent and
 * focusOutEvent emit the signals, and the context menu offers the edit commands.
 */
#include "quescelleditor.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

TQuesCellEditor::TQuesCellEditor(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("QuesCellEditor"));
    setFrameShape(QFrame::Box);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves focus out of the box instead of inserting a tab, and leaving the box commits
    // through focusOutEvent.
    setTabChangesFocus(true);
}

bool TQuesCellEditor::event(QEvent *e)
{
    // Esc, Enter and F2 belong to the box while it is open, not to the
    // window's shortcuts.
    if (e->type() == QEvent::ShortcutOverride) {
        const auto *k = static_cast<QKeyEvent *>(e);
        switch (k->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F2:
        case Qt::Key_Delete:
        case Qt::Key_Insert:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            e->accept();
            return true;
        default:
            if (k->matches(QKeySequence::Copy) || k->matches(QKeySequence::Paste) || k->matches(QKeySequence::Cut)
                || k->matches(QKeySequence::SelectAll)) {
                e->accept();
                return true;
            }
            break;
        }
    }
    return QPlainTextEdit::event(e);
}

void TQuesCellEditor::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        emit Cancel();
        return;
    case Qt::Key_F2:
        emit Commit();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ctrl+Enter is swallowed: it neither commits nor inserts a line break.
        if (!(e->modifiers() & Qt::ControlModifier))
            emit Commit();
        return;
    default:
        QPlainTextEdit::keyPressEvent(e);
    }
}

void TQuesCellEditor::focusOutEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusOutEvent(e);
    // The box's own pop-up menu takes the focus for a moment: that is no leaving.
    if (e->reason() != Qt::PopupFocusReason && isVisible())
        emit Commit();
}

void TQuesCellEditor::contextMenuEvent(QContextMenuEvent *e)
{
    QMenu menu(this);
    const bool selected = textCursor().hasSelection();
    const bool hasText = !document()->isEmpty();
    QAction *a = menu.addAction(QStringLiteral("Копировать"), this, &QPlainTextEdit::copy);
    a->setShortcut(QKeySequence(QKeySequence::Copy));
    // Copy and cut need a selection; delete and select all need some text.
    a->setEnabled(selected);
    a = menu.addAction(QStringLiteral("Вырезать"), this, &QPlainTextEdit::cut);
    a->setShortcut(QKeySequence(QKeySequence::Cut));
    a->setEnabled(selected);
    a = menu.addAction(QStringLiteral("Вставить"), this, &QPlainTextEdit::paste);
    a->setShortcut(QKeySequence(QKeySequence::Paste));
    a = menu.addAction(QStringLiteral("Удалить"), this, [this] {
        QTextCursor c = textCursor();
        // With no selection, Удалить removes the character after the cursor, as the Delete key
        // does.
        if (!c.hasSelection())
            c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    });
    a->setShortcut(QKeySequence(Qt::Key_Delete));
    a->setEnabled(hasText);
    a = menu.addAction(QStringLiteral("Выделить все"), this, &QPlainTextEdit::selectAll);
    a->setShortcut(QKeySequence(QKeySequence::SelectAll));
    a->setEnabled(hasText);
    menu.addSeparator();
    a = menu.addAction(QStringLiteral("Выйти из режима редактирования"), this, &TQuesCellEditor::Commit);
    a->setShortcut(QKeySequence(Qt::Key_F2));
    a = menu.addAction(QStringLiteral("Выйти из режима редактирования"), this, &TQuesCellEditor::Commit);
    a->setShortcut(QKeySequence(Qt::Key_Return));
    a = menu.addAction(QStringLiteral("Выйти из режима редактирования"), this, &TQuesCellEditor::Cancel);
    a->setShortcut(QKeySequence(Qt::Key_Escape));
    // The menu takes focus with the pop-up reason, which focusOutEvent ignores, so opening it does
    // not commit.
    menu.exec(e->globalPos());
}
