/*
 * The card file's main window. A vertical tool bar switches a stacked widget between a start page,
 * the patient list and the calendar, whose day list is rebuilt from the loaded cards for the
 * chosen date. The day model holds pointers into the card model's cards, so each step that
 * replaces or removes cards or receptions clears m_day first and rebuilds it after. A watcher and
 * a poll start a delayed refresh that rereads the base only when the full file stamps differ from
 * m_seen, which LoadCards resets and noteOwnWrites updates after this window's own writes. Card,
 * appointment and category changes are made under a TCardLock.
 */
#include "formmainrep.h"

#include "dialogexec.h"
#include "formmedcart2.h"
#include "formplan.h"
#include "formreception.h"
#include "formsearchpatient.h"
#include "patientbasecommands.h"

#include "cardfile/model/calendarmodel.h"
#include "cardfile/model/cardlock.h"
#include "cardfile/model/cardcommands.h"
#include "cardfile/model/cardlistmodel.h"
#include "cardfile/model/cardstore.h"
#include "cardfile/model/categories.h"
#include "cardfile/model/treatmentcycle.h"

#include "analysis/model/analysisdata.h"
#include "common/model/globalvar.h"
#include "common/model/messages.h"
#include "common/ui/formabout.h"
#include "common/ui/formdialog.h"
#include "common/ui/startup.h"
#include "repertory/ui/formrepertorize.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QThread>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The outcome of lockForEditing. Locked means the caller holds the card's lock and may write;
// ReadOnly means the user chose to view the card as it is on disk; None means neither.
enum class EditAccess { Locked, ReadOnly, None };

// A base may be shared by several workplaces: a card is edited under its
// lock. When another workplace has it the user is told who; with
// offerReadOnly the card may then be opened for viewing instead.
EditAccess lockForEditing(TCardLock &lock, const TCartItem &card, bool offerReadOnly)
{
    // Acquired returns at once. Held falls through to the end: without offerReadOnly the owner is
    // shown in a warning, and with it the user may open the card read-only, Yes being the default.
    // Breakable asks to break the lock with No as the default. A successful break locks, and a
    // failed one also falls through to the held case. Declining skips the owner message already
    // shown and only asks about viewing, or gives None when viewing is not offered.
    switch (lock.acquire(TCardLock::LockPath(CardFolder(), card.FileName))) {
    case CardLockState::Acquired: return EditAccess::Locked;
    case CardLockState::Held: break;
    case CardLockState::Breakable:
        // Another computer's lock can be judged only by its age.
        if (AskConfirm(CardLockHeldText(lock.owner()) + QStringLiteral("\rСнять блокировку и открыть карту для изменения?"),
                       MB_Yes | MB_No, MB_No)
            == MB_Yes) {
            if (lock.breakAndAcquire() == CardLockState::Acquired)
                return EditAccess::Locked;
        } else if (offerReadOnly) {
            return AskConfirm(QStringLiteral("Открыть карту только для просмотра?"), MB_Yes | MB_No, MB_Yes) == MB_Yes
                       ? EditAccess::ReadOnly
                       : EditAccess::None;
        } else {
            return EditAccess::None;
        }
        break;
    case CardLockState::Failed:
        ShowError(QStringLiteral("Редактирование файла"),
                  QStringLiteral("Не удалось заблокировать карту для изменения.\r") + lock.error());
        return EditAccess::None;
    }
    if (!offerReadOnly) {
        ShowWarning(CardLockHeldText(lock.owner()));
        return EditAccess::None;
    }
    return AskConfirm(CardLockHeldText(lock.owner()) + QStringLiteral("\rОткрыть карту только для просмотра?"),
                      MB_Yes | MB_No, MB_Yes)
                   == MB_Yes
               ? EditAccess::ReadOnly
               : EditAccess::None;
}

// The list of categories is locked only for the moment of one write: a lock
// held elsewhere is waited for a little before the user is told.
bool lockCategoryList(TCardLock &lock)
{
    // Held is retried up to 40 times 50 ms apart, so a write at another workplace gets about two
    // seconds to finish before the user is told; the window processes no events meanwhile.
    const QString path = CategoryLockPath();
    CardLockState state = lock.acquire(path);
    for (int wait = 0; state == CardLockState::Held && wait < 40; ++wait) {
        QThread::msleep(50);
        state = lock.acquire(path);
    }
    // The owner's host, user and start time are shown, with "?" for each one missing and the time
    // as local dd.MM.yyyy HH:mm.
    const TCardLockOwner &o = lock.owner();
    const QString who = QStringLiteral("Список категорий изменяется на другом рабочем месте: ")
                        + (o.host.isEmpty() ? QStringLiteral("?") : o.host) + QStringLiteral(", ")
                        + (o.user.isEmpty() ? QStringLiteral("?") : o.user) + QStringLiteral(", с ")
                        + (o.since.isValid() ? o.since.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"))
                                             : QStringLiteral("?"))
                        + u'.';
    switch (state) {
    case CardLockState::Acquired: return true;
    case CardLockState::Held: break;
    case CardLockState::Breakable:
        // A breakable lock is broken only on Yes, No being the default; a break that fails ends in
        // the same warning as a lock still held.
        if (AskConfirm(who + QStringLiteral("\rСнять блокировку?"), MB_Yes | MB_No, MB_No) != MB_Yes)
            return false;
        if (lock.breakAndAcquire() == CardLockState::Acquired)
            return true;
        break;
    case CardLockState::Failed:
        ShowError(QStringLiteral("Редактирование файла"),
                  QStringLiteral("Не удалось заблокировать список категорий.\r") + lock.error());
        return false;
    }
    ShowWarning(who);
    return false;
}

// What the user typed into a card window whose save was refused, in a
// window of its own beside the card window (a child of it, so that it can be
// used while the card window is modal).
QDialog *showUnsavedText(QWidget *parent, const QString &text)
{
    // A top-level window of its own, shown without a modal loop and deleted when closed.
    // reloadChangedCard runs it modally instead when the card is gone.
    auto *w = new QDialog(parent, Qt::Window);
    w->setObjectName(QStringLiteral("UnsavedCard"));
    w->setWindowTitle(QStringLiteral("Ваш несохраненный вариант карты"));
    w->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(w);
    layout->addWidget(new QLabel(QStringLiteral("Это ваши изменения, которые не были сохранены. "
                                                "Скопируйте нужное в карту."),
                                 w));
    auto *edit = new QPlainTextEdit(text, w);
    edit->setObjectName(QStringLiteral("UnsavedText"));
    edit->setReadOnly(true);
    layout->addWidget(edit);
    w->resize(480, 520);
    w->show();
    return w;
}

QAction *newAction(QObject *parent, const char *name, const QString &text, const QString &hint,
                   const QString &iconText = QString(), QStyle::StandardPixmap icon = QStyle::SP_CustomBase)
{
    auto *a = new QAction(text, parent);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    a->setStatusTip(hint);
    // The icon text is set only when given; otherwise a tool bar button shows the text Qt derives
    // from the action's text.
    if (!iconText.isEmpty())
        a->setIconText(iconText);
    // SP_CustomBase stands for "no icon" here, so actions given no standard pixmap get none.
    if (icon != QStyle::SP_CustomBase)
        a->setIcon(QApplication::style()->standardIcon(icon));
    return a;
}

QTableView *newListView(const char *name, QWidget *parent)
{
    auto *v = new QTableView(parent);
    v->setObjectName(QString::fromLatin1(name));
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setShowGrid(true);
    v->setWordWrap(false);
    v->setTabKeyNavigation(false);
    v->verticalHeader()->hide();
    // Fixed row heights: a list of ten thousand cards never measures its rows.
    v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One text line plus 6 pixels for each row, which fits because word wrap is off.
    v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 6);
    v->horizontalHeader()->setHighlightSections(false);
    v->horizontalHeader()->setSectionsClickable(true);
    // Actions added to the view with addAction become its context menu.
    v->setContextMenuPolicy(Qt::ActionsContextMenu);
    return v;
}

QPixmap swatch(const QColor &color)
{
    // A 14 by 14 pixmap: the colour fills it and a one-pixel black frame runs along its edge,
    // since drawRect to 13 covers the last pixel column and row.
    QPixmap p(14, 14);
    p.fill(color);
    QPainter painter(&p);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 13, 13);
    return p;
}

} // namespace

TFormMainRep::TFormMainRep(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormMainRep"));
    m_cards = new TCardListModel(this);
    m_day = new TCalendarDayModel(this);
    // Other workplaces write the shared folder: its changes are read back
    // once they have settled.
    m_watcher = new QFileSystemWatcher(this);
    m_refreshTimer = new QTimer(this);
    // Single-shot and restarted by each change signal, so a burst of writes gives one refresh
    // RefreshDelayMs after the last of them.
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(RefreshDelayMs);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &TFormMainRep::folderChanged);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &TFormMainRep::folderChanged);
    connect(m_refreshTimer, &QTimer::timeout, this, &TFormMainRep::refreshWhenIdle);
    // A share's changes made by other computers reach no local watcher: the
    // folder's own stamp (every save renames a file into it) is looked at
    // now and then, two status calls however large the base.
    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(PollIntervalMs);
    connect(m_pollTimer, &QTimer::timeout, this, &TFormMainRep::pollBaseFolder);
    // Polling runs for the window's whole life, from construction on.
    m_pollTimer->start();
    m_day->setIcons(style()->standardIcon(QStyle::SP_DialogYesButton),
                    style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    // The actions come first: the tool bars and pages built below add them.
    buildActions();

    ToolBarMain = new QToolBar(this);
    ToolBarMain->setObjectName(QStringLiteral("ToolBarMain"));
    ToolBarMain->setMovable(false);
    ToolBarMain->setFloatable(false);
    ToolBarMain->setOrientation(Qt::Vertical);
    ToolBarMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBarMain->setIconSize(QSize(32, 32));
    for (QAction *a : {ACT_CARTS, ACT_CALENDAR, ACT_REFRESH, ACT_REP, ACT_ABOUT, ACT_EXIT})
        ToolBarMain->addAction(a);
    // Added to the window as well, with a window-wide context, so F5 works on every page.
    addAction(ACT_REFRESH);
    addToolBar(Qt::LeftToolBarArea, ToolBarMain);

    auto *central = new QWidget(this);
    LabelCaption = new QLabel(central);
    LabelCaption->setObjectName(QStringLiteral("LabelCaption"));
    QFont captionFont(QStringLiteral("Verdana"));
    captionFont.setPixelSize(19);
    captionFont.setBold(true);
    captionFont.setUnderline(true);
    LabelCaption->setFont(captionFont);
    LabelCaption->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
    LabelCaption->setMinimumHeight(QFontMetrics(captionFont).height() + 8);
    PageControl = new QStackedWidget(central);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The order of these pages gives the indices that ShowPage and pageChanged compare with
    // PageStart, PageCarts and PageCalendar.
    PageControl->addWidget(buildStartPage());
    PageControl->addWidget(buildCartsPage());
    PageControl->addWidget(buildCalendarPage());
    connect(PageControl, &QStackedWidget::currentChanged, this, &TFormMainRep::pageChanged);
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(LabelCaption);
    layout->addWidget(PageControl, 1);
    setCentralWidget(central);
    statusBar()->setObjectName(QStringLiteral("StatusBar"));

    // Creation: start page, today in the calendar, default sort columns, an
    // empty base-file path, the current category, the card folder.
    m_currentCategory = NoCategory();
    // Until LoadCardFile or LoadAll reads the list, NoCategory() is the only category.
    m_categories = {NoCategory()};
    fillCategoryCombo();
    SetCalendarDate(QDate::currentDate());
    m_cards->sortByColumn(TCardListModel::ColFio);
    m_day->sortByColumn(TCalendarDayModel::ColTime);
    m_lastBaseFile.clear();
    // The print commands default to this window's Word jobs. SetCartPrintCommand and
    // SetPlanningPrintCommand replace them, and an empty function disables the command.
    m_cartPrint = [this] { ACT_CART_PRINTExecute(); };
    m_planningPrint = [this] { ACT_PLANNING_PRINTExecute(); };
    // A base kept elsewhere (CARTS/DATADIR) is never made here: on a network
    // folder not mounted yet that would start a second, empty base on the
    // local disk beneath the mount point.
    if (QDir::cleanPath(QFileInfo(CardFolder()).absolutePath())
        == QDir::cleanPath(QFileInfo(GlobalVar().dataDir()).absoluteFilePath()))
        CreateCardFolder();
    // ShowPage calls pageChanged even when the page is already current, so the caption and the
    // page actions are set from the start.
    ShowPage(PageStart);
    UpdateCardCommands();
    UpdateCalendarCommands();
    // Every command of the two tool bars keeps a button of its own, none
    // behind the overflow arrow: the window is never narrower than that.
    for (QToolBar *bar : {ToolBarCarts, ToolBarCalendar})
        bar->setMinimumWidth(bar->sizeHint().width());
    // At least 800 by 560, or more if the tool bars' minimum widths need it; the first size is at
    // least 1000 by 700.
    setMinimumSize(minimumSizeHint().expandedTo(QSize(800, 560)));
    resize(minimumSize().expandedTo(QSize(1000, 700)));
}

TFormMainRep::~TFormMainRep()
{
    // The current category is kept for the next start, where LoadLastCategory looks for it in the
    // list.
    SaveLastCategory(m_currentCategory);
    // The day list points into the cards: empty it before they go.
    m_day->clear();
    m_cards->clear();
}

void TFormMainRep::buildActions()
{
    ACT_CARTS = newAction(this, "ACT_CARTS", QStringLiteral("БД пациентов"), QStringLiteral("База данных пациентов"),
                          QString(), QStyle::SP_DirHomeIcon);
    ACT_CALENDAR = newAction(this, "ACT_CALENDAR", QStringLiteral("Календарь"), QStringLiteral("Календарь"), QString(),
                             QStyle::SP_FileDialogDetailedView);
    ACT_REFRESH = newAction(this, "ACT_REFRESH", QStringLiteral("Обновить"),
                            QStringLiteral("Перечитать пациентов и записи из папки базы (F5)"), QString(),
                            QStyle::SP_BrowserReload);
    ACT_REFRESH->setShortcut(QKeySequence(Qt::Key_F5));
    // A window-wide context: F5 also works from the list views, which add this action too.
    ACT_REFRESH->setShortcutContext(Qt::WindowShortcut);
    connect(ACT_REFRESH, &QAction::triggered, this, &TFormMainRep::RefreshFromDisk);
    ACT_REP = newAction(this, "ACT_REP", QStringLiteral("Реперторизация"), QStringLiteral("Реперторизация"), QString(),
                        QStyle::SP_FileDialogContentsView);
    ACT_ABOUT = newAction(this, "ACT_ABOUT", QStringLiteral("О программе"), QStringLiteral("О программе"), QString(),
                          QStyle::SP_MessageBoxInformation);
    ACT_EXIT = newAction(this, "ACT_EXIT", QStringLiteral("Выход"), QStringLiteral("Выход из программы"), QString(),
                         QStyle::SP_DialogCloseButton);
    m_pageGroup = new QActionGroup(this);
    // The two page actions are checkable within one exclusive group, so the tool bar shows which
    // page is open; pageChanged sets the check.
    for (QAction *a : {ACT_CARTS, ACT_CALENDAR}) {
        a->setCheckable(true);
        m_pageGroup->addAction(a);
    }
    connect(ACT_CARTS, &QAction::triggered, this, [this] { ShowPage(PageCarts); });
    connect(ACT_CALENDAR, &QAction::triggered, this, [this] { ShowPage(PageCalendar); });
    connect(ACT_REP, &QAction::triggered, this, &TFormMainRep::ACT_REPExecute);
    connect(ACT_ABOUT, &QAction::triggered, this, [this] { ShowAbout(this); });
    connect(ACT_EXIT, &QAction::triggered, this, &QWidget::close);

    ACT_NEW = newAction(this, "ACT_NEW", QStringLiteral("Добавить пациента"), QStringLiteral("Добавить пациента"),
                        QStringLiteral("Добавить"), QStyle::SP_FileIcon);
    ACT_EDIT = newAction(this, "ACT_EDIT", QStringLiteral("Редактровать карту"),
                         QStringLiteral("Редактровать медицинскую карту"), QStringLiteral("Редактровать"),
                         QStyle::SP_FileDialogContentsView);
    ACT_DELETE = newAction(this, "ACT_DELETE", QStringLiteral("Удалить пациента"), QStringLiteral("Удалить пациента"),
                           QStringLiteral("Удалить"), QStyle::SP_TrashIcon);
    ACT_FIND_CART = newAction(this, "ACT_FIND_CART", QStringLiteral("Найти пациента"),
                              QStringLiteral("Найти пациента по ФИО"), QStringLiteral("Найти"),
                              QStyle::SP_FileDialogListView);
    ACT_CART_PRINT = newAction(this, "ACT_CART_PRINT", QStringLiteral("Печать карты"),
                               QStringLiteral("Подготовить для печати"), QStringLiteral("Печать"),
                               QStyle::SP_DriveFDIcon);
    ACT_MOVE = newAction(this, "ACT_MOVE", QStringLiteral("Категория"),
                         QStringLiteral("Другая категория для выделенных пациентов"), QStringLiteral("Категория"),
                         QStyle::SP_ArrowRight);
    ACT_IMPORT = newAction(this, "ACT_IMPORT", QStringLiteral("Импортировать базу данных пацентов"),
                           QStringLiteral("Импортировать базу данных пацентов"), QStringLiteral("Импорт"),
                           QStyle::SP_ArrowDown);
    ACT_EXPORT = newAction(this, "ACT_EXPORT", QStringLiteral("Экспортировать/Сохранить базу данных пацентов"),
                           QStringLiteral("Экспортировать/Сохранить базу данных пацентов"), QStringLiteral("Экспорт"),
                           QStyle::SP_ArrowUp);
    ACT_NEW->setShortcut(QKeySequence(Qt::Key_Insert));
    ACT_EDIT->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    ACT_DELETE->setShortcut(QKeySequence(QStringLiteral("Ctrl+Del")));
    ACT_FIND_CART->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    ACT_CART_PRINT->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    connect(ACT_NEW, &QAction::triggered, this, &TFormMainRep::ACT_NEWExecute);
    connect(ACT_EDIT, &QAction::triggered, this, &TFormMainRep::ACT_EDITExecute);
    connect(ACT_DELETE, &QAction::triggered, this, &TFormMainRep::ACT_DELETEExecute);
    connect(ACT_FIND_CART, &QAction::triggered, this, &TFormMainRep::ACT_FIND_CARTExecute);
    connect(ACT_MOVE, &QAction::triggered, this, &TFormMainRep::ACT_MOVEExecute);
    // Guarded because the command can be replaced by an empty function; UpdateCardCommands also
    // disables the action then.
    connect(ACT_CART_PRINT, &QAction::triggered, this, [this] { if (m_cartPrint) m_cartPrint(); });
    connect(ACT_IMPORT, &QAction::triggered, this, [this] {
        // The list is reread only when RunImportBase returns true.
        if (RunImportBase(this, CardFolder(), DeleteAllFirst, OverwriteSame, m_lastBaseFile))
            LoadCards();
    });
    connect(ACT_EXPORT, &QAction::triggered, this, [this] { RunExportBase(this, CardFolder(), m_lastBaseFile); });

    ACT_ADD_PLANNING = newAction(this, "ACT_ADD_PLANNING", QStringLiteral("Добавить запись на прием"),
                                 QStringLiteral("Добавить запись пациента на прием"), QStringLiteral("Добавить"),
                                 QStyle::SP_FileIcon);
    ACT_DEL_PLANNING = newAction(this, "ACT_DEL_PLANNING", QStringLiteral("Удалить запись на прием"),
                                 QStringLiteral("Удалить запись пациента на прием"), QStringLiteral("Удалить"),
                                 QStyle::SP_TrashIcon);
    ACT_GOTO_LIST = newAction(this, "ACT_GOTO_LIST", QStringLiteral("Перейти к пациенту"),
                              QStringLiteral("Перейти к пациенту (к базе данных)"), QStringLiteral("Перейти"),
                              QStyle::SP_DirHomeIcon);
    ACT_GET_RECEPTION = newAction(this, "ACT_GET_RECEPTION", QStringLiteral("Просмотреть прием"),
                                  QStringLiteral("Просмотреть данные о приеме"), QStringLiteral("Просмотр"),
                                  QStyle::SP_FileDialogContentsView);
    ACT_SET_DATE = newAction(this, "ACT_SET_DATE", QStringLiteral("Перенести запись"),
                             QStringLiteral("Перенести запись на прием на другой день или время"),
                             QStringLiteral("Перенести"), QStyle::SP_BrowserReload);
    ACT_PLANNING_PRINT = newAction(this, "ACT_PLANNING_PRINT", QStringLiteral("Печать списка приемов"),
                                   QStringLiteral("Печать списка приемов на этот день"), QStringLiteral("Печать"),
                                   QStyle::SP_DriveFDIcon);
    // Insert serves both ACT_NEW and ACT_ADD_PLANNING. Each is added only to its own page and list
    // with a widget-with-children context, so the page holding the focus decides which one fires.
    ACT_ADD_PLANNING->setShortcut(QKeySequence(Qt::Key_Insert));
    ACT_DEL_PLANNING->setShortcut(QKeySequence(Qt::Key_Delete));
    ACT_GOTO_LIST->setShortcut(QKeySequence(Qt::Key_Backspace));
    ACT_GET_RECEPTION->setShortcut(QKeySequence(Qt::Key_F3));
    ACT_SET_DATE->setShortcut(QKeySequence(Qt::Key_F2));
    connect(ACT_ADD_PLANNING, &QAction::triggered, this, &TFormMainRep::ACT_ADD_PLANNINGExecute);
    connect(ACT_DEL_PLANNING, &QAction::triggered, this, &TFormMainRep::ACT_DEL_PLANNINGExecute);
    connect(ACT_GOTO_LIST, &QAction::triggered, this, &TFormMainRep::ACT_GOTO_LISTExecute);
    connect(ACT_GET_RECEPTION, &QAction::triggered, this, &TFormMainRep::ACT_GET_RECEPTIONExecute);
    connect(ACT_SET_DATE, &QAction::triggered, this, &TFormMainRep::ACT_SET_DATEExecute);
    connect(ACT_PLANNING_PRINT, &QAction::triggered, this, [this] { if (m_planningPrint) m_planningPrint(); });
}

QWidget *TFormMainRep::buildStartPage()
{
    auto *page = new QWidget;
    auto *label = new QLabel(QStringLiteral("Добро пожаловать в программу \"Ruzuzavidev\"."), page);
    label->setObjectName(QStringLiteral("LabelWelcome"));
    QFont f = label->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(label);
    return page;
}

QWidget *TFormMainRep::buildCartsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("PageCarts"));
    ComboCategory = new QComboBox(page);
    ComboCategory->setObjectName(QStringLiteral("ComboCategory"));
    ComboCategory->setMinimumWidth(220);
    ComboCategory->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated fires only on the user's choice, not when fillCategoryCombo or SetCurrentCategory
    // set the index, so only a choice made by hand reloads the list.
    connect(ComboCategory, &QComboBox::activated, this, &TFormMainRep::categoryChosen);
    BAddCategory = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogNewFolder),
                                   QStringLiteral("Добавить новую категорию"), page);
    BAddCategory->setObjectName(QStringLiteral("BAddCategory"));
    BAddCategory->setToolTip(QStringLiteral("Добавить новую категорию"));
    BDelCategory = new QPushButton(style()->standardIcon(QStyle::SP_DialogDiscardButton),
                                   QStringLiteral("Удалить категорию"), page);
    BDelCategory->setObjectName(QStringLiteral("BDelCategory"));
    BDelCategory->setToolTip(QStringLiteral("Удалить категорию"));
    connect(BAddCategory, &QPushButton::clicked, this, &TFormMainRep::AddCategory);
    connect(BDelCategory, &QPushButton::clicked, this, &TFormMainRep::DeleteCategory);
    auto *categoryRow = new QHBoxLayout;
    auto *categoryLabel = new QLabel(QStringLiteral("Категория:"), page);
    categoryLabel->setBuddy(ComboCategory);
    categoryRow->addWidget(categoryLabel);
    categoryRow->addWidget(ComboCategory);
    categoryRow->addWidget(BAddCategory);
    categoryRow->addWidget(BDelCategory);
    categoryRow->addStretch();

    ToolBarCarts = new QToolBar(page);
    ToolBarCarts->setObjectName(QStringLiteral("ToolBarCarts"));
    ToolBarCarts->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBarCarts->setIconSize(QSize(16, 16));
    for (QAction *a : {ACT_NEW, ACT_EDIT, ACT_DELETE, ACT_FIND_CART})
        ToolBarCarts->addAction(a);
    ToolBarCarts->addSeparator();
    ToolBarCarts->addAction(ACT_CART_PRINT);
    ToolBarCarts->addAction(ACT_MOVE);
    ToolBarCarts->addSeparator();
    ToolBarCarts->addAction(ACT_IMPORT);
    ToolBarCarts->addAction(ACT_EXPORT);

    ListCarts = newListView("ListCarts", page);
    ListCarts->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListCarts->setModel(m_cards);
    QHeaderView *h = ListCarts->horizontalHeader();
    h->setSectionResizeMode(TCardListModel::ColFio, QHeaderView::Stretch);
    h->resizeSection(TCardListModel::ColNum, 80);
    h->resizeSection(TCardListModel::ColAlDiag, 200);
    h->resizeSection(TCardListModel::ColGomDiag, 200);
    connect(h, &QHeaderView::sectionClicked, this, [this](int column) {
        // Sorting reorders the rows: the selected card is remembered by pointer and selected again
        // at its new row.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        TCartItem *card = SelectedCard();
        m_cards->sortByColumn(column);
        SelectCardRow(m_cards->rowOf(card));
        QApplication::restoreOverrideCursor();
    });
    connect(ListCarts, &QTableView::doubleClicked, this, &TFormMainRep::ACT_EDITExecute);
    // Both signals update the commands, since SelectedCardRow looks at the current row as well as
    // at the selection.
    connect(ListCarts->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFormMainRep::UpdateCardCommands);
    connect(ListCarts->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFormMainRep::UpdateCardCommands);
    for (QAction *a : {ACT_NEW, ACT_EDIT, ACT_DELETE, ACT_FIND_CART, ACT_CART_PRINT, ACT_MOVE}) {
        // With a widget-with-children context these act only while the focus is in the list, or
        // anywhere on the page for those added to the page below. ACT_EDIT and ACT_MOVE are not
        // added there, so Return pressed in the category box or on a button does not open a card.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        ListCarts->addAction(a);
    }
    ListCarts->addAction(ACT_REFRESH);
    // Insert, Ctrl+F and the others work from anywhere on the page.
    for (QAction *a : {ACT_NEW, ACT_DELETE, ACT_FIND_CART, ACT_CART_PRINT})
        page->addAction(a);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(categoryRow);
    layout->addWidget(ToolBarCarts);
    layout->addWidget(ListCarts, 1);
    // Tab goes from the category box over its two buttons to the list.
    QWidget::setTabOrder(ComboCategory, BAddCategory);
    QWidget::setTabOrder(BAddCategory, BDelCategory);
    QWidget::setTabOrder(BDelCategory, ListCarts);
    return page;
}

QWidget *TFormMainRep::buildCalendarPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("PageCalendar"));
    DateEdit = new QDateEdit(page);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    DateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DateEdit->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Every change of the field, each arrow click or typed digit, goes to dateEdited;
    // calendarClicked's m_settingDate guard keeps its own setDate from coming back here.
    connect(DateEdit, &QDateEdit::dateChanged, this, &TFormMainRep::dateEdited);
    // Enter in the field; the field losing the focus is no edit (each change
    // was taken as it came) and must not pull the focus back.
    connect(DateEdit, &QDateEdit::editingFinished, this, [this] {
        if (DateEdit->hasFocus())
            dateEdited(DateEdit->date());
    });
    MonthCalendar = new QCalendarWidget(page);
    MonthCalendar->setObjectName(QStringLiteral("MonthCalendar"));
    MonthCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    MonthCalendar->setGridVisible(true);
    // Its natural size: on a large screen the day list takes the room, not the month.
    MonthCalendar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A click, an activation and any change of the selection all go to calendarClicked; reaching
    // it twice for one date only rebuilds the day list again.
    connect(MonthCalendar, &QCalendarWidget::clicked, this, &TFormMainRep::calendarClicked);
    connect(MonthCalendar, &QCalendarWidget::activated, this, &TFormMainRep::calendarClicked);
    connect(MonthCalendar, &QCalendarWidget::selectionChanged, this,
            [this] { calendarClicked(MonthCalendar->selectedDate()); });

    auto *legend = new QGroupBox(QStringLiteral("Цветовая гамма приемов:"), page);
    legend->setObjectName(QStringLiteral("PanelLegend"));
    auto *ll = new QGridLayout(legend);
    int row = 0;
    // One legend row per reception type: a swatch and the name, both in the type's colour.
    for (const QString &name : ReceptionTypeNames()) {
        auto *sw = new QLabel(legend);
        sw->setPixmap(swatch(TypeColor(name)));
        auto *text = new QLabel(name, legend);
        text->setStyleSheet(QStringLiteral("color: %1;").arg(TypeColor(name).name()));
        ll->addWidget(sw, row, 0);
        ll->addWidget(text, row, 1);
        ++row;
    }
    ll->setColumnStretch(1, 1);

    auto *left = new QVBoxLayout;
    left->addWidget(DateEdit);
    left->addWidget(MonthCalendar);
    left->addWidget(legend);
    left->addStretch();

    LabelDay = new QLabel(page);
    LabelDay->setObjectName(QStringLiteral("LabelDay"));
    QFont f = LabelDay->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    LabelDay->setFont(f);
    ToolBarCalendar = new QToolBar(page);
    ToolBarCalendar->setObjectName(QStringLiteral("ToolBarCalendar"));
    ToolBarCalendar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBarCalendar->setIconSize(QSize(16, 16));
    for (QAction *a : {ACT_ADD_PLANNING, ACT_DEL_PLANNING, ACT_GOTO_LIST, ACT_GET_RECEPTION, ACT_SET_DATE,
                       ACT_PLANNING_PRINT})
        ToolBarCalendar->addAction(a);
    ListCalendar = newListView("ListCalendar", page);
    // One entry at a time: SelectedEntryRow uses only the current row.
    ListCalendar->setSelectionMode(QAbstractItemView::SingleSelection);
    ListCalendar->setModel(m_day);
    QHeaderView *h = ListCalendar->horizontalHeader();
    h->setSectionResizeMode(TCalendarDayModel::ColFio, QHeaderView::Stretch);
    h->resizeSection(TCalendarDayModel::ColKind, 100);
    h->resizeSection(TCalendarDayModel::ColType, 100);
    h->resizeSection(TCalendarDayModel::ColTime, 55);
    connect(h, &QHeaderView::sectionClicked, this, [this](int column) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // As in the card list, the selected entry is kept by pointer across the sort.
        TReceptionItem *e = SelectedEntry();
        m_day->sortByColumn(column);
        selectEntry(e);
        QApplication::restoreOverrideCursor();
    });
    connect(ListCalendar, &QTableView::doubleClicked, this, &TFormMainRep::entryDoubleClicked);
    connect(ListCalendar->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFormMainRep::UpdateCalendarCommands);
    connect(ListCalendar->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFormMainRep::UpdateCalendarCommands);
    for (QAction *a : {ACT_ADD_PLANNING, ACT_DEL_PLANNING, ACT_GOTO_LIST, ACT_GET_RECEPTION, ACT_SET_DATE,
                       ACT_PLANNING_PRINT}) {
        // Delete, Backspace, F2 and F3 act only while the list has the focus, so in the date field
        // they keep their editing meaning; only ACT_ADD_PLANNING, on Insert, is added to the whole
        // page.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        ListCalendar->addAction(a);
    }
    ListCalendar->addAction(ACT_REFRESH);
    page->addAction(ACT_ADD_PLANNING);

    auto *right = new QVBoxLayout;
    right->addWidget(LabelDay);
    right->addWidget(ToolBarCalendar);
    right->addWidget(ListCalendar, 1);
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    QWidget::setTabOrder(DateEdit, MonthCalendar);
    QWidget::setTabOrder(MonthCalendar, ListCalendar);
    return page;
}

// ------------------------------------------------------------ loading

void TFormMainRep::LoadCardFile()
{
    // The last category chosen is looked up in the list just read before the cards of that
    // category are loaded.
    m_categories = LoadCategories();
    m_currentCategory = LoadLastCategory(m_categories);
    fillCategoryCombo();
    LoadCards();
}

void TFormMainRep::LoadAll(const std::function<void(const QString &)> &protocol)
{
    // protocol may be empty: the progress texts are then dropped, and the empty function is still
    // passed on to the loaders.
    auto say = [&](const QString &text) {
        if (protocol)
            protocol(text);
    };
    m_categories = LoadCategories();
    m_currentCategory = LoadLastCategory(m_categories);
    fillCategoryCombo();
    say(QStringLiteral("Загрузка данных... Пациенты"));
    LoadCards();
    say(QStringLiteral("Загрузка данных... Ruzuzavidev"));
    // The section links come before the tables the questioning grids are
    // built from; the analysis data loads before the repertories.
    const QString dataDir = GlobalVar().dataDir();
    AnalysisData().LoadQuesLinks(dataDir, protocol);
    AnalysisData().LoadAnalysisData(dataDir, protocol);
    if (TFormRepertorize *rep = FormRepertorize())
        rep->LoadAll(protocol);
}

void TFormMainRep::fillCategoryCombo()
{
    const QSignalBlocker block(ComboCategory);
    ComboCategory->clear();
    ComboCategory->addItems(m_categories);
    // A current category not in the list shows the first entry (indexOf gives -1 and qMax makes it
    // 0), while m_currentCategory keeps its value.
    ComboCategory->setCurrentIndex(qMax(0, m_categories.indexOf(m_currentCategory)));
}

void TFormMainRep::categoryChosen(int index)
{
    // The combo was filled from m_categories, so its index maps to the same entry there.
    if (index >= 0 && index < m_categories.size())
        SetCurrentCategory(m_categories[index]);
}

void TFormMainRep::SetCurrentCategory(const QString &category)
{
    m_currentCategory = category;
    {
        const QSignalBlocker block(ComboCategory);
        ComboCategory->setCurrentIndex(qMax(0, m_categories.indexOf(category)));
    }
    LoadCards();
}

void TFormMainRep::LoadCards()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The day list points into the cards about to be replaced, so it is emptied before setCards.
    m_day->clear();
    // Taken before reading: a change made meanwhile is read again later, never missed.
    m_polled = folderStamps();
    // m_seen becomes the whole state as read now, so writes made before this point, this window's
    // own included, no longer count as foreign changes.
    m_seen = baseState();
    CardList list;
    ::LoadCards(list, m_currentCategory, m_categories);
    m_cards->setCards(std::move(list));
    QApplication::restoreOverrideCursor();
    // Rebuilt once the cards are in, since clear emptied it.
    RebuildDayList();
    UpdateCardCommands();
    // The watched paths are renewed after each load.
    watchBaseFolder();
}

QStringList TFormMainRep::WatchedPaths() const
{
    return m_watcher->directories() + m_watcher->files();
}

void TFormMainRep::watchBaseFolder()
{
    // Watched afresh: a file replaced by rename (every save) is a new file to follow.
    if (const QStringList watched = WatchedPaths(); !watched.isEmpty())
        m_watcher->removePaths(watched);
    QStringList paths;
    // Only paths that exist are added; a folder or category file that appears later is still
    // noticed by pollBaseFolder.
    for (const QString &path : {CardFolder(), CategoryFile()})
        if (QFileInfo::exists(path))
            paths << path;
    if (!paths.isEmpty())
        m_watcher->addPaths(paths);
}

TFormMainRep::FileStamp TFormMainRep::stampOf(const QString &path)
{
    const QFileInfo fi(path);
    // Size, modification time and metadata change time, in milliseconds: a file renamed into
    // place, or edited with its size kept, still changes a time.
    return {fi.size(), fi.lastModified().toMSecsSinceEpoch(), fi.metadataChangeTime().toMSecsSinceEpoch()};
}

TFormMainRep::BaseState TFormMainRep::baseState()
{
    BaseState state;
    const QString folder = CardFolder();
    // Every file of the card folder, hidden ones included but no subfolders, plus the category
    // file when it exists: one status call per file, made on loading and after the refresh delay.
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        state.insert(folder + u'/' + name, stampOf(folder + u'/' + name));
    if (const QString categories = CategoryFile(); QFileInfo::exists(categories))
        state.insert(categories, stampOf(categories));
    return state;
}

TFormMainRep::BaseState TFormMainRep::folderStamps()
{
    BaseState state;
    // Only the folder itself and the category file, each taken even when missing, so a path
    // appearing also changes the stamps.
    for (const QString &path : {CardFolder(), CategoryFile()})
        state.insert(path, stampOf(path));
    return state;
}

void TFormMainRep::pollBaseFolder()
{
    BaseState now = folderStamps();
    // Unchanged stamps cost nothing more; a change is remembered, so each one triggers only once.
    if (now == m_polled)
        return;
    m_polled = std::move(now);
    // Our own saves change the folder too; the full comparison tells them apart.
    folderChanged();
}

void TFormMainRep::noteOwnWrites(const QStringList &paths)
{
    for (const QString &path : paths) {
        // Each path's stamp is taken as seen, or dropped when the path is gone, as after a
        // deletion. refreshWhenIdle then finds the base unchanged after this window's own write,
        // while another workplace's change to any other file still shows.
        if (QFileInfo::exists(path))
            m_seen.insert(path, stampOf(path));
        else
            m_seen.remove(path);
    }
}

void TFormMainRep::noteOwnWrites(const TCartItem &card)
{
    const QString stem = CardFolder() + u'/' + card.baseName();
    // The card's three files, named from its base name in the card folder.
    noteOwnWrites({stem + QStringLiteral(".ini"), stem + QStringLiteral(".dat"), stem + QStringLiteral(".rtf")});
}

void TFormMainRep::folderChanged()
{
    // Restarting pushes the refresh RefreshDelayMs past the latest change.
    m_refreshTimer->start();
}

void TFormMainRep::refreshWhenIdle()
{
    // Never under an open window: it may hold cards of the list (the card
    // window, a question on the way to a save).
    if (QApplication::activeModalWidget()) {
        // Tried again after another delay, until no modal window is open.
        m_refreshTimer->start();
        return;
    }
    // Only a state different from m_seen rereads the base; a change that was our own does nothing.
    if (baseState() != m_seen)
        RefreshFromDisk();
}

void TFormMainRep::RefreshFromDisk()
{
    // A pending delayed refresh would only read the same files again.
    m_refreshTimer->stop();
    // The list holds nothing unsaved (every window saves as it closes): reading
    // it again loses nothing. What is selected is found again by its file.
    const TCartItem *selected = SelectedCard();
    const QString cardFile = selected ? selected->FileName : QString();
    // Every selected row: "Категория" moves them all, and must not find fewer.
    QStringList selectedFiles;
    for (const QModelIndex &i : ListCarts->selectionModel()->selectedRows())
        if (const TCartItem *c = m_cards->cardAt(i.row()))
            selectedFiles << c->FileName;
    const TReceptionItem *entry = SelectedEntry();
    const QString entryFile = entry && entry->Owner ? entry->Owner->FileName : QString();
    // The entry is remembered by its card's file and its position in that card, since the pointers
    // die with the reload.
    const int entryIndex = entry && entry->Owner ? entry->Owner->indexOf(entry) : -1;

    m_categories = LoadCategories();
    // A category deleted at another workplace falls back to NoCategory().
    if (!m_categories.contains(m_currentCategory))
        m_currentCategory = NoCategory();
    fillCategoryCombo();
    LoadCards();
    // SelectCardRow clears the selection and makes the former current card current again; the
    // other formerly selected rows are added to it below. A card no longer listed gives row -1 and
    // is passed over.
    SelectCardRow(m_cards->rowOfFileName(cardFile));
    for (const QString &file : std::as_const(selectedFiles))
        if (const int row = m_cards->rowOfFileName(file); row >= 0 && file != cardFile)
            ListCarts->selectionModel()->select(m_cards->index(row, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const TReceptionItem *again = nullptr;
    // The entry is taken again by its former position only if its card is still listed and that
    // position is still in range; otherwise nothing is selected.
    if (const TCartItem *owner = m_cards->cardAt(m_cards->rowOfFileName(entryFile));
        owner && entryIndex >= 0 && entryIndex < owner->Count())
        again = owner->Receptions[size_t(entryIndex)].get();
    selectEntry(again);
}

// ------------------------------------------------------------ pages

void TFormMainRep::ShowPage(int page)
{
    // Setting the index the widget already has emits no currentChanged, so pageChanged is called
    // directly.
    if (PageControl->currentIndex() == page)
        pageChanged(page);
    else
        PageControl->setCurrentIndex(page);
}

int TFormMainRep::CurrentPage() const
{
    return PageControl->currentIndex();
}

void TFormMainRep::pageChanged(int page)
{
    if (page == PageCarts) {
        ACT_CARTS->setChecked(true);
        LabelCaption->setText(ACT_CARTS->toolTip());
        ListCarts->setFocus();
        UpdateCardCommands();
    } else if (page == PageCalendar) {
        ACT_CALENDAR->setChecked(true);
        LabelCaption->setText(ACT_CALENDAR->toolTip());
        // The day list is rebuilt on each arrival, so changes made on the card page show.
        RebuildDayList();
        MonthCalendar->setFocus();
    } else {
        // The exclusion policy is relaxed while both actions are unchecked and set back after,
        // leaving the start page with no page action checked.
        m_pageGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        for (QAction *a : m_pageGroup->actions())
            a->setChecked(false);
        m_pageGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
        LabelCaption->clear();
    }
}

// ------------------------------------------------------------ card list

TCartItem *TFormMainRep::SelectedCard() const
{
    return m_cards->cardAt(SelectedCardRow());
}

int TFormMainRep::SelectedCardRow() const
{
    const QModelIndex current = ListCarts->currentIndex();
    // The current row counts only while it is selected. With extended selection it can be
    // deselected, and then the first selected row is used, or -1 when there is none.
    if (current.isValid() && ListCarts->selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return current.row();
    const QModelIndexList rows = ListCarts->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TFormMainRep::SelectCardRow(int row)
{
    // Any row out of range, -1 included, leaves nothing selected or current.
    if (row < 0 || row >= m_cards->rowCount()) {
        ListCarts->clearSelection();
        ListCarts->setCurrentIndex(QModelIndex());
    } else {
        const QModelIndex index = m_cards->index(row, 0);
        ListCarts->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
        ListCarts->scrollTo(index);
    }
    UpdateCardCommands();
}

void TFormMainRep::UpdateCardCommands()
{
    const TCardCommandState s = CardCommandState(SelectedCard() != nullptr, m_cards->rowCount());
    ACT_NEW->setEnabled(s.New);
    ACT_EDIT->setEnabled(s.Edit);
    ACT_DELETE->setEnabled(s.Delete);
    // Print also needs a print command to be set.
    ACT_CART_PRINT->setEnabled(s.Print && bool(m_cartPrint));
    ACT_FIND_CART->setEnabled(s.Find);
    // Always on: ACT_MOVEExecute itself warns when no row is selected.
    ACT_MOVE->setEnabled(true);
}

void TFormMainRep::SetCartPrintCommand(std::function<void()> command)
{
    m_cartPrint = std::move(command);
    UpdateCardCommands();
}

void TFormMainRep::SetPlanningPrintCommand(std::function<void()> command)
{
    m_planningPrint = std::move(command);
    UpdateCalendarCommands();
}

void TFormMainRep::ACT_NEWExecute()
{
    TFormMedCart2 form(this);
    // The form starts empty, and the card it fills is cleared too before StoreCard copies the form
    // into it.
    form.ResetCard();
    if (ExecDialog(&form) != QDialog::Accepted)
        return;
    auto card = std::make_unique<TCartItem>();
    ClearCard(*card);
    form.StoreCard(*card);
    const bool created = CreateCard(*card, m_currentCategory);
    // Recorded even when creation failed, so files it left behind count as our own.
    noteOwnWrites(*card);
    if (!created)
        return;
    // Only a card written to disk joins the list; addCard gives the row it lands on in the current
    // sort.
    const int row = m_cards->addCard(std::move(card));
    RebuildDayList();
    SelectCardRow(row);
    ListCarts->setFocus();
}

void TFormMainRep::ACT_EDITExecute()
{
    TCartItem *card = SelectedCard();
    if (!card)
        return;
    TCardLock lock;
    // Locked goes on to edit; ReadOnly shows the card as it is on disk and returns; None does
    // nothing.
    switch (lockForEditing(lock, *card, true)) {
    case EditAccess::Locked: break;
    case EditAccess::ReadOnly: ShowCardReadOnly(*card); return;
    case EditAccess::None: return;
    }
    // The category the save writes: the list's, unless another workplace
    // moved the card meanwhile (then it stays where it was moved).
    QString category = m_currentCategory;
    // The list may be older than the files: the window opens on the card as it is now.
    if (CardChangedOnDisk(*card) && !reloadChangedCard(card, QString(), &category))
        return;
    QString unsaved;  // what a refused save held, shown beside the window
    // Each pass shows the card and saves it. A save refused because the file changed elsewhere
    // rereads the card and shows the form again, with the unsaved text beside it. Cancel ends
    // without saving, and a save that wrote or failed leaves the loop.
    for (;;) {
        TFormMedCart2 form(this);
        form.ShowCard(*card);
        if (!unsaved.isEmpty())
            showUnsavedText(&form, unsaved);
        if (ExecDialog(&form) != QDialog::Accepted)
            return;
        m_day->clear();  // the card's receptions are about to be replaced
        form.StoreCard(*card);
        const SaveResult saved = SaveCard(*card, category);
        // The own write is recorded whatever the outcome, so the refresh timer does not reread the
        // base for it.
        noteOwnWrites(*card);
        if (saved.changed()) {
            // Another workplace wrote the card since it was read here (its own
            // program without locks, or a file copied in): nothing was written.
            CurrentMessageSink()->ask(MsgKind::Warning, QStringLiteral("Редактирование файла"),
                                      QStringLiteral("Карта изменена на другом рабочем месте после того, как была "
                                                     "открыта здесь. Ваши изменения не записаны.\rКарта будет "
                                                     "перечитана, а ваш вариант останется виден в отдельном окне, "
                                                     "чтобы его можно было скопировать."),
                                      MB_Refresh, MB_Refresh);
            TCartItem current;
            current.FileName = card->FileName;
            ReloadCard(current);  // left empty when the card is gone: all of ours is shown
            // Built from our card and the copy just read, before card is replaced by the reread.
            unsaved = UnsavedCardText(*card, current);
            // card is replaced by the file's version; when the card is gone the list is reloaded
            // and card must not be used again.
            if (!reloadChangedCard(card, unsaved, &category))
                return;
            continue;
        }
        // A save that neither wrote nor met a changed file reports an error; the card in the list
        // still holds the form's text.
        if (!saved)
            ShowError(QStringLiteral("Редактирование файла"),
                      QStringLiteral("Ошибка обновления файла данных.\rВозможно, диск защищен от записи."));
        break;
    }
    // reloadChangedCard changes category when the card was moved elsewhere; the card then leaves
    // this list.
    if (category != m_currentCategory) {
        LoadCards();  // no longer one of this category's cards
        return;
    }
    m_cards->refreshCard(card);
    RebuildDayList();
    SelectCardRow(m_cards->rowOf(card));
}

void TFormMainRep::ShowCardReadOnly(const TCartItem &card)
{
    // As it is on disk now: the other workplace may have saved since the list was read.
    TCartItem current;
    current.FileName = card.FileName;
    // A separate copy, so the listed card stays as it is; a card deleted elsewhere fails to load.
    if (!LoadCard(current)) {
        ShowError(QString(), QStringLiteral("Ошибка чтения файла карты: \"") + CardFolder() + u'/' + card.FileName +
                                 QStringLiteral("\".\rВозможно, карта удалена на другом рабочем месте."));
        return;
    }
    TFormMedCart2 form(this);
    form.SetReadOnly();
    form.ShowCard(current);
    ExecDialog(&form);  // read-only: nothing is saved
}

bool TFormMainRep::reloadChangedCard(TCartItem *card, const QString &unsaved, QString *category)
{
    // The card's receptions are about to be replaced, so the day list must not keep pointers into
    // them.
    m_day->clear();
    QString index;
    if (ReloadCard(*card, CardFolder(), &index)) {
        // A card now stored under another category keeps its stored index as the category for the
        // next save.
        if (CardCategory(index, m_categories) != m_currentCategory)
            *category = index;
        m_cards->refreshCard(card);
        RebuildDayList();
        return true;
    }
    ShowWarning(QStringLiteral("Карта удалена на другом рабочем месте."));
    if (!unsaved.isEmpty()) {
        // Run modally, so the user can copy the text before the list is reread.
        ExecDialog(showUnsavedText(this, unsaved));
    }
    // Rereading drops the card from the list; after false the caller's card pointer no longer
    // belongs to the list.
    LoadCards();
    return false;
}

void TFormMainRep::ACT_DELETEExecute()
{
    const int row = SelectedCardRow();
    TCartItem *card = m_cards->cardAt(row);
    if (!card)
        return;
    // Not from under another workplace's open card window: its save would bring the card back.
    TCardLock lock;
    // The lock must be fully held, with no read-only choice, and the user must confirm; the
    // question is asked only once the lock is taken.
    if (lockForEditing(lock, *card, false) != EditAccess::Locked || !ConfirmDeleteFn()(card->Fio))
        return;
    const bool deleted = DeleteCard(*card);
    // The deleted files leave m_seen, so the deletion is not taken for another workplace's change.
    noteOwnWrites(*card);
    if (!deleted)
        return;
    // The day list is cleared before the card and its receptions leave the model.
    m_day->clear();
    m_cards->removeRow(row);
    RebuildDayList();
    // RowAfterRemoval picks the row to select next from the old row and the new count.
    SelectCardRow(RowAfterRemoval(row, m_cards->rowCount()));
}

TFormSearchPatient *TFormMainRep::SearchDialog()
{
    // Created on first use and reused after that.
    if (!m_search) {
        m_search = new TFormSearchPatient(this);
        m_search->FindNext = [this](const QString &text) { FindNextCard(text); };
    }
    return m_search;
}

void TFormMainRep::ACT_FIND_CARTExecute()
{
    if (m_cards->rowCount() == 0)
        return;
    TFormSearchPatient *dialog = SearchDialog();
    // Its bottom-right corner at that of the list's client area.
    const QWidget *area = ListCarts->viewport();
    const QPoint corner = area->mapToGlobal(QPoint(area->width(), area->height()));
    dialog->move(corner.x() - 375, corner.y() - 135);
    ExecDialog(dialog);
}

void TFormMainRep::FindNextCard(const QString &text)
{
    const QStringList names = m_cards->fioTexts();
    const int selected = SelectedCardRow();
    // The search starts below the selected row, or at the top with none. Example: with row 3
    // selected it starts at row 4, and when nothing matches from there the user is asked whether
    // to start again from row 0; No and Cancel both stop.
    int found = FindCardByFirstWord(names, selected < 0 ? 0 : selected + 1, text);
    if (found < 0) {
        if (AskConfirm(QStringLiteral("Поиск завершен. Начать сначала?"), MB_Yes | MB_No | MB_Cancel) != MB_Yes)
            return;
        found = FindCardByFirstWord(names, 0, text);
        if (found < 0)
            return;
    }
    SelectCardRow(found);
    ListCarts->setFocus();
}

void TFormMainRep::ACT_MOVEExecute()
{
    std::vector<const TCartItem *> cards;
    for (const QModelIndex &i : ListCarts->selectionModel()->selectedRows())
        if (const TCartItem *c = m_cards->cardAt(i.row()))
            cards.push_back(c);
    if (cards.empty()) {
        ShowWarning(QStringLiteral("Выделите пациентов в списке, которые нужно переместить в другую категорию."));
        return;
    }
    TFormDialog *d = FormDialog();
    d->ClearFields();
    d->SetTitle(QStringLiteral("Смена категории"));
    d->AddField(TFormDialog::KindCombo, QStringLiteral("Переместить в категорию"), false, 300, true, true, QString(),
                QStringLiteral("E1"));
    d->AddItems(QStringLiteral("E1"), MoveTargets(m_categories, m_currentCategory));
    if (ExecDialog(d) != QDialog::Accepted)
        return;
    const QString target = d->FieldText(QStringLiteral("E1"));
    // A name no longer in the list, or the current category itself, moves nothing.
    if (!m_categories.contains(target) || target == m_currentCategory)
        return;
    MoveCards(cards, target);
    // LoadCards takes the whole state as seen, so the move's writes need no noteOwnWrites, and the
    // moved cards leave the list.
    LoadCards();
}

void TFormMainRep::AddCategory()
{
    TFormDialog *d = FormDialog();
    // The dialog is asked again after each refused name; only Cancel or a failed list change leave
    // without adding.
    for (;;) {
        d->ClearFields();
        d->SetTitle(QStringLiteral("Добавить категорию"));
        d->AddField(TFormDialog::KindText, QStringLiteral("Введите название"), false, 150, true, true, QString(),
                    QStringLiteral("E1"));
        if (ExecDialog(d) != QDialog::Accepted)
            return;
        // Trimmed, so that the name matches the INDEX its cards are written with.
        const QString name = TrimCategoryName(d->FieldText(QStringLiteral("E1")));
        if (name.isEmpty()) {
            ShowWarning(QStringLiteral("Не введено значение."));
            continue;
        }
        // Stored as "?", such a name would no longer match its cards' INDEX.
        if (const QStringList bad = UnstorableCharacters(name); !bad.isEmpty()) {
            ShowWarning(UnstorableCategoryText(bad));
            continue;
        }
        if (CategoryExists(m_categories, name)) {
            ShowWarning(QStringLiteral("Категория \"") + name +
                        QStringLiteral("\" существует, введите другое название."));
            continue;
        }
        if (!changeCategories(CategoryChange::Add, name))
            return;
        // The list switches to the new category.
        SetCurrentCategory(name);
        return;
    }
}

void TFormMainRep::DeleteCategory()
{
    TFormDialog *d = FormDialog();
    d->ClearFields();
    d->SetTitle(QStringLiteral("Удалить категорию"));
    d->AddField(TFormDialog::KindCombo, QStringLiteral("Выберите"), false, 300, true, true, QString(),
                QStringLiteral("E1"));
    d->AddItems(QStringLiteral("E1"), DeletableCategories(m_categories));
    if (ExecDialog(d) != QDialog::Accepted)
        return;
    const QString name = d->FieldText(QStringLiteral("E1"));
    // NoCategory() cannot be removed, and a name no longer listed is ignored.
    if (name == NoCategory() || !m_categories.contains(name))
        return;
    if (!changeCategories(CategoryChange::Remove, name))
        return;
    // Deleting the category on show falls back to NoCategory() and rereads its cards; otherwise
    // only the box changes.
    if (name == m_currentCategory) {
        m_currentCategory = NoCategory();
        fillCategoryCombo();
        LoadCards();
    } else {
        fillCategoryCombo();
    }
}

bool TFormMainRep::changeCategories(CategoryChange change, const QString &name)
{
    // The list is shared: the one change goes onto the list as it is now, so
    // categories added at other workplaces stay and show up here too.
    TCardLock lock;
    if (!lockCategoryList(lock))
        return false;
    QStringList merged;
    SaveResult saved = ChangeCategories(change, name, &merged);
    // Written meanwhile by a program that takes no lock: read it again.
    for (int attempt = 0; saved.changed() && attempt < 3; ++attempt)
        saved = ChangeCategories(change, name, &merged);
    // Up to four attempts in all while the file keeps changing under the write. The lock is
    // released before any warning, so it is not held while the user reads it.
    lock.release();
    // The category file's new stamp is ours.
    noteOwnWrites({CategoryFile()});
    if (saved.changed()) {
        ShowWarning(QStringLiteral("Список категорий изменяется на другом рабочем месте. Повторите позже."));
        return false;
    }
    // A list that cannot be written is still used for this run, as before.
    m_categories = merged;
    fillCategoryCombo();
    return true;
}

// ------------------------------------------------------------ calendar

QDate TFormMainRep::CalendarDate() const
{
    return MonthCalendar->selectedDate();
}

void TFormMainRep::SetCalendarDate(const QDate &date)
{
    {
        // The calendar's own selectionChanged is blocked, so calendarClicked runs once, below.
        const QSignalBlocker block(MonthCalendar);
        MonthCalendar->setSelectedDate(date);
    }
    calendarClicked(date);
}

void TFormMainRep::calendarClicked(const QDate &date)
{
    // The guard breaks the loop between the two date controls: setDate here emits dateChanged, and
    // dateEdited's setSelectedDate emits selectionChanged.
    if (m_settingDate)
        return;
    m_settingDate = true;
    DateEdit->setDate(date);  // without the field's own change handling
    m_settingDate = false;
    // The day caption is built from the day, the month name in the genitive and the year.
    LabelDay->setText(DayLabelText(date.day(), GenitiveMonthName(date.month()), date.year()));
    RebuildDayList();
}

void TFormMainRep::dateEdited(const QDate &date)
{
    // An invalid date, as from half-typed input, is ignored.
    if (m_settingDate || !date.isValid())
        return;
    // Typing goes on in the field; a change made from elsewhere leaves the
    // focus where the user put it.
    const bool typing = DateEdit->hasFocus();
    m_settingDate = true;
    MonthCalendar->setSelectedDate(date);
    m_settingDate = false;
    LabelDay->setText(DayLabelText(date.day(), GenitiveMonthName(date.month()), date.year()));
    RebuildDayList();
    if (typing)
        DateEdit->setFocus();
}

void TFormMainRep::RebuildDayList()
{
    // The selected entry is kept by pointer across the rebuild and selected again if it is still
    // listed.
    TReceptionItem *keep = SelectedEntry();
    m_day->rebuild(*m_cards, CalendarDate());
    selectEntry(keep);
}

TReceptionItem *TFormMainRep::SelectedEntry() const
{
    return m_day->entryAt(SelectedEntryRow());
}

int TFormMainRep::SelectedEntryRow() const
{
    const QModelIndex current = ListCalendar->currentIndex();
    // Only a current row that is also selected counts; otherwise the result is -1.
    return current.isValid() && ListCalendar->selectionModel()->isRowSelected(current.row(), QModelIndex())
               ? current.row()
               : -1;
}

void TFormMainRep::SelectEntryRow(int row)
{
    // Any row out of range, -1 included, leaves nothing selected or current.
    if (row < 0 || row >= m_day->rowCount()) {
        ListCalendar->clearSelection();
        ListCalendar->setCurrentIndex(QModelIndex());
    } else {
        const QModelIndex index = m_day->index(row, 0);
        ListCalendar->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
        ListCalendar->scrollTo(index);
    }
    UpdateCalendarCommands();
}

void TFormMainRep::selectEntry(const TReceptionItem *entry)
{
    SelectEntryRow(entry ? m_day->rowOf(entry) : -1);
}

void TFormMainRep::UpdateCalendarCommands()
{
    const TCalendarCommandState s = CalendarCommandState(SelectedEntry(), m_day->rowCount());
    ACT_ADD_PLANNING->setEnabled(s.AddPlanning);
    ACT_DEL_PLANNING->setEnabled(s.DelPlanning);
    ACT_GOTO_LIST->setEnabled(s.GotoList);
    ACT_GET_RECEPTION->setEnabled(s.GetReception);
    ACT_SET_DATE->setEnabled(s.SetDate);
    // Print also needs a planning print command to be set.
    ACT_PLANNING_PRINT->setEnabled(s.Print && bool(m_planningPrint));
}

void TFormMainRep::entryDoubleClicked()
{
    const TReceptionItem *e = SelectedEntry();
    if (!e)
        return;
    // An appointment opens the reschedule form; a reception is shown read-only.
    if (e->Planned)
        ACT_SET_DATEExecute();
    else
        ACT_GET_RECEPTIONExecute();
}

SaveResult TFormMainRep::changeAppointments(TCartItem *card, const std::function<bool(TCartItem &)> &change)
{
    // Written at once, so under the card's lock and onto the file as it is
    // now: two workplaces booking into one patient both keep their entries.
    TCardLock lock;
    // A null card, or a lock not taken (no read-only choice is offered here), fails without
    // writing.
    if (!card || lockForEditing(lock, *card, false) != EditAccess::Locked)
        return SaveResult::Failed;
    m_day->clear();  // the card's receptions are replaced by those on disk
    // ChangeReceptions hands change the card as it is on disk. The lambdas given here return false
    // when the entry they look for is not in that copy.
    const SaveResult result = ChangeReceptions(*card, change);
    noteOwnWrites(*card);
    // The lock is released only after the own write is recorded.
    lock.release();
    // A changed result means the file differed from this window's copy; the calendar then shows
    // the entries as they now are.
    if (result.changed())
        ShowWarning(QStringLiteral("Эта запись на прием изменена или удалена на другом рабочем месте. "
                                   "Календарь показывает записи пациента такими, какие они сейчас."));
    return result;
}

void TFormMainRep::ACT_ADD_PLANNINGExecute()
{
    TFormPlan form(this);
    form.SetWithPatients(true);
    form.ResetPlan();
    form.DateEdit->setDate(CalendarDate());
    // The form lists the loaded patients, so SelectedPatient is a row of m_cards.
    form.FillPatients(*m_cards);
    if (ExecDialog(&form) != QDialog::Accepted)
        return;
    TCartItem *card = m_cards->cardAt(form.SelectedPatient());
    if (!card)
        return;
    TReceptionItem booked;
    // InitReception sets the entry up for this card before it is marked as an appointment and the
    // form's values are stored into it.
    InitReception(card, booked);
    booked.Planned = true;
    form.StorePlan(booked);
    const SaveResult saved = changeAppointments(card, [&](TCartItem &fresh) {
        // A copy of booked is appended to the fresh card, so it joins whatever other workplaces
        // booked meanwhile.
        fresh.append(std::make_unique<TReceptionItem>(booked));
        return true;
    });
    if (!saved) {
        // Not on disk (the error was shown): not in the calendar either.
        RebuildDayList();
        return;
    }
    // The appointment just appended is taken to be the card's last reception.
    TReceptionItem *raw = card->Receptions.back().get();
    const QDate date = EntryDate(*raw);
    // The calendar jumps to the appointment's day when that is not the day shown.
    if (date.isValid() && date != CalendarDate())
        SetCalendarDate(date);
    RebuildDayList();
    selectEntry(raw);
    ListCalendar->setFocus();
}

void TFormMainRep::ACT_SET_DATEExecute()
{
    TReceptionItem *e = SelectedEntry();
    if (!e || !e->Planned)
        return;
    TFormPlan form(this);
    form.SetWithPatients(false);
    form.ResetPlan();
    form.ShowPlan(*e);
    if (ExecDialog(&form) != QDialog::Accepted)
        return;
    // Found again by what it holds in the file as read now, not by position.
    const TReceptionItem before = *e;
    // e points into receptions that changeAppointments replaces, so the old entry, the edited one
    // and its card are copied or taken before the write.
    TReceptionItem edited = *e;
    form.StorePlan(edited);
    TCartItem *card = e->Owner;
    const SaveResult saved = changeAppointments(card, [&](TCartItem &fresh) {
        // Not found means another workplace changed or removed the entry; false reports that and
        // nothing is changed.
        const int i = FindSameReception(fresh, before);
        if (i < 0)
            return false;
        TReceptionItem &target = *fresh.Receptions[size_t(i)];
        TCartItem *owner = target.Owner;
        target = edited;
        // The edited copy still carries the old entry's owner, so the fresh entry's owner is put
        // back.
        target.Owner = owner;
        return true;
    });
    if (!saved) {
        RebuildDayList();
        return;
    }
    // Found again by its new contents, since the write replaced every entry; if it is not found,
    // nothing is selected.
    const int at = FindSameReception(*card, edited);
    TReceptionItem *moved = at < 0 ? nullptr : card->Receptions[size_t(at)].get();
    const QDate date = moved ? EntryDate(*moved) : QDate();
    if (date.isValid() && date != CalendarDate())
        SetCalendarDate(date);
    RebuildDayList();
    selectEntry(moved);
    ListCalendar->setFocus();
}

void TFormMainRep::ACT_DEL_PLANNINGExecute()
{
    const int row = SelectedEntryRow();
    TReceptionItem *e = m_day->entryAt(row);
    if (!e || !e->Planned)
        return;
    TCartItem *card = e->Owner;
    const QString fio = card ? card->Fio : QString();
    // The question names the entry's date, time and patient; only OK deletes.
    if (AskConfirm(QStringLiteral("Удалить данные о записи на прием за ") + e->Date + u' ' + e->Time +
                       QStringLiteral(" для ") + fio + QStringLiteral("?"),
                   MB_Ok | MB_Cancel) != MB_Ok)
        return;
    // An entry that its card does not hold stops here with an error.
    const int index = card ? card->indexOf(e) : -1;
    if (index < 0) {
        ShowError(QString(), QStringLiteral("Потеря класса TPReceptionItem!"));
        return;
    }
    const TReceptionItem gone = *e;
    // The outcome needs no test: whether or not the delete was written, the day list is rebuilt
    // from the cards as they now are.
    changeAppointments(card, [&](TCartItem &fresh) {
        const int i = FindSameReception(fresh, gone);
        if (i < 0)
            return false;
        fresh.takeAt(i);
        return true;
    });
    // rebuild is called directly instead of RebuildDayList, so the old selection is not kept and
    // the row after the removed one is chosen.
    m_day->rebuild(*m_cards, CalendarDate());
    SelectEntryRow(RowAfterRemoval(row, m_day->rowCount()));
}

void TFormMainRep::ACT_GOTO_LISTExecute()
{
    const TReceptionItem *e = SelectedEntry();
    if (!e || !e->Owner)
        return;
    // The card is found by its file name; a card no longer listed gives -1, which leaves nothing
    // selected.
    const int row = m_cards->rowOfFileName(e->Owner->FileName);
    ShowPage(PageCarts);
    SelectCardRow(row);
    ListCarts->setFocus();
}

void TFormMainRep::ACT_GET_RECEPTIONExecute()
{
    const TReceptionItem *e = SelectedEntry();
    if (!e || e->Planned)
        return;
    TCartItem *card = e->Owner;
    const int position = card ? card->indexOf(e) : -1;
    if (position < 0) {
        ShowError(QString(), QStringLiteral("Потеря класса TPReceptionItem!"));
        return;
    }
    // The whole card, appointments included, goes to the cycle computation together with the
    // entry's position in it.
    std::vector<const TReceptionItem *> entries;
    for (const auto &r : card->Receptions)
        entries.push_back(r.get());
    TFormReception form(this);
    form.SetMode(2);
    form.ResetReception();
    form.ShowReception(*e);
    form.ComputeCycle(entries, position);
    ExecDialog(&form);  // read-only: nothing is saved
}

void TFormMainRep::OpenFileArgument(const QString &path)
{
    const QFileInfo info(path);
    // The suffix is compared in lower case, so ".DBP" and ".dbp" both import.
    const QString suffix = info.suffix().toLower();
    if (!info.isFile()) {
        ShowError(QString(), QStringLiteral("Файл \"") + path + QStringLiteral("\" не найден."));
        return;
    }
    if (suffix == u"dbp") {
        if (RunImportBase(this, CardFolder(), DeleteAllFirst, OverwriteSame, m_lastBaseFile, info.absoluteFilePath()))
            LoadCards();
        return;
    }
    if (suffix != u"dbs") {
        ShowError(QString(), QStringLiteral("Файл \"") + path
                                 + QStringLiteral("\" не является файлом случая (.dbs) или базой пациентов (.dbp)."));
        return;
    }
    TFormRepertorize *rep = FormRepertorize();
    if (!rep)
        return;
    rep->SetMode(0);
    if (!rep->OpenCaseFile(info.absoluteFilePath()))
        return;
    // CaseFileName is set only after the case has opened.
    rep->CaseFileName = info.absoluteFilePath();
    ExecDialog(rep);
}

void TFormMainRep::ACT_REPExecute()
{
    TFormRepertorize *rep = FormRepertorize();
    if (!rep)
        return;
    rep->SetMode(0);
    ExecDialog(rep);
}

void TFormMainRep::closeEvent(QCloseEvent *event)
{
    // Only a close reaches here: a termination signal ends the event loop
    // without one, and so without the backup (it must end promptly).
    if (!m_exitBackupDone) {
        // Set before the backup runs, so a second close during or after it does not run the backup
        // again.
        m_exitBackupDone = true;
        RunExitBackup(this, CardFolder(), QDate::currentDate());
    }
    QMainWindow::closeEvent(event);
}
