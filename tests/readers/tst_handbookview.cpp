// The handbook window with its web view: a page in the Windows Cyrillic
// code page shows its text and picture, and its temporary file lives only
// until the page has loaded.
#include "readerfixture.h"
#include "recordingsink.h"

#include "readers/model/handbook.h"
#include "readers/model/readerpack.h"
#include "readers/ui/formmainpelmar.h"

#include "common/web/customizedwebbrowser.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTreeView>
#include <QWebEnginePage>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestHandbookView : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QTemporaryDir m_pages;

    static QVariant evaluate(QWebEnginePage *page, const QString &script)
    {
        QVariant result;
        bool done = false;
        page->runJavaScript(script, [&](const QVariant &v) {
            result = v;
            done = true;
        });
        QElapsedTimer timer;
        timer.start();
        while (!done && timer.elapsed() < 20000)
            QTest::qWait(20);
        return result;
    }

private slots:
    void pageShowsAndItsFileGoes()
    {
        // A picture of our own, taken into the archive by the packer.
        QDir(m_dir.path()).mkpath(QStringLiteral("images"));
        QFile svg(m_dir.filePath(QStringLiteral("images/dot.svg")));
        QVERIFY(svg.open(QIODevice::WriteOnly));
        svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\"><circle cx=\"10\" cy=\"10\" "
                  "r=\"8\" fill=\"red\"/></svg>");
        svg.close();
        const QByteArray chapter = ReaderPack::pageToMht(u"Болезни органов дыхания"_s, 0,
                                                         u"<p>Вводная часть главы.</p>"_s, m_dir.filePath(u"images"_s));
        const QByteArray flu = ReaderPack::pageToMht(
            u"Грипп"_s, 1, u"<p id=\"t\">Острое вирусное заболевание — ёж.</p><img id=\"i\" src=\"dot.svg\">"_s,
            m_dir.filePath(u"images"_s));
        QList<TReaderRecord> index{rec(u"0;0;Болезни органов дыхания"_s, 0), rec(u"1;1;Грипп"_s, 0)};
        const qint32 at = qint32(TReaderFileWriter::indexSize(index));
        index[0].field3 = at;
        index[1].field3 = at + 4 + qint32(chapter.size());
        const QString data = writeFixture(m_dir, u"pelmardb.dat"_s,
                                          TReaderFileWriter::indexPart(index)
                                              + TReaderFileWriter::block(qint32(chapter.size()), chapter)
                                              + TReaderFileWriter::block(qint32(flu.size()), flu));

        RecordingSink sink;
        TFormMainPelmar w;
        w.setPageFolder(m_pages.path());
        w.LoadPages(data);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QSignalSpy complete(w.browser(), &TCustomizedWebBrowser::documentComplete);
        const TReaderTree &t = w.handbook().tree();
        const int fluNode = t.node(t.topLevel()[0]).children[0];
        const QString fluFile = THandbook::pageFileName(m_pages.path(), 1);

        complete.clear();
        w.treeView()->setCurrentIndex(t.indexOf(fluNode));
        QVERIFY(QFile::exists(fluFile));  // written for the browser
        QTRY_VERIFY_WITH_TIMEOUT(!complete.isEmpty() && complete.last().at(0).toString() == fluFile, 60000);
        QVERIFY(!QFile::exists(fluFile));  // and gone once the page has loaded
        QCOMPARE(evaluate(w.browser()->page(), u"document.getElementById('t').innerText"_s).toString(),
                 u"Острое вирусное заболевание — ёж."_s);
        QTRY_COMPARE_WITH_TIMEOUT(
            evaluate(w.browser()->page(), u"document.getElementById('i').naturalWidth"_s).toInt(), 30, 20000);

        // Back and forth: the page file is written and removed again each time.
        w.treeView()->setCurrentIndex(t.indexOf(t.topLevel()[0]));
        QTRY_VERIFY_WITH_TIMEOUT(complete.last().at(0).toString() == THandbook::pageFileName(m_pages.path(), 0),
                                 60000);
        w.treeView()->setCurrentIndex(t.indexOf(fluNode));
        QTRY_VERIFY_WITH_TIMEOUT(complete.last().at(0).toString() == fluFile, 60000);
        QVERIFY(QDir(m_pages.path()).entryList(QDir::Files).isEmpty());
        QVERIFY(sink.entries.isEmpty());

        // A folder that cannot take the page: the failure is shown, no page.
        w.setPageFolder(m_pages.filePath(u"missing/folder"_s));
        w.treeView()->setCurrentIndex(t.indexOf(t.topLevel()[0]));
        QCOMPARE(sink.entries.size(), 1);
        QVERIFY(sink.entries[0].text.contains(u"missing/folder/_pel0.mht"_s));
    }
};

QTEST_MAIN(TestHandbookView)
#include "tst_handbookview.moc"
