/*
 * Builds and drives one repertorization page: three linked rubric lists, a grid of chosen rubrics
 * beside a grid of remedy results, an optional chart, and the commands for sort, filter, method,
 * class, weights and marks. The state lives in the TRepertoryPage. The frame writes a setting into
 * it, calls the page's Repertorize, and then refreshGrids redraws the chosen grid, results and
 * chart and resyncs the method menu and status text. A current row in list 0 or 1 fills the next
 * list through listClicked and FillList. Sort, filter and view toggles are repeated on the mirror
 * frame by action object name.
 */
#include "framerepertorize.h"

#include "chartview.h"
#include "chosengrid.h"
#include "formsymptomgo.h"
#include "formsymptominfo.h"
#include "hintwrap.h"
#include "resultsgrid.h"
#include "rowscroll.h"

#include "repertory/model/repertorypage.h"
#include "repertory/model/rubriclistmodel.h"

#include "common/model/cp1251.h"
#include "common/model/inifile.h"
#include "common/model/markup.h"
#include "common/model/textutil.h"
#include "common/ui/markupdelegate.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedLayout>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The least width of each splitter pane. resizeEvent and showChart also use it as the floor when
// they divide sizes.
constexpr int SplitterMinimum = 100;

// Rows exactly as high as the page's item height.
class TRubricDelegate : public TMarkupDelegate
{
public:
    TRubricDelegate(const int *height, QObject *parent) : TMarkupDelegate(parent), m_height(height) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = TMarkupDelegate::sizeHint(option, index);
        s.setHeight(*m_height);
        return s;
    }

private:
    const int *m_height;
};

// Small drawn icons for the two buttons of each list.
QIcon listIcon()
{
    // Four rows of a square dot and a line, at y 3, 6, 9 and 12.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(40, 70, 140));
    for (int y = 3; y <= 12; y += 3) {
        p.fillRect(2, y, 2, 2, QColor(40, 70, 140));
        p.drawLine(6, y, 13, y);
    }
    return QIcon(pm);
}

QIcon copyIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(70, 70, 70));
    p.setBrush(Qt::white);
    p.drawRect(2, 2, 8, 9);
    p.drawRect(6, 5, 8, 9);
    return QIcon(pm);
}

// Removes markup and leading spaces. The prefix searches and the clipboard use it, so "  HEAD" is
// found by "HEA" and copied as "HEAD".
QString plainCaption(const TSymptom *s)
{
    QString text = StripMarkup(s->Caption());
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    return text.mid(i);
}

QAction *newAction(QObject *parent, const char *name, const QString &text, const QString &hint = {},
                   const QString &buttonText = {})
{
    auto *a = new QAction(text, parent);
    a->setObjectName(QString::fromLatin1(name));
    // The toolbar shows the short text, menus and shortcuts lists the caption.
    if (!buttonText.isEmpty())
        a->setIconText(buttonText);
    if (!hint.isEmpty()) {
        a->setToolTip(hint);
        a->setStatusTip(hint);
    }
    return a;
}

} // namespace

TFrameRepertorize::TFrameRepertorize(TRepertoryPage *page, QWidget *parent) : QWidget(parent), m_page(page)
{
    setObjectName(page->PageIndex() == 1 ? QStringLiteral("FrameRepertorizeTamsk")
                                         : QStringLiteral("FrameRepertorizeOrvel"));

    // ---- actions of the chosen rubrics and the results
    ACT_SYMPTOM_DEL = newAction(this, "ACT_SYMPTOM_DEL", QStringLiteral("Удалить"), QStringLiteral("Удалить выделенный симптом"),
                                QStringLiteral("Уд"));
    ACT_SYMPTOM_DEL_ALL = newAction(this, "ACT_SYMPTOM_DEL_ALL", QStringLiteral("Удалить все"),
                                    QStringLiteral("Удалить все симптомы"), QStringLiteral("Уд все"));
    ACT_SYMPTOM_SORT = newAction(this, "ACT_SYMPTOM_SORT", QStringLiteral("Сортировка"),
                                 QStringLiteral("Сортировать список препаратов"), QStringLiteral("Сорт"));
    ACT_SYMPTOM_SORT_BY_NAME = newAction(this, "ACT_SYMPTOM_SORT_BY_NAME", QStringLiteral("по названию"));
    ACT_SYMPTOM_SORT_BY_SUMM = newAction(this, "ACT_SYMPTOM_SORT_BY_SUMM", QStringLiteral("по кол-ву совпадений и сумме"));
    ACT_SYMPTOM_SORT_BY_CNT = newAction(this, "ACT_SYMPTOM_SORT_BY_CNT", QStringLiteral("по степени"));
    auto *sortGroup = new QActionGroup(this);
    for (QAction *a : {ACT_SYMPTOM_SORT_BY_NAME, ACT_SYMPTOM_SORT_BY_SUMM, ACT_SYMPTOM_SORT_BY_CNT}) {
        a->setCheckable(true);
        sortGroup->addAction(a);
    }
    ACT_SYMPTOM_SORT_BY_CNT->setChecked(true);
    ACT_SYMPTOM_METHOD = newAction(this, "ACT_SYMPTOM_METHOD", QStringLiteral("Метод"),
                                   QStringLiteral("Метод подсчёта суммы препаратов"), QStringLiteral("Метод"));
    ACT_SYMPTOM_METHOD_SUM = newAction(this, "ACT_SYMPTOM_METHOD_SUM", TRepertoryPage::MethodNames()[0],
                                       QStringLiteral("Сумма степеней, умноженных на вес рубрики"));
    ACT_SYMPTOM_METHOD_SMALL = newAction(this, "ACT_SYMPTOM_METHOD_SMALL", TRepertoryPage::MethodNames()[1],
                                         QStringLiteral("Малые рубрики весят больше: множитель 1 + lg(N / n)"));
    auto *methodGroup = new QActionGroup(this);
    for (QAction *a : {ACT_SYMPTOM_METHOD_SUM, ACT_SYMPTOM_METHOD_SMALL}) {
        a->setCheckable(true);
        methodGroup->addAction(a);
    }
    // The initial check mark is only a default; syncScoringState later sets the mark from the
    // page's Method.
    ACT_SYMPTOM_METHOD_SUM->setChecked(true);
    ACT_SYMPTOM_FILTER = newAction(this, "ACT_SYMPTOM_FILTER", QStringLiteral("Фильтр"),
                                   QStringLiteral("Установить/Снять фильтр на отображение только полных совпадений (без 0)"),
                                   QStringLiteral("Без 0"));
    ACT_SYMPTOM_VIEWRES = newAction(this, "ACT_SYMPTOM_VIEWRES", QStringLiteral("Суммарный результат"),
                                    QStringLiteral("Показать/Скрыть суммарный результат"), QStringLiteral("Рез"));
    ACT_SYMPTOM_VIEWDIFF = newAction(this, "ACT_SYMPTOM_VIEWDIFF", QStringLiteral("Дифференцировать"),
                                     QStringLiteral("Показать/Скрыть выбор препаратов для дифференцирования"),
                                     QStringLiteral("Дифф"));
    ACT_SYMPTOM_VIEWCHART = newAction(this, "ACT_SYMPTOM_VIEWCHART", QStringLiteral("График"),
                                      QStringLiteral("Показать/Скрыть график препаратов"), QStringLiteral("График"));
    for (QAction *a : {ACT_SYMPTOM_FILTER, ACT_SYMPTOM_VIEWRES, ACT_SYMPTOM_VIEWDIFF, ACT_SYMPTOM_VIEWCHART})
        a->setCheckable(true);
    ACT_SYMPTOM_GOLIST = newAction(this, "ACT_SYMPTOM_GOLIST", QStringLiteral("Найти в списке"));
    ACT_SENTTO_PACIENT = newAction(this, "ACT_SENTTO_PACIENT",
                                   QStringLiteral("Занести препарат в карточку пациента - Назначить"));
    ACT_SYMPTOM_COUPLING_DO = newAction(this, "ACT_SYMPTOM_COUPLING_DO", QStringLiteral("Сопряжение препарата"));
    ACT_LIST_PREPS = newAction(this, "ACT_LIST_PREPS", QStringLiteral("Список препаратов по симптому"),
                               QStringLiteral("Список препаратов по симптому"));
    ACT_LIST_PREPS->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    ACT_LIST_COPY = newAction(this, "ACT_LIST_COPY", QStringLiteral("Скопировать текст в буфер обмена"),
                              QStringLiteral("Скопировать текст в буфер обмена"));
    ACT_LIST_COPY->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    for (QAction *a : {ACT_LIST_PREPS, ACT_LIST_COPY}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    ClassGroup = new QActionGroup(this);
    for (const QString &c : TRepertoryPage::ClassItems()) {
        QAction *a = ClassGroup->addAction(c);
        a->setCheckable(true);
        // The class matching AllClasses starts checked.
        a->setChecked(c == TRepertoryPage::AllClasses());
    }

    connect(ACT_SYMPTOM_DEL, &QAction::triggered, this, &TFrameRepertorize::ACT_SYMPTOM_DELExecute);
    connect(ACT_SYMPTOM_DEL_ALL, &QAction::triggered, this, &TFrameRepertorize::ACT_SYMPTOM_DEL_ALLExecute);
    connect(ACT_SYMPTOM_GOLIST, &QAction::triggered, this, &TFrameRepertorize::ACT_SYMPTOM_GOLISTExecute);
    connect(ACT_SENTTO_PACIENT, &QAction::triggered, this, &TFrameRepertorize::ACT_SENTTO_PACIENTExecute);
    connect(ACT_SYMPTOM_COUPLING_DO, &QAction::triggered, this, [this] {
        if (CompareRemedy)
            CompareRemedy(this);
    });
    // Both frames create actions with the same object names here, which lets MirrorToggle find the
    // twin. VIEWDIFF is not mirrored, because the choice of remedies to differentiate belongs to
    // each page alone.
    for (QAction *a : {ACT_SYMPTOM_SORT_BY_NAME, ACT_SYMPTOM_SORT_BY_SUMM, ACT_SYMPTOM_SORT_BY_CNT, ACT_SYMPTOM_FILTER,
                       ACT_SYMPTOM_VIEWRES, ACT_SYMPTOM_VIEWDIFF, ACT_SYMPTOM_VIEWCHART})
        connect(a, &QAction::triggered, this, [this, a] {
            runToggle(a);
            if (a != ACT_SYMPTOM_VIEWDIFF)
                MirrorToggle(a);
        });
    // The method belongs to this page alone, like the class.
    connect(methodGroup, &QActionGroup::triggered, this, [this](QAction *a) {
        m_page->Method = a == ACT_SYMPTOM_METHOD_SMALL ? TScoreMethod::SmallRubrics : TScoreMethod::Sum;
        Repertorize();
    });
    connect(ClassGroup, &QActionGroup::triggered, this, [this](QAction *a) {
        m_page->ClassItem = a->text();
        Repertorize();
    });
    connect(ACT_LIST_PREPS, &QAction::triggered, this, [this] { ShowSymptomInfo(m_lastList); });
    connect(ACT_LIST_COPY, &QAction::triggered, this, [this] { CopySelected(m_lastList); });

    // ---- layout
    m_content = new QWidget(this);
    // Three rubric lists side by side across the top. The chosen and results grids lie below them
    // in the main vertical splitter.
    m_splitTop = new QSplitter(Qt::Horizontal);
    m_splitTop->setObjectName(QStringLiteral("PanelTop"));
    m_splitTop->setChildrenCollapsible(false);
    for (int level = 0; level < 3; ++level)
        m_splitTop->addWidget(buildListPanel(level));
    m_splitMain = new QSplitter(Qt::Vertical);
    m_splitMain->setChildrenCollapsible(false);
    m_splitMain->addWidget(m_splitTop);
    m_splitMain->addWidget(buildResults());
    m_status = new QStatusBar(m_content);
    m_status->setSizeGripEnabled(false);
    auto *contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(m_splitMain, 1);
    contentLayout->addWidget(m_status);

    // Shown in place of the whole content when AfterLoad finds the page not installed.
    m_notInstalled = new QLabel(QStringLiteral("Ruzuzavidev не установлен. \nПо поводу приобретения обращайтесь к поставщику программы."));
    m_notInstalled->setObjectName(QStringLiteral("PanelNotInstalled"));
    m_notInstalled->setAlignment(Qt::AlignCenter);
    m_notInstalled->setWordWrap(true);
    m_notInstalled->setAutoFillBackground(true);
    QFont big = m_notInstalled->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    m_notInstalled->setFont(big);

    // The stack switches between the working content and the not-installed notice, and AfterLoad
    // makes the choice.
    m_stack = new QStackedLayout(this);
    m_stack->addWidget(m_content);
    m_stack->addWidget(m_notInstalled);

    // One search dialog per frame, parented to it, so its inputs survive between showings.
    m_symptomGo = new TFormSymptomGo(this);

    // The page font: "font.ini", section RUBRICA.
    QFont f(IniReadText(QStringLiteral("font.ini"), QStringLiteral("RUBRICA"), QStringLiteral("NAME"), QStringLiteral("Verdana")));
    // The font starts at 8 points. A SIZE that is missing, not a number or not positive keeps 8;
    // the font name defaults to Verdana.
    f.setPointSize(8);
    bool ok = false;
    const int size = IniReadText(QStringLiteral("font.ini"), QStringLiteral("RUBRICA"), QStringLiteral("SIZE"), QStringLiteral("8")).toInt(&ok);
    if (ok && size > 0)
        f.setPointSize(size);
    ApplyFont(f);
    // Mode 0 hides the prescribe command; it is shown only in mode 1.
    SetMode(0);
}

TFrameRepertorize::~TFrameRepertorize() = default;

QWidget *TFrameRepertorize::buildListPanel(int level)
{
    auto *panel = new QWidget;
    // Object names count from 1, while levels count from 0.
    panel->setObjectName(QStringLiteral("PanelList%1").arg(level + 1));
    panel->setMinimumWidth(SplitterMinimum);
    auto *find = new QWidget(panel);
    auto *edit = new QLineEdit(find);
    edit->setObjectName(QStringLiteral("EPreparationFind%1").arg(level + 1));
    edit->setToolTip(QStringLiteral("Поиск препарата по названию. Введите первые буквы названия"));
    edit->setProperty("tag", level);
    auto *next = new QToolButton(find);
    next->setObjectName(QStringLiteral("BPreparationFind%1").arg(level + 1));
    next->setText(QStringLiteral(">"));
    next->setToolTip(QStringLiteral("Найти следующий"));
    auto *preps = new QToolButton(find);
    preps->setIcon(listIcon());
    preps->setToolTip(QStringLiteral("Список препаратов по симптому"));
    auto *copy = new QToolButton(find);
    copy->setIcon(copyIcon());
    copy->setToolTip(QStringLiteral("Скопировать текст в буфер обмена"));
    auto *row = new QHBoxLayout(find);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(1);
    row->addWidget(edit, 1);
    row->addWidget(next);
    row->addWidget(preps);
    row->addWidget(copy);

    auto *list = new QListView(panel);
    list->setObjectName(QStringLiteral("List%1").arg(level + 1));
    list->setProperty("tag", level);
    auto *model = new TRubricListModel(level, list);
    list->setModel(model);
    list->setItemDelegate(new TRubricDelegate(&m_itemHeight, list));
    list->setUniformItemSizes(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse tracking lets MouseMove reach the event filter without a button held, so hovering
    // feeds the status bar.
    list->viewport()->setMouseTracking(true);
    // The viewport filter handles hovering and tooltips. The list filter catches FocusIn, which
    // sets m_lastList.
    list->viewport()->installEventFilter(this);
    list->installEventFilter(this);

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(find);
    layout->addWidget(list, 1);

    m_listPanels[static_cast<size_t>(level)] = panel;
    m_lists[static_cast<size_t>(level)] = list;
    m_models[static_cast<size_t>(level)] = model;
    m_edits[static_cast<size_t>(level)] = edit;
    m_findPanels[static_cast<size_t>(level)] = find;

    // Typing is forced to capitals.
    connect(edit, &QLineEdit::textEdited, this, [edit](const QString &text) {
        // textEdited fires only on user typing, so programmatic clears do not come here. setText
        // moves the cursor to the end, so the old position is restored.
        const QString up = Cp1251::upper(text);
        if (up != text) {
            const int pos = edit->cursorPosition();
            edit->setText(up);
            edit->setCursorPosition(pos);
        }
    });
    // textChanged also fires for the upper-cased setText, so the prefix search always runs on the
    // final text.
    connect(edit, &QLineEdit::textChanged, this, [this, level] { EPreparationFindChange(level); });
    connect(next, &QToolButton::clicked, this, [this, level] { BPreparationFindClick(level); });
    connect(preps, &QToolButton::clicked, this, [this, level] { ShowSymptomInfo(level); });
    connect(copy, &QToolButton::clicked, this, [this, level] { CopySelected(level); });
    // Moving the current row fills the next list; a cleared current row arrives as row -1 and is
    // ignored there.
    connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, level](const QModelIndex &current) { listClicked(level, current.row()); });
    connect(model, &TRubricListModel::checkRequested, this,
            [this, level](int r, bool checked) { ListClickCheck(level, r, checked); });
    connect(list, &QListView::customContextMenuRequested, this, [this, list, level](const QPoint &pos) {
        // The shared actions act on m_lastList, so the list that opened the menu becomes the
        // target. With no current row they are disabled while the menu is open, and enabled again
        // afterwards so the shortcuts keep working.
        m_lastList = level;
        const bool has = list->currentIndex().isValid();
        ACT_LIST_PREPS->setEnabled(has);
        ACT_LIST_COPY->setEnabled(has);
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("PopupMenuList"));
        menu.addAction(ACT_LIST_PREPS);
        menu.addSeparator();
        menu.addAction(ACT_LIST_COPY);
        menu.exec(list->viewport()->mapToGlobal(pos));
        ACT_LIST_PREPS->setEnabled(true);
        ACT_LIST_COPY->setEnabled(true);
    });
    return panel;
}

QWidget *TFrameRepertorize::buildResults()
{
    m_splitBottom = new QSplitter(Qt::Horizontal);
    m_splitBottom->setChildrenCollapsible(false);

    m_resultLeft = new QWidget;
    m_resultLeft->setObjectName(QStringLiteral("PanelResultLeft"));
    m_resultLeft->setMinimumWidth(SplitterMinimum);
    m_captionPanel = new QWidget(m_resultLeft);
    m_captionPanel->setObjectName(QStringLiteral("PanelCaption"));
    // Two rows of buttons, so that all of them show in a narrow panel.
    m_toolbar = new QToolBar(m_captionPanel);
    m_toolbar->setObjectName(QStringLiteral("ToolBarResults"));
    m_toolbar2 = new QToolBar(m_captionPanel);
    for (QToolBar *bar : {m_toolbar, m_toolbar2}) {
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->setIconSize(QSize(1, 1));
    }
    m_toolbar->addAction(ACT_SYMPTOM_DEL);
    m_toolbar->addAction(ACT_SYMPTOM_DEL_ALL);
    auto *sortMenu = new QMenu(this);
    sortMenu->addAction(ACT_SYMPTOM_SORT_BY_NAME);
    sortMenu->addAction(ACT_SYMPTOM_SORT_BY_SUMM);
    sortMenu->addAction(ACT_SYMPTOM_SORT_BY_CNT);
    // The button only opens the three orders.
    ACT_SYMPTOM_SORT->setMenu(sortMenu);
    auto *sort = new QToolButton(m_toolbar);
    sort->setObjectName(QStringLiteral("TOOL_SYMPTOM_SORT"));
    sort->setDefaultAction(ACT_SYMPTOM_SORT);
    sort->setPopupMode(QToolButton::InstantPopup);
    m_toolbar->addWidget(sort);
    auto *methodMenu = new QMenu(this);
    methodMenu->setObjectName(QStringLiteral("PopupMenuMethod"));
    methodMenu->addActions({ACT_SYMPTOM_METHOD_SUM, ACT_SYMPTOM_METHOD_SMALL});
    ACT_SYMPTOM_METHOD->setMenu(methodMenu);
    auto *method = new QToolButton(m_toolbar);
    method->setObjectName(QStringLiteral("TOOL_SYMPTOM_METHOD"));
    method->setDefaultAction(ACT_SYMPTOM_METHOD);
    method->setPopupMode(QToolButton::InstantPopup);
    m_toolbar->addWidget(method);
    m_toolbar->addAction(ACT_SYMPTOM_FILTER);
    m_toolbar2->addAction(ACT_SYMPTOM_VIEWRES);
    m_toolbar2->addAction(ACT_SYMPTOM_VIEWDIFF);
    m_toolbar2->addAction(ACT_SYMPTOM_VIEWCHART);
    auto *classMenu = new QMenu(this);
    classMenu->setObjectName(QStringLiteral("PopupMenuClass"));
    classMenu->addActions(ClassGroup->actions());
    auto *classes = new QToolButton(m_toolbar2);
    classes->setObjectName(QStringLiteral("TOOL_CLASS"));
    classes->setText(QStringLiteral("Класс"));
    classes->setToolTip(QStringLiteral("Классификатор"));
    classes->setMenu(classMenu);
    classes->setPopupMode(QToolButton::InstantPopup);
    m_toolbar2->addWidget(classes);

    m_labelCnt = new QLabel(QStringLiteral("совп"), m_captionPanel);
    m_labelSumm = new QLabel(QStringLiteral("сумм"), m_captionPanel);
    for (QLabel *l : {m_labelCnt, m_labelSumm}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setAutoFillBackground(true);
        QPalette pal = l->palette();
        pal.setColor(QPalette::Window, QColor(255, 204, 255));
        l->setPalette(pal);
    }

    // The caption panel has no layout: its toolbars and labels are placed by hand in
    // layoutCaption, so each resize must place them again.
    m_captionPanel->installEventFilter(this);
    m_chosen = new TChosenGrid(m_resultLeft);
    m_chosen->SetPage(m_page);
    m_results = new TResultsGrid;
    m_results->SetPage(m_page);
    // The rubric rows and the grade rows beside them are one scroll: the
    // same top row and the same number of rows, whichever grid moves.
    auto *rows = new TRowScroll(this);
    m_chosen->SetRowScroll(rows);
    m_results->SetRowScroll(rows);
    // Below the rubrics, the height of the results' horizontal scroll bar,
    // so that both grids have room for the same rows.
    auto *underChosen = new QWidget(m_resultLeft);
    underChosen->setFixedHeight(m_results->horizontalScrollBar()->sizeHint().height());
    auto *left = new QVBoxLayout(m_resultLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(m_captionPanel);
    left->addWidget(m_chosen, 1);
    left->addWidget(underChosen);

    // The chart shares the results' side with the grid when "График" is on.
    m_chart = new TChartView;
    m_chart->SetPage(m_page);
    m_chartScroll = new QScrollArea;
    m_chartScroll->setObjectName(QStringLiteral("ScrollChart"));
    m_chartScroll->setWidget(m_chart);
    m_chartScroll->setWidgetResizable(true);
    m_chartScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chartScroll->setFrameShape(QFrame::NoFrame);
    // The chart needs twice the usual least width.
    m_chartScroll->setMinimumWidth(2 * SplitterMinimum);
    m_chartScroll->hide();
    m_splitResults = new QSplitter(Qt::Horizontal);
    m_splitResults->setChildrenCollapsible(false);
    m_splitResults->addWidget(m_results);
    m_splitResults->addWidget(m_chartScroll);
    m_splitResults->setStretchFactor(0, 1);
    m_splitResults->setStretchFactor(1, 1);

    m_splitBottom->addWidget(m_resultLeft);
    m_splitBottom->addWidget(m_splitResults);
    m_splitBottom->setStretchFactor(1, 1);

    // A bar click scrolls the results to that column. A column within the results' row count also
    // puts the remedy name in the status bar.
    connect(m_chart, &TChartView::BarClicked, this, [this](int column) {
        m_results->ShowColumn(column);
        if (column >= 0 && column < m_page->Results().RowCount())
            showHint(m_page->Results().RowAt(column).Name);
    });

    connect(m_results, &TResultsGrid::DiffClicked, this, &TFrameRepertorize::ToggleDiff);
    connect(m_results, &TResultsGrid::NameMenuRequested, this, [this](int column, const QPoint &at) {
        // The menu is built fresh for each request and deleted after exec. An out-of-range column
        // gives no menu.
        if (QMenu *menu = PrepareResultsMenu(column)) {
            menu->exec(at);
            delete menu;
        }
    });
    connect(m_results, &TResultsGrid::Hovered, this, &TFrameRepertorize::showGridHint);
    connect(m_chosen, &TChosenGrid::Hovered, this, &TFrameRepertorize::showGridHint);
    connect(m_chosen, &TChosenGrid::UsedClicked, this, &TFrameRepertorize::ToggleUsed);
    connect(m_chosen, &TChosenGrid::DeleteRequested, this, [this](int) { ACT_SYMPTOM_DELExecute(); });
    connect(m_chosen, &TChosenGrid::WeightRequested, this, &TFrameRepertorize::SetWeight);
    connect(m_chosen, &TChosenGrid::EliminateToggled, this, &TFrameRepertorize::ToggleEliminate);
    connect(m_chosen, &TChosenGrid::MenuRequested, this, [this](int row, const QPoint &at) {
        if (QMenu *menu = PrepareChosenMenu(row)) {
            menu->exec(at);
            delete menu;
        }
    });
    connect(m_chosen, &TChosenGrid::GoRequested, this, [this](int) { ACT_SYMPTOM_GOLISTExecute(); });
    // A press on the chosen grid records the results' top row; the Clicked handler below puts it
    // back so the shared row scroll does not move the results.
    m_chosen->viewport()->installEventFilter(this);
    connect(m_chosen, &TChosenGrid::Clicked, this, [this] {
        // A click on the chosen rubrics leaves the results where they were.
        m_results->SetTopRow(m_resultsTopBeforeClick);
    });
    return m_splitBottom;
}

// ---------------------------------------------------------------- loading

void TFrameRepertorize::AfterLoad()
{
    // Must run after the page has loaded. An installed page gets its top list filled, lists 1 and
    // 2 emptied, and fresh results.
    if (!m_page->Installed) {
        m_stack->setCurrentWidget(m_notInstalled);
        return;
    }
    m_stack->setCurrentWidget(m_content);
    FillList(0);
    Repertorize();
}

bool TFrameRepertorize::NotInstalledShown() const
{
    return m_stack->currentWidget() == m_notInstalled;
}

// ------------------------------------------------------------------ lists

int TFrameRepertorize::SelectedIndex(int level) const
{
    const QModelIndex i = m_lists[static_cast<size_t>(level)]->currentIndex();
    // -1 means that the list has no current row.
    return i.isValid() ? i.row() : -1;
}

void TFrameRepertorize::SelectItem(int level, int row)
{
    QListView *list = m_lists[static_cast<size_t>(level)];
    const QModelIndex index = list->model()->index(row, 0);
    // An out-of-range row, such as -1 or a row past the end, changes nothing.
    if (!index.isValid())
        return;
    list->setCurrentIndex(index);
    list->scrollTo(index, QAbstractItemView::PositionAtCenter);
    // Selecting the current item again still fills the next list.
    listClicked(level, row);
}

void TFrameRepertorize::listClicked(int level, int row)
{
    m_lastList = level;
    // m_lastList is updated even for row -1. Level 2 is the deepest list, so it fills nothing
    // further.
    if (row < 0 || level >= 2)
        return;
    FillList(level + 1);
}

void TFrameRepertorize::FillList(int level)
{
    // Each level empties the lists below it. Level 0 shows the top rubrics and clears find edits 0
    // and 1. Level 1 shows the children of list 0's current row and clears edit 1. Level 2 shows
    // the children of list 1's current row.
    switch (level) {
    case 0:
        m_models[2]->Clear();
        m_models[1]->Clear();
        m_models[0]->ShowTop(&m_page->Repertory);
        m_edits[0]->clear();
        m_edits[1]->clear();
        break;
    case 1:
        m_models[2]->Clear();
        m_models[1]->ShowChildren(m_models[0]->RubricAt(SelectedIndex(0)));
        m_edits[1]->clear();
        break;
    case 2:
        m_models[2]->ShowChildren(m_models[1]->RubricAt(SelectedIndex(1)));
        break;
    default:
        break;
    }
}

int TFrameRepertorize::SymptomCount(int level, int n, int m) const
{
    // -1 stands for the current row. n is taken from list 0 and m from list 1, and both go to the
    // repertory's SymptomCount.
    if (n == -1)
        n = SelectedIndex(0);
    if (m == -1)
        m = SelectedIndex(1);
    return m_page->Repertory.SymptomCount(level, n, m);
}

TSymptom *TFrameRepertorize::SymptomAt(int level, int index, int m, int n) const
{
    // As in SymptomCount, n defaults to list 0's current row and m to list 1's, passed to the
    // repertory as (m, n).
    if (n == -1)
        n = SelectedIndex(0);
    if (m == -1)
        m = SelectedIndex(1);
    return m_page->Repertory.SymptomAt(level, index, m, n);
}

void TFrameRepertorize::EPreparationFindChange(int level)
{
    TRubricListModel *model = m_models[static_cast<size_t>(level)];
    const QString text = m_edits[static_cast<size_t>(level)]->text();
    if (model->rowCount() == 0 || text.isEmpty())
        return;
    // Both sides are upper-cased with Cp1251::upper. Typing "HEA" selects the first rubric whose
    // plain caption begins with "HEA", and selecting it fills the next list. With no match the
    // selection stays.
    const QString wanted = Cp1251::upper(text);
    for (int r = 0; r < model->rowCount(); ++r) {
        if (Cp1251::upper(plainCaption(model->RubricAt(r))).startsWith(wanted)) {
            SelectItem(level, r);
            return;
        }
    }
}

void TFrameRepertorize::BPreparationFindClick(int level)
{
    TRubricListModel *model = m_models[static_cast<size_t>(level)];
    const QString text = m_edits[static_cast<size_t>(level)]->text();
    if (model->rowCount() == 0 || text.isEmpty())
        return;
    const QString wanted = Cp1251::upper(text);
    // The search starts after the current row and does not wrap. Past the last match nothing
    // happens; with no current row (-1) it starts at row 0.
    for (int r = SelectedIndex(level) + 1; r < model->rowCount(); ++r) {
        if (Cp1251::upper(plainCaption(model->RubricAt(r))).startsWith(wanted)) {
            SelectItem(level, r);
            return;
        }
    }
}

void TFrameRepertorize::GoToSymptom(const QString &id)
{
    // The id must have exactly two '*', one index per level. From the checks below, -1 marks a
    // missing level: "3*5*-1" selects top row 3, then row 5 of list 1, and stops.
    if (id.count(u'*') != 2 || NotInstalledShown())
        return;
    const auto p = ParseIdTriple(id);
    // The lower lists are emptied first so that stale children never show while the upper
    // selections are set.
    m_models[2]->Clear();
    m_models[1]->Clear();
    // Each list gets focus before its selection. The deepest list reached ends up focused, and its
    // FocusIn makes it m_lastList.
    m_lists[0]->setFocus();
    SelectItem(0, p[0]);
    if (p[1] == -1)
        return;
    m_lists[1]->setFocus();
    SelectItem(1, p[1]);
    if (p[2] != -1) {
        m_lists[2]->setFocus();
        SelectItem(2, p[2]);
    }
}

void TFrameRepertorize::ShowSymptomInfo(int level)
{
    // No current row gives a null rubric and no window. Each request opens a separate info window
    // with the page font.
    const TSymptom *s = m_models[static_cast<size_t>(level)]->RubricAt(SelectedIndex(level));
    if (!s)
        return;
    auto *info = new TFormSymptomInfo(m_page->Repertory, s, m_font, this);
    info->show();
}

void TFrameRepertorize::CopySelected(int level)
{
    const TSymptom *s = m_models[static_cast<size_t>(level)]->RubricAt(SelectedIndex(level));
    if (s)
        QGuiApplication::clipboard()->setText(plainCaption(s));
}

// ------------------------------------------------------------- appearance

void TFrameRepertorize::ApplyFont(const QFont &font)
{
    m_font = font;
    const QFontMetrics fm(font);
    // The row pitch is the font height plus 4; the rubric delegate reads it, and reset makes the
    // lists ask again.
    m_itemHeight = fm.height() + 4;
    for (QListView *list : m_lists) {
        list->setFont(font);
        list->reset();
    }
    m_chosen->setFont(font);
    m_chosen->SetPitch(m_itemHeight);
    QFont small = font;
    // The results grid and the two labels use a font 2 points smaller, never below 5. An 8-point
    // page font gives 6 points.
    small.setPointSize(qMax(5, font.pointSize() - 2));
    m_results->SetGridFont(small);
    m_chart->SetChartFont(font);
    for (size_t i = 0; i < 3; ++i) {
        m_edits[i]->setFont(font);
        m_findPanels[i]->setFixedHeight(m_edits[i]->sizeHint().height() + 2);
    }
    for (QLabel *l : {m_labelCnt, m_labelSumm})
        l->setFont(small);
    // The caption panel height depends on the item height, so the result rows are laid out again.
    LayoutResultRows();
}

int TFrameRepertorize::CaptionPanelHeight() const
{
    // Room for the toolbar and the two labels, and with both "Рез" and "Дифф"
    // on still eight letters of a remedy name written downwards.
    QFont small = m_font;
    small.setPointSize(qMax(5, m_font.pointSize() - 2));
    const QFontMetrics fm(small);
    // Eight letters of a remedy name written downwards, each about a line height less half the
    // descent. For a height of 12 and a descent of 3: 8 × (12 − 1) + 4 = 92.
    const int nameRows = 8 * (fm.height() - fm.descent() / 2) + 4;
    const int bars = m_toolbar->sizeHint().height() + m_toolbar2->sizeHint().height();
    // The tallest of 110, three rows plus the downward name, and both toolbars plus two rows and
    // 4.
    return std::max({110, 3 * m_itemHeight + nameRows, bars + 2 * m_itemHeight + 4});
}

void TFrameRepertorize::LayoutResultRows()
{
    const int h = m_itemHeight;
    const int panel = CaptionPanelHeight();
    m_captionPanel->setFixedHeight(panel);
    // The fixed rows of the results grid fill exactly the caption panel's height, so the grid's
    // data rows start level with the chosen rubrics.
    std::array<int, TResultsGrid::FixedRows> rows{};
    rows[0] = ACT_SYMPTOM_VIEWDIFF->isChecked() ? h : 0;
    const bool res = ACT_SYMPTOM_VIEWRES->isChecked();
    if (res) {
        // With the totals on, for a panel of 130 and h of 18 with differentiation on: rows are
        // {18, 130 − 18 − 36 = 76, 18, 18}. With the totals off, row 1 takes everything but row 0.
        rows[2] = rows[3] = h;
        rows[1] = panel - rows[0] - 2 * h;
    } else {
        rows[1] = panel - rows[0];
    }
    m_results->SetGeometry(rows, h);
    m_labelCnt->setVisible(res);
    m_labelSumm->setVisible(res);
    layoutCaption();
}

void TFrameRepertorize::layoutCaption()
{
    // The labels face rows 2 and 3 of the results grid.
    const int h = m_itemHeight;
    // The labels start below rows 0 and 1 of the results grid, so they face rows 2 and 3.
    const int top = m_results->RowHeight(0) + m_results->RowHeight(1);
    const int labelWidth = m_labelCnt->fontMetrics().horizontalAdvance(QStringLiteral("сумм")) + 8;
    const int x = m_captionPanel->width() - labelWidth;
    m_labelCnt->setGeometry(x, top, labelWidth, h - 1);
    m_labelSumm->setGeometry(x, top + h, labelWidth, h - 1);
    m_toolbar->setGeometry(0, 0, m_captionPanel->width(), m_toolbar->sizeHint().height());
    m_toolbar2->setGeometry(0, m_toolbar->sizeHint().height(), m_captionPanel->width(), m_toolbar2->sizeHint().height());
}

void TFrameRepertorize::TakeLayoutFrom(const TFrameRepertorize *other)
{
    // A null frame or this frame itself is ignored.
    if (!other || other == this)
        return;
    m_splitTop->setSizes(other->m_splitTop->sizes());
    m_splitMain->setSizes(other->m_splitMain->sizes());
    m_splitBottom->setSizes(other->m_splitBottom->sizes());
    // The chart split is copied only if the other frame has already sized its chart, so showChart
    // here will not reset it to halves.
    if (other->m_chartSized) {
        m_splitResults->setSizes(other->m_splitResults->sizes());
        m_chartSized = true;
    }
    // Once the layout counts as done, resizeEvent keeps the bottom split instead of recomputing
    // it.
    m_layoutDone = true;
}

void TFrameRepertorize::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (NotInstalledShown())
        return;
    const int w = width();
    const int hgt = height();
    // Every resize resets the top and middle splits. For 800 × 600, the top gets 240 and the
    // bottom 360, and the lists get 200, 400 and 200.
    const int top = hgt / 5 * 2;
    m_splitMain->setSizes({top, qMax(SplitterMinimum, hgt - top)});
    const int quarter = w / 4;
    m_splitTop->setSizes({quarter, qMax(SplitterMinimum, w - 2 * quarter), quarter});
    QList<int> bottom = m_splitBottom->sizes();
    // Before the layout is done, the rubric side gets 9/20 of the width: 360 of 800. After that,
    // the current left size is kept, capped so that the results keep at least SplitterMinimum.
    int left = m_layoutDone && bottom.size() == 2 ? bottom[0] : w * 9 / 20;
    if (left > w - SplitterMinimum)
        left = w - SplitterMinimum;
    m_splitBottom->setSizes({left, qMax(SplitterMinimum, w - left)});
    // Until the page is on screen its sizes are provisional.
    if (isVisible())
        m_layoutDone = true;
    LayoutResultRows();
}

void TFrameRepertorize::showHint(const QString &text)
{
    // A plain hint clears the grid-hint flag. showGridHint sets it again after calling this.
    m_gridHintShown = false;
    if (text.isEmpty())
        m_status->clearMessage();
    else
        m_status->showMessage(text);
}

bool TFrameRepertorize::eventFilter(QObject *watched, QEvent *e)
{
    // buildListPanel installs filters before buildResults creates the grids, so events that arrive
    // earlier are simply passed on.
    if (!m_chosen || !m_results)
        return QWidget::eventFilter(watched, e);
    if (watched == m_captionPanel && e->type() == QEvent::Resize)
        layoutCaption();
    if (watched == m_chosen->viewport() && e->type() == QEvent::MouseButtonPress)
        m_resultsTopBeforeClick = m_results->TopRow();
    for (int level = 0; level < 3; ++level) {
        QListView *list = m_lists[static_cast<size_t>(level)];
        if (watched == list && e->type() == QEvent::FocusIn)
            m_lastList = level;  // the list last entered owns Ctrl+I and Ctrl+C
        if (watched != list->viewport())
            continue;
        if (e->type() == QEvent::MouseMove || e->type() == QEvent::ToolTip) {
            // A tooltip event carries its own position. A mouse move uses the cursor's current
            // place mapped into the viewport.
            const QPoint pos = e->type() == QEvent::ToolTip ? static_cast<QHelpEvent *>(e)->pos()
                                                            : list->viewport()->mapFromGlobal(QCursor::pos());
            const TSymptom *s = m_models[static_cast<size_t>(level)]->RubricAt(list->indexAt(pos).row());
            const QString hint = s ? WrapHint(StripMarkup(s->Caption()), m_font) : QString();
            if (e->type() == QEvent::ToolTip) {
                if (hint.isEmpty())
                    QToolTip::hideText();
                else
                    QToolTip::showText(static_cast<QHelpEvent *>(e)->globalPos(), hint, list->viewport());
                // The tooltip event is consumed after the wrapped caption is shown, or after any
                // old tooltip is hidden when the row has no rubric.
                return true;
            }
            // The status bar has one line, so the wrapped hint's line breaks become spaces.
            showHint(QString(hint).replace(u'\n', u' '));
        }
    }
    return QWidget::eventFilter(watched, e);
}

// -------------------------------------------------------------- the choice

void TFrameRepertorize::ListClickCheck(int level, int row, bool checked)
{
    TSymptom *s = m_models[static_cast<size_t>(level)]->RubricAt(row);
    // ClickCheck reports whether the choice changed, and the grids are redrawn only then.
    if (m_page->ClickCheck(s, level, checked))
        refreshGrids();
}

void TFrameRepertorize::CheckSymptom(TSymptom *s, bool checked)
{
    if (!s || !m_page->ClickCheck(s, s->Level(), checked))
        return;
    // A tick from outside the lists, such as the word search, must also refresh the check marks
    // shown in lists 1 and 2.
    refreshGrids();
    RefreshChecks();
}

void TFrameRepertorize::SetChosenSymptoms(const QStringList &ids)
{
    m_page->SetChosenSymptoms(ids);
    RefreshChecks();
    refreshGrids();
}

void TFrameRepertorize::Repertorize()
{
    m_page->Repertorize();
    refreshGrids();
}

void TFrameRepertorize::syncScoringState()
{
    // The method may come from a stored case: the drop-down follows the page.
    (m_page->Method == TScoreMethod::SmallRubrics ? ACT_SYMPTOM_METHOD_SMALL : ACT_SYMPTOM_METHOD_SUM)->setChecked(true);
    // When every remedy is eliminated, the notice stays in the status bar. It is cleared only if
    // it is still the current message, so other hints are left alone.
    const bool none = m_page->Results().AllEliminated();
    if (none)
        showHint(EliminatedAllText());
    else if (m_status->currentMessage() == EliminatedAllText())
        showHint(QString());
}

const QString &TFrameRepertorize::EliminatedAllText()
{
    // One shared text, so syncScoringState can tell its own notice from other status messages by
    // comparing them.
    static const QString text = QStringLiteral("Нет препаратов, которые есть во всех рубриках «Э»: исключены все.");
    return text;
}

void TFrameRepertorize::refreshGrids()
{
    m_chosen->Refresh();
    m_results->Refresh();
    m_chart->Refresh();
    // The grid hint is read again after the grids have refreshed, so it describes the new rows
    // under the mouse.
    refreshGridHint();
    syncScoringState();
}

void TFrameRepertorize::showGridHint(const QString &text)
{
    showHint(text);
    m_gridHintShown = !text.isEmpty();
}

void TFrameRepertorize::refreshGridHint()
{
    // The rows changed under the mouse: a deleted rubric's name must not stay
    // in the status bar.
    if (!m_gridHintShown)
        return;
    const QPoint overChosen = m_chosen->viewport()->mapFromGlobal(QCursor::pos());
    const QPoint overResults = m_results->viewport()->mapFromGlobal(QCursor::pos());
    QString text;
    // The chosen grid is tested first. Outside both grids the text is empty, which clears the
    // status and the flag.
    if (m_chosen->viewport()->rect().contains(overChosen))
        text = m_chosen->HintAt(overChosen);
    else if (m_results->viewport()->rect().contains(overResults))
        text = m_results->HintAt(overResults);
    showGridHint(text);
}

void TFrameRepertorize::RefreshChecks()
{
    m_models[1]->RefreshChecks();
    m_models[2]->RefreshChecks();
}

void TFrameRepertorize::SetMode(int mode)
{
    m_page->Mode = mode;
    // Prescribing is offered only in mode 1, and in mode 2 the weights and marks in the chosen
    // menu are greyed.
    ACT_SENTTO_PACIENT->setVisible(mode == 1);
    ACT_SENTTO_PACIENT->setEnabled(mode == 1);
}

void TFrameRepertorize::runToggle(QAction *a)
{
    if (a == ACT_SYMPTOM_SORT_BY_NAME || a == ACT_SYMPTOM_SORT_BY_SUMM || a == ACT_SYMPTOM_SORT_BY_CNT) {
        // A sort or filter change recomputes the results, while the two view toggles only change
        // the row geometry.
        m_page->Sort = a == ACT_SYMPTOM_SORT_BY_NAME ? TSortOrder::ByName
                     : a == ACT_SYMPTOM_SORT_BY_SUMM ? TSortOrder::BySumm
                                                     : TSortOrder::ByDegree;
        Repertorize();
    } else if (a == ACT_SYMPTOM_FILTER) {
        m_page->FilterFull = a->isChecked();
        Repertorize();
    } else if (a == ACT_SYMPTOM_VIEWRES || a == ACT_SYMPTOM_VIEWDIFF) {
        LayoutResultRows();
    } else if (a == ACT_SYMPTOM_VIEWCHART) {
        showChart(a->isChecked());
    }
}

bool TFrameRepertorize::ChartShown() const
{
    return !m_chartScroll->isHidden();
}

void TFrameRepertorize::showChart(bool show)
{
    m_chartScroll->setVisible(show);
    if (!show)
        return;
    m_chart->Refresh();
    // The first time, grid and chart get half of the side each.
    if (!m_chartSized) {
        const int total = qMax(2 * SplitterMinimum, m_splitResults->width());
        m_splitResults->setSizes({total / 2, total - total / 2});
        m_chartSized = true;
    }
}

void TFrameRepertorize::MirrorToggle(QAction *command)
{
    if (m_mirroring || !m_mirror)
        return;
    // The twin action is found by object name. Its checked state is copied, and its toggle is then
    // run directly.
    QAction *other = m_mirror->findChild<QAction *>(command->objectName());
    if (!other)
        return;
    other->setChecked(command->isChecked());
    // While the mirror runs the toggle, its m_mirroring flag makes any MirrorToggle reached there
    // return at once instead of echoing back.
    m_mirror->m_mirroring = true;
    m_mirror->runToggle(other);
    m_mirror->m_mirroring = false;
}

void TFrameRepertorize::ACT_SYMPTOM_DELExecute()
{
    const int row = m_chosen->CurrentRow();
    if (!m_page->DeleteChosen(row))
        return;
    refreshGrids();
    RefreshChecks();
    // The current row stays, or moves to the new last row. Deleting row 4 of 5 leaves 4 rows, and
    // row 3 becomes current; an emptied grid gets -1.
    m_chosen->SetCurrentRow(qMin(row, m_chosen->RowCount() - 1));
}

void TFrameRepertorize::ACT_SYMPTOM_DEL_ALLExecute()
{
    if (!m_page->DeleteAllChosen())
        return;
    refreshGrids();
    RefreshChecks();
}

void TFrameRepertorize::ACT_SYMPTOM_GOLISTExecute()
{
    const int row = m_chosen->CurrentRow();
    if (row >= 0 && row < m_page->ChosenCount())
        GoToSymptom(m_page->ChosenSymptoms()[static_cast<size_t>(row)].Symptom->Id());
}

void TFrameRepertorize::ACT_SENTTO_PACIENTExecute()
{
    // CurrentRemedy is set when the results menu is prepared. It is prescribed only in mode 1,
    // with a hook set and a name present.
    if (m_page->Mode == 1 && PrescribeRemedy && !m_page->CurrentRemedy.isEmpty())
        PrescribeRemedy(m_page->CurrentRemedy);
}

void TFrameRepertorize::ToggleUsed(int row)
{
    if (m_page->ToggleUsed(row))
        refreshGrids();
}

void TFrameRepertorize::ToggleDiff(int column)
{
    // The differentiation choice changes what is drawn, not the scores, so only the results
    // viewport and the chart redraw.
    if (m_page->ToggleDiff(column)) {
        m_results->viewport()->update();
        m_chart->Refresh();
    }
}

void TFrameRepertorize::SetWeight(int row, int weight)
{
    if (m_page->SetWeight(row, weight))
        Repertorize();
}

void TFrameRepertorize::ToggleEliminate(int row)
{
    if (row < 0 || row >= m_page->ChosenCount())
        return;
    // The mark is flipped from its stored state, and the scores are recomputed if the page accepts
    // the change.
    if (m_page->SetEliminate(row, !m_page->ChosenSymptoms()[static_cast<size_t>(row)].Eliminate))
        Repertorize();
}

QMenu *TFrameRepertorize::PrepareChosenMenu(int row)
{
    if (row < 0 || row >= m_page->ChosenCount())
        return nullptr;
    const TRepertoryPage::Chosen &c = m_page->ChosenSymptoms()[static_cast<size_t>(row)];
    const bool editable = m_page->Mode != 2;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenuChosen"));
    menu->addAction(ACT_SYMPTOM_DEL);
    menu->addSeparator();
    auto *weights = new QActionGroup(menu);
    // One exclusive item per weight from 1 to MaxWeight. Each has its digit as a shortcut, so
    // weight 3 is key 3, and the current weight is checked.
    for (int w = 1; w <= TRepertoryPage::MaxWeight; ++w) {
        QAction *a = menu->addAction(QStringLiteral("Вес ") + QString::number(w));
        a->setObjectName(QStringLiteral("ACT_WEIGHT_") + QString::number(w));
        a->setShortcut(QKeySequence(Qt::Key_0 + w));
        a->setCheckable(true);
        a->setChecked(c.Weight == w);
        a->setEnabled(editable);
        weights->addAction(a);
        connect(a, &QAction::triggered, this, [this, row, w] { SetWeight(row, w); });
    }
    menu->addSeparator();
    QAction *mark = menu->addAction(QStringLiteral("Э - исключающая рубрика"));
    mark->setObjectName(QStringLiteral("ACT_ELIMINATE"));
    mark->setShortcut(QKeySequence(Qt::Key_E));
    mark->setCheckable(true);
    mark->setChecked(c.Eliminate);
    mark->setEnabled(editable);
    connect(mark, &QAction::triggered, this, [this, row] { ToggleEliminate(row); });
    return menu;
}

QMenu *TFrameRepertorize::PrepareResultsMenu(int column)
{
    const TResultTable &t = m_page->Results();
    if (column < 0 || column >= t.RowCount())
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenuRes"));
    QAction *title = menu->addAction(t.RowAt(column).Name);
    title->setEnabled(false);
    menu->addSeparator();
    menu->addAction(ACT_SENTTO_PACIENT);
    menu->addSeparator();
    menu->addAction(ACT_SYMPTOM_COUPLING_DO);
    // Both enable states are set again on each opening, because the hooks and the mode may have
    // changed since the last menu.
    ACT_SYMPTOM_COUPLING_DO->setEnabled(bool(CompareRemedy));
    ACT_SENTTO_PACIENT->setEnabled(m_page->Mode == 1 && bool(PrescribeRemedy));
    QString name = title->text();
    // A leading '&' is dropped, so CurrentRemedy holds the bare remedy name.
    if (name.startsWith(u'&'))
        name.remove(0, 1);
    m_page->CurrentRemedy = name;
    // The hook may add further items, such as book commands, before the menu is shown.
    if (ExtendResultsMenu)
        ExtendResultsMenu(menu);
    return menu;
}
