#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct THandbookCartItem;

// "Медицинская карточка": a seminar card's fields on three panels (the card,
// the patient, the notes). "История болезни" opens the card's case history in
// the desktop's word processor; it is off while no history is attached (a
// card not yet saved).
class TFormMedCart : public QDialog
{
    Q_OBJECT
public:
    explicit TFormMedCart(QWidget *parent = nullptr);

    // A new card: today's date, every other field empty, no case history.
    void ResetCard();
    // An existing card, its diagnoses split into lines; historyPath is its
    // case history.
    void ShowCard(const THandbookCartItem &card, const QString &historyPath);
    // The fields into a card record, the diagnoses' non-empty lines joined.
    void StoreCard(THandbookCartItem &card) const;
    QString HistoryPath() const { return m_historyPath; }

    // Run by "Сохранить" with the dialog's fields before the dialog closes:
    // false (the handler has said why) keeps it open with everything typed.
    std::function<bool(const THandbookCartItem &)> SaveCard;

    // The age groups offered by "Дата рождения".
    static QStringList AgeGroups();

    QGroupBox *PanelCard;
    QGroupBox *PanelPatient;
    QGroupBox *PanelNotes;
    QLineEdit *ENum;
    QLineEdit *EDateOfCreate;
    QLineEdit *EFio;
    QComboBox *CBDateOfBirth;
    QLineEdit *EHomeAddr;
    QLineEdit *EWorkAddr;
    QPlainTextEdit *MemoAlDiag;
    QPlainTextEdit *MemoGomDiag;
    QPlainTextEdit *MemoNote[4];
    QPushButton *BSave;
    QPushButton *BHistory;
    QPushButton *BCancel;

    void BSaveClick();
    void BHistoryClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_historyPath;
};
