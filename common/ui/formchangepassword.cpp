/*
 * A modal dialog that checks the old password with TAccessPassword and sets the new one once it is
 * typed twice alike. Each showing clears the three edits. BOKClick runs its checks in a fixed
 * order and closes the dialog only after SetPassword succeeds.
 */
#include "formchangepassword.h"

#include "common/model/accesspassword.h"
#include "common/model/messages.h"
#include "common/ui/formpassword.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormChangePassword::TFormChangePassword(TAccessPassword &password, QWidget *parent)
    : QDialog(parent), m_password(password)
{
    setObjectName(QStringLiteral("FormChangePassword"));
    setWindowTitle(QStringLiteral("Изменение пароля"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    EOldPassword = NewPasswordEdit(this, QStringLiteral("EOldPassword"));
    ENewPassword = NewPasswordEdit(this, QStringLiteral("ENewPassword"));
    EConfirm = NewPasswordEdit(this, QStringLiteral("EConfirm"));
    BOK = new QPushButton(QStringLiteral("Oк"), this);
    BOK->setObjectName(QStringLiteral("BOK"));
    BOK->setToolTip(QStringLiteral("Изменить пароль"));
    BOK->setDefault(true);
    BCancel = new QPushButton(QStringLiteral("Отменить"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    BCancel->setToolTip(QStringLiteral("Отменить операцию"));
    BCancel->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Старый пароль"), EOldPassword);
    form->addRow(QStringLiteral("Новый пароль"), ENewPassword);
    form->addRow(QStringLiteral("Подтверждение"), EConfirm);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BOK);
    buttons->addWidget(BCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // The dialog keeps the size its layout needs and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BOK, &QPushButton::clicked, this, &TFormChangePassword::BOKClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormChangePassword::FormShow()
{
    EOldPassword->clear();
    ENewPassword->clear();
    EConfirm->clear();
    EOldPassword->setFocus();
}

// FormShow runs on every showing, so text typed in an earlier attempt never reappears.
void TFormChangePassword::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// The checks run in order, and the first failure warns and returns with the dialog still open.
// First the old password is checked, then the new one must equal the confirmation, then an empty
// new password needs consent. Only Ok counts as consent; any other answer puts the focus on the
// new password.
void TFormChangePassword::BOKClick()
{
    if (!m_password.CheckPassword(EOldPassword->text())) {
        ShowWarning(QStringLiteral("Старый пароль неправильный!"));
        EConfirm->setFocus();
        return;
    }
    if (ENewPassword->text() != EConfirm->text()) {
        ShowWarning(QStringLiteral("Неправильное подтверждение."));
        EConfirm->setFocus();
        return;
    }
    if (ENewPassword->text().isEmpty()
        && AskConfirm(QStringLiteral("Пароль не задан. Подтверждаете это?"), MB_Ok | MB_Cancel) != MB_Ok) {
        ENewPassword->setFocus();
        return;
    }
    // An empty password is stored as the tab character.
    if (!m_password.SetPassword(ENewPassword->text())) {
        // A failed SetPassword leaves the dialog open with the fields as typed.
        ShowError(QStringLiteral("Изменение пароля"), QStringLiteral("Ошибка изменения пароля."));
        return;
    }
    ShowInfo(QStringLiteral("Пароль успешно изменен."));
    accept();
}
