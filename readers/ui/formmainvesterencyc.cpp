/*
 * Builds the encyclopedia reader's window: a reader panel with search and tree over
 * TEncyclopedia's tree, beside a read-only text view. A change of current node maps the node to an
 * article entry, reads the entry's RTF through the book, converts it with TRtfReader into a fresh
 * QTextDocument and shows it. m_loaded remembers the entry on screen, so moving between nodes of
 * the same entry only scrolls. A top-level node shows its article from the start, and a child node
 * scrolls to the first case-sensitive match of its caption.
 */
#include "formmainvesterencyc.h"

#include "readers/model/encyclopedia.h"
#include "readers/ui/readericons.h"
#include "readers/ui/readerpanel.h"
#include "readers/ui/uppercaseedit.h"

#include "common/model/messages.h"
#include "common/model/rtfreader.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

TFormMainVesterEncyc::TFormMainVesterEncyc(QWidget *parent)
    : QMainWindow(parent)
    , m_book(std::make_unique<TEncyclopedia>())
{
    setObjectName(QStringLiteral("FormMainVesterEncyc"));
    resize(1000, 700);

    m_book->tree().setImages(ReaderIcons::encyclopedia());
    const TReaderPanel leftPanel = MakeReaderPanel(&m_book->tree(), QStringLiteral("Поиск по названию"));
    EPreparationFind1 = leftPanel.findEdit;
    BPreparationFind1 = leftPanel.findNext;
    TreeViewView = leftPanel.tree;

    RichEdit1 = new QTextEdit;
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
    RichEdit1->document()->setDocumentMargin(14);
    // The selection stays visible when the view loses focus.
    QPalette pal = RichEdit1->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    RichEdit1->setPalette(pal);

    POPUP_COPY = new QAction(QStringLiteral("Копировать"), this);
    POPUP_COPY->setObjectName(QStringLiteral("POPUP_COPY"));
    POPUP_COPY->setShortcut(QKeySequence::Copy);
    POPUP_SELECTALL = new QAction(QStringLiteral("Выделить все"), this);
    POPUP_SELECTALL->setObjectName(QStringLiteral("POPUP_SELECTALL"));
    POPUP_SELECTALL->setShortcut(QKeySequence::SelectAll);
    connect(POPUP_COPY, &QAction::triggered, RichEdit1, &QTextEdit::copy);
    connect(POPUP_SELECTALL, &QAction::triggered, RichEdit1, &QTextEdit::selectAll);
    connect(RichEdit1, &QWidget::customContextMenuRequested, this, &TFormMainVesterEncyc::showViewMenu);

    auto *splitter = new QSplitter;
    splitter->addWidget(leftPanel.widget);
    splitter->addWidget(RichEdit1);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({280, 720});
    splitter->setChildrenCollapsible(false);
    setCentralWidget(splitter);

    connect(TreeViewView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFormMainVesterEncyc::TreeViewViewChange);
    connect(EPreparationFind1, &QLineEdit::textChanged, this, &TFormMainVesterEncyc::EPreparationFind1Change);
    connect(BPreparationFind1, &QToolButton::clicked, this, &TFormMainVesterEncyc::BPreparationFind1Click);
}

TFormMainVesterEncyc::~TFormMainVesterEncyc() = default;

void TFormMainVesterEncyc::LoadEntries(const QString &dataPath)
{
    if (!QFileInfo::exists(dataPath))
        return;
    // m_loaded is reset because entry numbers from the new data may match the old one, which would
    // otherwise skip the read.
    m_book->load(dataPath, TEncyclopedia::sectionsPathOf(dataPath));
    m_loaded = -1;
}

void TFormMainVesterEncyc::clearView()
{
    RichEdit1->clear();
    // With m_loaded at -1, the next selection reads its article again even when the entry is the
    // same.
    m_loaded = -1;
}

void TFormMainVesterEncyc::TreeViewViewChange()
{
    const int node = TReaderTree::idOf(TreeViewView->currentIndex());
    if (node < 0 || !m_book->canShowArticles()) {
        clearView();
        return;
    }
    const int entry = m_book->entryOfNode(node);
    if (entry < 0) {
        clearView();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RichEdit1->setUpdatesEnabled(false);
    // The guard turns updates back on and restores the cursor on every return, the error path
    // included.
    auto restore = qScopeGuard([this] {
        RichEdit1->setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
    });
    if (entry != m_loaded) {
        QByteArray rtf;
        QString error;
        // The document is parented to the view, so whether it is kept or discarded it is never
        // left without an owner.
        auto *doc = new QTextDocument(RichEdit1);
        if (!m_book->readArticle(entry, &rtf, &error) || !TRtfReader::read(rtf, doc, &error)) {
            delete doc;
            // The previous article must not stand under the new entry's name.
            clearView();
            ShowError(QString(), error);
            return;
        }
        doc->setDocumentMargin(14);
        RichEdit1->setDocument(doc);  // deletes the previous article, a child of the view too
    }
    // A node with a parent is a section inside an article; a top-level node is the article itself.
    const bool section = m_book->tree().node(node).parent >= 0;
    if (!section) {
        QTextCursor c(RichEdit1->document());
        c.movePosition(QTextCursor::Start);
        RichEdit1->setTextCursor(c);
        RichEdit1->verticalScrollBar()->setValue(0);
    } else {
        const QString caption = m_book->tree().node(node).text;
        const QTextCursor found = caption.isEmpty()
                                      ? QTextCursor()
                                      : RichEdit1->document()->find(caption, 0, QTextDocument::FindCaseSensitively);
        if (!found.isNull()) {
            RichEdit1->setTextCursor(found);
            // The heading goes to the top of the view, not just into it.
            RichEdit1->setUpdatesEnabled(true);
            QScrollBar *bar = RichEdit1->verticalScrollBar();
            // cursorRect is relative to the viewport. Example: a bar value of 300 and a heading
            // top of 250 give 542, which puts the heading 8 pixels below the top edge.
            bar->setValue(bar->value() + RichEdit1->cursorRect(found).top() - 8);
        }
    }
    // Set only after the article was read and shown, because the error path returns before this
    // line.
    m_loaded = entry;
}

void TFormMainVesterEncyc::selectNode(int node)
{
    SelectReaderNode(TreeViewView, m_book->tree(), node);
}

void TFormMainVesterEncyc::EPreparationFind1Change()
{
    const QString typed = EPreparationFind1->text();
    if (m_book->tree().nodeCount() == 0 || typed.isEmpty())
        return;
    selectNode(m_book->findFirst(typed));
}

void TFormMainVesterEncyc::BPreparationFind1Click()
{
    const QString typed = EPreparationFind1->text();
    if (m_book->tree().nodeCount() == 0 || typed.isEmpty())
        return;
    selectNode(m_book->findNext(TReaderTree::idOf(TreeViewView->currentIndex()), typed));
}

void TFormMainVesterEncyc::showViewMenu(const QPoint &pos)
{
    // Both actions are enabled afresh each time the menu opens. The menu lives on the stack, and
    // exec blocks until it closes.
    POPUP_COPY->setEnabled(RichEdit1->textCursor().hasSelection());
    POPUP_SELECTALL->setEnabled(!RichEdit1->document()->isEmpty());
    QMenu menu;
    menu.addAction(POPUP_COPY);
    menu.addAction(POPUP_SELECTALL);
    menu.exec(RichEdit1->viewport()->mapToGlobal(pos));
}
