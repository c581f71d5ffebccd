#pragma once

#include "cardfile/model/receptionitem.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolBar;
class QTreeWidget;
class TFormPlan;
class TFormReception;
struct TCartItem;
struct TReceptionItem;

// "Медицинская карта": one patient's card and the list of the patient's
// receptions and planned appointments. It works on copies of the receptions;
// StoreCard gives them to the card on "Сохранить".
class TFormMedCart2 : public QDialog
{
    Q_OBJECT
public:
    explicit TFormMedCart2(QWidget *parent = nullptr);
    ~TFormMedCart2() override;

    // For a card another workplace is editing: every field read-only, no
    // commands that change the list, no save; visits open read-only. Enter
    // and Escape close the window.
    void SetReadOnly();
    bool ReadOnly() const { return m_readOnly; }

    void ResetCard();
    void ShowCard(const TCartItem &card);
    void StoreCard(TCartItem &card) const;

    // The entries in list order (sorted by day).
    int EntryCount() const { return int(m_entries.size()); }
    TReceptionItem *EntryAt(int row) const;
    std::vector<const TReceptionItem *> Entries() const;
    int SelectedRow() const;
    void SelectRow(int row);

    TFormReception *Reception() const { return m_reception; }
    TFormPlan *Plan() const { return m_plan; }

    void ACT_NEWExecute();
    void ACT_NEW2Execute();
    void ACT_NEW3Execute();
    void ACT_EDITExecute();
    void ACT_DELExecute();
    // "Ход лечения" of the entries as the list holds them now.
    void ACT_COURSEExecute();
    // A visit in the visit window, read-only.
    void ShowVisitReadOnly(int row);
    void ACT_SAVEExecute();
    void UpdateCommands();

    // The card as it stands now counts as unchanged (done by ResetCard and
    // ShowCard).
    void MarkUnchanged();
    // True when "Сохранить" would store something else than was shown.
    bool HasChanges() const;
    // "Отменить", Escape and the close box: with changes, asks first.
    void reject() override;

    QLineEdit *ENum;
    QDateEdit *EDateOfCreate;
    QLineEdit *EFio;
    QLineEdit *EDateOfBirth;
    QLineEdit *EHomeAddr;
    QLineEdit *EWorkAddr;
    QPlainTextEdit *MemoAlDiag;
    QPlainTextEdit *MemoGomDiag;
    QTreeWidget *ListReceptions;
    QToolBar *ToolBarReceptions;
    QAction *ACT_NEW;
    QAction *ACT_NEW2;
    QAction *ACT_NEW3;
    QAction *ACT_EDIT;
    QAction *ACT_DEL;
    QAction *ACT_COURSE;
    QAction *ACT_SAVE;
    QPushButton *BSave;
    QPushButton *BCancel;

protected:
    void changeEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    // The diary and the control of the visit window change other visits too.
    void storeOtherVisits();
    // Sorts the entries by day, refills the list and selects the entry.
    void relist(const TReceptionItem *select);
    // A new entry, filled by fill, in place of row (or at the end for -1),
    // then selected.
    void putEntry(int row, const std::function<void(TReceptionItem &)> &fill);
    bool editReception(TReceptionItem &entry, int position);
    // The card's texts in their stored form, in the order of the card file.
    QStringList cardTexts() const;

    std::vector<std::unique_ptr<TReceptionItem>> m_entries;
    TFormReception *m_reception;
    TFormPlan *m_plan;
    QStringList m_unchangedTexts;
    std::vector<TReceptionItem> m_unchangedEntries;
    bool m_readOnly = false;
};
