#include "formsymptomgo.h"

#include "framerepertorize.h"

#include "repertory/model/repertorypage.h"

#include "common/model/messages.h"
#include "common/ui/gridutil.h"
#include "common/ui/markupdelegate.h"
#include "common/ui/minimizeprogram.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TFormSymptomGo::TFormSymptomGo(TFrameRepertorize *frame) : QDialog(frame), m_frame(frame)
{
    setObjectName(QStringLiteral("FormSymptomGo"));
    setWindowTitle(QStringLiteral("Поиск симптома"));
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);

    PageControl = new QTabWidget(this);
    auto *tabPage = new QWidget;
    tabPage->setObjectName(QStringLiteral("TabSheetPage"));
    EPage = new QLineEdit(QStringLiteral("1"), tabPage);
    EPage->setObjectName(QStringLiteral("EPage"));
    EPage->setMaximumWidth(90);
    auto *up = new QToolButton(tabPage);
    up->setArrowType(Qt::UpArrow);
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
    RadioButtonBegin->setChecked(true);
    auto *nameGrid = new QGridLayout(tabName);
    nameGrid->addWidget(new QLabel(QStringLiteral("Поиск симптома, который "), tabName), 0, 0);
    nameGrid->addWidget(RadioButtonBegin, 0, 1);
    nameGrid->addWidget(RadioButtonInside, 0, 2);
    nameGrid->addWidget(new QLabel(QStringLiteral("Название"), tabName), 1, 0);
    nameGrid->addWidget(EName, 1, 1, 1, 2);
    nameGrid->addWidget(new QLabel(QStringLiteral("(не менее 3 символов)"), tabName), 2, 1, 1, 2);
    PageControl->addTab(tabName, QStringLiteral("По названию"));

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setItemDelegate(new TMarkupDelegate(ListBox1));
    ListBox1->setUniformItemSizes(true);
    ListBox1->setToolTip(QStringLiteral("Список симптомов по поиску"));
    bGo = new QPushButton(QStringLiteral("Перейти к симптому"), this);
    bGo->setObjectName(QStringLiteral("bGo"));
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
    layout->addLayout(buttons);
    resize(640, 460);

    connect(EPage, &QLineEdit::textChanged, this, [this] {
        FilterControlText(EPage, QStringLiteral("0123456789"));
        EPageChange();
    });
    connect(up, &QToolButton::clicked, this, [this] { stepPage(1); });
    connect(down, &QToolButton::clicked, this, [this] { stepPage(-1); });
    connect(EName, &QLineEdit::textChanged, this, &TFormSymptomGo::ENameChange);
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
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int) {
        if (isVisible())
            ShowTab(PageControl->currentIndex());
    });
}

void TFormSymptomGo::HidePageTab()
{
    PageControl->setTabVisible(0, false);
    PageControl->setCurrentIndex(1);
}

bool TFormSymptomGo::PageTabVisible() const
{
    return PageControl->isTabVisible(0);
}

void TFormSymptomGo::stepPage(int delta)
{
    const int page = qMax(0, EPage->text().toInt() + delta);
    EPage->setText(QString::number(page));
}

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
    ListBox1->clear();
    bool ok = false;
    const int page = EPage->text().toInt(&ok);
    if (ok && page > 0 && m_frame->Page()->Installed)
        fillResults(m_frame->Page()->Repertory.FindByPage(page), true);
}

void TFormSymptomGo::ENameChange()
{
    ListBox1->clear();
    const QString text = EName->text();
    if (text.size() <= 2 || !m_frame->Page()->Installed)
        return;
    // The edit rests while the search runs.
    EName->setEnabled(false);
    QPalette busy = EName->palette();
    busy.setColor(QPalette::Base, palette().color(QPalette::Button));
    EName->setPalette(busy);
    fillResults(m_frame->Page()->Repertory.FindByName(text, RadioButtonInside->isChecked()), false);
    EName->setEnabled(true);
    EName->setPalette(QPalette());
    if (isVisible())
        EName->setFocus();
    EName->setCursorPosition(EName->text().size());
}

bool TFormSymptomGo::GoToSelected()
{
    const QList<QListWidgetItem *> selected = ListBox1->selectedItems();
    if (selected.isEmpty()) {
        ShowWarning(QStringLiteral("Симптом не выделен."));
        ListBox1->setFocus();
        return false;
    }
    m_frame->GoToSymptom(selected.first()->data(Qt::UserRole).toString());
    accept();
    return true;
}

void TFormSymptomGo::ShowTab(int index)
{
    if (index == 0)
        EPageChange();
    else
        ENameChange();
    focusEdit();
}

void TFormSymptomGo::focusEdit()
{
    QLineEdit *edit = PageControl->currentIndex() == 0 ? EPage : EName;
    edit->setFocus();
    edit->selectAll();
}

void TFormSymptomGo::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    ShowTab(PageControl->currentIndex());
}

void TFormSymptomGo::changeEvent(QEvent *e)
{
    // Minimising the dialog minimises the whole program.
    MinimizeProgramOnMinimize(this, e);
    QDialog::changeEvent(e);
}
