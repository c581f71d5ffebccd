// Pages 2 and 3 of the analysis window: analysis 2 by the materia medica
// beside the extended questioning, analysis 3 by the body functions.
#include "captionstrip.h"
#include "formanalyse.h"

#include "analysislist.h"
#include "quesgridactions.h"
#include "quesgridview.h"

#include "analysis/model/analysisdata.h"
#include "analysis/model/quesgrid.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Every result list gets such a button; it starts disabled.
QPushButton *repertoryButton(const char *name, QWidget *parent)
{
    auto *b = new QPushButton(QStringLiteral("В реперториум"), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QStringLiteral("Перейти в реперториум с отмеченными симптомами"));
    b->setEnabled(false);
    return b;
}

} // namespace

QWidget *TFormAnalyse::buildExtendedGrid(int page)
{
    // page selects the grid: PageAnalysis2 gives the Vester grid (names ending 101), anything else
    // the Pim grid (201).
    const bool vester = page == PageAnalysis2;
    auto *panel = new QWidget;
    panel->setObjectName(vester ? QStringLiteral("PanelQues101") : QStringLiteral("PanelQues201"));
    auto *l = new QVBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    l->addWidget(NewCaptionStrip(vester ? QStringLiteral(" Целенаправленный опрос (по Вестеру, расширенный)")
                                        : QStringLiteral(" Целенаправленный опрос (по Пимбриджу, по функциям)"),
                                 panel));
    auto *bar = new QToolBar(panel);
    bar->setObjectName(vester ? QStringLiteral("ToolBarQues101") : QStringLiteral("ToolBarQues201"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    l->addWidget(bar);
    auto *view = new TQuesGridView(panel);
    view->setObjectName(vester ? QStringLiteral("StringGridQues101") : QStringLiteral("StringGridQues201"));
    view->SetGrid(vester ? m_gridVester : m_gridPim);
    l->addWidget(view, 1);
    // The actions are created with their second argument set to true, then attached to the bar and
    // to the grid's context menu.
    auto *actions = new TQuesGridActions(view, true);
    actions->AddToToolBar(bar);
    auto *menu = new QMenu(this);
    actions->FillMenu(menu);
    view->SetPopupMenu(menu);
    // The transfers get a bar of their own, so that a narrow panel shows them whole.
    auto *transfers = new QToolBar(panel);
    transfers->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Index 2 puts the transfer bar between the command bar (1) and the grid view, which moves
    // from 2 to 3; the caption strip stays at 0.
    l->insertWidget(2, transfers);
    QAction *take = transfers->addAction(QStringLiteral("Взять из ЦО"));
    take->setCheckable(true);
    take->setToolTip(QStringLiteral("Показать целенаправленный опрос рядом для переноса симптомов"));
    // Each lambda captures page so that one handler serves both grids.
    connect(take, &QAction::toggled, this, [this, page](bool on) { TakeFromMain(page, on); });
    QAction *from = transfers->addAction(QStringLiteral("Авто из ЦО"));
    from->setToolTip(QStringLiteral("Перенести в автоматическом режиме из ЦО"));
    connect(from, &QAction::triggered, this, [this, page] { AutoTransfer(page, true); });
    QAction *to = transfers->addAction(QStringLiteral("Авто в ЦО"));
    to->setToolTip(QStringLiteral("Перенести в автоматическом режиме в ЦО"));
    connect(to, &QAction::triggered, this, [this, page] { AutoTransfer(page, false); });
    // applyModePages23 finds this bar by its object name, since no member holds it; renaming it
    // would leave the bar visible in read-only mode.
    transfers->setObjectName(vester ? QStringLiteral("ToolBarTransfer101") : QStringLiteral("ToolBarTransfer201"));
    // The splitter never narrows the panel below its command bar: no command
    // is hidden behind the bar's extension button.
    panel->setMinimumWidth(qMax(bar->sizeHint().width(), transfers->sizeHint().width()));
    if (vester) {
        StringGridQues101 = view;
        QuesActions101 = actions;
        ToolBarQues101 = bar;
        ACT_TAKE101 = take;
    } else {
        StringGridQues201 = view;
        QuesActions201 = actions;
        ToolBarQues201 = bar;
        ACT_TAKE201 = take;
        // The lists of analysis 3 follow every change of the grid.
        connect(view, &TQuesGridView::CommandDone, this, &TFormAnalyse::RebuildPimLists);
    }
    return panel;
}

// ------------------------------------------------------------ page 2

QWidget *TFormAnalyse::buildPage2()
{
    // The splitter is kept in m_splitPage[1]: PageAnalysis2 has the value 1, so TakeFromMain can
    // index the array by page.
    auto *split = new QSplitter(Qt::Horizontal);
    split->setObjectName(QStringLiteral("SplitterPage2"));
    split->setChildrenCollapsible(false);
    m_splitPage[1] = split;
    split->addWidget(buildExtendedGrid(PageAnalysis2));

    List1 = new TAnalysisList(TAnalysisList::LayoutMateria);
    List1->setObjectName(QStringLiteral("List1"));
    // Every change of List1's current row reselects the remedy, which is why the code that refills
    // or resets List1 blocks its signals.
    connect(List1, &QListWidget::currentRowChanged, this, &TFormAnalyse::SelectRemedy);

    List2 = new TAnalysisList(TAnalysisList::LayoutMateria);
    List2->setObjectName(QStringLiteral("List2"));
    List2->SetTextDrag(true);
    connect(List2, &TAnalysisList::RowClicked, this, &TFormAnalyse::MateriaSymptomClicked);
    auto *find = new QWidget;
    auto *fl = new QHBoxLayout(find);
    fl->setContentsMargins(0, 0, 0, 0);
    EPreparationFind = new QLineEdit(find);
    EPreparationFind->setObjectName(QStringLiteral("EPreparationFind"));
    EPreparationFind->setToolTip(QStringLiteral("Поиск симптома по названию. Введите первые буквы названия"));
    // Typing searches from the top of List2, while Enter and the ">" button search onward from the
    // current row.
    connect(EPreparationFind, &QLineEdit::textChanged, this, [this] { SearchMateria(false); });
    connect(EPreparationFind, &QLineEdit::returnPressed, this, [this] { SearchMateria(true); });
    BPreparationFind = new QPushButton(QStringLiteral(">"), find);
    BPreparationFind->setObjectName(QStringLiteral("BPreparationFind"));
    BPreparationFind->setToolTip(QStringLiteral("Найти далее"));
    BPreparationFind->setFixedWidth(28);
    connect(BPreparationFind, &QPushButton::clicked, this, [this] { SearchMateria(true); });
    BVesterClear = new QPushButton(QStringLiteral("Снять выделение"), find);
    BVesterClear->setObjectName(QStringLiteral("BVesterClear"));
    BVesterClear->setToolTip(QStringLiteral("Снять выделение симптомов"));
    connect(BVesterClear, &QPushButton::clicked, this, &TFormAnalyse::VesterClear);
    fl->addWidget(EPreparationFind, 1);
    fl->addWidget(BPreparationFind);
    fl->addWidget(BVesterClear);

    auto *materia = new QSplitter(Qt::Vertical);
    materia->setChildrenCollapsible(false);
    materia->addWidget(NewCaptionedPanel(QStringLiteral(" Материа медика"), List1));
    materia->addWidget(NewCaptionedPanel(QStringLiteral(" Симптомы"), List2, TCaptionFont::Plain, nullptr, find));
    materia->setStretchFactor(0, 1);
    materia->setStretchFactor(1, 3);

    // The grouped results.
    auto *results = new QWidget;
    auto *rl = new QVBoxLayout(results);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(1);
    rl->addWidget(NewCaptionStrip(QStringLiteral(" Сгруппированные"), results));
    auto *rs = new QSplitter(Qt::Vertical, results);
    rs->setChildrenCollapsible(false);
    rl->addWidget(rs, 1);
    static const char16_t *const labels[] = {u"ЖИРНЫЙ шрифт:", u"НАКЛОННЫЙ шрифт:", u"ОБЫЧНЫЙ шрифт:"};
    static const char *const names[] = {"ListRes1", "ListRes2", "ListRes3"};
    static const char *const buttons[] = {"BRepertory1", "BRepertory2", "BRepertory3"};
    for (int i = 0; i < 3; ++i) {
        auto *w = new QWidget(rs);
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(1);
        auto *head = new QHBoxLayout;
        auto *label = new QLabel(QString::fromUtf16(labels[i]), w);
        QFont f = label->font();
        f.setBold(i == 0);
        f.setItalic(i == 1);
        label->setFont(f);
        head->addWidget(label, 1);
        BRepertory[i] = repertoryButton(buttons[i], w);
        // The button of ListRes[i] sends tag i + 1, so the three lists are tags 1 to 3.
        connect(BRepertory[i], &QPushButton::clicked, this, [this, i] { SendToRepertory(i + 1); });
        head->addWidget(BRepertory[i]);
        l->addLayout(head);
        ListRes[i] = new TAnalysisList(TAnalysisList::LayoutGraded, w);
        ListRes[i]->setObjectName(QString::fromLatin1(names[i]));
        l->addWidget(ListRes[i], 1);
        connect(ListRes[i], &TAnalysisList::RowClicked, this,
                [this, i](int row, int x) { MateriaResultClicked(i, row, x); });
        connect(ListRes[i], &TAnalysisList::RowRightClicked, this,
                [this, i](int row) { MateriaResultRightClicked(i, row); });
        connect(ListRes[i], &TAnalysisList::RowDoubleClicked, this,
                [this, i](int row, int) { MateriaResultDoubleClicked(i, row); });
        rs->addWidget(w);
    }

    split->addWidget(materia);
    split->addWidget(results);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 4);
    split->setStretchFactor(2, 3);
    // The three parts (grid, materia medica, results) start at 400, 450 and 350 pixels; the
    // stretch factors 3, 4 and 3 share any later change of width.
    split->setSizes({400, 450, 350});
    return split;
}

void TFormAnalyse::FillMateriaList(int level)
{
    // Level 0 rebuilds List1 from the analysis under a signal blocker, so neither clearing nor
    // restoring the selected remedy calls SelectRemedy.
    if (level == 0) {
        const QSignalBlocker block(List1);
        List1->clear();
        for (int i = 0; i < m_analysis2.RemedyCount(); ++i)
            List1->AddRow(m_analysis2.RemedyText(i), false, true, false);
        List1->setCurrentRow(m_analysis2.SelectedRemedy());
    }
    // List2 is always rebuilt; the old current row is restored only for level 1 and only when
    // still in range, so a level-0 fill leaves no symptom current.
    const int keep = List2->currentRow();
    List2->clear();
    for (int i = 0; i < m_analysis2.ChildCount(); ++i) {
        const TASymptom *s = m_analysis2.Child(i);
        const bool heading = TAnalysis2::IsHeading(s);
        QListWidgetItem *item = List2->AddRow(TAnalysis2::RowText(s), heading, !heading, s->Chosen);
        // Second-level headings are indented by 15 and drawn grey.
        if (s->Heading2) {
            item->setData(TAnalysisList::IndentRole, 15);
            item->setForeground(QColor(128, 128, 128));
        }
    }
    if (level == 1 && keep >= 0 && keep < List2->count())
        List2->setCurrentRow(keep);
    // The result lists depend on the chosen symptoms, so they are rebuilt after every fill.
    RebuildMateriaResults();
}

// The analysis recomputes its results first; each list is then rebuilt and keeps its current row,
// clamped to the new length: a current row 7 in a list now of 5 rows becomes row 4, and an empty
// list has none.
void TFormAnalyse::RebuildMateriaResults()
{
    m_analysis2.RebuildMateriaResults();
    for (int l = 0; l < 3; ++l) {
        TAnalysisList *list = ListRes[l];
        const int keep = list->currentRow();
        list->clear();
        for (const TMateriaRow &r : m_analysis2.Results(l)) {
            QListWidgetItem *item = list->AddRow(r.Text, r.Header, !r.Header, r.Checked);
            // Only rows with an entry carry a grade picture.
            if (r.Entry)
                item->setData(TAnalysisList::PictureARole, r.Entry->Grade);
        }
        if (keep >= 0 && list->count() > 0)
            list->setCurrentRow(qMin(keep, list->count() - 1));
    }
}

void TFormAnalyse::SelectRemedy(int row)
{
    // A read-only analysis keeps the remedy it was saved with.
    if (m_mode != 1 && row != m_analysis2.SelectedRemedy()) {
        const QSignalBlocker block(List1);
        List1->setCurrentRow(m_analysis2.SelectedRemedy());
        return;
    }
    m_analysis2.SetSelectedRemedy(row);
    // The value is read back from the analysis after the call, not taken from row, and shared
    // through m_data.
    m_data.SelectedRemedy = m_analysis2.SelectedRemedy();
    FillMateriaList(1);
}

void TFormAnalyse::MateriaSymptomClicked(int row, int x)
{
    // Only a click in the check column of a non-heading row in range toggles a symptom.
    if (x >= TAnalysisList::CheckWidth || row < 0 || row >= List2->count() || List2->IsHeader(row))
        return;
    m_analysis2.SetChosen(row, !List2->IsChecked(row));
    const TASymptom *s = m_analysis2.Child(row);
    // The check box is set from the analysis, not from the click, so a choice the analysis does
    // not take shows unchanged.
    List2->SetChecked(row, s && s->Chosen);
    RebuildMateriaResults();
}

void TFormAnalyse::MateriaResultClicked(int list, int row, int x)
{
    const QList<TMateriaRow> &rows = m_analysis2.Results(list);
    if (row < 0 || row >= rows.size() || rows[row].Header)
        return;
    // A click in the check column toggles whether the row is used; any other x left of the
    // picture's right edge advances its grade; clicks further right change nothing.
    if (x < TAnalysisList::CheckWidth)
        m_analysis2.SetUsed(list, row, !rows[row].Checked);
    else if (x < TAnalysisList::PictureA + TAnalysisList::PictureSize)
        m_analysis2.AdvanceGrade(list, row);
    // Redrawn from the entry: unchanged in a read-only analysis.
    ListRes[list]->SetChecked(row, m_analysis2.Results(list)[row].Checked);
    ListRes[list]->item(row)->setData(TAnalysisList::PictureARole, m_analysis2.Results(list)[row].Entry->Grade);
}

void TFormAnalyse::MateriaResultRightClicked(int list, int row)
{
    // When the analysis removes nothing the lists stay as they are.
    if (!m_analysis2.RemoveResult(list, row))
        return;
    // The removal can change List2's check marks as well as the results, so both are refilled; the
    // same row index then stays current, clamped to the shortened list.
    FillMateriaList(1);
    if (ListRes[list]->count() > 0)
        ListRes[list]->setCurrentRow(qMin(row, ListRes[list]->count() - 1));
}

void TFormAnalyse::MateriaResultDoubleClicked(int list, int row)
{
    int remedy = -1, child = -1;
    // Locate maps a result row back to its remedy and that remedy's symptom row; rows it cannot
    // place, such as headers, do nothing.
    if (!m_analysis2.Locate(list, row, &remedy, &child))
        return;
    // The remedy is refilled even when it is the one selected already (the
    // list then signals no change).
    {
        const QSignalBlocker block(List1);
        List1->setCurrentRow(remedy);
    }
    SelectRemedy(remedy);
    List1->setFocus();
    // The symptom row is made current only when the refilled List2 has that many rows.
    if (child < List2->count()) {
        List2->setCurrentRow(child);
        List2->setFocus();
    }
}

void TFormAnalyse::SearchMateria(bool next)
{
    // Searching on starts after the current row; with no current row (-1) it starts at 0. When
    // nothing matches, the selection stays where it was.
    const int from = next ? List2->currentRow() + 1 : 0;
    const int row = m_analysis2.FindSymptom(EPreparationFind->text().trimmed(), from);
    if (row >= 0)
        List2->setCurrentRow(row);
}

void TFormAnalyse::VesterClear()
{
    // The list is refilled only when some choice was cleared.
    if (m_analysis2.ClearChosen())
        FillMateriaList(1);
}

// ------------------------------------------------------------ page 3

QWidget *TFormAnalyse::buildPage3()
{
    auto *split = new QSplitter(Qt::Horizontal);
    split->setObjectName(QStringLiteral("SplitterPage3"));
    split->setChildrenCollapsible(false);
    // Kept in m_splitPage[2], matching PageAnalysis3 for TakeFromMain.
    m_splitPage[2] = split;

    ListPim = new TAnalysisList(TAnalysisList::LayoutTitled);
    ListPim->setObjectName(QStringLiteral("ListPim"));
    // Only the user's own choice changes the function: a click, or keys on the
    // list once a function is chosen. The list making a row current when it
    // gets the focus (opening the page) must not discard grid 201.
    connect(ListPim, &TAnalysisList::RowClicked, this, [this](int row, int) { ChooseFunction(row); });
    connect(ListPim, &TAnalysisList::RowKeyed, this, [this](int row) {
        // Before any function is chosen, moving with the keys is ignored, so only a click makes
        // the first choice.
        if (m_analysis3.CurrentFunction() >= 0)
            ChooseFunction(row);
    });
    auto *left = new QSplitter(Qt::Vertical);
    left->setChildrenCollapsible(false);
    left->addWidget(NewCaptionedPanel(QStringLiteral(" Функция поражения"), ListPim));
    left->addWidget(buildExtendedGrid(PageAnalysis3));
    left->setStretchFactor(0, 1);
    left->setStretchFactor(1, 3);
    // The function list above grid 201 starts at 170 pixels and the grid at 500, and they keep a
    // 1:3 ratio when resized.
    left->setSizes({170, 500});

    ListWRes1 = new TAnalysisList(TAnalysisList::LayoutMateria);
    ListWRes1->setObjectName(QStringLiteral("ListWRes1"));
    connect(ListWRes1, &TAnalysisList::RowClicked, this, &TFormAnalyse::PimAllClicked);
    ListWRes2 = new TAnalysisList(TAnalysisList::LayoutGraded);
    ListWRes2->setObjectName(QStringLiteral("ListWRes2"));
    connect(ListWRes2, &TAnalysisList::RowClicked, this, &TFormAnalyse::PimMarkedClicked);
    auto *buttons = new QWidget;
    auto *bl = new QHBoxLayout(buttons);
    bl->setContentsMargins(0, 0, 0, 0);
    BRepertory5 = repertoryButton("BRepertory5", buttons);
    // This list sends tag 5.
    connect(BRepertory5, &QPushButton::clicked, this, [this] { SendToRepertory(5); });
    bl->addWidget(BRepertory5);
    bl->addStretch();

    split->addWidget(left);
    split->addWidget(NewCaptionedPanel(QStringLiteral(" Cимптомы ЦО"), ListWRes1));
    split->addWidget(
        NewCaptionedPanel(QStringLiteral(" Отмеченные симптомы"), ListWRes2, TCaptionFont::Plain, nullptr, buttons));
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 3);
    split->setStretchFactor(2, 3);
    return split;
}

void TFormAnalyse::ChooseFunction(int index)
{
    // The function changes only for a different, non-negative index in editable mode. Otherwise,
    // as with the -1 that loadPages23 passes, the list is just set back to the current function
    // and the result lists are rebuilt.
    if (index != m_analysis3.CurrentFunction() && index >= 0 && m_mode == 1)
        m_analysis3.ChooseFunction(index);
    m_data.CurrentFunction = m_analysis3.CurrentFunction();
    // The blocker keeps setting the current row from raising the list's own signals again.
    const QSignalBlocker block(ListPim);
    ListPim->setCurrentRow(m_analysis3.CurrentFunction());
    RebuildPimLists();
}

void TFormAnalyse::RebuildPimLists()
{
    m_analysis3.RebuildPimLists();
    // Shared by both result lists: each keeps its current row clamped to the new length, and only
    // the graded list shows a grade picture from the row's grid line.
    const auto fill = [](TAnalysisList *list, const QList<TPimRow> &rows, bool graded, TAnalysis3 &a) {
        const int keep = list->currentRow();
        list->clear();
        for (const TPimRow &r : rows) {
            QListWidgetItem *item = list->AddRow(r.Text, r.Header, !r.Header, r.Checked);
            if (graded && !r.Header)
                item->setData(TAnalysisList::PictureARole, a.PimValue(r.GridRow, TAnalysis3::FieldGrade, -1).toInt());
        }
        if (keep >= 0 && list->count() > 0)
            list->setCurrentRow(qMin(keep, list->count() - 1));
    };
    fill(ListWRes1, m_analysis3.AllRows(), false, m_analysis3);
    fill(ListWRes2, m_analysis3.MarkedRows(), true, m_analysis3);
}

void TFormAnalyse::PimAllClicked(int row, int x)
{
    const QList<TPimRow> &rows = m_analysis3.AllRows();
    // Only the check column of a non-header row reacts; marking a row changes which rows the
    // marked list holds, so both lists are rebuilt.
    if (row < 0 || row >= rows.size() || rows[row].Header || x >= TAnalysisList::CheckWidth)
        return;
    m_analysis3.SetMarked(row, !rows[row].Checked);
    RebuildPimLists();
}

void TFormAnalyse::PimMarkedClicked(int row, int x)
{
    const QList<TPimRow> &rows = m_analysis3.MarkedRows();
    if (row < 0 || row >= rows.size() || rows[row].Header)
        return;
    // The check column toggles whether the row goes to the repertory; any other x left of the
    // picture's right edge advances the grade.
    if (x < TAnalysisList::CheckWidth)
        m_analysis3.SetToRepertory(row, !rows[row].Checked);
    else if (x < TAnalysisList::PictureA + TAnalysisList::PictureSize)
        m_analysis3.AdvanceGrade(row);
    // Only this row is redrawn, from the updated marked rows, rather than rebuilding the list, so
    // the list keeps its scroll and current row.
    const TPimRow &r = m_analysis3.MarkedRows()[row];
    ListWRes2->SetChecked(row, r.Checked);
    ListWRes2->item(row)->setData(TAnalysisList::PictureARole,
                                  m_analysis3.PimValue(r.GridRow, TAnalysis3::FieldGrade, -1).toInt());
}

// ------------------------------------------------------------ transfers

void TFormAnalyse::AutoTransfer(int page, bool fromMain)
{
    // Transfers change grids, so they are refused in read-only mode and when the analysis data is
    // missing.
    if (m_mode != 1 || m_notInstalled)
        return;
    // The page-1 grid's open edit is committed first so the transfer sees the cell text being
    // typed.
    StringGridQues0->CommitEdit();
    TQuesGrid *other = page == PageAnalysis2 ? m_gridVester : m_gridPim;
    // The Pim link table depends on the function, so page 3 does nothing until a function is
    // chosen.
    if (page == PageAnalysis3 && m_analysis3.CurrentFunction() < 0)
        return;
    const QList<TQuesLink> &table =
        page == PageAnalysis2 ? m_data.Links.Vester() : m_data.Links.Pim(m_analysis3.CurrentFunction());
    // Direction: from the page-1 questioning into the page's grid, or from that grid back into the
    // questioning.
    if (fromMain)
        ::AutoFromMain(*m_grid, *other, table);
    else
        ::AutoToMain(*other, *m_grid, table);
    StringGridQues0->viewport()->update();
    (page == PageAnalysis2 ? StringGridQues101 : StringGridQues201)->viewport()->update();
    gridCommandDone();
    // Rebuilt for page 2 as well: the lists of analysis 3 follow grid 201.
    RebuildPimLists();
}

void TFormAnalyse::TakeFromMain(int page, bool on)
{
    // The page-1 questioning moves beside the page's grid while the toggle is down.
    QSplitter *split = on ? m_splitPage[page] : m_splitPage1;
    if (!split)
        return;
    // Index 0 puts the questioning at the left of whichever splitter is chosen, moving it out of
    // the one that held it.
    split->insertWidget(0, PanelQues0);
    PanelQues0->show();
    // Dragging between the questioning and the page's grid is enabled only while they are side by
    // side.
    StringGridQues0->SetDragEnabled(on);
    (page == PageAnalysis2 ? StringGridQues101 : StringGridQues201)->SetDragEnabled(on);
    QAction *otherToggle = page == PageAnalysis2 ? ACT_TAKE201 : ACT_TAKE101;
    if (on && otherToggle->isChecked()) {
        // Only one page can hold the questioning. The other toggle is unchecked under a blocker:
        // its toggled handler would otherwise call TakeFromMain with off and move the panel back
        // to page 1.
        const QSignalBlocker block(otherToggle);
        otherToggle->setChecked(false);
    }
}

// ------------------------------------------------------------ open, save

void TFormAnalyse::applyModePages23(bool readOnly)
{
    // Read-only hides all editing, transfer and repertory controls of both pages and switches both
    // analyses to read-only.
    for (TQuesGridView *v : {StringGridQues101, StringGridQues201})
        v->SetReadOnly(readOnly);
    for (TQuesGridActions *a : {QuesActions101, QuesActions201})
        a->SetReadOnly(readOnly);
    ToolBarQues101->setVisible(!readOnly);
    ToolBarQues201->setVisible(!readOnly);
    for (const char *name : {"ToolBarTransfer101", "ToolBarTransfer201"})
        if (auto *bar = findChild<QToolBar *>(QString::fromLatin1(name)))
            bar->setVisible(!readOnly);
    BVesterClear->setVisible(!readOnly);
    for (QPushButton *b : {BRepertory[0], BRepertory[1], BRepertory[2], BRepertory5})
        b->setVisible(!readOnly);
    m_analysis2.SetReadOnly(readOnly);
    m_analysis3.SetReadOnly(readOnly);
}

void TFormAnalyse::loadPages23(const TAnalysisFields &fields)
{
    // Unchecking a toggle that is down runs TakeFromMain with off, so every opening starts with
    // the questioning back on page 1.
    for (QAction *a : {ACT_TAKE101, ACT_TAKE201})
        a->setChecked(false);
    EPreparationFind->clear();
    m_splitPage[1]->setVisible(!m_notInstalled);
    m_splitPage[2]->setVisible(!m_notInstalled);
    // The Vester template is set even without the analysis data, so the reset grid below still has
    // its layout.
    m_gridVester->SetTemplate(TQuesGrid::LinkTemplate(m_data.Links.Vester()));
    // Without the analysis data both pages are hidden, the Vester grid and function are reset, and
    // nothing is read from the fields.
    if (m_notInstalled) {
        m_gridVester->ResetQuesGrid();
        m_analysis3.ResetToFunction(-1);
        return;
    }
    m_gridVester->SectionsToGrid(fields.QuesVester);
    m_analysis2.LoadAnalyse1(fields.Analyse1);
    // The remedy stored with the reception becomes the shared selection before List1 is filled.
    m_data.SelectedRemedy = m_analysis2.SelectedRemedy();
    FillMateriaList(0);
    {
        const QSignalBlocker block(ListPim);
        ListPim->clear();
        // The function list is filled under a blocker so no row change reaches the handlers while
        // it is built.
        for (const TPimFunction &f : m_data.Functions.ListPim)
            ListPim->AddTitledRow(f.Title, f.Description);
    }
    m_analysis3.LoadAnalyse3(fields.QuesPim, fields.Analyse3);
    m_gridVester->SetReadOnly(m_mode == 2);
    m_gridPim->SetReadOnly(m_mode == 2);
    // Run after LoadAnalyse3, so that -1 changes nothing and only makes the list and result lists
    // show the loaded function.
    ChooseFunction(-1);
}

void TFormAnalyse::savePages23(TAnalysisFields &fields)
{
    // Open cell editors are committed first; otherwise the text being typed is missing from the
    // saved sections.
    StringGridQues101->CommitEdit();
    StringGridQues201->CommitEdit();
    fields.QuesVester = m_gridVester->GridToSections();
    fields.Analyse1 = m_analysis2.Analyse1();
    fields.QuesPim = m_gridPim->GridToSections();
    fields.Analyse3 = m_analysis3.Analyse3();
}
