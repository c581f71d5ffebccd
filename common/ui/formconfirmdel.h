#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// "Удаление": asks whether to delete a patient, named in bold. Sounds the
// default beep when shown; "Отменить" has the focus.
class TFormConfirmDel : public QDialog
{
    Q_OBJECT
public:
    explicit TFormConfirmDel(const QString &patientName, QWidget *parent = nullptr);

    QLabel *LabelName = nullptr;
    QPushButton *BYes = nullptr;
    QPushButton *BCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

// True when the user chose "Да".
bool ConfirmDelete(const QString &patientName);
