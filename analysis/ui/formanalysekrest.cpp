/*
 * Shows and edits the four parts of a TSKCross in a modal dialog. SetCross loads a cross into the
 * fields, Cross reads them back, and paintEvent draws the diagonal cross behind them. EditCross
 * runs these in order: build, SetCross, SetReadOnly, exec, then Cross only after an accepted run
 * in editable mode.
 */
#include "formanalysekrest.h"

#include "analysis/model/fixedsections.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

TFormAnalyseKrest::TFormAnalyseKrest(const QStringList &modalities, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAnalyseKrest"));
    setWindowTitle(QStringLiteral("Крест св. Андрея"));
    resize(620, 440);
    setMinimumSize(480, 360);

    ETop = new QLineEdit(this);
    ETop->setObjectName(QStringLiteral("ETop"));
    ELocalisation = new QComboBox(this);
    ELocalisation->setObjectName(QStringLiteral("ELocalisation"));
    // Editable, so a localisation outside the fixed section names can be typed. The list offers
    // FixedSections::Name for every index below FixedSections::Count.
    ELocalisation->setEditable(true);
    for (int i = 0; i < FixedSections::Count; ++i)
        ELocalisation->addItem(FixedSections::Name(i));
    EModalities = new QComboBox(this);
    EModalities->setObjectName(QStringLiteral("EModalities"));
    EModalities->setEditable(true);
    EModalities->addItems(modalities);
    EConcomitant = new QPlainTextEdit(this);
    EConcomitant->setObjectName(QStringLiteral("EConcomitant"));
    EConcomitant->setTabChangesFocus(true);

    // Puts a caption above its field and makes the field its buddy, so the caption's mnemonic
    // moves focus to it.
    auto labelled = [this](const QString &caption, QWidget *field) {
        auto *box = new QVBoxLayout;
        auto *label = new QLabel(caption, this);
        label->setBuddy(field);
        box->addWidget(label);
        box->addWidget(field);
        return box;
    };
    // The four fields sit in the quarters of the cross: top, left, right, bottom.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(40);
    grid->setVerticalSpacing(24);
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(ETop, 2);
    top->addStretch(1);
    // The top field spans both columns and takes the middle half of the width through the 1:2:1
    // stretches; the bottom box is centred the same way.
    grid->addLayout(top, 0, 0, 1, 2);
    grid->addLayout(labelled(QStringLiteral("Локализация:"), ELocalisation), 1, 0);
    grid->addLayout(labelled(QStringLiteral("Модальности:"), EModalities), 1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addLayout(labelled(QStringLiteral("Сопутствующие:"), EConcomitant), 2);
    bottom->addStretch(1);
    grid->addLayout(bottom, 2, 0, 1, 2);
    // The bottom row takes all spare height, so the concomitant box grows with the window.
    grid->setRowStretch(2, 1);

    BSave = new QPushButton(QStringLiteral("Сохранить"), this);
    BSave->setObjectName(QStringLiteral("BSave"));
    BSave->setToolTip(QStringLiteral("Сохранить изменения"));
    BCancel = new QPushButton(QStringLiteral("Отменить"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    BCancel->setToolTip(QStringLiteral("Отменить редактирование"));
    connect(BSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(save, &QShortcut::activated, BSave, &QPushButton::click);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BSave);
    buttons->addWidget(BCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    ETop->setFocus();
}

void TFormAnalyseKrest::SetCross(const TSKCross &cross)
{
    ETop->setText(cross.Top);
    ELocalisation->setCurrentText(cross.Localisation);
    EModalities->setCurrentText(cross.Modalities);
    EConcomitant->setPlainText(cross.Concomitant.join(u'\n'));
}

TSKCross TFormAnalyseKrest::Cross() const
{
    TSKCross c;
    c.Top = ETop->text();
    c.Localisation = ELocalisation->currentText();
    c.Modalities = EModalities->currentText();
    const QString lines = EConcomitant->toPlainText();
    // An empty box leaves Concomitant as the default-built cross has it, because splitting an
    // empty string would give one empty line. The lines a and b come back as two items.
    if (!lines.isEmpty())
        c.Concomitant = lines.split(u'\n');
    return c;
}

void TFormAnalyseKrest::SetReadOnly(bool readOnly)
{
    ETop->setReadOnly(readOnly);
    // The combo boxes are disabled rather than made read-only, so neither the list nor the typed
    // text can change.
    ELocalisation->setEnabled(!readOnly);
    EModalities->setEnabled(!readOnly);
    EConcomitant->setReadOnly(readOnly);
    BSave->setVisible(!readOnly);
}

bool TFormAnalyseKrest::EditCross(QWidget *parent, const QStringList &modalities, TSKCross *cross, bool readOnly)
{
    TFormAnalyseKrest form(modalities, parent);
    form.SetCross(*cross);
    form.SetReadOnly(readOnly);
    // In read-only mode the caller's cross is never touched, and false comes back even after the
    // dialog was accepted.
    if (form.exec() != QDialog::Accepted || readOnly)
        return false;
    *cross = form.Cross();
    return true;
}

void TFormAnalyseKrest::paintEvent(QPaintEvent *e)
{
    QDialog::paintEvent(e);
    // Two black lines, two pixels wide, crossing between the four fields.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    // The lines are drawn 8 pixels in from each edge and end above the buttons: with a 30-pixel
    // button the bottom edge rises 54 pixels. They are drawn on the dialog itself, so the child
    // fields paint over them.
    const QRect r = rect().adjusted(8, 8, -8, -(BSave->height() + 24));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}
