/*
 * Builds and runs the handbook's main window. A vertical bar of page actions switches a stacked
 * widget between a start page, the atlas, two literature sections, the seminar cards, the lectures
 * and the favourites, and buildTreePage lays out each tree section as a tree, a preview and a
 * bottom bar. Per-kind state lives in Section records reached through section(kind), and m_data
 * supplies the trees, favourites and bookmarks that the node commands change and write back to ini
 * files. Opening a node runs OpenNode and then ShowArticle, ShowAtlasPicture or ShowFavourite; a
 * browser's documentComplete leads to DocumentCompleted, and UpdateCommandState is rerun after
 * each change to switch commands on or off. Browser queries answer through callbacks, so
 * favourites and bookmarks are added only when those callbacks run.
 */
#include "formmain.h"

#include "handbook/model/bookmarks.h"
#include "handbook/model/favourites.h"
#include "handbook/model/handbookcontent.h"
#include "handbook/model/mpegplayer.h"
#include "handbook/ui/atlasview.h"
#include "handbook/ui/findtreedialog.h"
#include "handbook/ui/handbookicons.h"
#include "handbook/ui/seminarpage.h"

#include "common/model/cp1251.h"
#include "common/model/delutil.h"
#include "common/model/fileutil.h"
#include "common/model/globalvar.h"
#include "common/model/inifile.h"
#include "common/model/messages.h"
#include "common/model/safewrite.h"
#include "common/model/scramblefile.h"
#include "common/model/textutil.h"
#include "common/ui/formabout.h"
#include "common/ui/formdialog.h"
#include "common/ui/forminsertcd.h"
#include "common/web/customizedwebbrowser.h"
#include "common/ui/filedialogs.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// Title of every error box raised when a document, picture or favourite fragment cannot be loaded.
const QString kLoadError = QStringLiteral("Ошибка загрузки данных");

// The default behind SaveFileDialog: a save-mode file request that starts at the suggested name,
// lists all files including hidden ones and returns AskFileName's answer. SaveDocument treats an
// empty answer as nothing chosen.
QString defaultSave(QWidget *parent, const QString &title, const QString &name)
{
    TFileRequest request;
    request.caption = title;
    request.start = name;
    request.filter = QStringLiteral("Все файлы(*.*) (*)");
    request.save = true;
    request.showHidden = true;
    return AskFileName(parent, request);
}

// The short captions of the action bar, padded with blanks to one width.
QString padded(const QString &caption, int width)
{
    // Centres the caption: the missing width is split with the odd blank on the right. For
    // example, "Атлас" (5 characters) padded to 16 leaves 11 missing, which gives 5 blanks before
    // the caption and 6 after it.
    const int missing = qMax(0, width - int(caption.size()));
    return QString(missing / 2, u' ') + caption + QString(missing - missing / 2, u' ');
}

} // namespace

// A replaceable hook. The function-local static is created on the first call and lives until the
// program ends, and callers get a reference to it, so assigning a new function through that
// reference changes every later save dialog.
std::function<QString(QWidget *, const QString &, const QString &)> &TFormMain::SaveFileDialog()
{
    static std::function<QString(QWidget *, const QString &, const QString &)> f = defaultSave;
    return f;
}

// The same kind of hook for running a dialog: by default it calls exec, and its result is compared
// with QDialog::Accepted wherever a form dialog is shown.
std::function<int(QDialog *)> &TFormMain::DialogExec()
{
    static std::function<int(QDialog *)> f = [](QDialog *d) { return d->exec(); };
    return f;
}

// The hook that asks for a lecture disc. The sound panel's AskDisc reads it at each call, so a
// replacement assigned later still takes effect.
std::function<bool(const QString &)> &TFormMain::InsertDiscDialog()
{
    static std::function<bool(const QString &)> f = AskInsertCD;
    return f;
}

// Each action is parented to the window and named, so Action() can later find it with findChild by
// that name. The hint serves as both tooltip and status tip, and pageChanged shows the status tip
// as the page heading.
QAction *TFormMain::newAction(const QString &name, const QString &caption, const QString &hint)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    a->setToolTip(hint);
    a->setStatusTip(hint);
    return a;
}

// A section's bottom bar has no parent here; it is reparented when buildTreePage puts it into the
// page's layout.
QToolBar *TFormMain::newBar(const QString &name)
{
    auto *bar = new QToolBar;
    bar->setObjectName(name);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));
    return bar;
}

TFormMain::TFormMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormMain"));
    const QList<QIcon> images = HandbookIcons::images();
    // The lecture player, with the settings the handbook plays with; the
    // decoder itself starts when the window is first shown.
    m_player = std::make_unique<TMPEGPlayer>();
    // The object name and player settings are fixed here, before the first show; loadPlayer later
    // calls Load on a player that is already configured.
    m_player->setObjectName(QStringLiteral("LectMediaPlayer"));
    m_player->Seekable = true;
    m_player->FromStream = false;
    m_player->PlayerPriority = TPlayerPriority::Normal;
    m_player->UseTimer = true;
    m_player->TimerFreq = 1000;
    m_player->AutoPlay = false;
    m_player->OutputDevice = TOutputDevice::wavemapper;
    m_player->WaveDeviceNum = 0;
    // The sound panel keeps a reference to the player, so the player must outlive it; the
    // destructor resets the panel before it unloads the player.
    m_soundPanel = std::make_unique<TSoundPanel>(*m_player);

    // The section trees.
    static const char *const treeNames[] = {"AtlasTreeView", "MedGTreeView", "MedATreeView", "LectTreeView",
                                            "FavTreeView"};
    // One tree view per kind from Atlas to Fav, taken from m_data. treeNames is indexed by kind -
    // Atlas, so it needs one entry per kind in that order. Every later builder (buildTreePage,
    // FindDialog) relies on s.view existing, which is why this loop runs first.
    for (int kind = HandbookKind::Atlas; kind <= HandbookKind::Fav; ++kind) {
        Section &s = section(kind);
        s.kind = kind;
        s.tree = m_data.tree(kind);
        s.tree->setImages(images);
        s.view = new QTreeView;
        s.view->setObjectName(QString::fromLatin1(treeNames[kind - HandbookKind::Atlas]));
        s.view->setHeaderHidden(true);
        s.view->setModel(s.tree);
        s.view->setUniformRowHeights(true);
        // The column is as wide as its longest caption: a long one scrolls
        // sideways instead of being cut at the panel's edge.
        s.view->header()->setStretchLastSection(false);
        s.view->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        s.view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        // The tree's actions, starting with "Загрузить содержимое" and, for favourites, the POPUP_
        // commands, form its right-click menu.
        s.view->setContextMenuPolicy(Qt::ActionsContextMenu);
        auto *load = new QAction(QStringLiteral("Загрузить содержимое"), s.view);
        load->setObjectName(QStringLiteral("ACT_BUILD_LOAD"));
        load->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
        // Return and Enter open the current node only while this tree has focus, so the same keys
        // typed elsewhere are not taken.
        load->setShortcutContext(Qt::WidgetShortcut);
        s.view->addAction(load);
        connect(load, &QAction::triggered, this, [this, kind] { OpenNode(kind, section(kind).view->currentIndex()); });
        // A mouse click opens the node at once. Moving with the keys only changes the current row,
        // and Enter then opens it through the action above.
        connect(s.view, &QTreeView::clicked, this, [this, kind](const QModelIndex &i) { OpenNode(kind, i); });
        connect(s.view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, kind] { UpdateCommandState(kind); });
        // A tree may have a current row and no selection (focus alone makes the
        // first row current): the node commands follow the selection.
        connect(s.view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, kind] { UpdateCommandState(kind); });
    }

    // The action bar: six pages in one radio group, then about and exit.
    struct PageDef
    {
        const char *name;
        const char16_t *caption, *shortCaption, *hint;
        const char *icon;
        int page;
    };
    // Each entry's page value is both the index into m_pageActions and the stack index passed to
    // ShowPage, so it must match the order of the widgets added to PageControl below.
    static const PageDef pages[] = {
        {"ACT_ATLAS", u"Атлас", u"Атлас", u"Атлас", "atlas", PageAtlas},
        {"ACT_MEDG", u"Гомеопатическая литература", u"Гом. литература", u"Гомеопатическая литература", "medg",
         PageMedG},
        {"ACT_MEDA", u"Аллопатическая литература", u"Алл. литература", u"Аллопатическая литература", "meda",
         PageMedA},
        {"ACT_CARTS", u"Разбор пациентов на семинаре", u"Разбор пациентов", u"Разбор пациентов на семинаре",
         "carts", PageCarts},
        {"ACT_LECT", u"Материалы лекций и конференций", u"Материалы лекций", u"Материалы лекций и конференций",
         "lect", PageLect},
        {"ACT_FAV", u"Избранное", u"Избранное", u"Избранные главы", "fav", PageFav},
    };
    // "Разбор пациентов" has 16 characters; all the other captions are padded to that width so the
    // buttons of the vertical bar line up.
    constexpr int barWidth = 16;  // the longest short caption
    // A QActionGroup is exclusive by default, so checking one page action unchecks the page that
    // was shown before.
    m_pageGroup = new QActionGroup(this);
    ToolBarMain = new QToolBar(this);
    ToolBarMain->setObjectName(QStringLiteral("ToolBarMain"));
    ToolBarMain->setMovable(false);
    ToolBarMain->setFloatable(false);
    ToolBarMain->setOrientation(Qt::Vertical);
    ToolBarMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBarMain->setIconSize(QSize(32, 32));
    int number = 1;
    for (const PageDef &d : pages) {
        QAction *a = newAction(QString::fromLatin1(d.name), padded(QString::fromUtf16(d.shortCaption), barWidth),
                               QString::fromUtf16(d.hint));
        a->setIconText(a->text());
        a->setToolTip(QString::fromUtf16(d.caption));
        a->setIcon(HandbookIcons::command(d.icon));
        a->setCheckable(true);
        // number starts at 1 and goes up per page, giving Ctrl+1 to Ctrl+6 in table order; Ctrl+0
        // is left free for the atlas's original-size command.
        a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + number++)));
        m_pageGroup->addAction(a);
        // The slot of PageStart in m_pageActions is never filled here; pageChanged reads a null
        // there, shows no heading and unchecks the group.
        m_pageActions[d.page] = a;
        const int page = d.page;
        connect(a, &QAction::triggered, this, [this, page] { ShowPage(page); });
        ToolBarMain->addAction(a);
    }
    QAction *about = newAction(QStringLiteral("ACT_ABOUT"), padded(QStringLiteral("О программе"), barWidth),
                               QStringLiteral("О программе"));
    about->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    QAction *exitAction = newAction(QStringLiteral("ACT_EXIT"), padded(QStringLiteral("Выход"), barWidth),
                                    QStringLiteral("Выход"));
    exitAction->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(about, &QAction::triggered, this, [this] { ShowAbout(this); });
    // Exit goes through QWidget::close, so it takes the same path as closing the window by its
    // frame.
    connect(exitAction, &QAction::triggered, this, &QWidget::close);
    ToolBarMain->addAction(about);
    ToolBarMain->addAction(exitAction);
    addToolBar(Qt::LeftToolBarArea, ToolBarMain);

    // Atlas: zoom commands under the picture.
    m_atlasView = new TAtlasView;
    QToolBar *atlasBar = newBar(QStringLiteral("ToolBarAtlas"));
    QAction *zoomIn = newAction(QStringLiteral("ACT_ZOOMIN"), QStringLiteral("Увеличить"), QStringLiteral("Увеличить"));
    QAction *zoomOut = newAction(QStringLiteral("ACT_ZOOMOUT"), QStringLiteral("Уменьшить"), QStringLiteral("Уменьшить"));
    QAction *zoomOrig = newAction(QStringLiteral("ACT_ZOOMORIG"), QStringLiteral("Полностью"),
                                  QStringLiteral("Исходный размер рисунка"));
    zoomIn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus));
    zoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    // Ctrl+0 does not clash with the page short-cuts, which start at Ctrl+1.
    zoomOrig->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    zoomIn->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    zoomOut->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    zoomOrig->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
    // The three zoom commands start disabled through UpdateCommandState at the end of the
    // constructor and are enabled only while the atlas view holds a picture.
    for (QAction *a : {zoomIn, zoomOut, zoomOrig})
        atlasBar->addAction(a);
    connect(zoomIn, &QAction::triggered, this, &TFormMain::ACT_ZOOMINExecute);
    connect(zoomOut, &QAction::triggered, this, &TFormMain::ACT_ZOOMOUTExecute);
    connect(zoomOrig, &QAction::triggered, this, &TFormMain::ACT_ZOOMORIGExecute);

    // The three document sections: a browser and the bottom bar each.
    static const struct
    {
        int kind;
        const char *tag, *browser;
    } docs[] = {{HandbookKind::MedG, "MEDG", "MedGWebBrowser"},
                {HandbookKind::MedA, "MEDA", "MedAWebBrowser"},
                {HandbookKind::Lect, "LECT", "LectWebBrowser"}};
    // Filled in docs order (MedG, MedA, Lect); the stack below inserts the carts page between MedA
    // and Lect, so the indices differ from the page numbers.
    QWidget *docPages[3];
    for (int i = 0; i < 3; ++i) {
        const int kind = docs[i].kind;
        const QString tag = QString::fromLatin1(docs[i].tag);
        Section &s = section(kind);
        s.browser = new TCustomizedWebBrowser;
        s.browser->setObjectName(QString::fromLatin1(docs[i].browser));
        // The minimum width also bounds the splitter: buildTreePage makes its panes
        // non-collapsible.
        s.browser->setMinimumWidth(150);
        // Only the document the Tag names completes: stopping the blank page
        // on the way to it reports that page's end too.
        connect(s.browser, &TCustomizedWebBrowser::documentComplete, this, [this, kind](const QString &file) {
            const auto &tag = section(kind).tag;
            // The file name comes from the completed load and is compared with the section's tag.
            // A completion for any other file is ignored, and so is one that arrives after the tag
            // was reset or the node was closed.
            if (tag && !file.isEmpty() && file == tag->FileName)
                DocumentCompleted(kind);
        });
        QToolBar *bar = newBar(QStringLiteral("ToolBar") + tag);
        s.save = newAction(QStringLiteral("ACT_SAVE_") + tag, QStringLiteral("Сохранить"),
                           QStringLiteral("Сохранить документ в файл"));
        s.save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
        // Ctrl+S, Ctrl+F and F11 repeat on every section; buildTreePage scopes each bar short-cut
        // to its own page, so only the visible page's action fires.
        s.save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
        connect(s.save, &QAction::triggered, this, [this, kind] { SaveDocument(kind); });
        bar->addAction(s.save);
        // The lecture section gets no find command; UpdateCommandState checks s.find for null
        // before using it.
        if (kind != HandbookKind::Lect) {
            s.find = newAction(QStringLiteral("ACT_FIND_") + tag, QStringLiteral("Поиск"),
                               QStringLiteral("Поиск в оглавлении"));
            s.find->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
            s.find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
            connect(s.find, &QAction::triggered, this, [this, kind] { OpenFindDialog(kind); });
            bar->addAction(s.find);
        }
        s.favour = newAction(QStringLiteral("ACT_FAVOR_") + tag, QStringLiteral("Избранное"),
                             QStringLiteral("Добавить выделенный текст в избранное"));
        s.favour->setIcon(HandbookIcons::command("favadd"));
        connect(s.favour, &QAction::triggered, this, [this, kind] { AddToFavourites(kind); });
        bar->addAction(s.favour);
        s.full = newAction(QStringLiteral("ACT_FULLSCREEN_") + tag, QStringLiteral("Развернуть"),
                           QStringLiteral("Скрыть или показать оглавление"));
        s.full->setCheckable(true);
        s.full->setShortcut(QKeySequence(Qt::Key_F11));
        s.full->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
        connect(s.full, &QAction::toggled, this, [this, kind](bool on) { SetFullScreen(kind, on); });
        bar->addAction(s.full);
        s.bookmark = newAction(QStringLiteral("ACT_BOOKMARK_") + tag, QStringLiteral("Закладка"),
                               QStringLiteral("Закладки документа"));
        s.bookmark->setIcon(HandbookIcons::command("bookmark"));
        // No triggered slot is connected: the button only opens the shared bookmark menu below.
        bar->addAction(s.bookmark);
        // The drop-down of the three "Закладка" buttons: one menu, rebuilt as it opens.
        if (!m_bookmarkMenu) {
            m_bookmarkMenu = new QMenu(this);
            m_bookmarkMenu->setObjectName(QStringLiteral("PopupMenuBookmark"));
            m_bookmarkMenu->setToolTipsVisible(true);
            connect(m_bookmarkMenu, &QMenu::aboutToShow, this, &TFormMain::PopupMenuBookmarkPopup);
        }
        // widgetForAction returns a button only after the action has been added to the bar, so
        // this lookup must follow addAction.
        if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(s.bookmark))) {
            button->setMenu(m_bookmarkMenu);
            button->setPopupMode(QToolButton::InstantPopup);
        }
        QWidget *preview = s.browser;
        if (kind == HandbookKind::Lect) {
            // The sound panel: the item's recordings, the player's buttons,
            // the position slider and the time label.
            auto *panel = new QWidget;
            panel->setObjectName(QStringLiteral("PanelSound"));
            // Two rows: the recordings, then the player's buttons, slider and time.
            auto *rows = new QVBoxLayout(panel);
            rows->setContentsMargins(0, 2, 0, 0);
            rows->setSpacing(2);
            auto *row = new QHBoxLayout;
            rows->addLayout(row);
            // Refilled by showSoundPanel(true) under a signal blocker, so that filling the list
            // does not count as the user choosing a recording.
            m_sounds = new QComboBox(panel);
            m_sounds->setObjectName(QStringLiteral("CBSOUNDS"));
            m_sounds->setMinimumWidth(160);
            m_sounds->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            auto *soundLabel = new QLabel(QStringLiteral("Звук:"), panel);
            soundLabel->setBuddy(m_sounds);
            row->addWidget(soundLabel);
            row->addWidget(m_sounds);
            row->addStretch(1);
            auto *controls = new QHBoxLayout;
            rows->addLayout(controls);
            // Only a change made by the user reaches here; the refresh that follows leaves the
            // list as it is and updates the slider and the label.
            connect(m_sounds, &QComboBox::currentIndexChanged, this, [this](int index) {
                // Another recording chosen: what plays stops.
                m_soundPanel->ChooseFile(index);
                showSoundPanel();
            });
            const struct
            {
                const char *name;
                const char16_t *caption, *hint;
                QStyle::StandardPixmap icon;
                TSoundCommand command;
            } sounds[] = {{"ACT_PLAY", u"Восп", u"Воспроизвести аудио", QStyle::SP_MediaPlay, TSoundCommand::Play},
                          {"ACT_PAUSE", u"Пауза", u"Пауза аудио", QStyle::SP_MediaPause, TSoundCommand::Pause},
                          {"ACT_STOP", u"Стоп", u"Остановить аудио", QStyle::SP_MediaStop, TSoundCommand::Stop}};
            for (const auto &d : sounds) {
                QAction *a = newAction(QString::fromLatin1(d.name), QString::fromUtf16(d.caption),
                                       QString::fromUtf16(d.hint));
                a->setIcon(style()->standardIcon(d.icon));
                const TSoundCommand command = d.command;
                connect(a, &QAction::triggered, this, [this, command] { SoundCommand(command); });
                // Buttons of their own: always whole, the list and the slider give way.
                auto *button = new QToolButton(panel);
                button->setDefaultAction(a);
                button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
                button->setAutoRaise(true);
                controls->addWidget(button);
            }
            // The range stays 0..0 until showSoundPanel copies SliderMax from the sound panel, so
            // the slider cannot be dragged before a recording is known.
            m_soundSlider = new QSlider(Qt::Horizontal, panel);
            m_soundSlider->setObjectName(QStringLiteral("LectTrackBarSound"));
            m_soundSlider->setRange(0, 0);
            m_soundSlider->setMinimumWidth(120);
            m_soundSlider->setToolTip(QStringLiteral("Позиция воспроизведения"));
            // Each move of the slider by the user becomes a seek. Moves caused by the panel are
            // kept out twice: showSoundPanel blocks the slider's signals, and SoundCommand drops
            // Seek while ApplyingTick is true.
            connect(m_soundSlider, &QSlider::valueChanged, this, [this] { SoundCommand(TSoundCommand::Seek); });
            controls->addWidget(m_soundSlider, 1);
            m_soundLabel = new QLabel(panel);
            m_soundLabel->setObjectName(QStringLiteral("LabelSound"));
            // Wide enough for the longest time text plus 8 pixels, so the label does not resize
            // the row as the time changes.
            m_soundLabel->setMinimumWidth(
                m_soundLabel->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00 из 00:00:00")) + 8);
            controls->addWidget(m_soundLabel);
            m_soundTimer = new QTimer(this);
            m_soundTimer->setObjectName(QStringLiteral("LectTimerSound"));
            // Each second a Tick command refreshes the position; the timer is started in
            // loadPlayer and stopped first thing in the destructor.
            m_soundTimer->setInterval(1000);
            connect(m_soundTimer, &QTimer::timeout, this, [this] { SoundCommand(TSoundCommand::Tick); });
            m_soundPanel->DiscRoots = ListCdDrives;
            // The lambda calls InsertDiscDialog() each time it is asked, rather than copying the
            // hook here, so a hook replaced later is used.
            m_soundPanel->AskDisc = [](const QString &disc) { return InsertDiscDialog()(disc); };
            m_soundPanel->FocusList = [this] { m_sounds->setFocus(); };
            auto *box = new QWidget;
            auto *col = new QVBoxLayout(box);
            col->setContentsMargins(0, 0, 0, 0);
            col->addWidget(s.browser, 1);
            col->addWidget(panel);
            // For lectures the splitter's right pane is the browser with the sound panel beneath
            // it, instead of the bare browser.
            preview = box;
        }
        docPages[i] = buildTreePage(kind, preview, bar);
    }

    // Favourites: the fragment's text beside the tree.
    QToolBar *favBar = nullptr;
    {
        // The favourites section has no browser. Its preview is a read-only text edit, its bar is
        // built by hand, and it gets no save, bookmark or add-to-favourites action.
        Section &s = section(HandbookKind::Fav);
        m_favEdit = new QTextEdit;
        m_favEdit->setObjectName(QStringLiteral("FavRichEdit"));
        m_favEdit->setReadOnly(true);
        favBar = newBar(QStringLiteral("ToolBarFav"));
        QToolBar *bar = favBar;
        s.find = newAction(QStringLiteral("ACT_FIND_FAV"), QStringLiteral("Поиск"), QStringLiteral("Поиск в избранном"));
        s.find->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
        s.find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
        connect(s.find, &QAction::triggered, this, [this] { OpenFindDialog(HandbookKind::Fav); });
        s.full = newAction(QStringLiteral("ACT_FULLSCREEN_FAV"), QStringLiteral("Развернуть"),
                           QStringLiteral("Скрыть или показать оглавление"));
        s.full->setCheckable(true);
        s.full->setShortcut(QKeySequence(Qt::Key_F11));
        s.full->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
        connect(s.full, &QAction::toggled, this, [this](bool on) { SetFullScreen(HandbookKind::Fav, on); });
        QAction *go = newAction(QStringLiteral("ACT_GOTO"), QStringLiteral("Перейти к исходному"),
                                QStringLiteral("Перейти к исходному документу"));
        go->setIcon(HandbookIcons::command("goto"));
        connect(go, &QAction::triggered, this, &TFormMain::ACT_GOTOClick);

        // The node commands: bar buttons with short captions, the tree's
        // pop-up with long ones and the short-cuts.
        const struct
        {
            const char *name;
            const char16_t *button, *popup, *hint;
            QStyle::StandardPixmap icon;
            QKeySequence key;
            // A pointer to the member that both actions of a row run, so the bar button and the
            // tree's menu item always do the same thing.
            void (TFormMain::*run)();
        } nodeCommands[] = {
            {"BUILD_EDIT", u"Изменить", u"Редактировать", u"Изменить заголовок", QStyle::SP_FileDialogDetailedView,
             QKeySequence(Qt::Key_F2), &TFormMain::EditFavourite},
            {"BUILD_DEL", u"Удалить", u"Удалить", u"Удалить из избранного", QStyle::SP_TrashIcon,
             QKeySequence(Qt::CTRL | Qt::Key_Delete), &TFormMain::DeleteFavourite},
            {"BUILD_UP", u"Вверх", u"Переместить по списку вверх", u"Переместить по списку вверх",
             QStyle::SP_ArrowUp, QKeySequence(Qt::Key_PageUp), &TFormMain::MoveFavouriteUp},
            {"BUILD_DOWN", u"Вниз", u"Переместить по списку вниз", u"Переместить по списку вниз",
             QStyle::SP_ArrowDown, QKeySequence(Qt::Key_PageDown), &TFormMain::MoveFavouriteDown},
        };
        QList<QAction *> buttons;
        for (const auto &c : nodeCommands) {
            QAction *button = newAction(QStringLiteral("ACT_") + QLatin1String(c.name), QString::fromUtf16(c.button),
                                        QString::fromUtf16(c.hint));
            button->setIcon(style()->standardIcon(c.icon));
            QAction *popup = newAction(QStringLiteral("POPUP_") + QLatin1String(c.name), QString::fromUtf16(c.popup),
                                       QString::fromUtf16(c.hint));
            // F2, Ctrl+Delete, PageUp and PageDown work only while the favourites tree has focus,
            // through the popup actions added to that view.
            popup->setShortcut(c.key);
            popup->setShortcutContext(Qt::WidgetShortcut);
            s.view->addAction(popup);
            connect(button, &QAction::triggered, this, c.run);
            connect(popup, &QAction::triggered, this, c.run);
            buttons << button;
            // Both actions of every row join m_favNodeActions, which UpdateCommandState switches
            // on and off together.
            m_favNodeActions << button << popup;
        }
        // "Значок": the 28 images of the trees in columns of 10.
        QAction *icon = newAction(QStringLiteral("ACT_ICON"), QStringLiteral("Значок"), QStringLiteral("Значок главы"));
        // The button shows the image at index Favourites::FragmentIcon; images.value returns an
        // empty icon when that index is past the list.
        icon->setIcon(images.value(Favourites::FragmentIcon));
        m_iconMenu = new QMenu(this);
        m_iconMenu->setObjectName(QStringLiteral("PopupIcon"));
        auto *grid = new QWidget(m_iconMenu);
        auto *gridLayout = new QGridLayout(grid);
        gridLayout->setContentsMargins(4, 4, 4, 4);
        gridLayout->setSpacing(2);
        for (int i = 0; i < Favourites::IconCount; ++i) {
            auto *b = new QToolButton(grid);
            b->setObjectName(QStringLiteral("POPUP_ICON_") + QString::number(i + 1));
            b->setText(QString::number(i + 1));
            b->setIcon(images.value(i));
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            b->setAutoRaise(true);
            b->setMinimumWidth(52);
            // The menu is closed before the icon is applied. i is zero-based, while the button
            // text shows i + 1, so button "1" sets icon 0.
            connect(b, &QToolButton::clicked, this, [this, i] {
                m_iconMenu->close();
                PopupIconClick(i);
            });
            // Ten rows per column: i = 0..9 fill column 0, and i = 27 goes to row 7 of column 2.
            gridLayout->addWidget(b, i % 10, i / 10);
        }
        auto *gridAction = new QWidgetAction(m_iconMenu);
        gridAction->setDefaultWidget(grid);
        m_iconMenu->addAction(gridAction);
        // Only the icon action joins the node commands, not the shared menu, so the whole "Значок"
        // button is disabled when no favourite is selected.
        m_favNodeActions << icon;
        for (QAction *a : buttons)
            bar->addAction(a);
        bar->addAction(icon);
        if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(icon))) {
            button->setMenu(m_iconMenu);
            button->setPopupMode(QToolButton::InstantPopup);
        }
        // The bar order is: the four node buttons, the icon, then go, find and full-screen.
        for (QAction *a : {go, s.find, s.full})
            bar->addAction(a);
    }

    m_caption = new QLabel;
    m_caption->setObjectName(QStringLiteral("PanelCaption"));
    QFont captionFont = m_caption->font();
    // The page heading is five points larger than the default font and bold, and its minimum
    // height leaves 10 pixels over one line.
    captionFont.setPointSize(captionFont.pointSize() + 5);
    captionFont.setBold(true);
    m_caption->setFont(captionFont);
    m_caption->setStyleSheet(QStringLiteral("color: rgb(0, 0, 160); padding: 4px;"));
    m_caption->setMinimumHeight(QFontMetrics(captionFont).height() + 10);

    // The order of addWidget defines the page numbers used by ShowPage and pageChanged: 0 start, 1
    // atlas, 2 MedG, 3 MedA, 4 carts, 5 lectures, 6 favourites. pageNames and pageChanged's kinds
    // table are indexed the same way.
    PageControl = new QStackedWidget;
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addWidget(buildStartPage());
    // The atlas page is built here, after the document pages, because its view and bar were
    // created before the document loop but its page takes stack index 1.
    PageControl->addWidget(buildTreePage(HandbookKind::Atlas, m_atlasView, atlasBar));
    PageControl->addWidget(docPages[0]);
    PageControl->addWidget(docPages[1]);
    PageControl->addWidget(buildCartsPage());
    PageControl->addWidget(docPages[2]);
    PageControl->addWidget(buildTreePage(HandbookKind::Fav, m_favEdit, favBar));
    static const char *const pageNames[] = {"TabSheetStart", "TabSheetAtlas", "TabSheetMedG", "TabSheetMedA",
                                            "TabSheetCarts", "TabSheetLecture", "TabSheetFavor"};
    for (int i = 0; i < PageControl->count(); ++i)
        PageControl->widget(i)->setObjectName(QString::fromLatin1(pageNames[i]));
    connect(PageControl, &QStackedWidget::currentChanged, this, &TFormMain::pageChanged);

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->addWidget(m_caption);
    layout->addWidget(PageControl, 1);
    setCentralWidget(central);

    // A first data folder from the global settings; LoadHandbookData replaces it when data is
    // loaded.
    m_dataDir = GlobalVar().dataDir();
    setMinimumSize(640, 480);
    resize(1100, 760);
    // The first addWidget already made index 0 current without a change signal, so ShowPage takes
    // its pageChanged branch and the heading and group are set up anyway.
    ShowPage(PageStart);
    // Sets every section's commands to match the still-empty trees and views before the window is
    // first shown.
    for (int kind = HandbookKind::Atlas; kind <= HandbookKind::Fav; ++kind)
        UpdateCommandState(kind);
}

TFormMain::~TFormMain()
{
    // The sound stops and the decoder goes before the panel and the window.
    m_soundTimer->stop();
    // The timer is stopped first, so no Tick reaches the sound panel after it is reset.
    m_soundPanel.reset();
    m_player->Unload();
    // The browsers are destroyed with the window's children after this body has run. Cutting their
    // connections here keeps a late documentComplete from reaching lambdas that use this window's
    // members.
    for (int kind : {HandbookKind::MedG, HandbookKind::MedA, HandbookKind::Lect})
        disconnect(section(kind).browser, nullptr, this, nullptr);
}

QWidget *TFormMain::buildStartPage()
{
    auto *page = new QWidget;
    auto *label = new QLabel(QStringLiteral("<h2>Добро пожаловать в справочник гомеопата!</h2>"
                                            "<p>Выберите раздел на панели слева: атлас рисунков, гомеопатическую "
                                            "или аллопатическую литературу, материалы лекций и конференций или "
                                            "избранные главы.</p><p>Щелчок по главе в оглавлении (или клавиша "
                                            "Enter) открывает её содержимое.</p>"),
                             page);
    label->setObjectName(QStringLiteral("LabelWelcome"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    auto *layout = new QVBoxLayout(page);
    // Stretches of 1 above and 2 below put the welcome text about a third of the way down the
    // page.
    layout->addStretch(1);
    layout->addWidget(label);
    layout->addStretch(2);
    return page;
}

// Lays out one tree section: the tree in a panel (the panel SetFullScreen hides), the preview on
// the right and the bar under both. The object names come from the view's name, for example
// "MedGTreeView" gives "MedGTreeViewPanel" and "MedGTreeViewSplitter".
QWidget *TFormMain::buildTreePage(int kind, QWidget *preview, QToolBar *bar)
{
    Section &s = section(kind);
    s.treePanel = new QWidget;
    s.treePanel->setObjectName(s.view->objectName() + QStringLiteral("Panel"));
    s.treePanel->setMinimumWidth(150);
    auto *treeLayout = new QVBoxLayout(s.treePanel);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(s.view);
    preview->setMinimumWidth(150);
    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(s.view->objectName() + QStringLiteral("Splitter"));
    splitter->addWidget(s.treePanel);
    splitter->addWidget(preview);
    splitter->setChildrenCollapsible(false);
    // With stretch factors of 1 and 3, extra width goes mostly to the preview; 300/700 is only the
    // starting split.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({300, 700});
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter, 1);
    layout->addWidget(bar);
    // The bar's short-cuts work anywhere on its own page only: the sections
    // share them.
    for (QAction *a : bar->actions())
        if (!a->shortcut().isEmpty()) {
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            // Adding the action to the page as well as to the bar is what makes
            // WidgetWithChildrenShortcut cover the whole page, tree and preview included.
            page->addAction(a);
        }
    return page;
}

QWidget *TFormMain::buildCartsPage()
{
    // The carts page must exist before LoadHandbookData runs, since that method passes the data
    // folder to m_carts.
    m_carts = new TSeminarPage;
    return m_carts;
}

bool TFormMain::LoadHandbookData(const QString &dataDir)
{
    m_dataDir = dataDir;
    m_carts->SetDataDir(dataDir);
    // The cards are loaded before the handbook trees and do not affect this method's result.
    m_carts->LoadHandbookCards(QStringLiteral("1"));
    const auto result = m_data.LoadHandbookData(dataDir);
    // The trees may have been filled, so find and the other node commands are switched again.
    for (int kind = HandbookKind::Atlas; kind <= HandbookKind::Fav; ++kind)
        UpdateCommandState(kind);
    if (result == THandbookData::LoadResult::Unreadable) {
        // Also after the start-up shows the window: the program ends here.
        close();
        // The close is also queued, so it repeats once the event loop runs, for the case where
        // this is called before the window is shown.
        QTimer::singleShot(0, this, &QWidget::close);
        return false;
    }
    return true;
}

void TFormMain::CreateFolders()
{
    // Silent: a folder that cannot be made shows up as an empty section.
    QDir dir(m_dataDir);
    // The seminar cards are patients' data: their folder is the owner's alone.
    CreatePrivateFolder(dir.filePath(QStringLiteral("Carts")));
    // Only these four section folders under Data are made, named by SectionFolder; mkpath leaves
    // an existing folder as it is.
    for (int kind : {HandbookKind::Atlas, HandbookKind::MedG, HandbookKind::Lect, HandbookKind::Fav})
        dir.mkpath(QStringLiteral("Data/") + SectionFolder(kind, false));
}

void TFormMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The flags make the folder creation and the player loading run on the first show only, not
    // after each restore from minimised.
    if (!m_foldersMade) {
        m_foldersMade = true;
        CreateFolders();
    }
    if (!m_playerLoaded) {
        m_playerLoaded = true;
        // After the window is up, so that a failure shows over it.
        QTimer::singleShot(0, this, &TFormMain::loadPlayer);
    }
}

void TFormMain::loadPlayer()
{
    // A copy of the lecture discs in a folder (absolute, or relative to the
    // program folder): looked at after the disc drives.
    const QString folder = IniReadText(m_dataDir + QStringLiteral("/kalvor.ini"), QStringLiteral("SOUND"),
                                       QStringLiteral("DISCFOLDER"), QString())
                               .trimmed();
    // An empty value leaves CopyFolder empty. A relative value is resolved against m_dataDir by
    // absoluteFilePath; an absolute one is kept as it is.
    m_soundPanel->CopyFolder = folder.isEmpty() ? QString() : QDir(m_dataDir).absoluteFilePath(folder);
    try {
        m_player->Load();
    } catch (const TMPEGError &e) {
        // The sound commands then report the same when used.
        ShowError(QString(), e.Text());
    }
    // The timer runs even if Load failed, so the sound panel's label keeps being refreshed.
    m_soundTimer->start();
}

void TFormMain::ShowPage(int page)
{
    // Out-of-range page numbers are ignored, which keeps pageChanged's table lookups in bounds.
    if (page < PageStart || page > PageFav)
        return;
    // setCurrentIndex emits currentChanged only on a real change; asking for the page already
    // shown calls pageChanged directly, so the heading, check mark and focus are still updated.
    if (PageControl->currentIndex() != page)
        PageControl->setCurrentIndex(page);
    else
        pageChanged(page);
}

int TFormMain::CurrentPage() const
{
    return PageControl->currentIndex();
}

void TFormMain::pageChanged(int page)
{
    // Null for the start page, which gets no heading; its branch unchecks whatever page action was
    // checked.
    QAction *a = m_pageActions[page];
    m_caption->setText(a ? a->statusTip() : QString());
    if (a)
        a->setChecked(true);
    else if (QAction *checked = m_pageGroup->checkedAction())
        checked->setChecked(false);
    // Maps a page to the kind whose tree gets focus; 0 marks the start and carts pages, which have
    // no section tree.
    static const int kinds[] = {0, HandbookKind::Atlas, HandbookKind::MedG, HandbookKind::MedA, 0, HandbookKind::Lect,
                                HandbookKind::Fav};
    if (page == PageCarts)
        m_carts->ListView()->setFocus();
    else if (kinds[page])
        focusTree(kinds[page]);
}

void TFormMain::focusTree(int kind)
{
    QTreeView *v = section(kind).view;
    // A tree hidden by full-screen mode is not given focus, so focus stays where it was.
    if (v->isVisible())
        v->setFocus();
}

QTreeView *TFormMain::TreeView(int kind) const
{
    // Null for any kind outside Atlas to Fav.
    return (kind >= HandbookKind::Atlas && kind <= HandbookKind::Fav) ? section(kind).view : nullptr;
}

TCustomizedWebBrowser *TFormMain::WebBrowser(int kind) const
{
    return (kind >= HandbookKind::Atlas && kind <= HandbookKind::Fav) ? section(kind).browser : nullptr;
}

const std::optional<TFormMain::TWebBrowserNavigateData> &TFormMain::NavigateData(int kind) const
{
    return section(kind).tag;
}

bool TFormMain::DocumentShown(int kind) const
{
    const auto &tag = section(kind).tag;
    // A document counts as shown only while the tag exists and carries a file name; ShowArticle
    // resets the tag whenever it blanks the browser.
    return tag && !tag->FileName.isEmpty();
}

QAction *TFormMain::Action(const QString &name) const
{
    return findChild<QAction *>(name);
}

void TFormMain::OpenNode(int kind, const QModelIndex &index)
{
    const THandbookTree::Node *node = THandbookTree::nodeOf(index);
    // Any favourite text waiting to be selected belongs to an earlier ACT_GOTOClick and is
    // dropped, so a node opened by hand never gets it.
    m_pendingFragment.remove(kind);
    switch (kind) {
    case HandbookKind::Atlas: ShowAtlasPicture(node); break;
    case HandbookKind::MedG:
    case HandbookKind::MedA:
    case HandbookKind::Lect: ShowArticle(kind, node); break;
    case HandbookKind::Fav: ShowFavourite(node); break;
    default: break;
    }
}

void TFormMain::ShowArticle(int kind, const THandbookTree::Node *node)
{
    Section &s = section(kind);
    const bool lect = kind == HandbookKind::Lect;
    // The tag is created empty before the comparisons below, so full != s.tag->FileName is true
    // the first time any file is opened.
    if (!s.tag)
        s.tag = TWebBrowserNavigateData();
    // A null node clears the section: no tag, a blank page and, for lectures, an empty list of
    // recordings.
    if (!node) {
        s.tag.reset();
        s.browser->navigateBlank();
        if (lect) {
            m_soundPanel->SetItem(false, QString(), QString());
            showSoundPanel(true);
        }
    } else {
        if (lect) {
            // What played stops; the item's recordings, the first chosen.
            m_soundPanel->SetItem(true, node->item.Sound, node->item.CD);
            showSoundPanel(true);
        }
        const QString full = HandbookContent::ContentPath(m_dataDir + QStringLiteral("/Data"), node->item.Link);
        // A link that gives no path, or a file that does not exist, shows a blank page and counts
        // as no document, which disables save and bookmarks.
        if (full.isEmpty() || !QFileInfo::exists(full)) {
            s.tag.reset();
            s.browser->navigateBlank();
        } else if (full != s.tag->FileName) {
            // Another document: unscrambled in memory and served to the
            // browser from there; no plain copy lands on the disk.
            s.tag->FileName = full;
            s.tag->Item = &node->item;
            // The blank page only when the document cannot be shown: going
            // there first would race the document's own navigation.
            QByteArray plain;
            if (!UnscrambleToMemory(full, plain)) {
                s.browser->navigateBlank();
                ShowError(kLoadError, LastDataError());
            } else {
                // Set before showDocument, so a node clicked in the same file while it loads goes
                // to the branch below and waits for this load's completion.
                m_loading[kind] = true;
                s.browser->showDocument(plain, full);
            }
        } else {
            // The same document: only the place in it changes. While it is
            // still loading, its completion goes to the new place.
            s.tag->Item = &node->item;
            // The document is already loaded, so the completion is run at once to move to the new
            // item's anchor.
            if (!m_loading[kind])
                DocumentCompleted(kind);
        }
    }
    UpdateCommandState(kind);
    focusTree(kind);
}

void TFormMain::DocumentCompleted(int kind)
{
    Section &s = section(kind);
    // Cleared first, so a later click in the same file completes at once even if this completion
    // returns early.
    m_loading[kind] = false;
    if (!s.tag || s.tag->FileName.isEmpty())
        return;
    // take removes the fragment, so it is selected once; the next completion runs without it.
    const QString fragment = m_pendingFragment.take(kind);
    // Going to a favourite's source: its text is selected, looked for from the
    // item's anchor on (the same words may stand earlier too).
    auto selectFragment = [this, kind, fragment](int from) {
        if (fragment.isEmpty())
            return;
        section(kind).browser->DocumentText([this, kind, fragment, from](const QString &text) {
            // Looked for case-insensitively from the anchor's offset, then from the start. For
            // example, with the fragment at 120 and 900 and the anchor at 500, 900 is selected;
            // with it only at 120, the first search gives -1 and the second gives 120. qMax keeps
            // a negative start at 0.
            qsizetype at = text.indexOf(fragment, qMax(0, from), Qt::CaseInsensitive);
            if (at < 0)
                at = text.indexOf(fragment, 0, Qt::CaseInsensitive);
            if (at >= 0)
                section(kind).browser->SelectRange(int(at), int(fragment.size()));
        });
    };
    if (s.tag->Item && !s.tag->Item->Article.isEmpty()) {
        // The item's anchor is its Article in square brackets; FindAndSelect calls selectFragment
        // with the offset where it starts.
        s.browser->FindAndSelect(u'[' + s.tag->Item->Article + u']', selectFragment);
    } else {
        // With no anchor, the caret goes to the start of the document before any fragment search
        // from 0.
        s.browser->SelectRange(0, 0);
        selectFragment(0);
    }
}

void TFormMain::ShowAtlasPicture(const THandbookTree::Node *node)
{
    // Reset first, so a failed load leaves an empty view and the zoom commands turn off through
    // UpdateCommandState.
    m_atlasView->Reset();
    const QString full =
        node ? HandbookContent::ContentPath(m_dataDir + QStringLiteral("/Data"), node->item.Link) : QString();
    if (!full.isEmpty() && QFileInfo::exists(full)) {
        // Unscrambled in memory: the picture's plain copy never lands on the disk.
        QByteArray bytes;
        if (!UnscrambleToMemory(full, bytes)) {
            ShowError(kLoadError, LastDataError());
        } else {
            // The decoder is chosen from the lower-case suffix, for example "Plate.JPG" gives
            // "jpg"; with no suffix, QImage guesses the format from the bytes.
            const QByteArray format = QFileInfo(full).suffix().toLower().toLatin1();
            QImage picture;
            if (!picture.loadFromData(bytes, format.isEmpty() ? nullptr : format.constData())) {
                // A picture stored as it is, not scrambled.
                if (!picture.load(full, "JPEG"))
                    ShowError(kLoadError, QStringLiteral("Не удалось прочитать рисунок \"") + full + QStringLiteral("\"."));
            }
            // The plain bytes are overwritten before the buffer is released; the decoded picture
            // is kept only in the view.
            bytes.fill('\0');
            if (!picture.isNull())
                m_atlasView->SetPicture(picture);
        }
    }
    UpdateCommandState(HandbookKind::Atlas);
    focusTree(HandbookKind::Atlas);
}

void TFormMain::ShowFavourite(const THandbookTree::Node *node)
{
    m_favEdit->clear();
    QString text, error;
    // NoFile is silent and leaves the editor cleared; only Failed reports the error.
    switch (Favourites::LoadFragment(dataFolder(), node, &text, &error)) {
    case Favourites::LoadResult::Loaded: m_favEdit->setPlainText(text); break;
    case Favourites::LoadResult::Failed: ShowError(kLoadError, error); break;
    case Favourites::LoadResult::NoFile: break;
    }
    UpdateCommandState(HandbookKind::Fav);
    focusTree(HandbookKind::Fav);
}

void TFormMain::UpdateCommandState(int kind)
{
    Section &s = section(kind);
    switch (kind) {
    case HandbookKind::Atlas:
        for (const char *name : {"ACT_ZOOMIN", "ACT_ZOOMOUT", "ACT_ZOOMORIG"})
            if (QAction *a = Action(QString::fromLatin1(name)))
                a->setEnabled(m_atlasView && m_atlasView->HasPicture());
        break;
    case HandbookKind::MedG:
    case HandbookKind::MedA:
    case HandbookKind::Lect: {
        // Save and bookmarks need a document that is shown. Adding to favourites also needs a
        // writable favourites file; for lectures it stays on without a document, and
        // AddFavouriteText then warns that nothing is selected.
        const bool shown = DocumentShown(kind);
        s.save->setEnabled(shown);
        s.bookmark->setEnabled(shown);
        // A favourites file that could not be read is never written over.
        s.favour->setEnabled((kind == HandbookKind::Lect || shown) && m_data.FavouritesWritable());
        if (s.find)
            s.find->setEnabled(!s.tree->isEmpty());
        break;
    }
    case HandbookKind::Fav: {
        if (s.find)
            s.find->setEnabled(!s.tree->isEmpty());
        // The node commands need a selected favourite and a writable file, while "Перейти к
        // исходному" only needs a selected one, since it changes nothing.
        const bool selected = currentFavourite() != nullptr;
        for (QAction *a : std::as_const(m_favNodeActions))
            a->setEnabled(selected && m_data.FavouritesWritable());
        if (QAction *go = Action(QStringLiteral("ACT_GOTO")))
            go->setEnabled(selected);
        break;
    }
    default: break;
    }
}

void TFormMain::ACT_ZOOMINExecute()
{
    m_atlasView->ZoomIn();
}

void TFormMain::ACT_ZOOMOUTExecute()
{
    m_atlasView->ZoomOut();
}

void TFormMain::ACT_ZOOMORIGExecute()
{
    m_atlasView->ZoomOriginal();
}

TFindTreeDialog *TFormMain::FindDialog(int kind)
{
    Section &s = section(kind);
    // The dialog is made on first use, parented to the window, and kept per section; its findNext
    // is tied to this kind.
    if (!s.findDialog) {
        s.findDialog = new TFindTreeDialog(this);
        // The last 8 characters of the view's name, "TreeView", are cut off: "MedGTreeView" gives
        // "MedGFindDialog".
        s.findDialog->setObjectName(s.view->objectName().left(s.view->objectName().size() - 8)
                                    + QStringLiteral("FindDialog"));
        connect(s.findDialog, &TFindTreeDialog::findNext, this, [this, kind] { FindDialogFind(kind); });
    }
    return s.findDialog;
}

void TFormMain::OpenFindDialog(int kind)
{
    Section &s = section(kind);
    // An empty tree opens no dialog; UpdateCommandState also keeps find off in that case.
    if (s.tree->isEmpty())
        return;
    TFindTreeDialog *d = FindDialog(kind);
    // Over the lower part of the tree.
    const QPoint at = s.view->mapToGlobal(QPoint(0, s.view->height() - 135));
    d->move(at);
    d->show();
    d->raise();
    d->activateWindow();
    d->EFind->setFocus();
    d->EFind->selectAll();
}

void TFormMain::FindDialogFind(int kind)
{
    Section &s = section(kind);
    TFindTreeDialog *d = FindDialog(kind);
    // An empty search text does nothing, without the "search finished" prompt.
    const QString text = d->FindText();
    if (text.isEmpty())
        return;
    THandbookTree::Node *hit =
        HandbookContent::FindNext(*s.tree, THandbookTree::nodeOf(s.view->currentIndex()), text, d->Options());
    if (!hit) {
        // Only Yes starts again; No and Cancel both leave the current row where it was.
        if (AskConfirm(QStringLiteral("Поиск завершен. Начать сначала?"), MB_Yes | MB_No | MB_Cancel) != MB_Yes)
            return;
        // Once round: a text no caption holds ends here instead of asking again and again.
        hit = HandbookContent::FindNext(*s.tree, nullptr, text, d->Options());
        if (!hit)
            return;
    }
    // A hit is made current, scrolled into view and opened, as if it had been clicked.
    const QModelIndex index = s.tree->indexOf(hit);
    s.view->setCurrentIndex(index);
    s.view->scrollTo(index);
    OpenNode(kind, index);
}

void TFormMain::SetFullScreen(int kind, bool on)
{
    Section &s = section(kind);
    // Only the tree panel is hidden; the splitter gives its width to the preview.
    s.treePanel->setVisible(!on);
    // When this call comes from the toggled signal the check state already matches, so the action
    // is not set again and no second toggle follows.
    if (s.full && s.full->isChecked() != on)
        s.full->setChecked(on);
}

void TFormMain::SaveDocument(int kind)
{
    Section &s = section(kind);
    const THandbookTree::Node *node = THandbookTree::nodeOf(s.view->currentIndex());
    // Works on the tree's current node rather than on the tag, and does nothing without one.
    if (!node)
        return;
    const QString source = HandbookContent::ContentPath(m_dataDir + QStringLiteral("/Data"), node->item.Link);
    // The node's caption is the suggested file name; SaveTargetName then forms the final target
    // from the chosen name and the source path.
    const QString chosen = SaveFileDialog()(this, QStringLiteral("Сохранить документ как"), node->item.Caption);
    if (chosen.isEmpty())
        return;
    const QString target = HandbookContent::SaveTargetName(chosen, source);
    // An empty source path skips ScrambleFile and reports a failed save to the target.
    if (!source.isEmpty() && ScrambleFile(source, target, false))
        ShowInfo(QStringLiteral("Сохранено."));
    else
        ShowError(QStringLiteral("Ошибка"), QStringLiteral("Ошибка сохранения в файл \"") + target + u'"');
}

QString TFormMain::dataFolder() const
{
    // Root of the section content and favourite fragments, also used as m_dataDir + "/Data"
    // elsewhere in this file.
    return m_dataDir + QStringLiteral("/Data");
}

void TFormMain::saveFavourites()
{
    if (!m_data.FavouritesWritable())
        return;  // reported once at start-up; its commands are off
    // Favourites are written to settings2.ini in the data folder, bookmarks to settings3.ini; a
    // failed write is reported with the path and the error text.
    const QString path = m_dataDir + QStringLiteral("/settings2.ini");
    QString error;
    if (!m_data.SaveFavourites(path, &error))
        ShowError(QString(), QStringLiteral("Ошибка записи файла \"") + path + QStringLiteral("\": ") + error);
}

void TFormMain::saveBookmarks()
{
    if (!m_data.BookmarksWritable())
        return;  // reported once at start-up; its commands are off
    const QString path = m_dataDir + QStringLiteral("/settings3.ini");
    QString error;
    if (!m_data.SaveBookmarks(path, &error))
        ShowError(QString(), QStringLiteral("Ошибка записи файла \"") + path + QStringLiteral("\": ") + error);
}

THandbookTree::Node *TFormMain::currentFavourite() const
{
    // The selected node, not merely the current row: with nothing selected
    // the commands have no node to work on.
    const QTreeView *view = section(HandbookKind::Fav).view;
    const QModelIndex current = view->currentIndex();
    if (!current.isValid() || !view->selectionModel()->isSelected(current))
        return nullptr;
    return THandbookTree::nodeOf(current);
}

// ---- Favourites ----

void TFormMain::AddToFavourites(int kind)
{
    Section &s = section(kind);
    // Only the three document sections have a browser; for any other kind this does nothing.
    if (!s.browser)
        return;
    if (!DocumentShown(kind)) {
        // No document: the empty text leads to the "select text" warning.
        AddFavouriteText(kind, QString());
        return;
    }
    // The selection arrives later through the callback, so the section's current node is read in
    // AddFavouriteText, not here.
    s.browser->SelectedText([this, kind](const QString &text) { AddFavouriteText(kind, text); });
}

void TFormMain::AddFavouriteText(int kind, const QString &selected)
{
    // Checked again because the request may have gone out before the file became unwritable.
    if (!m_data.FavouritesWritable())
        return;
    if (selected.isEmpty()) {
        ShowWarning(QStringLiteral("Выделите текст, который Вы хотите добавить в избранное."));
        return;
    }
    const QModelIndex source = section(kind).view->currentIndex();
    TFormDialog *d = FormDialog();
    d->ClearFields();
    d->SetTitle(QStringLiteral("Добавление в избранное"));
    // The heading field "B0" is filled with the caption of the source tree's current row, and the
    // user may edit it before confirming.
    d->AddField(TFormDialog::KindText, QStringLiteral("Заголовок"), false, 250, true, true,
                source.data(Qt::DisplayRole).toString(), QStringLiteral("B0"));
    if (DialogExec()(d) != QDialog::Accepted)
        return;
    QString error;
    THandbookTree::Node *node =
        Favourites::AddFragment(m_data.Fav(), dataFolder(), d->FieldText(QStringLiteral("B0")),
                                TreePathText(source, kind), TreePathText(source, kind, true), selected, &error);
    if (!node) {
        ShowError(QStringLiteral("Ошибка создания файла избранного"), error);
        return;
    }
    Section &fav = section(HandbookKind::Fav);
    // The new node is made current in the favourites tree, though that page is not shown, then
    // everything is saved and the favourite commands updated.
    const QModelIndex added = fav.tree->indexOf(node);
    fav.view->setCurrentIndex(added);
    fav.view->scrollTo(added);
    saveFavourites();
    UpdateCommandState(HandbookKind::Fav);
}

void TFormMain::EditFavourite()
{
    THandbookTree::Node *node = currentFavourite();
    if (!node)
        return;
    TFormDialog *d = FormDialog();
    d->ClearFields();
    d->SetTitle(QStringLiteral("Редактирование избранного"));
    d->AddField(TFormDialog::KindText, QStringLiteral("Заголовок"), false, 250, true, true, node->item.Caption,
                QStringLiteral("B0"));
    // The caption is changed only if the same node is still the selected favourite when the dialog
    // closes, so an edit never lands on another node.
    if (DialogExec()(d) == QDialog::Accepted && currentFavourite() == node) {
        m_data.Fav().setCaption(node, d->FieldText(QStringLiteral("B0")));
        saveFavourites();
    }
    UpdateCommandState(HandbookKind::Fav);
}

void TFormMain::DeleteFavourite()
{
    THandbookTree::Node *node = currentFavourite();
    if (!node)
        return;
    // Only OK deletes; the prompt quotes the favourite's caption.
    if (AskConfirm(QStringLiteral("Удалить: \"") + node->item.Caption + QStringLiteral("\"?"), MB_Ok | MB_Cancel)
        != MB_Ok)
        return;
    Favourites::DeleteNode(m_data.Fav(), dataFolder(), node);
    // The row that took the deleted one's place becomes the selected node.
    QTreeView *view = section(HandbookKind::Fav).view;
    // After the delete, the row that is now current is selected so currentFavourite finds it;
    // ShowFavourite then shows that node, or clears the text when none is left.
    if (view->currentIndex().isValid())
        view->selectionModel()->select(view->currentIndex(), QItemSelectionModel::ClearAndSelect);
    ShowFavourite(currentFavourite());
    saveFavourites();
}

void TFormMain::MoveFavouriteUp()
{
    THandbookTree::Node *node = currentFavourite();
    if (Favourites::MoveUp(m_data.Fav(), node)) {
        // The node's row has moved, so its new index is made current to keep it under the cursor;
        // nothing is saved if the move did not happen.
        section(HandbookKind::Fav).view->setCurrentIndex(m_data.Fav().indexOf(node));
        saveFavourites();
    }
    UpdateCommandState(HandbookKind::Fav);
}

void TFormMain::MoveFavouriteDown()
{
    THandbookTree::Node *node = currentFavourite();
    if (Favourites::MoveDown(m_data.Fav(), node)) {
        section(HandbookKind::Fav).view->setCurrentIndex(m_data.Fav().indexOf(node));
        saveFavourites();
    }
    UpdateCommandState(HandbookKind::Fav);
}

void TFormMain::PopupIconClick(int icon)
{
    THandbookTree::Node *node = currentFavourite();
    // Applied only on the favourites page, to a selected node and a zero-based icon within
    // IconCount.
    if (CurrentPage() != PageFav || !node || icon < 0 || icon >= Favourites::IconCount)
        return;
    m_data.Fav().setIcon(node, icon);
    saveFavourites();
    UpdateCommandState(HandbookKind::Fav);
}

void TFormMain::ACT_GOTOClick()
{
    const THandbookTree::Node *node = currentFavourite();
    if (!node)
        return;
    Favourites::Source source;
    // Finds the tree node the favourite came from by its Article; UnknownSection names the
    // source's tag, while NotFound is silent.
    switch (Favourites::FindSource(m_data, node->item.Article, &source)) {
    case Favourites::SourceResult::UnknownSection: ShowWarning(Favourites::UnknownSectionText(source.tag)); return;
    case Favourites::SourceResult::NotFound: return;
    case Favourites::SourceResult::Found: break;
    }
    const int kind = source.kind;
    // The page follows the source's kind: MedG and MedA go to their own pages and any other kind
    // to the lectures.
    ShowPage(kind == HandbookKind::MedG ? PageMedG : kind == HandbookKind::MedA ? PageMedA : PageLect);
    Section &s = section(kind);
    const QModelIndex index = s.tree->indexOf(source.node);
    s.view->setCurrentIndex(index);
    s.view->scrollTo(index);
    // The fragment's own text is selected once its document is there.
    QString text, error;
    m_pendingFragment.remove(kind);
    // The fragment is queued only when it loads and holds more than blanks; an empty search would
    // select nothing.
    if (Favourites::LoadFragment(dataFolder(), node, &text, &error) == Favourites::LoadResult::Loaded
        && !text.trimmed().isEmpty())
        m_pendingFragment.insert(kind, text);
    // ShowArticle is called directly, not through OpenNode, which would drop the pending fragment.
    ShowArticle(kind, source.node);
    // If no document came up, no completion will take the fragment, so it is dropped to keep it
    // from landing on a later document.
    if (!DocumentShown(kind))
        m_pendingFragment.remove(kind);
}

// ---- Bookmarks ----

void TFormMain::PopupMenuBookmarkPopup()
{
    // The menu is shared, so the page shown decides its section; on any other page the old items
    // stay.
    switch (CurrentPage()) {
    case PageMedG: BuildBookmarkMenu(HandbookKind::MedG); break;
    case PageMedA: BuildBookmarkMenu(HandbookKind::MedA); break;
    case PageLect: BuildBookmarkMenu(HandbookKind::Lect); break;
    default: break;
    }
}

void TFormMain::BuildBookmarkMenu(int kind)
{
    // clear deletes the actions the menu owns, and with them their connections, so each opening
    // starts fresh.
    m_bookmarkMenu->clear();
    QAction *add = m_bookmarkMenu->addAction(QStringLiteral("Добавить"));
    add->setObjectName(QStringLiteral("POPUP_BOOKMARK_ADD"));
    add->setToolTip(QStringLiteral("Оставить закладку"));
    add->setData(kind);
    connect(add, &QAction::triggered, this, [this, kind] { AddBookmark(kind); });
    QAction *del = m_bookmarkMenu->addAction(QStringLiteral("Удалить"));
    del->setObjectName(QStringLiteral("POPUP_BOOKMARK_DEL"));
    del->setToolTip(QStringLiteral("Удалить закладки"));
    del->setData(kind);
    connect(del, &QAction::triggered, this, [this, kind] { DeleteBookmarks(kind); });
    m_bookmarkMenu->addSeparator();
    // Bookmarks are keyed by the path text of the tree's current row; with no current row only
    // "Добавить" and "Удалить" appear.
    const QString path = TreePathText(section(kind).view->currentIndex(), kind);
    const QList<Bookmarks::MenuItem> items =
        path.isEmpty() ? QList<Bookmarks::MenuItem>() : Bookmarks::MenuItems(m_data.Bookmarks(), path);
    for (const Bookmarks::MenuItem &item : items) {
        QAction *a = m_bookmarkMenu->addAction(item.caption);
        a->setObjectName(QStringLiteral("POPUP_BOOKMARK_GOTO"));
        a->setToolTip(item.position);
        a->setData(kind);
        const QString position = item.position;
        connect(a, &QAction::triggered, this, [this, kind, position] { GoToBookmark(kind, position); });
    }
    // "Удалить" is offered only when the current document has bookmarks.
    del->setEnabled(!items.isEmpty());
    // A bookmarks file that could not be read is never written over.
    if (!m_data.BookmarksWritable()) {
        add->setEnabled(false);
        del->setEnabled(false);
    }
}

void TFormMain::AddBookmark(int kind)
{
    if (!m_data.BookmarksWritable())
        return;
    Section &s = section(kind);
    const QString path = TreePathText(s.view->currentIndex(), kind);
    if (path.isEmpty())
        return;
    // The limit is checked before the browser is asked for anything, so a full document gets the
    // warning at once.
    if (Bookmarks::OfDocument(m_data.Bookmarks(), path).size() >= Bookmarks::MaxPerDocument) {
        ShowWarning(Bookmarks::TooManyText());
        return;
    }
    if (!DocumentShown(kind)) {
        // With no document an offset of -1 and empty text are passed, and Bookmarks::Add's result
        // decides the warning.
        AddBookmarkAt(kind, -1, QString());
        return;
    }
    // Two asynchronous steps: first the selection's offset, then the document text that is stored
    // with it; a negative offset skips the text request.
    s.browser->SelectionOffset([this, kind](int offset) {
        if (offset < 0) {
            AddBookmarkAt(kind, -1, QString());
            return;
        }
        section(kind).browser->DocumentText(
            [this, kind, offset](const QString &text) { AddBookmarkAt(kind, offset, text); });
    });
}

void TFormMain::AddBookmarkAt(int kind, int offset, const QString &text)
{
    // The path is read again because the callbacks may run after the current row has changed.
    const QString path = TreePathText(section(kind).view->currentIndex(), kind);
    if (path.isEmpty())
        return;
    int number = 0;
    // The result decides the outcome: only Added writes the file, and Exists names the number of
    // the bookmark already there.
    switch (Bookmarks::Add(m_data.Bookmarks(), path, text, offset, &number)) {
    case Bookmarks::AddResult::TooMany: ShowWarning(Bookmarks::TooManyText()); break;
    case Bookmarks::AddResult::NoSelection: ShowWarning(Bookmarks::NoSelectionText()); break;
    case Bookmarks::AddResult::Exists: ShowWarning(Bookmarks::ExistsText(number)); break;
    case Bookmarks::AddResult::Added: saveBookmarks(); break;
    }
}

void TFormMain::DeleteBookmarks(int kind)
{
    if (!m_data.BookmarksWritable())
        return;
    const QModelIndex current = section(kind).view->currentIndex();
    const QString path = TreePathText(current, kind);
    if (path.isEmpty())
        return;
    // mine holds indices into the whole bookmark list, one for each bookmark of this document.
    QList<int> mine = Bookmarks::OfDocument(m_data.Bookmarks(), path);
    // The dialog holds the heading and at most 20 boxes: a damaged file with
    // more bookmarks for one document gives the rest on the next round.
    mine = mine.mid(0, TFormDialog::MaxFields - 1);
    TFormDialog *d = FormDialog();
    d->ClearFields();
    d->SetTitle(QStringLiteral("Удаление закладок"));
    // The header is the dialog's first field; the checkboxes are named B1, B2 and so on after it,
    // and all start unchecked.
    d->AddField(TFormDialog::KindLabel, Bookmarks::DeleteHeader(TreePathText(current, kind, true)), true, 300, true,
                false, QString(), QString());
    for (int j = 0; j < mine.size(); ++j)
        d->AddField(TFormDialog::KindCheck, Bookmarks::DeleteLabel(j + 1, m_data.Bookmarks().at(mine.at(j)).Caption),
                    false, 300, true, false, QStringLiteral("False"), QStringLiteral("B") + QString::number(j + 1));
    if (DialogExec()(d) != QDialog::Accepted)
        return;
    bool changed = false;
    // Walking j downward removes later entries first, so with mine in ascending order the indices
    // still to be removed stay valid; the size check skips any index past the list's end.
    for (int j = int(mine.size()) - 1; j >= 0; --j) {
        auto *box = d->Control<QCheckBox>(QStringLiteral("B") + QString::number(j + 1));
        if (box && box->isChecked() && mine.at(j) < m_data.Bookmarks().size()) {
            m_data.Bookmarks().removeAt(mine.at(j));
            changed = true;
        }
    }
    if (changed)
        saveBookmarks();
}

void TFormMain::GoToBookmark(int kind, const QString &position)
{
    section(kind).browser->DocumentText([this, kind, position](const QString &text) {
        // A position that cannot be placed in a text of this length, or a document that is no
        // longer shown, gives -1 and an error box.
        const int offset = DocumentShown(kind) ? Bookmarks::TargetOffset(position, int(text.size())) : -1;
        if (offset < 0) {
            ShowError(QStringLiteral("Переход на закладку"), Bookmarks::BadPositionText());
            return;
        }
        TCustomizedWebBrowser *b = section(kind).browser;
        // One character is selected at the target, and focus moves to the browser so the selection
        // shows.
        b->SelectRange(offset, 1);
        b->setFocus();
    });
}

// ---- The lecture sound panel ----

void TFormMain::SoundCommand(TSoundCommand command)
{
    // A Seek raised while the panel applies a tick is the panel's own slider move, not the user's,
    // and is dropped.
    if (command == TSoundCommand::Seek && m_soundPanel->ApplyingTick())
        return;
    // Every command receives the slider's current value; the panel then updates its fields, which
    // the refresh copies to the widgets.
    m_soundPanel->Command(command, m_soundSlider->value());
    showSoundPanel();
}

void TFormMain::showSoundPanel(bool refillList)
{
    if (refillList) {
        // Blocked so that clearing and filling the list do not emit currentIndexChanged and
        // restart the recording through ChooseFile.
        const QSignalBlocker block(m_sounds);
        m_sounds->clear();
        m_sounds->addItems(m_soundPanel->Files);
        m_sounds->setCurrentIndex(m_soundPanel->Current);
    }
    {
        // Set from the panel, not moved by the user: no seek.
        const QSignalBlocker block(m_soundSlider);
        // Range first, then value, so the position is not clamped to the old range.
        m_soundSlider->setRange(0, m_soundPanel->SliderMax);
        m_soundSlider->setValue(m_soundPanel->SliderPos);
    }
    m_soundLabel->setText(m_soundPanel->Label);
}
