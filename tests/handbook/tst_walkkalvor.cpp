// kalvor's editing windows driven through real events on a copy of the demo
// program folder: the seminar card, the favourites page and its title
// dialog, the bookmark deletion dialog of a document. The no-edit walk leaves every file
// byte-identical; the seeded monkey changes nothing but the record under
// test and writes nothing outside the folder. WALK_SEEDS and WALK_STEPS as
// for the card file's walks (scripts/monkey.sh).
#include "common/model/globalvar.h"
#include "common/model/officebridge.h"
#include "common/model/shellutil.h"
#include "common/ui/formdialog.h"
#include "common/ui/startup.h"
#include "handbook/model/commontreeitem.h"
#include "handbook/model/handbookcards.h"
#include "handbook/ui/formmain.h"
#include "handbook/ui/formmedcart.h"
#include "handbook/ui/seminarpage.h"
#include "windowwalker.h"

#include <QAction>
#include <QMenu>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The rows of a tree model, depth first.
void collect(QAbstractItemModel *m, const QModelIndex &parent, QList<QPersistentModelIndex> &out)
{
    // Builds a pre-order list of column 0 only: each row is appended before its children, which
    // are reached by recursing with that row as the parent, so a group always comes before its
    // fragments.
    for (int r = 0; r < m->rowCount(parent); ++r) {
        const QModelIndex i = m->index(r, 0, parent);
        out << i;
        collect(m, i, out);
    }
}

// Gives the matcher that a walker level uses to recognise the window it waits for; qobject_cast
// also accepts subclasses of T, which must have their own meta-object.
template <typename T>
std::function<bool(QWidget *)> isA()
{
    return [](QWidget *w) { return qobject_cast<T *>(w) != nullptr; };
}

} // namespace

// One main window and one working copy of the program folder serve every row; cleanup() puts the
// folder back to its baseline after each row, so the rows don't depend on each other's edits.
class TestWalkKalvor : public QObject
{
    Q_OBJECT
    int m_steps = 0;  // monkey steps of the current row; 0: MonkeySteps()
    // Holds the pristine and program copies, the home folder and the export folder, all removed
    // with it.
    QTemporaryDir m_tmp;
    // m_prog is the folder the window loads and the walks change; m_home takes the place of HOME;
    // m_pristine is the copy that restore() copies from.
    QString m_prog, m_home, m_pristine;
    // Baseline taken after the first show, so folders made by that show are not treated as
    // changes.
    FolderSnapshot m_pristineFiles;
    std::unique_ptr<TFormMain> m_main;

    // Runs in two passes: first it deletes files that are not in the baseline, then it recopies
    // every baseline file that is missing or differs. The file is removed before copying because
    // QFile::copy does not overwrite an existing file.
    void restore()
    {
        const FolderSnapshot now = SnapshotFolder(m_prog);
        bool changed = false;
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            if (!m_pristineFiles.contains(it.key())) {
                QFile::remove(m_prog + u'/' + it.key());
                changed = true;
            }
        for (auto it = m_pristineFiles.cbegin(); it != m_pristineFiles.cend(); ++it)
            if (now.value(it.key()) != it.value() || !now.contains(it.key())) {
                QFile::remove(m_prog + u'/' + it.key());
                QFile::copy(m_pristine + u'/' + it.key(), m_prog + u'/' + it.key());
                changed = true;
            }
        // Reloads only when something was replaced, so the window drops whatever it read from the
        // edited files.
        if (changed)
            QVERIFY(m_main->LoadHandbookData(m_prog));
    }

    // The favourite fragments (the nodes under the document groups).
    QList<QPersistentModelIndex> favouriteNodes()
    {
        QList<QPersistentModelIndex> all, out;
        QTreeView *tree = m_main->TreeView(HandbookKind::Fav);
        collect(tree->model(), QModelIndex(), all);
        // Keeps only indexes with a valid parent, which leaves out the top-level document groups
        // and keeps everything beneath them.
        for (const auto &i : std::as_const(all))
            if (i.parent().isValid())
                out << i;
        return out;
    }

    // Runs the walk (seed -1) or the monkey on what start opens (area: the
    // part of a window the monkey stays in), then checks the folder.
    void walkAndCheck(const std::function<void()> &start, const std::function<bool(QWidget *)> &is, int seed,
                      const QStringList &own, QWidget *page = nullptr)
    {
        // Seed -1 selects the scripted no-edit walk; any non-negative seed selects the monkey.
        const bool monkey = seed >= 0;
        const FolderSnapshot before = SnapshotFolder(m_prog);
        const FolderSnapshot homeBefore = SnapshotFolder(m_home);
        // The monkey answers dialogs at random from the seed; the walk always takes the default
        // answers, so its seed does not matter.
        WindowWalker walker(monkey ? WindowWalker::Answers::Random : WindowWalker::Answers::Default,
                            monkey ? quint32(seed) : 0);
        // Page mode neither saves nor leaves, because the page is not a window to close. The
        // no-edit walk tries Save first and falls back to Leave when Save fails.
        const auto walkIt = [&](QWidget *target) {
            if (monkey) {
                walker.Monkey(target, m_steps > 0 ? m_steps : MonkeySteps(), page);
                if (!page)
                    walker.SaveOrLeave(target);
                return;
            }
            walker.NoEditWalk(target);
            if (!page && !walker.Save(target))
                walker.Leave(target);
        };
        bool reached = false;
        // A page has no window to wait for, so the walker runs over the main window with no
        // levels; otherwise start must open a window that matches is.
        if (page) {
            reached = walker.Run([&] { walkIt(m_main.get()); }, {});
        } else {
            reached = walker.Run(start, {WindowWalker::Level{is, walkIt}});
        }
        QVERIFY2(reached, qPrintable(u"the window did not open\n"_s + walker.Report()));
        if (monkey)
            qInfo("monkey events: %d", int(walker.events.size()));
        // In both modes nothing may be written under the redirected home folder.
        const QStringList home = CompareSnapshots(homeBefore, SnapshotFolder(m_home));
        QVERIFY2(home.isEmpty(), qPrintable(home.join(u'\n') + u'\n' + walker.Report()));
        const QStringList changes = CompareSnapshots(before, SnapshotFolder(m_prog));
        if (!monkey) {
            QVERIFY2(changes.isEmpty(), qPrintable(u"files changed by the no-edit walk:\n"_s + changes.join(u'\n') +
                                                   u'\n' + walker.Report()));
            return;
        }
        // Each change line yields a path: the text after the first ": " up to the first line
        // break. For example, "x: Carts/a.crt\nmore" gives "Carts/a.crt".
        QStringList foreign;
        for (const QString &c : changes) {
            const QString file = c.section(u": "_s, 1).section(u'\n', 0, 0);
            bool mine = false;
            for (const QString &o : own)
                mine = mine || file == o || (o.endsWith(u'/') && file.startsWith(o));
            if (!mine)
                foreign << c;
        }
        QVERIFY2(foreign.isEmpty(), qPrintable(u"seed "_s + QString::number(seed) + u": other files changed:\n"_s +
                                               foreign.join(u'\n') + u'\n' + walker.Report()));
        // What changed loads again, and saving it unchanged gives the same bytes.
        if (changes.isEmpty())
            return;
        // Round trip: the settings files are loaded, a snapshot is taken, and the data is saved
        // back; the save must leave every byte as it was.
        THandbookData data;
        QVERIFY2(data.LoadFavourites(m_prog + u"/settings2.ini"_s), qPrintable(walker.Report()));
        QVERIFY(data.LoadBookmarks(m_prog + u"/settings3.ini"_s));
        const FolderSnapshot loaded = SnapshotFolder(m_prog);
        QVERIFY(data.SaveFavourites(m_prog + u"/settings2.ini"_s));
        QVERIFY(data.SaveBookmarks(m_prog + u"/settings3.ini"_s));
        const QStringList resaved = CompareSnapshots(loaded, SnapshotFolder(m_prog));
        QVERIFY2(resaved.isEmpty(), qPrintable(u"seed "_s + QString::number(seed) + u": load then save changed:\n"_s +
                                               resaved.join(u'\n') + u'\n' + walker.Report()));
    }

    // The walk gets one row per card. For the monkey only the first card gets rows, one per seed,
    // because of the break. With no cards there are no rows.
    void seminarRows(bool monkey)
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("seed");
        THandbookCards *cards = m_main->SeminarPage()->Cards();
        for (int r = 0; r < cards->rowCount(); ++r) {
            if (!monkey) {
                QTest::addRow("card %s", qPrintable(cards->Card(r)->FileName)) << r << -1;
                continue;
            }
            for (quint32 seed : MonkeySeeds())
                QTest::addRow("card %s seed %u", qPrintable(cards->Card(r)->FileName), seed) << r << int(seed);
            break;
        }
    }

    // The card may change only its own file and the .rtf with the same complete base name; for
    // example, "a.crt" allows "Carts/a.crt" and "Carts/a.rtf".
    void seminarWalk()
    {
        QFETCH(int, row);
        QFETCH(int, seed);
        m_main->ShowPage(TFormMain::PageCarts);
        TSeminarPage *page = m_main->SeminarPage();
        page->SelectRow(row);
        const QString file = page->Cards()->Card(row)->FileName;
        const QString base = QFileInfo(file).completeBaseName();
        walkAndCheck([page] { page->Action(u"ACT_EDIT"_s)->trigger(); }, isA<TFormMedCart>(), seed,
                     {u"Carts/"_s + file, u"Carts/"_s + base + u".rtf"_s});
    }

    // Same layout as seminarRows: one walk row per fragment, monkey seeds only on fragment 0.
    void favouriteRows(bool monkey)
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("seed");
        const auto nodes = favouriteNodes();
        for (int r = 0; r < nodes.size(); ++r) {
            if (!monkey) {
                QTest::addRow("fragment %d", r) << r << -1;
                continue;
            }
            for (quint32 seed : MonkeySeeds())
                QTest::addRow("fragment %d seed %u", r, seed) << r << int(seed);
            break;
        }
    }

    // The nodes are listed again because the tree was reloaded after earlier rows; the QVERIFY
    // stops a row that no longer exists.
    void favouriteWalk()
    {
        QFETCH(int, row);
        QFETCH(int, seed);
        m_main->ShowPage(TFormMain::PageFav);
        const auto nodes = favouriteNodes();
        QVERIFY(row < nodes.size());
        QTreeView *tree = m_main->TreeView(HandbookKind::Fav);
        tree->setCurrentIndex(nodes.at(row));
        walkAndCheck([this] { m_main->Action(u"ACT_BUILD_EDIT"_s)->trigger(); }, isA<TFormDialog>(), seed,
                     {u"settings2.ini"_s});
    }

    // The document nodes with bookmarks: their bookmark menu offers "Удалить".
    QList<QPair<int, QPersistentModelIndex>> bookmarked()
    {
        // Selects every node of the three document trees in turn and rebuilds the bookmark menu
        // for it. A node is kept when the menu's delete action is enabled. This leaves the last
        // node of each tree selected.
        QList<QPair<int, QPersistentModelIndex>> out;
        for (int kind : {HandbookKind::MedG, HandbookKind::MedA, HandbookKind::Lect}) {
            QList<QPersistentModelIndex> all;
            QTreeView *tree = m_main->TreeView(kind);
            collect(tree->model(), QModelIndex(), all);
            for (const auto &i : std::as_const(all)) {
                tree->setCurrentIndex(i);
                m_main->BuildBookmarkMenu(kind);
                for (QAction *a : m_main->PopupMenuBookmark()->actions())
                    if (a->objectName() == u"POPUP_BOOKMARK_DEL"_s && a->isEnabled())
                        out << qMakePair(kind, i);
            }
        }
        return out;
    }

    void bookmarkRows(bool monkey)
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("seed");
        const auto nodes = bookmarked();
        for (int r = 0; r < nodes.size(); ++r) {
            if (!monkey) {
                QTest::addRow("document %d", r) << r << -1;
                continue;
            }
            for (quint32 seed : MonkeySeeds())
                QTest::addRow("document %d seed %u", r, seed) << r << int(seed);
            break;
        }
    }

    // The selection is made again and the menu rebuilt, so the delete action refers to this node.
    // If several actions carry the name, the last one wins.
    void bookmarkWalk()
    {
        QFETCH(int, row);
        QFETCH(int, seed);
        const auto nodes = bookmarked();
        QVERIFY(row < nodes.size());
        const int kind = nodes.at(row).first;
        m_main->TreeView(kind)->setCurrentIndex(nodes.at(row).second);
        m_main->BuildBookmarkMenu(kind);
        QAction *del = nullptr;
        for (QAction *a : m_main->PopupMenuBookmark()->actions())
            if (a->objectName() == u"POPUP_BOOKMARK_DEL"_s)
                del = a;
        QVERIFY(del && del->isEnabled());
        walkAndCheck([del] { del->trigger(); }, isA<TFormDialog>(), seed, {u"settings3.ini"_s});
    }

private slots:
    // HOME and the XDG folders are redirected before any window exists, so that settings written
    // through Qt land in m_home. The document opener only reports success, so no external program
    // is started.
    void initTestCase()
    {
        ApplyRussianLocale();
        QVERIFY(m_tmp.isValid());
        m_pristine = m_tmp.filePath(u"pristine"_s);
        m_prog = m_tmp.filePath(u"program"_s);
        m_home = m_tmp.filePath(u"home"_s);
        QVERIFY(QDir().mkpath(m_home));
        QVERIFY(CopyFolderTree(QStringLiteral(SUITE_BIN_DIR), m_pristine, true));
        QVERIFY(CopyFolderTree(m_pristine, m_prog, true));
        qputenv("HOME", QFile::encodeName(m_home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home + u"/.config"_s));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home + u"/.local/share"_s));
        QDir::setCurrent(m_prog);
        FillSettingsSlots(GlobalVar().Settings, m_prog,
                          {SettingsSlot::DataDir, SettingsSlot::HandbookData, SettingsSlot::Carts,
                           SettingsSlot::Settings1, SettingsSlot::Settings2, SettingsSlot::Settings3});
        SetExportFolder(m_tmp.filePath(u"exports"_s));
        SetDocumentOpener([](const QUrl &) { return true; });
        CreateFormDialog();
        m_main = std::make_unique<TFormMain>();
        QVERIFY(m_main->LoadHandbookData(m_prog));
        m_main->resize(1024, 768);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        // The folders the first show makes belong to the pristine folder.
        m_pristineFiles = SnapshotFolder(m_prog);
        // The pristine folder is copied again from the shown program folder, so that restore()
        // copies from files that match the baseline snapshot.
        QVERIFY(CopyFolderTree(m_prog, m_pristine + u"2"_s, true));
        m_pristine += u"2"_s;
    }
    // The window is destroyed while the test application still runs, before the temporary folders
    // go.
    void cleanupTestCase() { m_main.reset(); }
    // Runs after every row, including failed ones, so the next row starts from the baseline.
    void cleanup() { restore(); }

    void seminarcard_data() { seminarRows(false); }
    void seminarcard() { seminarWalk(); }
    void favouritetitle_data() { favouriteRows(false); }
    void favouritetitle() { favouriteWalk(); }
    void bookmarks_data() { bookmarkRows(false); }
    void bookmarks() { bookmarkWalk(); }

    // The favourites page itself: its tree, the fragment's text and the page's bar.
    void favourites()
    {
        m_main->ShowPage(TFormMain::PageFav);
        // Page mode with seed -1: no start action and no window matcher, only the no-edit walk
        // over the favourites tree.
        walkAndCheck({}, {}, -1, {}, m_main->TreeView(HandbookKind::Fav));
    }

    void monkey_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("steps");  // 0: WALK_STEPS or the default
        for (quint32 seed : MonkeySeeds()) {
            // The seed also picks one of the first three cards, for example seed 7 picks row 1.
            QTest::addRow("seminarcard seed %u", seed) << u"seminarcard"_s << int(seed % 3) << int(seed) << 0;
            QTest::addRow("favouritetitle seed %u", seed) << u"favouritetitle"_s << 0 << int(seed) << 0;
            QTest::addRow("favourites seed %u", seed) << u"favourites"_s << 0 << int(seed) << 0;
            QTest::addRow("bookmarks seed %u", seed) << u"bookmarks"_s << 0 << int(seed) << 0;
        }
        // Seeds of longer runs that once failed, replayed as they were found.
        if (qEnvironmentVariableIsEmpty("WALK_SEEDS")) {
            // "Сохранить документ как" let Qt's file dialog write its history
            // into the user's configuration folder.
            QTest::addRow("favourites seed 771292219 kept") << u"favourites"_s << 0 << 771292219 << 150;
        }
    }
    // The three window kinds fetch row and seed themselves inside their walk functions. A steps
    // value of 0 makes walkAndCheck use MonkeySteps().
    void monkey()
    {
        QFETCH(QString, window);
        QFETCH(int, steps);
        m_steps = steps;
        if (window == u"seminarcard"_s) {
            seminarWalk();
        } else if (window == u"favouritetitle"_s) {
            favouriteWalk();
        } else if (window == u"bookmarks"_s) {
            bookmarkWalk();
        } else {
            QFETCH(int, seed);
            m_main->ShowPage(TFormMain::PageFav);
            // The monkey stays on the page: the fragments may move, change title or go.
            QWidget *page = m_main->TreeView(HandbookKind::Fav);
            // Climbs to the widget that sits directly in the QStackedWidget, that is the whole
            // page, or to the top widget when there is no stack.
            while (page->parentWidget() && !qobject_cast<QStackedWidget *>(page->parentWidget()))
                page = page->parentWidget();
            // On the page the monkey may change only settings2.ini and anything under Data/.
            walkAndCheck({}, {}, seed, {u"settings2.ini"_s, u"Data/"_s}, page);
        }
    }
};

// QTEST_MAIN creates a full widget application, which the windows driven here need.
QTEST_MAIN(TestWalkKalvor)
#include "tst_walkkalvor.moc"
