/*
 * Reads the access password from a file and asks for it before the program starts. The constructor
 * builds the masked field and the buttons, then loads the file; each showing empties the field.
 * "Oк" accepts on a matching password and rejects when the file could not be read. Otherwise it
 * lets the user retry or give up. "Сменить" hands the dialog's own password object to the change
 * dialog.
 */
#include "formpassword.h"

#include "common/model/globalvar.h"
#include "common/model/messages.h"
#include "common/ui/formchangepassword.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QLineEdit *NewPasswordEdit(QWidget *parent, const QString &objectName)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(TAccessPassword::MaxLength);
    // The style sheet fixes the mask character instead of leaving it to the platform style's
    // default.
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    // Wide enough for MaxLength + 2 mask characters plus 12 pixels of margin, so a full entry fits
    // without scrolling.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(TAccessPassword::MaxLength + 2, u'*')) + 12);
    return edit;
}

TFormPassword::TFormPassword(const QString &path, QWidget *parent) : QDialog(parent), m_password(path)
{
    setObjectName(QStringLiteral("FormPassword"));
    setWindowTitle(QStringLiteral("Авторизация доступа"));
    // No close button: Escape and Alt+F4 act as "Закрыть".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    LabelPassword = new QLabel(QStringLiteral("Введите пароль:"), this);
    EPassword = NewPasswordEdit(this, QStringLiteral("EPassword"));
    LabelPassword->setBuddy(EPassword);

    BOK = new QPushButton(QStringLiteral("Oк"), this);
    BOK->setObjectName(QStringLiteral("BOK"));
    BOK->setToolTip(QStringLiteral("Войти в программу"));
    BOK->setDefault(true);
    BClose = new QPushButton(QStringLiteral("Закрыть"), this);
    BClose->setObjectName(QStringLiteral("BClose"));
    BClose->setToolTip(QStringLiteral("Закрыть программу"));
    BChange = new QPushButton(QStringLiteral("Сменить"), this);
    BChange->setObjectName(QStringLiteral("BChange"));
    BChange->setToolTip(QStringLiteral("Сменить пароль"));
    // Only "Oк" is the default button, so Enter in the field always tries the password rather than
    // pressing another button.
    BChange->setAutoDefault(false);
    BClose->setAutoDefault(false);
    BChange->setVisible(QFileInfo(path).fileName() == QStringLiteral("user.sp"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BChange);
    buttons->addStretch(1);
    buttons->addWidget(BOK);
    buttons->addWidget(BClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelPassword);
    layout->addWidget(EPassword);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BOK, &QPushButton::clicked, this, &TFormPassword::BOKClick);
    connect(BClose, &QPushButton::clicked, this, &TFormPassword::BCloseClick);
    connect(BChange, &QPushButton::clicked, this, &TFormPassword::BChangeClick);

    // Read once here; BOKClick refuses to check anything when this read failed.
    m_password.load();
}

void TFormPassword::FormShow()
{
    EPassword->clear();
    EPassword->setFocus();
}

void TFormPassword::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormPassword::BOKClick()
{
    if (!m_password.isRead()) {
        ShowError(QString(), QStringLiteral("Пароль поврежден!\rОбратитесь к поставщику программы."));
        reject();
        return;
    }
    if (m_password.CheckPassword(EPassword->text())) {
        accept();
        return;
    }
    // Answering "Нет" rejects the dialog. In either case the field is then emptied and refocused
    // for another try.
    if (AskConfirm(QStringLiteral("Неправильный пароль!\rПовторить ввод?"), MB_Yes | MB_No) == MB_No)
        reject();
    EPassword->clear();
    EPassword->setFocus();
}

void TFormPassword::BCloseClick()
{
    reject();
}

void TFormPassword::BChangeClick()
{
    // Modal and local to this call; afterwards focus returns to the password field.
    TFormChangePassword change(m_password, this);
    change.exec();
    EPassword->setFocus();
}

bool AskPassword(const QString &fileName)
{
    // The path is the data directory and fileName joined by PathSep.
    TFormPassword dialog(GlobalVar().dataDir() + PathSep + fileName);
    return dialog.exec() == QDialog::Accepted;
}
