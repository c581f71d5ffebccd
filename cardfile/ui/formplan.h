#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QTimeEdit;
class QTreeWidget;
class TCardListModel;
struct TReceptionItem;

// "Запись пациента": the date, time and type of a planned appointment and,
// when the calendar adds one, the patient it is for.
class TFormPlan : public QDialog
{
    Q_OBJECT
public:
    explicit TFormPlan(QWidget *parent = nullptr);

    // The tall form (500 pixels) shows the patient list; the short one hides it.
    void SetWithPatients(bool withPatients);
    bool WithPatients() const { return m_withPatients; }

    // Today, now, "По записи".
    void ResetPlan();
    // A date or time that does not read leaves its field unchanged.
    void ShowPlan(const TReceptionItem &entry);
    void StorePlan(TReceptionItem &entry) const;
    // Copies the card list's number and name into the patient list.
    void FillPatients(const TCardListModel &cards);
    // The chosen patient's row in the card list; -1 when none.
    int SelectedPatient() const;

    // "Сохранить": with the patient list shown a patient must be chosen.
    void BSaveClick();

    QDateEdit *DateEdit;
    QTimeEdit *TimeEdit;
    QComboBox *ComboType;
    QGroupBox *PanelPatients;
    QTreeWidget *ListPatients;
    QPushButton *BSave;
    QPushButton *BCancel;

protected:
    void changeEvent(QEvent *e) override;

private:
    bool m_withPatients = false;
};
