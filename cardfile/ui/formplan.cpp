/*
 * Builds the dialog for a planned appointment: one row of date, time and type fields and, below
 * it, an optional list of patients copied from the card list. A caller resets the form or shows an
 * entry, runs the dialog and reads the result back with StorePlan. SetWithPatients decides whether
 * the patient list shows, and BSaveClick then requires a chosen patient before it accepts. The
 * patient list keeps the card list's row order, so SelectedPatient returns a row of the model that
 * FillPatients copied.
 */
#include "formplan.h"

#include "cardfile/model/cardlistmodel.h"
#include "cardfile/model/receptiondata.h"
#include "cardfile/model/receptionitem.h"

#include "common/model/messages.h"
#include "common/ui/enterbutton.h"
#include "common/ui/minimizeprogram.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

TFormPlan::TFormPlan(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormPlan"));
    setWindowTitle(QStringLiteral("Запись пациента"));

    auto *general = new QGroupBox(QStringLiteral(" Общие данные"), this);
    DateEdit = new QDateEdit(general);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    DateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DateEdit->setCalendarPopup(true);
    DateEdit->setToolTip(QStringLiteral("Дата приема"));
    TimeEdit = new QTimeEdit(general);
    TimeEdit->setObjectName(QStringLiteral("TimeEdit"));
    TimeEdit->setDisplayFormat(QStringLiteral("HH:mm"));
    TimeEdit->setToolTip(QStringLiteral("Время приема"));
    ComboType = new QComboBox(general);
    ComboType->setObjectName(QStringLiteral("ComboType"));
    ComboType->addItems(PlanTypeNames());
    ComboType->setToolTip(QStringLiteral("Тип приема"));
    auto *row = new QHBoxLayout(general);
    auto *dateLabel = new QLabel(QStringLiteral("Дата и время"), general);
    dateLabel->setBuddy(DateEdit);
    row->addWidget(dateLabel);
    row->addWidget(DateEdit);
    row->addWidget(TimeEdit);
    row->addWidget(new QLabel(QStringLiteral("как"), general));
    row->addWidget(ComboType, 1);

    PanelPatients = new QGroupBox(QStringLiteral(" Запись о приеме для пациента"), this);
    ListPatients = new QTreeWidget(PanelPatients);
    ListPatients->setObjectName(QStringLiteral("ListPatients"));
    ListPatients->setRootIsDecorated(false);
    ListPatients->setUniformRowHeights(true);
    ListPatients->setHeaderLabels({QStringLiteral("№ карты"), QStringLiteral("ФИО")});
    ListPatients->header()->setStretchLastSection(true);
    ListPatients->setColumnWidth(0, 80);
    // A double click goes through BSaveClick, so it gets the same patient check as the button and
    // Ctrl+S.
    connect(ListPatients, &QTreeWidget::itemDoubleClicked, this, [this] { BSaveClick(); });
    auto *pl = new QVBoxLayout(PanelPatients);
    pl->addWidget(ListPatients);

    BSave = new QPushButton(QStringLiteral("Сохранить"), this);
    BSave->setObjectName(QStringLiteral("BSave"));
    BCancel = new QPushButton(QStringLiteral("Отменить"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    connect(BSave, &QPushButton::clicked, this, &TFormPlan::BSaveClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *save = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), this);
    connect(save, &QShortcut::activated, this, &TFormPlan::BSaveClick);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BSave);
    buttons->addWidget(BCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(general);
    layout->addWidget(PanelPatients, 1);
    layout->addLayout(buttons);
    setTabOrder(DateEdit, TimeEdit);
    setTabOrder(TimeEdit, ComboType);
    setTabOrder(ComboType, ListPatients);
    setTabOrder(ListPatients, BSave);
    setTabOrder(BSave, BCancel);
    // Enter in the date or time field saves nothing by itself; double click
    // on a patient and Ctrl+S confirm.
    SetEnterButton(this, nullptr);
    // The form starts short, without the patient list, and filled with the current moment.
    SetWithPatients(false);
    ResetPlan();
}

void TFormPlan::SetWithPatients(bool withPatients)
{
    m_withPatients = withPatients;
    PanelPatients->setVisible(withPatients);
    if (withPatients) {
        setMinimumSize(420, 300);
        resize(460, 500);
    } else {
        // With the panel hidden, a minimum height of 0 and a height from sizeHint leave no empty
        // space where the list was.
        setMinimumSize(420, 0);
        resize(460, sizeHint().height());
    }
}

void TFormPlan::ResetPlan()
{
    const QDateTime now = QDateTime::currentDateTime();
    DateEdit->setDate(now.date());
    // Seconds and milliseconds are dropped, so the field holds only what "HH:mm" shows and
    // StorePlan writes.
    TimeEdit->setTime(QTime(now.time().hour(), now.time().minute()));
    // Index 2 is the third name of PlanTypeNames, the default type.
    ComboType->setCurrentIndex(2);
}

void TFormPlan::ShowPlan(const TReceptionItem &entry)
{
    if (const QDate d = ReadEntryDate(entry.Date); d.isValid())
        DateEdit->setDate(d);
    if (const QTime t = ReadEntryTime(entry.Time); t.isValid())
        TimeEdit->setTime(t);
    // A kind outside the combo's range leaves the current type, just as an unreadable date or time
    // leaves its field.
    const int kind = entry.kindIndex();
    if (kind >= 0 && kind < ComboType->count())
        ComboType->setCurrentIndex(kind);
}

void TFormPlan::StorePlan(TReceptionItem &entry) const
{
    // Date and time are stored as text in the same formats the fields display.
    entry.Date = DateEdit->date().toString(QStringLiteral("dd.MM.yyyy"));
    entry.Time = TimeEdit->time().toString(QStringLiteral("HH:mm"));
    // The type is stored as one digit character: index 3 gives '3', and an empty combo (index -1)
    // stores '0'.
    entry.Kind = QChar(u'0' + qMax(0, ComboType->currentIndex()));
}

void TFormPlan::FillPatients(const TCardListModel &cards)
{
    // Clearing first keeps a second call from adding the patients twice; the new rows go in with
    // one addTopLevelItems call.
    ListPatients->clear();
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < cards.rowCount(); ++i)
        items.append(new QTreeWidgetItem({cards.text(i, TCardListModel::ColNum), cards.text(i, TCardListModel::ColFio)}));
    ListPatients->addTopLevelItems(items);
}

int TFormPlan::SelectedPatient() const
{
    QTreeWidgetItem *item = ListPatients->currentItem();
    // The current item can outlive its selection, so a row that is current but not selected counts
    // as no choice.
    if (!item || !item->isSelected())
        return -1;
    // The list is flat and filled in model order, so the item's top-level index is the card list
    // row.
    return ListPatients->indexOfTopLevelItem(item);
}

void TFormPlan::BSaveClick()
{
    // Without the patient list the date, time and type are enough and the dialog accepts at once.
    if (m_withPatients && SelectedPatient() < 0) {
        ShowWarning(QStringLiteral("Необходимо выделить пациента."));
        ListPatients->setFocus();
        return;
    }
    accept();
}

void TFormPlan::changeEvent(QEvent *e)
{
    // The program's minimize handling runs before the base class sees the change.
    MinimizeProgramOnMinimize(this, e);
    QDialog::changeEvent(e);
}
