/*
 * A modal yes/no dialog naming the patient to delete, laid out with the question icon by
 * LayOutMessageDialog. ConfirmDelete shows it and reports the choice.
 */
#include "formconfirmdel.h"

#include "messagelayout.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

// Without a parent the active window becomes the parent.
TFormConfirmDel::TFormConfirmDel(const QString &patientName, QWidget *parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
{
    setObjectName(QStringLiteral("FormConfirmDel"));
    setWindowTitle(QStringLiteral("Удаление"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *prompt = new QLabel(QStringLiteral("Удалить пациента:"), this);
    LabelName = NewBoldNameLabel(patientName, this);
    LabelName->setObjectName(QStringLiteral("LabelName"));

    BYes = new QPushButton(QStringLiteral("Да"), this);
    BYes->setObjectName(QStringLiteral("BYes"));
    BYes->setToolTip(QStringLiteral("Удалить пациента"));
    BCancel = new QPushButton(QStringLiteral("Отменить"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    BCancel->setToolTip(QStringLiteral("Отменить операцию"));
    // Отменить is the default button, so Enter declines unless Да has the focus.
    BCancel->setDefault(true);
    connect(BYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);

    LayOutMessageDialog(this, QStyle::SP_MessageBoxQuestion, {prompt, LabelName}, {BYes, BCancel});
}

// Beeps and moves the focus to Отменить on every showing, not only the first.
void TFormConfirmDel::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QApplication::beep();
    BCancel->setFocus();
}

bool ConfirmDelete(const QString &patientName)
{
    TFormConfirmDel dialog(patientName);
    return dialog.exec() == QDialog::Accepted;
}
