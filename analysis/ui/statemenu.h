#pragma once

#include <QMenu>

class QActionGroup;
class TQuesGridView;

// The state menu of the follow-up grids ("Тип"): the seven symptom states as
// radio items with their colour boxes.
class TStateMenu : public QMenu
{
    Q_OBJECT
public:
    explicit TStateMenu(QWidget *parent = nullptr);

    // Shows the menu at pos with the current state marked; the state picked,
    // or -1 when the menu was left.
    int Choose(const QPoint &globalPos, int current);
    // The menu for the current row of a grid, below the button or beside the
    // current cell; writes the state picked. True when it changed the row.
    bool ChooseForGrid(TQuesGridView *view, QWidget *button);

    // The picture of a state: its colour box, nothing for "Не определено".
    static QIcon StateIcon(int state);

private:
    QActionGroup *m_group;
};
