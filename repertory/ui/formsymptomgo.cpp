/*
 * Builds and runs the symptom search of one repertorization frame. It has three tabs: by book
 * page, by name and by words. The page and name tabs fill the shared ListBox1 from this frame's
 * repertory, with each rubric id kept under Qt::UserRole. The words tab feeds a TWordHitModel over
 * this frame's page and its mirror's page, shown in ListWords. Every edit change reruns its search
 * at once, and switching tabs or showing the dialog reruns the current tab's search through
 * ShowTab. Choosing a result moves the owning frame to that rubric and accepts the dialog.
 */
#include "formsymptomgo.h"

#include "framerepertorize.h"
#include "wordhitdelegate.h"

#include "repertory/model/repertorypage.h"
#include "repertory/model/wordhitmodel.h"

#include "common/model/messages.h"
#include "common/ui/gridutil.h"
#include "common/ui/markupdelegate.h"
#include "common/ui/minimizeprogram.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TFormSymptomGo::TFormSymptomGo(TFrameRepertorize *frame) : QDialog(frame), m_frame(frame)
{
    setObjectName(QStringLiteral("FormSymptomGo"));
    setWindowTitle(QStringLiteral("Поиск симптома"));
    // The minimise button is needed because changeEvent turns minimising this dialog into
    // minimising the whole program.
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);

    PageControl = new QTabWidget(this);
    auto *tabPage = new QWidget;
    tabPage->setObjectName(QStringLiteral("TabSheetPage"));
    // The page edit starts at "1", so the first showing already lists the rubrics of book page 1
    // when the page is installed.
    EPage = new QLineEdit(QStringLiteral("1"), tabPage);
    EPage->setObjectName(QStringLiteral("EPage"));
    EPage->setMaximumWidth(90);
    auto *up = new QToolButton(tabPage);
    up->setArrowType(Qt::UpArrow);
    // With auto-repeat, holding an arrow steps the page again and again; each step rewrites the
    // edit's text, and that reruns EPageChange.
    up->setAutoRepeat(true);
    auto *down = new QToolButton(tabPage);
    down->setArrowType(Qt::DownArrow);
    down->setAutoRepeat(true);
    auto *pageRow = new QHBoxLayout(tabPage);
    pageRow->addWidget(new QLabel(QStringLiteral("Страница №"), tabPage));
    pageRow->addWidget(EPage);
    pageRow->addWidget(up);
    pageRow->addWidget(down);
    pageRow->addStretch();
    PageControl->addTab(tabPage, QStringLiteral("По странице"));

    auto *tabName = new QWidget;
    tabName->setObjectName(QStringLiteral("TabSheetName"));
    EName = new QLineEdit(tabName);
    EName->setObjectName(QStringLiteral("EName"));
    RadioButtonBegin = new QRadioButton(QStringLiteral("начинается с"), tabName);
    RadioButtonBegin->setObjectName(QStringLiteral("RadioButtonBegin"));
    RadioButtonInside = new QRadioButton(QStringLiteral("содержит в тексте"), tabName);
    RadioButtonInside->setObjectName(QStringLiteral("RadioButtonInside"));
    // Only RadioButtonInside is read by the name search, so "begins with" simply means that Inside
    // is unchecked.
    RadioButtonBegin->setChecked(true);
    auto *nameGrid = new QGridLayout(tabName);
    nameGrid->addWidget(new QLabel(QStringLiteral("Поиск симптома, который "), tabName), 0, 0);
    nameGrid->addWidget(RadioButtonBegin, 0, 1);
    nameGrid->addWidget(RadioButtonInside, 0, 2);
    nameGrid->addWidget(new QLabel(QStringLiteral("Название"), tabName), 1, 0);
    nameGrid->addWidget(EName, 1, 1, 1, 2);
    nameGrid->addWidget(new QLabel(QStringLiteral("(не менее 3 символов)"), tabName), 2, 1, 1, 2);
    PageControl->addTab(tabName, QStringLiteral("По названию"));

    auto *tabWords = new QWidget;
    tabWords->setObjectName(QStringLiteral("TabSheetWords"));
    EWords = new QLineEdit(tabWords);
    EWords->setObjectName(QStringLiteral("EWords"));
    EWords->setPlaceholderText(QStringLiteral("слова через пробел, \"фраза\", -исключить"));
    EWords->setToolTip(
        QStringLiteral("Рубрики обоих реперториев, в полном названии которых есть все слова запроса.\n"
                       "Слово находит слова, которые с него начинаются: \"голов\" найдет \"головная\" и \"головы\".\n"
                       "Большие и малые буквы не различаются, \"ё\" и \"е\" тоже.\n"
                       "Слова в кавычках - фраза: они стоят подряд и в этом порядке.\n"
                       "Минус перед словом или фразой исключает рубрики, в которых они есть."));
    LabelWordCount = new QLabel(tabWords);
    LabelWordCount->setObjectName(QStringLiteral("LabelWordCount"));
    // The words list belongs to the dialog, not to its tab. It sits in the main layout next to
    // ListBox1, and showSharedList shows only one of the two.
    ListWords = new QListView(this);
    ListWords->setObjectName(QStringLiteral("ListWords"));
    // The model is parented to the list view, so the view owns it and frees it with itself.
    WordHits = new TWordHitModel(ListWords);
    ListWords->setModel(WordHits);
    ListWords->setItemDelegate(new TWordHitDelegate(ListWords));
    // Every row has the same height: a query may find most of a repertory.
    ListWords->setUniformItemSizes(true);
    ListWords->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListWords->setToolTip(QStringLiteral("Enter или двойной щелчок - перейти к рубрике, пробел - выбрать ее"));
    auto *wordsGrid = new QGridLayout(tabWords);
    wordsGrid->addWidget(new QLabel(QStringLiteral("Слова"), tabWords), 0, 0);
    wordsGrid->addWidget(EWords, 0, 1);
    wordsGrid->addWidget(
        new QLabel(QStringLiteral("например: страх темноты ночью;  \"головная боль\" -утром"), tabWords), 1, 1);
    wordsGrid->addWidget(LabelWordCount, 2, 0, 1, 2);
    wordsGrid->setRowStretch(3, 1);
    PageControl->addTab(tabWords, QStringLiteral("По словам"));

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setItemDelegate(new TMarkupDelegate(ListBox1));
    // Uniform row sizes keep filling and scrolling quick when a short name query matches many
    // rubrics.
    ListBox1->setUniformItemSizes(true);
    ListBox1->setToolTip(QStringLiteral("Список симптомов по поиску"));
    bGo = new QPushButton(QStringLiteral("Перейти к симптому"), this);
    bGo->setObjectName(QStringLiteral("bGo"));
    // Go stays disabled until the visible list has a selection or a current hit.
    bGo->setEnabled(false);
    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("BClose"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bGo);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addWidget(new QLabel(QStringLiteral("Список симптомов по поиску"), this));
    layout->addWidget(ListBox1, 1);
    layout->addWidget(ListWords, 1);
    layout->addLayout(buttons);
    resize(640, 460);
    // The words tab has its own list (with check boxes) in the place of the
    // shared one.
    auto showSharedList = [this](int index) {
        // The Go state is worked out again from the list that becomes visible. A selection left on
        // the other tab therefore never enables Go here.
        const bool words = index == TabWords;
        ListBox1->setVisible(!words);
        ListWords->setVisible(words);
        bGo->setEnabled(words ? ListWords->currentIndex().isValid() : !ListBox1->selectedItems().isEmpty());
    };

    // Each change first goes through FilterControlText with only digits allowed, and then reruns
    // the page search.
    connect(EPage, &QLineEdit::textChanged, this, [this] {
        FilterControlText(EPage, QStringLiteral("0123456789"));
        EPageChange();
    });
    // Up adds one to the page number and down subtracts one; stepPage clamps the result at zero.
    connect(up, &QToolButton::clicked, this, [this] { stepPage(1); });
    connect(down, &QToolButton::clicked, this, [this] { stepPage(-1); });
    connect(EName, &QLineEdit::textChanged, this, &TFormSymptomGo::ENameChange);
    // Switching the radio buttons toggles both of them, one off and one on. Only the one turned on
    // reruns the name search, so it runs once per switch.
    connect(RadioButtonBegin, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ENameChange();
    });
    connect(RadioButtonInside, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ENameChange();
    });
    connect(ListBox1, &QListWidget::itemSelectionChanged, this,
            [this] { bGo->setEnabled(!ListBox1->selectedItems().isEmpty()); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { GoToSelected(); });
    connect(bGo, &QPushButton::clicked, this, [this] { GoToSelected(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(EWords, &QLineEdit::textChanged, this, &TFormSymptomGo::EWordsChange);
    // In the words list, Go follows the current hit rather than the selection.
    connect(ListWords->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { bGo->setEnabled(current.isValid()); });
    connect(ListWords, &QListView::doubleClicked, this, [this](const QModelIndex &i) { goToWordHit(i.row()); });
    // The model's check request, from a check box or from the space key, ticks or unticks the
    // rubric in whichever frame shows its page.
    connect(WordHits, &TWordHitModel::checkRequested, this, &TFormSymptomGo::tickWordHit);
    // Both filters feed eventFilter: Enter on a hit goes to it, and Enter or Down in the query
    // moves into the hits.
    ListWords->installEventFilter(this);
    EWords->installEventFilter(this);
    // While the dialog is hidden, a tab change only swaps the lists. showEvent runs the search
    // anyway when the dialog appears.
    connect(PageControl, &QTabWidget::currentChanged, this, [this, showSharedList](int index) {
        showSharedList(index);
        if (isVisible())
            ShowTab(PageControl->currentIndex());
    });
    // currentChanged does not fire for the tab that is current at construction, so the lists are
    // set up once by hand.
    showSharedList(PageControl->currentIndex());
}

void TFormSymptomGo::HidePageTab()
{
    // The first tab is the page tab. The view then moves to the name tab so that a hidden tab does
    // not stay current.
    PageControl->setTabVisible(0, false);
    PageControl->setCurrentIndex(1);
}

bool TFormSymptomGo::PageTabVisible() const
{
    return PageControl->isTabVisible(0);
}

void TFormSymptomGo::stepPage(int delta)
{
    // Going below zero is clamped. From "1", Down gives "0", which EPageChange treats as no
    // search. An empty edit reads as 0, so Up gives "1".
    const int page = qMax(0, EPage->text().toInt() + delta);
    EPage->setText(QString::number(page));
}

// Appends rows without clearing; the callers clear ListBox1 first. Page results pass bare=true,
// giving SymptomFullName(id, false, true). Name results pass false, giving (id, true, false).
// Repainting is paused during the bulk add.
void TFormSymptomGo::fillResults(const QList<TSymptom *> &found, bool bare)
{
    const TRepertory &rep = m_frame->Page()->Repertory;
    ListBox1->setUpdatesEnabled(false);
    for (const TSymptom *s : found) {
        auto *item = new QListWidgetItem(rep.SymptomFullName(s->Id(), !bare, bare));
        item->setData(Qt::UserRole, s->Id());
        ListBox1->addItem(item);
    }
    ListBox1->setUpdatesEnabled(true);
}

void TFormSymptomGo::EPageChange()
{
    // The list is emptied even when no search follows, so a cleared or zero page shows nothing.
    ListBox1->clear();
    bool ok = false;
    const int page = EPage->text().toInt(&ok);
    // Only a positive number on an installed page is searched. The digit filter leaves only
    // digits, so toInt fails only on an empty edit.
    if (ok && page > 0 && m_frame->Page()->Installed)
        fillResults(m_frame->Page()->Repertory.FindByPage(page), true);
}

void TFormSymptomGo::ENameChange()
{
    ListBox1->clear();
    const QString text = EName->text();
    // At least three characters are needed, as the tab's label says: "ab" clears the list and
    // stops, while "abc" searches.
    if (text.size() <= 2 || !m_frame->Page()->Installed)
        return;
    // The edit rests while the search runs.
    EName->setEnabled(false);
    // The edit is greyed to the button colour while FindByName runs. Afterwards QPalette() returns
    // it to the default look.
    QPalette busy = EName->palette();
    busy.setColor(QPalette::Base, palette().color(QPalette::Button));
    EName->setPalette(busy);
    fillResults(m_frame->Page()->Repertory.FindByName(text, RadioButtonInside->isChecked()), false);
    EName->setEnabled(true);
    EName->setPalette(QPalette());
    // Disabling the edit took its focus away. Focus comes back only while the dialog is visible,
    // and the cursor goes to the end so typing continues.
    if (isVisible())
        EName->setFocus();
    EName->setCursorPosition(EName->text().size());
}

bool TFormSymptomGo::GoToSelected()
{
    // On the words tab, Go and double-click act on the current hit, not on ListBox1.
    if (PageControl->currentIndex() == TabWords)
        return goToWordHit(ListWords->currentIndex().row());
    const QList<QListWidgetItem *> selected = ListBox1->selectedItems();
    if (selected.isEmpty()) {
        ShowWarning(QStringLiteral("Симптом не выделен."));
        ListBox1->setFocus();
        return false;
    }
    // Only the first selected row is used. accept closes the dialog after the frame has moved to
    // the rubric.
    m_frame->GoToSymptom(selected.first()->data(Qt::UserRole).toString());
    accept();
    return true;
}

void TFormSymptomGo::ShowTab(int index)
{
    // Reruns the tab's search with the text kept from before, then selects all of the edit so that
    // new typing replaces the old query.
    if (index == TabPage)
        EPageChange();
    else if (index == TabName)
        ENameChange();
    else
        EWordsChange();
    focusEdit();
}

void TFormSymptomGo::focusEdit()
{
    const int tab = PageControl->currentIndex();
    // Any tab other than the page and name tabs is taken to be the words tab.
    QLineEdit *edit = tab == TabPage ? EPage : tab == TabName ? EName : EWords;
    edit->setFocus();
    edit->selectAll();
}

// Returns nullptr when the page belongs to neither this frame nor its mirror, and also for a null
// page.
TFrameRepertorize *TFormSymptomGo::frameOf(const TRepertoryPage *page) const
{
    if (m_frame->Page() == page)
        return m_frame;
    TFrameRepertorize *other = m_frame->Mirror();
    return other && other->Page() == page ? other : nullptr;
}

void TFormSymptomGo::EWordsChange()
{
    // The words search covers this frame's page, plus the mirror's page when a mirror is set.
    std::vector<TRepertoryPage *> pages{m_frame->Page()};
    if (m_frame->Mirror())
        pages.push_back(m_frame->Mirror()->Page());
    // Sorting by PageIndex puts page 0 first whichever frame owns the dialog. pages[0] and
    // pages[1] then match HitCountOnPage(0) and HitCountOnPage(1) below.
    std::sort(pages.begin(), pages.end(),
              [](const TRepertoryPage *a, const TRepertoryPage *b) { return a->PageIndex() < b->PageIndex(); });
    WordHits->SetPages(pages);
    WordHits->Search(EWords->text());
    const TWordQuery &query = WordHits->Query();
    QString count;
    // The messages are checked in order: too many words, then an empty query, then a query made
    // only of minus terms. Only a usable query shows the hit count.
    if (query.TooLong()) {
        count = QStringLiteral("Слишком много слов: не более %1.").arg(TWordQuery::MaxWords);
    } else if (query.Terms().empty()) {
        count = QStringLiteral("Введите слова для поиска.");
    } else if (!query.HasPositive()) {
        count = QStringLiteral("Нужно хотя бы одно слово без минуса.");
    } else {
        count = QStringLiteral("Найдено рубрик: %1").arg(WordHits->HitCount());
        // The split by repertory is shown only when both pages are in the search, both are
        // installed and something was found.
        if (pages.size() > 1 && pages[0]->Installed && pages[1]->Installed && WordHits->HitCount() > 0)
            count += QStringLiteral(" (по Орвелу %1, по Тамску %2)")
                         .arg(WordHits->HitCountOnPage(0))
                         .arg(WordHits->HitCountOnPage(1));
    }
    LabelWordCount->setText(count);
    // A new search needs a new choice of hit; the currentChanged connection enables Go again.
    if (PageControl->currentIndex() == TabWords)
        bGo->setEnabled(false);
}

bool TFormSymptomGo::goToWordHit(int row)
{
    // The model gives the page of the hit's rubric, and frameOf maps it to the frame that shows
    // it. If either is missing, nothing is selected.
    TRepertoryPage *page = WordHits->PageAt(row);
    TFrameRepertorize *target = frameOf(page);
    if (!page || !target) {
        ShowWarning(QStringLiteral("Симптом не выделен."));
        ListWords->setFocus();
        return false;
    }
    // A rubric of the other repertory: its page comes to the front first.
    if (target != m_frame)
        for (QWidget *w = target->parentWidget(); w; w = w->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
                tabs->setCurrentWidget(target);
                break;
            }
    target->GoToSymptom(WordHits->RubricAt(row)->Id());
    accept();
    return true;
}

void TFormSymptomGo::tickWordHit(int row, bool checked)
{
    // A hit whose page matches no known frame is ignored; CheckSymptom does the rest, including
    // refreshing the lists.
    if (TFrameRepertorize *target = frameOf(WordHits->PageAt(row)))
        target->CheckSymptom(WordHits->RubricAt(row), checked);
}

bool TFormSymptomGo::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(e);
        // Both the main Return key and the keypad Enter count.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter on a hit goes to it; the dialog's buttons never see it.
        if (watched == ListWords && enter && key->modifiers() == Qt::NoModifier) {
            if (ListWords->currentIndex().isValid())
                goToWordHit(ListWords->currentIndex().row());
            // The key is consumed even when there is no current hit, so Enter never falls through
            // to the dialog's default button. Enter with a modifier is passed on.
            return true;
        }
        // From the query, Enter or the arrow down goes to the first hit.
        if (watched == EWords && (enter || key->key() == Qt::Key_Down)) {
            // With no hits, the key is still consumed and focus stays in the query. A current hit
            // that is already set is kept, so returning to the list keeps its place.
            if (WordHits->HitCount() > 0) {
                ListWords->setFocus();
                if (!ListWords->currentIndex().isValid())
                    ListWords->setCurrentIndex(WordHits->index(0));
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TFormSymptomGo::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Every showing refreshes the current tab's list from the inputs kept since the last showing,
    // and then focuses its edit.
    ShowTab(PageControl->currentIndex());
}

void TFormSymptomGo::changeEvent(QEvent *e)
{
    // Minimising the dialog minimises the whole program.
    MinimizeProgramOnMinimize(this, e);
    QDialog::changeEvent(e);
}
