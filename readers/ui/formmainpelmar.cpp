/*
 * Builds the handbook reader's window from a reader panel (search edit, find-next button and tree
 * over THandbook's tree), a grid of six navigation actions and a web view. Selecting a node writes
 * that node's page text to a file in the page folder, named by the node's depth-first position,
 * and points the browser at it. Every such file is tracked in m_pageFiles and removed when the
 * browser reports a tracked document complete, or on destruction. Each navigation action holds a
 * THandbook member function that maps the selected node to a target node, which SelectReaderNode
 * then selects.
 */
#include "formmainpelmar.h"

#include "readers/model/handbook.h"
#include "readers/ui/readericons.h"
#include "readers/ui/readerpanel.h"
#include "readers/ui/uppercaseedit.h"

#include "common/model/messages.h"
#include "common/model/tempfolder.h"
#include "common/web/customizedwebbrowser.h"
#include "common/model/systemerror.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

TFormMainPelmar::TFormMainPelmar(QWidget *parent)
    : QMainWindow(parent)
    , m_book(std::make_unique<THandbook>())
    , m_pageFolder(TempDirectory())
{
    setObjectName(QStringLiteral("FormMainPelmar"));
    resize(1100, 760);

    m_book->tree().setImages(ReaderIcons::handbook());
    const TReaderPanel leftPanel = MakeReaderPanel(&m_book->tree(), QStringLiteral("Поиск заболевания"));
    auto *left = leftPanel.widget;
    auto *leftLayout = leftPanel.layout;
    EPreparationFind1 = leftPanel.findEdit;
    BPreparationFind1 = leftPanel.findNext;
    TreeViewView = leftPanel.tree;
    TreeViewView->setContextMenuPolicy(Qt::CustomContextMenu);

    // The navigation panel: three columns of two buttons.
    struct Nav
    {
        const char *name;
        const char16_t *caption;
        const char16_t *hint;
        QKeyCombination key;
        // The step gets the selected node id, -1 for none, and returns the node to move to; a
        // negative result means no move.
        int (THandbook::*step)(int) const;
    };
    const Nav navs[6] = {
        {"PREV_LEVEL", u"< Глава", u"Переход на предыдущую главу", Qt::CTRL | Qt::Key_PageUp, &THandbook::previousChapter},
        {"NEXT_LEVEL", u"Глава >", u"Переход на следующую главу", Qt::CTRL | Qt::Key_PageDown, &THandbook::nextChapter},
        {"PREV_ILL", u"< Болезнь", u"Переход на предыдущее заболевание", Qt::CTRL | Qt::Key_Left,
         &THandbook::previousDisease},
        {"NEXT_ILL", u"Болезнь >", u"Переход на следующее заболевание", Qt::CTRL | Qt::Key_Right,
         &THandbook::nextDisease},
        {"PREV_PART", u"< Раздел", u"Переход на предыдущий раздел", Qt::CTRL | Qt::Key_Up, &THandbook::previousPart},
        {"NEXT_PART", u"Раздел >", u"Переход на следующий раздел", Qt::CTRL | Qt::Key_Down, &THandbook::nextPart},
    };
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("PanelNavigation"));
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 4, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    // The title spans all six grid columns, above the three column labels and the six buttons.
    grid->addWidget(new QLabel(QStringLiteral("<b>ПЕРЕХОД:</b>")), 0, 0, 1, 6);
    const char16_t *columns[3] = {u"Глава", u"Болезнь", u"Раздел"};
    auto *treeMenu = new QMenu(this);
    for (int i = 0; i < 6; ++i) {
        auto *a = new QAction(QString::fromUtf16(navs[i].caption), this);
        a->setObjectName(QString::fromLatin1(navs[i].name));
        a->setToolTip(QString::fromUtf16(navs[i].hint));
        a->setStatusTip(QString::fromUtf16(navs[i].hint));
        a->setShortcut(QKeySequence(navs[i].key));
        const auto step = navs[i].step;
        connect(a, &QAction::triggered, this, [this, step] { navigate(step); });
        addAction(a);
        treeMenu->addAction(a);
        // Separators fall after i = 1 and i = 3 only, which splits the menu into three pairs with
        // no trailing separator.
        if (i % 2 == 1 && i < 5)
            treeMenu->addSeparator();
        auto *button = new QToolButton;
        button->setDefaultAction(a);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Example: i = 3 gives column 1. Its button lands in grid row 2, column 3, under the label
        // that i = 2 placed across grid columns 2 and 3.
        const int column = i / 2;
        if (i % 2 == 0) {
            auto *label = new QLabel(QString::fromUtf16(columns[column]));
            label->setAlignment(Qt::AlignCenter);
            grid->addWidget(label, 1, column * 2, 1, 2);
        }
        grid->addWidget(button, 2, column * 2 + i % 2);
    }
    leftLayout->addWidget(panel);
    connect(TreeViewView, &QWidget::customContextMenuRequested, this,
            [this, treeMenu](const QPoint &p) { treeMenu->popup(TreeViewView->viewport()->mapToGlobal(p)); });

    WebBrowser1 = new TCustomizedWebBrowser;
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    connect(WebBrowser1, &TCustomizedWebBrowser::documentComplete, this,
            &TFormMainPelmar::WebBrowser1DocumentComplete);

    auto *splitter = new QSplitter;
    splitter->addWidget(left);
    splitter->addWidget(WebBrowser1);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({320, 780});
    splitter->setChildrenCollapsible(false);
    setCentralWidget(splitter);

    connect(TreeViewView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFormMainPelmar::TreeViewViewChange);
    connect(EPreparationFind1, &QLineEdit::textChanged, this, &TFormMainPelmar::EPreparationFind1Change);
    connect(BPreparationFind1, &QToolButton::clicked, this, &TFormMainPelmar::BPreparationFind1Click);
}

TFormMainPelmar::~TFormMainPelmar()
{
    // Removes the page files whose documents never reported complete.
    for (const QString &f : std::as_const(m_pageFiles))
        QFile::remove(f);
}

void TFormMainPelmar::LoadPages(const QString &path)
{
    // The page is blanked before the existence check, so even a missing file leaves no old page on
    // screen.
    WebBrowser1->navigateBlank();
    if (!QFileInfo::exists(path))
        return;
    m_book->load(path);
}

int TFormMainPelmar::selectedNode() const
{
    return TReaderTree::idOf(TreeViewView->currentIndex());
}

void TFormMainPelmar::TreeViewViewChange()
{
    const int node = selectedNode();
    // A node without a page leaves the previous page showing.
    if (!m_book->hasPage(node))
        return;
    const QString path =
        THandbook::pageFileName(m_pageFolder, m_book->tree().depthFirstPosition(node));
    QFile f(path);
    const QByteArray text = THandbook::pageFileText(m_book->page(node));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size()) {
        // The reason is read before close and remove, which could replace the file's error.
        const QString reason = FileErrorText(f);
        f.close();
        f.remove();
        ShowError(QString(), QStringLiteral("Не удалось записать файл \"") + path + QStringLiteral("\": ") + reason);
        return;
    }
    f.close();
    // The path is tracked before navigation, so the documentComplete for it is recognised. The
    // same node always maps to the same file name, and the set keeps it once.
    m_pageFiles.insert(path);
    WebBrowser1->stop();
    QString error;
    // When navigation fails, the file is removed and untracked here, since no documentComplete
    // will come for it.
    if (!WebBrowser1->navigateFile(path, &error)) {
        ShowError(QString(), error);
        QFile::remove(path);
        m_pageFiles.remove(path);
    }
}

void TFormMainPelmar::WebBrowser1DocumentComplete(const QString &file)
{
    // A page file lives only until its document has loaded. The browser has
    // read every file written before this one too (a page left for another
    // before it loaded), so those go as well.
    if (file.isEmpty() || !m_pageFiles.contains(file))
        return;
    for (const QString &f : std::as_const(m_pageFiles))
        if (QFileInfo::exists(f))
            QFile::remove(f);
    m_pageFiles.clear();
}

void TFormMainPelmar::selectNode(int node)
{
    SelectReaderNode(TreeViewView, m_book->tree(), node);
}

void TFormMainPelmar::navigate(int (THandbook::*step)(int) const)
{
    // Calls the chosen member function on the book with the current node.
    const int target = ((*m_book).*step)(selectedNode());
    if (target < 0)
        return;
    selectNode(target);
    TreeViewView->setFocus();
}

void TFormMainPelmar::EPreparationFind1Change()
{
    const QString typed = EPreparationFind1->text();
    if (m_book->tree().nodeCount() == 0 || typed.isEmpty())
        return;
    // Each change in the typed text selects the first match again, from the start of the tree.
    selectNode(m_book->findFirst(typed));
}

void TFormMainPelmar::BPreparationFind1Click()
{
    const QString typed = EPreparationFind1->text();
    if (m_book->tree().nodeCount() == 0 || typed.isEmpty())
        return;
    // Searches on from the selected node, so repeated clicks move through the matches.
    selectNode(m_book->findNext(selectedNode(), typed));
}
