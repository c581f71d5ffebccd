#pragma once

#include <QObject>

class QAction;
class QMenu;
class QToolBar;
class TQuesGridView;

// The commands of a questioning grid as actions, with their captions,
// hints and keys; the keys act while the grid has the focus.
class TQuesGridActions : public QObject
{
    Q_OBJECT
public:
    // shortCaptions: "Оч", "Уд", "Вст" (the extended grids) instead of
    // "Очис", "Удал", "Встав".
    explicit TQuesGridActions(TQuesGridView *view, bool shortCaptions = false);

    void AddToToolBar(QToolBar *bar) const;
    // The grid's pop-up menu.
    void FillMenu(QMenu *menu) const;
    // Read-only: only copying and searching stay.
    void SetReadOnly(bool readOnly);

    QAction *ACT_QUES_INSERT;
    QAction *ACT_QUES_EDIT;
    QAction *ACT_QUES_EDIT_ENTER;  // the second "Редактировать" of the menu
    QAction *ACT_QUES_MODALITY;
    QAction *ACT_QUES_CLEAR;
    QAction *ACT_QUES_DELETE;
    QAction *ACT_QUES_COPY;
    QAction *ACT_QUES_PASTE;
    QAction *ACT_QUES_SEARCH;
    QAction *ACT_QUES_UP;
    QAction *ACT_QUES_DOWN;

private:
    TQuesGridView *m_view;
};
