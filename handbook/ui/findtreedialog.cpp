/*
 * Builds the tree search dialog in code and exposes its search text and its two options through
 * getters and setters. Find Next follows whether the text field is empty, through the textChanged
 * connection. It is the default button, so Enter triggers it, and it calls findNext.
 */
#include "findtreedialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFindTreeDialog::TFindTreeDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(QStringLiteral("Найти"));
    EFind = new QLineEdit(this);
    EFind->setObjectName(QStringLiteral("EFind"));
    auto *label = new QLabel(QStringLiteral("&Что:"), this);
    label->setBuddy(EFind);
    CheckMatchCase = new QCheckBox(QStringLiteral("С учетом &регистра"), this);
    CheckMatchCase->setObjectName(QStringLiteral("CheckMatchCase"));
    CheckWholeWord = new QCheckBox(QStringLiteral("Только слово &целиком"), this);
    CheckWholeWord->setObjectName(QStringLiteral("CheckWholeWord"));
    BFindNext = new QPushButton(QStringLiteral("&Найти далее"), this);
    BFindNext->setObjectName(QStringLiteral("BFindNext"));
    BFindNext->setDefault(true);
    BCancel = new QPushButton(QStringLiteral("Отмена"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    // Row 0 holds the label, the text field and Find Next. The whole-word box and Cancel share row
    // 1, and the match-case box sits alone in row 2.
    auto *grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(EFind, 0, 1);
    grid->addWidget(BFindNext, 0, 2);
    grid->addWidget(CheckWholeWord, 1, 0, 1, 2);
    grid->addWidget(BCancel, 1, 2);
    grid->addWidget(CheckMatchCase, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // The field starts empty, so the button starts disabled. SetFindText with non-empty text turns
    // it back on through the textChanged connection below.
    BFindNext->setEnabled(false);
    connect(EFind, &QLineEdit::textChanged, this, [this](const QString &t) { BFindNext->setEnabled(!t.isEmpty()); });
    connect(BFindNext, &QPushButton::clicked, this, &TFindTreeDialog::findNext);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The width is fixed at 420. The height is whatever the grid asks for.
    resize(420, sizeHint().height());
}

QString TFindTreeDialog::FindText() const
{
    return EFind->text();
}

void TFindTreeDialog::SetFindText(const QString &text)
{
    EFind->setText(text);
}

HandbookContent::FindOptions TFindTreeDialog::Options() const
{
    return {CheckMatchCase->isChecked(), CheckWholeWord->isChecked()};
}

void TFindTreeDialog::SetOptions(HandbookContent::FindOptions options)
{
    CheckMatchCase->setChecked(options.matchCase);
    CheckWholeWord->setChecked(options.wholeWord);
}
