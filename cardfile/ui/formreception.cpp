/*
 * Builds and runs the visit dialog: date, time and type, a complaints grid, the anamnesis, the
 * targeted questioning, repertory symptoms and prescriptions. The visit lives in m_data between
 * ShowReception and StoreReception; the widgets are read back into it when it is stored.
 * ComputeCycle hands the dialog the patient's visits and this visit's position, and the resulting
 * treatment cycle decides which panels show and which visits the primary reaction and the diary
 * work on. Diary changes to those visits gather in m_changedVisits until StoreReception and
 * StoreOtherVisits write them out. SetMode picks editing (1) or read-only (2); the handlers check
 * Editable before they change anything, and m_filling mutes the remedy and potency handlers while
 * the code itself sets ticks and texts.
 */
#include "formreception.h"

#include "complaintdelegate.h"
#include "dialogexec.h"
#include "longtextedit.h"

#include "cardfile/model/receptionitem.h"

#include "analysis/model/quesgrid.h"
#include "analysis/model/analysisdata.h"
#include "analysis/model/followup.h"
#include "analysis/ui/formanalyse.h"
#include "analysis/ui/formanalyse1do.h"
#include "analysis/ui/formanalysedaily.h"
#include "analysis/ui/formsimpleques.h"
#include "analysis/ui/quesgridview.h"
#include "common/model/markup.h"
#include "common/model/messages.h"
#include "common/ui/enterbutton.h"
#include "common/ui/minimizeprogram.h"
#include "repertory/ui/formrepertorize.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QTextOption>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <QSet>

#include <algorithm>

namespace {

// The least number of rows the complaints grid has; showComplaints adds rows when a visit holds
// more complaints.
constexpr int ComplaintRows = 50;

// Creates a named button; an empty hint leaves it without a tooltip.
QPushButton *newButton(const QString &text, const char *name, const QString &hint, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

} // namespace

TFormReception::TFormReception(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormReception"));
    setWindowTitle(QStringLiteral("Прием пациента"));
    // The minimize and maximize buttons are added to the dialog's frame.
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);

    // ---- top row: date, time, type
    DateEdit = new QDateEdit(this);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    DateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DateEdit->setCalendarPopup(true);
    DateEdit->setToolTip(QStringLiteral("Дата приема"));
    TimeEdit = new QTimeEdit(this);
    TimeEdit->setObjectName(QStringLiteral("TimeEdit"));
    TimeEdit->setDisplayFormat(QStringLiteral("HH:mm"));
    TimeEdit->setToolTip(QStringLiteral("Время приема"));
    ComboType = new QComboBox(this);
    ComboType->setObjectName(QStringLiteral("ComboType"));
    ComboType->addItems(ReceptionTypeNames());
    ComboType->setToolTip(QStringLiteral("Тип приема"));
    auto *top = new QHBoxLayout;
    auto *dateLabel = new QLabel(QStringLiteral("Дата и время"), this);
    dateLabel->setBuddy(DateEdit);
    top->addWidget(dateLabel);
    top->addWidget(DateEdit);
    top->addWidget(TimeEdit);
    top->addWidget(new QLabel(QStringLiteral("как"), this));
    top->addWidget(ComboType);
    top->addStretch();

    // ---- complaints
    PanelComplaints = new QGroupBox(QStringLiteral(" Жалобы"), this);
    GridComplaints = new QTableWidget(ComplaintRows, 1, PanelComplaints);
    GridComplaints->setObjectName(QStringLiteral("GridComplaints"));
    GridComplaints->setToolTip(QStringLiteral("Список жалоб"));
    GridComplaints->horizontalHeader()->hide();
    GridComplaints->horizontalHeader()->setStretchLastSection(true);
    // Each row is the font's height plus 6 pixels, one line of text with a small margin.
    GridComplaints->verticalHeader()->setDefaultSectionSize(GridComplaints->fontMetrics().height() + 6);
    // Tab leaves the grid instead of moving from cell to cell.
    GridComplaints->setTabKeyNavigation(false);
    // One line per complaint: no wrapping, and a delegate that paints only what fits.
    GridComplaints->setWordWrap(false);
    GridComplaints->setItemDelegate(new TComplaintDelegate(GridComplaints));
    // Typing in a cell starts editing at once; SetMode turns every trigger off for a read-only
    // visit.
    GridComplaints->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Enter after a complaint goes on to the next row, as in a list being written.
    connect(GridComplaints->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                // Only the submit hint moves on; an edit closed with any other hint, or on the
                // last row, keeps the current cell.
                const int row = GridComplaints->currentRow();
                if (hint == QAbstractItemDelegate::SubmitModelCache && row + 1 < GridComplaints->rowCount())
                    GridComplaints->setCurrentCell(row + 1, 0);
            });
    BPrevComplaints = newButton(QStringLiteral("Из предыд. приема"), "BPrevComplaints",
                                QStringLiteral("Скопировать из предыдущего приема"), PanelComplaints);
    connect(BPrevComplaints, &QPushButton::clicked, this, &TFormReception::BPrevComplaintsClick);
    auto *cl = new QVBoxLayout(PanelComplaints);
    cl->addWidget(GridComplaints, 1);
    cl->addWidget(BPrevComplaints, 0, Qt::AlignLeft);

    // ---- anamnesis
    auto *panelAnamnesis = new QGroupBox(QStringLiteral(" Anamnesis"), this);
    MemoAnamnesis = new TLongTextEdit(panelAnamnesis);
    MemoAnamnesis->setObjectName(QStringLiteral("MemoAnamnesis"));
    MemoAnamnesis->setToolTip(QStringLiteral("Анамнез"));
    // Tab moves the focus on instead of typing a tab character.
    MemoAnamnesis->setTabChangesFocus(true);
    // Prose wraps between words; a long run without blanks stays within its
    // display paragraph, so wrapping it is cheap.
    MemoAnamnesis->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    auto *al = new QVBoxLayout(panelAnamnesis);
    al->addWidget(MemoAnamnesis);

    // ---- targeted questioning
    PanelQues = new QGroupBox(QStringLiteral(" Целенаправленный опрос"), this);
    // The dialog owns the questioning grid and the view only shows it; changes go through the
    // editor and analysis windows.
    m_ques = new TQuesGrid(TQuesGrid::TagFixed, this);
    StringGridQues = new TQuesGridView(PanelQues);
    StringGridQues->setObjectName(QStringLiteral("StringGridQues"));
    StringGridQues->SetGrid(m_ques);
    StringGridQues->SetReadOnly(true);
    BEditor = newButton(QStringLiteral("Редактор"), "BEditor", QString(), PanelQues);
    BAnalyse = newButton(QStringLiteral("Анализ"), "BAnalyse", QString(), PanelQues);
    BPrimaryReaction = newButton(QStringLiteral("Первичная реакция"), "BPrimaryReaction", QString(), PanelQues);
    BDiary = newButton(QStringLiteral("Дневник"), "BDiary", QString(), PanelQues);
    connect(BEditor, &QPushButton::clicked, this, &TFormReception::BEditorClick);
    connect(BAnalyse, &QPushButton::clicked, this, &TFormReception::BAnalyseClick);
    connect(BPrimaryReaction, &QPushButton::clicked, this, &TFormReception::BPrimaryReactionClick);
    connect(BDiary, &QPushButton::clicked, this, &TFormReception::BDiaryClick);
    auto *ql = new QVBoxLayout(PanelQues);
    ql->addWidget(StringGridQues, 1);
    auto *qb = new QGridLayout;
    qb->addWidget(BEditor, 0, 0);
    qb->addWidget(BAnalyse, 0, 1);
    qb->addWidget(BPrimaryReaction, 1, 0);
    qb->addWidget(BDiary, 1, 1);
    ql->addLayout(qb);

    // ---- repertory symptoms
    PanelSymptoms = new QGroupBox(QStringLiteral(" Реперторизация - Симптомы"), this);
    ListSymptomsBox = new QListWidget(PanelSymptoms);
    ListSymptomsBox->setObjectName(QStringLiteral("ListSymptoms"));
    // The repertory puts its own delegate here; without it the bare identifiers show.
    ListSymptomsBox->setItemDelegate(new TShortTextDelegate(ListSymptomsBox));
    BRepertory = newButton(QStringLiteral("Перейти в реперториум"), "BRepertory", QString(), PanelSymptoms);
    connect(BRepertory, &QPushButton::clicked, this, &TFormReception::BRepertoryClick);
    auto *sl = new QVBoxLayout(PanelSymptoms);
    sl->addWidget(ListSymptomsBox, 1);
    sl->addWidget(BRepertory, 0, Qt::AlignLeft);

    // ---- prescriptions
    PanelPreps = new QGroupBox(QStringLiteral(" Назначенные препараты"), this);
    ListPreps = new QTreeWidget(PanelPreps);
    ListPreps->setObjectName(QStringLiteral("ListPreps"));
    ListPreps->setRootIsDecorated(false);
    ListPreps->setItemDelegate(new TShortTextDelegate(ListPreps));
    ListPreps->setHeaderLabels({QStringLiteral("Препарат"), QStringLiteral("Потенция")});
    // The remedy column takes the free width, while the potency column starts at 80 pixels and can
    // be resized by hand.
    ListPreps->header()->setStretchLastSection(false);
    ListPreps->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ListPreps->header()->setSectionResizeMode(1, QHeaderView::Interactive);
    ListPreps->setColumnWidth(1, 80);
    // Choosing a prescription moves the remedy list to that remedy and puts its potency in the
    // combo.
    connect(ListPreps, &QTreeWidget::currentItemChanged, this, [this] { prescriptionSelected(); });
    PanelPotency = new QWidget(PanelPreps);
    ComboPotency = new QComboBox(PanelPotency);
    ComboPotency->setObjectName(QStringLiteral("ComboPotency"));
    // The potency can be typed freely; NoInsert keeps typed values out of the choice list, and
    // each change of text reaches potencyEdited.
    ComboPotency->setEditable(true);
    ComboPotency->setInsertPolicy(QComboBox::NoInsert);
    ComboPotency->addItems({QStringLiteral("3"), QStringLiteral("6"), QStringLiteral("30"), QStringLiteral("200"),
                            QStringLiteral("1000"), QStringLiteral("10000"), QStringLiteral("50000")});
    connect(ComboPotency, &QComboBox::currentTextChanged, this, &TFormReception::potencyEdited);
    auto *potencyLabel = new QLabel(QStringLiteral("Выберите потенцию из списка или введите новую:"), PanelPotency);
    potencyLabel->setWordWrap(true);
    potencyLabel->setBuddy(ComboPotency);
    auto *pl = new QVBoxLayout(PanelPotency);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(potencyLabel);
    pl->addWidget(ComboPotency);
    PanelAllRemedies = new QWidget(PanelPreps);
    EPreparationFind = new QLineEdit(PanelAllRemedies);
    EPreparationFind->setObjectName(QStringLiteral("EPreparationFind"));
    EPreparationFind->setClearButtonEnabled(true);
    connect(EPreparationFind, &QLineEdit::textChanged, this, &TFormReception::searchEdited);
    ListAllRemedies = new QListWidget(PanelAllRemedies);
    ListAllRemedies->setObjectName(QStringLiteral("ListAllRemedies"));
    ListAllRemedies->setUniformItemSizes(true);
    // A tick set or cleared by the user prescribes or withdraws the remedy in remedyItemChanged.
    connect(ListAllRemedies, &QListWidget::itemChanged, this, &TFormReception::remedyItemChanged);
    auto *rl = new QVBoxLayout(PanelAllRemedies);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(new QLabel(QStringLiteral("Галочка - назначить пациенту"), PanelAllRemedies));
    rl->addWidget(EPreparationFind);
    rl->addWidget(ListAllRemedies, 1);
    auto *left = new QVBoxLayout;
    left->addWidget(ListPreps, 1);
    left->addWidget(PanelPotency);
    auto *pp = new QHBoxLayout(PanelPreps);
    pp->addLayout(left, 1);
    pp->addWidget(PanelAllRemedies, 1);

    // ---- buttons
    BSave = newButton(QStringLiteral("Сохранить"), "BSave", QString(), this);
    BCancel = newButton(QStringLiteral("Отменить"), "BCancel", QString(), this);
    BRestart = newButton(QStringLiteral("Начать цикл заново"), "BRestart", QString(), this);
    connect(BSave, &QPushButton::clicked, this, &TFormReception::BSaveClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BRestart, &QPushButton::clicked, this, &TFormReception::BRestartClick);
    auto *save = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), this);
    // In read-only mode the save button is hidden, and Ctrl+S then does nothing.
    connect(save, &QShortcut::activated, this, [this] {
        if (BSave->isVisible())
            BSaveClick();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BRestart);
    buttons->addStretch();
    buttons->addWidget(BSave);
    buttons->addWidget(BCancel);

    auto *middle = new QHBoxLayout;
    middle->addWidget(PanelComplaints, 1);
    middle->addWidget(panelAnamnesis, 1);
    middle->addWidget(PanelQues, 1);
    // One widget for the lower row, so that a follow-up visit gives its height
    // to the complaints and the anamnesis.
    m_panelBottom = new QWidget(this);
    auto *bottom = new QHBoxLayout(m_panelBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(PanelSymptoms, 1);
    bottom->addWidget(PanelPreps, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addWidget(m_panelBottom, 1);
    layout->addLayout(buttons);

    // Tab goes top to bottom, left to right.
    QWidget *order[] = {DateEdit, TimeEdit, ComboType, GridComplaints, BPrevComplaints, MemoAnamnesis,
                        StringGridQues, BEditor, BAnalyse, BPrimaryReaction, BDiary, ListSymptomsBox, BRepertory,
                        ListPreps, ComboPotency, EPreparationFind, ListAllRemedies, BRestart, BSave, BCancel};
    // Each widget is chained to the one before it, so the array's order is the Tab order.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Escape in these two widgets is handled in eventFilter.
    GridComplaints->installEventFilter(this);
    MemoAnamnesis->installEventFilter(this);

    // The remedies of the first repertory, sorted, for ticking prescriptions.
    if (TFormRepertorize *rep = FormRepertorize())
        m_remedies = rep->Repertories().Page(0).Tables.RemedyList;
    // Row i of ListAllRemedies is entry i of m_remedies; FindRemedy's indices are used as rows of
    // the list, so the two must be filled from the same sorted list.
    m_remedies.removeAll(QString());
    m_remedies.sort();
    m_remedies.removeDuplicates();
    // m_filling keeps remedyItemChanged from prescribing anything while the list is being built.
    m_filling = true;
    for (const QString &name : m_remedies) {
        auto *item = new QListWidgetItem(name, ListAllRemedies);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_filling = false;

    resize(1000, 700);
    setMinimumSize(760, 520);
    // The analysis window of the program, when there is one.
    if (FormAnalyse()) {
        // Each default hook opens the dialog's own window; the SetXCommand methods can replace or
        // clear them.
        m_analyse = [](TFormReception *r) { return r->OpenAnalysis(); };
        m_primary = [](TFormReception *r) { return r->OpenPrimaryReaction(); };
        m_diary = [](TFormReception *r) { return r->OpenDiary(); };
    }
    // The three buttons are enabled according to the hooks now set.
    updateFollowUpButtons();
    // Enter belongs to the fields here (a complaint, a time): no button of the
    // visit, least of all the copy of the previous complaints, is pressed by it.
    SetEnterButton(this, nullptr);
    // The dialog starts with an empty visit that counts as unchanged.
    ResetReception();
}

void TFormReception::SetMode(int mode)
{
    // Any mode other than 2 means editing.
    m_mode = mode == 2 ? 2 : 1;
    const bool edit = Editable();
    DateEdit->setEnabled(edit);
    TimeEdit->setEnabled(edit);
    ComboType->setEnabled(edit);
    // Read-only, the fields are disabled, the complaints cannot be edited, and the potency and
    // remedy panels are hidden.
    GridComplaints->setEditTriggers(edit ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    MemoAnamnesis->setReadOnly(!edit);
    PanelPotency->setVisible(edit);
    PanelAllRemedies->setVisible(edit);
    BPrevComplaints->setVisible(edit);
    BSave->setVisible(edit);
    // Read-only, the one button left only closes the window.
    BCancel->setText(edit ? QStringLiteral("Отменить") : QStringLiteral("Закрыть"));
    // The cycle's panels are shown again because BRestart's visibility depends on the mode.
    applyCycle();
}

void TFormReception::ResetReception()
{
    // Besides the visit, the cycle and the list of visits are dropped; position -1 means this
    // visit has no place in a list.
    m_data.Reset();
    m_cycle = TTreatmentCycle();
    m_entries.clear();
    m_position = -1;
    m_changedVisits.clear();
    DateEdit->setDate(m_data.Date);
    TimeEdit->setTime(m_data.Time);
    ComboType->setCurrentIndex(m_data.Kind);
    MemoAnamnesis->SetText(QString());
    m_ques->ResetQuesGrid();
    EPreparationFind->clear();
    // Every panel is refilled from the empty m_data.
    showComplaints();
    ListSymptoms();
    ListPrescriptions();
    applyCycle();
    // The empty visit becomes the baseline for HasChanges.
    MarkUnchanged();
}

void TFormReception::ShowReception(const TReceptionItem &reception, bool complaintsOnly)
{
    m_data.Show(reception, complaintsOnly);
    showComplaints();
    // For complaints only, the other fields and the baseline stay as they were.
    if (complaintsOnly)
        return;
    DateEdit->setDate(m_data.Date);
    TimeEdit->setTime(m_data.Time);
    // SetTypeIndex ignores a type outside the combo's range.
    SetTypeIndex(m_data.Kind);
    MemoAnamnesis->SetText(m_data.Anamnesis);
    m_ques->LoadField(m_data.QuesFullText());
    // The modality marks of the analysis ride with their questioning rows,
    // so that the editor's moves and deletions keep them with their symptoms.
    m_ques->SetSymptomColumn(TQuesGrid::ColCode, m_data.Analyse2Entries);
    ListSymptoms();
    ListPrescriptions();
    // Only an editable visit puts the focus on the date.
    if (DateEdit->isEnabled())
        DateEdit->setFocus();
    // The baseline is taken after every field is shown, so showing counts as no change.
    MarkUnchanged();
}

void TFormReception::StoreReception(TReceptionItem &reception)
{
    // The grid's cells are not copied as they are typed, so the complaints are read from the grid
    // first.
    readComplaints();
    m_data.Date = DateEdit->date();
    m_data.Time = TimeEdit->time();
    // An empty combo (index -1) stores type 0.
    m_data.Kind = qMax(0, ComboType->currentIndex());
    m_data.Anamnesis = MemoAnamnesis->Text();
    m_data.Store(reception);
    // The diary and the control of a cycle this visit prescribed in.
    if (const auto it = m_changedVisits.find(m_position); m_position >= 0 && it != m_changedVisits.end()) {
        reception.DailyInfo = it->second.DailyInfo;
        reception.DailyCtrl4 = it->second.DailyCtrl4;
    }
}

// The list must be the same one, in the same order, that ComputeCycle received, since
// m_changedVisits is keyed by its positions. This visit itself, positions out of range and null
// entries are skipped; StoreReception writes the visit's own diary fields.
void TFormReception::StoreOtherVisits(const std::vector<TReceptionItem *> &entries) const
{
    for (const auto &[index, changed] : m_changedVisits) {
        if (index == m_position || index < 0 || index >= int(entries.size()) || !entries[size_t(index)])
            continue;
        TReceptionItem &e = *entries[size_t(index)];
        e.DailyInfo = changed.DailyInfo;
        e.DailyCtrl4 = changed.DailyCtrl4;
        e.Analyse1Do1 = changed.Analyse1Do1;
    }
}

void TFormReception::ComputeCycle(const std::vector<const TReceptionItem *> &entries, int position)
{
    // Only pointers are kept, so the visits must stay alive while this dialog refers to them.
    m_entries = entries;
    // A position outside the list becomes -1, which later lookups treat as no visit.
    m_position = position >= 0 && position < int(entries.size()) ? position : -1;
    // Diary changes gathered for an earlier list are discarded.
    m_changedVisits.clear();
    // The cycle comes from the free ComputeCycle function of the same name.
    m_cycle = ::ComputeCycle(entries, position);
    applyCycle();
}

int TFormReception::TypeIndex() const
{
    return ComboType->currentIndex();
}

void TFormReception::SetTypeIndex(int index)
{
    if (index >= 0 && index < ComboType->count())
        ComboType->setCurrentIndex(index);
}

const TReceptionItem *TFormReception::entry(int index) const
{
    // Any index outside the list, as -1 is, yields null, so each cycle visit that is missing reads
    // as null.
    return index >= 0 && index < int(m_entries.size()) ? m_entries[size_t(index)] : nullptr;
}

const TReceptionItem *TFormReception::visit(int index) const
{
    const auto it = m_changedVisits.find(index);
    // A visit the diary has changed is read from its changed copy, so a second diary run sees the
    // first one's results.
    return it != m_changedVisits.end() ? &it->second : entry(index);
}

const TReceptionItem *TFormReception::PrescribingVisit() const
{
    return entry(m_cycle.PrescribingVisit);
}

const TReceptionItem *TFormReception::FollowingVisit() const
{
    return entry(m_cycle.FollowingVisit);
}

const TReceptionItem *TFormReception::PreviousVisit() const
{
    return entry(m_cycle.PreviousVisit);
}

void TFormReception::applyCycle()
{
    // Without case taking the questioning grid, the editor and analysis buttons and the whole
    // lower row are hidden; the primary reaction and diary buttons stay.
    const bool caseTaking = m_cycle.CaseTakingVisible();
    StringGridQues->setVisible(caseTaking);
    BEditor->setVisible(caseTaking);
    BAnalyse->setVisible(caseTaking);
    PanelSymptoms->setVisible(caseTaking);
    PanelPreps->setVisible(caseTaking);
    m_panelBottom->setVisible(caseTaking);
    // Restarting the cycle is offered only while editing.
    BRestart->setVisible(Editable() && m_cycle.RestartVisible());
}

// ------------------------------------------------------------- complaints

void TFormReception::showComplaints()
{
    // clearContents deletes the items but keeps the rows; the count is then set to the larger of
    // 50 and the number of complaints, e.g. 60 complaints give 60 rows and 3 give 50.
    GridComplaints->clearContents();
    const int rows = qMax(ComplaintRows, int(m_data.Complaints.size()));
    GridComplaints->setRowCount(rows);
    for (int i = 0; i < m_data.Complaints.size(); ++i)
        GridComplaints->setItem(i, 0, new QTableWidgetItem(m_data.Complaints[i]));
    // Editing begins at the first row.
    GridComplaints->setCurrentCell(0, 0);
}

void TFormReception::readComplaints()
{
    m_data.Complaints.clear();
    // A row that never got a cell item is skipped, so a gap closes: text in rows 0 and 2 with row
    // 1 untouched gives two complaints.
    for (int i = 0; i < GridComplaints->rowCount(); ++i)
        if (QTableWidgetItem *item = GridComplaints->item(i, 0))
            m_data.Complaints.append(item->text());
    // A cell opened and left empty below the last complaint is no complaint
    // (it would add a line break to the stored text).
    while (!m_data.Complaints.isEmpty() && m_data.Complaints.last().isEmpty())
        m_data.Complaints.removeLast();
}

void TFormReception::BPrevComplaintsClick()
{
    // Without a previous visit, or when read-only, the click does nothing.
    const TReceptionItem *previous = PreviousVisit();
    if (!previous || !Editable())
        return;
    readComplaints();
    // Complaints of blanks only count as nothing typed and replace without asking.
    const bool typed = std::any_of(m_data.Complaints.cbegin(), m_data.Complaints.cend(),
                                   [](const QString &c) { return !c.trimmed().isEmpty(); });
    // The question defaults to No, so Enter keeps the typed complaints.
    if (typed && AskConfirm(QStringLiteral("Заменить жалобы этого приема жалобами из предыдущего приема?"),
                            MB_Yes | MB_No, MB_No) != MB_Yes)
        return;
    // Only the previous visit's complaints are copied; the rest of this visit stays.
    m_data.Show(*previous, true);
    showComplaints();
}

void TFormReception::MarkUnchanged()
{
    // A fresh item keeps fields that StoreReception does not write from carrying over from an
    // older baseline.
    m_unchanged = TReceptionItem();
    StoreReception(m_unchanged);
    // Diary changes made before this point count as part of the baseline.
    m_changedVisits.clear();
}

bool TFormReception::HasChanges()
{
    // Any diary change to a visit counts as a change, even if this visit's own fields are the
    // same.
    if (!m_changedVisits.empty())
        return true;
    TReceptionItem now;
    StoreReception(now);
    // The comparison is on the stored form, so a visit shown and stored again unchanged compares
    // equal.
    return !SameStoredReception(now, m_unchanged);
}

void TFormReception::reject()
{
    // A read-only visit closes without asking.
    if (Editable() && HasChanges() &&
        AskConfirm(QStringLiteral("Отменить изменения?"), MB_Yes | MB_No, MB_No) != MB_Yes)
        return;
    QDialog::reject();
}

// ------------------------------------------------------ symptoms, remedies

void TFormReception::ListSymptoms()
{
    // The repertory window fills the list its own way; without it the symptom identifiers are
    // added as they are.
    if (TFormRepertorize *rep = FormRepertorize())
        rep->ListCaseSymptoms(ListSymptomsBox, m_data.CaseSymptoms);
    else {
        ListSymptomsBox->clear();
        ListSymptomsBox->addItems(m_data.CaseSymptoms);
    }
}

void TFormReception::ListPrescriptions()
{
    // m_filling keeps the ticks set below from prescribing or withdrawing anything.
    m_filling = true;
    ListPreps->clear();
    QSet<QString> prescribed;
    for (const QString &e : m_data.CasePreps) {
        new QTreeWidgetItem(ListPreps, {TReceptionData::EntryRemedy(e), TReceptionData::EntryPotency(e)});
        // Both sides go through NormalizedRemedyName, so a tick matches a prescription whose name
        // differs only in what that normalizing removes.
        prescribed.insert(NormalizedRemedyName(TReceptionData::EntryRemedy(e)));
    }
    // With no current prescription, prescriptionSelected clears and disables the potency combo.
    ListPreps->setCurrentItem(nullptr);
    for (int i = 0; i < ListAllRemedies->count(); ++i) {
        QListWidgetItem *item = ListAllRemedies->item(i);
        const bool on = !prescribed.isEmpty() && prescribed.contains(NormalizedRemedyName(item->text()));
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
    // Called after m_filling is cleared, since prescriptionSelected sets the flag itself.
    prescriptionSelected();
}

void TFormReception::setRemedyTick(int index, bool checked)
{
    // An index outside the list does nothing.
    if (QListWidgetItem *item = ListAllRemedies->item(index)) {
        m_filling = true;
        // The tick changes silently; a caller that wants the prescription must call
        // remedyItemChanged itself.
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        m_filling = false;
    }
}

void TFormReception::remedyItemChanged(QListWidgetItem *item)
{
    if (m_filling || !item)
        return;
    if (!Editable()) {
        // Read-only, ticking is undone by rebuilding the ticks from the prescriptions.
        ListPrescriptions();  // read-only: put the ticks back
        return;
    }
    if (item->checkState() == Qt::Checked) {
        // Prescribe returns the row of the prescription, which is selected and scrolled to once
        // the list is rebuilt.
        const int row = m_data.Prescribe(item->text());
        ListPrescriptions();
        if (QTreeWidgetItem *r = ListPreps->topLevelItem(row)) {
            ListPreps->setCurrentItem(r);
            ListPreps->scrollToItem(r);
        }
    } else {
        m_data.Unprescribe(item->text());
        ListPrescriptions();
    }
}

void TFormReception::PrescribeRemedy(const QString &remedy)
{
    // The remedy must be one of the ticking list's names; its index is also its row in
    // ListAllRemedies.
    const int index = FindRemedy(m_remedies, remedy);
    if (index < 0) {
        ShowWarning(QStringLiteral("Препарат \"") + remedy +
                    QStringLiteral("\" не найден в списке препаратов и не может быть назвачен."));
        return;
    }
    // The tick is set silently and the handler is then called directly, so the remedy is
    // prescribed once.
    setRemedyTick(index, true);
    remedyItemChanged(ListAllRemedies->item(index));
}

void TFormReception::prescriptionSelected()
{
    QTreeWidgetItem *item = ListPreps->currentItem();
    // m_filling keeps setEditText from reaching potencyEdited and writing the potency back.
    m_filling = true;
    if (item) {
        const int index = FindRemedy(m_remedies, item->text(0));
        if (index >= 0)
            ListAllRemedies->setCurrentRow(index);
        // The potency can be changed only while editing.
        ComboPotency->setEnabled(Editable());
        ComboPotency->setEditText(item->text(1));
    } else {
        ComboPotency->setEditText(QString());
        ComboPotency->setEnabled(false);
    }
    m_filling = false;
}

void TFormReception::potencyEdited(const QString &text)
{
    if (m_filling || !Editable())
        return;
    QTreeWidgetItem *item = ListPreps->currentItem();
    if (!item)
        return;
    const int row = ListPreps->indexOfTopLevelItem(item);
    // The cell then shows the potency as m_data holds it after SetPotency, not the raw typed text.
    m_data.SetPotency(row, text);
    item->setText(1, TReceptionData::EntryPotency(m_data.CasePreps.value(row)));
}

void TFormReception::searchEdited(const QString &text)
{
    const QString lower = text.toLower();
    // Setting the lower-case text raises textChanged again, and that second call does the search;
    // the cursor keeps its place.
    if (lower != text) {
        const int cursor = EPreparationFind->cursorPosition();
        EPreparationFind->setText(lower);
        EPreparationFind->setCursorPosition(cursor);
        return;  // the change comes round again with the lower-case text
    }
    // The first remedy that begins with the typed text becomes current; with no match nothing is
    // current or selected.
    const int index = FindRemedyByPrefix(m_remedies, lower);
    if (index < 0) {
        ListAllRemedies->clearSelection();
        ListAllRemedies->setCurrentRow(-1);
        return;
    }
    ListAllRemedies->setCurrentRow(index);
    // The match is scrolled to the top of the list, so the names after it show below it.
    ListAllRemedies->scrollToItem(ListAllRemedies->item(index), QAbstractItemView::PositionAtTop);
}

// ------------------------------------------------------ other windows

void TFormReception::BRepertoryClick()
{
    TFormRepertorize *rep = FormRepertorize();
    if (!rep)
        return;
    const bool edit = Editable();
    // The repertory gets mode 1 to edit or 2 to view, as this visit is.
    rep->SetMode(edit ? 1 : 2);
    rep->SetCaseSymptoms(m_data.CaseSymptoms);
    rep->SetCaseScoring(m_data.CaseScoring);
    if (edit)
        rep->SetPrescribeRemedy([this](const QString &remedy) { PrescribeRemedy(remedy); });
    const int result = ExecDialog(rep);
    rep->SetPrescribeRemedy({});
    // A cancelled or read-only repertory leaves the visit's symptoms and scoring as they were.
    if (result != QDialog::Accepted || !edit)
        return;
    // Identifiers of a repertory that is not installed stay in the visit.
    m_data.CaseSymptoms = rep->GetCaseSymptoms() + rep->UninstalledCaseSymptoms();
    m_data.CaseScoring = rep->GetCaseScoring();
    ListSymptoms();
}

void TFormReception::SetAnalyseCommand(Command command)
{
    // An empty command disables its button.
    m_analyse = std::move(command);
    updateFollowUpButtons();
}

void TFormReception::SetPrimaryReactionCommand(Command command)
{
    m_primary = std::move(command);
    updateFollowUpButtons();
}

void TFormReception::SetDiaryCommand(Command command)
{
    m_diary = std::move(command);
    updateFollowUpButtons();
}

void TFormReception::updateFollowUpButtons()
{
    // The analysis windows behind these buttons come with the analysis; until
    // a hook is set such a button stays disabled rather than doing nothing.
    BAnalyse->setEnabled(bool(m_analyse));
    BPrimaryReaction->setEnabled(bool(m_primary));
    BDiary->setEnabled(bool(m_diary));
}

void TFormReception::BEditorClick()
{
    // The editor works on a copy; the visit takes the grid back on "Сохранить".
    if (!TFormSimpleQues::Edit(this, *m_ques, Editable() ? 1 : 2) || !Editable())
        return;
    m_data.SetQuesFullText(m_ques->FieldText());
    // Rows moved or deleted in the editor took their marks along: ANALYSE2
    // follows them (left as it was when they all stayed in place).
    const auto trimmed = [](TDinArray items) {
        while (!items.isEmpty() && items.last().isEmpty())
            items.removeLast();
        return items;
    };
    // The grid's codes are compared with as many stored ANALYSE2 entries as the grid has rows,
    // both without trailing empties. For example, with 5 stored entries and 3 unchanged rows they
    // match and all 5 stay; if a row was deleted they differ and the grid's codes replace the
    // stored entries.
    const TDinArray codes = trimmed(m_ques->SymptomColumn(TQuesGrid::ColCode));
    const qsizetype rows = m_ques->SymptomColumn(TQuesGrid::ColCode).size();
    if (codes != trimmed(m_data.Analyse2Entries.mid(0, rows)))
        m_data.Analyse2Entries = codes;
}

void TFormReception::BAnalyseClick()
{
    // Without a hook nothing happens; updateFollowUpButtons keeps the button disabled then.
    if (m_analyse)
        m_analyse(this);
}

bool TFormReception::OpenAnalysis()
{
    TFormAnalyse *form = FormAnalyse();
    if (!form)
        return false;
    const bool edit = Editable();
    // The analysis works on copies of the stored fields; they come back into m_data only when it
    // saves while editing.
    TAnalysisFields fields{m_data.QuesVesterEntries, m_data.QuesPimEntries, m_data.Analyse1Entries,
                           m_data.Analyse2Entries,   m_data.Analyse2SkItems, m_data.Analyse3Entries,
                           m_data.AddedText};
    // The analysis can send marked items to the repertory through SendToRepertory while it is
    // open; the command is cleared afterwards.
    form->SetRepertoryCommand([this](const QList<TCheckedItem> &items) { SendToRepertory(items); });
    const QString quesBefore = m_ques->FieldText();
    const bool saved = form->OpenAnalysis(*m_ques, fields, edit ? 1 : 2);
    form->SetRepertoryCommand({});
    // The analysis works on m_ques directly, so the view is repainted.
    StringGridQues->viewport()->update();
    if (!saved || !edit)
        return false;
    // An untouched questioning keeps its stored text.
    if (m_ques->FieldText() != quesBefore)
        m_data.SetQuesFullText(m_ques->FieldText());
    m_data.QuesVesterEntries = fields.QuesVester;
    m_data.QuesPimEntries = fields.QuesPim;
    m_data.Analyse1Entries = fields.Analyse1;
    m_data.Analyse2Entries = fields.Analyse2;
    m_data.Analyse2SkItems = fields.Analyse2Sk;
    m_data.Analyse3Entries = fields.Analyse3;
    m_data.AddedText = fields.AddedText;
    return true;
}

void TFormReception::SendToRepertory(const QList<TCheckedItem> &items)
{
    TFormRepertorize *rep = FormRepertorize();
    if (!rep)
        return;
    // The marked items show beside the repertory while it is open for this visit.
    QListWidget *list = rep->ListChecked();
    // The list is emptied before filling, so items of an earlier run do not stay.
    list->clear();
    for (const TCheckedItem &i : items) {
        auto *item = new QListWidgetItem(i.Text, list);
        // Header rows can be neither selected nor ticked.
        if (i.Header) {
            item->setFlags(Qt::ItemIsEnabled);
        } else {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(i.Checked ? Qt::Checked : Qt::Unchecked);
        }
    }
    // The hint returns a row's text without markup, or an empty string for a row that does not
    // exist.
    rep->CheckedHint = [list](int row) {
        const QListWidgetItem *item = list->item(row);
        return item ? StripMarkup(item->text()) : QString();
    };
    // The panel and the hint exist only while BRepertoryClick runs the repertory; afterwards the
    // panel is hidden, the hint cleared and the list emptied.
    rep->ShowCheckedPanel(true);
    BRepertoryClick();
    rep->ShowCheckedPanel(false);
    rep->CheckedHint = {};
    list->clear();
}

void TFormReception::BPrimaryReactionClick()
{
    // The primary reaction needs a visit in the cycle that prescribed.
    if (!PrescribingVisit()) {
        ShowError(QStringLiteral("Ошибка"), QStringLiteral("Невозможно запустить первичную рекцию!\rВозможно, после "
                                                          "АНАЛИЗА не назначен ни один препарат."));
        return;
    }
    if (m_primary)
        m_primary(this);
}

void TFormReception::BDiaryClick()
{
    // The diary needs both the prescribing visit and the visit after it.
    if (!PrescribingVisit() || !FollowingVisit()) {
        ShowError(QStringLiteral("Ошибка"), QStringLiteral("Невозможно запустить дневник!\rВозможно, после АНАЛИЗА не "
                                                          "назначен ни один препарат."));
        return;
    }
    if (m_diary)
        m_diary(this);
}

bool TFormReception::OpenPrimaryReaction()
{
    // visit() prefers a copy the diary has changed.
    const TReceptionItem *prescribing = visit(m_cycle.PrescribingVisit);
    if (!prescribing)
        return false;
    const bool edit = Editable();
    // This visit's own questioning as it stands when it prescribed.
    const QString ques = m_cycle.PrescribingVisit == m_position ? m_ques->FieldText() : prescribing->QuesFull;
    // The three primary-reaction sections are copied; they come back into m_data only when the
    // window saves while editing.
    TDinArray fields[3] = {m_data.Analyse1DoEntries[0], m_data.Analyse1DoEntries[1], m_data.Analyse1DoEntries[2]};
    // Each call builds its own window on the stack.
    TFormAnalyse1do form(AnalysisData(), this);
    if (!form.OpenPrimaryReaction(ques, fields, edit ? 1 : 2) || !edit)
        return false;
    for (int i = 0; i < 3; ++i)
        m_data.Analyse1DoEntries[i] = fields[i];
    return true;
}

bool TFormReception::OpenDiary()
{
    const int p = m_cycle.PrescribingVisit;
    const int f = m_cycle.FollowingVisit;
    const TReceptionItem *prescribing = visit(p);
    const TReceptionItem *following = visit(f);
    if (!prescribing || !following)
        return false;
    const bool edit = Editable();
    const auto stored = [](const TDinArray &sections) { return TQuesGrid::EncodeField(sections); };
    FollowUp::TFollowUpVisits v;
    // Where the prescribing or following visit is this visit, the unsaved state of the dialog is
    // used in place of the stored entry; the primary-reaction sections are encoded into their
    // stored text form.
    v.QuesFull = p == m_position ? m_ques->FieldText() : prescribing->QuesFull;
    v.Preps = p == m_position ? m_data.CasePreps.join(u';') : prescribing->Preps;
    v.DailyInfo = prescribing->DailyInfo;
    v.DailyCtrl4 = prescribing->DailyCtrl4;
    v.Analyse1Do1 = f == m_position ? stored(m_data.Analyse1DoEntries[0]) : following->Analyse1Do1;
    v.Analyse1Do3 = f == m_position ? stored(m_data.Analyse1DoEntries[2]) : following->Analyse1Do3;
    // The diary is opened with this visit's date.
    v.Date = DateEdit->date();
    TFormAnalyseDaily form(AnalysisData(), this);
    form.OpenDiary(v, edit ? 1 : 2);
    // When nothing was saved, or the visit is read-only, nothing is recorded.
    if (!edit || (!v.DiarySaved && !v.ControlSaved))
        return false;
    // Copies first, so that a visit found twice keeps both changes.
    const TReceptionItem prescribingCopy = *prescribing;
    const TReceptionItem followingCopy = *following;
    // try_emplace adds a copy only for a visit not changed yet; one already changed is edited in
    // place, so its earlier changes stay.
    TReceptionItem &pc = m_changedVisits.try_emplace(p, prescribingCopy).first->second;
    if (v.DiarySaved)
        pc.DailyInfo = v.DailyInfo;
    if (v.ControlSaved) {
        pc.DailyCtrl4 = v.DailyCtrl4;
        // When the following visit is this one, the control result goes into m_data, decoded from
        // its stored text into the section array.
        if (f == m_position)
            m_data.Analyse1DoEntries[0] = SplitToArray(UnescapeLineBreaks(v.Analyse1Do1), u'|');
        else
            m_changedVisits.try_emplace(f, followingCopy).first->second.Analyse1Do1 = v.Analyse1Do1;
    }
    return true;
}

void TFormReception::BRestartClick()
{
    // After the restart the panels are shown or hidden again for the new state of the cycle.
    m_cycle.Restart();
    applyCycle();
}

void TFormReception::BSaveClick()
{
    // Read-only, the dialog is not accepted.
    if (Editable())
        accept();
}

void TFormReception::changeEvent(QEvent *e)
{
    // The program's minimize handling runs before the base class sees the change.
    MinimizeProgramOnMinimize(this, e);
    QDialog::changeEvent(e);
}

bool TFormReception::eventFilter(QObject *watched, QEvent *e)
{
    // Escape in the complaints or the anamnesis leaves the window, as it does elsewhere.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape &&
        (watched == GridComplaints || watched == MemoAnamnesis)) {
        // A cell being edited gets the key itself and only drops its edit.
        reject();
        // The key is consumed, so nothing else acts on it after reject.
        return true;
    }
    return QDialog::eventFilter(watched, e);
}
