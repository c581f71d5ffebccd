/*
 * A modal editor for a TQuesGrid. Edit copies the caller's grid into the form's own grid and
 * SetMode switches between editing and showing. Only an accepted run in mode 1 copies the result
 * back. EditQuesFull wraps the same round trip for a stored field value.
 */
#include "formsimpleques.h"

#include "quesgridactions.h"
#include "quesgridview.h"

#include "analysis/model/quesgrid.h"

#include "common/model/messages.h"

#include <QAction>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

TFormSimpleQues::TFormSimpleQues(QWidget *parent)
    : TSaveExitDialog(parent), m_grid(new TQuesGrid(TQuesGrid::TagFixed, this))
{
    setObjectName(QStringLiteral("FormSimpleQues"));
    setWindowTitle(QStringLiteral(" Целенаправленный опрос"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(820, 640);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    ToolBarQues = new QToolBar(this);
    ToolBarQues->setObjectName(QStringLiteral("ToolBarQues"));
    ToolBarQues->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(ToolBarQues);

    StringGridQues0 = new TQuesGridView(this);
    StringGridQues0->SetModalityWidth(100);
    StringGridQues0->SetGrid(m_grid);
    layout->addWidget(StringGridQues0, 1);

    ACT_SAVE = new QAction(QStringLiteral("Сохранить"), this);
    ACT_SAVE->setObjectName(QStringLiteral("ACT_SAVE"));
    ACT_SAVE->setToolTip(QStringLiteral("Сохранить изменения для пациента"));
    ACT_SAVE->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    ACT_SAVE->setShortcutContext(Qt::WindowShortcut);
    // Added to the dialog itself, so Ctrl+S and Esc work anywhere in the window, even while the
    // tool bar is hidden.
    addAction(ACT_SAVE);
    connect(ACT_SAVE, &QAction::triggered, this, &TFormSimpleQues::ACT_SAVEExecute);
    ACT_EXIT = new QAction(QStringLiteral("Выход"), this);
    ACT_EXIT->setObjectName(QStringLiteral("ACT_EXIT"));
    ACT_EXIT->setToolTip(QStringLiteral("Выход без сохранения"));
    ACT_EXIT->setShortcut(QKeySequence(Qt::Key_Escape));
    ACT_EXIT->setShortcutContext(Qt::WindowShortcut);
    addAction(ACT_EXIT);
    connect(ACT_EXIT, &QAction::triggered, this, &TFormSimpleQues::ACT_EXITExecute);

    Actions = new TQuesGridActions(StringGridQues0);
    ToolBarQues->addAction(ACT_SAVE);
    ToolBarQues->addAction(ACT_EXIT);
    ToolBarQues->addSeparator();
    Actions->AddToToolBar(ToolBarQues);
    PopupMenuQues = new QMenu(this);
    PopupMenuQues->setObjectName(QStringLiteral("PopupMenuQues"));
    Actions->FillMenu(PopupMenuQues);
    StringGridQues0->SetPopupMenu(PopupMenuQues);
    StringGridQues0->setFocus();
}

TFormSimpleQues::~TFormSimpleQues() = default;

void TFormSimpleQues::SetMode(int mode)
{
    // Any value other than 2 means mode 1, editing.
    m_mode = mode == 2 ? 2 : 1;
    const bool readOnly = m_mode == 2;
    // Read-only: no tool bar, no pop-up menu, no saving.
    ToolBarQues->setVisible(!readOnly);
    StringGridQues0->SetPopupMenu(readOnly ? nullptr : PopupMenuQues);
    ACT_SAVE->setEnabled(!readOnly);
    Actions->SetReadOnly(readOnly);
}

bool TFormSimpleQues::Edit(QWidget *parent, TQuesGrid &grid, int mode)
{
    TFormSimpleQues form(parent);
    form.m_grid->CopyGrid(grid);
    form.SetMode(mode);
    // A cancel, or any run in read-only mode, leaves the caller's grid as it was.
    if (form.exec() != QDialog::Accepted || form.Mode() != 1)
        return false;
    // The caller's read-only flag is read before the copy and set again after it, so it is kept
    // whatever the form's grid carried.
    const bool readOnly = grid.ReadOnly();
    grid.CopyGrid(*form.m_grid);
    grid.SetReadOnly(readOnly);
    return true;
}

std::optional<QString> TFormSimpleQues::EditQuesFull(QWidget *parent, const QString &quesFull, int mode)
{
    TQuesGrid grid;
    // A temporary grid is loaded from the value, and its FieldText is what comes back.
    grid.LoadField(quesFull);
    if (!Edit(parent, grid, mode))
        return std::nullopt;
    return grid.FieldText();
}

void TFormSimpleQues::CommitEdits()
{
    // Pushes a cell edit still open in the view into the grid.
    StringGridQues0->CommitEdit();
}
