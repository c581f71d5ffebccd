/*
 * Shows a base remedy against other remedies or sections taken from materia medica books and
 * tables. A tree picks the book; the model loads its entries, and ticked entries are shown in the
 * numbered panels beside the main view. TCouplingModel holds the data and the ticks; the dialog
 * mirrors them into the lists and the views and rebuilds the views after every change. The
 * m_filling flag is raised around each programmatic change to the lists, so their signal handlers
 * ignore those changes. The results form starts a comparison through AttachTo; both ways in go
 * through PrepareComparison, which re-selects the current book so that it loads for the new base
 * remedy.
 */
#include "formcoupling.h"

#include "repertory/model/repertorypage.h"
#include "repertory/ui/formprepselect.h"
#include "repertory/ui/formrepertorize.h"
#include "repertory/ui/framerepertorize.h"

#include "readers/ui/uppercaseedit.h"

#include "common/model/datamodules.h"
#include "common/model/globalvar.h"
#include "common/model/messages.h"
#include "common/model/rtfreader.h"
#include "common/ui/formwait.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The one open dialog, reached through FormCoupling(). QPointer clears itself when the dialog is
// destroyed.
QPointer<TFormCoupling> g_form;

// The data module number stored on each tree node; group nodes hold -1.
constexpr int ModuleRole = Qt::UserRole + 1;
constexpr int ItemRole = Qt::UserRole + 2;

// The loading behind the progress window, without its stop button.
void runWithProgress(const std::function<void()> &job)
{
    // The job runs through the shared wait window with no cancel and no progress bar, only an
    // operation caption.
    TFormWait *wait = FormWait();
    wait->PrepareJob(TJobKind::Routine, false, QString());
    wait->ShowProgress(false);
    wait->SetJob([job](TFormWait &w) {
        w.SetOperation(QStringLiteral("Загрузка данных..."));
        job();
    });
    wait->RunJob();
}

} // namespace

TFormCoupling *FormCoupling()
{
    return g_form;
}

TFormCoupling::TFormCoupling(QWidget *parent) : QDialog(parent)
{
    g_form = this;
    setObjectName(QStringLiteral("FormCoupling"));
    setWindowTitle(QStringLiteral("Сопряжение препарата"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setMinimumSize(640, 420);
    // The dialog runner and the loader are replaceable members, so they can be swapped without a
    // modal loop or a progress window.
    ExecDialog = [](QDialog *d) { return d->exec(); };
    RunLoad = runWithProgress;
    // For each panel, the model item it shows, or -1 for none. ClosePanel and BDeleteClick rely on
    // it.
    m_panelItems.fill(-1);

    // ---- left: books, search, entries, sub-sections
    auto *left = new QWidget(this);
    TreeViewBooks = new QTreeWidget(left);
    TreeViewBooks->setObjectName(QStringLiteral("TreeViewBooks"));
    TreeViewBooks->setToolTip(QStringLiteral("Список материа медика и таблиц"));
    TreeViewBooks->setHeaderHidden(true);
    TreeViewBooks->setRootIsDecorated(false);
    TreeViewBooks->setIndentation(14);
    // Counts every group and book node, so the tree can be given a fixed height that fits them
    // all.
    int rows = 0;
    for (const TCouplingModel::BookGroup &g : TCouplingModel::BookTree()) {
        auto *group = new QTreeWidgetItem(TreeViewBooks, {QString::fromUtf16(g.caption)});
        // A group gets module -1, which loadBook takes as a group and answers with a hint instead
        // of a book.
        group->setData(0, ModuleRole, -1);
        QFont bold = group->font(0);
        bold.setBold(true);
        group->setFont(0, bold);
        ++rows;
        for (const TCouplingModel::BookNode &b : g.books) {
            auto *node = new QTreeWidgetItem(group, {QString::fromUtf16(b.caption)});
            node->setData(0, ModuleRole, b.module);
            // An absent book is drawn in red; choosing it loads nothing.
            if (!ModulePresent()[size_t(b.module)]) {
                node->setForeground(0, QColor(Qt::red));
                node->setToolTip(0, QString::fromUtf16(DataModules[size_t(b.module)].title)
                                        + QStringLiteral(" - не установлена"));
            } else {
                node->setToolTip(0, QString::fromUtf16(DataModules[size_t(b.module)].title));
            }
            ++rows;
        }
    }
    TreeViewBooks->expandAll();
    // Groups stay expanded and cannot be collapsed, so the fixed height counted above stays right.
    TreeViewBooks->setItemsExpandable(false);
    // Tall enough for every node, no taller.
    int rowHeight = TreeViewBooks->sizeHintForRow(0);
    if (rowHeight <= 0)
        rowHeight = TreeViewBooks->fontMetrics().height() + 2;
    // For example, 13 nodes of 20 pixels with a 1 pixel frame give 13 * 20 + 2 + 4 = 266 pixels.
    TreeViewBooks->setFixedHeight(rows * rowHeight + 2 * TreeViewBooks->frameWidth() + 4);
    connect(TreeViewBooks, &QTreeWidget::currentItemChanged, this, [this] { TreeViewBooksChange(); });

    auto *findPanel = new QWidget(left);
    EPreparationFind = new TUpperCaseEdit(findPanel);
    EPreparationFind->setObjectName(QStringLiteral("EPreparationFind"));
    EPreparationFind->setToolTip(QStringLiteral("Поиск раздела по названию. Введите первые буквы названия"));
    connect(EPreparationFind, &QLineEdit::textChanged, this, [this] { EPreparationFindChange(); });
    connect(EPreparationFind, &QLineEdit::returnPressed, this, &TFormCoupling::BFindNextClick);
    BFindNext = new QToolButton(findPanel);
    BFindNext->setObjectName(QStringLiteral("BFindNext"));
    BFindNext->setText(QStringLiteral(">"));
    BFindNext->setToolTip(QStringLiteral("Найти далее"));
    connect(BFindNext, &QToolButton::clicked, this, &TFormCoupling::BFindNextClick);
    auto *findLayout = new QHBoxLayout(findPanel);
    findLayout->setContentsMargins(0, 0, 0, 0);
    findLayout->setSpacing(2);
    findLayout->addWidget(EPreparationFind, 1);
    findLayout->addWidget(BFindNext);

    auto *entryPanel = new QWidget(left);
    ListBoxPreps = new QListWidget(entryPanel);
    ListBoxPreps->setObjectName(QStringLiteral("ListBoxPreps"));
    ListBoxPreps->setToolTip(
        QStringLiteral("Список препаратов/разделов. Для сравнения препаратов отметьте нужные галочкой"));
    connect(ListBoxPreps, &QListWidget::currentRowChanged, this, [this](int row) {
        // Programmatic row changes are ignored; loadBook and the search call ShowEntry themselves.
        if (m_filling || row < 0 || row >= m_model.ItemCount())
            return;
        // Only a greyed entry opens in the main view when selected; other entries are ticked and
        // shown in the numbered panels.
        if (m_model.Items[row].Greyed)
            ShowEntry(row);
    });
    connect(ListBoxPreps, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (m_filling)
            return;
        const int row = ListBoxPreps->row(item);
        // Greyed entries cannot be ticked, so only ordinary entries turn a check change into a
        // tick in the model.
        if (row >= 0 && row < m_model.ItemCount() && !m_model.Items[row].Greyed)
            ListBoxPrepsClickCheck(row, item->checkState() == Qt::Checked);
    });
    PanelListBoxPrepsBtn = new QWidget(entryPanel);
    PanelListBoxPrepsBtn->setObjectName(QStringLiteral("PanelListBoxPrepsBtn"));
    auto *show = new QLabel(QStringLiteral(" Показывать"), PanelListBoxPrepsBtn);
    RadioAll = new QRadioButton(QStringLiteral("все"), PanelListBoxPrepsBtn);
    RadioAll->setObjectName(QStringLiteral("RadioAll"));
    RadioChosen = new QRadioButton(QStringLiteral("избранные"), PanelListBoxPrepsBtn);
    RadioChosen->setObjectName(QStringLiteral("RadioChosen"));
    RadioAll->setChecked(true);
    connect(RadioAll, &QRadioButton::clicked, this, [this] { SetShowAll(true); });
    connect(RadioChosen, &QRadioButton::clicked, this, [this] { SetShowAll(false); });
    BDelete = new QPushButton(QStringLiteral("Удалить >"), PanelListBoxPrepsBtn);
    BDelete->setObjectName(QStringLiteral("BDelete"));
    BDelete->setFlat(true);
    // Enter in the search field must never remove an entry.
    BDelete->setAutoDefault(false);
    BDelete->setToolTip(QStringLiteral("Удалить препарат из списка сравнения"));
    connect(BDelete, &QPushButton::clicked, this, &TFormCoupling::BDeleteClick);
    // The panel's commands in one row over the list: beside it they took a
    // third of the list's width and cut the longer entries.
    auto *sideLayout = new QHBoxLayout(PanelListBoxPrepsBtn);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(show);
    sideLayout->addWidget(RadioAll);
    sideLayout->addWidget(RadioChosen);
    sideLayout->addStretch(1);
    sideLayout->addWidget(BDelete);
    // The panel stays hidden until a book is loaded; loadBook decides then whether it is shown.
    PanelListBoxPrepsBtn->hide();
    auto *entryLayout = new QVBoxLayout(entryPanel);
    entryLayout->setContentsMargins(0, 0, 0, 0);
    entryLayout->setSpacing(0);
    entryLayout->addWidget(PanelListBoxPrepsBtn);
    entryLayout->addWidget(ListBoxPreps, 1);

    ListBoxSections = new QListWidget(left);
    ListBoxSections->setObjectName(QStringLiteral("ListBoxSections"));
    ListBoxSections->setToolTip(QStringLiteral("Список подразделов"));
    connect(ListBoxSections, &QListWidget::currentRowChanged, this, &TFormCoupling::ListBoxSectionsClick);

    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(2);
    leftLayout->addWidget(TreeViewBooks);
    leftLayout->addWidget(findPanel);
    // The entries and the sub-sections share what the tree leaves.
    leftLayout->addWidget(entryPanel, 1);
    leftLayout->addWidget(ListBoxSections, 1);

    // ---- right: the base remedy and the views
    auto *right = new QWidget(this);
    PanelCaption = new QLabel(right);
    PanelCaption->setObjectName(QStringLiteral("PanelCaption"));
    PanelCaption->setAlignment(Qt::AlignCenter);
    PanelCaption->setFrameShape(QFrame::StyledPanel);
    QFont captionFont = PanelCaption->font();
    captionFont.setBold(true);
    captionFont.setPointSizeF(captionFont.pointSizeF() + 2);
    PanelCaption->setFont(captionFont);
    auto *viewsLayout = new QVBoxLayout;
    viewsLayout->setContentsMargins(0, 0, 0, 0);
    viewsLayout->setSpacing(2);
    // Equal stretch: the panels shown share the height equally, in panel order.
    for (int p = 1; p <= TCouplingModel::MaxViews; ++p)
        viewsLayout->addWidget(buildPanel(p), 1);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(2);
    rightLayout->addWidget(PanelCaption);
    rightLayout->addLayout(viewsLayout, 1);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({340, 760});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(split);
    resize(1100, 760);
    clearViews();
}

TFormCoupling::~TFormCoupling()
{
    if (g_form == this)
        g_form = nullptr;
}

QWidget *TFormCoupling::buildPanel(int panel)
{
    // The new panel is stored at index panel - 1 in m_panels, m_captions and m_views, which Panel,
    // PanelCaptionOf and View read.
    auto *w = new QFrame(this);
    w->setObjectName(QStringLiteral("RichEditPanel") + QString::number(panel));
    w->setFrameShape(QFrame::StyledPanel);
    auto *caption = new QLabel(w);
    caption->setObjectName(QStringLiteral("LabelPanel") + QString::number(panel));
    QFont f = caption->font();
    f.setBold(true);
    caption->setFont(f);
    auto *view = new QTextEdit(w);
    view->setObjectName(QStringLiteral("RichEdit") + QString::number(panel));
    view->setReadOnly(true);
    view->setUndoRedoEnabled(false);
    // Keyboard selection and copying work in a read-only view.
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(4, 0, 0, 0);
    head->addWidget(caption, 1);
    // The main view has no close button: ClosePanel ignores panel 1, and it is cleared only by a
    // new entry or a new book.
    if (panel > 1) {
        auto *close = new QToolButton(w);
        close->setObjectName(QStringLiteral("BClose") + QString::number(panel));
        close->setText(QStringLiteral("×"));
        close->setToolTip(QStringLiteral("Закрыть окошко"));
        close->setAutoRaise(true);
        connect(close, &QToolButton::clicked, this, [this, panel] { ClosePanel(panel); });
        head->addWidget(close);
    }
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(1, 1, 1, 1);
    l->setSpacing(0);
    l->addLayout(head);
    l->addWidget(view, 1);
    m_panels[size_t(panel - 1)] = w;
    m_captions[size_t(panel - 1)] = caption;
    m_views[size_t(panel - 1)] = view;
    return w;
}

void TFormCoupling::AttachTo(TFormRepertorize *form)
{
    if (!form)
        return;
    // Both commands of the results form open this dialog for the page they come from.
    form->SetCompareRemedy([this](TFrameRepertorize *page) { CompareFromResults(page); });
    form->SetCouplingCommand([this](TFrameRepertorize *page) { CompareChosen(page); });
}

// ------------------------------------------------------------ opening

void TFormCoupling::OpenComparison(const QString &baseRemedy, QStringList *remedies)
{
    // The model is reset for the new base remedy and list. A null list means there is nothing to
    // compare, and the panel is reduced.
    m_model.Open(baseRemedy, remedies);
    PanelCaption->setText(m_model.BaseRemedy);
    {
        // The tree's signals are blocked so that clearing its selection does not start loadBook on
        // a half-reset dialog.
        const QSignalBlocker block(TreeViewBooks);
        TreeViewBooks->setCurrentItem(nullptr);
        TreeViewBooks->clearSelection();
    }
    m_filling = true;
    ListBoxPreps->clear();
    ListBoxSections->clear();
    m_filling = false;
    clearViews();
    // Without a list to compare the panel stays out of sight.
    m_panelReduced = !remedies;
    // The radios are set quietly, so SetShowAll and its reload do not run here.
    const QSignalBlocker blockAll(RadioAll);
    const QSignalBlocker blockChosen(RadioChosen);
    (remedies ? RadioChosen : RadioAll)->setChecked(true);
}

void TFormCoupling::PrepareComparison(TFrameRepertorize *page, const QString &baseRemedy, QStringList *remedies)
{
    // The current book is taken before OpenComparison clears the tree's selection, so it can be
    // chosen again after the reset.
    QTreeWidgetItem *node = TreeViewBooks->currentItem();
    OpenComparison(baseRemedy, remedies);
    if (page)
        m_model.Matches = [page](const QString &remedy, const QString &bookName) {
            return page->Page()->Tables.RemedyMatchesBookName(remedy, bookName);
        };
    // Putting the book back loads it for the new base remedy.
    if (node)
        TreeViewBooks->setCurrentItem(node);
}

void TFormCoupling::CompareFromResults(TFrameRepertorize *page)
{
    if (!page)
        return;
    TRepertoryPage *p = page->Page();
    // The difference list is passed only while its view is switched on; otherwise the comparison
    // opens with no list.
    QStringList *list = page->ACT_SYMPTOM_VIEWDIFF->isChecked() ? &p->DiffRemedies : nullptr;
    PrepareComparison(page, p->CurrentRemedy, list);
    ExecDialog(this);
}

void TFormCoupling::CompareChosen(TFrameRepertorize *page)
{
    if (!page)
        return;
    TRepertoryPage *p = page->Page();
    // The remedies of the Orvel page are the list of all remedies.
    const QStringList &all = FormRepertorize() ? FormRepertorize()->Repertories().Page(0).Tables.RemedyList
                                               : p->Tables.RemedyList;
    TFormPrepSelect select(all, this);
    select.SetRemedies(p->CouplingRemedies);
    select.SetBaseRemedy(p->CurrentRemedy);
    // A cancelled choice leaves the page's base remedy and its coupling list as they were, and the
    // dialog is not opened.
    if (ExecDialog(&select) != QDialog::Accepted)
        return;
    p->CurrentRemedy = select.BaseRemedy();
    p->CouplingRemedies = select.Remedies();
    // The page's own list is passed, so the model works on the same list the page keeps.
    PrepareComparison(page, p->CurrentRemedy, &p->CouplingRemedies);
    ExecDialog(this);
}

// ------------------------------------------------------------ loading

int TFormCoupling::moduleOf(QTreeWidgetItem *node) const
{
    // A missing node gives -1, the same as a group.
    return node ? node->data(0, ModuleRole).toInt() : -1;
}

void TFormCoupling::SelectBook(int module)
{
    for (int g = 0; g < TreeViewBooks->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = TreeViewBooks->topLevelItem(g);
        // Only the book nodes under each group are searched; a module that is not found clears the
        // current item, and the views are left empty.
        for (int i = 0; i < group->childCount(); ++i)
            if (moduleOf(group->child(i)) == module) {
                TreeViewBooks->setCurrentItem(group->child(i));
                return;
            }
    }
    TreeViewBooks->setCurrentItem(nullptr);
}

void TFormCoupling::SelectGroup(int group)
{
    TreeViewBooks->setCurrentItem(TreeViewBooks->topLevelItem(group));
}

void TFormCoupling::TreeViewBooksChange()
{
    // A new book starts with no ticks remembered from the one before.
    m_model.TickedNames.clear();
    loadBook();
}

void TFormCoupling::SetShowAll(bool all)
{
    {
        const QSignalBlocker blockAll(RadioAll);
        const QSignalBlocker blockChosen(RadioChosen);
        (all ? RadioAll : RadioChosen)->setChecked(true);
    }
    if (m_model.ShowAll == all)
        return;
    // Unlike a book change, the ticks are kept in the model before the reload, so changing the
    // view from all to chosen keeps the entries that were ticked.
    m_model.RememberTicks();
    m_model.ShowAll = all;
    loadBook();
}

void TFormCoupling::clearViews()
{
    for (int p = 1; p <= TCouplingModel::MaxViews; ++p) {
        View(p)->clear();
        PanelCaptionOf(p)->clear();
        // After a clear only the main view is visible; RefillViews shows the numbered panels again
        // as their items come in.
        Panel(p)->setVisible(p == 1);
        m_panelItems[size_t(p - 1)] = -1;
    }
}

void TFormCoupling::loadBook()
{
    // Everything from the last book is torn down first, so a group, an absent book or a failed
    // selection leaves empty lists and views.
    m_model.CloseBook();
    m_filling = true;
    ListBoxPreps->clear();
    ListBoxSections->clear();
    m_filling = false;
    PanelListBoxPrepsBtn->hide();
    clearViews();

    QTreeWidgetItem *node = TreeViewBooks->currentItem();
    if (!node)
        return;
    const int module = moduleOf(node);
    if (module < 0) {
        // A group: a word on what to do.
        QTextCharFormat f;
        QFont big = font();
        big.setPointSizeF(big.pointSizeF() + 5);
        f.setFont(big);
        f.setForeground(QColor(0, 128, 0));
        QTextCursor c(View(1)->document());
        c.insertText(QStringLiteral("Выберите подраздел..."), f);
        return;
    }
    // An absent book is drawn in red in the tree, and choosing it loads nothing.
    if (module >= DataModuleCount || !ModulePresent()[size_t(module)])
        return;

    const QString dataDir = GlobalVar().dataDir();
    // The load runs behind the progress window; the entry list is filled only after RunLoad has
    // returned.
    RunLoad([this, dataDir, module] { m_model.LoadBook(dataDir, module); });
    fillEntryList();
    // Section books have no list to compare, and a reduced dialog has none either, so the show-all
    // and delete commands stay hidden.
    PanelListBoxPrepsBtn->setVisible(!m_model.IsSectionBook() && !m_panelReduced);
    if (m_model.ItemCount() > 0) {
        m_filling = true;
        ListBoxPreps->setCurrentRow(0);
        m_filling = false;
        // Row 0 is selected quietly, so a greyed first entry, such as the base remedy, is shown
        // here directly.
        if (m_model.Items[0].Greyed)
            ShowEntry(0);
    }
    RefillViews();
}

void TFormCoupling::fillEntryList()
{
    m_filling = true;
    ListBoxPreps->clear();
    // List rows and model items share one index; every handler relies on this.
    for (const TItem &item : std::as_const(m_model.Items)) {
        auto *w = new QListWidgetItem(item.Name, ListBoxPreps);
        if (item.Greyed) {
            // Shown with a greyed box: it can be looked at but not ticked.
            w->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            w->setCheckState(Qt::PartiallyChecked);
        } else {
            w->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        }
    }
    m_filling = false;
    // Check states and colours are set in one place, refreshChecks, which also runs after each
    // tick and close.
    refreshChecks();
}

void TFormCoupling::refreshChecks()
{
    m_filling = true;
    // Both counts bound the loop, so a list that has briefly fallen out of step with the model is
    // never read past its end.
    for (int i = 0; i < ListBoxPreps->count() && i < m_model.ItemCount(); ++i) {
        const TItem &item = m_model.Items[i];
        QListWidgetItem *w = ListBoxPreps->item(i);
        if (!item.Greyed)
            w->setCheckState(item.Ticked ? Qt::Checked : Qt::Unchecked);
        // The base remedy and sections in the list's colour, ticked entries blue, the rest grey.
        if (item.Greyed)
            w->setData(Qt::ForegroundRole, QVariant());
        else
            w->setForeground(item.Ticked ? QColor(Qt::blue) : QColor(Qt::gray));
    }
    m_filling = false;
}

bool TFormCoupling::loadView(QTextEdit *view, int item, QString *error)
{
    QByteArray rtf;
    if (!m_model.ReadArticle(item, &rtf, error))
        return false;
    QTextDocument *doc = view->document();
    if (!TRtfReader::read(rtf, doc, error))
        return false;
    // A view holds so many characters and no more.
    if (doc->characterCount() > MaxViewChars) {
        QTextCursor c(doc);
        // characterCount includes the final paragraph separator, so cutting from MaxViewChars - 1
        // to the end leaves exactly MaxViewChars. For example, a limit of 1000 keeps positions 0
        // to 998.
        c.setPosition(MaxViewChars - 1);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    doc->setDocumentMargin(8);
    view->moveCursor(QTextCursor::Start);
    return true;
}

void TFormCoupling::ShowEntry(int row)
{
    View(1)->clear();
    PanelCaptionOf(1)->clear();
    ListBoxSections->clear();
    if (row < 0 || row >= m_model.ItemCount())
        return;
    // The wait cursor is restored before any error box is shown, so the box is not shown under a
    // busy cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool ok = loadView(View(1), row, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        View(1)->clear();
        ShowError(QString(), error.isEmpty() ? TRtfReader::notRtfText() : error);
        return;
    }
    PanelCaptionOf(1)->setText(m_model.Items[row].Name);
    // The main view's item is recorded only after a good load; a failed one leaves it cleared.
    m_panelItems[0] = row;
    m_filling = true;
    // The sub-sections are added quietly, so filling the list does not start a search in the
    // views.
    ListBoxSections->addItems(m_model.SubSections(row));
    m_filling = false;
    if (m_model.IsSectionBook())
        markBaseRemedy();
}

void TFormCoupling::markBaseRemedy()
{
    if (m_model.BaseRemedy.isEmpty())
        return;
    // The base remedy's abbreviation in the table: a blank, the name and a point.
    QTextDocument *doc = View(1)->document();
    // The search runs from the document's start, so only the first abbreviation in the table is
    // marked.
    const QTextCursor found = doc->find(u' ' + m_model.BaseRemedy + u'.', 0);
    if (found.isNull())
        return;
    QTextCursor c = found;
    QTextCharFormat f;
    f.setForeground(QColor(Qt::red));
    const QTextCharFormat current = found.charFormat();
    // A zero point size means the text keeps the document's default size, which is then used as
    // the base for the 5-point increase.
    const qreal size = current.fontPointSize() > 0 ? current.fontPointSize() : doc->defaultFont().pointSizeF();
    f.setFontPointSize(size + 5);
    c.mergeCharFormat(f);
    // The view is scrolled to the found text; clearing the selection afterwards leaves the red
    // mark in view without a selection hiding its colour.
    View(1)->setTextCursor(found);
    View(1)->ensureCursorVisible();
    QTextCursor plain = View(1)->textCursor();
    plain.clearSelection();
    View(1)->setTextCursor(plain);
}

void TFormCoupling::RefillViews()
{
    const QList<int> items = m_model.PanelItems();
    // Panel p shows the model's panel item p - 2, so the first ticked entry goes to panel 2.
    // Panels past the last item are cleared and hidden.
    for (int p = 2; p <= TCouplingModel::MaxViews; ++p) {
        m_panelItems[size_t(p - 1)] = -1;
        const int n = p - 2;
        if (n >= items.size()) {
            View(p)->clear();
            PanelCaptionOf(p)->clear();
            Panel(p)->hide();
            continue;
        }
        const int item = items[n];
        QString error;
        // A failed article still gets its panel, showing the error text, so its close button can
        // still untick it.
        if (!loadView(View(p), item, &error)) {
            // A damaged article says so in its own view.
            View(p)->setPlainText(error.isEmpty() ? TRtfReader::notRtfText() : error);
        }
        m_panelItems[size_t(p - 1)] = item;
        PanelCaptionOf(p)->setText(QString::number(p) + QStringLiteral(". ") + m_model.Items[item].Name);
        Panel(p)->show();
    }
    // The chosen sub-section is applied again, so the newly loaded views open at the same heading.
    ListBoxSectionsClick(ListBoxSections->currentRow());
}

int TFormCoupling::VisiblePanelCount() const
{
    int n = 0;
    for (int p = 1; p <= TCouplingModel::MaxViews; ++p)
        if (!Panel(p)->isHidden())
            ++n;
    return n;
}

// ------------------------------------------------------------ the lists

void TFormCoupling::ListBoxPrepsClickCheck(int row, bool checked)
{
    if (row < 0 || row >= m_model.ItemCount())
        return;
    const TCouplingModel::TickResult r = m_model.SetTicked(row, checked);
    // At the limit the model refuses the tick and the user is told; refreshChecks then restores
    // the box the list had already changed.
    if (r == TCouplingModel::TickResult::Limit)
        ShowInfo(TCouplingModel::LimitText());
    refreshChecks();
    // The views are rebuilt only when the tick took effect.
    if (r == TCouplingModel::TickResult::Done)
        RefillViews();
}

void TFormCoupling::ClosePanel(int panel)
{
    // Only the numbered panels can be closed; the main view is outside the range.
    if (panel < 2 || panel > TCouplingModel::MaxViews)
        return;
    const int item = m_panelItems[size_t(panel - 1)];
    if (item < 0)
        return;
    // Closing a panel unticks its entry, so the list and the panels stay in step.
    m_model.SetTicked(item, false);
    refreshChecks();
    RefillViews();
}

void TFormCoupling::BDeleteClick()
{
    const int row = ListBoxPreps->currentRow();
    if (row < 0 || row >= m_model.ItemCount())
        return;
    // A greyed entry is fixed in the list and cannot be removed.
    if (m_model.Items[row].Greyed) {
        ShowInfo(TCouplingModel::FixedEntryText());
        return;
    }
    m_model.RemoveEntry(row);
    m_filling = true;
    // The list row is removed quietly, right after the model's entry, so list rows and model items
    // keep the same index.
    delete ListBoxPreps->takeItem(row);
    m_filling = false;
    // The main view may show the entry by a search: its number moved.
    if (m_panelItems[0] == row)
        m_panelItems[0] = -1;
    else if (m_panelItems[0] > row)
        --m_panelItems[0];
    RefillViews();
}

void TFormCoupling::applySubSection(QTextEdit *view, const QString &name)
{
    const QTextCursor found = name.isEmpty()
                                  ? QTextCursor()
                                  : view->document()->find(name, 0, QTextDocument::FindCaseSensitively);
    // An empty name, or one the view does not contain, only clears the selection and leaves the
    // view where it is.
    if (found.isNull()) {
        QTextCursor c = view->textCursor();
        c.clearSelection();
        view->setTextCursor(c);
        return;
    }
    view->setTextCursor(found);
    // The sub-section's heading goes to the top of the view.
    QScrollBar *bar = view->verticalScrollBar();
    // cursorRect is in viewport coordinates, so adding its top to the scroll value puts the
    // heading 4 pixels below the top. For example, a value of 100 and a top of 250 give 346.
    bar->setValue(bar->value() + view->cursorRect(found).top() - 4);
}

void TFormCoupling::ListBoxSectionsClick(int row)
{
    // Programmatic changes to the sub-section list are ignored, as is a row outside the list.
    if (m_filling || row < 0 || row >= ListBoxSections->count())
        return;
    const QString name = ListBoxSections->item(row)->text();
    for (int p = 1; p <= TCouplingModel::MaxViews; ++p)
        if (!Panel(p)->isHidden())
            applySubSection(View(p), name);
}

void TFormCoupling::EPreparationFindChange()
{
    const QString text = EPreparationFind->text();
    // An emptied field keeps the current entry in place.
    if (text.isEmpty())
        return;
    const int row = m_model.FindEntry(text);
    if (row < 0)
        return;
    m_filling = true;
    // The row is selected quietly, and the entry is shown directly, greyed or not.
    ListBoxPreps->setCurrentRow(row);
    m_filling = false;
    ShowEntry(row);
}

void TFormCoupling::BFindNextClick()
{
    const QString text = EPreparationFind->text();
    // The search starts one row after the current one, so repeated presses step through the
    // matches; when nothing more matches, the selection stays where it is.
    const int row = m_model.FindEntry(text, ListBoxPreps->currentRow() + 1);
    if (row < 0)
        return;
    m_filling = true;
    ListBoxPreps->setCurrentRow(row);
    m_filling = false;
    ShowEntry(row);
}

void TFormCoupling::hideEvent(QHideEvent *e)
{
    // The book files stay open only while the window is shown; the tree
    // keeps its selection, and the next opening loads the book again.
    m_model.CloseFiles();
    // Only the files are closed, not the loaded entries, so reopening through PrepareComparison
    // loads the book again from the selected tree node.
    QDialog::hideEvent(e);
}
