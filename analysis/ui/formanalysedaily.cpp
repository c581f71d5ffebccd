/*
 * Runs the observation-diary dialog: it shows read-only views of the main and vanished fields, a
 * list of dated entries, and an editor for the selected entry's complaints and note. LoadDiary
 * decodes the entries into m_entries, and the editor shows one of them at a time (m_shown).
 * Changing rows, adding an entry, opening the control and saving each first commit an open date
 * editor and store the visible editor back. OpenDiary writes DailyInfo into the caller's visits on
 * accept in mode 1. The control dialog works on a copy of the visits and pushes its saved results
 * straight into the caller's visits.
 */
#include "formanalysedaily.h"

#include "captionstrip.h"
#include "formanalysectrl.h"
#include "panelnoinstall.h"
#include "quesgridactions.h"
#include "quesgridview.h"
#include "statemenu.h"

#include "analysis/model/analysisdata.h"
#include "analysis/model/quesgrid.h"

#include "common/model/messages.h"

#include <QAction>
#include <QDateEdit>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Adds a toolbar action whose shortcuts are also attached to keysOn with WidgetShortcut context,
// so keys such as Ins or F2 act only while that widget has focus.
QAction *action(QToolBar *bar, const QString &text, const QString &hint, const QList<QKeySequence> &keys,
                QWidget *keysOn)
{
    QAction *a = bar->addAction(text);
    a->setToolTip(hint);
    a->setShortcuts(keys);
    a->setShortcutContext(Qt::WidgetShortcut);
    keysOn->addAction(a);
    return a;
}

} // namespace

// The three grids are created with the dialog as parent and hold the main field, the vanished
// symptoms and the shown entry's complaints.
TFormAnalyseDaily::TFormAnalyseDaily(TAnalysisData &data, QWidget *parent)
    : TSaveExitDialog(parent), m_data(data), m_main(new TQuesGrid(TQuesGrid::TagFixed, this)),
      m_vanished(new TQuesGrid(TQuesGrid::TagFixed, this)), m_complaints(new TQuesGrid(TQuesGrid::TagFixed, this))
{
    setObjectName(QStringLiteral("FormAnalyseDaily"));
    setWindowTitle(QStringLiteral("Дневник наблюдения"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    setMinimumSize(760, 480);
    resize(1200, 800);
    m_stateMenu = new TStateMenu(this);

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ACT_SAVE = bar->addAction(QStringLiteral("Сохранить"), this, &TFormAnalyseDaily::ACT_SAVEExecute);
    ACT_SAVE->setToolTip(QStringLiteral("Сохранить изменения для пациента"));
    ACT_SAVE->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction *exit = bar->addAction(QStringLiteral("Выход"), this, &TFormAnalyseDaily::ACT_EXITExecute);
    exit->setToolTip(QStringLiteral("Выход без сохранения"));
    ACT_CONTROL = bar->addAction(QStringLiteral("Контроль"), this, &TFormAnalyseDaily::OpenControl);
    ACT_CONTROL->setToolTip(QStringLiteral("Контроль"));

    auto *mainView = new TQuesGridView;
    mainView->setObjectName(QStringLiteral("StringGridQuesCO"));
    mainView->SetGrid(m_main);
    mainView->SetReadOnly(true);
    auto *vanishedView = new TQuesGridView;
    vanishedView->setObjectName(QStringLiteral("StringGridVanished"));
    vanishedView->SetGrid(m_vanished);
    vanishedView->SetReadOnly(true);
    vanishedView->SetBoxMode(TQuesGridView::BoxState);

    ListDate = new QListWidget;
    ListDate->setObjectName(QStringLiteral("ListDate"));
    m_listBar = new QToolBar;
    m_listBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(action(m_listBar, QStringLiteral("Доб запись"), QStringLiteral("Добавить запись (Ins)"),
                   {QKeySequence(Qt::Key_Insert)}, ListDate),
            &QAction::triggered, this, [this] { AddEntry(QDate::currentDate()); });
    connect(action(m_listBar, QStringLiteral("Ред дату"), QStringLiteral("Редактировать дату (F2, Enter)"),
                   {QKeySequence(Qt::Key_F2), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, ListDate),
            &QAction::triggered, this, &TFormAnalyseDaily::EditDate);
    connect(action(m_listBar, QStringLiteral("Удал"), QStringLiteral("Удалить текущий запись (Ctrl+Del)"),
                   {QKeySequence(Qt::CTRL | Qt::Key_Delete)}, ListDate),
            &QAction::triggered, this, &TFormAnalyseDaily::DeleteEntry);
    // Every row change stores the entry being left and shows the new one through SelectEntry.
    connect(ListDate, &QListWidget::currentRowChanged, this, &TFormAnalyseDaily::SelectEntry);

    GridComplaints = new TQuesGridView;
    GridComplaints->setObjectName(QStringLiteral("GridComplaints"));
    GridComplaints->SetGrid(m_complaints);
    GridComplaints->SetBoxMode(TQuesGridView::BoxState);
    m_actions = new TQuesGridActions(GridComplaints, true);
    m_complaintsBar = new QToolBar;
    m_complaintsBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_complaintsBar->addAction(m_actions->ACT_QUES_INSERT);
    m_complaintsBar->addAction(m_actions->ACT_QUES_EDIT);
    QAction *type = m_complaintsBar->addAction(QStringLiteral("Тип"));
    type->setToolTip(QStringLiteral("устаносить признак (Остался, Исчез и др.)"));
    connect(type, &QAction::triggered, this,
            [this, type] { m_stateMenu->ChooseForGrid(GridComplaints, m_complaintsBar->widgetForAction(type)); });
    m_actions->ACT_QUES_CLEAR->setToolTip(QStringLiteral("Очистить симптом (Del)"));
    for (QAction *a : {m_actions->ACT_QUES_CLEAR, m_actions->ACT_QUES_DELETE, m_actions->ACT_QUES_COPY,
                       m_actions->ACT_QUES_PASTE})
        m_complaintsBar->addAction(a);
    MemoNote = new QPlainTextEdit;
    MemoNote->setObjectName(QStringLiteral("MemoNote"));
    // Tab moves focus out of the note instead of inserting a tab character.
    MemoNote->setTabChangesFocus(true);

    m_entryPanel = new QWidget;
    auto *el = new QVBoxLayout(m_entryPanel);
    el->setContentsMargins(0, 0, 0, 0);
    auto *entrySplit = new QSplitter(Qt::Vertical, m_entryPanel);
    entrySplit->setChildrenCollapsible(false);
    entrySplit->addWidget(
        NewCaptionedPanel(QStringLiteral(" Жалобы"), GridComplaints, TCaptionFont::Bold, m_complaintsBar));
    entrySplit->addWidget(NewCaptionedPanel(QStringLiteral(" Примечание"), MemoNote, TCaptionFont::Bold, nullptr));
    entrySplit->setStretchFactor(0, 4);
    entrySplit->setStretchFactor(1, 1);
    el->addWidget(entrySplit);

    m_body = new QWidget(this);
    auto *bl = new QHBoxLayout(m_body);
    bl->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Horizontal, m_body);
    split->setChildrenCollapsible(false);
    bl->addWidget(split);
    auto *left = new QSplitter(Qt::Vertical, split);
    left->setChildrenCollapsible(false);
    left->addWidget(NewCaptionedPanel(QStringLiteral(" Данные ЦО"), mainView, TCaptionFont::Bold, nullptr));
    left->addWidget(NewCaptionedPanel(QStringLiteral(" С-мы ПР 1-го дня, которых нет в ПР 2-го дня"), vanishedView,
                                      TCaptionFont::Bold, nullptr));
    split->addWidget(left);
    QWidget *dates = NewCaptionedPanel(QStringLiteral(" Дата"), ListDate, TCaptionFont::Bold, m_listBar);
    // Keeps the date panel at least as wide as its toolbar's preferred width plus 8 pixels.
    dates->setMinimumWidth(m_listBar->sizeHint().width() + 8);
    split->addWidget(dates);
    // The entry's panel hides without a row; its place in the splitter stays.
    auto *holder = new QWidget;
    auto *hl = new QVBoxLayout(holder);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->addWidget(m_entryPanel);
    split->addWidget(holder);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    split->setStretchFactor(2, 4);
    // Starting widths are 500, 200 and 500 pixels for the fields, the dates and the entry.
    split->setSizes({500, 200, 500});
    m_noInstall = new TPanelNoInstall(this);
    m_noInstall->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addWidget(m_body, 1);
    // Both the body and the no-install panel sit in the layout, and LoadDiary shows only one of
    // them according to NotInstalled.
    layout->addWidget(m_noInstall, 1);
}

void TFormAnalyseDaily::LoadDiary(const FollowUp::TFollowUpVisits &visits, int mode)
{
    m_mode = mode == 2 ? 2 : 1;
    const bool readOnly = m_mode == 2;
    // The copy is what the control dialog edits; both saved flags start false so it reports only
    // what this session saved.
    m_visits = visits;
    m_visits.DiarySaved = m_visits.ControlSaved = false;
    m_body->setVisible(!m_data.NotInstalled);
    m_noInstall->setVisible(m_data.NotInstalled);
    m_main->LoadField(visits.QuesFull);
    m_vanished->LoadField(visits.Analyse1Do3, true);
    FollowUp::KeepVanished(*m_vanished);
    m_entries = FollowUp::DecodeDailyInfo(visits.DailyInfo);
    // Cleared before the list is refilled so that no entry of an earlier load is stored over the
    // new ones.
    m_shown = -1;
    {
        // Signals are blocked so that clearing and refilling do not run SelectEntry against
        // entries being replaced.
        const QSignalBlocker block(ListDate);
        ListDate->clear();
        for (const FollowUp::TDiaryEntry &e : m_entries)
            ListDate->addItem(e.Date);
        ListDate->setCurrentRow(-1);
    }
    m_complaints->SetReadOnly(readOnly);
    GridComplaints->SetReadOnly(readOnly);
    m_actions->SetReadOnly(readOnly);
    m_complaintsBar->setVisible(!readOnly);
    m_listBar->setVisible(!readOnly);
    MemoNote->setReadOnly(readOnly);
    ACT_SAVE->setVisible(!readOnly);
    ACT_SAVE->setEnabled(!readOnly && !m_data.NotInstalled);
    // With no entries the row stays -1 and no signal fires, so the explicit showEntry is what
    // hides the entry panel.
    ListDate->setCurrentRow(m_entries.isEmpty() ? -1 : 0);
    showEntry(ListDate->currentRow());
}

void TFormAnalyseDaily::storeVisible()
{
    if (m_shown < 0 || m_shown >= m_entries.size())
        return;
    // A cell still being edited is committed first, otherwise FieldText would miss it.
    GridComplaints->CommitEdit();
    // Complaints left as they were shown keep their stored form.
    const QString now = m_complaints->FieldText(true);
    // Compared with the text taken when the entry was shown, so an untouched entry keeps its
    // stored text even when that differs in form from FieldText.
    if (now != m_shownComplaints)
        m_entries[m_shown].Complaints = now;
    m_entries[m_shown].Note = MemoNote->toPlainText();
}

void TFormAnalyseDaily::showEntry(int row)
{
    // An out-of-range row, -1 included, shows no entry and hides the panel.
    m_shown = row >= 0 && row < m_entries.size() ? row : -1;
    m_entryPanel->setVisible(m_shown >= 0);
    if (m_shown < 0)
        return;
    m_complaints->LoadField(m_entries[m_shown].Complaints, true);
    // Records the grid's own text form of the loaded complaints as the baseline for storeVisible.
    m_shownComplaints = m_complaints->FieldText(true);
    MemoNote->setPlainText(m_entries[m_shown].Note);
}

void TFormAnalyseDaily::commitDate()
{
    // The date being edited belongs to the row it was opened on.
    if (!m_dateEditor || !m_dateEditor->isVisible())
        return;
    // Hidden before writing, so a focus-out editingFinished raised by the hide finds it invisible
    // and returns.
    m_dateEditor->hide();
    SetEntryDate(m_dateRow, m_dateEditor->date());
}

void TFormAnalyseDaily::SelectEntry(int row)
{
    commitDate();
    storeVisible();
    showEntry(row);
}

// Flushes the date editor and the visible entry before encoding, so the result holds unsaved
// edits.
QString TFormAnalyseDaily::DailyInfo()
{
    commitDate();
    storeVisible();
    return FollowUp::EncodeDailyInfo(m_entries);
}

void TFormAnalyseDaily::AddEntry(const QDate &date)
{
    if (m_mode != 1)
        return;
    commitDate();
    storeVisible();
    TQuesGrid empty;
    // A new entry has an empty note and the text of an empty grid as its complaints.
    m_entries << FollowUp::TDiaryEntry{date.toString(QStringLiteral("dd.MM.yyyy")), QString(), empty.FieldText(true)};
    ListDate->addItem(m_entries.last().Date);
    // The visible entry was already stored above, so clearing m_shown keeps SelectEntry from
    // storing it twice.
    m_shown = -1;
    ListDate->setCurrentRow(int(m_entries.size()) - 1);
    if (isVisible())
        EditDate();
}

void TFormAnalyseDaily::DeleteEntry()
{
    const int row = ListDate->currentRow();
    if (m_mode != 1 || row < 0 || row >= m_entries.size())
        return;
    commitDate();
    m_shown = -1; // the row's data goes with it
    m_entries.removeAt(row);
    // m_entries is shortened before the item is taken, so a row-change signal from takeItem
    // already indexes the shortened list.
    delete ListDate->takeItem(row);
    showEntry(ListDate->currentRow());
}

bool TFormAnalyseDaily::SetEntryDate(int row, const QDate &date)
{
    // Rows out of range, invalid dates and mode 2 leave the entry as it is and return false.
    if (m_mode != 1 || row < 0 || row >= m_entries.size() || !date.isValid())
        return false;
    m_entries[row].Date = date.toString(QStringLiteral("dd.MM.yyyy"));
    ListDate->item(row)->setText(m_entries[row].Date);
    return true;
}

bool TFormAnalyseDaily::EditDate()
{
    const int row = ListDate->currentRow();
    if (m_mode != 1 || row < 0 || row >= m_entries.size())
        return false;
    // An unreadable stored date reports an error and puts today's date into both the entry and the
    // editor; the call then returns false but the editor still opens.
    QDate date = FollowUp::DiaryDate(m_entries[row].Date);
    const bool valid = date.isValid();
    if (!valid) {
        ShowError(QStringLiteral("Ошибка"), QStringLiteral("Значение \"") + m_entries[row].Date +
                                                QStringLiteral("\" датой не является.\rУстановена будет текущая дата."));
        date = QDate::currentDate();
    }
    if (!m_dateEditor) {
        // Created once as a child of the list's viewport, so visualItemRect gives its geometry in
        // the same coordinates.
        m_dateEditor = new QDateEdit(ListDate->viewport());
        m_dateEditor->setCalendarPopup(true);
        m_dateEditor->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        connect(m_dateEditor, &QDateEdit::editingFinished, this, [this] {
            commitDate();
            ListDate->setFocus();
        });
    }
    if (!valid)
        SetEntryDate(row, date);
    // The row is remembered so commitDate writes to the row the editor was opened on, even after
    // the current row moves.
    m_dateRow = row;
    m_dateEditor->setDate(date);
    if (isVisible()) {
        // The item rectangle is widened by 2 pixels upward and 4 downward to fit the editor.
        m_dateEditor->setGeometry(ListDate->visualItemRect(ListDate->item(row)).adjusted(0, -2, 0, 4));
        m_dateEditor->show();
        m_dateEditor->setFocus();
    }
    return valid;
}

void TFormAnalyseDaily::OpenControl()
{
    // The diary is flushed into the copy first so the control reads the current entries.
    m_visits.DailyInfo = DailyInfo();
    TFormAnalyseCtrl control(m_data, this);
    control.OpenControl(m_visits, m_mode);
    // The control keeps its results in the visits whatever becomes of the diary.
    if (m_target && m_visits.ControlSaved) {
        m_target->Analyse1Do1 = m_visits.Analyse1Do1;
        m_target->DailyCtrl4 = m_visits.DailyCtrl4;
        m_target->ControlSaved = true;
    }
}

bool TFormAnalyseDaily::OpenDiary(FollowUp::TFollowUpVisits &visits, int mode)
{
    // m_target is set only for the duration of exec, so OpenControl can reach the caller's visits
    // only while the dialog runs.
    LoadDiary(visits, mode);
    m_target = &visits;
    const int result = exec();
    m_target = nullptr;
    if (result != QDialog::Accepted || m_mode != 1 || m_data.NotInstalled)
        return false;
    // DailyInfo also commits the date editor and the visible entry left open at accept.
    visits.DailyInfo = DailyInfo();
    visits.DiarySaved = true;
    return true;
}


// Mode 2 never saves either.
bool TFormAnalyseDaily::CanSave() const
{
    // Without the analysis data nothing of this window is saved.
    return m_mode == 1 && !m_data.NotInstalled;
}
