/*
 * Builds and runs the modal prompt for a missing disc. The constructor lays out the drive icon,
 * the three message lines and the two buttons; each showing beeps and puts focus on "Повторить".
 * AskInsertCD turns the dialog's result into a bool: "Повторить" accepts, while "Отменить" or the
 * close button rejects.
 */
#include "forminsertcd.h"

#include "messagelayout.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

TFormInsertCD::TFormInsertCD(const QString &discName, QWidget *parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
{
    setObjectName(QStringLiteral("FormInsertCD"));
    setWindowTitle(QStringLiteral("Вставьте диск"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *prompt = new QLabel(QStringLiteral("Вставьте в дисковод диск:"), this);
    LabelDisc = NewBoldNameLabel(discName, this);
    LabelDisc->setObjectName(QStringLiteral("LabelDisc"));
    auto *hint = new QLabel(QStringLiteral("и нажмите \"Повторить\"."), this);

    BRetry = new QPushButton(QStringLiteral("Повторить"), this);
    BRetry->setObjectName(QStringLiteral("BRetry"));
    BRetry->setToolTip(QStringLiteral("Искать диск снова"));
    BRetry->setDefault(true);
    BCancel = new QPushButton(QStringLiteral("Отменить"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    BCancel->setToolTip(QStringLiteral("Отменить операцию"));
    BCancel->setAutoDefault(false);
    connect(BRetry, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);

    LayOutMessageDialog(this, QStyle::SP_DriveCDIcon, {prompt, LabelDisc, hint}, {BRetry, BCancel});
}

void TFormInsertCD::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QApplication::beep();
    BRetry->setFocus();
}

bool AskInsertCD(const QString &discName)
{
    // A fresh dialog on the stack for each question, destroyed when the function returns.
    TFormInsertCD dialog(discName);
    return dialog.exec() == QDialog::Accepted;
}
