/*
 * Builds the editing actions of one TQuesGridView and offers them three ways: as keys on the view
 * itself, on a tool bar through AddToToolBar and in a pop-up menu through FillMenu. SetReadOnly
 * switches the editing ones off and sets the view's own read-only state. The menu items are copies
 * that trigger the originals, so key handling stays on the view.
 */
#include "quesgridactions.h"

#include "quesgridview.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

namespace {

// Makes one action owned by the view that calls the given view slot when triggered.
QAction *make(TQuesGridView *view, const QString &name, const QString &caption, const QString &hint,
              const QKeySequence &key, void (TQuesGridView::*slot)())
{
    auto *a = new QAction(caption, view);
    a->setObjectName(name);
    a->setToolTip(hint);
    a->setStatusTip(hint);
    // An action with a key is added to the view with a widget shortcut, so its key works only
    // while the view has focus. One without a key, such as the modality action, is reached only
    // from a tool bar.
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetShortcut);
        view->addAction(a);
    }
    QObject::connect(a, &QAction::triggered, view, slot);
    return a;
}

} // namespace

TQuesGridActions::TQuesGridActions(TQuesGridView *view, bool shortCaptions)
    : QObject(view), m_view(view)
{
    ACT_QUES_INSERT = make(view, QStringLiteral("ACT_QUES_INSERT"), QStringLiteral("Доб"),
                           QStringLiteral("Добавить симптом (Ins)"), QKeySequence(Qt::Key_Insert),
                           &TQuesGridView::InsertRow);
    ACT_QUES_EDIT = make(view, QStringLiteral("ACT_QUES_EDIT"), QStringLiteral("Ред"),
                         QStringLiteral("Редактировать симптом (F2, Enter)"), QKeySequence(Qt::Key_F2),
                         &TQuesGridView::EditCurrent);
    // A second action for Return, since make gives each action one key; F2 and Return both call
    // EditCurrent.
    ACT_QUES_EDIT_ENTER = make(view, QStringLiteral("ACT_QUES_EDIT_ENTER"), QStringLiteral("Ред"),
                               QStringLiteral("Редактировать симптом (F2, Enter)"), QKeySequence(Qt::Key_Return),
                               &TQuesGridView::EditCurrent);
    ACT_QUES_MODALITY = make(view, QStringLiteral("ACT_QUES_MODALITY"), QStringLiteral("Мод"),
                             QStringLiteral("Редактировать модальности (F2, Enter)"), QKeySequence(),
                             &TQuesGridView::EditModality);
    // shortCaptions picks the shorter captions for clearing, deleting and pasting.
    ACT_QUES_CLEAR = make(view, QStringLiteral("ACT_QUES_CLEAR"),
                          shortCaptions ? QStringLiteral("Оч") : QStringLiteral("Очис"),
                          QStringLiteral("Очистить текст симптома (Del)"), QKeySequence(Qt::Key_Delete),
                          &TQuesGridView::ClearCell);
    ACT_QUES_DELETE = make(view, QStringLiteral("ACT_QUES_DELETE"),
                           shortCaptions ? QStringLiteral("Уд") : QStringLiteral("Удал"),
                           QStringLiteral("Удалить текущий симптом (Ctrl+Del)"),
                           QKeySequence(Qt::CTRL | Qt::Key_Delete), &TQuesGridView::DeleteRow);
    ACT_QUES_COPY = make(view, QStringLiteral("ACT_QUES_COPY"), QStringLiteral("Коп"),
                         QStringLiteral("Скопировать в буфер обмена (Ctrl+C)"), QKeySequence(Qt::CTRL | Qt::Key_C),
                         &TQuesGridView::CopyCell);
    ACT_QUES_PASTE = make(view, QStringLiteral("ACT_QUES_PASTE"),
                          shortCaptions ? QStringLiteral("Вст") : QStringLiteral("Встав"),
                          QStringLiteral("Вставить из буфера обмена (Ctrl+V)"), QKeySequence(Qt::CTRL | Qt::Key_V),
                          &TQuesGridView::PasteCell);
    ACT_QUES_SEARCH = make(view, QStringLiteral("ACT_QUES_SEARCH"), QStringLiteral("Поиск"),
                           QStringLiteral("Поиск симптома или раздела"), QKeySequence(Qt::CTRL | Qt::Key_F),
                           &TQuesGridView::Search);
    ACT_QUES_UP = make(view, QStringLiteral("ACT_QUES_UP"), QStringLiteral("Вверх"),
                       QStringLiteral("Переместить вверх (Ctrl+PgUp)"), QKeySequence(Qt::CTRL | Qt::Key_PageUp),
                       &TQuesGridView::MoveUp);
    ACT_QUES_DOWN = make(view, QStringLiteral("ACT_QUES_DOWN"), QStringLiteral("Вниз"),
                         QStringLiteral("Переместить вниз (Ctrl+PgDn)"), QKeySequence(Qt::CTRL | Qt::Key_PageDown),
                         &TQuesGridView::MoveDown);
    // Enter on the keypad edits as well.
    auto *enter = new QAction(view);
    enter->setShortcut(QKeySequence(Qt::Key_Enter));
    enter->setShortcutContext(Qt::WidgetShortcut);
    view->addAction(enter);
    // The keypad Enter action is not in the read-only list, so it checks ACT_QUES_EDIT instead and
    // edits only while editing is allowed.
    connect(enter, &QAction::triggered, view, [this] {
        if (ACT_QUES_EDIT->isEnabled())
            m_view->EditCurrent();
    });
}

void TQuesGridActions::AddToToolBar(QToolBar *bar) const
{
    bar->addAction(ACT_QUES_INSERT);
    bar->addAction(ACT_QUES_EDIT);
    // The modality button appears only for a view whose modality column has some width: a width of
    // 100 shows it, 0 hides it.
    if (m_view->ModalityWidth() > 0)
        bar->addAction(ACT_QUES_MODALITY);
    bar->addAction(ACT_QUES_CLEAR);
    bar->addAction(ACT_QUES_DELETE);
    bar->addSeparator();
    bar->addAction(ACT_QUES_COPY);
    bar->addAction(ACT_QUES_PASTE);
    bar->addSeparator();
    bar->addAction(ACT_QUES_SEARCH);
    bar->addSeparator();
    bar->addAction(ACT_QUES_UP);
    bar->addAction(ACT_QUES_DOWN);
}

void TQuesGridActions::FillMenu(QMenu *menu) const
{
    const auto item = [menu](QAction *a, const QString &caption) {
        // Each menu item is a new action that triggers the original, with the original's key shown
        // beside the caption.
        QAction *m = menu->addAction(caption, a, &QAction::trigger);
        m->setShortcut(a->shortcut());
        m->setShortcutContext(Qt::WidgetShortcut);  // the grid's own actions carry the keys
        m->setEnabled(a->isEnabled());
        // The item follows later enable changes of the original, such as those SetReadOnly makes.
        QObject::connect(a, &QAction::enabledChanged, m, &QAction::setEnabled);
    };
    item(ACT_QUES_INSERT, QStringLiteral("Добавить симптом"));
    item(ACT_QUES_EDIT, QStringLiteral("Редактировать"));
    item(ACT_QUES_EDIT_ENTER, QStringLiteral("Редактировать"));
    item(ACT_QUES_CLEAR, QStringLiteral("Очистить текст"));
    item(ACT_QUES_DELETE, QStringLiteral("Удалить текущий симптом"));
    menu->addSeparator();
    item(ACT_QUES_COPY, QStringLiteral("Скопировать в буфер обмена"));
    item(ACT_QUES_PASTE, QStringLiteral("Вставить из буфера обмена"));
    menu->addSeparator();
    item(ACT_QUES_SEARCH, QStringLiteral("Поиск симптома или раздела"));
    menu->addSeparator();
    item(ACT_QUES_UP, QStringLiteral("Переместить вверх"));
    item(ACT_QUES_DOWN, QStringLiteral("Переместить вниз"));
}

void TQuesGridActions::SetReadOnly(bool readOnly)
{
    // Copy and search stay enabled, so a read-only grid can still be copied and searched.
    for (QAction *a : {ACT_QUES_INSERT, ACT_QUES_EDIT, ACT_QUES_EDIT_ENTER, ACT_QUES_MODALITY, ACT_QUES_CLEAR,
                       ACT_QUES_DELETE, ACT_QUES_PASTE, ACT_QUES_UP, ACT_QUES_DOWN})
        a->setEnabled(!readOnly);
    // The view gets the same flag after its actions are switched.
    m_view->SetReadOnly(readOnly);
}
