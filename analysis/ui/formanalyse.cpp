/*
 * The analysis dialog: it builds five pages and wires page 1 (the questioning grid, the three kind
 * lists, the grouped list and the symptom complex) to m_analysis1. A click arrives from a
 * TAnalysisList as a row and an x offset; the window compares x with the list's strip constants,
 * changes the model, then redraws from the model through RefreshModalityTicks, RebuildGroupedList
 * or fillComplexList, so in a read-only analysis the view falls back to the stored state. m_mode 1
 * is editable, 2 read-only; m_notInstalled hides the lists and stops all writes of the modality
 * records. OpenAnalysis runs LoadAnalysis, exec and, only when accepted in editable mode,
 * SaveAnalysis.
 */
#include "formanalyse.h"

#include "analysislist.h"
#include "captionstrip.h"
#include "formanalysekrest.h"
#include "helpview.h"
#include "panelnoinstall.h"
#include "quescelleditor.h"
#include "quesgridactions.h"
#include "quesgridview.h"

#include "analysis/model/analysisdata.h"
#include "analysis/model/modalitylists.h"
#include "analysis/model/quesgrid.h"

#include "common/model/markup.h"
#include "common/model/messages.h"
#include "common/ui/minimizeprogram.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The first window constructed; later ones do not replace it, and only that window clears it on
// destruction.
TFormAnalyse *g_form = nullptr;

// The colours of the modality codes 1 to 12.
const QColor kCodeColours[] = {
    QColor(255, 255, 200), QColor(255, 200, 255), QColor(200, 255, 255), QColor(255, 200, 200),
    QColor(200, 255, 200), QColor(200, 200, 255), QColor(200, 200, 200), QColor(255, 220, 200),
    QColor(255, 200, 220), QColor(220, 255, 200), QColor(220, 200, 255), QColor(220, 200, 220),
};

// Widget shortcuts work only while a widget holding the action has focus; the complex actions are
// added to ListSK and ListMRes1, so Ins or Ctrl+C in the grid never reaches them.
QAction *newAction(QObject *parent, const char *name, const QString &menuText, const QString &toolText,
                   const QString &hint, const QList<QKeySequence> &keys)
{
    auto *a = new QAction(menuText, parent);
    a->setObjectName(QString::fromLatin1(name));
    a->setIconText(toolText);
    a->setToolTip(hint);
    a->setShortcuts(keys);
    a->setShortcutContext(Qt::WidgetShortcut);
    return a;
}

} // namespace

TFormAnalyse *FormAnalyse()
{
    return g_form;
}

QString TFormAnalyse::PageCaption(int page)
{
    // Any other page number gives an empty caption.
    switch (page) {
    case PageAnalysis1:
        return QStringLiteral("АНАЛИЗ №1  С ИСПОЛЬЗОВАНИЕМ МОДАЛЬНОСТЕЙ");
    case PageAnalysis2:
        return QStringLiteral("АНАЛИЗ №2  ПО МАТЕРИА МЕДИКА Т.ВЕСТЕРА");
    case PageAnalysis3:
        return QStringLiteral("АНАЛИЗ №3  ПО ТАБЛИЦЕ ПИМБРИДЖА");
    case PageNotes:
        return QStringLiteral("Полный гомеопатический DS");
    case PageHelp:
        return QStringLiteral("ПОМОЩЬ ПО АНАЛИЗУ");
    default:
        return {};
    }
}

TFormAnalyse::TFormAnalyse(TAnalysisData &data, QWidget *parent)
    : TSaveExitDialog(parent), m_data(data), m_grid(new TQuesGrid(TQuesGrid::TagFixed, this)), m_analysis1(m_grid),
      m_gridVester(new TQuesGrid(TQuesGrid::TagVester, this)), m_gridPim(new TQuesGrid(TQuesGrid::TagPim, this)),
      m_analysis2(&data.Materia), m_analysis3(m_gridPim, &data.Links)
{
    // Only the first live window is registered for FormAnalyse().
    if (!g_form)
        g_form = this;
    setObjectName(QStringLiteral("FormAnalyse"));
    setWindowTitle(QStringLiteral("Анализ"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    setMinimumSize(800, 500);
    resize(1240, 860);

    // ---- window commands
    ToolBarMain = new QToolBar(this);
    ToolBarMain->setObjectName(QStringLiteral("ToolBarMain"));
    ToolBarMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ACT_SAVE = new QAction(QStringLiteral("Сохранить"), this);
    ACT_SAVE->setObjectName(QStringLiteral("ACT_SAVE"));
    ACT_SAVE->setToolTip(QStringLiteral("Сохранить изменения для пациента"));
    ACT_SAVE->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(ACT_SAVE, &QAction::triggered, this, &TFormAnalyse::ACT_SAVEExecute);
    ACT_EXIT = new QAction(QStringLiteral("Выход"), this);
    ACT_EXIT->setObjectName(QStringLiteral("ACT_EXIT"));
    ACT_EXIT->setToolTip(QStringLiteral("Выход без сохранения"));
    ACT_EXIT->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(ACT_EXIT, &QAction::triggered, this, &TFormAnalyse::ACT_EXITExecute);
    ACT_PRINT = new QAction(QStringLiteral("Печать"), this);
    ACT_PRINT->setObjectName(QStringLiteral("ACT_PRINT"));
    ACT_PRINT->setToolTip(QStringLiteral("Печать анализа"));
    ACT_PRINT->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // Printing stays disabled until a print command is set; the constructor sets one at its end.
    ACT_PRINT->setEnabled(false);
    // The action calls through m_print, so SetPrintCommand can replace what printing does.
    connect(ACT_PRINT, &QAction::triggered, this, [this] {
        if (m_print)
            m_print();
    });
    // Unlike the complex actions, these three answer from any widget in the window; adding them to
    // the dialog itself keeps their shortcuts when the toolbar is hidden.
    for (QAction *a : {ACT_SAVE, ACT_EXIT, ACT_PRINT}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        ToolBarMain->addAction(a);
    }

    // ---- pages
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    static const char16_t *const tabs[] = {u"Анализ №1", u"Анализ №2", u"Анализ №3", u"Полный гомеопатический DS",
                                           u"Помощь"};
    for (int p = 0; p < PageCount; ++p) {
        auto *page = new QWidget(PageControl);
        page->setObjectName(QStringLiteral("TabSheet%1").arg(p + 1));
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(2);
        // Every page opens with a bold caption strip; the page bodies are appended below it.
        QLabel *caption = NewCaptionStrip(PageCaption(p), page);
        caption->setObjectName(QStringLiteral("PanelCaption%1").arg(p + 1));
        QFont f = caption->font();
        f.setBold(true);
        caption->setFont(f);
        layout->addWidget(caption);
        Pages[p] = page;
        PageControl->addTab(page, QString::fromUtf16(tabs[p]));
    }
    Pages[PageAnalysis1]->layout()->addWidget(buildPage1());
    Pages[PageAnalysis2]->layout()->addWidget(buildPage2());
    Pages[PageAnalysis3]->layout()->addWidget(buildPage3());
    MemoAdded = new QPlainTextEdit(Pages[PageNotes]);
    MemoAdded->setObjectName(QStringLiteral("MemoAdded"));
    MemoAdded->setTabChangesFocus(true);
    Pages[PageNotes]->layout()->addWidget(MemoAdded);
    HelpView = new THelpView(Pages[PageHelp]);
    Pages[PageHelp]->layout()->addWidget(HelpView);
    // Created hidden on page 1; pageChanged moves it between the analysis pages when the data is
    // missing.
    PanelNoInstall = new TPanelNoInstall(Pages[PageAnalysis1]);
    PanelNoInstall->hide();
    connect(PageControl, &QTabWidget::currentChanged, this, &TFormAnalyse::pageChanged);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(ToolBarMain);
    layout->addWidget(PageControl, 1);

    // When the data reports it is not installed, the window hides its lists.
    m_data.OnNotInstalled([this] { ShowNotInstalled(); });
    // Set last, once ACT_PRINT exists, so it ends up enabled.
    SetPrintCommand([this] { ACT_PRINTExecute(); });
}

TFormAnalyse::~TFormAnalyse()
{
    if (g_form == this)
        g_form = nullptr;
}

// ------------------------------------------------------------ page 1

QWidget *TFormAnalyse::buildPage1()
{
    auto *split = new QSplitter(Qt::Horizontal);
    // Kept so pageChanged can put the not-installed panel in place of the lists beside the
    // questioning.
    m_splitPage1 = split;
    split->setObjectName(QStringLiteral("SplitterPage1"));
    split->setChildrenCollapsible(false);

    // The targeted questioning at the left.
    PanelQues0 = new QWidget(split);
    PanelQues0->setObjectName(QStringLiteral("PanelQues0"));
    auto *ql = new QVBoxLayout(PanelQues0);
    ql->setContentsMargins(0, 0, 0, 0);
    ql->setSpacing(1);
    ql->addWidget(NewCaptionStrip(QStringLiteral(" Целенаправленный опрос"), PanelQues0));
    ToolBarQues0 = new QToolBar(PanelQues0);
    ToolBarQues0->setObjectName(QStringLiteral("ToolBarQues0"));
    ToolBarQues0->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ql->addWidget(ToolBarQues0);
    StringGridQues0 = new TQuesGridView(PanelQues0);
    StringGridQues0->setObjectName(QStringLiteral("StringGridQues0"));
    StringGridQues0->SetModalityWidth(100);
    StringGridQues0->SetGrid(m_grid);
    ql->addWidget(StringGridQues0, 1);
    // One set of grid actions fills both the toolbar and the popup menu.
    QuesActions = new TQuesGridActions(StringGridQues0);
    QuesActions->AddToToolBar(ToolBarQues0);
    PopupMenuQues = new QMenu(this);
    PopupMenuQues->setObjectName(QStringLiteral("PopupMenuQues"));
    QuesActions->FillMenu(PopupMenuQues);
    StringGridQues0->SetPopupMenu(PopupMenuQues);
    // A grid command can change codes, so ticks and the grouped list are both redone; a move of
    // the current row changes only the ticks.
    connect(StringGridQues0, &TQuesGridView::CommandDone, this, &TFormAnalyse::gridCommandDone);
    connect(m_grid, &TQuesGrid::CurrentChanged, this, &TFormAnalyse::currentRowChanged);

    // The three lists, the grouped list and the complex.
    PanelModalities = new QWidget(split);
    PanelModalities->setObjectName(QStringLiteral("PanelModalities"));
    auto *ml = new QHBoxLayout(PanelModalities);
    ml->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QSplitter(Qt::Horizontal, PanelModalities);
    inner->setChildrenCollapsible(false);
    ml->addWidget(inner);

    auto *lists = new QSplitter(Qt::Vertical, inner);
    lists->setChildrenCollapsible(false);
    lists->addWidget(
        buildListPanel(TModalityLists::KindModality, QStringLiteral("     Модальности"), &ListMod, &RadioButtonMod));
    lists->addWidget(
        buildListPanel(TModalityLists::KindMiasm, QStringLiteral("     Миазм"), &ListMiazm, &RadioButtonMiazm));
    lists->addWidget(
        buildListPanel(TModalityLists::KindLevel, QStringLiteral("     Уровень поражения"), &ListUP, &RadioButtonUP));
    // The modality list gets 5 parts of the height, miasm and level 2 each.
    lists->setStretchFactor(0, 5);
    lists->setStretchFactor(1, 2);
    lists->setStretchFactor(2, 2);
    // Only the modality list's rows can be dragged out as text.
    ListMod->SetTextDrag(true);
    // The radio buttons sit in three panels: one group keeps exactly one on.
    auto *radios = new QButtonGroup(this);
    radios->setExclusive(true);
    for (QRadioButton *r : {RadioButtonMod, RadioButtonMiazm, RadioButtonUP})
        radios->addButton(r);
    {
        // The signal is blocked because toggled leads to SetActiveKind and RebuildGroupedList, and
        // ListMRes1 is created only further down.
        const QSignalBlocker block(RadioButtonMod);
        RadioButtonMod->setChecked(true);
    }
    // Bold to match the radio set just above.
    ListMod->SetActive(true);

    auto *results = new QSplitter(Qt::Vertical, inner);
    results->setChildrenCollapsible(false);
    auto *grouped = new QWidget(results);
    grouped->setObjectName(QStringLiteral("PanelMRes1"));
    auto *gl = new QVBoxLayout(grouped);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->setSpacing(1);
    gl->addWidget(NewCaptionStrip(QStringLiteral(" Сгруппированные"), grouped));
    ListMRes1 = new TAnalysisList(TAnalysisList::LayoutGrouped, grouped);
    ListMRes1->setObjectName(QStringLiteral("ListMRes1"));
    gl->addWidget(ListMRes1, 1);
    PanelMRes1Btn = new QWidget(grouped);
    PanelMRes1Btn->setObjectName(QStringLiteral("PanelMRes1Btn"));
    auto *bl = new QHBoxLayout(PanelMRes1Btn);
    bl->setContentsMargins(0, 0, 0, 0);
    BRepertory4 = new QPushButton(QStringLiteral("В реперториум"), PanelMRes1Btn);
    BRepertory4->setObjectName(QStringLiteral("BRepertory4"));
    BRepertory4->setToolTip(QStringLiteral("Перейти в реперториум с отмеченными симптомами"));
    // Enabled only once a repertory command is set.
    BRepertory4->setEnabled(false);
    connect(BRepertory4, &QPushButton::clicked, this, [this] { SendToRepertory(4); });
    bl->addWidget(BRepertory4);
    bl->addStretch();
    gl->addWidget(PanelMRes1Btn);
    connect(ListMRes1, &TAnalysisList::RowClicked, this, &TFormAnalyse::GroupedClicked);
    connect(ListMRes1, &TAnalysisList::RowRightClicked, this, &TFormAnalyse::GroupedRightClicked);
    results->addWidget(grouped);
    // Built after ListMRes1, because the complex panel adds its F5 action to that list.
    results->addWidget(buildComplexPanel());
    results->setStretchFactor(0, 3);
    results->setStretchFactor(1, 2);

    inner->addWidget(lists);
    inner->addWidget(results);
    inner->setStretchFactor(0, 2);
    inner->setStretchFactor(1, 3);

    split->addWidget(PanelQues0);
    split->addWidget(PanelModalities);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 5);
    return split;
}

QWidget *TFormAnalyse::buildListPanel(int kind, const QString &caption, TAnalysisList **list, QRadioButton **radio)
{
    // Kinds 1 to 3 index these names as kind - 1.
    static const char *const names[] = {"ListMod", "ListMiazm", "ListUP"};
    static const char *const radios[] = {"RadioButtonMod", "RadioButtonMiazm", "RadioButtonUP"};
    auto *panel = new QWidget;
    auto *l = new QVBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    auto *head = new QFrame(panel);
    head->setFrameShape(QFrame::StyledPanel);
    head->setAutoFillBackground(true);
    head->setBackgroundRole(QPalette::Button);
    auto *hl = new QHBoxLayout(head);
    hl->setContentsMargins(2, 1, 2, 1);
    hl->setSpacing(0);
    *radio = new QRadioButton(head);
    (*radio)->setObjectName(QString::fromLatin1(radios[kind - 1]));
    (*radio)->setToolTip(QStringLiteral("Группировать по этому списку"));
    hl->addWidget(*radio);
    // Leading spaces of the caption are dropped next to the radio button.
    auto *label = new QLabel(caption.trimmed(), head);
    hl->addWidget(label, 1);
    l->addWidget(head);
    *list = new TAnalysisList(TAnalysisList::LayoutItems, panel);
    (*list)->setObjectName(QString::fromLatin1(names[kind - 1]));
    l->addWidget(*list, 1);
    // Only the button turning on switches the kind; the one turning off is ignored, so each switch
    // runs once.
    connect(*radio, &QRadioButton::toggled, this, [this, kind](bool on) {
        if (on)
            SetActiveKind(kind);
    });
    connect(*list, &TAnalysisList::RowClicked, this, [this, kind](int row, int x) { kindListClicked(kind, row, x); });
    return panel;
}

QWidget *TFormAnalyse::buildComplexPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("PanelSK"));
    auto *l = new QVBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    l->addWidget(NewCaptionStrip(QStringLiteral(" Cимптомокомплекс"), panel));
    LabelSKModName = new QLabel(panel);
    LabelSKModName->setObjectName(QStringLiteral("LabelSKModName"));
    QFont f = LabelSKModName->font();
    f.setBold(true);
    LabelSKModName->setFont(f);
    LabelSKModName->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0)"));
    l->addWidget(LabelSKModName);
    ToolBarSK = new QToolBar(panel);
    ToolBarSK->setObjectName(QStringLiteral("ToolBarSK"));
    ToolBarSK->setToolButtonStyle(Qt::ToolButtonTextOnly);
    l->addWidget(ToolBarSK);
    ListSK = new TAnalysisList(TAnalysisList::LayoutComplex, panel);
    ListSK->setObjectName(QStringLiteral("ListSK"));
    l->addWidget(ListSK, 1);

    // The complex's commands, each reachable from the toolbar, the list's shortcuts and the popup.
    ACT_SK_GROUP = newAction(this, "ACT_SK_GROUP", QStringLiteral("Добавить раздел"), QStringLiteral("Разд"),
                             QStringLiteral("Добавить раздел (Ctrl+Ins)"), {QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    ACT_SK_ADD = newAction(this, "ACT_SK_ADD", QStringLiteral("Добавить симптом"), QStringLiteral("Доб"),
                           QStringLiteral("Добавить симптом (Ins)"), {QKeySequence(Qt::Key_Insert)});
    ACT_SK_GROUPED =
        newAction(this, "ACT_SK_GROUPED", QStringLiteral("Добавить из сгруппированных"), QStringLiteral("Сгр"),
                  QStringLiteral("Добавить симптом из сгруппированных, предварительно выделить (F5)"),
                  {QKeySequence(Qt::Key_F5)});
    ACT_SK_EDIT = newAction(this, "ACT_SK_EDIT", QStringLiteral("Редактировать"), QStringLiteral("Ред"),
                            QStringLiteral("Редактировать симптом (F2, Enter)"),
                            {QKeySequence(Qt::Key_F2), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    ACT_SK_DELETE =
        newAction(this, "ACT_SK_DELETE", QStringLiteral("Удалить текущий симптом"), QStringLiteral("Уд"),
                  QStringLiteral("Удалить текущий симптом (Ctrl+Del)"), {QKeySequence(Qt::CTRL | Qt::Key_Delete)});
    ACT_SK_COPY =
        newAction(this, "ACT_SK_COPY", QStringLiteral("Скопировать в буфер обмена"), QStringLiteral("Коп"),
                  QStringLiteral("Скопировать в буфер обмена (Ctrl+C)"), {QKeySequence(Qt::CTRL | Qt::Key_C)});
    ACT_SK_PASTE =
        newAction(this, "ACT_SK_PASTE", QStringLiteral("Вставить из буфера обмена"), QStringLiteral("Вст"),
                  QStringLiteral("Вставить из буфера обмена (Ctrl+V)"), {QKeySequence(Qt::CTRL | Qt::Key_V)});
    connect(ACT_SK_GROUP, &QAction::triggered, this, &TFormAnalyse::ComplexAddGroup);
    connect(ACT_SK_ADD, &QAction::triggered, this, &TFormAnalyse::ComplexAddRow);
    connect(ACT_SK_GROUPED, &QAction::triggered, this, &TFormAnalyse::ComplexFromGrouped);
    connect(ACT_SK_EDIT, &QAction::triggered, this, &TFormAnalyse::ComplexEdit);
    connect(ACT_SK_DELETE, &QAction::triggered, this, &TFormAnalyse::ComplexDelete);
    connect(ACT_SK_COPY, &QAction::triggered, this, &TFormAnalyse::ComplexCopy);
    connect(ACT_SK_PASTE, &QAction::triggered, this, &TFormAnalyse::ComplexPaste);
    PopupMenuSK = new QMenu(this);
    PopupMenuSK->setObjectName(QStringLiteral("PopupMenuSK"));
    for (QAction *a :
         {ACT_SK_GROUP, ACT_SK_ADD, ACT_SK_GROUPED, ACT_SK_EDIT, ACT_SK_DELETE, ACT_SK_COPY, ACT_SK_PASTE}) {
        ToolBarSK->addAction(a);
        // Adding each action to ListSK makes its widget shortcut work while the list has focus.
        ListSK->addAction(a);
        PopupMenuSK->addAction(a);
        if (a == ACT_SK_DELETE)
            PopupMenuSK->addSeparator();
    }
    // F5 in the grouped list adds its selected symptom as well.
    ListMRes1->addAction(ACT_SK_GROUPED);
    ListSK->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListSK, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The popup opens only in an editable analysis with a complex shown.
        if (m_mode == 1 && ListSK->isEnabled())
            PopupMenuSK->popup(ListSK->viewport()->mapToGlobal(pos));
    });
    connect(ListSK, &TAnalysisList::RowClicked, this, &TFormAnalyse::ComplexClicked);
    connect(ListSK, &TAnalysisList::RowDoubleClicked, this, &TFormAnalyse::ComplexDoubleClicked);
    // List and toolbar stay disabled until ShowComplex finds a complex to show.
    ListSK->setEnabled(false);
    ToolBarSK->setEnabled(false);
    return panel;
}

TAnalysisList *TFormAnalyse::KindList(int kind) const
{
    switch (kind) {
    case TModalityLists::KindModality:
        return ListMod;
    case TModalityLists::KindMiasm:
        return ListMiazm;
    case TModalityLists::KindLevel:
        return ListUP;
    default:
        // Kinds outside 1 to 3 give null, which ToggleItem checks.
        return nullptr;
    }
}

void TFormAnalyse::fillKindLists()
{
    // The lists are filled from the modality data once per window, guarded by m_listsFilled in
    // LoadAnalysis.
    m_analysis1.SetLists(&m_data.Modalities);
    for (int kind = 1; kind <= TMSymptom::KindCount; ++kind) {
        TAnalysisList *list = KindList(kind);
        list->clear();
        const int n = m_analysis1.ItemCount(kind);
        for (int i = 0; i < n; ++i) {
            const bool header = m_analysis1.ItemIsHeader(kind, i);
            QString text = m_analysis1.ItemName(kind, i);
            // Modality rows show the item's display text, header rows its plain text, while
            // NameRole keeps the model's item name for dragging and grouping.
            if (kind == TModalityLists::KindModality) {
                const TModalityItem &item = m_data.Modalities.ListMod[i];
                text = header ? item.Text : item.DisplayText();
            }
            QListWidgetItem *row = list->AddRow(text, header, true, false);
            row->setData(TAnalysisList::NameRole, m_analysis1.ItemName(kind, i));
            if (kind == TModalityLists::KindModality && !header) {
                bool ok = false;
                const int code = m_data.Modalities.ListMod[i].Code.toInt(&ok);
                // Only codes 1 to 12 get a colour; other or non-numeric codes leave the row
                // uncoloured.
                if (ok && code >= 1 && code <= 12)
                    row->setBackground(kCodeColours[code - 1]);
            }
        }
    }
    m_listsFilled = true;
}

void TFormAnalyse::RefreshModalityTicks()
{
    for (int kind = 1; kind <= TMSymptom::KindCount; ++kind) {
        TAnalysisList *list = KindList(kind);
        const QList<bool> ticks = m_analysis1.ModalityTicks(kind);
        // Only rows present in both the list and the tick list are set.
        for (int i = 0; i < list->count() && i < ticks.size(); ++i)
            list->SetChecked(i, ticks[i]);
    }
}

void TFormAnalyse::RebuildGroupedList()
{
    const int keep = ListMRes1->currentRow();
    m_analysis1.RebuildGroupedList();
    const QList<TGroupedRow> &rows = m_analysis1.Grouped();
    // A tick adds or removes a few rows of a long list: the rows shown before
    // and after the changed stretch stay, only that stretch is replaced.
    const auto same = [&](int at, int i) {
        const QListWidgetItem *item = ListMRes1->item(at);
        return item->data(Qt::UserRole).toInt() == rows[i].GridRow && item->text() == rows[i].Text
               && ListMRes1->IsHeader(at) == rows[i].IsHeader();
    };
    const int shown = ListMRes1->count();
    const int wanted = int(rows.size());
    int head = 0;
    while (head < shown && head < wanted && same(head, head))
        ++head;
    int tail = 0;
    // Bounded by what is left after head, so head and tail never overlap.
    while (tail < shown - head && tail < wanted - head && same(shown - 1 - tail, wanted - 1 - tail))
        ++tail;
    {
        // No signals while rows are taken and inserted, so selection handlers never see a
        // half-built list.
        const QSignalBlocker block(ListMRes1);
        // Removed from the end down, so the indexes still to remove do not shift.
        for (int r = shown - tail - 1; r >= head; --r)
            delete ListMRes1->takeItem(r);
        for (int i = head; i < wanted - tail; ++i) {
            const TGroupedRow &g = rows[i];
            // UserRole keeps the row's grid row, which the comparison above relies on.
            ListMRes1->InsertRow(i, g.Text, g.IsHeader(), !g.IsHeader(), g.Checked)->setData(Qt::UserRole, g.GridRow);
        }
    }
    // Ticks and pictures of every row from the records (unchanged ones stay quiet).
    for (int i = 0; i < wanted; ++i) {
        const TGroupedRow &g = rows[i];
        if (g.IsHeader())
            continue;
        QListWidgetItem *item = ListMRes1->item(i);
        ListMRes1->SetChecked(i, g.Checked);
        item->setData(TAnalysisList::PictureARole, g.Class);
        item->setData(TAnalysisList::PictureBRole, g.Mark);
    }
    // The previous current row is restored, clamped to the new count; -1 before means no row is
    // selected.
    if (keep >= 0 && ListMRes1->count() > 0)
        ListMRes1->setCurrentRow(qMin(keep, ListMRes1->count() - 1));
}

void TFormAnalyse::SetActiveKind(int kind)
{
    m_analysis1.SetActiveKind(kind);
    for (int k = 1; k <= TMSymptom::KindCount; ++k)
        KindList(k)->SetActive(k == kind);
    // Any kind other than 1 or 2 maps to the level radio.
    QRadioButton *radio = kind == 1 ? RadioButtonMod : kind == 2 ? RadioButtonMiazm : RadioButtonUP;
    // When called from the radio's own toggled signal the button is already on and is left alone.
    if (!radio->isChecked())
        radio->setChecked(true);
    RebuildGroupedList();
}

void TFormAnalyse::ToggleItem(int kind, int row)
{
    TAnalysisList *list = KindList(kind);
    if (!list || row < 0 || row >= list->count() || m_analysis1.ItemIsHeader(kind, row))
        return;
    // The new state is the opposite of the tick shown.
    const bool on = !list->IsChecked(row);
    // A read-only analysis keeps the stored ticks.
    if (m_mode == 1 && !m_notInstalled)
        m_analysis1.ToggleModality(-1, kind, m_analysis1.ItemName(kind, row), on);
    // Redrawn from the model, so a tick clicked in a read-only or not-installed analysis springs
    // back.
    RefreshModalityTicks();
    RebuildGroupedList();
}

void TFormAnalyse::kindListClicked(int kind, int row, int x)
{
    // x below 17 toggles the tick; a click anywhere on the row also makes its item the complex
    // shown.
    if (x < TAnalysisList::CheckWidth)
        ToggleItem(kind, row);
    m_complexKind = kind;
    m_complexItem = row;
    ShowComplex();
}

void TFormAnalyse::gridCommandDone()
{
    RefreshModalityTicks();
    RebuildGroupedList();
}

void TFormAnalyse::currentRowChanged()
{
    RefreshModalityTicks();
}

void TFormAnalyse::GroupedClicked(int row, int x)
{
    if (row < 0 || row >= m_analysis1.Grouped().size() || m_analysis1.Grouped()[row].IsHeader())
        return;
    // Zones: x 0 to 16 the tick, 18 to 31 the class, 34 to 47 the mark; clicks at 17, 32 to 33 or
    // past 47 change nothing but still redraw the row.
    if (x < TAnalysisList::CheckWidth)
        m_analysis1.SetGroupedTick(row, !m_analysis1.Grouped()[row].Checked);
    else if (x >= TAnalysisList::PictureA && x < TAnalysisList::PictureA + TAnalysisList::PictureSize)
        m_analysis1.AdvanceGroupedField(row, TMSymptom::FieldClass);
    else if (x >= TAnalysisList::PictureB && x < TAnalysisList::PictureB + TAnalysisList::PictureSize)
        m_analysis1.AdvanceGroupedField(row, TMSymptom::FieldMark);
    // Redraw the row from the record: unchanged in a read-only analysis.
    QListWidgetItem *item = ListMRes1->item(row);
    ListMRes1->SetChecked(row, m_analysis1.Grouped()[row].Checked);
    item->setData(TAnalysisList::PictureARole, m_analysis1.GroupedValue(row, TMSymptom::FieldClass).toInt());
    item->setData(TAnalysisList::PictureBRole, m_analysis1.GroupedValue(row, TMSymptom::FieldMark).toInt());
}

void TFormAnalyse::GroupedRightClicked(int row)
{
    // Returns false when the row has no modality to remove; then nothing is redrawn.
    if (!m_analysis1.RemoveGroupedModality(row))
        return;
    RefreshModalityTicks();
    RebuildGroupedList();
    // The selection stays at the same index, clamped to the shorter list.
    if (ListMRes1->count() > 0)
        ListMRes1->setCurrentRow(qMin(row, ListMRes1->count() - 1));
}

// ------------------------------------------------------------ complexes

TSKSymptomClass *TFormAnalyse::ShownComplex()
{
    // Null while no complex is shown (the list is disabled then), which is why every command
    // checks it.
    return ListSK->isEnabled() ? m_analysis1.Complex(m_complexKind, m_complexItem) : nullptr;
}

int TFormAnalyse::complexRow() const
{
    return ListSK->currentRow();
}

void TFormAnalyse::ShowComplex()
{
    // Without the analysis data no complex is shown at all.
    TSKSymptomClass *c = m_notInstalled ? nullptr : m_analysis1.ShowComplex(m_complexKind, m_complexItem);
    if (!c) {
        LabelSKModName->clear();
        ListSK->clear();
        ListSK->setEnabled(false);
        ToolBarSK->setEnabled(false);
        return;
    }
    ListSK->setEnabled(true);
    ToolBarSK->setEnabled(true);
    LabelSKModName->setText(c->Owner);
    // The current row index is kept across the switch to another complex.
    fillComplexList(ListSK->currentRow());
}

void TFormAnalyse::fillComplexList(int select)
{
    // A full rebuild from the complex's rows; group rows are ticked from Used, symptom rows always
    // start unticked.
    TSKSymptomClass *c = m_analysis1.Complex(m_complexKind, m_complexItem);
    ListSK->clear();
    if (!c)
        return;
    for (const TSKSymptom &r : c->Rows) {
        QListWidgetItem *item = ListSK->AddRow(r.Text, false, true, r.IsGroup() && r.Used);
        item->setData(TAnalysisList::GroupRole, r.IsGroup());
        item->setData(TAnalysisList::PictureARole, r.Grade);
        // A group row shows its cross as set whenever its stored cross string is not empty.
        item->setData(TAnalysisList::CrossRole, r.Cross.isEmpty() ? 0 : 1);
    }
    // The selection is clamped: -1 with three rows selects row 0.
    if (ListSK->count() > 0)
        ListSK->setCurrentRow(qBound(0, select, ListSK->count() - 1));
}

void TFormAnalyse::ComplexAddGroup()
{
    TSKSymptomClass *c = ShownComplex();
    if (!c || m_mode != 1)
        return;
    // Refilled even when AddGroup returns -1, which then selects row 0.
    fillComplexList(c->AddGroup());
}

void TFormAnalyse::ComplexAddRow()
{
    TSKSymptomClass *c = ShownComplex();
    if (!c || m_mode != 1)
        return;
    // Refilled only when a row was added.
    const int row = c->AddRow(complexRow());
    if (row >= 0)
        fillComplexList(row);
}

void TFormAnalyse::ComplexFromGrouped()
{
    TSKSymptomClass *c = ShownComplex();
    if (!c || m_mode != 1)
        return;
    const int g = ListMRes1->currentRow();
    // No row, a row past the end or a header of the grouped list cannot be added.
    if (g < 0 || g >= m_analysis1.Grouped().size() || m_analysis1.Grouped()[g].IsHeader()) {
        ShowWarning(QStringLiteral("Выделите симптом, который нужно добавить."));
        return;
    }
    const int row = c->AddRow(complexRow(), m_analysis1.Grouped()[g].Text);
    if (row >= 0)
        fillComplexList(row);
}

void TFormAnalyse::ComplexEdit()
{
    if (ShownComplex() && m_mode == 1 && complexRow() >= 0)
        openComplexEditor(complexRow());
}

void TFormAnalyse::ComplexDelete()
{
    TSKSymptomClass *c = ShownComplex();
    if (!c || m_mode != 1)
        return;
    const int row = complexRow();
    const int select = c->Delete(row);
    // Refilled on a change, or when no rows are left so the list empties.
    if (select >= 0 || c->Rows.isEmpty())
        fillComplexList(select);
}

void TFormAnalyse::ComplexCopy()
{
    TSKSymptomClass *c = ShownComplex();
    const int row = complexRow();
    // Copying works in a read-only analysis too.
    if (c && row >= 0 && row < c->Rows.size())
        QApplication::clipboard()->setText(c->Rows[row].Text);
}

void TFormAnalyse::ComplexPaste()
{
    TSKSymptomClass *c = ShownComplex();
    const int row = complexRow();
    if (!c || m_mode != 1 || row < 0)
        return;
    // Pasting replaces the current row's text.
    if (c->SetText(row, QApplication::clipboard()->text()))
        fillComplexList(row);
}

void TFormAnalyse::EditCross(int row)
{
    TSKSymptomClass *c = ShownComplex();
    if (!c || row < 0 || row >= c->Rows.size() || !c->Rows[row].IsGroup())
        return;
    QStringList modalities;
    for (int i = 0; i < m_analysis1.ItemCount(TModalityLists::KindModality); ++i)
        if (!m_analysis1.ItemIsHeader(TModalityLists::KindModality, i))
            modalities << m_analysis1.ItemName(TModalityLists::KindModality, i);
    TSKCross cross = TSKCross::Decode(c->Rows[row].Cross);
    // Read-only mode opens the dialog only to view; the cross is stored only when the dialog and
    // SetCross both report a change.
    if (TFormAnalyseKrest::EditCross(this, modalities, &cross, m_mode != 1) && c->SetCross(row, cross))
        fillComplexList(row);
}

void TFormAnalyse::ComplexClicked(int row, int x)
{
    TSKSymptomClass *c = ShownComplex();
    if (!c || row < 0 || row >= c->Rows.size())
        return;
    const TSKSymptom &r = c->Rows[row];
    // In a read-only analysis only the cross of a group row can be opened; the refill drops any
    // tick the view drew.
    if (m_mode != 1) {
        if (r.IsGroup() && x >= ListSK->viewport()->width() - TAnalysisList::CrossZone)
            EditCross(row); // shown, not changed
        fillComplexList(row);
        return;
    }
    // A group row's tick sets Used in the model; a symptom row's tick exists only in the view and
    // is lost at the next refill.
    if (x < TAnalysisList::CheckWidth) {
        if (r.IsGroup())
            c->SetUsed(row, !r.Used);
        else
            ListSK->SetChecked(row, !ListSK->IsChecked(row)); // not kept
        if (r.IsGroup())
            fillComplexList(row);
        return;
    }
    // The grade picture spans x 18 to 31 of a symptom row.
    if (!r.IsGroup() && x >= TAnalysisList::PictureA && x < TAnalysisList::PictureA + TAnalysisList::PictureSize) {
        c->AdvanceGrade(row);
        fillComplexList(row);
        return;
    }
    // The cross zone is the last 49 px of the viewport, around where the delegate draws the cross.
    if (r.IsGroup() && x >= ListSK->viewport()->width() - TAnalysisList::CrossZone)
        EditCross(row);
}

void TFormAnalyse::ComplexDoubleClicked(int row, int x)
{
    TSKSymptomClass *c = ShownComplex();
    if (!c || m_mode != 1 || row < 0 || row >= c->Rows.size())
        return;
    const int width = ListSK->viewport()->width();
    // Double clicks on the check box (x below 16) or the cross area (last 50 px) of a group row,
    // or on a symptom row's check box and grade (x below 36), do not open the editor.
    if (c->Rows[row].IsGroup() ? (x < 16 || x >= width - 50) : x < 36)
        return;
    openComplexEditor(row);
}

void TFormAnalyse::openComplexEditor(int row)
{
    QListWidgetItem *item = ListSK->item(row);
    TSKSymptomClass *c = ShownComplex();
    if (!item || !c)
        return;
    // Created once on the list's viewport and reused; Cancel drops the pending row without storing
    // it.
    if (!m_complexEditor) {
        m_complexEditor = new TQuesCellEditor(ListSK->viewport());
        connect(m_complexEditor, &TQuesCellEditor::Commit, this, &TFormAnalyse::commitComplexEditor);
        connect(m_complexEditor, &TQuesCellEditor::Cancel, this, [this] {
            m_complexEditRow = -1;
            m_complexEditor->hide();
            ListSK->setFocus();
        });
    }
    m_complexEditRow = row;
    QRect r = ListSK->visualItemRect(item);
    // The editor starts where the row's text starts and is twice the row's height, at least 40 px:
    // an 18 px row gets 40.
    r.setLeft(r.left() + (c->Rows[row].IsGroup() ? TAnalysisList::PictureA : 36));
    r.setHeight(qMax(r.height() * 2, 40));
    m_complexEditor->setGeometry(r);
    m_complexEditor->setPlainText(c->Rows[row].Text);
    m_complexEditor->selectAll();
    m_complexEditor->show();
    m_complexEditor->setFocus();
}

void TFormAnalyse::commitComplexEditor()
{
    if (m_complexEditRow < 0 || !m_complexEditor)
        return;
    const int row = m_complexEditRow;
    // Cleared first so a second Commit, or a commit from printing or saving with no edit open,
    // returns at once.
    m_complexEditRow = -1;
    m_complexEditor->hide();
    // In a read-only analysis the typed text is dropped, yet the list is still refilled.
    if (TSKSymptomClass *c = ShownComplex(); c && m_mode == 1)
        c->SetText(row, m_complexEditor->toPlainText());
    fillComplexList(row);
    ListSK->setFocus();
}

// ------------------------------------------------------------ repertory

void TFormAnalyse::SetRepertoryCommand(RepertoryCommand command)
{
    m_repertory = std::move(command);
    // The repertory buttons are enabled exactly when a command is set.
    for (QPushButton *b : {BRepertory4, BRepertory[0], BRepertory[1], BRepertory[2], BRepertory5})
        b->setEnabled(bool(m_repertory));
}

void TFormAnalyse::SetPrintCommand(std::function<void()> command)
{
    m_print = std::move(command);
    ACT_PRINT->setEnabled(bool(m_print));
}

QList<TCheckedItem> TFormAnalyse::RepertoryItems(int tag) const
{
    // Tags 1 to 3: the result lists of analysis 2, 5: the marked symptoms of analysis 3.
    if (tag >= 1 && tag <= 3)
        return ItemsForRepertory(m_analysis2.Items(tag - 1));
    if (tag == 5)
        return ItemsForRepertory(m_analysis3.MarkedItems());
    if (tag != 4)
        return {};
    return ItemsForRepertory(m_analysis1.GroupedItems());
}

void TFormAnalyse::SendToRepertory(int tag)
{
    // Nothing is sent from a read-only analysis.
    if (!m_repertory || m_mode != 1)
        return;
    m_repertory(RepertoryItems(tag));
}

// ------------------------------------------------------------ open, save

void TFormAnalyse::applyMode()
{
    // Mode 2 is read-only: the editing bars, save and radio buttons are hidden, and the grid,
    // notes and model refuse edits.
    const bool readOnly = m_mode == 2;
    ACT_SAVE->setEnabled(!readOnly);
    ACT_SAVE->setVisible(!readOnly);
    ToolBarQues0->setVisible(!readOnly);
    StringGridQues0->SetReadOnly(readOnly);
    StringGridQues0->SetPopupMenu(readOnly ? nullptr : PopupMenuQues);
    QuesActions->SetReadOnly(readOnly);
    ToolBarSK->setVisible(!readOnly);
    PanelMRes1Btn->setVisible(!readOnly);
    RadioButtonMod->setVisible(!readOnly);
    RadioButtonMiazm->setVisible(!readOnly);
    RadioButtonUP->setVisible(!readOnly);
    MemoAdded->setReadOnly(readOnly);
    m_analysis1.SetReadOnly(readOnly);
    applyModePages23(readOnly);
}

void TFormAnalyse::LoadAnalysis(const TQuesGrid &ques, const TAnalysisFields &fields, int mode)
{
    // Any mode other than 2 is treated as editable.
    m_mode = mode == 2 ? 2 : 1;
    m_data.AnalysisMode = m_mode;
    m_notInstalled = m_data.NotInstalled;
    // An edit left open from the last use is dropped, not stored.
    if (m_complexEditor)
        m_complexEditor->hide();
    m_complexEditRow = -1;
    if (!m_listsFilled)
        fillKindLists();
    HelpView->SetHelp(&m_data.HelpA);
    applyMode();

    // Work happens on a copy; the caller's grid changes only in SaveAnalysis.
    m_grid->CopyGrid(ques);
    m_grid->SetReadOnly(m_mode == 2);
    MemoAdded->setPlainText(AddedTextToNotes(fields.AddedText));
    // Remembered so SaveAnalysis can tell whether the notes were edited.
    m_loadedNotes = MemoAdded->toPlainText();
    m_analysis1.ClearComplexes();
    // Complexes are cleared before the records load, and with no item chosen ShowComplex shows
    // none.
    m_complexItem = -1;
    // Without the analysis data nothing shows the modality records, so the
    // grid keeps them as they came (they ride with their rows back to the
    // visit); clearing them here would wipe ANALYSE2 on the visit's next save.
    if (!m_notInstalled) {
        m_analysis1.SetAnalyse2(fields.Analyse2);
        m_analysis1.SetAnalyse2Sk(fields.Analyse2Sk);
    }
    // A new reception starts without selections.
    ListMRes1->clear();
    ListSK->clear();
    RefreshModalityTicks();
    RebuildGroupedList();
    for (int kind = 1; kind <= TMSymptom::KindCount; ++kind)
        KindList(kind)->setCurrentRow(-1);
    ShowComplex();
    loadPages23(fields);
    PageControl->setCurrentIndex(PageAnalysis1);
    // Called directly because setCurrentIndex emits nothing when page 1 is already current.
    pageChanged(PageAnalysis1);
    StringGridQues0->setFocus();
}

void TFormAnalyse::SaveAnalysis(TQuesGrid &ques, TAnalysisFields &fields)
{
    // Pending edits of the grid and the complex are stored before anything is copied out.
    StringGridQues0->CommitEdit();
    commitComplexEditor();
    // The code cells carry the modality records only here; the reception's
    // grid gets the questioning with them, the field gets them as ANALYSE2.
    const bool readOnly = ques.ReadOnly();
    ques.CopyGrid(*m_grid);
    ques.SetReadOnly(readOnly);
    // Notes not edited are written back as they were read.
    if (MemoAdded->toPlainText() != m_loadedNotes)
        fields.AddedText = NotesToAddedText(MemoAdded->toPlainText());
    // Without the analysis data only the grid and the notes are written; the Analyse2 fields and
    // pages 2 and 3 keep what the caller had.
    if (m_notInstalled)
        return;
    savePages23(fields);
    fields.Analyse2 = m_analysis1.Analyse2();
    fields.Analyse2Sk = m_analysis1.Analyse2Sk();
}

bool TFormAnalyse::OpenAnalysis(TQuesGrid &ques, TAnalysisFields &fields, int mode)
{
    LoadAnalysis(ques, fields, mode);
    const int result = exec();
    // The caller's grid and fields change only when the dialog is accepted in an editable
    // analysis.
    if (result != QDialog::Accepted || m_mode != 1)
        return false;
    SaveAnalysis(ques, fields);
    return true;
}

// ------------------------------------------------------------ not installed

void TFormAnalyse::ShowNotInstalled()
{
    m_notInstalled = true;
    PanelModalities->hide();
    // Rerun for the page on show so the not-installed panel appears at once.
    pageChanged(PageControl->currentIndex());
}

void TFormAnalyse::pageChanged(int page)
{
    // When the data is installed, or on a page after analysis 3, the panel is not placed; it is
    // hidden only on the analysis pages.
    if (!m_notInstalled || page < PageAnalysis1 || page > PageAnalysis3) {
        if (page <= PageAnalysis3)
            PanelNoInstall->hide();
        return;
    }
    // The panel follows the user over the three analysis pages; on page 1 it
    // takes the place of the lists beside the questioning, which stays usable.
    if (page == PageAnalysis1) {
        // On page 1 the panel joins the splitter after the hidden lists and so takes their place
        // beside the grid; adding it to another page's layout moves it there.
        m_splitPage1->addWidget(PanelNoInstall);
    } else {
        Pages[page]->layout()->addWidget(PanelNoInstall);
        // Stretch 1 lets it fill the page below the caption.
        static_cast<QVBoxLayout *>(Pages[page]->layout())->setStretchFactor(PanelNoInstall, 1);
    }
    PanelNoInstall->show();
}

void TFormAnalyse::CommitEdits()
{
    // Only the grid's pending edit is stored here; the complex editor is left as it is.
    StringGridQues0->CommitEdit();
}
