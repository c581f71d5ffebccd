/*
 * Shows a visit's primary-reaction window: a read-only copy of the questioning (grid 0) beside
 * editable grids for day 1, day 2 and their comparison (grids 1 to 3), each built by buildPanel as
 * caption, command bar and grid view. LoadPrimaryReaction fills the grids from the questioning
 * text and the three fields, sets the mode and keeps a snapshot of each day. The modal run then
 * lets the user copy from the questioning or compare the days. SavePrimaryReaction writes back
 * only the days whose grid content differs from that snapshot. OpenPrimaryReaction chains the
 * three and is the usual entry.
 */
#include "formanalyse1do.h"

#include "captionstrip.h"
#include "panelnoinstall.h"
#include "quesgridactions.h"
#include "quesgridview.h"
#include "statemenu.h"

#include "analysis/model/analysisdata.h"
#include "analysis/model/followup.h"
#include "analysis/model/quesgrid.h"

#include "common/model/messages.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

} // namespace

TFormAnalyse1do::TFormAnalyse1do(TAnalysisData &data, QWidget *parent) : TSaveExitDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("FormAnalyse1do"));
    setWindowTitle(QStringLiteral("Первичная реакция"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    setMinimumSize(760, 480);
    resize(1200, 800);
    // All four grids use the fixed tag; they belong to the dialog and outlive any one opening.
    for (int i = 0; i < 4; ++i)
        m_grids[i] = new TQuesGrid(TQuesGrid::TagFixed, this);
    m_stateMenu = new TStateMenu(this);

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ACT_SAVE = bar->addAction(QStringLiteral("Сохранить"), this, &TFormAnalyse1do::ACT_SAVEExecute);
    ACT_SAVE->setToolTip(QStringLiteral("Сохранить изменения для пациента"));
    ACT_SAVE->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    ACT_EXIT = bar->addAction(QStringLiteral("Выход"), this, &TFormAnalyse1do::ACT_EXITExecute);
    ACT_EXIT->setToolTip(QStringLiteral("Выход без сохранения"));
    // No slot is attached here: the toggled connection below hides or shows panel 0, and
    // LoadPrimaryReaction checks it again so each opening starts with the questioning visible.
    ACT_SHOW_MAIN = bar->addAction(QStringLiteral("Окно ЦО"));
    ACT_SHOW_MAIN->setToolTip(QStringLiteral("Показать/Скрыть окно ЦО"));
    ACT_SHOW_MAIN->setCheckable(true);
    ACT_SHOW_MAIN->setChecked(true);

    m_body = new QWidget(this);
    auto *bl = new QVBoxLayout(m_body);
    bl->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Horizontal, m_body);
    split->setChildrenCollapsible(false);
    bl->addWidget(split);
    split->addWidget(buildPanel(0, QStringLiteral("Данные ЦО")));
    auto *days = new QSplitter(Qt::Vertical, split);
    days->setChildrenCollapsible(false);
    days->addWidget(buildPanel(1, QStringLiteral(" Данные ПР 1-го дня")));
    days->addWidget(buildPanel(2, QStringLiteral(" Данные ПР 2-го дня")));
    split->addWidget(days);
    split->addWidget(buildPanel(3, QStringLiteral(" Сравнительные данные")));
    connect(ACT_SHOW_MAIN, &QAction::toggled, m_panels[0], &QWidget::setVisible);
    m_noInstall = new TPanelNoInstall(this);
    m_noInstall->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addWidget(m_body, 1);
    // Both the body and the not-installed panel sit in the layout; LoadPrimaryReaction shows
    // exactly one of them.
    layout->addWidget(m_noInstall, 1);
}

// Index i picks the grid, view and bar slots and the commands: 0 gets only a copy button, 1 and 2
// get the edit commands plus the copy from the questioning, and 3 gets the edit commands plus the
// type and comparison commands.
QWidget *TFormAnalyse1do::buildPanel(int i, const QString &text)
{
    auto *panel = new QWidget;
    m_panels[i] = panel;
    auto *l = new QVBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    l->addWidget(NewCaptionStrip(text, panel, TCaptionFont::Bold));
    auto *bar = new QToolBar(panel);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_bars[i] = bar;
    l->addWidget(bar);
    auto *view = new TQuesGridView(panel);
    view->setObjectName(QStringLiteral("StringGridPR%1").arg(i));
    view->SetGrid(m_grids[i]);
    m_views[i] = view;
    l->addWidget(view, 1);
    auto *actions = new TQuesGridActions(view);
    m_actions[i] = actions;
    if (i == 0) {
        // A separate action that forwards to the grid's copy command, so the read-only panel shows
        // only copying and none of the edit commands.
        QAction *copy = bar->addAction(QStringLiteral("Копировать"));
        copy->setToolTip(actions->ACT_QUES_COPY->toolTip());
        connect(copy, &QAction::triggered, actions->ACT_QUES_COPY, &QAction::trigger);
        view->SetReadOnly(true);
        return panel;
    }
    view->SetBoxMode(TQuesGridView::BoxState);
    for (QAction *a : {actions->ACT_QUES_INSERT, actions->ACT_QUES_EDIT, actions->ACT_QUES_DELETE,
                       actions->ACT_QUES_COPY, actions->ACT_QUES_PASTE})
        bar->addAction(a);
    if (i == 3) {
        ACT_TYPE = bar->addAction(QStringLiteral("Тип"));
        ACT_TYPE->setToolTip(QStringLiteral("устаносить признак (Остался, Исчез и др.)"));
        connect(ACT_TYPE, &QAction::triggered, this,
                [this, bar] { m_stateMenu->ChooseForGrid(m_views[3], bar->widgetForAction(ACT_TYPE)); });
        QAction *cmp = bar->addAction(QStringLiteral("Сравнить ПР"));
        cmp->setToolTip(QStringLiteral("Сравнить симптомы и выписать те, что ушли и что появились"));
        connect(cmp, &QAction::triggered, this, &TFormAnalyse1do::ComparePrimaryReaction);
    } else {
        QAction *from = bar->addAction(QStringLiteral("Копировать из ЦО"));
        from->setToolTip(QStringLiteral("Скопировать симптомы из ЦО"));
        connect(from, &QAction::triggered, this, [this, i] { CopyFromMain(i); });
    }
    return panel;
}

void TFormAnalyse1do::LoadPrimaryReaction(const QString &quesFull, const TDinArray (&fields)[3], int mode)
{
    // Any mode other than 2 counts as editable: 0 or 3 both give 1.
    m_mode = mode == 2 ? 2 : 1;
    const bool readOnly = m_mode == 2;
    const bool notInstalled = m_data.NotInstalled;
    m_body->setVisible(!notInstalled);
    m_noInstall->setVisible(notInstalled);
    m_grids[0]->LoadField(quesFull);
    m_grids[0]->SetReadOnly(true);
    for (int d = 1; d <= 3; ++d) {
        // The snapshot is read back from the grid, not copied from the field, so it matches what
        // GridToSections would give for an unchanged day; comparing it with the raw field would
        // rewrite a day that only differs in the grid's own formatting.
        m_grids[d]->SectionsToGrid(fields[d - 1], true);
        m_loaded[d] = m_grids[d]->GridToSections(true);
        m_grids[d]->SetReadOnly(readOnly);
        m_views[d]->SetReadOnly(readOnly);
        m_actions[d]->SetReadOnly(readOnly);
        m_bars[d]->setVisible(!readOnly);
    }
    // Saving is hidden in read-only mode and only disabled when the analysis data is missing.
    ACT_SAVE->setEnabled(!readOnly && !notInstalled);
    ACT_SAVE->setVisible(!readOnly);
    ACT_SHOW_MAIN->setChecked(true);
}

void TFormAnalyse1do::SavePrimaryReaction(TDinArray (&fields)[3]) const
{
    // A day left as it was shown keeps its stored form.
    for (int d = 1; d <= 3; ++d) {
        // The open cell editor is committed first, otherwise text still being typed would not
        // reach the grid.
        m_views[d]->CommitEdit();
        const TDinArray now = m_grids[d]->GridToSections(true);
        if (now != m_loaded[d])
            fields[d - 1] = now;
    }
}

bool TFormAnalyse1do::OpenPrimaryReaction(const QString &quesFull, TDinArray (&fields)[3], int mode)
{
    LoadPrimaryReaction(quesFull, fields, mode);
    // Rejection, read-only mode or missing analysis data leave the fields untouched and give
    // false.
    if (exec() != QDialog::Accepted || m_mode != 1 || m_data.NotInstalled)
        return false;
    SavePrimaryReaction(fields);
    return true;
}

bool TFormAnalyse1do::CopyFromMain(int day)
{
    // Only days 1 and 2 take a copy; grid 3 is filled by the comparison.
    if (m_mode != 1 || (day != 1 && day != 2))
        return false;
    const QString text = day == 1 ? QStringLiteral("Список симптомов 1-го дня будет заменен из ЦО.\rПродолжить?")
                                  : QStringLiteral("Список симптомов 2-го дня будет заменен из ЦО.\rПродолжить?");
    if (AskConfirm(text, MB_Ok | MB_Cancel) != MB_Ok)
        return false;
    // Only the texts move: the questioning's modalities are no states.
    m_grids[day]->SectionsToGrid(m_grids[0]->GridToSections(true), true);
    m_views[day]->viewport()->update();
    return true;
}

bool TFormAnalyse1do::ComparePrimaryReaction()
{
    if (m_mode != 1)
        return false;
    if (AskConfirm(QStringLiteral("Список сравнительных данных симптомов будет заменен.\rПродолжить?"),
                   MB_Ok | MB_Cancel) != MB_Ok)
        return false;
    // Both day grids are committed so that a cell still being edited is part of the comparison,
    // whose result replaces grid 3.
    m_views[1]->CommitEdit();
    m_views[2]->CommitEdit();
    FollowUp::ComparePrimaryReaction(*m_grids[1], *m_grids[2], *m_grids[3]);
    m_views[3]->viewport()->update();
    return true;
}


bool TFormAnalyse1do::CanSave() const
{
    // Without the analysis data nothing of this window is saved.
    return m_mode == 1 && !m_data.NotInstalled;
}
