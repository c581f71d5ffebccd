/*
 * Builds the "Поиск" dialog: a labelled search field with "Найти далее" and "Отмена" stacked on
 * its right. The find button is enabled only while the field holds text. A click or Enter hands
 * the text to the FindNext callback, which the owner must set. BFindClick never closes the dialog,
 * so repeated finds reuse the same text.
 */
#include "formsearchpatient.h"

#include "common/ui/enterbutton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormSearchPatient::TFormSearchPatient(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSearchPatient"));
    setWindowTitle(QStringLiteral("Поиск"));
    ESearch = new QLineEdit(this);
    ESearch->setObjectName(QStringLiteral("ESearch"));
    ESearch->setToolTip(QStringLiteral("Слово для поиска. Можно задавать целиком или только его часть."));
    BFind = new QPushButton(QStringLiteral("Найти далее"), this);
    BFind->setObjectName(QStringLiteral("BFind"));
    // textChanged fires only on a change, so the empty starting field needs this initial state.
    BFind->setEnabled(false);
    BCancel = new QPushButton(QStringLiteral("Отмена"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    connect(ESearch, &QLineEdit::textChanged, this, [this](const QString &t) { BFind->setEnabled(!t.isEmpty()); });
    connect(BFind, &QPushButton::clicked, this, &TFormSearchPatient::BFindClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *label = new QLabel(QStringLiteral("Что: "), this);
    label->setBuddy(ESearch);
    auto *field = new QHBoxLayout;
    field->addWidget(label);
    field->addWidget(ESearch, 1);
    auto *row = new QVBoxLayout;
    row->addLayout(field);
    row->addStretch();
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(BFind);
    buttons->addWidget(BCancel);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addLayout(buttons);
    // Enter in the field finds the next patient; it changes no data.
    SetEnterButton(this, BFind);
    resize(375, 100);
}

void TFormSearchPatient::BFindClick()
{
    // BFindClick is public and may run while the button is disabled; an unset FindNext is skipped
    // rather than calling an empty std::function.
    if (!ESearch->text().isEmpty() && FindNext)
        FindNext(ESearch->text());
}
