/*
 * Builds an exclusive, checkable menu of the follow-up states, one action per state in state
 * order, each with a coloured square as its icon. Choose shows it at a point and returns the
 * chosen state; ChooseForGrid uses it to write a state into the current symptom row's code cell.
 */
#include "statemenu.h"

#include "quesgridview.h"

#include "analysis/model/followup.h"
#include "analysis/model/quesgrid.h"

#include <QActionGroup>
#include <QPainter>
#include <QPixmap>

TStateMenu::TStateMenu(QWidget *parent) : QMenu(parent), m_group(new QActionGroup(this))
{
    m_group->setExclusive(true);
    for (int s = 0; s < FollowUp::StateCount; ++s) {
        QAction *a = addAction(StateIcon(s), FollowUp::StateName(s));
        a->setCheckable(true);
        a->setData(s);
        m_group->addAction(a);
    }
}

QIcon TStateMenu::StateIcon(int state)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    const QColor c = FollowUp::StateColour(state);
    QPainter p(&pm);
    if (c.isValid()) {
        p.fillRect(QRect(1, 1, 14, 14), c);
        p.setPen(Qt::black);
        p.drawRect(QRect(1, 1, 13, 13));
    } else {
        // A state without a valid colour gets a dotted grey square.
        p.setPen(QPen(QColor(160, 160, 160), 1, Qt::DotLine));
        p.drawRect(QRect(1, 1, 13, 13));
    }
    return QIcon(pm);
}

int TStateMenu::Choose(const QPoint &globalPos, int current)
{
    const QList<QAction *> all = actions();
    // An action's index equals its state, since the actions were added in state order; an
    // out-of-range current checks nothing.
    if (current >= 0 && current < all.size())
        all[current]->setChecked(true);
    QAction *picked = exec(globalPos, current >= 0 && current < all.size() ? all[current] : nullptr);
    // -1 when the menu is closed without a choice.
    return picked ? picked->data().toInt() : -1;
}

bool TStateMenu::ChooseForGrid(TQuesGridView *view, QWidget *button)
{
    TQuesGrid *grid = view ? view->Grid() : nullptr;
    if (!grid || view->IsReadOnly() || grid->Row() < 0 || grid->IsHead(grid->Row()))
        return false;
    const int row = grid->Row();
    QPoint pos;
    // Opens under the button when the pointer is over it, otherwise at the top right of the
    // current text cell.
    if (button && button->underMouse())
        pos = button->mapToGlobal(QPoint(0, button->height()));
    else
        pos = view->viewport()->mapToGlobal(view->CellRect(row, TQuesGrid::ColText).topRight());
    const int state = Choose(pos, FollowUp::StateOf(grid->Cell(TQuesGrid::ColCode, row)));
    if (state < 0)
        return false;
    // The state is stored as its text in the hidden code cell.
    grid->SetCell(TQuesGrid::ColCode, row, FollowUp::StateText(state));
    view->viewport()->update();
    return true;
}
