// The classification reader: the tree built by level, the search, and the
// window's copy, status bar, panels and launcher.
#include "readerfixture.h"
#include "recordingsink.h"

#include "readers/model/classification.h"
#include "readers/model/nodelistmodel.h"
#include "readers/model/readerpack.h"
#include "readers/model/readertree.h"
#include "readers/model/siblingprograms.h"
#include "readers/ui/formmainicdview.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QLineEdit>
#include <QStatusBar>
#include <QTreeView>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The tree as text: "A(B,C)D" for A with children B and C, then D.
QString shape(const TReaderTree &tree, const QList<int> &nodes)
{
    // Each node gives its text, followed by its children's shape in parentheses, and siblings are
    // joined by commas. For example, levels A0 B1 C2 D1 E0 give "A(B(C),D),E".
    QStringList parts;
    for (int id : nodes) {
        QString s = tree.node(id).text;
        if (!tree.node(id).children.isEmpty())
            s += u'(' + shape(tree, tree.node(id).children) + u')';
        parts << s;
    }
    return parts.join(u',');
}

} // namespace

// Fixture files live in m_dir, which lasts as long as the test object, so files from earlier slots
// stay until the run ends.
class TestClassification : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    QString file(const QList<TReaderRecord> &records, const QByteArray &tail = {})
    {
        // Every call writes the same file name, so each call replaces the previous fixture. The
        // tail bytes follow the index part unchanged.
        return writeFixture(m_dir, QStringLiteral("icdviewdb.dat"), TReaderFileWriter::indexPart(records) + tail);
    }

private slots:
    // Each record's third field is its level. The rows expect a record to attach under the most
    // recent record one level up, go to the top when there is none, and be dropped when its level
    // is negative or 9.
    void treeByLevel_data()
    {
        QTest::addColumn<QList<TReaderRecord>>("records");
        QTest::addColumn<QString>("tree");
        QTest::newRow("levels nest") << QList{rec(u"A"_s, 0), rec(u"B"_s, 1), rec(u"C"_s, 2), rec(u"D"_s, 1),
                                             rec(u"E"_s, 0)}
                                     << QStringLiteral("A(B(C),D),E");
        // X at level 9 adds no node, so B still finds A as its level-0 parent.
        QTest::newRow("level 9 skipped, next level 1 under the last level 0")
            << QList{rec(u"A"_s, 0), rec(u"X"_s, 9), rec(u"B"_s, 1)} << QStringLiteral("A(B)");
        // No level-1 record has been seen yet, so C has no parent and becomes a top-level node.
        QTest::newRow("level 2 with no level 1 yet goes to the top")
            << QList{rec(u"A"_s, 0), rec(u"C"_s, 2)} << QStringLiteral("A,C");
        // E at level 0 does not reset the level-1 parent, so C attaches to B under the earlier
        // chapter A.
        QTest::newRow("most recent level 1 may belong to an earlier chapter")
            << QList{rec(u"A"_s, 0), rec(u"B"_s, 1), rec(u"E"_s, 0), rec(u"C"_s, 2)}
            << QStringLiteral("A(B(C)),E");
        // Levels 0 through 8 form one chain of nine nested nodes, and N at level -1 adds nothing.
        QTest::newRow("level 8 leaf, negative skipped")
            << QList{rec(u"0"_s, 0), rec(u"1"_s, 1), rec(u"2"_s, 2), rec(u"3"_s, 3), rec(u"4"_s, 4),
                     rec(u"5"_s, 5), rec(u"6"_s, 6), rec(u"7"_s, 7), rec(u"8"_s, 8), rec(u"N"_s, -1)}
            << QStringLiteral("0(1(2(3(4(5(6(7(8))))))))");
    }

    void treeByLevel()
    {
        QFETCH(QList<TReaderRecord>, records);
        QFETCH(QString, tree);
        // The sink is created before the load, so any message shown while loading lands in
        // sink.entries. A well-formed file must leave it empty.
        RecordingSink sink;
        TReaderTree t;
        QVERIFY(LoadClassification(t, file(records)));
        QCOMPARE(shape(t, t.topLevel()), tree);
        QVERIFY(sink.entries.isEmpty());
    }

    void truncatedFileKeepsWhatWasRead()
    {
        RecordingSink sink;
        TReaderTree t;
        // The count is 2, then record 0 follows as field1 = 0, the NUL-terminated text and field3
        // = 0. Record 1 is absent, so reading stops there.
        const QByteArray bytes = int32le(2) + int32le(0) + Cp1251::encode(u"A00 Холера") + '\0' + int32le(0);
        // The load fails but keeps the one record it read. The message names the record by its
        // zero-based index, 1.
        QVERIFY(!LoadClassification(t, writeFixture(m_dir, QStringLiteral("t.dat"), bytes)));
        QCOMPARE(t.nodeCount(), 1);
        QCOMPARE(sink.entries.size(), 1);
        QCOMPARE(sink.entries[0].caption, QStringLiteral("Загрузка файла"));
        QCOMPARE(sink.entries[0].text, QStringLiteral("Ошибка чтения файла данных [1 record]."));
    }

    void searchIsCaseInsensitiveInTreeOrder()
    {
        TReaderTree t;
        // The level-2 "Грипп сезонный" comes last in the file but attaches under
        // the first chapter, so it comes second in tree order.
        QVERIFY(LoadClassification(t, file({rec(u"X ГРИПП И ПНЕВМОНИЯ"_s, 0), rec(u"J10 Пневмония"_s, 1),
                                            rec(u"XI Болезни кожи"_s, 0), rec(u"J10.1 Грипп сезонный"_s, 2),
                                            rec(u"K00 гриб кожи"_s, 1)})));
        // "гр" matches ГРИПП, Грипп and гриб regardless of case, but not "Пневмония" or "Болезни
        // кожи".
        const QList<int> found = t.findContaining(QStringLiteral("гр"));
        QStringList texts;
        for (int id : found)
            texts << t.node(id).text;
        QCOMPARE(texts, (QStringList{u"X ГРИПП И ПНЕВМОНИЯ"_s, u"J10.1 Грипп сезонный"_s, u"K00 гриб кожи"_s}));
        // A search that matches nothing returns an empty list, not an error.
        QVERIFY(t.findContaining(QStringLiteral("ЯЯЯ")).isEmpty());
    }

    // The whole Russian classification: packed, loaded, searched.
    void wholeClassificationFromCorpus()
    {
        // SUITE_CORPUS_DIR comes from the build. Without the file the test is skipped rather than
        // failed.
        QFile tsv(QStringLiteral(SUITE_CORPUS_DIR "/mkb10.tsv"));
        if (!tsv.open(QIODevice::ReadOnly))
            QSKIP("the corpus is not here");
        const QByteArray source = tsv.readAll();
        QByteArray packed;
        QString error;
        // The TSV is packed into the byte format LoadClassification reads. On failure, error
        // explains why.
        QVERIFY2(ReaderPack::classificationFromTsv(source, &packed, &error), qPrintable(error));
        RecordingSink sink;
        TReaderTree t;
        QVERIFY(LoadClassification(t, writeFixture(m_dir, QStringLiteral("mkb.dat"), packed)));
        QVERIFY(sink.entries.isEmpty());

        // These counts come straight from the TSV. A row needs at least three tab fields, the
        // header row starting with "level" is skipped, and chapters are rows at level "0".
        int rows = 0, chapters = 0, withGr = 0;
        for (const QByteArray &line : source.split('\n')) {
            const QList<QByteArray> f = line.split('\t');
            if (f.size() < 3 || f[0] == "level")
                continue;
            ++rows;
            chapters += f[0] == "0";
            // An independent count: Unicode upper case of the text as stored.
            const QString text = Cp1251::decode(Cp1251::encode(QString::fromUtf8(f[1] + ' ' + f[2].trimmed())));
            // Upper-casing both sides gives a case-insensitive count that does not use
            // findContaining.
            withGr += text.toUpper().contains(QStringLiteral("ГР"));
        }
        QCOMPARE(t.nodeCount(), rows);
        QCOMPARE(t.topLevel().size(), chapters);
        const QList<int> found = t.findContaining(QStringLiteral("гр"));
        QCOMPARE(found.size(), withGr);
        // This keeps the test from passing when both counts are near zero.
        QVERIFY(found.size() > 100);
        bool influenza = false;
        for (int id : found)
            influenza |= t.node(id).text.startsWith(QStringLiteral("J10 "));
        QVERIFY(influenza);
        // Results keep tree order.
        for (int i = 1; i < found.size(); ++i)
            QVERIFY(t.depthFirstPosition(found[i - 1]) < t.depthFirstPosition(found[i]));
    }

    void windowCopyGotoAndStatusBar()
    {
        RecordingSink sink;
        TFormMainIcdview w;
        w.LoadClassification(file({rec(u"X БОЛЕЗНИ ОРГАНОВ ДЫХАНИЯ"_s, 0), rec(u"J10 Грипп"_s, 1),
                                   rec(u"J11 Грипп, вирус не идентифицирован"_s, 1)}));
        w.show();
        // The window must be exposed so that visualRect and the synthetic mouse events map to real
        // rows.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *tree = w.findChild<QTreeView *>(QStringLiteral("TreeView1"));
        auto *list = w.findChild<QListView *>(QStringLiteral("ListView1"));

        // Copy with no node selected leaves the clipboard alone.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        w.ACT_DOCOPYExecute();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

        // Search, then go to the second result.
        w.findChild<QLineEdit *>(QStringLiteral("EFind"))->setText(QStringLiteral("грипп"));
        // "грипп" matches J10 and J11 but not the chapter, so result row 1 is J11.
        w.ACT_DOFINDExecute();
        QCOMPARE(list->model()->rowCount(), 2);
        list->setCurrentIndex(list->model()->index(1, 0));
        // Going to a result makes its node current in the tree, which is what the copy below takes
        // its text from.
        w.ACT_DOGOTOExecute();
        QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("J11 Грипп, вирус не идентифицирован"));
        w.ACT_DOCOPYExecute();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("J11 Грипп, вирус не идентифицирован"));

        // The status bar names the node under the mouse, and clears over nothing.
        const QRect row = tree->visualRect(tree->model()->index(0, 0));
        // A button-less move is sent to the viewport, because item views receive mouse events
        // there.
        QMouseEvent over(QEvent::MouseMove, row.center(), tree->viewport()->mapToGlobal(row.center()), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &over);
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("X БОЛЕЗНИ ОРГАНОВ ДЫХАНИЯ"));
        // This point sits a few pixels above the viewport's bottom, below the three rows.
        const QPoint empty(5, tree->viewport()->height() - 3);
        QMouseEvent away(QEvent::MouseMove, empty, tree->viewport()->mapToGlobal(empty), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &away);
        QCOMPARE(w.statusBar()->currentMessage(), QString());
    }

    // Both "Перейти" commands have their buttons and keys, "Скопировать" its
    // own icon, and long results are cut at the list's edge after every search.
    void commandsAndResultList()
    {
        TFormMainIcdview w;
        // The two adjacent literals make one title too wide for the result list at this window
        // size.
        const QString longTitle = u"J12 Вирусная пневмония, не классифицированная в других рубриках, "_s
                                  u"с очень длинным названием, которое не помещается в список"_s;
        w.LoadClassification(file({rec(u"X ОРГАНЫ ДЫХАНИЯ"_s, 0), rec(u"J10 Грипп"_s, 1), rec(longTitle, 1)}));
        // A fixed size makes the list's width the same on every run.
        w.resize(900, 600);
        w.show();
        w.activateWindow();
        // The window must be active for the Return key clicks below to reach the list.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *gotoCmd = w.findChild<QAction *>(u"ACT_DOGOTO"_s);
        auto *runCmd = w.findChild<QAction *>(u"ACT_DORUN"_s);
        auto *copyCmd = w.findChild<QAction *>(u"ACT_DOCOPY"_s);
        QCOMPARE(gotoCmd->text(), u"Перейти"_s);
        QCOMPARE(runCmd->text(), u"Перейти"_s);
        QCOMPARE(w.findChild<QWidget *>(u"PanelFind"_s)->findChild<QToolButton *>(u"BGoto"_s)->defaultAction(), gotoCmd);
        QCOMPARE(w.findChild<QWidget *>(u"PanelRun"_s)->findChild<QToolButton *>(u"BRun"_s)->defaultAction(), runCmd);
        QVERIFY(w.findChild<QMenu *>(u"PopupMenuResults"_s)->actions().contains(gotoCmd));
        // The copy icon is compared at 16 pixels with the style's save icon, so a copy command
        // that merely borrowed the save icon fails.
        const QImage save = w.style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(16).toImage();
        QVERIFY(!copyCmd->icon().isNull());
        QVERIFY(copyCmd->icon().pixmap(16).toImage() != save);

        auto *edit = w.findChild<QLineEdit *>(u"EFind"_s);
        auto *list = w.findChild<QListView *>(u"ListView1"_s);
        auto *tree = w.findChild<QTreeView *>(u"TreeView1"_s);
        // Triggering ACT_FIND shows the find panel. Processing events lets its layout settle
        // before widths are measured.
        w.findChild<QAction *>(u"ACT_FIND"_s)->trigger();
        QCoreApplication::processEvents();
        // The first result short, then long, then short again.
        for (const QString &text : {u"J1"_s, u"вирусная"_s, u"J"_s}) {
            edit->setText(text);
            w.ACT_DOFINDExecute();
            QCoreApplication::processEvents();
            const int rows = list->model()->rowCount();
            const QModelIndex last = list->model()->index(rows - 1, 0);
            QCOMPARE(last.data().toString(), longTitle);
            // The row is exactly as wide as the viewport and there is no horizontal scrolling, so
            // the long text is cut rather than widening the list.
            QCOMPARE(list->visualRect(last).width(), list->viewport()->width());
            QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
            // Enter on the list goes to the result in the tree.
            list->setFocus();
            list->setCurrentIndex(last);
            // Return on the current row must act like the go-to command.
            QTest::keyClick(list, Qt::Key_Return);
            QCOMPARE(tree->currentIndex().data().toString(), longTitle);
        }
    }

    void panelsToggleIndependently()
    {
        TFormMainIcdview w;
        w.show();
        auto *find = w.findChild<QAction *>(QStringLiteral("ACT_FIND"));
        auto *run = w.findChild<QAction *>(QStringLiteral("ACT_RUN"));
        auto *panelFind = w.findChild<QWidget *>(QStringLiteral("PanelFind"));
        auto *panelRun = w.findChild<QWidget *>(QStringLiteral("PanelRun"));
        // Both panels start hidden, and each action toggles only its own panel, whatever the other
        // shows.
        QVERIFY(!panelFind->isVisible() && !panelRun->isVisible());
        run->trigger();
        QVERIFY(!panelFind->isVisible() && panelRun->isVisible());
        find->trigger();
        QVERIFY(panelFind->isVisible() && panelRun->isVisible());
        run->trigger();
        QVERIFY(panelFind->isVisible() && !panelRun->isVisible());
    }

    // Sibling programs start by file name from the program folder, without a
    // shell; a missing one starts nothing and says nothing.
    void launcher()
    {
        QTemporaryDir programs;
        const QString marker = programs.filePath(QStringLiteral("started"));
        QFile script(programs.filePath(QStringLiteral("pelmar")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script writes its argument count, $#, into the marker file. That count shows whether
        // the launcher passed any arguments.
        script.write("#!/bin/sh\necho \"$#\" > '" + marker.toUtf8() + "'\n");
        script.close();
        // The owner execute bit is needed because the program is started directly, not through a
        // shell.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);

        // Program 0 is resolved to "vester" inside the given folder.
        QCOMPARE(SiblingPrograms::programPath(programs.path(), 0), programs.path() + QStringLiteral("/vester"));
        QCOMPARE(SiblingPrograms::caption(1), QStringLiteral("Пелмаровский - Терапевтический справочник"));
        RecordingSink sink;
        TFormMainIcdview w;
        w.setProgramFolder(programs.path());
        auto *rows = w.findChild<QListWidget *>(QStringLiteral("ListViewRun"));
        // The run list offers three programs.
        QCOMPARE(rows->count(), 3);
        w.ACT_DORUNExecute();  // no row chosen
        rows->setCurrentRow(0);
        w.ACT_DORUNExecute();  // vester is not there
        // Neither the unchosen run nor the missing vester started anything.
        QVERIFY(!QFile::exists(marker));
        rows->setCurrentRow(1);
        w.ACT_DORUNExecute();
        // The process starts asynchronously, so the marker is polled for up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
        // No arguments reach the program.
        auto markerText = [&] {
            QFile m(marker);
            return m.open(QIODevice::ReadOnly) ? m.readAll().trimmed() : QByteArray();
        };
        // The file may exist before the script has written to it, so the contents are polled too.
        QTRY_COMPARE_WITH_TIMEOUT(markerText(), QByteArray("0"), 10000);
        // Index 3 is past the three programs, and start reports failure.
        QVERIFY(!SiblingPrograms::start(programs.path(), 3));
        QVERIFY(sink.entries.isEmpty());
    }
};

// QTEST_MAIN builds a main with an application object, which the window tests need. The moc
// include is required because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestClassification)
#include "tst_classification.moc"
