// The handbook's main window on a small program folder: opening articles at
// their anchors in the web view, the plain copies that live only until a page
// has loaded, the text ranges, the atlas zoom, find in a tree and saving;
// favourites and bookmarks made from real selections, and the lecture sound
// panel playing into a file.
#include "handbookfixture.h"
#include "recordingsink.h"

#include "handbook/model/bookmarks.h"
#include "handbook/model/mpegplayer.h"
#include "handbook/ui/atlasview.h"
#include "handbook/ui/findtreedialog.h"
#include "handbook/ui/formmain.h"
#include "handbook/ui/handbookicons.h"

#include "common/model/globalvar.h"
#include "common/model/tempfolder.h"
#include "common/ui/formdialog.h"
#include "common/web/customizedwebbrowser.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeView>
#include <QWebEnginePage>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Builds the test article. The heading has a bold word and the first paragraph holds a run of
// spaces plus a CR LF with indentation; 60 filler paragraphs put the "[A1]" and "[A2]" headings
// far enough down that opening at them scrolls the view.
QString docPage()
{
    QString body = u"<h1>Статья о <b>сере</b></h1>\r\n<p>Первый   абзац,\r\n  в две строки.</p>"_s;
    for (int i = 0; i < 60; ++i)
        body += u"<p>Строка заполнения номер "_s + QString::number(i) + u".</p>"_s;
    // The "[A1]" and "[A2]" headings are where the catalogue's ARTICLE=A1 and ARTICLE=A2 open, and
    // the opened view selects this text.
    body += u"<h2>[A1] Психика</h2><p>Текст о <i>психике</i> пациента.</p>"_s;
    for (int i = 0; i < 60; ++i)
        body += u"<p>Ещё строка "_s + QString::number(i) + u"<br>с переносом.</p>"_s;
    body += u"<h2>[A2] Модальности</h2><table><tr><td>Хуже</td><td>от тепла</td></tr></table>"_s;
    // The page declares windows-1251, matching the Cp1251 bytes written in initTestCase.
    return u"<html><head><meta charset=\"windows-1251\"><style>p{margin:4px}</style></head><body>"_s + body
        + u"</body></html>"_s;
}

} // namespace

// One window is built in initTestCase and shared by every slot, and the slots run in declaration
// order. Later slots rely on state that earlier ones leave, such as the favourites group made in
// favouritesFromASelection and used by goToSourceSelectsTheFragment and
// favouriteCommandsWriteAtOnce.
class TestKalvorWindow : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Collects the window's messages as entries with a caption and text and supplies scripted
    // answers to its questions; it is created before the window and deleted after it.
    RecordingSink *m_sink = nullptr;
    TFormMain *m_w = nullptr;

    // Path of a file under the program folder's "Data" folder.
    QString data(const QString &rel) const { return m_dir.filePath(u"Data/"_s + rel); }

    // Follows rows down from the root: {0, 1} is the second child of the first top-level node.
    QModelIndex nodeIndex(int kind, const QList<int> &rows)
    {
        QAbstractItemModel *m = m_w->TreeView(kind)->model();
        QModelIndex i;
        for (int r : rows)
            i = m->index(r, 0, i);
        return i;
    }

    // Opens a node as a click does; with wait, until its page has loaded.
    bool open(int kind, const QList<int> &rows, bool wait)
    {
        // The spy is set up before OpenNode so that a page completing while it opens is still
        // counted; up to 30 seconds are allowed for the load.
        QSignalSpy done(m_w->WebBrowser(kind), &TCustomizedWebBrowser::documentComplete);
        const QModelIndex i = nodeIndex(kind, rows);
        m_w->TreeView(kind)->setCurrentIndex(i);
        m_w->OpenNode(kind, i);
        return !wait || done.wait(30000);
    }

    // Asks the page for window.scrollY. runJavaScript answers asynchronously, so events are
    // processed in 20 ms steps for up to 10 seconds, and -1 means no answer came.
    int scrollY(int kind)
    {
        QVariant result;
        bool answered = false;
        m_w->WebBrowser(kind)->page()->runJavaScript(u"window.scrollY"_s, [&](const QVariant &v) {
            result = v;
            answered = true;
        });
        QElapsedTimer timer;
        timer.start();
        while (!answered && timer.elapsed() < 10000)
            QTest::qWait(20);
        return answered ? result.toInt() : -1;
    }

    // What the field dialog showed last, and how the next ones are answered.
    struct Shown
    {
        QString title, b0;
        QStringList labels;
    } m_shown;
    // Counts the dialogs passed to the hook; slots set it to 0 before the calls they check.
    int m_dialogs = 0;

    // Replaces the window's dialog runner so that no modal dialog opens. The hook records the
    // title, the field labels and the text proposed in B0, puts title into B0 unless title is
    // null, ticks the named check boxes and returns Accepted or Rejected. It stays in place for
    // later slots until it is replaced.
    void answerDialogs(bool accept, const QString &title = QString(), const QStringList &tick = {})
    {
        TFormMain::DialogExec() = [this, accept, title, tick](QDialog *d) {
            auto *f = qobject_cast<TFormDialog *>(d);
            ++m_dialogs;
            // m_shown is reset for every dialog, so it describes the last one only.
            m_shown = {};
            m_shown.title = d->windowTitle();
            for (int i = 0; f && i < f->FieldCount(); ++i)
                m_shown.labels << f->FieldLabel(i)->text();
            if (auto *e = f ? f->Control<QLineEdit>(u"B0"_s) : nullptr) {
                m_shown.b0 = e->text();
                if (!title.isNull())
                    e->setText(title);
            }
            for (const QString &name : tick)
                if (auto *box = f->Control<QCheckBox>(name))
                    box->setChecked(true);
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
    }

    THandbookTree::Node *favNode(const QList<int> &rows)
    {
        // Maps rows of the Fav tree to the node behind that model index.
        return THandbookTree::nodeOf(nodeIndex(HandbookKind::Fav, rows));
    }

    // Selects the first occurrence of text in the section's document.
    int selectText(int kind, const QString &text, int length = -1)
    {
        TCustomizedWebBrowser *b = m_w->WebBrowser(kind);
        // The offset comes from the same plain text that SelectRangeNow works on; when the text
        // isn't found nothing is selected and -1 is returned.
        const int at = int(b->DocumentTextNow().indexOf(text));
        if (at >= 0)
            b->SelectRangeNow(at, length < 0 ? int(text.size()) : length);
        return at;
    }

    // The favourites and bookmarks files as the next start reads them.
    QByteArray savedFavourites()
    {
        THandbookData d;
        // A fresh THandbookData reads settings2.ini, so the result reflects the disk rather than
        // the window's memory; an empty array means the file couldn't be loaded.
        return d.LoadFavourites(m_dir.filePath(u"settings2.ini"_s)) ? d.SerializeFavourites() : QByteArray();
    }
    QList<TBookmark> savedBookmarks()
    {
        THandbookData d;
        // The load result is ignored: the list is whatever d holds after the attempt.
        d.LoadBookmarks(m_dir.filePath(u"settings3.ini"_s));
        return d.Bookmarks();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // An atlas with one picture that exists and one that doesn't. Literature: a first chapter
        // opening doc.htm at anchors A1 and A2, a missing file, a folder in place of a file, a
        // second document. Two lectures, only the first naming recordings and a disc. The [MED]
        // nodes fill the MedG tree and MedA stays empty.
        const QStringList catalogue{
            u"[SETTINGS]"_s, u"FORMAT=1"_s,
            u"[ATLAS]"_s, u"[1.]"_s, u"CAPTION=Рисунки"_s,
            u"[1.1.]"_s, u"CAPTION=Круг"_s, u"LINK=\\Атлас\\circle.png"_s,
            u"[1.2.]"_s, u"CAPTION=Нет файла"_s, u"LINK=\\Атлас\\none.jpg"_s,
            u"[MED]"_s, u"[1.]"_s, u"CAPTION=Глава первая"_s, u"LINK=\\Литература\\doc.htm"_s,
            u"[1.1.]"_s, u"CAPTION=Раздел А1"_s, u"LINK=\\Литература\\doc.htm"_s, u"ARTICLE=A1"_s,
            u"[1.2.]"_s, u"CAPTION=Раздел А2"_s, u"LINK=\\Литература\\doc.htm"_s, u"ARTICLE=A2"_s,
            u"[2.]"_s, u"CAPTION=Пропавшая статья"_s, u"LINK=\\Литература\\missing.htm"_s,
            u"[3.]"_s, u"CAPTION=Испорченная статья"_s, u"LINK=\\Литература\\folder.htm"_s,
            u"[4.]"_s, u"CAPTION=Вторая глава"_s, u"LINK=\\Литература\\other.htm"_s,
            u"[LECT]"_s, u"[1.]"_s, u"CAPTION=Лекция"_s, u"LINK=\\Семинары\\lect.htm"_s,
            u"SOUND=a.mp3\\nb.mp3"_s, u"CD=Диск 1"_s,
            u"[2.]"_s, u"CAPTION=Лекция без записи"_s, u"LINK=\\Семинары\\lect.htm"_s,
        };
        // writeScrambled stores the catalogue and documents scrambled, so the window reads them
        // the way it reads its real data.
        QVERIFY(writeScrambled(m_dir.filePath(u"settings.dat"_s), crlf(catalogue)));
        QVERIFY(writeScrambled(data(u"Литература/doc.htm"_s), Cp1251::encode(docPage())));
        QVERIFY(writeScrambled(data(u"Литература/other.htm"_s),
                               Cp1251::encode(u"<html><body><p>Другая статья.</p></body></html>"_s)));
        QVERIFY(QDir().mkpath(data(u"Литература/folder.htm"_s)));  // exists, cannot be read as a file
        QVERIFY(writeScrambled(data(u"Семинары/lect.htm"_s),
                               Cp1251::encode(u"<html><body><p>Лекция.</p></body></html>"_s)));
        // A plain 400×300 picture, the original size that atlasZoomLimits checks.
        QImage circle(400, 300, QImage::Format_RGB32);
        circle.fill(Qt::white);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(circle.save(&buffer, "PNG"));
        QVERIFY(writeScrambled(data(u"Атлас/circle.png"_s), png));

        // The lecture disc copied to a folder of the program folder.
        QVERIFY(writeBytes(m_dir.filePath(u"kalvor.ini"_s), "[SOUND]\r\nDISCFOLDER=discs\r\n"));
        QVERIFY(QDir().mkpath(m_dir.filePath(u"discs"_s)));
        QVERIFY(QFile::copy(QStringLiteral(SUITE_TEST_DATA "/speech.mp3"), m_dir.filePath(u"discs/a.mp3"_s)));

        // The data folder setting must be in place before the window is constructed and loads.
        GlobalVar().Settings[SettingsSlot::DataDir] = m_dir.path();
        m_sink = new RecordingSink;
        m_w = new TFormMain;
        QVERIFY(m_w->LoadHandbookData(m_dir.path()));
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w));
    }

    void cleanupTestCase()
    {
        // The window is deleted before the sink it reports to.
        delete m_w;
        delete m_sink;
    }

    void windowLayout()
    {
        QVERIFY(m_w->minimumWidth() >= 640 && m_w->minimumHeight() >= 480);
        QCOMPARE(m_w->CurrentPage(), int(TFormMain::PageStart));
        QVERIFY(m_w->CaptionPanel()->text().isEmpty());
        // Folders the first show makes.
        QVERIFY(QFileInfo(m_dir.filePath(u"Carts"_s)).isDir());
        QVERIFY(QFileInfo(data(u"Избранное"_s)).isDir());
        const struct
        {
            const char *action;
            int page;
            const char16_t *caption;
        } pages[] = {{"ACT_ATLAS", TFormMain::PageAtlas, u"Атлас"},
                     {"ACT_MEDG", TFormMain::PageMedG, u"Гомеопатическая литература"},
                     {"ACT_MEDA", TFormMain::PageMedA, u"Аллопатическая литература"},
                     {"ACT_CARTS", TFormMain::PageCarts, u"Разбор пациентов на семинаре"},
                     {"ACT_LECT", TFormMain::PageLect, u"Материалы лекций и конференций"},
                     {"ACT_FAV", TFormMain::PageFav, u"Избранные главы"}};
        // Every page button's caption must be as long as the first one.
        int width = -1;
        for (const auto &p : pages) {
            QAction *a = m_w->Action(QString::fromLatin1(p.action));
            QVERIFY(a);
            if (width < 0)
                width = int(a->text().size());
            QCOMPARE(int(a->text().size()), width);  // short captions padded to one width
            a->trigger();
            QCOMPARE(m_w->CurrentPage(), p.page);
            QCOMPARE(m_w->CaptionPanel()->text(), QString::fromUtf16(p.caption));
            QVERIFY(a->isChecked());
        }
        // The MedA tree is empty: its find command is off; MedG has nodes.
        QVERIFY(!m_w->Action(u"ACT_FIND_MEDA"_s)->isEnabled());
        QVERIFY(m_w->Action(u"ACT_FIND_MEDG"_s)->isEnabled());
        // Before any document: the lecture's "Избранное" and the sound
        // buttons are on, the document commands off.
        QVERIFY(m_w->Action(u"ACT_FAVOR_LECT"_s)->isEnabled());
        QVERIFY(m_w->Action(u"ACT_PLAY"_s)->isEnabled());
        QVERIFY(!m_w->Action(u"ACT_FAVOR_MEDG"_s)->isEnabled());
        QVERIFY(!m_w->Action(u"ACT_BOOKMARK_MEDG"_s)->isEnabled());
        QVERIFY(!m_w->Action(u"ACT_GOTO"_s)->isEnabled());
        // The player started with the window.
        QVERIFY(m_w->LectMediaPlayer().IsLoaded());
    }

    void articleOpensAtItsAnchorAndItsCopyGoes()
    {
        m_w->ShowPage(TFormMain::PageMedG);
        // The plain copy is written to the temporary folder under the source file's name.
        const QString temp = TempDirectory() + u"/doc.htm"_s;
        QVERIFY(open(HandbookKind::MedG, {0, 0}, true));
        TCustomizedWebBrowser *b = m_w->WebBrowser(HandbookKind::MedG);
        // Opening at anchor A1 selects the "[A1]" heading; the wait is needed because the
        // selection comes after the load.
        QTRY_COMPARE_WITH_TIMEOUT(b->SelectedTextNow(), u"[A1]"_s, 10000);
        QVERIFY(!QFile::exists(temp));  // deleted once loaded
        QVERIFY(m_w->Action(u"ACT_SAVE_MEDG"_s)->isEnabled());
        // The filler paragraphs above "[A1]" mean the view has scrolled down to reach it.
        const int atA1 = scrollY(HandbookKind::MedG);
        QVERIFY(atA1 > 0);

        // The same document: no reload, the view goes to the second anchor.
        QSignalSpy loads(b, &QWebEngineView::loadStarted);
        QVERIFY(open(HandbookKind::MedG, {0, 1}, false));
        QTRY_COMPARE_WITH_TIMEOUT(b->SelectedTextNow(), u"[A2]"_s, 10000);
        QCOMPARE(loads.count(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(scrollY(HandbookKind::MedG) > atA1, 10000);

        // Without an anchor the view goes to the top.
        QVERIFY(open(HandbookKind::MedG, {0}, false));
        QTRY_COMPARE_WITH_TIMEOUT(scrollY(HandbookKind::MedG), 0, 10000);
    }

    void missingAndDamagedContent()
    {
        m_sink->clear();
        // Node 1 names a file that doesn't exist: no document is set, saving is off and no message
        // is shown.
        QVERIFY(open(HandbookKind::MedG, {1}, false));
        QVERIFY(!m_w->NavigateData(HandbookKind::MedG));
        QVERIFY(!m_w->Action(u"ACT_SAVE_MEDG"_s)->isEnabled());
        QVERIFY(m_sink->entries.isEmpty());

        // Node 2 names a folder: reading fails and exactly one "Ошибка загрузки данных" message is
        // shown, with a non-empty text.
        QVERIFY(open(HandbookKind::MedG, {2}, false));
        QCOMPARE(m_sink->entries.size(), 1);
        QCOMPARE(m_sink->entries[0].caption, u"Ошибка загрузки данных"_s);
        QVERIFY(!m_sink->entries[0].text.isEmpty());
    }

    void textRangesComeBackAfterReload_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("extra");
        // Each needle, lengthened by extra characters, spans the boundary named by its row; "о
        // сере" crosses the bold tag without any extra.
        QTest::newRow("inside one text") << u"абзац"_s << 0;
        QTest::newRow("across a bold tag") << u"о сере"_s << 0;
        QTest::newRow("across a block edge") << u"строки."_s << 10;
        QTest::newRow("across a line break") << u"Ещё строка 3"_s << 16;
        QTest::newRow("across table cells") << u"Хуже"_s << 9;
    }

    void textRangesComeBackAfterReload()
    {
        QFETCH(QString, needle);
        QFETCH(int, extra);
        TCustomizedWebBrowser *b = m_w->WebBrowser(HandbookKind::MedG);
        QVERIFY(open(HandbookKind::MedG, {3}, true));  // another document first: a real reload below
        QVERIFY(open(HandbookKind::MedG, {0}, true));
        const QString text = b->DocumentTextNow();
        // The plain text drops the bold tag, turns the run of spaces and the CR LF with
        // indentation inside the paragraph into single spaces, and separates blocks with CR LF.
        QVERIFY(text.startsWith(u"Статья о сере\r\nПервый абзац, в две строки.\r\n"_s));
        const int at = text.indexOf(needle, 0, Qt::CaseInsensitive);
        QVERIFY(at >= 0);
        const int length = int(needle.size()) + extra;
        b->SelectRangeNow(at, length);
        const QString selected = b->SelectedTextNow();
        // The selection equals the same slice of the plain text and reports its start as the
        // offset, so offsets and text agree both ways.
        QCOMPARE(selected, text.mid(at, length));
        QCOMPARE(b->SelectionOffsetNow(), at);

        // After a real reload, with another document opened in between, the text is the same and
        // the same offsets give the same selection.
        QVERIFY(open(HandbookKind::MedG, {3}, true));
        QVERIFY(open(HandbookKind::MedG, {0}, true));
        QCOMPARE(b->DocumentTextNow(), text);
        b->SelectRangeNow(at, length);
        QCOMPARE(b->SelectedTextNow(), selected);
        QCOMPARE(b->SelectionOffsetNow(), at);
    }

    void findAndSelectAndEmptySelection()
    {
        TCustomizedWebBrowser *b = m_w->WebBrowser(HandbookKind::MedG);
        QVERIFY(open(HandbookKind::MedG, {3}, true));
        QVERIFY(open(HandbookKind::MedG, {0}, true));
        const QString text = b->DocumentTextNow();
        // FindAndSelectNow ignores case: "ПСИХИКЕ" selects "психике" and returns its offset in the
        // plain text.
        QCOMPARE(b->FindAndSelectNow(u"ПСИХИКЕ"_s), int(text.indexOf(u"психике"_s)));
        QCOMPARE(b->SelectedTextNow(), u"психике"_s);
        // A text that isn't there returns -1 and leaves an empty selection.
        QCOMPARE(b->FindAndSelectNow(u"нет такого текста"_s), -1);
        QCOMPARE(b->SelectionOffsetNow(), -1);  // collapsed at the start
        QCOMPARE(b->SelectedTextNow(), QString());
    }

    void lectureFillsTheSoundList()
    {
        m_w->ShowPage(TFormMain::PageLect);
        QVERIFY(open(HandbookKind::Lect, {0}, true));
        // The SOUND entry names two recordings, and the first one is current.
        QCOMPARE(m_w->SoundList()->count(), 2);
        QCOMPARE(m_w->SoundList()->currentText(), u"a.mp3"_s);
        QVERIFY(m_w->Action(u"ACT_SAVE_LECT"_s)->isEnabled());
        QVERIFY(m_w->Action(u"ACT_BOOKMARK_LECT"_s)->isEnabled());
    }

    void savingAppendsTheSourceExtension()
    {
        m_w->ShowPage(TFormMain::PageLect);
        m_w->TreeView(HandbookKind::MedG)->setCurrentIndex({});
        m_w->TreeView(HandbookKind::Lect)->setCurrentIndex(nodeIndex(HandbookKind::Lect, {0}));
        QTemporaryDir out;
        QString proposed;
        // The save dialog hook is kept here and put back at the end of the slot.
        const auto saved = TFormMain::SaveFileDialog();
        // The hook receives the node's caption as the proposed name and answers with a path that
        // already ends in ".htm".
        TFormMain::SaveFileDialog() = [&](QWidget *, const QString &, const QString &name) {
            proposed = name;
            return out.filePath(u"копия.htm"_s);
        };
        m_sink->clear();
        m_w->SaveDocument(HandbookKind::Lect);
        QCOMPARE(proposed, u"Лекция"_s);
        // The source's extension is appended to whatever name is chosen, giving "копия.htm.htm".
        QFile f(out.filePath(u"копия.htm.htm"_s));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains(Cp1251::encode(u"Лекция."_s)));  // unscrambled
        // Success is reported with exactly one "Сохранено." message.
        QCOMPARE(m_sink->texts(), QStringList{u"Сохранено."_s});

        // A path inside folders that don't exist, so the write fails.
        TFormMain::SaveFileDialog() = [&](QWidget *, const QString &, const QString &) {
            return out.filePath(u"нет/такой/папки/x"_s);
        };
        m_sink->clear();
        m_w->SaveDocument(HandbookKind::Lect);
        QCOMPARE(m_sink->entries.size(), 1);
        QCOMPARE(m_sink->entries[0].caption, u"Ошибка"_s);
        // The error names the path with ".htm" appended, the file the window tried to write.
        QCOMPARE(m_sink->entries[0].text,
                 u"Ошибка сохранения в файл \""_s + out.filePath(u"нет/такой/папки/x.htm"_s) + u'"');
        TFormMain::SaveFileDialog() = saved;
    }

    void atlasZoomLimits()
    {
        m_w->ShowPage(TFormMain::PageAtlas);
        TAtlasView *v = m_w->AtlasView();
        m_w->OpenNode(HandbookKind::Atlas, nodeIndex(HandbookKind::Atlas, {0, 0}));
        QVERIFY(v->HasPicture());
        QVERIFY(m_w->Action(u"ACT_ZOOMIN"_s)->isEnabled());
        // The original size is the picture's own 400×300.
        m_w->ACT_ZOOMORIGExecute();
        QCOMPARE(v->ImageSize(), QSize(400, 300));
        v->SetImageSize(QSize(2990, 2000));
        // Zooming in adds 30 to each side, so 2990×2000 becomes 3020×2030; a second zoom in leaves
        // the size there.
        m_w->ACT_ZOOMINExecute();
        QCOMPARE(v->ImageSize(), QSize(3020, 2030));
        m_w->ACT_ZOOMINExecute();
        QCOMPARE(v->ImageSize(), QSize(3020, 2030));
        v->SetImageSize(QSize(160, 100));
        // Zooming out takes 30 from each side, so 160×100 becomes 130×70; a second zoom out leaves
        // the size there.
        m_w->ACT_ZOOMOUTExecute();
        QCOMPARE(v->ImageSize(), QSize(130, 70));
        m_w->ACT_ZOOMOUTExecute();
        QCOMPARE(v->ImageSize(), QSize(130, 70));
        // A missing picture leaves the view empty and the zoom off, quietly.
        m_sink->clear();
        m_w->OpenNode(HandbookKind::Atlas, nodeIndex(HandbookKind::Atlas, {0, 1}));
        QVERIFY(!v->HasPicture());
        QVERIFY(!m_w->Action(u"ACT_ZOOMIN"_s)->isEnabled());
        QVERIFY(m_sink->entries.isEmpty());
    }

    void findInTreeWrapsAround()
    {
        m_w->ShowPage(TFormMain::PageMedG);
        QTreeView *tree = m_w->TreeView(HandbookKind::MedG);
        TFindTreeDialog *d = m_w->FindDialog(HandbookKind::MedG);
        // The first option is match case, off here; the current node is cleared so the search
        // starts at the top.
        d->SetFindText(u"глава"_s);
        d->SetOptions({false, false});
        tree->setCurrentIndex({});
        m_w->FindDialogFind(HandbookKind::MedG);
        // Only two captions contain "глава" in any case, both top-level: "Глава первая" first,
        // then "Вторая глава"; the sections below them don't match.
        QCOMPARE(tree->currentIndex().data().toString(), u"Глава первая"_s);
        m_w->FindDialogFind(HandbookKind::MedG);
        QCOMPARE(tree->currentIndex().data().toString(), u"Вторая глава"_s);
        // At the end: "No" stops where it is, "Yes" starts from the first node.
        m_sink->clear();
        m_sink->answers = {MB_No};
        m_w->FindDialogFind(HandbookKind::MedG);
        // The question comes once the last match has been passed.
        QCOMPARE(m_sink->texts(), QStringList{u"Поиск завершен. Начать сначала?"_s});
        QCOMPARE(tree->currentIndex().data().toString(), u"Вторая глава"_s);
        m_sink->answers = {MB_Yes};
        m_w->FindDialogFind(HandbookKind::MedG);
        QCOMPARE(tree->currentIndex().data().toString(), u"Глава первая"_s);
        // Match case: "глава" is not in "Глава первая" any more.
        d->SetOptions({true, false});
        tree->setCurrentIndex({});
        m_w->FindDialogFind(HandbookKind::MedG);
        // With match case on, the first hit is "Вторая глава".
        QCOMPARE(tree->currentIndex().data().toString(), u"Вторая глава"_s);
        // A text nowhere: one question, then it stops.
        m_sink->clear();
        m_sink->answers = {MB_Yes, MB_Yes, MB_Yes};
        d->SetFindText(u"нигде"_s);
        m_w->FindDialogFind(HandbookKind::MedG);
        // Though three Yes answers are queued, only one question is recorded.
        QCOMPARE(m_sink->entries.size(), 1);
    }

    void aPageLeftBeforeItLoadedLeavesNoCopy()
    {
        m_w->ShowPage(TFormMain::PageMedG);
        // doc.htm is opened without waiting, then other.htm is opened and waited for.
        QVERIFY(open(HandbookKind::MedG, {0}, false));
        QVERIFY(open(HandbookKind::MedG, {3}, true));
        // The copy of the page left before it loaded is still removed, and other.htm's copy is
        // gone once its own page has loaded.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(TempDirectory() + u"/doc.htm"_s), 10000);
        QVERIFY(!QFile::exists(TempDirectory() + u"/other.htm"_s));
        // The document now set is the second chapter.
        QCOMPARE(m_w->NavigateData(HandbookKind::MedG)->Item->Caption, u"Вторая глава"_s);
    }

    void atlasDragScrolls()
    {
        m_w->ShowPage(TFormMain::PageAtlas);
        TAtlasView *v = m_w->AtlasView();
        m_w->OpenNode(HandbookKind::Atlas, nodeIndex(HandbookKind::Atlas, {0, 0}));
        // A 3000×3000 image is larger than the view, so both scroll bars show and the image offers
        // the drag cursor.
        v->SetImageSize(QSize(3000, 3000));
        QTRY_VERIFY(v->horizontalScrollBar()->isVisible() && v->verticalScrollBar()->isVisible());
        QCOMPARE(v->Image()->cursor().shape(), Qt::SizeAllCursor);
        v->horizontalScrollBar()->setValue(500);
        v->verticalScrollBar()->setValue(500);
        QWidget *image = v->Image();
        // The press point is given in viewport coordinates and mapped into the image.
        const QPoint press = image->mapFrom(v, QPoint(100, 100));
        QTest::mousePress(image, Qt::LeftButton, {}, press);
        // Two moves 21 pixels left and 10 up of the press point: each scrolls by
        // half the distance from it (10.5 -> 10, 5 -> 5), the press point stays.
        for (int i = 0; i < 2; ++i) {
            // A move in which no button changes while the left button is held, as a drag reports
            // it; the same point is sent twice.
            QMouseEvent move(QEvent::MouseMove, QPointF(image->mapFrom(v, QPoint(79, 90))),
                             image->mapToGlobal(QPointF(image->mapFrom(v, QPoint(79, 90)))), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(image, &move);
        }
        QTest::mouseRelease(image, Qt::LeftButton, {}, image->mapFrom(v, QPoint(79, 90)));
        // Two moves of 10 across and 5 down: 500 + 10 + 10 = 520 and 500 + 5 + 5 = 510.
        QCOMPARE(v->horizontalScrollBar()->value(), 520);
        QCOMPARE(v->verticalScrollBar()->value(), 510);
        v->SetImageSize(QSize(100, 100));
        // An image smaller than the view gets the arrow cursor back.
        QCOMPARE(v->Image()->cursor().shape(), Qt::ArrowCursor);
    }

    void enterOpensTheSelectedNode()
    {
        m_w->ShowPage(TFormMain::PageMedG);
        QTreeView *tree = m_w->TreeView(HandbookKind::MedG);
        QVERIFY(open(HandbookKind::MedG, {1}, false));  // a missing file: nothing shown
        tree->setCurrentIndex(nodeIndex(HandbookKind::MedG, {0}));
        tree->setFocus();
        QSignalSpy done(m_w->WebBrowser(HandbookKind::MedG), &TCustomizedWebBrowser::documentComplete);
        // Return on the focused tree opens its current node as a click does, and the page loads.
        QTest::keyClick(tree, Qt::Key_Return);
        QVERIFY(done.wait(30000));
        QCOMPARE(m_w->NavigateData(HandbookKind::MedG)->Item->Caption, u"Глава первая"_s);
    }

    void fullScreenHidesTheTree()
    {
        m_w->ShowPage(TFormMain::PageMedG);
        // The tree's parent panel is what full screen hides; a second trigger shows it again.
        QWidget *panel = m_w->TreeView(HandbookKind::MedG)->parentWidget();
        m_w->Action(u"ACT_FULLSCREEN_MEDG"_s)->trigger();
        QVERIFY(panel->isHidden());
        m_w->Action(u"ACT_FULLSCREEN_MEDG"_s)->trigger();
        QVERIFY(!panel->isHidden());
    }

    void favouritesFromASelection()
    {
        m_w->ShowPage(TFormMain::PageMedG);
        QVERIFY(open(HandbookKind::MedG, {3}, true));  // another document first: a real load below
        QVERIFY(open(HandbookKind::MedG, {0, 0}, true));
        TCustomizedWebBrowser *b = m_w->WebBrowser(HandbookKind::MedG);
        QVERIFY(m_w->Action(u"ACT_FAVOR_MEDG"_s)->isEnabled());
        // The hook accepts and enters "Психика пациента" as the caption.
        answerDialogs(true, u"Психика пациента"_s);
        m_dialogs = 0;

        // Nothing selected: a warning and no dialog.
        b->SelectRangeNow(0, 0);
        m_sink->clear();
        m_w->Action(u"ACT_FAVOR_MEDG"_s)->trigger();
        QTRY_COMPARE(m_sink->texts(), QStringList{u"Выделите текст, который Вы хотите добавить в избранное."_s});
        QCOMPARE(m_dialogs, 0);

        // A whole sentence of section A1 is selected for real in the page.
        QVERIFY(selectText(HandbookKind::MedG, u"Текст о психике пациента."_s) > 0);
        m_w->AddToFavourites(HandbookKind::MedG);
        QTRY_COMPARE(m_w->TreeView(HandbookKind::Fav)->model()->rowCount(), 1);
        QCOMPARE(m_shown.title, u"Добавление в избранное"_s);
        QCOMPARE(m_shown.labels, QStringList{u"Заголовок"_s});
        QCOMPARE(m_shown.b0, u"Раздел А1"_s);  // the chapter's caption proposed
        const THandbookTree::Node *group = favNode({0});
        // The group caption is the source's tree captions joined by "->" and the article puts the
        // tag in front; the icon is 25, as for a MedG group in GroupIcon.
        QCOMPARE(group->item.Caption, u"Глава первая->Раздел А1"_s);
        QCOMPARE(group->item.Article, u"MedG->Глава первая->Раздел А1"_s);
        QCOMPARE(group->icon, 25);
        const THandbookTree::Node *fragment = favNode({0, 0});
        QCOMPARE(fragment->item.Caption, u"Психика пациента"_s);
        QCOMPARE(fragment->icon, 16);
        // The new fragment becomes the Fav tree's current node.
        QCOMPARE(THandbookTree::nodeOf(m_w->TreeView(HandbookKind::Fav)->currentIndex()), fragment);

        // A second fragment of the same chapter joins the group; a cancelled
        // dialog adds nothing.
        QVERIFY(selectText(HandbookKind::MedG, u"Первый абзац"_s) >= 0);
        answerDialogs(true, u"Абзац"_s);
        m_w->AddToFavourites(HandbookKind::MedG);
        // The second fragment joins the same group, which now has two children.
        QTRY_COMPARE(m_w->TreeView(HandbookKind::Fav)->model()->rowCount(nodeIndex(HandbookKind::Fav, {0})), 2);
        answerDialogs(false);
        m_dialogs = 0;
        m_w->AddToFavourites(HandbookKind::MedG);
        QTRY_COMPARE(m_dialogs, 1);
        // Three nodes, the group and its two fragments; the rejected dialog added none.
        QCOMPARE(m_w->Data().Fav().nodeCount(), 3);

        // Written at once; the next start finds the same tree.
        QCOMPARE(savedFavourites(), m_w->Data().SerializeFavourites());
        m_w->ShowPage(TFormMain::PageFav);
        m_w->OpenNode(HandbookKind::Fav, nodeIndex(HandbookKind::Fav, {0, 0}));
        // Opening a fragment shows its stored text in the rich edit and enables going to the
        // source; opening the group shows nothing.
        QCOMPARE(m_w->FavRichEdit()->toPlainText(), u"Текст о психике пациента."_s);
        QVERIFY(m_w->Action(u"ACT_GOTO"_s)->isEnabled());
        m_w->OpenNode(HandbookKind::Fav, nodeIndex(HandbookKind::Fav, {0}));
        QVERIFY(m_w->FavRichEdit()->toPlainText().isEmpty());
    }

    void goToSourceSelectsTheFragment()
    {
        TCustomizedWebBrowser *b = m_w->WebBrowser(HandbookKind::MedG);
        m_w->ShowPage(TFormMain::PageMedG);
        QVERIFY(open(HandbookKind::MedG, {3}, true));  // another document first
        m_w->ShowPage(TFormMain::PageFav);
        // The first fragment, "Психика пациента", made in favouritesFromASelection.
        m_w->TreeView(HandbookKind::Fav)->setCurrentIndex(nodeIndex(HandbookKind::Fav, {0, 0}));
        QSignalSpy done(b, &TCustomizedWebBrowser::documentComplete);
        m_w->Action(u"ACT_GOTO"_s)->trigger();
        // GOTO switches to MedG and makes the source section current at once; the document then
        // loads.
        QCOMPARE(m_w->CurrentPage(), int(TFormMain::PageMedG));
        QCOMPARE(m_w->TreeView(HandbookKind::MedG)->currentIndex().data().toString(), u"Раздел А1"_s);
        QVERIFY(done.wait(30000));
        // Once the page has loaded, the fragment's text is selected in it.
        QTRY_COMPARE_WITH_TIMEOUT(b->SelectedTextNow(), u"Текст о психике пациента."_s, 10000);

        // A source of an unknown section: a warning; one no longer in the tree: nothing.
        THandbookTree &fav = m_w->Data().Fav();
        TCommonTreeItem item;
        item.Caption = u"Странный"_s;
        item.Article = u"Atlas->Рисунки"_s;
        // "Atlas" is not a tag that FindSource knows, so going to this source gives a warning.
        auto *odd = fav.addNode(nullptr, item);
        item.Caption = u"Пропавший"_s;
        item.Article = u"MedG->Глава первая->Нет такого раздела"_s;
        auto *gone = fav.addNode(nullptr, item);
        m_w->ShowPage(TFormMain::PageFav);
        m_sink->clear();
        m_w->TreeView(HandbookKind::Fav)->setCurrentIndex(fav.indexOf(odd));
        m_w->ACT_GOTOClick();
        QCOMPARE(m_sink->texts(), QStringList{u"Раздел \"Atlas\" не определен."_s});
        m_w->TreeView(HandbookKind::Fav)->setCurrentIndex(fav.indexOf(gone));
        // A section no longer in the tree gives no message and leaves the Fav page shown.
        m_w->ACT_GOTOClick();
        QCOMPARE(m_sink->entries.size(), 1);
        QCOMPARE(m_w->CurrentPage(), int(TFormMain::PageFav));
        // Both nodes are removed so later slots see only the group and its fragments.
        fav.removeNode(gone);
        fav.removeNode(odd);
    }

    // Focus alone makes the first row current without selecting it: the node
    // commands stay off until a node is selected, and their keys do nothing.
    void favouriteCommandsNeedASelection()
    {
        m_w->ShowPage(TFormMain::PageFav);
        QTreeView *tree = m_w->TreeView(HandbookKind::Fav);
        const QStringList commands{u"ACT_BUILD_EDIT"_s, u"ACT_BUILD_DEL"_s, u"ACT_BUILD_UP"_s, u"ACT_BUILD_DOWN"_s,
                                   u"ACT_ICON"_s, u"ACT_GOTO"_s, u"POPUP_BUILD_DEL"_s};
        const auto enabled = [&] {
            QStringList on;
            for (const QString &name : commands)
                if (m_w->Action(name)->isEnabled())
                    on << name;
            return on;
        };
        tree->selectionModel()->clearSelection();
        // NoUpdate makes the first row current without selecting it.
        tree->selectionModel()->setCurrentIndex(nodeIndex(HandbookKind::Fav, {0}), QItemSelectionModel::NoUpdate);
        QCOMPARE(enabled(), QStringList());
        const int nodes = m_w->Data().Fav().nodeCount();
        m_sink->clear();
        tree->setFocus();
        // Ctrl+Delete and Page Down reach the tree while no node is selected.
        QTest::keyClick(tree, Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(tree, Qt::Key_PageDown);
        // Neither key deletes, moves or asks anything.
        QCOMPARE(m_w->Data().Fav().nodeCount(), nodes);
        QVERIFY(m_sink->entries.isEmpty());

        // A click selects the node: the commands are there.
        const QModelIndex group = nodeIndex(HandbookKind::Fav, {0});
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(group).center());
        QVERIFY(tree->selectionModel()->isSelected(group));
        // Comparing with the whole list checks that every command is on, in the same order.
        QCOMPARE(enabled(), commands);
    }

    // Favourites and bookmarks files that cannot be read: reported once at
    // start-up, and the commands that would write over them are off.
    void unreadableFavouritesAreNeverWrittenOver()
    {
        QTemporaryDir dir;
        QVERIFY(writeScrambled(dir.filePath(u"settings.dat"_s),
                               crlf({u"[SETTINGS]"_s, u"FORMAT=1"_s, u"[MED]"_s, u"[1.]"_s, u"CAPTION=Глава"_s,
                                     u"LINK=\\Литература\\doc.htm"_s})));
        // A favourites file with one group and one fragment, written as plain bytes.
        const QByteArray fav = crlf({u"[Избранное]"_s, u"[FAV0.]"_s, u"CAPTION=Группа"_s, u"[FAV0.0.]"_s,
                                     u"CAPTION=Фрагмент"_s, u"LINK=\\Избранное\\0123456789.txt"_s});
        QVERIFY(writeBytes(dir.filePath(u"settings2.ini"_s), fav));
        // settings3.ini is a folder, so the bookmarks can't be read from it.
        QVERIFY(QDir(dir.path()).mkdir(u"settings3.ini"_s));
        m_sink->clear();
        TFormMain w;
        QVERIFY(w.LoadHandbookData(dir.path()));
        // Two messages at start-up, one per file, and the first is a read error.
        QCOMPARE(m_sink->entries.size(), 2);
        QVERIFY(m_sink->entries[0].text.startsWith(u"Ошибка чтения файла \""_s));
        QVERIFY(!w.Action(u"ACT_FAVOR_LECT"_s)->isEnabled());
        m_dialogs = 0;
        answerDialogs(true, u"Новый"_s);
        // Adding a favourite does nothing: no dialog, no node, no fragment file and the favourites
        // file's bytes unchanged.
        w.AddFavouriteText(HandbookKind::MedG, u"Выделенный текст"_s);
        QCOMPARE(m_dialogs, 0);
        QVERIFY(w.Data().Fav().isEmpty());
        QCOMPARE(readAll(dir.filePath(u"settings2.ini"_s)), fav);
        QVERIFY(QDir(dir.filePath(u"Data/Избранное"_s)).entryList(QDir::Files).isEmpty());
        w.BuildBookmarkMenu(HandbookKind::MedG);
        // The bookmark menu's add entry is disabled too.
        QVERIFY(!w.PopupMenuBookmark()->findChild<QAction *>(u"POPUP_BOOKMARK_ADD"_s)->isEnabled());
        // None of these attempts adds a message.
        QCOMPARE(m_sink->entries.size(), 2);
    }

    // The picture of a chapter's sections (the catalogue's level 3) must not
    // read as the tree's expand arrow: no lone wedge, one run of colour per
    // column, growing or shrinking steadily across.
    void chapterPictureIsNoArrow()
    {
        // Icon 8 rendered at 16×16 and scale 1, then converted so that each pixel's alpha can be
        // read.
        const QImage image = HandbookIcons::images().value(8).pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(
            QImage::Format_ARGB32);
        QList<int> runs;  // the length of each column's run, for columns with one run
        bool oneRunEach = true;
        for (int x = 0; x < image.width(); ++x) {
            int count = 0, length = 0;
            bool inside = false;
            for (int y = 0; y < image.height(); ++y) {
                // A pixel counts as solid when its alpha is above half.
                const bool solid = qAlpha(image.pixel(x, y)) > 127;
                // A run starts at a solid pixel after a clear one or at the top of the column.
                if (solid && !inside)
                    ++count;
                length += solid;
                inside = solid;
            }
            // A column with two or more runs rules out a wedge; empty columns are skipped.
            if (count > 1)
                oneRunEach = false;
            else if (count == 1)
                runs << length;
        }
        QVERIFY(!runs.isEmpty());
        // Sorted backwards means the run lengths never grow from left to right, sorted forwards
        // means they never shrink; runs of 2, 4, 6, 8 in single-run columns would count as growing
        // and fail.
        const bool shrinking = std::is_sorted(runs.rbegin(), runs.rend());
        const bool growing = std::is_sorted(runs.begin(), runs.end());
        // The picture fails only when every non-empty column is a single run and the run lengths
        // move in one direction.
        QVERIFY2(!(oneRunEach && (shrinking || growing)), "the chapter picture is a wedge, like an expand arrow");
    }

    // A caption wider than the tree panel: the tree scrolls sideways to it
    // instead of cutting it.
    void longCaptionsScrollSideways()
    {
        m_w->ShowPage(TFormMain::PageFav);
        QTreeView *tree = m_w->TreeView(HandbookKind::Fav);
        THandbookTree &fav = m_w->Data().Fav();
        TCommonTreeItem item;
        // Repeated three times, the caption is far wider than the tree panel.
        item.Caption = u"Очень длинный заголовок главы, который не помещается в панель оглавления: "_s.repeated(3);
        auto *wide = fav.addNode(nullptr, item);
        const int textWidth = tree->fontMetrics().horizontalAdvance(item.Caption);
        // The caption must really be wider than the viewport, or the checks below prove nothing.
        QVERIFY(textWidth > tree->viewport()->width());
        // The column grows to the caption's width and the horizontal bar gets a range to scroll.
        QTRY_VERIFY(tree->header()->sectionSize(0) > textWidth);
        QTRY_VERIFY(tree->horizontalScrollBar()->maximum() > 0);
        // Removed so that later slots see the tree as before.
        fav.removeNode(wide);
    }

    // Uses the group and two fragments left by favouritesFromASelection; each command below must
    // update settings2.ini straight away.
    void favouriteCommandsWriteAtOnce()
    {
        m_w->ShowPage(TFormMain::PageFav);
        QTreeView *tree = m_w->TreeView(HandbookKind::Fav);
        THandbookTree::Node *first = favNode({0, 0}), *second = favNode({0, 1});
        // Fragment links use backslashes relative to "Data" and are turned into a path with
        // slashes.
        const QString firstFile = m_dir.filePath(u"Data"_s) + QString(first->item.Link).replace(u'\\', u'/');
        const QString secondFile = m_dir.filePath(u"Data"_s) + QString(second->item.Link).replace(u'\\', u'/');
        QVERIFY(QFile::exists(firstFile) && QFile::exists(secondFile));

        // Page Down on the tree: the first fragment goes after the second.
        tree->setCurrentIndex(m_w->Data().Fav().indexOf(first));
        tree->setFocus();
        // Page Down moves the current node down one place among its siblings.
        QTest::keyClick(tree, Qt::Key_PageDown);
        QCOMPARE(favNode({0, 1}), first);
        const QByteArray order = savedFavourites();
        // The saved order puts "Психика пациента" after "Абзац".
        QVERIFY(order.indexOf(Cp1251::encode(u"CAPTION=Психика пациента"_s))
                > order.indexOf(Cp1251::encode(u"CAPTION=Абзац"_s)));
        m_w->MoveFavouriteDown();  // already the last: nothing moves
        QCOMPARE(favNode({0, 1}), first);

        // The icon menu, then F2 to retitle.
        m_w->PopupIconClick(4);
        QCOMPARE(first->icon, 4);
        QVERIFY(savedFavourites().contains("ICON=4"));
        answerDialogs(true, u"Психика"_s);
        // F2 opens the edit dialog with the current caption in B0, and the hook enters "Психика".
        QTest::keyClick(tree, Qt::Key_F2);
        QCOMPARE(m_shown.title, u"Редактирование избранного"_s);
        QCOMPARE(m_shown.b0, u"Психика пациента"_s);
        QCOMPARE(first->item.Caption, u"Психика"_s);
        // The "\r\n" makes the match cover the whole caption line, not just the start of "Психика
        // пациента".
        QVERIFY(savedFavourites().contains(Cp1251::encode(u"CAPTION=Психика\r\n"_s)));

        // Deleting the group: asked first; its fragment files go with it.
        tree->setCurrentIndex(nodeIndex(HandbookKind::Fav, {0}));
        m_sink->clear();
        // Cancel on the confirmation keeps all three nodes.
        m_sink->answers = {MB_Cancel};
        m_w->Action(u"ACT_BUILD_DEL"_s)->trigger();
        QCOMPARE(m_sink->texts(), QStringList{u"Удалить: \"Глава первая->Раздел А1\"?"_s});
        QCOMPARE(m_w->Data().Fav().nodeCount(), 3);
        m_sink->answers = {MB_Ok};
        m_w->Action(u"ACT_BUILD_DEL"_s)->trigger();
        QVERIFY(m_w->Data().Fav().isEmpty());
        // Deleting the group takes both fragment files with it.
        QVERIFY(!QFile::exists(firstFile) && !QFile::exists(secondFile));
        // An empty tree is written as the section header alone.
        QCOMPARE(savedFavourites(), QByteArray("[FAV]\r\n"));
        QVERIFY(!m_w->Action(u"ACT_GOTO"_s)->isEnabled());
    }

    void bookmarksOfADocument()
    {
        m_w->ShowPage(TFormMain::PageMedG);
        QVERIFY(open(HandbookKind::MedG, {3}, true));
        QVERIFY(open(HandbookKind::MedG, {0}, true));
        TCustomizedWebBrowser *b = m_w->WebBrowser(HandbookKind::MedG);
        const QString text = b->DocumentTextNow();
        // Bookmarks that exist before this slot; the menu numbers below are offset by their count.
        const QList<TBookmark> before = m_w->Data().Bookmarks();
        const QString path = u"MedG->Глава первая"_s;

        // Inside the line "Текст о психике пациента.": the bookmark keeps where the line starts.
        const int line = selectText(HandbookKind::MedG, u"Текст о психике"_s);
        QVERIFY(line > 0);
        // The CR LF just before the found text shows that it begins a line.
        QVERIFY(text.mid(line - 2, 2) == u"\r\n"_s);
        // Selects "психике" inside that line, 8 characters in and 7 long.
        b->SelectRangeNow(line + 8, 7);
        m_w->AddBookmark(HandbookKind::MedG);
        QTRY_COMPARE(m_w->Data().Bookmarks().size(), before.size() + 1);
        const TBookmark mark = m_w->Data().Bookmarks().last();
        QCOMPARE(mark.Path, path);
        // The stored position is the line's start, 1-based.
        QCOMPARE(mark.Position, QString::number(line + 1));
        // The line is longer than 25 characters, so the caption is its first 25 plus "...".
        QCOMPARE(mark.Caption, text.mid(line, 25) + u"..."_s);
        QCOMPARE(savedBookmarks().size(), before.size() + 1);

        // The same line again is refused with its number.
        m_sink->clear();
        // A selection elsewhere in the same line is refused, and "№ 1" counts only this document's
        // bookmarks.
        b->SelectRangeNow(line + 2, 1);
        m_w->AddBookmark(HandbookKind::MedG);
        QTRY_COMPARE(m_sink->texts(), QStringList{u"Закладка существует под № 1"_s});
        // No selection.
        m_sink->clear();
        b->SelectRangeNow(0, 0);
        m_w->AddBookmark(HandbookKind::MedG);
        QTRY_COMPARE(m_sink->texts(), QStringList{Bookmarks::NoSelectionText()});

        // A second one through the menu, on a line with a break inside.
        QVERIFY(selectText(HandbookKind::MedG, u"Ещё строка 3"_s) > 0);
        m_w->BuildBookmarkMenu(HandbookKind::MedG);
        QMenu *menu = m_w->PopupMenuBookmark();
        // The menu holds add, delete, a separator and one entry per bookmark of this document;
        // each entry is numbered by the whole list and has its position as the tooltip.
        QCOMPARE(menu->actions().size(), 4);
        QCOMPARE(menu->actions()[0]->objectName(), u"POPUP_BOOKMARK_ADD"_s);
        QCOMPARE(menu->actions()[1]->objectName(), u"POPUP_BOOKMARK_DEL"_s);
        QVERIFY(menu->actions()[2]->isSeparator());
        QCOMPARE(menu->actions()[3]->text(),
                 u"№ "_s + QString::number(before.size() + 1) + u" - "_s + mark.Caption);
        QCOMPARE(menu->actions()[3]->toolTip(), mark.Position);
        // Adding through the menu uses the current selection.
        menu->actions()[0]->trigger();
        QTRY_COMPARE(m_w->Data().Bookmarks().size(), before.size() + 2);

        // Going to the first: its line's first character is selected.
        b->SelectRangeNow(0, 0);
        m_w->BuildBookmarkMenu(HandbookKind::MedG);
        // After the second bookmark the menu has one more entry.
        QCOMPARE(menu->actions().size(), 5);
        // Going to the first bookmark selects the first character of its line, "Т".
        menu->actions()[3]->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(b->SelectionOffsetNow(), line, 10000);
        QCOMPARE(b->SelectedTextNow(), u"Т"_s);
        m_sink->clear();
        // A position that isn't a number and one past the end of the text are both refused, with
        // one warning each.
        m_w->GoToBookmark(HandbookKind::MedG, u"12x"_s);
        m_w->GoToBookmark(HandbookKind::MedG, QString::number(text.size() + 1));
        QTRY_COMPARE(m_sink->entries.size(), 2);
        QCOMPARE(m_sink->entries[0].caption, u"Переход на закладку"_s);
        QCOMPARE(m_sink->entries[1].text, Bookmarks::BadPositionText());

        // Deleting: ticking box 2 only removes the second of this document.
        answerDialogs(true, QString(), {u"B2"_s});
        m_w->DeleteBookmarks(HandbookKind::MedG);
        QCOMPARE(m_shown.title, u"Удаление закладок"_s);
        // A header and one box per bookmark of this document.
        QCOMPARE(m_shown.labels.size(), 3);
        QCOMPARE(m_shown.labels[0], u"Глава: \"Глава первая\":"_s);
        // Box 1 is the first bookmark, labelled the way DeleteLabel builds it.
        QCOMPARE(m_shown.labels[1], u"Удалить № 1?  ("_s + mark.Caption + u')');
        QCOMPARE(m_w->Data().Bookmarks().size(), before.size() + 1);
        // The first bookmark stays, both in memory and on disk.
        QCOMPARE(m_w->Data().Bookmarks().last().Position, mark.Position);
        QCOMPARE(savedBookmarks().last().Position, mark.Position);
        // With the dialog rejected, the ticked box deletes nothing.
        answerDialogs(false, QString(), {u"B1"_s});
        m_w->DeleteBookmarks(HandbookKind::MedG);
        QCOMPARE(m_w->Data().Bookmarks().size(), before.size() + 1);

        // Another page: the menu is left as it was built.
        m_w->ShowPage(TFormMain::PageAtlas);
        const int items = int(menu->actions().size());
        m_w->PopupMenuBookmarkPopup();
        QCOMPARE(int(menu->actions().size()), items);
    }

    void soundPanelPlaysALecture()
    {
        TMPEGPlayer &player = m_w->LectMediaPlayer();
        // The player writes its output to a PCM file instead of a sound device.
        player.OutputDevice = TOutputDevice::pcmfile;
        player.OutFilename = m_dir.filePath(u"lecture.pcm"_s);
        QStringList discsAsked;
        // The disc question hook is replaced by one that records the disc's name and declines; the
        // old hook is restored at the end.
        const auto askDisc = TFormMain::InsertDiscDialog();
        TFormMain::InsertDiscDialog() = [&](const QString &disc) {
            discsAsked << disc;
            return false;
        };
        m_w->ShowPage(TFormMain::PageLect);
        QVERIFY(open(HandbookKind::Lect, {0}, false));
        QCOMPARE(m_w->SoundList()->count(), 2);
        QSlider *slider = m_w->SoundSlider();
        QLabel *label = m_w->SoundLabel();

        // Found in the copy folder named by kalvor.ini; played to the file.
        m_sink->clear();
        m_w->Action(u"ACT_PLAY"_s)->trigger();
        QVERIFY2(m_sink->entries.isEmpty(), qPrintable(m_sink->texts().join(u'\n')));
        // a.mp3 is found in the "discs" folder named by kalvor.ini.
        QCOMPARE(player.StreamName(), m_dir.filePath(u"discs/a.mp3"_s));
        const qint64 length = player.Length();
        // The length is in milliseconds, between 3 and 4 seconds; the label and slider count whole
        // seconds, so both show 3.
        QVERIFY(length > 3000 && length < 4000);
        QCOMPARE(label->text(), u"00:00:00 из 00:00:03"_s);
        QCOMPARE(slider->maximum(), 3);
        QVERIFY(player.WaitForEnd(20000));
        const qint64 bytes = QFileInfo(player.OutFilename).size();
        // The file holds 2 bytes per sample at Frequency() samples a second: for example 154350
        // bytes at 22050 Hz make 3500 ms, which must lie within 1 ms of Length().
        QVERIFY2(qAbs(bytes / 2 * 1000 / player.Frequency() - length) <= 1, qPrintable(QString::number(bytes)));
        // A tick after the end moves the label and slider to the full length.
        m_w->SoundCommand(TSoundCommand::Tick);
        QCOMPARE(label->text(), u"00:00:03 из 00:00:03"_s);
        QCOMPARE(slider->value(), 3);
        // "Пауза" after the end: the player refuses, the panel says nothing.
        m_w->Action(u"ACT_PAUSE"_s)->trigger();
        QVERIFY(m_sink->entries.isEmpty());
        QCOMPARE(label->text(), u"00:00:03 из 00:00:03"_s);

        // Another recording chosen: stopped and cleared. It is on no disc:
        // the disc is asked for by name.
        m_w->SoundList()->setCurrentIndex(1);
        QVERIFY(player.StreamName().isEmpty());
        QVERIFY(label->text().isEmpty());
        QCOMPARE(slider->maximum(), 0);
        // b.mp3 isn't in the disc folder, so the disc named by CD= is asked for; the hook declines
        // and nothing plays.
        m_w->Action(u"ACT_PLAY"_s)->trigger();
        QCOMPARE(discsAsked, QStringList{u"Диск 1"_s});
        QVERIFY(player.StreamName().isEmpty());

        // Another item stops what plays; one without recordings says so.
        m_w->SoundList()->setCurrentIndex(0);
        m_w->Action(u"ACT_PLAY"_s)->trigger();
        QVERIFY(!player.StreamName().isEmpty());
        // Opening another lecture, one with no SOUND entry, stops the recording and empties the
        // list.
        QVERIFY(open(HandbookKind::Lect, {1}, false));
        QVERIFY(player.StreamName().isEmpty());
        QCOMPARE(m_w->SoundList()->count(), 0);
        m_sink->clear();
        m_w->Action(u"ACT_PLAY"_s)->trigger();
        // Play then only reports that no recording is named.
        QCOMPARE(m_sink->texts(), QStringList{u"Звуковое сопровождение не указано."_s});
        TFormMain::InsertDiscDialog() = askDisc;
    }
};

QTEST_MAIN(TestKalvorWindow)
#include "tst_kalvorwindow.moc"
