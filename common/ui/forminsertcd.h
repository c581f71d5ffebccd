#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Asks for a disc that was not found in any drive, naming it; "Повторить"
// searches again, "Отменить" gives up.
class TFormInsertCD : public QDialog
{
    Q_OBJECT
public:
    explicit TFormInsertCD(const QString &discName, QWidget *parent = nullptr);

    QLabel *LabelDisc = nullptr;
    QPushButton *BRetry = nullptr;
    QPushButton *BCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

// True when the user inserted the disc and asks to search again.
bool AskInsertCD(const QString &discName);
