#pragma once

#include <QWidget>

#include <functional>

class QAction;
class QToolBar;
class QTreeView;
class TFindTreeDialog;
class TFormMedCart;
class THandbookCards;

// The page "Разбор пациентов на семинаре": the list of seminar cards with
// its commands (add, edit, delete, find by name) on the page's tool bar.
class TSeminarPage : public QWidget
{
    Q_OBJECT
public:
    explicit TSeminarPage(QWidget *parent = nullptr);

    // The program folder: its "Carts" folder holds the cards, "cart.templ"
    // the case-history template.
    void SetDataDir(const QString &dataDir);
    // Fills the list with the cards whose INDEX is index.
    void LoadHandbookCards(const QString &index);

    THandbookCards *Cards() const { return m_cards; }
    QTreeView *ListView() const { return ListViewCarts; }
    QAction *Action(const QString &name) const;
    TFindTreeDialog *CartFindDialog();

    // The selected row, -1 when none.
    int SelectedRow() const;
    void SelectRow(int row);

    void ACT_NEWClick();
    void ACT_EDITClick();
    void ACT_DELETEClick();
    void ACT_FIND_CARTClick();
    void CartFindDialogFind();
    // Opens the card dialog for a row, or for a new card when row is -1.
    // "Сохранить" writes the card before the dialog closes; a failure keeps
    // the dialog open.
    void EditCard(int row);
    void SortByColumn(int column);
    void UpdateCommandState();

    // How the card dialog is shown (exec by default) and how a deletion is
    // confirmed (the deletion dialog by default): tests answer them.
    static std::function<int(TFormMedCart *)> &DialogExec();
    static std::function<bool(const QString &)> &ConfirmDeleteFn();

private:
    THandbookCards *m_cards = nullptr;
    QTreeView *ListViewCarts = nullptr;
    QToolBar *ToolBarCarts = nullptr;
    QAction *ACT_NEW = nullptr;
    QAction *ACT_EDIT = nullptr;
    QAction *ACT_DELETE = nullptr;
    QAction *ACT_FIND_CART = nullptr;
    TFindTreeDialog *m_findDialog = nullptr;
};
