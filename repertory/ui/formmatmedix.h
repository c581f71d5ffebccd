#pragma once

#include "repertory/model/materiabook.h"
#include "repertory/model/remedytables.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTextBrowser;
class QTextEdit;
class QToolButton;

// The materia-medica program's window: the entries of one book or table, the
// article of the chosen one with its sub-sections, a word search over all
// articles, and a second view with the same remedy in another book.
class TFormMatMedix : public QMainWindow
{
    Q_OBJECT
public:
    // Font scale of the articles, per cent.
    static constexpr int MinScale = 50, MaxScale = 300, DefaultScale = 100;
    static QString IniFileName() { return QStringLiteral("matmedix.ini"); }

    explicit TFormMatMedix(QWidget *parent = nullptr);
    ~TFormMatMedix() override;

    // The folder of the correspondence files and the ini file.
    void SetDataDir(const QString &dir);
    // Starts from the program's four arguments: opens the module, or says
    // how the program is started.
    void OpenFromArguments(const QStringList &args);
    // Opens a module and, when remedy is not empty, that remedy's entry;
    // otherwise the first. A missing file is named in a message and the
    // window stays on an empty page.
    void OpenModule(const QString &title, const QString &path, const QString &remedy);

    // Shows an entry's article and its sub-sections; remembered for "Назад".
    void ShowEntry(int entry);
    int CurrentEntry() const { return m_current; }
    // Scrolls the views to a sub-section of the current article.
    void ShowSubSection(int row);
    void GoBack();
    void GoForward();
    bool CanGoBack() const { return m_historyPos > 0; }
    bool CanGoForward() const { return m_historyPos + 1 < m_history.size(); }

    // Find by beginning as typed; "Найти далее" from the entry after the selected.
    void FindTyped();
    void FindNext();

    void SetFontScale(int percent);
    int FontScale() const { return m_scale; }

    // The word search: runs at once when the index is built, otherwise when it is.
    void SearchWords(const QString &query);
    QList<int> SearchHits() const { return m_hits; }
    bool IndexReady() const;
    // Waits for the background index (tests, the benchmark).
    void WaitForIndex();

    // "В других книгах": the installed books (module numbers) with an entry
    // for the current entry's remedy, and opening one in the second view.
    QList<std::pair<int, int>> OtherBooks();  // (module, entry)
    void OpenInSecondView(int module, int entry);
    void CloseSecondView();

    bool SaveAsPdf(const QString &path);
    void PrintArticle();
    void SaveAsPdfClick();

    TMateriaBook &Book() { return m_book; }
    QString ModuleTitle() const { return m_title; }
    QTextEdit *MainView() const;
    QTextEdit *SecondView() const;
    bool SecondViewShown() const;
    QListWidget *EntryList() const { return ListBoxPreps; }
    QListWidget *SectionList() const { return ListBoxSections; }
    QLineEdit *FindEdit() const { return EPreparationFind; }

    // The save dialog of "Сохранить в PDF"; tests replace it.
    static std::function<QString(QWidget *, const QString &start)> &PdfFileDialog();

private:
    void buildWindow();
    void updateCaption();
    void updateHistoryActions();
    bool loadArticle(const TMateriaBook &book, int entry, QTextEdit *view);
    void scaleFonts(QTextEdit *view);
    void startIndex();
    void showHits();
    void fillOtherBooksMenu();
    void hitClicked(const QUrl &url);
    bool matches(const QString &remedy, const QString &bookName);

    QString m_dataDir;
    QString m_title;
    QString m_remedy;
    TMateriaBook m_book;
    TMateriaBook m_second;
    int m_secondModule = -1;
    int m_secondEntry = -1;
    int m_current = -1;
    QList<int> m_history;
    int m_historyPos = -1;
    int m_scale = DefaultScale;
    TRemedyTables m_tables[2];
    bool m_tablesLoaded = false;
    QString m_pendingQuery;
    QList<int> m_hits;
    struct IndexJob;
    std::unique_ptr<IndexJob> m_job;
    bool m_filling = false;

    QAction *ACT_BACK = nullptr;
    QAction *ACT_FORWARD = nullptr;
    QAction *ACT_PRINT = nullptr;
    QAction *ACT_PDF = nullptr;
    QToolButton *TOOL_OTHER_BOOKS = nullptr;
    QMenu *m_otherMenu = nullptr;
    QSpinBox *SpinFontScale = nullptr;
    QTabWidget *TabsLeft = nullptr;
    QLineEdit *EPreparationFind = nullptr;
    QPushButton *BFindNext = nullptr;
    QListWidget *ListBoxPreps = nullptr;
    QListWidget *ListBoxSections = nullptr;
    QLineEdit *EWordQuery = nullptr;
    QLabel *LabelHits = nullptr;
    QTextBrowser *ListHits = nullptr;
    QTextBrowser *RichEdit1 = nullptr;
    QSplitter *m_views = nullptr;
    QWidget *PanelSecond = nullptr;
    QLabel *LabelSecond = nullptr;
    QTextBrowser *RichEdit2 = nullptr;
};
