/*
 * An event filter that makes Enter press a focused push button, plus SetEnterButton, which
 * installs one such filter per window on that window's own buttons and sets which of them is the
 * default.
 */
#include "enterbutton.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace {

// Enter on a focused button presses it, as Space does.
class EnterClicksButton : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto *k = static_cast<QKeyEvent *>(e);
        // The keypad flag is masked off so the keypad's Enter counts like Return; any other
        // modifier lets the key pass through.
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) || mods != Qt::NoModifier)
            return false;
        auto *button = qobject_cast<QPushButton *>(watched);
        if (button && button->isEnabled())
            button->click();
        // The key is consumed even when the button is disabled or the watched object is not a push
        // button.
        return true;
    }
};

} // namespace

void SetEnterButton(QWidget *window, QPushButton *defaultButton)
{
    const QString name = QStringLiteral("EnterClicksButton");
    // The filter is found again by its name, so a second call reuses it instead of adding another.
    QObject *filter = window->findChild<QObject *>(name, Qt::FindDirectChildrenOnly);
    if (!filter) {
        filter = new EnterClicksButton(window);
        filter->setObjectName(name);
    }
    const auto buttons = window->findChildren<QPushButton *>();
    for (QPushButton *b : buttons) {
        if (b->window() != window)
            continue;  // a button of a child window keeps its own rule
        b->setAutoDefault(false);
        b->setDefault(b == defaultButton);
        // Removing first keeps one installation per button when the function runs again.
        b->removeEventFilter(filter);
        b->installEventFilter(filter);
    }
}
