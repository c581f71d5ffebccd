#include "formconfirmdel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TFormConfirmDel::TFormConfirmDel(const QString &patientName, QWidget *parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
{
    setObjectName(QStringLiteral("FormConfirmDel"));
    setWindowTitle(QStringLiteral("Удаление"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *icon = new QLabel(this);
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(side, side));
    auto *prompt = new QLabel(QStringLiteral("Удалить пациента:"), this);
    LabelName = new QLabel(patientName, this);
    LabelName->setObjectName(QStringLiteral("LabelName"));
    LabelName->setTextFormat(Qt::PlainText);
    LabelName->setWordWrap(true);
    QFont bold = LabelName->font();
    bold.setBold(true);
    LabelName->setFont(bold);

    BYes = new QPushButton(QStringLiteral("Да"), this);
    BYes->setObjectName(QStringLiteral("BYes"));
    BYes->setToolTip(QStringLiteral("Удалить пациента"));
    BCancel = new QPushButton(QStringLiteral("Отменить"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    BCancel->setToolTip(QStringLiteral("Отменить операцию"));
    BCancel->setDefault(true);
    connect(BYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *texts = new QVBoxLayout;
    texts->addWidget(prompt);
    texts->addWidget(LabelName);
    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(8);
    top->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BYes);
    buttons->addWidget(BCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    LabelName->setMinimumWidth(260);
}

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
