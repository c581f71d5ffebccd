#pragma once

#include "common/model/accesspassword.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The start-up question for the access password ("Авторизация доступа").
// The button handlers can be called without exec(): they close the dialog
// with accept() or reject().
class TFormPassword : public QDialog
{
    Q_OBJECT
public:
    // path is the password file; it is read here.
    explicit TFormPassword(const QString &path, QWidget *parent = nullptr);

    TAccessPassword &password() { return m_password; }

    // Empties and focuses the field, as each showing does.
    void FormShow();
    void BOKClick();
    void BCloseClick();
    void BChangeClick();

    QLabel *LabelPassword = nullptr;
    QLineEdit *EPassword = nullptr;
    QPushButton *BOK = nullptr;
    QPushButton *BClose = nullptr;
    QPushButton *BChange = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TAccessPassword m_password;
};

// A masked field of at most TAccessPassword::MaxLength characters shown as "*".
QLineEdit *NewPasswordEdit(QWidget *parent, const QString &objectName);

// Shows the password dialog for fileName in the data directory; true when the
// user got through. "Сменить" is offered only for "user.sp".
bool AskPassword(const QString &fileName);
