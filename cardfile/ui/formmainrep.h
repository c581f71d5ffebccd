#pragma once

#include <QHash>
#include <QMainWindow>
#include <QStringList>

#include <functional>

class QAction;
class QActionGroup;
class QCalendarWidget;
class QComboBox;
class QDateEdit;
class QFileSystemWatcher;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;
class QToolBar;
class TCalendarDayModel;
class TCardListModel;
class TFormSearchPatient;
class SaveResult;
enum class CategoryChange;
struct TCartItem;
struct TReceptionItem;

// The main window of rubrica: a start page, the patient page (the cards of
// one category) and the calendar page (one day's receptions and planned
// appointments of those patients), switched from the bar on the left.
class TFormMainRep : public QMainWindow
{
    Q_OBJECT
public:
    enum Page { PageStart, PageCarts, PageCalendar };

    explicit TFormMainRep(QWidget *parent = nullptr);
    ~TFormMainRep() override;

    // Start-up under the splash: categories, the last category, its cards,
    // then the repertories.
    void LoadAll(const std::function<void(const QString &)> &protocol = {});
    // Categories and cards only (what LoadAll does before the repertories).
    void LoadCardFile();

    QString CurrentCategory() const { return m_currentCategory; }
    const QStringList &Categories() const { return m_categories; }
    void SetCurrentCategory(const QString &category);
    void LoadCards();

    TCardListModel *Cards() const { return m_cards; }
    TCalendarDayModel *DayList() const { return m_day; }
    TCartItem *SelectedCard() const;
    int SelectedCardRow() const;
    void SelectCardRow(int row);
    TReceptionItem *SelectedEntry() const;
    int SelectedEntryRow() const;
    void SelectEntryRow(int row);

    // "Обновить": the categories, the card list and the day list read again
    // from the base folder, keeping the category, the selected card and entry
    // and the calendar's day. The folder's watcher does the same by itself
    // (debounced, and only once no modal window is open).
    void RefreshFromDisk();
    // Paths the watcher follows (the card folder, the category list).
    QStringList WatchedPaths() const;
    static constexpr int RefreshDelayMs = 400;
    // How often the card folder and the category list are looked at for
    // changes the watcher was not told of (other computers on a share).
    static constexpr int PollIntervalMs = 5000;
    QTimer *PollTimer() const { return m_pollTimer; }

    void ShowPage(int page);
    int CurrentPage() const;
    QDate CalendarDate() const;
    void SetCalendarDate(const QDate &date);
    void RebuildDayList();

    void UpdateCardCommands();
    void UpdateCalendarCommands();

    // The printing commands; without a hook they stay disabled. The window
    // sets its own: the Word documents of the card and of the day list.
    void SetCartPrintCommand(std::function<void()> command);
    void SetPlanningPrintCommand(std::function<void()> command);
    void ACT_CART_PRINTExecute();
    void ACT_PLANNING_PRINTExecute();

    void ACT_NEWExecute();
    void ACT_EDITExecute();
    // The card window, read-only, on the card as it is on disk now (for a
    // card another workplace is editing).
    void ShowCardReadOnly(const TCartItem &card);
    void ACT_DELETEExecute();
    void ACT_FIND_CARTExecute();
    void ACT_MOVEExecute();
    void ACT_ADD_PLANNINGExecute();
    void ACT_DEL_PLANNINGExecute();
    void ACT_GOTO_LISTExecute();
    void ACT_GET_RECEPTIONExecute();
    void ACT_SET_DATEExecute();
    void ACT_REPExecute();
    // A file given on the command line (opened from the desktop): a case file
    // (.dbs) opens the repertorization with it, a patient-base archive
    // (.dbp) the import dialog with it chosen.
    void OpenFileArgument(const QString &path);
    void AddCategory();
    void DeleteCategory();
    // One step of the patient search ("Найти далее").
    void FindNextCard(const QString &text);
    // The search dialog, made on first use.
    TFormSearchPatient *SearchDialog();

    QToolBar *ToolBarMain;
    QLabel *LabelCaption;
    QStackedWidget *PageControl;
    QComboBox *ComboCategory;
    QPushButton *BAddCategory;
    QPushButton *BDelCategory;
    QToolBar *ToolBarCarts;
    QTableView *ListCarts;
    QDateEdit *DateEdit;
    QCalendarWidget *MonthCalendar;
    QLabel *LabelDay;
    QToolBar *ToolBarCalendar;
    QTableView *ListCalendar;

    QAction *ACT_CARTS, *ACT_CALENDAR, *ACT_REFRESH, *ACT_REP, *ACT_ABOUT, *ACT_EXIT;
    QAction *ACT_NEW, *ACT_EDIT, *ACT_DELETE, *ACT_FIND_CART, *ACT_CART_PRINT, *ACT_MOVE, *ACT_IMPORT, *ACT_EXPORT;
    QAction *ACT_ADD_PLANNING, *ACT_DEL_PLANNING, *ACT_GOTO_LIST, *ACT_GET_RECEPTION, *ACT_SET_DATE,
        *ACT_PLANNING_PRINT;

protected:
    // Leaving the program: the day's backup of the base, once per run.
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildStartPage();
    QWidget *buildCartsPage();
    QWidget *buildCalendarPage();
    void buildActions();
    void categoryChosen(int index);
    void fillCategoryCombo();
    void pageChanged(int page);
    void calendarClicked(const QDate &date);
    void dateEdited(const QDate &date);
    void entryDoubleClicked();
    void selectEntry(const TReceptionItem *entry);
    void watchBaseFolder();
    void folderChanged();
    void refreshWhenIdle();
    void pollBaseFolder();
    // Our own writes are no news: the files written are noted as seen, so
    // the change notice they cause reads nothing again.
    void noteOwnWrites(const QStringList &paths);
    void noteOwnWrites(const TCartItem &card);
    // Reads the card again after another workplace changed it; when it was
    // deleted there, says so (showing unsaved, when any, to copy) and reloads
    // the list. *category becomes the card's INDEX when it was moved to
    // another category there.
    bool reloadChangedCard(TCartItem *card, const QString &unsaved, QString *category);
    SaveResult changeAppointments(TCartItem *card, const std::function<bool(TCartItem &)> &change);
    bool changeCategories(CategoryChange change, const QString &name);

    QFileSystemWatcher *m_watcher;
    QTimer *m_refreshTimer;
    QTimer *m_pollTimer;
    // Size, modification and status-change times of every file of the card
    // folder and of the category list, as last read or written here.
    struct FileStamp
    {
        qint64 size = 0, modified = 0, changed = 0;
        bool operator==(const FileStamp &) const = default;
    };
    using BaseState = QHash<QString, FileStamp>;
    static FileStamp stampOf(const QString &path);
    static BaseState baseState();
    BaseState m_seen;
    // The card folder's and the category list's own stamps at the last look.
    BaseState m_polled;
    static BaseState folderStamps();
    TCardListModel *m_cards;
    TCalendarDayModel *m_day;
    QActionGroup *m_pageGroup;
    QStringList m_categories;
    QString m_currentCategory;
    QString m_lastBaseFile;
    // The import options, kept for the run.
    bool DeleteAllFirst = false;
    bool OverwriteSame = true;
    TFormSearchPatient *m_search = nullptr;
    bool m_settingDate = false;
    std::function<void()> m_cartPrint, m_planningPrint;
    bool m_exitBackupDone = false;
};
