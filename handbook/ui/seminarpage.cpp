/*
 * Shows the seminar cards of a THandbookCards model in a sortable, single-selection list with a
 * tool bar of add, edit, delete and find commands. Edit and delete are enabled only while a row is
 * selected, and find only while the model has rows. Editing goes through a TFormMedCart whose
 * SaveCard callback writes to the model while the dialog is still open. Running the card dialog
 * and confirming a deletion both go through two static, replaceable hooks. Finding uses one lazily
 * made find dialog that searches forward from the selected row and can wrap round once.
 */
#include "seminarpage.h"

#include "handbook/model/handbookcards.h"
#include "handbook/ui/findtreedialog.h"
#include "handbook/ui/formmedcart.h"

#include "common/model/globalvar.h"
#include "common/model/messages.h"
#include "common/ui/formconfirmdel.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The object name is what Action() looks the action up by, so it must match the name callers pass.
QAction *newAction(QObject *parent, const char *name, const QString &caption, const QString &hint,
                   QStyle::StandardPixmap icon)
{
    auto *a = new QAction(QApplication::style()->standardIcon(icon), caption, parent);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    a->setStatusTip(hint);
    return a;
}

} // namespace

// There is one function for the whole program, returned by reference, so assigning to it changes
// how every page runs the dialog; by default it is a modal exec.
std::function<int(TFormMedCart *)> &TSeminarPage::DialogExec()
{
    static std::function<int(TFormMedCart *)> f = [](TFormMedCart *d) { return d->exec(); };
    return f;
}

std::function<bool(const QString &)> &TSeminarPage::ConfirmDeleteFn()
{
    // The same applies to deletion: by default ConfirmDelete is called with the card's name.
    static std::function<bool(const QString &)> f = [](const QString &name) { return ConfirmDelete(name); };
    return f;
}

TSeminarPage::TSeminarPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SeminarPage"));
    m_cards = new THandbookCards(this);

    ListViewCarts = new QTreeView(this);
    ListViewCarts->setObjectName(QStringLiteral("ListViewCarts"));
    ListViewCarts->setModel(m_cards);
    ListViewCarts->setRootIsDecorated(false);
    ListViewCarts->setItemsExpandable(false);
    ListViewCarts->setUniformRowHeights(true);
    ListViewCarts->setAllColumnsShowFocus(true);
    ListViewCarts->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewCarts->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewCarts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *header = ListViewCarts->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // The indicator shows the model's own sort column, not a column the view chose.
    header->setSortIndicator(m_cards->SortColumn(), Qt::AscendingOrder);
    header->setStretchLastSection(true);
    header->resizeSection(THandbookCards::ColNum, 90);
    header->resizeSection(THandbookCards::ColFio, 260);
    header->resizeSection(THandbookCards::ColAlDiag, 300);
    // A header click goes to SortByColumn, which has the model do the sorting.
    connect(header, &QHeaderView::sectionClicked, this, &TSeminarPage::SortByColumn);

    ToolBarCarts = new QToolBar(this);
    ToolBarCarts->setObjectName(QStringLiteral("ToolBarCarts"));
    ToolBarCarts->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBarCarts->setIconSize(QSize(16, 16));
    ACT_NEW = newAction(this, "ACT_NEW", QStringLiteral("Добавить пациента"), QStringLiteral("Добавить пациента"),
                        QStyle::SP_FileIcon);
    ACT_EDIT = newAction(this, "ACT_EDIT", QStringLiteral("Редактровать"),
                         QStringLiteral("Редактровать медицинскую карту"), QStyle::SP_FileDialogDetailedView);
    ACT_DELETE = newAction(this, "ACT_DELETE", QStringLiteral("Удалить"), QStringLiteral("Удалить пациента"),
                           QStyle::SP_TrashIcon);
    ACT_FIND_CART = newAction(this, "ACT_FIND_CART", QStringLiteral("Найти"), QStringLiteral("Найти пациента по ФИО"),
                              QStyle::SP_FileDialogContentsView);
    ACT_NEW->setShortcut(QKeySequence(Qt::Key_Insert));
    ACT_DELETE->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    ACT_FIND_CART->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    for (QAction *a : {ACT_NEW, ACT_EDIT, ACT_DELETE, ACT_FIND_CART}) {
        ToolBarCarts->addAction(a);
        // The page's short-cuts work on this page only: other pages use the same keys.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Adding the action to the page as well is what lets its short-cut fire while focus is
        // anywhere inside the page.
        addAction(a);
    }
    connect(ACT_NEW, &QAction::triggered, this, &TSeminarPage::ACT_NEWClick);
    connect(ACT_EDIT, &QAction::triggered, this, &TSeminarPage::ACT_EDITClick);
    connect(ACT_DELETE, &QAction::triggered, this, &TSeminarPage::ACT_DELETEClick);
    connect(ACT_FIND_CART, &QAction::triggered, this, &TSeminarPage::ACT_FIND_CARTClick);

    // Enter and a double click edit the card.
    auto *open = new QAction(ListViewCarts);
    open->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // Enter edits only while the list itself has focus.
    open->setShortcutContext(Qt::WidgetShortcut);
    ListViewCarts->addAction(open);
    connect(open, &QAction::triggered, this, &TSeminarPage::ACT_EDITClick);
    connect(ListViewCarts, &QTreeView::doubleClicked, this, [this](const QModelIndex &i) {
        // A double click on empty space gives an invalid index and opens nothing.
        if (i.isValid())
            ACT_EDITClick();
    });
    // Clicks, selection changes, a reload and removed rows all refresh the commands, so edit and
    // delete follow the selection after a reload or a deletion.
    connect(ListViewCarts, &QTreeView::clicked, this, &TSeminarPage::UpdateCommandState);
    connect(ListViewCarts->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TSeminarPage::UpdateCommandState);
    connect(m_cards, &QAbstractItemModel::modelReset, this, &TSeminarPage::UpdateCommandState);
    connect(m_cards, &QAbstractItemModel::rowsRemoved, this, &TSeminarPage::UpdateCommandState);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListViewCarts, 1);
    layout->addWidget(ToolBarCarts);
    // Before any cards are loaded, edit and delete are off, and find is off while the model has no
    // rows.
    UpdateCommandState();
}

void TSeminarPage::SetDataDir(const QString &dataDir)
{
    // A non-empty Carts setting overrides the default folder; with it empty and dataDir "/opt/hb",
    // the cards are in "/opt/hb/Carts". The template always comes from dataDir.
    const QString slot = GlobalVar().Settings[SettingsSlot::Carts];
    m_cards->SetFolder(slot.isEmpty() ? dataDir + QStringLiteral("/Carts") : slot);
    m_cards->SetTemplatePath(dataDir + QStringLiteral("/cart.templ"));
}

void TSeminarPage::LoadHandbookCards(const QString &index)
{
    m_cards->LoadHandbookCards(index);
    // Loading may change the model's sort column, so the indicator is set again from it.
    ListViewCarts->header()->setSortIndicator(m_cards->SortColumn(), Qt::AscendingOrder);
    UpdateCommandState();
}

QAction *TSeminarPage::Action(const QString &name) const
{
    return findChild<QAction *>(name);
}

int TSeminarPage::SelectedRow() const
{
    const QModelIndexList rows = ListViewCarts->selectionModel()->selectedRows();
    // Single selection means at most one row, so the first selected row is the only one.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TSeminarPage::SelectRow(int row)
{
    // Any row outside the model, -1 included, clears both the selection and the current index;
    // ACT_FIND_CARTClick relies on this to start a search from the top.
    if (row < 0 || row >= m_cards->rowCount()) {
        ListViewCarts->selectionModel()->clearSelection();
        ListViewCarts->setCurrentIndex(QModelIndex());
    } else {
        const QModelIndex i = m_cards->index(row, 0);
        // ClearAndSelect together with Rows selects the whole row and makes it current in one
        // step.
        ListViewCarts->selectionModel()->setCurrentIndex(
            i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ListViewCarts->scrollTo(i);
    }
    UpdateCommandState();
}

void TSeminarPage::UpdateCommandState()
{
    const bool selected = SelectedRow() >= 0;
    ACT_NEW->setEnabled(true);
    ACT_EDIT->setEnabled(selected);
    ACT_DELETE->setEnabled(selected);
    ACT_FIND_CART->setEnabled(m_cards->rowCount() > 0);
}

void TSeminarPage::SortByColumn(int column)
{
    // The wait cursor covers the sort only and is restored before the header and view are touched.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_cards->sort(column);
    QApplication::restoreOverrideCursor();
    ListViewCarts->header()->setSortIndicator(m_cards->SortColumn(), Qt::AscendingOrder);
    const int row = SelectedRow();
    // Scrolls to whichever row is selected once the sort is done.
    if (row >= 0)
        ListViewCarts->scrollTo(m_cards->index(row, 0));
}

void TSeminarPage::ACT_NEWClick()
{
    EditCard(-1);
}

void TSeminarPage::ACT_EDITClick()
{
    const int row = SelectedRow();
    if (row >= 0)
        EditCard(row);
}

void TSeminarPage::EditCard(int row)
{
    // A valid row that has no card returns without a dialog; for row -1 with no card, the dialog
    // opens empty as a new card.
    const THandbookCartItem *card = m_cards->Card(row);
    if (row >= 0 && !card)
        return;
    TFormMedCart dialog(this);
    if (card)
        dialog.ShowCard(*card, m_cards->CaseHistoryPath(*card));
    else
        dialog.ResetCard();
    // The card is written before the dialog closes: a failure (no template,
    // a protected folder) is shown over the dialog, which keeps what was typed.
    int added = -1;
    // For an existing row, every save updates it in place. For a new card, the first successful
    // AddCard fixes the row, and any later call reports success without adding the card twice.
    // added lives in this frame, which outlasts the dialog's run.
    dialog.SaveCard = [this, row, &added](const THandbookCartItem &fields) {
        if (row >= 0)
            return m_cards->UpdateCard(row, fields);
        if (added < 0)
            added = m_cards->AddCard(fields);
        return added >= 0;
    };
    // The dialog's result is not used, since saving has already happened inside SaveCard.
    DialogExec()(&dialog);
    if (added >= 0)
        SelectRow(added);
    UpdateCommandState();
    ListViewCarts->setFocus();
}

void TSeminarPage::ACT_DELETEClick()
{
    const int row = SelectedRow();
    const THandbookCartItem *card = m_cards->Card(row);
    // With no selected card, or a declined confirmation, only the command state is refreshed.
    if (!card || !ConfirmDeleteFn()(card->Fio)) {
        UpdateCommandState();
        return;
    }
    if (m_cards->DeleteCard(row))
        SelectRow(std::min(row, m_cards->rowCount() - 1));
    UpdateCommandState();
}

TFindTreeDialog *TSeminarPage::CartFindDialog()
{
    // The dialog is made once and parented to the page, which owns it; later calls reuse the same
    // dialog and its connection.
    if (!m_findDialog) {
        m_findDialog = new TFindTreeDialog(this);
        m_findDialog->setObjectName(QStringLiteral("CartFindDialog"));
        connect(m_findDialog, &TFindTreeDialog::findNext, this, &TSeminarPage::CartFindDialogFind);
    }
    return m_findDialog;
}

void TSeminarPage::ACT_FIND_CARTClick()
{
    if (m_cards->rowCount() == 0)
        return;
    // Clearing the selection makes the first search start from -1, before row 0.
    SelectRow(-1);
    TFindTreeDialog *d = CartFindDialog();
    // Over the lower part of the list.
    QWidget *client = ListViewCarts->viewport();
    // The dialog is a separate window, so the point is mapped to screen coordinates: the
    // viewport's left edge, 135 pixels above the list's height.
    d->move(client->mapToGlobal(QPoint(0, ListViewCarts->height() - 135)));
    d->show();
    d->raise();
    d->activateWindow();
    d->EFind->setFocus();
    // Focus plus selected text let the user type a new name straight over the last one.
    d->EFind->selectAll();
}

void TSeminarPage::CartFindDialogFind()
{
    TFindTreeDialog *d = CartFindDialog();
    const QString text = d->FindText();
    // An empty text searches for nothing; otherwise the search starts after the selected row.
    if (text.isEmpty())
        return;
    int hit = m_cards->FindNext(SelectedRow(), text, d->Options());
    if (hit < 0) {
        // Any answer but Yes, Cancel included, ends the search and keeps the current selection.
        if (AskConfirm(QStringLiteral("Поиск завершен. Начать сначала?"), MB_Yes | MB_No | MB_Cancel) != MB_Yes)
            return;
        // Once round: a name no card holds ends here instead of asking again and again.
        hit = m_cards->FindNext(-1, text, d->Options());
        if (hit < 0)
            return;
    }
    // Focus returns to the list, so the found row shows as active and Enter edits it.
    SelectRow(hit);
    ListViewCarts->setFocus();
}
