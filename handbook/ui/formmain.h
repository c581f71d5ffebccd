#pragma once

#include "handbook/model/handbookdata.h"
#include "handbook/model/soundpanel.h"

#include <QHash>
#include <QMainWindow>
#include <QSet>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QComboBox;
class QDialog;
class QLabel;
class QListWidget;
class QMenu;
class QSlider;
class QSplitter;
class QStackedWidget;
class QTextEdit;
class QTimer;
class QToolBar;
class QTreeView;
class TAtlasView;
class TCustomizedWebBrowser;
class TFindTreeDialog;
class TMPEGPlayer;
class TSeminarPage;

// The main window of kalvor: the action bar on the left, the caption panel
// and the pages (start, atlas, the two literatures, seminar patients,
// lectures, favourites). Each tree page shows its tree beside a preview.
class TFormMain : public QMainWindow
{
    Q_OBJECT
public:
    enum Page { PageStart, PageAtlas, PageMedG, PageMedA, PageCarts, PageLect, PageFav };

    // What a document browser shows (its Tag): the content file of the
    // document and the item it was opened for.
    struct TWebBrowserNavigateData
    {
        QString FileName;
        const TCommonTreeItem *Item = nullptr;
    };

    explicit TFormMain(QWidget *parent = nullptr);
    ~TFormMain() override;

    // Start-up: creates the content folders, then loads the catalogue,
    // favourites and bookmarks of the program folder. False when the
    // catalogue cannot be read: the window is closed then.
    bool LoadHandbookData(const QString &dataDir);
    THandbookData &Data() { return m_data; }

    void ShowPage(int page);
    int CurrentPage() const;

    QTreeView *TreeView(int kind) const;
    TCustomizedWebBrowser *WebBrowser(int kind) const;
    TAtlasView *AtlasView() const { return m_atlasView; }
    QTextEdit *FavRichEdit() const { return m_favEdit; }
    QComboBox *SoundList() const { return m_sounds; }
    QLabel *CaptionPanel() const { return m_caption; }
    TSeminarPage *SeminarPage() const { return m_carts; }
    // The browser's Tag; nullopt when it is clear.
    const std::optional<TWebBrowserNavigateData> &NavigateData(int kind) const;
    // Whether a document counts as shown: the Tag is set with a file name.
    bool DocumentShown(int kind) const;

    // Opening a node, as a click or "Загрузить содержимое" does.
    void OpenNode(int kind, const QModelIndex &index);
    void ShowArticle(int kind, const THandbookTree::Node *node);
    void DocumentCompleted(int kind);
    void ShowAtlasPicture(const THandbookTree::Node *node);
    void ShowFavourite(const THandbookTree::Node *node);
    void UpdateCommandState(int kind);

    void ACT_ZOOMINExecute();
    void ACT_ZOOMOUTExecute();
    void ACT_ZOOMORIGExecute();
    // Find in the tree of MedG, MedA or the favourites.
    void OpenFindDialog(int kind);
    TFindTreeDialog *FindDialog(int kind);
    void FindDialogFind(int kind);
    void SetFullScreen(int kind, bool on);
    void SaveDocument(int kind);

    // The save-file dialog (title, proposed name -> chosen name, empty when cancelled).
    static std::function<QString(QWidget *, const QString &, const QString &)> &SaveFileDialog();

    // The modal dialogs of the favourites and bookmarks (the field dialog)
    // and the disc prompt go through these, so that tests can answer them.
    static std::function<int(QDialog *)> &DialogExec();
    static std::function<bool(const QString &)> &InsertDiscDialog();

    // Favourites. Adding takes the selection of the section's document; the
    // rest work on the favourites tree's selected node. Every change is
    // written to the favourites file at once.
    void AddToFavourites(int kind);
    void AddFavouriteText(int kind, const QString &selected);
    void EditFavourite();
    void DeleteFavourite();
    void MoveFavouriteUp();
    void MoveFavouriteDown();
    void PopupIconClick(int icon);
    void ACT_GOTOClick();

    // Bookmarks of the document of a section (MedG, MedA, Lect): the menu of
    // the "Закладка" buttons is rebuilt from the active page each time it opens.
    QMenu *PopupMenuBookmark() const { return m_bookmarkMenu; }
    void PopupMenuBookmarkPopup();
    void BuildBookmarkMenu(int kind);
    void AddBookmark(int kind);
    void AddBookmarkAt(int kind, int offset, const QString &text);
    void DeleteBookmarks(int kind);
    void GoToBookmark(int kind, const QString &position);

    // The lecture sound panel.
    TMPEGPlayer &LectMediaPlayer() { return *m_player; }
    TSoundPanel &SoundPanel() { return *m_soundPanel; }
    QSlider *SoundSlider() const { return m_soundSlider; }
    QLabel *SoundLabel() const { return m_soundLabel; }
    void SoundCommand(TSoundCommand command);

    QAction *Action(const QString &name) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Section
    {
        int kind = 0;
        THandbookTree *tree = nullptr;
        QTreeView *view = nullptr;
        QWidget *treePanel = nullptr;
        TCustomizedWebBrowser *browser = nullptr;
        std::optional<TWebBrowserNavigateData> tag;
        QAction *save = nullptr, *find = nullptr, *favour = nullptr, *full = nullptr, *bookmark = nullptr;
        TFindTreeDialog *findDialog = nullptr;
    };

    Section &section(int kind) { return m_sections[kind - HandbookKind::Atlas]; }
    const Section &section(int kind) const { return m_sections[kind - HandbookKind::Atlas]; }
    QWidget *buildStartPage();
    QWidget *buildTreePage(int kind, QWidget *preview, QToolBar *bar);
    QWidget *buildCartsPage();
    QToolBar *newBar(const QString &name);
    QAction *newAction(const QString &name, const QString &caption, const QString &hint);
    void pageChanged(int page);
    void focusTree(int kind);
    void CreateFolders();
    QString dataFolder() const;
    void saveFavourites();
    void saveBookmarks();
    THandbookTree::Node *currentFavourite() const;
    void showSoundPanel(bool refillList = false);
    void loadPlayer();

    THandbookData m_data;
    std::array<Section, 5> m_sections;
    QToolBar *ToolBarMain = nullptr;
    QActionGroup *m_pageGroup = nullptr;
    std::array<QAction *, 7> m_pageActions{};
    QLabel *m_caption = nullptr;
    QStackedWidget *PageControl = nullptr;
    TAtlasView *m_atlasView = nullptr;
    QTextEdit *m_favEdit = nullptr;
    QComboBox *m_sounds = nullptr;
    TSeminarPage *m_carts = nullptr;
    bool m_foldersMade = false;
    QString m_dataDir;
    // Per document section: whether its page is still loading.
    QHash<int, bool> m_loading;
    QHash<int, QString> m_pendingFragment;  // go-to-source: the fragment to select once the document is there
    QMenu *m_bookmarkMenu = nullptr;
    QMenu *m_iconMenu = nullptr;
    QList<QAction *> m_favNodeActions;  // enabled while a favourite is selected
    std::unique_ptr<TMPEGPlayer> m_player;
    std::unique_ptr<TSoundPanel> m_soundPanel;
    QSlider *m_soundSlider = nullptr;
    QLabel *m_soundLabel = nullptr;
    QTimer *m_soundTimer = nullptr;
    bool m_playerLoaded = false;
};
