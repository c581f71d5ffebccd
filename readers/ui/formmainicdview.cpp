/*
 * Builds the classification reader's main window: a tree view over a TReaderTree, and beside it in
 * a splitter a side panel holding a search panel and a launcher panel. Two checkable toolbar
 * actions show or hide those panels. A search fills a TNodeListModel with the node ids the tree
 * finds, and going to a result maps its id back to a tree index and selects it. Copy puts the
 * selected tree node's text on the clipboard. The launcher passes its current row to
 * SiblingPrograms::start with the folder set through setProgramFolder, while an event filter on
 * both views' viewports mirrors the hovered item's text into the status bar.
 */
#include "formmainicdview.h"

#include "readers/model/classification.h"
#include "readers/model/nodelistmodel.h"
#include "readers/model/readertree.h"
#include "readers/model/siblingprograms.h"
#include "readers/ui/readericons.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Rows as narrow as can be, so that each takes the list's width.
class TListWidthDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Reports a width of 1 so that no item's text width sets the row width; only the height comes
    // from the base delegate.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {1, QStyledItemDelegate::sizeHint(option, index).height()};
    }
};

} // namespace

TFormMainIcdview::TFormMainIcdview(QWidget *parent)
    : QMainWindow(parent)
    , m_tree(new TReaderTree(this))
    , m_results(new TNodeListModel(m_tree, this))
{
    setObjectName(QStringLiteral("FormMainIcdview"));
    resize(900, 640);

    // Each action is owned by the window and added to it, so its shortcut acts anywhere in the
    // window unless a narrower context is set later, as it is for ACT_DOGOTO and ACT_DORUN.
    auto makeAction = [this](const char *name, const QString &text) {
        auto *a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        addAction(a);
        return a;
    };
    // Checkable: Ctrl+F toggles the search panel through the toggled handler connected at the end
    // of the constructor.
    ACT_FIND = makeAction("ACT_FIND", QStringLiteral("Поиск в МКБ"));
    ACT_FIND->setCheckable(true);
    ACT_FIND->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    ACT_FIND->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    ACT_RUN = makeAction("ACT_RUN", QStringLiteral("Перейти к справочнику"));
    ACT_RUN->setCheckable(true);
    ACT_RUN->setIcon(style()->standardIcon(QStyle::SP_DirLinkIcon));
    ACT_DOFIND = makeAction("ACT_DOFIND", QStringLiteral("Найти"));
    ACT_DOFIND->setToolTip(QStringLiteral("Найти"));
    ACT_DOGOTO = makeAction("ACT_DOGOTO", QStringLiteral("Перейти"));
    ACT_DOGOTO->setToolTip(QStringLiteral("Перейти к найденному в дереве"));
    ACT_DOGOTO->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    ACT_DOCOPY = makeAction("ACT_DOCOPY", QStringLiteral("Скопировать"));
    ACT_DOCOPY->setIcon(ReaderIcons::copy());
    ACT_DORUN = makeAction("ACT_DORUN", QStringLiteral("Перейти"));
    ACT_DORUN->setToolTip(QStringLiteral("Запустить выбранный справочник"));
    ACT_DORUN->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));

    auto *toolBar = addToolBar(QStringLiteral("Команды"));
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setMovable(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->addAction(ACT_FIND);
    toolBar->addAction(ACT_RUN);
    toolBar->addSeparator();
    toolBar->addAction(ACT_DOCOPY);

    // The tree.
    TreeView1 = new QTreeView;
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setModel(m_tree);
    TreeView1->setHeaderHidden(true);
    TreeView1->setUniformRowHeights(true);
    TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse tracking makes the viewport send MouseMove without a pressed button; the filter
    // installed next turns those moves into status bar text.
    TreeView1->viewport()->setMouseTracking(true);
    TreeView1->viewport()->installEventFilter(this);
    // Long titles are cut at the window's edge; the status bar shows them whole.
    TreeView1->setTextElideMode(Qt::ElideRight);
    auto *treeMenu = new QMenu(this);
    // This item and copyShortcut both run ACT_DOCOPYExecute. copyShortcut has a WidgetShortcut
    // context, so the Copy key copies a node only while the tree has focus.
    auto *copyItem = treeMenu->addAction(QStringLiteral("Скопировать"), this, &TFormMainIcdview::ACT_DOCOPYExecute);
    copyItem->setShortcut(QKeySequence::Copy);
    auto *copyShortcut = new QAction(TreeView1);
    copyShortcut->setShortcut(QKeySequence::Copy);
    copyShortcut->setShortcutContext(Qt::WidgetShortcut);
    connect(copyShortcut, &QAction::triggered, this, &TFormMainIcdview::ACT_DOCOPYExecute);
    TreeView1->addAction(copyShortcut);
    // The request position is in viewport coordinates, which is why the viewport, not the view,
    // maps it to the screen.
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            [this, treeMenu](const QPoint &p) { treeMenu->popup(TreeView1->viewport()->mapToGlobal(p)); });

    // The search panel.
    PanelFind = new QWidget;
    PanelFind->setObjectName(QStringLiteral("PanelFind"));
    auto *findLayout = new QVBoxLayout(PanelFind);
    findLayout->setContentsMargins(0, 0, 0, 0);
    auto *findTitle = new QLabel(QStringLiteral("<b>Поиск в МКБ</b>"));
    auto *findRow = new QHBoxLayout;
    EFind = new QLineEdit;
    EFind->setObjectName(QStringLiteral("EFind"));
    EFind->setPlaceholderText(QStringLiteral("Часть названия или кода"));
    EFind->setClearButtonEnabled(true);
    auto *findButton = new QToolButton;
    // The button takes the action's text, icon and tooltip, and clicking it triggers ACT_DOFIND.
    findButton->setDefaultAction(ACT_DOFIND);
    findRow->addWidget(EFind, 1);
    findRow->addWidget(findButton);
    ListView1 = new QListView;
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setModel(m_results);
    // Every row as wide as the list, whatever the first result of a search:
    // long titles are cut with "..." at the list's edge after every search
    // (the status bar shows them whole), and the list never scrolls sideways.
    ListView1->setItemDelegate(new TListWidthDelegate(ListView1));
    ListView1->setUniformItemSizes(true);
    ListView1->setTextElideMode(Qt::ElideRight);
    ListView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListView1->setResizeMode(QListView::Adjust);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    ListView1->viewport()->setMouseTracking(true);
    ListView1->viewport()->installEventFilter(this);
    // Enter on the list goes to the result, as the menu item says.
    ACT_DOGOTO->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    ACT_DOGOTO->setShortcutContext(Qt::WidgetShortcut);
    ListView1->addAction(ACT_DOGOTO);
    auto *listMenu = new QMenu(this);
    listMenu->setObjectName(QStringLiteral("PopupMenuResults"));
    listMenu->addAction(ACT_DOGOTO);
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this, listMenu](const QPoint &p) { listMenu->popup(ListView1->viewport()->mapToGlobal(p)); });
    auto *gotoButton = new QToolButton;
    gotoButton->setObjectName(QStringLiteral("BGoto"));
    gotoButton->setDefaultAction(ACT_DOGOTO);
    gotoButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto *gotoRow = new QHBoxLayout;
    gotoRow->addStretch(1);
    gotoRow->addWidget(gotoButton);
    findLayout->addWidget(findTitle);
    findLayout->addLayout(findRow);
    findLayout->addWidget(ListView1, 1);
    findLayout->addLayout(gotoRow);

    // The launcher panel.
    PanelRun = new QWidget;
    PanelRun->setObjectName(QStringLiteral("PanelRun"));
    auto *runLayout = new QVBoxLayout(PanelRun);
    runLayout->setContentsMargins(0, 0, 0, 0);
    ListViewRun = new QListWidget;
    ListViewRun->setObjectName(QStringLiteral("ListViewRun"));
    for (int i = 0; i < SiblingPrograms::Count; ++i)
        ListViewRun->addItem(SiblingPrograms::caption(i));
    // Exactly as high as its three rows: the panel has no gaps to spread.
    ListViewRun->setFixedHeight(ListViewRun->sizeHintForRow(0) * SiblingPrograms::Count
                                + 2 * ListViewRun->frameWidth() + 4);
    ListViewRun->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The same keys as ACT_DOGOTO, but bound to ListViewRun's focus, so the two never compete.
    ACT_DORUN->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    ACT_DORUN->setShortcutContext(Qt::WidgetShortcut);
    ListViewRun->addAction(ACT_DORUN);
    auto *runHint = new QLabel(QStringLiteral("Чтобы запустить справочник, щелкните два раза левой кнопкой мышки."));
    runHint->setWordWrap(true);
    runHint->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *runButton = new QToolButton;
    runButton->setObjectName(QStringLiteral("BRun"));
    runButton->setDefaultAction(ACT_DORUN);
    runButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto *runRow = new QHBoxLayout;
    runRow->addWidget(runHint, 1);
    runRow->addWidget(runButton, 0, Qt::AlignTop);
    runLayout->addWidget(new QLabel(QStringLiteral("<b>Справочники</b>")));
    runLayout->addWidget(ListViewRun);
    runLayout->addLayout(runRow);
    PanelRun->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The search panel takes the height; alone, the launcher stays at the top.
    PanelSide = new QWidget;
    auto *sideLayout = new QVBoxLayout(PanelSide);
    sideLayout->setContentsMargins(6, 0, 0, 0);
    sideLayout->addWidget(PanelFind, 1);
    sideLayout->addWidget(PanelRun);
    // updateSidePanel shows this expanding blank only while PanelFind is hidden. It then takes the
    // spare height below PanelRun, whose vertical policy is Fixed.
    m_sideStretch = new QWidget;
    m_sideStretch->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    sideLayout->addWidget(m_sideStretch, 1);

    auto *splitter = new QSplitter;
    splitter->addWidget(TreeView1);
    splitter->addWidget(PanelSide);
    // Extra width is shared 3 to 2 between the tree and the side panel, and neither can be dragged
    // down to nothing.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setChildrenCollapsible(false);
    setCentralWidget(splitter);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));

    // Both panels start hidden, and only then can updateSidePanel hide the whole side panel; the
    // unchecked actions match that state.
    PanelFind->hide();
    PanelRun->hide();
    updateSidePanel();

    // Each toggle shows or hides one panel and then recomputes the side panel, so the side panel
    // disappears once both panels are off.
    connect(ACT_FIND, &QAction::toggled, this, [this](bool on) {
        PanelFind->setVisible(on);
        updateSidePanel();
        if (on)
            EFind->setFocus();
    });
    connect(ACT_RUN, &QAction::toggled, this, [this](bool on) {
        PanelRun->setVisible(on);
        updateSidePanel();
    });
    connect(ACT_DOFIND, &QAction::triggered, this, &TFormMainIcdview::ACT_DOFINDExecute);
    connect(EFind, &QLineEdit::returnPressed, this, &TFormMainIcdview::ACT_DOFINDExecute);
    connect(ACT_DOGOTO, &QAction::triggered, this, &TFormMainIcdview::ACT_DOGOTOExecute);
    // The double-clicked index is not passed on: ACT_DOGOTOExecute reads ListView1's current
    // index, which the click has already set.
    connect(ListView1, &QAbstractItemView::doubleClicked, this, &TFormMainIcdview::ACT_DOGOTOExecute);
    connect(ACT_DOCOPY, &QAction::triggered, this, &TFormMainIcdview::ACT_DOCOPYExecute);
    connect(ACT_DORUN, &QAction::triggered, this, &TFormMainIcdview::ACT_DORUNExecute);
    connect(ListViewRun, &QListWidget::itemDoubleClicked, this, &TFormMainIcdview::ACT_DORUNExecute);
}

TFormMainIcdview::~TFormMainIcdview() = default;

// A missing file leaves the tree as it was, with no message. The leading :: reaches the free
// function, which this member of the same name would otherwise hide.
void TFormMainIcdview::LoadClassification(const QString &path)
{
    if (!QFileInfo::exists(path))
        return;
    ::LoadClassification(*m_tree, path);
}

void TFormMainIcdview::updateSidePanel()
{
    // isHidden reads each panel's own hidden flag, so the result is right even before the window
    // is shown, when isVisible is false for every child.
    PanelSide->setVisible(!PanelFind->isHidden() || !PanelRun->isHidden());
    m_sideStretch->setVisible(PanelFind->isHidden());
}

// An empty search only moves focus to the edit and leaves the previous results and status text in
// place. Otherwise the wait cursor covers the tree search, and the status bar shows the result
// count.
void TFormMainIcdview::ACT_DOFINDExecute()
{
    const QString text = EFind->text();
    if (text.isEmpty()) {
        EFind->setFocus();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_results->setNodes(m_tree->findContaining(text));
    QApplication::restoreOverrideCursor();
    statusBar()->showMessage(QStringLiteral("Найдено: ") + QString::number(m_results->rowCount()));
}

void TFormMainIcdview::ACT_DOGOTOExecute()
{
    // An invalid current index gives row -1. A negative node id from the model stops here, before
    // any tree index is built.
    const int node = m_results->nodeAt(ListView1->currentIndex().row());
    if (node < 0)
        return;
    const QModelIndex index = m_tree->indexOf(node);
    TreeView1->setCurrentIndex(index);
    TreeView1->scrollTo(index, QAbstractItemView::PositionAtCenter);
    // scrollTo may have shifted the tree sideways to reach a deep node; resetting the horizontal
    // bar keeps the start of each title in view. Focus then moves to the tree so that Copy and the
    // arrow keys act on it.
    TreeView1->horizontalScrollBar()->setValue(0);
    TreeView1->setFocus();
}

void TFormMainIcdview::ACT_DOCOPYExecute()
{
    const QModelIndex index = TreeView1->currentIndex();
    // The current index can exist without being selected. Copying only when it is selected keeps
    // Copy from taking text the user cannot see marked.
    if (!index.isValid() || !TreeView1->selectionModel()->isSelected(index))
        return;
    QGuiApplication::clipboard()->setText(m_tree->node(TReaderTree::idOf(index)).text);
}

void TFormMainIcdview::ACT_DORUNExecute()
{
    const QModelIndex index = ListViewRun->currentIndex();
    // With no current row, -1 goes to start, which starts nothing. The result is ignored, so a
    // missing program gives no message.
    SiblingPrograms::start(m_programFolder, index.isValid() ? index.row() : -1);
}

// The filter only reads events and always passes them on to QMainWindow, so both views still get
// every mouse move. A Leave, or a move over empty space, leaves the text empty and clears the
// status bar.
bool TFormMainIcdview::eventFilter(QObject *watched, QEvent *event)
{
    // The text under the mouse goes to the status bar, so long titles can be read in full.
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Leave) {
        QAbstractItemView *view = nullptr;
        if (watched == TreeView1->viewport())
            view = TreeView1;
        else if (watched == ListView1->viewport())
            view = ListView1;
        if (view) {
            QString text;
            if (event->type() == QEvent::MouseMove)
                text = view->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()).data().toString();
            if (text.isEmpty())
                statusBar()->clearMessage();
            else
                statusBar()->showMessage(text);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
