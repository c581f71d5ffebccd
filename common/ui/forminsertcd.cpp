#include "forminsertcd.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TFormInsertCD::TFormInsertCD(const QString &discName, QWidget *parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
{
    setObjectName(QStringLiteral("FormInsertCD"));
    setWindowTitle(QStringLiteral("Вставьте диск"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *icon = new QLabel(this);
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_DriveCDIcon, nullptr, this).pixmap(side, side));
    auto *prompt = new QLabel(QStringLiteral("Вставьте в дисковод диск:"), this);
    LabelDisc = new QLabel(discName, this);
    LabelDisc->setObjectName(QStringLiteral("LabelDisc"));
    LabelDisc->setTextFormat(Qt::PlainText);
    LabelDisc->setWordWrap(true);
    QFont bold = LabelDisc->font();
    bold.setBold(true);
    LabelDisc->setFont(bold);
    LabelDisc->setMinimumWidth(260);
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

    auto *texts = new QVBoxLayout;
    texts->addWidget(prompt);
    texts->addWidget(LabelDisc);
    texts->addWidget(hint);
    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(8);
    top->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BRetry);
    buttons->addWidget(BCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormInsertCD::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QApplication::beep();
    BRetry->setFocus();
}

bool AskInsertCD(const QString &discName)
{
    TFormInsertCD dialog(discName);
    return dialog.exec() == QDialog::Accepted;
}
