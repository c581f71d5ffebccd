/*
 * Shows one materia-medica book in a main window. The entry list on the left loads an article into
 * the main view, its sub-sections scroll the shown views, and a history of shown entries drives
 * back and forward. OpenModule resets all per-book state, fills the list, picks the entry for the
 * passed remedy or else the first one, and then starts a background word index; a search made
 * before the index is ready waits in m_pendingQuery until it lands. The "other books" menu opens
 * each installed module in turn to find the same remedy and shows the chosen one in a second view
 * beside the main one. The font scale is kept in the data folder's ini file and applied to each
 * article as it loads.
 */
#include "formmatmedix.h"

#include "repertory/model/couplingmodel.h"

#include "common/model/cp1251.h"
#include "common/model/datamodules.h"
#include "common/model/inifile.h"
#include "common/ui/filedialogs.h"
#include "common/model/messages.h"
#include "common/model/rtfreader.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The section and key of the font scale percent in the ini file of the data folder: SetDataDir
// reads it and SetFontScale writes it.
const QString IniSection = QStringLiteral("MATMEDIX");
const QString IniScale = QStringLiteral("FONTSCALE");

// Hits listed at most; the count says how many there are.
constexpr int MaxListedHits = 100;

// The correspondence files of the two repertories.
const char16_t *const CorrespondenceFiles[2] = {u"preparations_cor.ini", u"preparations_cor_t.ini"};

// The save dialog that PdfFileDialog holds unless replaced; SaveAsPdfClick stops when it returns
// an empty path, and otherwise appends ".pdf" itself if the suffix is missing.
QString defaultPdfDialog(QWidget *parent, const QString &start)
{
    TFileRequest request;
    request.caption = QStringLiteral("Сохранить в PDF");
    request.start = start;
    request.filter = QStringLiteral("Документ PDF (*.pdf)");
    request.defaultSuffix = QStringLiteral("pdf");
    request.save = true;
    return AskFileName(parent, request);
}

} // namespace

// One background index build, owned by m_job. Resetting or replacing m_job runs the destructor,
// which is the only way a build is cancelled or dropped.
struct TFormMatMedix::IndexJob
{
    // A build no longer wanted (another module opened, the window closed)
    // stops at its next article.
    ~IndexJob()
    {
        cancel->store(true);
        // Cutting every connection first means the finished handler of a dropped job never hands
        // its index to the book.
        watcher->disconnect();
        // It may be the one signalling right now.
        watcher->deleteLater();
    }
    // Shared with the worker lambda, so the flag the worker polls stays alive after this job is
    // destroyed.
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    // Created without a parent; the destructor is what releases it, through deleteLater.
    QFutureWatcher<std::shared_ptr<const TBookWordIndex>> *watcher =
        new QFutureWatcher<std::shared_ptr<const TBookWordIndex>>;
};

// One function object for every window; assigning through the returned reference changes the
// dialog used by every later save.
std::function<QString(QWidget *, const QString &)> &TFormMatMedix::PdfFileDialog()
{
    static std::function<QString(QWidget *, const QString &)> f = defaultPdfDialog;
    return f;
}

// The widgets are built before updateHistoryActions, which sets the actions' enabled state from
// the empty history and the current entry.
TFormMatMedix::TFormMatMedix(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormMatMedix"));
    buildWindow();
    resize(1000, 700);
    updateHistoryActions();
}

TFormMatMedix::~TFormMatMedix() = default;

// Builds the toolbar, the left tabs (entries with sub-sections, and the word search) and the right
// splitter of the two article views.
void TFormMatMedix::buildWindow()
{
    auto *bar = addToolBar(QStringLiteral("Команды"));
    bar->setObjectName(QStringLiteral("ToolBarCommand"));
    bar->setMovable(false);
    ACT_BACK = bar->addAction(QStringLiteral("Назад"), this, &TFormMatMedix::GoBack);
    ACT_BACK->setObjectName(QStringLiteral("ACT_BACK"));
    ACT_BACK->setShortcut(QKeySequence::Back);
    ACT_FORWARD = bar->addAction(QStringLiteral("Вперёд"), this, &TFormMatMedix::GoForward);
    ACT_FORWARD->setObjectName(QStringLiteral("ACT_FORWARD"));
    ACT_FORWARD->setShortcut(QKeySequence::Forward);
    bar->addSeparator();
    TOOL_OTHER_BOOKS = new QToolButton(bar);
    TOOL_OTHER_BOOKS->setObjectName(QStringLiteral("TOOL_OTHER_BOOKS"));
    TOOL_OTHER_BOOKS->setText(QStringLiteral("В других книгах"));
    TOOL_OTHER_BOOKS->setToolTip(QStringLiteral("Этот препарат в других установленных книгах"));
    m_otherMenu = new QMenu(TOOL_OTHER_BOOKS);
    // The menu is filled each time it is about to open, because OtherBooks opens every installed
    // module to build it.
    connect(m_otherMenu, &QMenu::aboutToShow, this, &TFormMatMedix::fillOtherBooksMenu);
    TOOL_OTHER_BOOKS->setMenu(m_otherMenu);
    TOOL_OTHER_BOOKS->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(TOOL_OTHER_BOOKS);
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral(" Шрифт: "), bar));
    SpinFontScale = new QSpinBox(bar);
    SpinFontScale->setObjectName(QStringLiteral("SpinFontScale"));
    SpinFontScale->setRange(MinScale, MaxScale);
    SpinFontScale->setSingleStep(10);
    SpinFontScale->setSuffix(QStringLiteral(" %"));
    // Shows whatever m_scale holds at construction; SetDataDir later puts the saved value in with
    // the signal blocked.
    SpinFontScale->setValue(m_scale);
    SpinFontScale->setToolTip(QStringLiteral("Размер шрифта статьи"));
    connect(SpinFontScale, &QSpinBox::valueChanged, this, &TFormMatMedix::SetFontScale);
    bar->addWidget(SpinFontScale);
    bar->addSeparator();
    ACT_PRINT = bar->addAction(QStringLiteral("Печать"), this, &TFormMatMedix::PrintArticle);
    ACT_PRINT->setObjectName(QStringLiteral("ACT_PRINT"));
    ACT_PRINT->setShortcut(QKeySequence::Print);
    ACT_PDF = bar->addAction(QStringLiteral("Сохранить в PDF"), this, &TFormMatMedix::SaveAsPdfClick);
    ACT_PDF->setObjectName(QStringLiteral("ACT_PDF"));

    // Left: the entries with their find field and sub-sections; the word search.
    TabsLeft = new QTabWidget;
    auto *entries = new QWidget;
    auto *el = new QVBoxLayout(entries);
    el->setContentsMargins(2, 2, 2, 2);
    auto *findRow = new QHBoxLayout;
    EPreparationFind = new QLineEdit;
    EPreparationFind->setObjectName(QStringLiteral("EPreparationFind"));
    EPreparationFind->setPlaceholderText(QStringLiteral("Поиск по началу названия"));
    EPreparationFind->setToolTip(QStringLiteral("Поиск раздела по названию. Введите первые буквы названия"));
    // textEdited fires only on the practitioner's typing, so setting the text from code does not
    // jump to an entry.
    connect(EPreparationFind, &QLineEdit::textEdited, this, &TFormMatMedix::FindTyped);
    connect(EPreparationFind, &QLineEdit::returnPressed, this, &TFormMatMedix::FindNext);
    BFindNext = new QPushButton(QStringLiteral("Найти далее"));
    BFindNext->setObjectName(QStringLiteral("BFindNext"));
    connect(BFindNext, &QPushButton::clicked, this, &TFormMatMedix::FindNext);
    findRow->addWidget(EPreparationFind);
    findRow->addWidget(BFindNext);
    el->addLayout(findRow);
    ListBoxPreps = new QListWidget;
    ListBoxPreps->setObjectName(QStringLiteral("ListBoxPreps"));
    ListBoxPreps->setToolTip(QStringLiteral("Список препаратов/разделов"));
    // m_filling is set while OpenModule and ShowEntry change the list from code, so those changes
    // do not reload an article; the m_current test skips reloading the entry already shown.
    connect(ListBoxPreps, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling && row >= 0 && row != m_current)
            ShowEntry(row);
    });
    el->addWidget(ListBoxPreps, 2);
    el->addWidget(new QLabel(QStringLiteral("Подразделы:")));
    ListBoxSections = new QListWidget;
    ListBoxSections->setObjectName(QStringLiteral("ListBoxSections"));
    ListBoxSections->setToolTip(QStringLiteral("Список подразделов"));
    // Clearing and refilling the list in ShowEntry happens under m_filling, so only the
    // practitioner's picks scroll the views.
    connect(ListBoxSections, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling)
            ShowSubSection(row);
    });
    el->addWidget(ListBoxSections, 1);
    TabsLeft->addTab(entries, QStringLiteral("Статьи"));

    auto *words = new QWidget;
    auto *wl = new QVBoxLayout(words);
    wl->setContentsMargins(2, 2, 2, 2);
    EWordQuery = new QLineEdit;
    EWordQuery->setObjectName(QStringLiteral("EWordQuery"));
    EWordQuery->setPlaceholderText(QStringLiteral("Слова, \"фраза\", -исключить"));
    EWordQuery->setToolTip(QStringLiteral(
        "Поиск по словам всех статей: слова через пробел, фраза в кавычках, \"-\" перед словом исключает его"));
    auto *bSearch = new QPushButton(QStringLiteral("Искать"));
    bSearch->setObjectName(QStringLiteral("BSearchWords"));
    // Enter in the field and the button both search the field's current text.
    auto run = [this] { SearchWords(EWordQuery->text()); };
    connect(EWordQuery, &QLineEdit::returnPressed, this, run);
    connect(bSearch, &QPushButton::clicked, this, run);
    auto *qRow = new QHBoxLayout;
    qRow->addWidget(EWordQuery);
    qRow->addWidget(bSearch);
    wl->addLayout(qRow);
    LabelHits = new QLabel;
    LabelHits->setObjectName(QStringLiteral("LabelHits"));
    LabelHits->setWordWrap(true);
    wl->addWidget(LabelHits);
    ListHits = new QTextBrowser;
    ListHits->setObjectName(QStringLiteral("ListHits"));
    // Clicks on the "entry:N" links that showHits writes reach hitClicked instead of navigating
    // the browser.
    ListHits->setOpenLinks(false);
    connect(ListHits, &QTextBrowser::anchorClicked, this, &TFormMatMedix::hitClicked);
    wl->addWidget(ListHits, 1);
    TabsLeft->addTab(words, QStringLiteral("По словам"));

    // Right: the article, and the same remedy in another book beside it.
    RichEdit1 = new QTextBrowser;
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    // Links inside an article are not followed.
    RichEdit1->setOpenLinks(false);
    // Scaling the fonts edits the document; nobody undoes that.
    RichEdit1->setUndoRedoEnabled(false);
    PanelSecond = new QWidget;
    PanelSecond->setObjectName(QStringLiteral("PanelSecond"));
    auto *sl = new QVBoxLayout(PanelSecond);
    sl->setContentsMargins(0, 0, 0, 0);
    auto *sRow = new QHBoxLayout;
    LabelSecond = new QLabel;
    LabelSecond->setObjectName(QStringLiteral("LabelSecond"));
    auto *bClose = new QPushButton(QStringLiteral("Закрыть"));
    bClose->setObjectName(QStringLiteral("BCloseSecond"));
    bClose->setToolTip(QStringLiteral("Закрыть окошко"));
    connect(bClose, &QPushButton::clicked, this, &TFormMatMedix::CloseSecondView);
    sRow->addWidget(LabelSecond, 1);
    sRow->addWidget(bClose);
    sl->addLayout(sRow);
    RichEdit2 = new QTextBrowser;
    RichEdit2->setObjectName(QStringLiteral("RichEdit2"));
    RichEdit2->setOpenLinks(false);
    RichEdit2->setUndoRedoEnabled(false);
    sl->addWidget(RichEdit2, 1);
    // Stays hidden until OpenInSecondView fills it; CloseSecondView hides it again.
    PanelSecond->hide();

    // Holds the two article views; OpenInSecondView splits its width when the second panel comes
    // back with no width.
    m_views = new QSplitter(Qt::Horizontal);
    m_views->addWidget(RichEdit1);
    m_views->addWidget(PanelSecond);
    auto *main = new QSplitter(Qt::Horizontal);
    main->addWidget(TabsLeft);
    main->addWidget(m_views);
    // The left tabs take one part of the width and the views three.
    main->setStretchFactor(0, 1);
    main->setStretchFactor(1, 3);
    setCentralWidget(main);
}

// Sets the data folder and the saved scale. A missing or non-numeric value gives DefaultScale, and
// a number outside MinScale..MaxScale is clamped. m_scale is set before the spin box, whose signal
// is blocked, so no SetFontScale runs from here; an article already shown is not rescaled.
void TFormMatMedix::SetDataDir(const QString &dir)
{
    m_dataDir = dir;
    bool ok = false;
    const int scale = IniReadText(QDir(dir).filePath(IniFileName()), IniSection, IniScale, QString()).toInt(&ok);
    m_scale = ok ? qBound(MinScale, scale, MaxScale) : DefaultScale;
    const QSignalBlocker block(SpinFontScale);
    SpinFontScale->setValue(m_scale);
}

bool TFormMatMedix::matches(const QString &remedy, const QString &bookName)
{
    // The flag is set before reading, so the tables are read once only, from the m_dataDir of the
    // first call; a missing or unreadable file is never retried.
    if (!m_tablesLoaded) {
        m_tablesLoaded = true;
        for (int i = 0; i < 2; ++i) {
            // The correspondences only: the remedy and class lists are not needed here.
            QFile f(QDir(m_dataDir).filePath(QString::fromUtf16(CorrespondenceFiles[i])));
            // A file that fails to open, or is 64 MiB or larger, is passed on as empty bytes.
            const QByteArray bytes = f.open(QIODevice::ReadOnly) && f.size() < (64 << 20) ? f.readAll() : QByteArray();
            m_tables[i].LoadRemedyTexts({}, bytes, {});
        }
    }
    // A remedy matches a book's entry name when either repertory's correspondences say it does.
    return m_tables[0].RemedyMatchesBookName(remedy, bookName) || m_tables[1].RemedyMatchesBookName(remedy, bookName);
}

// Arguments that do not parse show the usage text and open nothing.
void TFormMatMedix::OpenFromArguments(const QStringList &args)
{
    const TMatMedixArgs a = TMatMedixArgs::Parse(args);
    if (!a.Valid) {
        ShowError(QString(), TMatMedixArgs::UsageText());
        return;
    }
    OpenModule(a.Title, a.BookPath, a.Remedy);
}

// Opens a book and shows its first relevant entry. The order matters: the second view is closed
// and m_job is reset, which cancels any index build for the previous book, before the per-book
// state is cleared. startIndex runs last, so the index is built for the book just opened.
void TFormMatMedix::OpenModule(const QString &title, const QString &path, const QString &remedy)
{
    CloseSecondView();
    m_job.reset();
    m_title = title;
    m_remedy = remedy;
    m_current = -1;
    m_history.clear();
    m_historyPos = -1;
    m_hits.clear();
    m_pendingQuery.clear();
    ListHits->clear();
    LabelHits->clear();
    RichEdit1->clear();
    // The list clears run under m_filling, so their row-change signals do not call ShowEntry.
    m_filling = true;
    ListBoxPreps->clear();
    ListBoxSections->clear();
    m_filling = false;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool opened = m_book.Open(path, &error);
    QApplication::restoreOverrideCursor();
    // On failure the caption and actions are brought up to date for the empty state before the
    // error box appears.
    if (!opened) {
        updateCaption();
        updateHistoryActions();
        ShowError(QString(), TMateriaBook::MissingText(title, path));
        return;
    }
    m_filling = true;
    ListBoxPreps->addItems(m_book.EntryNames());
    m_filling = false;
    // With a remedy the correspondence-aware FindRemedy picks the entry; if it finds none, or no
    // remedy was given, a book with entries opens at entry 0, and an empty book shows no article.
    int entry = remedy.isEmpty()
                    ? -1
                    : m_book.FindRemedy(remedy, [this](const QString &r, const QString &n) { return matches(r, n); });
    if (entry < 0 && m_book.EntryCount() > 0)
        entry = 0;
    if (entry >= 0)
        ShowEntry(entry);
    updateCaption();
    updateHistoryActions();
    startIndex();
}

// Sets the caption to the module title alone when the entry name is empty, else to "title -
// entry".
void TFormMatMedix::updateCaption()
{
    const QString entry = m_book.EntryName(m_current);
    setWindowTitle(entry.isEmpty() ? m_title : m_title + QStringLiteral(" - ") + entry);
}

// Print, PDF and other books all need an article shown, that is m_current of 0 or more.
void TFormMatMedix::updateHistoryActions()
{
    ACT_BACK->setEnabled(CanGoBack());
    ACT_FORWARD->setEnabled(CanGoForward());
    const bool article = m_current >= 0;
    ACT_PRINT->setEnabled(article);
    ACT_PDF->setEnabled(article);
    TOOL_OTHER_BOOKS->setEnabled(article);
}

QTextEdit *TFormMatMedix::MainView() const
{
    return RichEdit1;
}

QTextEdit *TFormMatMedix::SecondView() const
{
    return RichEdit2;
}

bool TFormMatMedix::SecondViewShown() const
{
    return !PanelSecond->isHidden();
}

// Scales every character run to m_scale percent of its own original size. The original is stored
// in the run's UserProperty the first time, so changes never compound: a 12 pt run goes to 18 pt
// at 150 %, and back to 12 pt at 100 %. A run with no size of its own counts as the document's
// default size, or 10 if that is not positive.
void TFormMatMedix::scaleFonts(QTextEdit *view)
{
    QTextDocument *doc = view->document();
    const qreal base = doc->defaultFont().pointSizeF() > 0 ? doc->defaultFont().pointSizeF() : 10;
    const qreal factor = m_scale / 100.0;
    // The runs are listed first: changing a run's format may merge it with
    // its neighbours under a running iterator.
    struct Run
    {
        int position, length;
        QTextCharFormat format;
    };
    QList<Run> runs;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (const QTextFragment f = it.fragment(); f.isValid())
                runs.append({f.position(), f.length(), f.charFormat()});
    QTextCursor c(doc);
    c.beginEditBlock();
    // Every run keeps its own size relative to the others.
    for (Run &r : runs) {
        // Holds the run's size before any scaling, so the run keeps its own place among the sizes
        // at every scale.
        QVariant original = r.format.property(QTextFormat::UserProperty);
        if (!original.isValid()) {
            original = r.format.fontPointSize() > 0 ? r.format.fontPointSize() : base;
            r.format.setProperty(QTextFormat::UserProperty, original);
        }
        r.format.setFontPointSize(original.toReal() * factor);
        // The cursor spans exactly the run and replaces its format; the text and its positions do
        // not change, so the listed positions stay valid.
        c.setPosition(r.position);
        c.setPosition(r.position + r.length, QTextCursor::KeepAnchor);
        c.setCharFormat(r.format);
    }
    c.endEditBlock();
}

// Loads an entry's article into the view's document. On failure the view shows the error, or the
// generic not-RTF text when the error is empty, and false is returned. A fresh article has its
// original sizes, so scaling is needed only when the scale is not the default. The cursor goes to
// the start so the view opens at the top.
bool TFormMatMedix::loadArticle(const TMateriaBook &book, int entry, QTextEdit *view)
{
    QString error;
    QTextDocument *doc = view->document();
    if (!book.ArticleDocument(entry, doc, &error)) {
        view->setPlainText(error.isEmpty() ? TRtfReader::notRtfText() : error);
        return false;
    }
    if (m_scale != DefaultScale)
        scaleFonts(view);
    doc->setDocumentMargin(8);
    view->moveCursor(QTextCursor::Start);
    return true;
}

// Shows an entry in the main view, selects it in the list, lists its sub-sections and records it
// in the history; an index outside the book is ignored.
void TFormMatMedix::ShowEntry(int entry)
{
    if (entry < 0 || entry >= m_book.EntryCount())
        return;
    m_current = entry;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    loadArticle(m_book, entry, RichEdit1);
    QApplication::restoreOverrideCursor();
    m_filling = true;
    ListBoxPreps->setCurrentRow(entry);
    ListBoxSections->clear();
    ListBoxSections->addItems(m_book.SubSections(entry));
    m_filling = false;
    // A new entry cuts off what lay ahead.
    if (m_historyPos < 0 || m_history[m_historyPos] != entry) {
        m_history.resize(m_historyPos + 1);
        m_history.append(entry);
        m_historyPos = int(m_history.size()) - 1;
    }
    updateCaption();
    updateHistoryActions();
}

// The position moves before ShowEntry, so ShowEntry finds the same entry there and keeps the
// entries ahead for GoForward.
void TFormMatMedix::GoBack()
{
    if (!CanGoBack())
        return;
    --m_historyPos;
    ShowEntry(m_history[m_historyPos]);
}

void TFormMatMedix::GoForward()
{
    if (!CanGoForward())
        return;
    ++m_historyPos;
    ShowEntry(m_history[m_historyPos]);
}

// Scrolls the main view, and the second view when shown, to the first case-sensitive occurrence of
// the sub-section name, searching from the start of each document. A view where the name is absent
// keeps its place and loses its selection.
void TFormMatMedix::ShowSubSection(int row)
{
    if (row < 0 || row >= ListBoxSections->count())
        return;
    const QString name = ListBoxSections->item(row)->text();
    for (QTextEdit *view : {static_cast<QTextEdit *>(RichEdit1), static_cast<QTextEdit *>(RichEdit2)}) {
        if (view == RichEdit2 && !SecondViewShown())
            continue;
        const QTextCursor found = view->document()->find(name, 0, QTextDocument::FindCaseSensitively);
        if (found.isNull()) {
            QTextCursor c = view->textCursor();
            c.clearSelection();
            view->setTextCursor(c);
            continue;
        }
        view->setTextCursor(found);
        // The sub-section's heading goes to the top of the view.
        QScrollBar *bar = view->verticalScrollBar();
        // cursorRect is relative to the viewport, so adding its top to the scroll value puts the
        // heading 4 pixels below the top edge.
        bar->setValue(bar->value() + view->cursorRect(found).top() - 4);
    }
}

// Runs on every edit: the first entry FindEntry gives for the typed beginning is shown, and no
// match leaves the current article.
void TFormMatMedix::FindTyped()
{
    const int entry = m_book.FindEntry(EPreparationFind->text());
    if (entry >= 0)
        ShowEntry(entry);
}

// Searches after the current entry, from 5 when entry 4 is shown, or from 0 with no article. A
// miss beeps only when something was typed.
void TFormMatMedix::FindNext()
{
    const int from = m_current < 0 ? 0 : m_current + 1;
    const int entry = m_book.FindEntry(EPreparationFind->text(), from);
    if (entry >= 0)
        ShowEntry(entry);
    else if (!EPreparationFind->text().isEmpty())
        QApplication::beep();
}

// Clamps the percent and does nothing when it is unchanged. It updates the spin box with its
// signal blocked to avoid a second call, and saves the value only once a data folder is set. The
// main view's scroll value is saved around the rescale and put back; the second view is rescaled
// only while shown.
void TFormMatMedix::SetFontScale(int percent)
{
    percent = qBound(MinScale, percent, MaxScale);
    if (percent == m_scale)
        return;
    m_scale = percent;
    {
        const QSignalBlocker block(SpinFontScale);
        SpinFontScale->setValue(percent);
    }
    if (!m_dataDir.isEmpty())
        IniWriteText(QDir(m_dataDir).filePath(IniFileName()), IniSection, IniScale, QString::number(percent));
    const int v1 = RichEdit1->verticalScrollBar()->value();
    scaleFonts(RichEdit1);
    RichEdit1->verticalScrollBar()->setValue(v1);
    if (SecondViewShown())
        scaleFonts(RichEdit2);
}

// ---- word search

void TFormMatMedix::startIndex()
{
    // A closed or empty book gets no build, and m_job stays empty from OpenModule.
    if (!m_book.IsOpen() || m_book.EntryCount() == 0)
        return;
    LabelHits->setText(QStringLiteral("Готовится указатель слов..."));
    // Replacing m_job destroys any earlier job, which cancels it.
    m_job = std::make_unique<IndexJob>();
    // The m_job test makes the handler a no-op when WaitForIndex has already installed the result.
    // Watchers of dropped jobs are disconnected, so the watcher read here is the current job's.
    connect(m_job->watcher, &QFutureWatcherBase::finished, this, [this] {
        if (!m_job)
            return;
        m_book.SetIndex(m_job->watcher->result());
        m_job.reset();
        LabelHits->clear();
        if (!m_pendingQuery.isEmpty())
            SearchWords(std::exchange(m_pendingQuery, QString()));
    });
    // The worker takes what IndexInput returned, captured by value, and a raw pointer to the
    // cancel flag, which the captured shared_ptr keeps alive.
    m_job->watcher->setFuture(QtConcurrent::run(
        [source = m_book.IndexInput(), cancel = m_job->cancel] { return TMateriaBook::BuildIndex(source, cancel.get()); }));
}

bool TFormMatMedix::IndexReady() const
{
    return m_book.Index() != nullptr;
}

// Blocks until the build ends, then delivers the watcher's queued events. The finished handler may
// run during that delivery and reset m_job, so the second test repeats its steps only when it did
// not.
void TFormMatMedix::WaitForIndex()
{
    if (!m_job)
        return;
    m_job->watcher->waitForFinished();
    QCoreApplication::sendPostedEvents(m_job->watcher);
    if (m_job) {
        m_book.SetIndex(m_job->watcher->result());
        m_job.reset();
        LabelHits->clear();
        if (!m_pendingQuery.isEmpty())
            SearchWords(std::exchange(m_pendingQuery, QString()));
    }
}

// Shows the query in the field with its signal blocked and drops the old hits. Before the index is
// ready the query is only stored; a later query replaces it, so only the last one runs when the
// index lands.
void TFormMatMedix::SearchWords(const QString &query)
{
    {
        const QSignalBlocker block(EWordQuery);
        EWordQuery->setText(query);
    }
    m_hits.clear();
    ListHits->clear();
    if (!m_book.IsOpen())
        return;
    if (!IndexReady()) {
        m_pendingQuery = query;
        LabelHits->setText(QStringLiteral("Готовится указатель слов... Поиск начнётся, когда он будет готов."));
        return;
    }
    m_hits = m_book.Search(query);
    showHits();
}

// Lists the hits as links with highlighted snippets. It is reached only after IndexReady, so the
// index is not null. The count label gives all the hits, but only the first MaxListedHits are
// listed, followed by "..." when there are more.
void TFormMatMedix::showHits()
{
    const TWordQuery query(EWordQuery->text());
    LabelHits->setText(query.Searchable() ? QStringLiteral("Найдено статей: ") + QString::number(m_hits.size())
                                          : QStringLiteral("Введите слова для поиска."));
    QString html;
    const TBookWordIndex *index = m_book.Index();
    for (int i = 0; i < m_hits.size() && i < MaxListedHits; ++i) {
        const int entry = m_hits[i];
        const TBookWordIndex::Snippet s = index->SnippetOf(entry, query);
        QString snippet;
        int at = 0;
        // Each highlight is a (start, length) pair taken in the order given. For the text "abc
        // def" with (4, 3), this gives "abc " then "def" in bold, then the empty rest; every piece
        // is HTML-escaped.
        for (const auto &h : s.Highlights) {
            snippet += s.Text.mid(at, h.first - at).toHtmlEscaped() + QStringLiteral("<b style=\"color:#c00000\">")
                       + s.Text.mid(h.first, h.second).toHtmlEscaped() + QStringLiteral("</b>");
            at = h.first + h.second;
        }
        snippet += s.Text.mid(at).toHtmlEscaped();
        // The href "entry:N" is what hitClicked parses back into entry N.
        html += QStringLiteral("<p><a href=\"entry:") + QString::number(entry) + QStringLiteral("\"><b>")
                + m_book.EntryName(entry).toHtmlEscaped() + QStringLiteral("</b></a><br>") + snippet
                + QStringLiteral("</p>");
    }
    if (m_hits.size() > MaxListedHits)
        html += QStringLiteral("<p>...</p>");
    ListHits->setHtml(html);
}

// Opens the entry of a hit link: "entry:12" has the scheme "entry" and the path "12". Other
// schemes, non-numbers and entries outside the book are ignored.
void TFormMatMedix::hitClicked(const QUrl &url)
{
    if (url.scheme() != u"entry")
        return;
    bool ok = false;
    const int entry = url.path().toInt(&ok);
    if (!ok || entry < 0 || entry >= m_book.EntryCount())
        return;
    ShowEntry(entry);
    // The article opens at the first word found.
    const QList<std::pair<int, int>> spans = TWordQuery(EWordQuery->text()).Highlights(RichEdit1->toPlainText());
    if (!spans.isEmpty()) {
        QTextCursor c(RichEdit1->document());
        c.setPosition(spans.first().first);
        c.setPosition(spans.first().first + spans.first().second, QTextCursor::KeepAnchor);
        RichEdit1->setTextCursor(c);
        RichEdit1->ensureCursorVisible();
    }
}

// ---- other books

QList<std::pair<int, int>> TFormMatMedix::OtherBooks()
{
    // Returns (module, entry) pairs for the same remedy in every other installed module. It skips
    // the book's own file, section tables and modules whose file is absent, and returns an empty
    // list with no article.
    QList<std::pair<int, int>> out;
    if (m_current < 0)
        return out;
    // The name is uppercased once; other books' names are uppercased and both sides are trimmed
    // before comparing.
    const QString entryName = Cp1251::upper(m_book.EntryName(m_current));
    // The repertory's name of the remedy this entry is: the one passed in
    // when it names this entry, else the first the correspondences give it.
    const auto test = [this](const QString &r, const QString &n) { return matches(r, n); };
    QString remedy;
    if (!m_remedy.isEmpty() && test(TCouplingModel::MatchName(m_remedy), entryName))
        remedy = m_remedy;
    if (remedy.isEmpty())
        for (const TRemedyTables &t : m_tables)
            for (const TPrepCorrect &c : t.Correspondences)
                if (remedy.isEmpty() && test(c.Key, entryName))
                    remedy = c.Key;
    const QString folder = QFileInfo(m_book.Path()).absolutePath();
    const QString own = QFileInfo(m_book.Path()).absoluteFilePath();
    for (int module = 0; module < DataModuleCount; ++module) {
        const QString path = QDir(folder).filePath(QString::fromUtf16(DataModules[size_t(module)].file));
        if (QFileInfo(path).absoluteFilePath() == own || TCouplingModel::IsSectionTable(module)
            || !QFileInfo(path).isFile())
            continue;
        // Each module is opened into a local book, which is closed when the loop moves on.
        TMateriaBook other;
        QString error;
        if (!other.Open(path, &error))
            continue;
        // With a remedy name the correspondences decide; without one, or when they find nothing,
        // an entry whose name equals this one's is taken.
        int entry = remedy.isEmpty() ? -1 : other.FindRemedy(remedy, test);
        if (entry < 0)
            for (int i = 0; i < other.EntryCount() && entry < 0; ++i)
                if (Cp1251::upper(other.EntryName(i).trimmed()) == entryName.trimmed())
                    entry = i;
        if (entry >= 0)
            out.append({module, entry});
    }
    return out;
}

void TFormMatMedix::fillOtherBooksMenu()
{
    // Rebuilt on each show. When nothing is found, a disabled line says so, so the menu never
    // opens empty.
    m_otherMenu->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QList<std::pair<int, int>> books = OtherBooks();
    QApplication::restoreOverrideCursor();
    if (books.isEmpty()) {
        m_otherMenu->addAction(QStringLiteral("Нет в других установленных книгах"))->setEnabled(false);
        return;
    }
    // The structured bindings are copied into init-captures, since a lambda cannot capture them
    // directly before C++20.
    for (const auto &[module, entry] : books)
        m_otherMenu->addAction(QString::fromUtf16(DataModules[size_t(module)].title), this,
                               [this, module = module, entry = entry] { OpenInSecondView(module, entry); });
}

// Opens the entry of a module, from the same folder as the current book, in the second view. A bad
// module number or no open book is ignored, and a file that fails to open or lacks the entry shows
// the missing-book text.
void TFormMatMedix::OpenInSecondView(int module, int entry)
{
    if (module < 0 || module >= DataModuleCount || !m_book.IsOpen())
        return;
    const QString path = QDir(QFileInfo(m_book.Path()).absolutePath())
                             .filePath(QString::fromUtf16(DataModules[size_t(module)].file));
    QString error;
    if (!m_second.Open(path, &error) || entry < 0 || entry >= m_second.EntryCount()) {
        ShowError(QString(), TMateriaBook::MissingText(QString::fromUtf16(DataModules[size_t(module)].title), path));
        return;
    }
    m_secondModule = module;
    m_secondEntry = entry;
    loadArticle(m_second, entry, RichEdit2);
    LabelSecond->setText(QString::fromUtf16(DataModules[size_t(module)].title) + QStringLiteral(" - ")
                         + m_second.EntryName(entry));
    PanelSecond->show();
    // A panel shown after being hidden gets no width of its own: half each.
    const QList<int> sizes = m_views->sizes();
    if (sizes.value(1) == 0) {
        const int width = sizes.value(0) + sizes.value(1);
        m_views->setSizes({width / 2, width - width / 2});
    }
}

// Also called by OpenModule, so a new book never keeps the old book's second view; the module and
// entry go back to -1.
void TFormMatMedix::CloseSecondView()
{
    PanelSecond->hide();
    RichEdit2->clear();
    LabelSecond->clear();
    m_second.Close();
    m_secondModule = m_secondEntry = -1;
}

// ---- print and PDF

bool TFormMatMedix::SaveAsPdf(const QString &path)
{
    // Writes the main article to a PDF at the given path, returning false with no article or an
    // empty path. Printing reports nothing back, so success is judged by the file existing and not
    // being empty afterwards.
    if (m_current < 0 || path.isEmpty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(windowTitle());
    RichEdit1->document()->print(&printer);
    const QFileInfo written(path);
    if (!written.isFile() || written.size() == 0) {
        ShowError(QString(), QStringLiteral("Не удалось записать файл \"") + path + QStringLiteral("\"."));
        return false;
    }
    return true;
}

void TFormMatMedix::SaveAsPdfClick()
{
    if (m_current < 0)
        return;
    // The suggested name keeps letters, digits, spaces and hyphens and turns every other character
    // into "_", so "Calc. carb." becomes "Calc_ carb_".
    QString name = m_book.EntryName(m_current).trimmed();
    for (QChar &c : name)
        if (!c.isLetterOrNumber() && c != u' ' && c != u'-')
            c = u'_';
    QString path = PdfFileDialog()(this, name + QStringLiteral(".pdf"));
    if (path.isEmpty())
        return;
    // "name" becomes "name.pdf"; a name already ending in ".PDF" in any case is kept. SaveAsPdf
    // shows its own error, so its result is not needed here.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    SaveAsPdf(path);
}

// Prints the main article after the print dialog; cancelling it prints nothing.
void TFormMatMedix::PrintArticle()
{
    if (m_current < 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Печать статьи"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    RichEdit1->document()->print(&printer);
}
