/*
 * Asks how to import a patient base from a file. The path is shown read-only, the two boxes start
 * from the options given, and Options reads them back once the dialog is accepted. Start accepts
 * and Cancel rejects.
 */
#include "formimportbase.h"

#include "common/ui/enterbutton.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormImportBase::TFormImportBase(QWidget *parent, const QString &file, const BaseImportOptions &options)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Импорт бд пациентов"));
    EditFile = new QLineEdit(file, this);
    EditFile->setReadOnly(true);
    EditFile->setToolTip(QStringLiteral("Файл, откуда будет импортироваться база данных"));
    EditFile->setMinimumWidth(360);
    CBDeleteAll = new QCheckBox(QStringLiteral("Удалить всех пациентов из программы. Полное обновление бд."), this);
    CBOverwrite = new QCheckBox(QStringLiteral("При нахождении одинаковых пациентов перезаписывать данные."), this);
    CBDeleteAll->setChecked(options.DeleteAllFirst);
    CBOverwrite->setChecked(options.OverwriteSame);
    BStart = new QPushButton(QStringLiteral("Начать"), this);
    BCancel = new QPushButton(QStringLiteral("Отменить"), this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Файл"), EditFile);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BStart);
    buttons->addWidget(BCancel);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(CBDeleteAll);
    top->addWidget(CBOverwrite);
    top->addStretch();
    top->addLayout(buttons);

    SetEnterButton(this, BStart);

    connect(CBDeleteAll, &QCheckBox::toggled, this, [this] { updateBoxes(); });
    connect(BStart, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Run once now, so that a DeleteAllFirst given as checked starts with the overwrite box
    // disabled.
    updateBoxes();
    // The path may be long: the field widens with the window, the boxes do not need to.
    setSizeGripEnabled(true);
}

BaseImportOptions TFormImportBase::Options() const
{
    BaseImportOptions o;
    o.DeleteAllFirst = CBDeleteAll->isChecked();
    o.OverwriteSame = CBOverwrite->isChecked();
    return o;
}

void TFormImportBase::updateBoxes()
{
    // Disabling keeps the box's check, so Options still reports OverwriteSame as it stood while
    // DeleteAllFirst is on.
    CBOverwrite->setEnabled(!CBDeleteAll->isChecked());
}
