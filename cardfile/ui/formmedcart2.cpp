/*
 * The medical card dialog: one patient's card fields plus a dated list of visits and planned
 * appointments, edited in memory and written back only through StoreCard. ShowCard fills the
 * fields and copies the card's receptions into m_entries, which the dialog owns. MarkUnchanged
 * then takes a snapshot that HasChanges compares against, so reject can ask before changes are
 * discarded. Visits are edited through the shared TFormReception window and appointments through
 * TFormPlan. Every change ends in relist, which re-sorts m_entries by day and rebuilds the tree,
 * so a tree row always equals an index into m_entries. SetReadOnly turns the dialog into a viewer
 * where only read-only visit windows open.
 */
#include "formmedcart2.h"

#include "dialogexec.h"
#include "formcourse.h"
#include "formplan.h"
#include "formreception.h"

#include "cardfile/model/cardstore.h"
#include "cardfile/model/receptiondata.h"

#include "common/model/messages.h"
#include "common/model/textutil.h"
#include "common/ui/enterbutton.h"
#include "common/ui/minimizeprogram.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// The tooltip is set only for a non-empty hint, so callers passing QString() leave the field
// without one.
QLineEdit *newEdit(const char *name, const QString &hint, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        e->setToolTip(hint);
    return e;
}

// Tab changes focus instead of inserting a tab character, so the tab order set in the constructor
// runs through both memos.
QPlainTextEdit *newMemo(const char *name, QWidget *parent)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setTabChangesFocus(true);
    return m;
}

// The icon comes from the application style's standard pixmaps. iconText is the short label shown
// beside the icon on the reception toolbar, while text serves as both the full name and the
// tooltip.
QAction *newAction(QObject *parent, const char *name, const QString &iconText, const QString &text,
                   QStyle::StandardPixmap icon)
{
    auto *a = new QAction(QApplication::style()->standardIcon(icon), text, parent);
    a->setObjectName(QString::fromLatin1(name));
    a->setIconText(iconText);
    a->setToolTip(text);
    return a;
}

} // namespace

// Builds the card row, the patient panel and the reception panel, wires the commands, and creates
// the reception and plan windows once for reuse. It ends with ResetCard, so a fresh dialog holds
// an empty card that counts as unchanged.
TFormMedCart2::TFormMedCart2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormMedCart2"));
    setWindowTitle(QStringLiteral("Медицинская карта"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);

    auto *panelCard = new QGroupBox(QStringLiteral(" Карточка"), this);
    ENum = newEdit("ENum", QStringLiteral("Номер медицинской карты"), panelCard);
    EDateOfCreate = new QDateEdit(panelCard);
    EDateOfCreate->setObjectName(QStringLiteral("EDateOfCreate"));
    EDateOfCreate->setDisplayFormat(QStringLiteral("d MMMM yyyy"));
    EDateOfCreate->setCalendarPopup(true);
    EDateOfCreate->setToolTip(QStringLiteral("Дата заведения медикарты"));
    auto *cardRow = new QHBoxLayout(panelCard);
    auto *numLabel = new QLabel(QStringLiteral("№"), panelCard);
    numLabel->setBuddy(ENum);
    cardRow->addWidget(numLabel);
    cardRow->addWidget(ENum, 1);
    auto *startLabel = new QLabel(QStringLiteral("Начата"), panelCard);
    startLabel->setBuddy(EDateOfCreate);
    cardRow->addWidget(startLabel);
    cardRow->addWidget(EDateOfCreate);
    cardRow->addStretch(1);

    auto *panelPatient = new QGroupBox(QStringLiteral(" Данные о пациенте"), this);
    EFio = newEdit("EFio", QString(), panelPatient);
    EDateOfBirth = newEdit("EDateOfBirth", QString(), panelPatient);
    EHomeAddr = newEdit("EHomeAddr", QStringLiteral("Домашний адрес и телефон пациента"), panelPatient);
    EWorkAddr = newEdit("EWorkAddr", QStringLiteral("Место работы и телефон пациента"), panelPatient);
    MemoAlDiag = newMemo("MemoAlDiag", panelPatient);
    MemoGomDiag = newMemo("MemoGomDiag", panelPatient);
    auto *form = new QFormLayout(panelPatient);
    form->addRow(QStringLiteral("ФИО"), EFio);
    form->addRow(QStringLiteral("Дата рождения"), EDateOfBirth);
    form->addRow(QStringLiteral("Домашний адрес"), EHomeAddr);
    form->addRow(QStringLiteral("Место работы"), EWorkAddr);
    // The two diagnosis memos share the free height equally.
    auto *memos = new QVBoxLayout;
    memos->addWidget(new QLabel(QStringLiteral("Аллопатический  диагноз"), panelPatient));
    memos->addWidget(MemoAlDiag, 1);
    memos->addWidget(new QLabel(QStringLiteral("Гомеопатический диагноз"), panelPatient));
    memos->addWidget(MemoGomDiag, 1);
    form->addRow(memos);

    auto *panelReceptions = new QGroupBox(QStringLiteral(" Приемы и записи"), this);
    ListReceptions = new QTreeWidget(panelReceptions);
    ListReceptions->setObjectName(QStringLiteral("ListReceptions"));
    ListReceptions->setRootIsDecorated(false);
    ListReceptions->setUniformRowHeights(true);
    ListReceptions->setHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Препараты")});
    // The date column has a fixed width, and the preparations column takes the rest through
    // setStretchLastSection.
    ListReceptions->setColumnWidth(0, 105);
    ListReceptions->header()->setStretchLastSection(true);
    ToolBarReceptions = new QToolBar(panelReceptions);
    ToolBarReceptions->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBarReceptions->setIconSize(QSize(16, 16));
    ACT_NEW = newAction(this, "ACT_NEW", QStringLiteral("Прием"), QStringLiteral("Добавить прием"),
                        QStyle::SP_FileIcon);
    ACT_NEW2 = newAction(this, "ACT_NEW2", QStringLiteral("По зап"), QStringLiteral("Добавить по записи"),
                         QStyle::SP_DialogApplyButton);
    ACT_NEW3 = newAction(this, "ACT_NEW3", QStringLiteral("Запись"), QStringLiteral("Добавить запись"),
                         QStyle::SP_FileDialogDetailedView);
    ACT_EDIT = newAction(this, "ACT_EDIT", QStringLiteral("Ред"), QStringLiteral("Редактировать"),
                         QStyle::SP_FileDialogContentsView);
    ACT_DEL = newAction(this, "ACT_DEL", QStringLiteral("Удал"), QStringLiteral("Удалить"),
                        QStyle::SP_TrashIcon);
    ACT_COURSE = newAction(this, "ACT_COURSE", QStringLiteral("Ход лечения"),
                           QStringLiteral("Ход лечения: приемы, назначения и состояния симптомов по датам (F7)"),
                           QStyle::SP_FileDialogInfoView);
    ACT_COURSE->setShortcut(QKeySequence(Qt::Key_F7));
    ACT_NEW->setShortcut(QKeySequence(Qt::Key_Insert));
    ACT_EDIT->setShortcut(QKeySequence(Qt::Key_F2));
    ACT_DEL->setShortcut(QKeySequence(Qt::Key_Delete));
    // Each visit command is scoped to the list and added to it. Its shortcut then fires only while
    // focus is in the list, and the ActionsContextMenu policy set below shows these commands on
    // right click.
    for (QAction *a : {ACT_NEW, ACT_NEW2, ACT_NEW3, ACT_EDIT, ACT_DEL}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        ToolBarReceptions->addAction(a);
        ListReceptions->addAction(a);
    }
    // The course reads the whole list: beside the visit commands, from anywhere in the window.
    ToolBarReceptions->addSeparator();
    ToolBarReceptions->addAction(ACT_COURSE);
    // F7 is window-wide, and the action is added to the dialog itself so the shortcut works while
    // focus is in any field.
    ACT_COURSE->setShortcutContext(Qt::WindowShortcut);
    addAction(ACT_COURSE);
    ListReceptions->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Adding and editing visits work from anywhere in the window; deleting
    // only from the list, where Delete cannot mean a character.
    for (QAction *a : {ACT_NEW, ACT_EDIT}) {
        // This loop must run after the one above, which set these two actions to list-only
        // context. Here Insert and F2 are widened back to the whole window, while ACT_DEL stays
        // list-only.
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(ACT_NEW, &QAction::triggered, this, &TFormMedCart2::ACT_NEWExecute);
    connect(ACT_NEW2, &QAction::triggered, this, &TFormMedCart2::ACT_NEW2Execute);
    connect(ACT_NEW3, &QAction::triggered, this, &TFormMedCart2::ACT_NEW3Execute);
    connect(ACT_EDIT, &QAction::triggered, this, &TFormMedCart2::ACT_EDITExecute);
    connect(ACT_DEL, &QAction::triggered, this, &TFormMedCart2::ACT_DELExecute);
    connect(ACT_COURSE, &QAction::triggered, this, &TFormMedCart2::ACT_COURSEExecute);
    // A double click edits the entry. A change of current row re-enables the commands for the new
    // selection.
    connect(ListReceptions, &QTreeWidget::itemDoubleClicked, this, &TFormMedCart2::ACT_EDITExecute);
    connect(ListReceptions, &QTreeWidget::currentItemChanged, this, &TFormMedCart2::UpdateCommands);
    auto *rl = new QVBoxLayout(panelReceptions);
    rl->addWidget(ToolBarReceptions);
    rl->addWidget(ListReceptions, 1);

    ACT_SAVE = new QAction(QStringLiteral("Сохранить"), this);
    ACT_SAVE->setObjectName(QStringLiteral("ACT_SAVE"));
    // The action is added to the dialog so Ctrl+S saves from any field, not only from the button.
    ACT_SAVE->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    addAction(ACT_SAVE);
    connect(ACT_SAVE, &QAction::triggered, this, &TFormMedCart2::ACT_SAVEExecute);
    BSave = new QPushButton(QStringLiteral("Сохранить"), this);
    BSave->setObjectName(QStringLiteral("BSave"));
    BCancel = new QPushButton(QStringLiteral("Отменить"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    // BSave is the Enter button while editing. SetReadOnly later passes BCancel instead.
    SetEnterButton(this, BSave);
    connect(BSave, &QPushButton::clicked, this, &TFormMedCart2::ACT_SAVEExecute);
    // Cancel goes through the overridden reject, which asks before discarding changes.
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BSave);
    buttons->addWidget(BCancel);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(panelPatient);
    split->addWidget(panelReceptions);
    split->setChildrenCollapsible(false);
    // With a 3:2 stretch, extra width on resize goes mostly to the patient panel.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panelCard);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    // Each widget is chained after the one before it, so these 11 widgets take 10 setTabOrder
    // calls.
    QWidget *order[] = {ENum, EDateOfCreate, EFio, EDateOfBirth, EHomeAddr, EWorkAddr, MemoAlDiag, MemoGomDiag,
                        ListReceptions, BSave, BCancel};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Both windows are children made once. Each use calls ResetReception or ResetPlan first, so
    // nothing from an earlier edit carries over.
    m_reception = new TFormReception(this);
    m_plan = new TFormPlan(this);

    // The toolbar is held at its size hint, so the splitter cannot narrow it enough to hide
    // commands.
    ToolBarReceptions->setMinimumWidth(ToolBarReceptions->sizeHint().width());
    // The minimum size is the layout's own minimum, but at least 700x450. The starting size is at
    // least 900x600.
    setMinimumSize(minimumSizeHint().expandedTo(QSize(700, 450)));
    resize(minimumSize().expandedTo(QSize(900, 600)));
    ResetCard();
}

TFormMedCart2::~TFormMedCart2() = default;

// m_readOnly is never cleared in this dialog, so the switch holds for its lifetime. Add, delete
// and save are disabled and hidden, ACT_EDIT is relabelled for viewing, and UpdateCommands then
// takes its read-only branch.
void TFormMedCart2::SetReadOnly()
{
    m_readOnly = true;
    setWindowTitle(QStringLiteral("Медицинская карта (только просмотр)"));
    for (QLineEdit *e : {ENum, EFio, EDateOfBirth, EHomeAddr, EWorkAddr})
        e->setReadOnly(true);
    EDateOfCreate->setReadOnly(true);
    EDateOfCreate->setCalendarPopup(false);
    // Without the buttons, the date edit's spin arrows no longer suggest that the field can be
    // changed.
    EDateOfCreate->setButtonSymbols(QAbstractSpinBox::NoButtons);
    MemoAlDiag->setReadOnly(true);
    MemoGomDiag->setReadOnly(true);
    for (QAction *a : {ACT_NEW, ACT_NEW2, ACT_NEW3, ACT_DEL, ACT_SAVE}) {
        a->setEnabled(false);
        a->setVisible(false);
    }
    ACT_EDIT->setIconText(QStringLiteral("Просмотр"));
    ACT_EDIT->setText(QStringLiteral("Просмотреть прием"));
    ACT_EDIT->setToolTip(QStringLiteral("Просмотреть прием (F2)"));
    BSave->hide();
    BCancel->setText(QStringLiteral("Закрыть"));
    SetEnterButton(this, BCancel);
    UpdateCommands();
}

// The creation date becomes today. The closing MarkUnchanged makes this empty card the baseline,
// so closing a new card untouched asks nothing.
void TFormMedCart2::ResetCard()
{
    for (QLineEdit *e : {ENum, EFio, EDateOfBirth, EHomeAddr, EWorkAddr})
        e->clear();
    EDateOfCreate->setDate(QDate::currentDate());
    MemoAlDiag->clear();
    MemoGomDiag->clear();
    m_entries.clear();
    relist(nullptr);
    MarkUnchanged();
}

// Starts from ResetCard. A creation date that ReadEntryDate cannot parse therefore leaves today's
// date in place. The diagnoses go through SplitLines and are shown one item per line.
// MarkUnchanged runs after filling, so the loaded card is the baseline. An unreadable reception
// file is reported only after everything else is shown.
void TFormMedCart2::ShowCard(const TCartItem &card)
{
    ResetCard();
    ENum->setText(card.Num);
    if (const QDate d = ReadEntryDate(card.DateOfCreate); d.isValid())
        EDateOfCreate->setDate(d);
    EFio->setText(card.Fio);
    EDateOfBirth->setText(card.DateOfBirth);
    EHomeAddr->setText(card.HomeAddr);
    EWorkAddr->setText(card.WorkAddr);
    MemoAlDiag->setPlainText(SplitLines(card.AlDiag).join(u'\n'));
    MemoGomDiag->setPlainText(SplitLines(card.GomDiag).join(u'\n'));
    // Each reception is copied into a new item owned by m_entries. Edits here do not reach the
    // card until StoreCard.
    for (const auto &r : card.Receptions) {
        auto copy = std::make_unique<TReceptionItem>();
        CopyReception(nullptr, *r, *copy);
        m_entries.push_back(std::move(copy));
    }
    relist(nullptr);
    MarkUnchanged();
    if (card.ReceptionsUnreadable)
        ShowError(QString(), ReceptionsUnreadableText(ReceptionFilePath(card)));
}

// cardTexts returns eight strings in the same order as fields, so index i pairs each text with its
// card member. The creation date is written as dd.MM.yyyy. setReceptions receives pointers into
// m_entries, which stay valid only until the next change to the list.
void TFormMedCart2::StoreCard(TCartItem &card) const
{
    const QStringList texts = cardTexts();
    QString *fields[] = {&card.Num, &card.DateOfCreate, &card.Fio, &card.DateOfBirth,
                         &card.HomeAddr, &card.WorkAddr, &card.AlDiag, &card.GomDiag};
    for (size_t i = 0; i < std::size(fields); ++i)
        *fields[i] = texts[qsizetype(i)];
    card.setReceptions(Entries());
}

// This single representation serves both storing and change detection. Memo lines are split on
// newlines and joined by JoinLines, so both paths see the same stored form.
QStringList TFormMedCart2::cardTexts() const
{
    return {ENum->text(),
            EDateOfCreate->date().toString(QStringLiteral("dd.MM.yyyy")),
            EFio->text(),
            EDateOfBirth->text(),
            EHomeAddr->text(),
            EWorkAddr->text(),
            JoinLines(MemoAlDiag->toPlainText().split(u'\n')),
            JoinLines(MemoGomDiag->toPlainText().split(u'\n'))};
}

// The entries are copied by value into the snapshot, so in-place edits of m_entries, such as
// ACT_EDIT's StorePlan, do not alter the baseline.
void TFormMedCart2::MarkUnchanged()
{
    m_unchangedTexts = cardTexts();
    m_unchangedEntries.clear();
    for (const auto &e : m_entries)
        m_unchangedEntries.push_back(*e);
}

// Compares the texts first, then the entry count, then each entry pairwise with
// SameStoredReception. For example, deleting one visit makes the counts differ and returns true,
// while typing a character and erasing it again returns false.
bool TFormMedCart2::HasChanges() const
{
    if (cardTexts() != m_unchangedTexts || m_entries.size() != m_unchangedEntries.size())
        return true;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (!SameStoredReception(*m_entries[i], m_unchangedEntries[i]))
            return true;
    return false;
}

// Escape and the Cancel button both reach this method. A read-only dialog closes without asking,
// and the question defaults to No, so Enter keeps the dialog open.
void TFormMedCart2::reject()
{
    if (!m_readOnly && HasChanges() && AskConfirm(QStringLiteral("Отменить изменения?"), MB_Yes | MB_No, MB_No) != MB_Yes)
        return;
    QDialog::reject();
}

// A row of -1 or a row past the end gives nullptr, so callers can pass SelectedRow straight in and
// test the result.
TReceptionItem *TFormMedCart2::EntryAt(int row) const
{
    return row >= 0 && row < int(m_entries.size()) ? m_entries[size_t(row)].get() : nullptr;
}

// The pointers are non-owning and stay valid only while m_entries is unchanged.
std::vector<const TReceptionItem *> TFormMedCart2::Entries() const
{
    std::vector<const TReceptionItem *> out;
    for (const auto &e : m_entries)
        out.push_back(e.get());
    return out;
}

// This index is also an index into m_entries, because relist builds the tree in m_entries order.
int TFormMedCart2::SelectedRow() const
{
    QTreeWidgetItem *item = ListReceptions->currentItem();
    return item ? ListReceptions->indexOfTopLevelItem(item) : -1;
}

// For a row with no item, such as -1, nothing is selected, but the commands are still updated to
// match.
void TFormMedCart2::SelectRow(int row)
{
    if (QTreeWidgetItem *item = ListReceptions->topLevelItem(row)) {
        ListReceptions->setCurrentItem(item);
        ListReceptions->scrollToItem(item);
    }
    UpdateCommands();
}

// The entry to select is found by pointer after sorting, because sorting moves the unique_ptrs,
// not the items. For example, entries dated 05.03.2020, an unreadable date and 01.03.2020 list as
// 01.03, 05.03, then the unreadable one.
void TFormMedCart2::relist(const TReceptionItem *select)
{
    // By whole days; entries of one day, or whose date does not read, keep their order.
    // A date that does not read sorts last, so that the order stays a strict one.
    auto day = [](const TReceptionItem &e) {
        const QDate d = ReadEntryDate(e.Date);
        return d.isValid() ? d.toJulianDay() : std::numeric_limits<qint64>::max();
    };
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [&](const auto &a, const auto &b) { return day(*a) < day(*b); });
    ListReceptions->clear();
    const QIcon reception = style()->standardIcon(QStyle::SP_FileIcon);
    const QIcon planned = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    int selectRow = -1;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const TReceptionItem &e = *m_entries[i];
        auto *item = new QTreeWidgetItem(ListReceptions, {e.Date, e.Preps});
        // The icons match those of the toolbar commands that add a visit and add an appointment.
        item->setIcon(0, e.Planned ? planned : reception);
        item->setToolTip(0, e.Planned ? QStringLiteral("Запись на прием: ") + e.typeName()
                                      : QStringLiteral("Прием: ") + e.typeName());
        item->setToolTip(1, e.Preps);
        if (m_entries[i].get() == select)
            selectRow = int(i);
    }
    SelectRow(selectRow);
}

void TFormMedCart2::UpdateCommands()
{
    const TReceptionItem *e = EntryAt(SelectedRow());
    if (m_readOnly) {
        // Only visits have a read-only window; an appointment shows its type in the list.
        ACT_EDIT->setEnabled(e && !e->Planned);
        return;
    }
    ACT_NEW->setEnabled(true);
    ACT_NEW3->setEnabled(true);
    // Converting an appointment into a visit needs an appointment selected.
    ACT_NEW2->setEnabled(e && e->Planned);
    ACT_EDIT->setEnabled(e != nullptr);
    ACT_DEL->setEnabled(e != nullptr);
}

// Opens the shared window in mode 1 on a copy of the entry, with the whole list and this entry's
// row for ComputeCycle. Cancelling returns false and leaves the entry untouched. On accept, the
// entry is stored and every entry is then passed to StoreOtherVisits. The caller relists.
bool TFormMedCart2::editReception(TReceptionItem &entry, int position)
{
    m_reception->SetMode(1);
    m_reception->ResetReception();
    m_reception->ShowReception(entry);
    m_reception->ComputeCycle(Entries(), position);
    m_reception->MarkUnchanged();
    if (ExecDialog(m_reception) != QDialog::Accepted)
        return false;
    m_reception->StoreReception(entry);
    storeOtherVisits();
    return true;
}

// The first visit of an empty card starts at type index 0. The row -1 tells ComputeCycle the entry
// is not yet in the list. storeOtherVisits runs before the new entry is appended, so it sees only
// the existing ones.
void TFormMedCart2::ACT_NEWExecute()
{
    if (m_readOnly)
        return;
    m_reception->SetMode(1);
    m_reception->ResetReception();
    if (m_entries.empty())
        m_reception->SetTypeIndex(0);
    m_reception->ComputeCycle(Entries(), -1);
    m_reception->MarkUnchanged();
    if (ExecDialog(m_reception) != QDialog::Accepted)
        return;
    storeOtherVisits();
    putEntry(-1, [this](TReceptionItem &e) { m_reception->StoreReception(e); });
}

// Mutable pointers are passed so that StoreOtherVisits can write into the existing entries.
void TFormMedCart2::storeOtherVisits()
{
    std::vector<TReceptionItem *> entries;
    for (const auto &e : m_entries)
        entries.push_back(e.get());
    m_reception->StoreOtherVisits(entries);
}

// A row in range replaces the entry there, destroying the old object. Any other row, such as -1,
// appends. relist then sorts the new entry into place and selects it.
void TFormMedCart2::putEntry(int row, const std::function<void(TReceptionItem &)> &fill)
{
    auto entry = std::make_unique<TReceptionItem>();
    InitReception(nullptr, *entry);
    fill(*entry);
    TReceptionItem *raw = entry.get();
    if (row >= 0 && row < int(m_entries.size()))
        m_entries[size_t(row)] = std::move(entry);
    else
        m_entries.push_back(std::move(entry));
    relist(raw);
}

void TFormMedCart2::ACT_NEW2Execute()
{
    if (m_readOnly)
        return;
    // Turns the selected appointment into a visit at the same row, replacing it.
    const int row = SelectedRow();
    TReceptionItem *plan = EntryAt(row);
    if (!plan || !plan->Planned)
        return;
    m_reception->SetMode(1);
    m_reception->ResetReception();
    if (m_entries.empty())
        m_reception->SetTypeIndex(0);
    m_reception->ShowReception(*plan);
    m_reception->ComputeCycle(Entries(), row);
    // Appointment types are numbered one below the reception types.
    m_reception->SetTypeIndex(plan->kindIndex() + 1);
    m_reception->MarkUnchanged();
    if (ExecDialog(m_reception) != QDialog::Accepted)
        return;
    storeOtherVisits();
    // Lines of the appointment's block the reader did not understand stay with it.
    const QList<TExtraLine> kept = plan->ExtraLines;
    // kept is copied out before this call, because putEntry destroys the appointment object that
    // plan points to.
    putEntry(row, [this, &kept](TReceptionItem &e) {
        m_reception->StoreReception(e);
        e.ExtraLines = kept;
    });
}

// Adds an appointment. Planned is set before StorePlan fills the rest, and putEntry then appends
// it and sorts it by its date.
void TFormMedCart2::ACT_NEW3Execute()
{
    if (m_readOnly)
        return;
    m_plan->SetWithPatients(false);
    m_plan->ResetPlan();
    if (ExecDialog(m_plan) != QDialog::Accepted)
        return;
    putEntry(-1, [this](TReceptionItem &e) {
        e.Planned = true;
        m_plan->StorePlan(e);
    });
}

// In read-only mode, this opens the visit viewer. Otherwise an appointment is edited in place
// through the plan window and a visit through editReception. relist(e) follows because a changed
// date can move the entry, and e stays valid since in-place edits do not replace it.
void TFormMedCart2::ACT_EDITExecute()
{
    const int row = SelectedRow();
    TReceptionItem *e = EntryAt(row);
    if (!e)
        return;
    if (m_readOnly) {
        ShowVisitReadOnly(row);
        return;
    }
    if (e->Planned) {
        m_plan->SetWithPatients(false);
        m_plan->ResetPlan();
        m_plan->ShowPlan(*e);
        if (ExecDialog(m_plan) != QDialog::Accepted)
            return;
        m_plan->StorePlan(*e);
    } else if (!editReception(*e, row)) {
        return;
    }
    relist(e);
}

// After the erase, the same row is selected again, or the new last row. For example, deleting row
// 2 of three entries selects row 1. Deleting the only entry gives -1, which selects nothing.
void TFormMedCart2::ACT_DELExecute()
{
    if (m_readOnly)
        return;
    const int row = SelectedRow();
    TReceptionItem *e = EntryAt(row);
    if (!e)
        return;
    if (AskConfirm(QStringLiteral("Удалить данные за ") + e->Date + QStringLiteral("?"), MB_Ok | MB_Cancel) != MB_Ok)
        return;
    m_entries.erase(m_entries.begin() + row);
    relist(nullptr);
    SelectRow(qMin(row, int(m_entries.size()) - 1));
}

// A local window built on the current list. Its OpenVisit rows are indices in Entries order, which
// ShowVisitReadOnly resolves through EntryAt.
void TFormMedCart2::ACT_COURSEExecute()
{
    TFormCourse form(this);
    form.OpenVisit = [this](int row) { ShowVisitReadOnly(row); };
    form.ShowCourse(Entries(), EFio->text());
    ExecDialog(&form);
}

// Uses its own mode-2 window rather than m_reception, so an edit window's state is not disturbed.
// Nothing is stored back, so no MarkUnchanged is needed.
void TFormMedCart2::ShowVisitReadOnly(int row)
{
    const TReceptionItem *e = EntryAt(row);
    if (!e || e->Planned)
        return;
    TFormReception form(this);
    form.SetMode(2);
    form.ResetReception();
    form.ShowReception(*e);
    form.ComputeCycle(Entries(), row);
    ExecDialog(&form); // read-only: nothing is stored
}

// accept ends the dialog with Accepted. Writing the fields and entries back to a card is left to
// StoreCard.
void TFormMedCart2::ACT_SAVEExecute()
{
    if (m_readOnly)
        return;
    accept();
}

void TFormMedCart2::changeEvent(QEvent *e)
{
    MinimizeProgramOnMinimize(this, e);
    QDialog::changeEvent(e);
}

// Focus is set after the base show, so each opening starts at the card number.
void TFormMedCart2::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    ENum->setFocus();
}
