#pragma once

#include <QDialog>

class TAccessPassword;
class QLineEdit;
class QPushButton;

// Changes the password held by the password dialog ("Изменение пароля").
// BOKClick can be called without exec().
class TFormChangePassword : public QDialog
{
    Q_OBJECT
public:
    TFormChangePassword(TAccessPassword &password, QWidget *parent = nullptr);

    // Empties the three fields and focuses the old password, as each showing does.
    void FormShow();
    void BOKClick();

    QLineEdit *EOldPassword = nullptr;
    QLineEdit *ENewPassword = nullptr;
    QLineEdit *EConfirm = nullptr;
    QPushButton *BOK = nullptr;
    QPushButton *BCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TAccessPassword &m_password;
};
