/*
 * Builds a modal dialog with four control tabs and a help tab over one set of follow-up visits,
 * and copies chosen results back into them. LoadControl fills every tab at once. It decodes the
 * diary into m_diary and loads the day-1 field into m_day1, which backs the control-2 grid,
 * control 3 and control 4. In control 2, clicking a box advances that row's code, and a change of
 * current row rebuilds the expected and matching lists. In control 4, ticking a group rebuilds its
 * list. OpenControl runs load, then exec, then SaveControl only on accept in mode 1.
 */
#include "formanalysectrl.h"

#include "captionstrip.h"
#include "helpview.h"
#include "quesgridview.h"

#include "analysis/model/analysisdata.h"
#include "analysis/model/quesgrid.h"

#include "common/model/messages.h"

#include <QAction>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A list of the control: section, symptom, days, and a hidden fourth column.
QTreeWidget *controlList(const QString &days)
{
    // Each control list is a fresh tree of four columns; fillRows writes the row's GridRow as text
    // into the hidden fourth column, so it travels with every item without being shown.
    auto *t = new QTreeWidget;
    t->setRootIsDecorated(false);
    t->setColumnCount(4);
    t->setHeaderLabels({QStringLiteral("Раздел"), QStringLiteral("Симптом"), days, QString()});
    t->setColumnHidden(3, true);
    t->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    // The days column is as wide as its caption reads.
    t->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // With the last section not stretched, the hidden column takes no spare width and only the
    // symptom column absorbs it.
    t->header()->setStretchLastSection(false);
    t->setColumnWidth(0, 200);
    return t;
}

} // namespace

// m_day1 is created with the dialog as parent and stays for the dialog's lifetime, while
// LoadControl reloads its contents on each call.
TFormAnalyseCtrl::TFormAnalyseCtrl(TAnalysisData &data, QWidget *parent)
    : QDialog(parent), m_data(data), m_day1(new TQuesGrid(TQuesGrid::TagFixed, this))
{
    setObjectName(QStringLiteral("FormAnalyseCtrl"));
    setWindowTitle(QStringLiteral("Контроль"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    setMinimumSize(700, 460);
    resize(1100, 760);

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Saving here only accepts the dialog; writing into the visits happens in OpenControl after
    // exec returns.
    m_save = bar->addAction(QStringLiteral("Сохранить"), this, &QDialog::accept);
    m_save->setToolTip(QStringLiteral("Сохранить изменения для пациента"));
    m_save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction *exit = bar->addAction(QStringLiteral("Выход"), this, &QDialog::reject);
    exit->setToolTip(QStringLiteral("Выход без сохранения"));

    PageControl = new QTabWidget(this);
    // Control 1.
    ListCtrl1 = controlList(QStringLiteral(" Появление через N дней "));
    ListCtrl1->setObjectName(QStringLiteral("ListCtrl1"));
    PageControl->addTab(NewCaptionedPanel(QStringLiteral(" Симптомы ПР 1-го дня, которых нет в ПР 2-го дня"), ListCtrl1,
                                          TCaptionFont::Bold),
                        QStringLiteral("КОНТРОЛЬ №1"));

    // Control 2.
    GridCtrl2 = new TQuesGridView;
    GridCtrl2->setObjectName(QStringLiteral("GridCtrl2"));
    // The view shows m_day1 itself, so a code set by AdvanceCode and the current row read by
    // RefreshExpected are the same data.
    GridCtrl2->SetGrid(m_day1);
    GridCtrl2->SetBoxMode(TQuesGridView::BoxCode);
    GridCtrl2->SetReadOnly(true);
    connect(GridCtrl2, &TQuesGridView::BoxClicked, this, &TFormAnalyseCtrl::AdvanceCode);
    connect(m_day1, &TQuesGrid::CurrentChanged, this, &TFormAnalyseCtrl::RefreshExpected);
    auto *modes = new QWidget;
    auto *ml = new QVBoxLayout(modes);
    ml->setContentsMargins(2, 2, 2, 2);
    auto *group = new QButtonGroup(this);
    // One radio per code mode with its button id equal to the mode, so idClicked hands 0 or 1
    // straight to SetMode.
    for (int m = 0; m < 2; ++m) {
        RadioMode[m] = new QRadioButton(FollowUp::ModeName(m) + u' ' + FollowUp::ModeLabel(m), modes);
        group->addButton(RadioMode[m], m);
        ml->addWidget(RadioMode[m]);
    }
    RadioMode[0]->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this, &TFormAnalyseCtrl::SetMode);
    ListExpected = new QListWidget;
    ListExpected->setObjectName(QStringLiteral("ListExpected"));
    ml->addWidget(NewCaptionStrip(QStringLiteral(" Ожидаемые"), nullptr, TCaptionFont::Bold));
    ml->addWidget(ListExpected, 1);
    ListMatching = controlList(QStringLiteral(" Через N дней "));
    ListMatching->setObjectName(QStringLiteral("ListMatching"));
    auto *c2 = new QSplitter(Qt::Horizontal);
    c2->addWidget(NewCaptionedPanel(QStringLiteral(" Все симптомы ПР 1-го дня                | Миазм "), GridCtrl2,
                                    TCaptionFont::Bold));
    auto *right = new QSplitter(Qt::Vertical);
    right->addWidget(modes);
    right->addWidget(NewCaptionedPanel(QStringLiteral(" Соответствующие  симптомы"), ListMatching, TCaptionFont::Bold));
    c2->addWidget(right);
    c2->setStretchFactor(0, 3);
    c2->setStretchFactor(1, 2);
    PageControl->addTab(c2, QStringLiteral("КОНТРОЛЬ №2"));

    // Control 3.
    ListCtrl3 = controlList(QStringLiteral(" Появление через N дней "));
    ListCtrl3->setObjectName(QStringLiteral("ListCtrl3"));
    PageControl->addTab(
        NewCaptionedPanel(QStringLiteral(" Симптомы ПР 1-го дня Ш-рубрики"), ListCtrl3, TCaptionFont::Bold),
        QStringLiteral("КОНТРОЛЬ №3"));

    // Control 4.
    auto *c4 = new QWidget;
    auto *c4l = new QHBoxLayout(c4);
    c4l->setContentsMargins(0, 0, 0, 0);
    auto *prep = new QWidget;
    auto *pl = new QVBoxLayout(prep);
    pl->setContentsMargins(2, 2, 2, 2);
    pl->addWidget(NewCaptionStrip(QStringLiteral(" Назначен. препарат"), nullptr, TCaptionFont::Bold));
    pl->addWidget(new QLabel(QStringLiteral("Препарат: ")));
    EditRemedy = new QLineEdit;
    EditRemedy->setObjectName(QStringLiteral("EditRemedy"));
    pl->addWidget(EditRemedy);
    pl->addWidget(new QLabel(QStringLiteral("Рубрика:")));
    ListGroups = new QListWidget;
    ListGroups->setObjectName(QStringLiteral("ListGroups"));
    for (const QString &g : FollowUp::RubricGroups()) {
        auto *item = new QListWidgetItem(g, ListGroups);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // The connection is made after the items are filled, so building the list does not run
    // RefreshControl4.
    connect(ListGroups, &QListWidget::itemChanged, this, &TFormAnalyseCtrl::RefreshControl4);
    pl->addWidget(ListGroups, 1);
    ListCtrl4 = controlList(QStringLiteral(" Появление через N дней "));
    ListCtrl4->setObjectName(QStringLiteral("ListCtrl4"));
    c4l->addWidget(prep, 1);
    c4l->addWidget(NewCaptionedPanel(QStringLiteral(" Все симптомы ПР 1-го дня"), ListCtrl4, TCaptionFont::Bold), 3);
    PageControl->addTab(c4, QStringLiteral("КОНТРОЛЬ №4"));

    HelpView = new THelpView;
    PageControl->addTab(HelpView, QStringLiteral("ПОМОЩЬ ПО КОНТРОЛЮ"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addWidget(PageControl, 1);
}

// Replaces the list's contents: it clears first, then adds one item per row in the given order; an
// empty row list leaves the list empty.
void TFormAnalyseCtrl::fillRows(QTreeWidget *list, const QList<FollowUp::TControlRow> &rows) const
{
    list->clear();
    for (const FollowUp::TControlRow &r : rows)
        new QTreeWidgetItem(list, {r.Section, r.Symptom, r.Days, QString::number(r.GridRow)});
}

void TFormAnalyseCtrl::LoadControl(const FollowUp::TFollowUpVisits &visits, int mode)
{
    // Any mode other than 2 counts as 1, and only mode 1 can edit or save.
    m_mode = mode == 2 ? 2 : 1;
    // The diary and date are kept in members because RefreshExpected and RefreshControl4 read them
    // again after loading.
    m_diary = FollowUp::DecodeDailyInfo(visits.DailyInfo);
    m_date = visits.Date;
    HelpView->SetHelp(&m_data.HelpC);
    m_save->setVisible(m_mode == 1);
    m_save->setEnabled(m_mode == 1);
    EditRemedy->setReadOnly(m_mode != 1);
    ListGroups->setEnabled(m_mode == 1);

    // Control 1 reads a local grid loaded from Analyse1Do3 that is dropped once its rows are
    // listed.
    TQuesGrid do3;
    do3.LoadField(visits.Analyse1Do3, true);
    QList<FollowUp::TControlRow> rows = FollowUp::ControlRows(do3, {}, FollowUp::Vanished);
    FollowUp::FillDays(rows, m_diary, m_date);
    fillRows(ListCtrl1, rows);

    // m_day1 must be loaded before control 3, control 4 and SetMode below, since all of them read
    // it.
    m_day1->LoadField(visits.Analyse1Do1, true);
    m_day1->SetReadOnly(true);
    rows = FollowUp::ControlRows(*m_day1, {QStringLiteral("Ш руб")});
    FollowUp::FillDays(rows, m_diary, m_date);
    fillRows(ListCtrl3, rows);

    const FollowUp::TControl4 c4 = FollowUp::DecodeControl4(visits.DailyCtrl4);
    // A first control starts from the remedy prescribed.
    EditRemedy->setText(visits.DailyCtrl4.isEmpty() ? visits.Preps.section(u';', 0, 0) : c4.Remedy);
    {
        // Ticks are set with the list's signals blocked so each change does not rebuild control 4;
        // RefreshControl4 then runs once.
        const QSignalBlocker block(ListGroups);
        for (int i = 0; i < ListGroups->count(); ++i)
            ListGroups->item(i)->setCheckState(c4.Groups.contains(ListGroups->item(i)->text()) ? Qt::Checked
                                                                                             : Qt::Unchecked);
    }
    RefreshControl4();
    // Resets the code mode to 0 on every load, which also rebuilds the control-2 lists for
    // m_day1's current row.
    SetMode(0);
    PageControl->setCurrentIndex(0);
}

// Analyse1Do1 and DailyCtrl4 are written only when their content changed, while ControlSaved is
// set on every call.
void TFormAnalyseCtrl::SaveControl(FollowUp::TFollowUpVisits &visits) const
{
    // The grid gives back every section, empty ones included: a field whose
    // sections did not change keeps its stored text.
    const auto sections = [](const QString &text) {
        // Trailing empty sections are dropped, so "a|b||" and "a|b" both give [a, b] and compare
        // equal.
        QStringList items = text.split(u'|');
        while (!items.isEmpty() && items.constLast().isEmpty())
            items.removeLast();
        return items;
    };
    const QString day1 = m_day1->FieldText(true);
    if (sections(day1) != sections(visits.Analyse1Do1))
        visits.Analyse1Do1 = day1;
    FollowUp::TControl4 c4;
    c4.Remedy = EditRemedy->text();
    for (int i = 0; i < ListGroups->count(); ++i)
        if (ListGroups->item(i)->checkState() == Qt::Checked)
            c4.Groups << ListGroups->item(i)->text();
    // A first control left as it opened (the remedy prescribed, no group
    // ticked) stays unwritten: it opens the same way again.
    const bool untouched =
        visits.DailyCtrl4.isEmpty() && c4.Groups.isEmpty() && c4.Remedy == visits.Preps.section(u';', 0, 0);
    // Any change, or a control already stored once, writes the encoded remedy and ticked groups.
    if (!untouched)
        visits.DailyCtrl4 = FollowUp::EncodeControl4(c4);
    visits.ControlSaved = true;
}

bool TFormAnalyseCtrl::OpenControl(FollowUp::TFollowUpVisits &visits, int mode)
{
    LoadControl(visits, mode);
    // Returns false and leaves the visits untouched unless the dialog was accepted in mode 1.
    if (exec() != QDialog::Accepted || m_mode != 1)
        return false;
    SaveControl(visits);
    return true;
}

void TFormAnalyseCtrl::SetMode(int mode)
{
    // Any value other than 1 becomes 0, which keeps the RadioMode index in range.
    m_codeMode = mode == 1 ? 1 : 0;
    // The radio is checked only when it differs, so a call coming from idClicked leaves it as it
    // is, while a call from LoadControl moves the visible choice back.
    if (!RadioMode[m_codeMode]->isChecked())
        RadioMode[m_codeMode]->setChecked(true);
    RefreshExpected();
}

void TFormAnalyseCtrl::AdvanceCode(int row)
{
    // Clicks are ignored outside mode 1, outside the grid's rows and on head rows.
    if (m_mode != 1 || row < 0 || row >= m_day1->RowCount() || m_day1->IsHead(row))
        return;
    // The new code is derived from the row's current code in the selected mode; the viewport is
    // repainted so the change appears.
    m_day1->SetCell(TQuesGrid::ColCode, row, FollowUp::NextCode(m_codeMode, m_day1->Cell(TQuesGrid::ColCode, row)));
    GridCtrl2->viewport()->update();
    RefreshExpected();
}

void TFormAnalyseCtrl::RefreshExpected()
{
    // Both lists are cleared first, so having no current row or being on a head row leaves them
    // empty.
    ListExpected->clear();
    ListMatching->clear();
    const int row = m_day1->Row();
    if (row < 0 || row >= m_day1->RowCount() || m_day1->IsHead(row))
        return;
    const QString code = m_day1->Cell(TQuesGrid::ColCode, row);
    ListExpected->addItems(FollowUp::ExpectedLines(m_codeMode, code));
    const int a = FollowUp::CodePosition(m_codeMode, code);
    // Only positions 1 to 5 list matching complaints, from the group one past the position:
    // position 3 reads ExpectedGroup(4), while 0 or 6 leaves the list empty.
    if (a > 0 && a < 6)
        fillRows(ListMatching, FollowUp::DiaryComplaints(m_diary, FollowUp::ExpectedGroup(a + 1), m_date));
}

void TFormAnalyseCtrl::RefreshControl4()
{
    // Ticked group texts are collected in the list's order.
    QStringList groups;
    for (int i = 0; i < ListGroups->count(); ++i)
        if (ListGroups->item(i)->checkState() == Qt::Checked)
            groups << ListGroups->item(i)->text();
    // With no group ticked, the result list is simply emptied.
    if (groups.isEmpty()) {
        ListCtrl4->clear();
        return;
    }
    QList<FollowUp::TControlRow> rows = FollowUp::ControlRows(*m_day1, groups);
    FollowUp::FillDays(rows, m_diary, m_date);
    // Rows are sorted only after FillDays has set their days.
    FollowUp::SortByDays(rows);
    fillRows(ListCtrl4, rows);
}
