// The materia-medica program: its book model, the word search over articles,
// its window, and the hand-over of a second start.
#include "repertory/model/materiabook.h"
#include "repertory/model/couplingmodel.h"
#include "repertory/model/remedytables.h"
#include "repertory/ui/formmatmedix.h"

#include "readers/model/readerpack.h"

#include "common/model/cp1251.h"
#include "common/model/datamodules.h"
#include "common/model/inifile.h"
#include "common/ui/singleinstance.h"

#include "recordingsink.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// An article with sub-sections, each long enough that the view must scroll to it.
QString article(const QString &name, const QStringList &sections, const QString &extra = {})
{
    // The single '#' line gives the entry its name and each '##' line opens a sub-section; the
    // section-list tests count and select these headings.
    QString text = u"# "_s + name + u'\n';
    for (const QString &s : sections) {
        text += u"## "_s + s + u'\n';
        // Twelve paragraphs per section, each followed by a blank line, e.g. "Абзац 0 раздела
        // Психика." up to "Абзац 11 …"; the word "раздела" therefore stands in every article, and
        // each section name recurs in its paragraphs.
        for (int i = 0; i < 12; ++i)
            text += u"Абзац "_s + QString::number(i) + u" раздела "_s + s + u".\n\n"_s;
    }
    // The extra text comes after all sections, so it belongs to the last sub-section; the search
    // tests rely on these phrases standing in one article only.
    return text + extra + u'\n';
}

// Writes the markup as UTF-8 to src.txt, turns it into book data and an index with
// ReaderPack::bookFromFile, and writes both next to each other (the index at
// TCouplingModel::IndexPathOf of the book). Any failing step returns an empty string, which
// initTestCase checks.
QString writeBook(const QString &dir, const QString &file, const QString &markup)
{
    // Every call writes the same src.txt; WriteOnly truncates it, so the second book never carries
    // text of the first.
    const QString src = dir + u"/src.txt"_s;
    QFile f(src);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(markup.toUtf8());
    f.close();
    QByteArray data, index;
    QString error;
    if (!ReaderPack::bookFromFile(src, &data, &index, &error))
        return {};
    const QString path = dir + u'/' + file;
    // The book without its index file would not pass here: both writes must succeed before the
    // book's path is returned.
    if (!ReaderPack::writeFile(path, data, &error) || !ReaderPack::writeFile(TCouplingModel::IndexPathOf(path), index, &error))
        return {};
    return path;
}

// The correspondence tables are written in CP1251 with CRLF line ends, the form the tests give
// them in.
void writeText(const QString &path, const QString &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(Cp1251::encode(text));
}

// Point size of the first character of the article, which is its heading, so that two calls can
// compare the font scale.
qreal firstSize(const QTextEdit *view)
{
    return view->document()->begin().begin().fragment().charFormat().fontPointSize();
}

// Turns entry indexes into entry names so search results compare as readable lists; order is kept.
QStringList names(const TMateriaBook &book, const QList<int> &entries)
{
    QStringList out;
    for (int e : entries)
        out << book.EntryName(e);
    return out;
}

} // namespace

// Each test makes its own form through newForm; all share the books and tables that initTestCase
// writes into m_dir.
class TestMatMedix : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Paths of the two books; setwik.dat has five entries, orvel.dat two.
    QString m_setwik, m_orvel;
    // Collects the messages the program reports; tests that must raise none check it is empty, and
    // init clears it before each test.
    RecordingSink m_sink;

    // Each form looks for its tables and its ini file in m_dir, so settings saved by one form are
    // read by the next. It is shown at 900x400 so the views have real geometry for the scrolling
    // and width checks.
    std::unique_ptr<TFormMatMedix> newForm()
    {
        auto form = std::make_unique<TFormMatMedix>();
        form->SetDataDir(m_dir.path());
        form->resize(900, 400);
        form->show();
        return form;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        SetMessageSink(&m_sink);
        // Four sub-sections for most articles; CALENDULA gets only "Кожа", so it differs in
        // section count and in the words it holds.
        const QStringList parts{u"Психика"_s, u"Голова"_s, u"Желудок"_s, u"Модальности"_s};
        // Entry indexes the tests use: 0 ACONITUM NAPELLUS, 1 ARSENICUM ALBUM, 2 CALCAREA CARB.
        // (Hahnemanni), 3 CALENDULA, 4 NUX VOMICA - рвотный орех.
        m_setwik = writeBook(m_dir.path(), u"setwik.dat"_s,
                             article(u"ACONITUM NAPELLUS"_s, parts, u"Страх смерти, жажда холодной воды."_s)
                                 + article(u"ARSENICUM ALBUM"_s, parts, u"Страх смерти ночью, жжение, зябкость."_s)
                                 + article(u"CALCAREA CARB. (Hahnemanni)"_s, parts, u"Потливость головы; ёжится от холода."_s)
                                 + article(u"CALENDULA"_s, {u"Кожа"_s}, u"Раны и ссадины."_s)
                                 + article(u"NUX VOMICA - рвотный орех"_s, parts, u"Раздражительность, по-прежнему зябнет."_s));
        // Orvel spells the remedy in mixed case and has Sulphur, which setwik lacks.
        m_orvel = writeBook(m_dir.path(), u"orvel.dat"_s,
                            article(u"Arsenicum album"_s, {u"Психика"_s}) + article(u"Sulphur"_s, {u"Кожа"_s}));
        QVERIFY(!m_setwik.isEmpty() && !m_orvel.isEmpty());
        // The rules map an abbreviation to a full name; CALC gives "CALCAREA CARBONICA", which the
        // book spells "CALCAREA CARB. (Hahnemanni)", so matching must go beyond equal text.
        writeText(m_dir.filePath(u"preparations_cor.ini"_s),
                  u"ACON=ACONITUM NAPELLUS\r\nARS=ARSENICUM ALBUM\r\nCALC=CALCAREA CARBONICA\r\nNUX-V=NUX VOMICA\r\n"_s);
        // The second repertory's table is the only one holding CALEN.
        writeText(m_dir.filePath(u"preparations_cor_t.ini"_s), u"CALEN=CALENDULA OFFICINALIS\r\n"_s);
    }
    // Also runs before each data row, so a message count belongs to one row only.
    void init() { m_sink.entries.clear(); }

    // Four arguments are expected: title, book path, remedy and a final "-".
    void arguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("remedy");
        QTest::newRow("as the repertory passes them")
            << QStringList{u"Материа медика Сетвика"_s, u"/data/setwik.dat"_s, u"ars"_s, u"-"_s} << true
            << u"/data/setwik.dat"_s << u"ars"_s;
        // A remedy of "0" means none: Remedy comes out empty.
        QTest::newRow("no remedy") << QStringList{u"T"_s, u"/data/x.dat"_s, u"0"_s, u"-"_s} << true << u"/data/x.dat"_s
                                   << QString();
        // A backslash before the file name becomes '/', giving "/data/x.dat".
        QTest::newRow("backslash before the file") << QStringList{u"T"_s, u"/data\\x.dat"_s, u"0"_s, u"-"_s} << true
                                                   << u"/data/x.dat"_s << QString();
        // Zero, three and five arguments are all rejected.
        QTest::newRow("none") << QStringList{} << false << QString() << QString();
        QTest::newRow("three") << QStringList{u"T"_s, u"/x.dat"_s, u"0"_s} << false << QString() << QString();
        QTest::newRow("five") << QStringList{u"T"_s, u"/x.dat"_s, u"0"_s, u"-"_s, u"y"_s} << false << QString()
                              << QString();
        // A path of only a space is rejected as no file.
        QTest::newRow("empty file") << QStringList{u"T"_s, u" "_s, u"0"_s, u"-"_s} << false << QString() << QString();
    }
    // Path and remedy are compared only for valid rows; an invalid parse has no defined values to
    // check.
    void arguments()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, valid);
        const TMatMedixArgs a = TMatMedixArgs::Parse(args);
        QCOMPARE(a.Valid, valid);
        if (valid) {
            QFETCH(QString, path);
            QFETCH(QString, remedy);
            QCOMPARE(a.BookPath, path);
            QCOMPARE(a.Remedy, remedy);
        }
    }

    // The remedy of the third argument, found by the repertory's
    // correspondence test however the book spells it.
    void remedyMatching_data()
    {
        QTest::addColumn<QString>("remedy");
        QTest::addColumn<QString>("entry");
        QTest::newRow("lower case") << u"acon"_s << u"ACONITUM NAPELLUS"_s;
        QTest::newRow("abbreviated book name and remark") << u"CALC"_s << u"CALCAREA CARB. (Hahnemanni)"_s;
        QTest::newRow("dash remark") << u"nux-v"_s << u"NUX VOMICA - рвотный орех"_s;
        QTest::newRow("final apostrophe") << u"ars'"_s << u"ARSENICUM ALBUM"_s;
        QTest::newRow("rule of the other repertory") << u"calen"_s << u"CALENDULA"_s;
        QTest::newRow("no rule: the name itself") << u"calendula"_s << u"CALENDULA"_s;
        // An empty expected entry means no match, in which case the form opens entry 0, ACONITUM
        // NAPELLUS.
        QTest::newRow("not in the book") << u"sulph"_s << QString();
    }
    // Whatever the remedy, the title is the module name, " - " and the entry shown, and no message
    // is raised even when the remedy is not in the book.
    void remedyMatching()
    {
        QFETCH(QString, remedy);
        QFETCH(QString, entry);
        auto form = newForm();
        form->OpenModule(u"Материа медика Сетвика"_s, m_setwik, remedy);
        // Without the remedy the first entry opens.
        QCOMPARE(form->Book().EntryName(form->CurrentEntry()), entry.isEmpty() ? u"ACONITUM NAPELLUS"_s : entry);
        QCOMPARE(form->windowTitle(), u"Материа медика Сетвика - "_s + form->Book().EntryName(form->CurrentEntry()));
        QVERIFY(m_sink.entries.isEmpty());
    }

    // Typing "ca" skips entries 0 and 1 and lands on CALCAREA at 2, in both the form and the list
    // widget; the match ignores case.
    void findByBeginning()
    {
        auto form = newForm();
        form->OpenModule(u"T"_s, m_setwik, QString());
        QCOMPARE(form->EntryList()->count(), 5);
        QTest::keyClicks(form->FindEdit(), u"ca"_s);
        QCOMPARE(form->CurrentEntry(), 2);
        QCOMPARE(form->EntryList()->currentRow(), 2);
        // Enter goes on to the next entry that begins so, then round to the first.
        QTest::keyClick(form->FindEdit(), Qt::Key_Return);
        QCOMPARE(form->Book().EntryName(form->CurrentEntry()), u"CALENDULA"_s);
        QTest::keyClick(form->FindEdit(), Qt::Key_Return);
        QCOMPARE(form->CurrentEntry(), 2);
        // With no entry beginning "cax" the search leaves the current entry alone instead of
        // clearing it.
        QTest::keyClicks(form->FindEdit(), u"x"_s);  // "cax": nothing, the entry stays
        QCOMPARE(form->CurrentEntry(), 2);
        // The book's own lookup: "nux" finds entry 4, and an empty prefix finds nothing rather
        // than the first entry.
        QCOMPARE(form->Book().FindEntry(u"nux"_s), 4);
        QCOMPARE(form->Book().FindEntry(QString()), -1);
    }

    // ARSENICUM ALBUM has the four sub-sections; choosing the last one must select its heading and
    // scroll the view down to it.
    void subSectionScrolls()
    {
        auto form = newForm();
        form->OpenModule(u"T"_s, m_setwik, u"ars"_s);
        QCOMPARE(form->SectionList()->count(), 4);
        QCOMPARE(form->SectionList()->item(3)->text(), u"Модальности"_s);
        QTextEdit *view = form->MainView();
        // The view opens at the top, and the maximum above zero shows the article is longer than
        // the 400-pixel window, so scrolling can be observed.
        QCOMPARE(view->verticalScrollBar()->value(), 0);
        QVERIFY(view->verticalScrollBar()->maximum() > 0);
        form->SectionList()->setCurrentRow(3);
        QCOMPARE(view->textCursor().selectedText(), u"Модальности"_s);
        QVERIFY(view->verticalScrollBar()->value() > 0);
        // The heading stands at the top of the view.
        QVERIFY(qAbs(view->cursorRect().top()) < view->fontMetrics().height() * 2);
    }

    // History runs 0 (opened), 1, 3; two steps back reach 0, where no earlier step remains.
    void backAndForward()
    {
        auto form = newForm();
        form->OpenModule(u"T"_s, m_setwik, QString());
        // Opening a module starts with an empty history in both directions.
        QVERIFY(!form->CanGoBack() && !form->CanGoForward());
        form->ShowEntry(1);
        form->ShowEntry(3);
        form->GoBack();
        QCOMPARE(form->CurrentEntry(), 1);
        form->GoBack();
        QCOMPARE(form->CurrentEntry(), 0);
        QVERIFY(!form->CanGoBack());
        form->GoForward();
        QCOMPARE(form->CurrentEntry(), 1);
        QCOMPARE(form->windowTitle(), u"T - ARSENICUM ALBUM"_s);
        // A new entry drops what lay ahead.
        form->ShowEntry(4);
        QVERIFY(!form->CanGoForward());
        form->GoBack();
        QCOMPARE(form->CurrentEntry(), 1);
        // Choosing in the list is a step too.
        form->EntryList()->setCurrentRow(2);
        form->GoBack();
        QCOMPARE(form->CurrentEntry(), 1);
    }

    // The inner block ends the first form before the ini file is read, and the second form shows
    // the scale it starts with.
    void fontScaleIsRemembered()
    {
        {
            auto form = newForm();
            form->OpenModule(u"T"_s, m_setwik, QString());
            const qreal before = firstSize(form->MainView());
            // The spin box is found by its object name; at 150 the heading must grow more than 1.4
            // times, e.g. from 10 points to more than 14.
            form->findChild<QSpinBox *>(u"SpinFontScale"_s)->setValue(150);
            const qreal after = firstSize(form->MainView());
            QVERIFY2(after > before * 1.4, qPrintable(QString::number(before) + u' ' + QString::number(after)));
            // The next article comes in the same scale.
            form->ShowEntry(1);
            QCOMPARE(firstSize(form->MainView()), after);
        }
        // The scale is kept under section MATMEDIX, key FONTSCALE, of the form's ini file in the
        // data directory.
        QCOMPARE(IniReadText(m_dir.filePath(TFormMatMedix::IniFileName()), u"MATMEDIX"_s, u"FONTSCALE"_s, {}), u"150"_s);
        auto form = newForm();
        QCOMPARE(form->FontScale(), 150);
        // Put back to the default so forms made by later tests start unscaled.
        form->SetFontScale(TFormMatMedix::DefaultScale);
    }

    // The file dialog is replaced by a function returning a name without suffix; the saved file
    // must then be that name plus ".pdf", starting with the PDF header.
    void savesPdf()
    {
        auto form = newForm();
        form->OpenModule(u"T"_s, m_setwik, QString());
        const QString pdf = m_dir.filePath(u"статья"_s);
        TFormMatMedix::PdfFileDialog() = [&](QWidget *, const QString &) { return pdf; };
        form->SaveAsPdfClick();
        // Restored so no later code calls this test's function.
        TFormMatMedix::PdfFileDialog() = nullptr;
        QFile f(pdf + u".pdf"_s);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5) == "%PDF-");
        QVERIFY(m_sink.entries.isEmpty());
    }

    // The "По словам" rules over the articles' text, checked against the rule
    // applied to each article directly.
    void wordSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // Queries run over setwik.dat; each row lists the entries found, in book order.
        QTest::newRow("word") << u"жажда"_s << QStringList{u"ACONITUM NAPELLUS"_s};
        QTest::newRow("prefix and case") << u"СТРАХ"_s << QStringList{u"ACONITUM NAPELLUS"_s, u"ARSENICUM ALBUM"_s};
        // Two terms must both occur: only ARSENICUM has "страх" and "ночью".
        QTest::newRow("two terms") << u"страх ночью"_s << QStringList{u"ARSENICUM ALBUM"_s};
        QTest::newRow("phrase") << u"\"смерти ночью\""_s << QStringList{u"ARSENICUM ALBUM"_s};
        // Quoted words must stand next to each other in that order; ACONITUM has both words but
        // apart.
        QTest::newRow("words apart are no phrase") << u"\"страх жажда\""_s << QStringList{};
        // A leading '-' removes articles with the term: ARSENICUM has "жжение" and drops out.
        QTest::newRow("exclusion") << u"страх -жжение"_s << QStringList{u"ACONITUM NAPELLUS"_s};
        QTest::newRow("excluded phrase") << u"страх -\"смерти ночью\""_s << QStringList{u"ACONITUM NAPELLUS"_s};
        // ё and е are treated alike in both directions, so either spelling finds "ёжится".
        QTest::newRow("ё as е") << u"ежится"_s << QStringList{u"CALCAREA CARB. (Hahnemanni)"_s};
        QTest::newRow("е finds ё") << u"ёжится"_s << QStringList{u"CALCAREA CARB. (Hahnemanni)"_s};
        // A hyphenated word is searched as a phrase of its parts and finds "по-прежнему" in NUX
        // VOMICA.
        QTest::newRow("hyphen makes a phrase") << u"по-прежнему"_s << QStringList{u"NUX VOMICA - рвотный орех"_s};
        // A query of exclusions only finds nothing rather than every article without the word.
        QTest::newRow("exclusion only") << u"-страх"_s << QStringList{};
        // A letter that CP1251 cannot encode makes the query find nothing.
        QTest::newRow("letter outside the code page") << u"страхω"_s << QStringList{};
        // "кожа" occurs in CALENDULA only, where it is the name of its sole section; "раздела" is
        // in every article.
        QTest::newRow("heading words") << u"раздела кожа"_s << QStringList{u"CALENDULA"_s};
    }
    // The indexed search and a plain scan with TWordQuery::Matches over each article's text must
    // give the same list; a query that is not Searchable finds nothing in either.
    void wordSearch()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        TMateriaBook book;
        QString error;
        QVERIFY(book.Open(m_setwik, &error));
        QCOMPARE(names(book, book.Search(query)), expected);
        const TWordQuery q(query);
        QStringList plain;
        for (int e = 0; e < book.EntryCount(); ++e) {
            QString text;
            QVERIFY(book.ArticleText(e, &text, &error));
            if (q.Searchable() && q.Matches(text))
                plain << book.EntryName(e);
        }
        QCOMPARE(plain, expected);
    }

    // Highlights are (start, length) pairs into the snippet text; each word of the phrase is
    // marked by itself, and the prefix "жжен" marks the whole word "жжение".
    void snippetMarksTheWords()
    {
        TMateriaBook book;
        QString error;
        QVERIFY(book.Open(m_setwik, &error));
        const TWordQuery q(u"\"смерти ночью\" жжен"_s);
        const QList<int> hits = book.Search(u"\"смерти ночью\" жжен"_s);
        // Only ARSENICUM (entry 1) has both the phrase and a word beginning "жжен".
        QCOMPARE(hits, QList<int>{1});
        const TBookWordIndex::Snippet s = book.Index()->SnippetOf(1, q);
        QStringList marked;
        for (const auto &h : s.Highlights)
            marked << s.Text.mid(h.first, h.second);
        QCOMPARE(marked, (QStringList{u"смерти"_s, u"ночью"_s, u"жжение"_s}));
        // The snippet begins with an ellipsis because it is cut from inside the article.
        QVERIFY(s.Text.startsWith(u"…"_s));
    }

    // The window searches once the background index is there, and a hit opens its entry.
    void wordSearchInWindow()
    {
        auto form = newForm();
        form->OpenModule(u"T"_s, m_setwik, QString());
        // Searching before the index is built; WaitForIndex then blocks until the background index
        // is ready, and the hits must be there afterwards.
        form->SearchWords(u"зябкость"_s);
        form->WaitForIndex();
        QVERIFY(form->IndexReady());
        QCOMPARE(form->SearchHits(), QList<int>{1});
        // With the index already built the next search gives its hit at once: "раны" is in
        // CALENDULA, entry 3.
        form->SearchWords(u"раны"_s);
        QCOMPARE(form->SearchHits(), QList<int>{3});
    }

    void otherBooks()
    {
        auto form = newForm();
        form->OpenModule(u"Материа медика Сетвика"_s, m_setwik, u"ars"_s);
        // Orvel spells it otherwise; the table and the book itself are not listed.
        const QList<std::pair<int, int>> books = form->OtherBooks();
        // One other book is offered; its entry 0 is the one the second view shows as "Arsenicum
        // album".
        QCOMPARE(books, (QList<std::pair<int, int>>{{1, 0}}));
        form->OpenInSecondView(1, 0);
        QVERIFY(form->SecondViewShown());
        // Beside the first, not squeezed to nothing.
        QVERIFY(form->SecondView()->width() > form->MainView()->width() / 2);
        QVERIFY(form->SecondView()->toPlainText().contains(u"Arsenicum album"_s));
        // Sub-sections scroll both views.
        form->SectionList()->setCurrentRow(0);
        QCOMPARE(form->SecondView()->textCursor().selectedText(), u"Психика"_s);
        form->CloseSecondView();
        QVERIFY(!form->SecondViewShown());
        // An entry without a rule is looked for by its name.
        form->ShowEntry(3);
        QVERIFY(form->OtherBooks().isEmpty());
    }

    // A module whose file is absent raises one message naming module and path, yet the window
    // stays open, empty and titled with the module name alone.
    void missingModule()
    {
        auto form = newForm();
        const QString missing = m_dir.filePath(u"brant.dat"_s);
        form->OpenModule(u"Материа медика Бранта"_s, missing, u"ars"_s);
        QCOMPARE(m_sink.entries.size(), 1);
        QCOMPARE(m_sink.entries[0].text,
                 u"Модуль \"Материа медика Бранта\" не установлен: нет файла \""_s + missing + u"\"."_s);
        QVERIFY(form->isVisible());
        QCOMPARE(form->EntryList()->count(), 0);
        QVERIFY(form->MainView()->toPlainText().isEmpty());
        QCOMPARE(form->windowTitle(), u"Материа медика Бранта"_s);
        // Nothing to step through, search or print.
        form->SearchWords(u"страх"_s);
        QVERIFY(form->SearchHits().isEmpty());
        // SaveAsPdf returns false when there is no article to print.
        QVERIFY(!form->SaveAsPdf(m_dir.filePath(u"none.pdf"_s)));
    }

    // One argument fails parsing; the message must name the program (usage text) and no entries
    // are loaded.
    void badArgumentsGiveUsage()
    {
        auto form = newForm();
        form->OpenFromArguments({u"only a title"_s});
        QCOMPARE(m_sink.entries.size(), 1);
        QVERIFY(m_sink.entries[0].text.contains(u"matmedix"_s));
        QCOMPARE(form->EntryList()->count(), 0);
    }

    // A book cut short keeps the entries before the cut; an article cut
    // short shows as far as it goes.
    void damagedBook()
    {
        QFile f(m_setwik);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray whole = f.readAll();
        f.close();
        const QString cut = m_dir.filePath(u"ashlo.dat"_s);
        // Cuts at 6 and 60 bytes, 300 bytes before the end, and half way. Only the 6- and 60-byte
        // cuts may lose entries; the others must still list all five.
        for (const qsizetype size : {qsizetype(6), qsizetype(60), whole.size() - 300, whole.size() / 2}) {
            QFile out(cut);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(whole.left(size));
            out.close();
            // Cleared for each cut; messages about the damage are not checked.
            m_sink.entries.clear();
            auto form = newForm();
            form->OpenModule(u"T"_s, cut, QString());
            QVERIFY(form->EntryList()->count() <= 5);
            if (size > 60) {
                QCOMPARE(form->EntryList()->count(), 5);
                form->ShowEntry(4);
                // The last article is cut: what is there shows.
                QVERIFY(form->MainView()->toPlainText().startsWith(u"NUX VOMICA"_s) || size < whole.size() - 300);
            }
            // The search and index build run over the cut data too; only that they return is
            // checked.
            form->SearchWords(u"страх"_s);
            form->WaitForIndex();
        }
    }

    // A second start's arguments reach the running copy.
    void handOver()
    {
        // The file path serves as the name both sides agree on, so the listener and sender must
        // use the same string.
        const QString exe = m_dir.filePath(u"matmedix-handover"_s);
        QStringList received;
        QObject owner;
        // The listener belongs to owner, so it ends with this test function; the callback keeps
        // the arguments received.
        QVERIFY(ListenForHandOver(exe, &owner, [&](const QStringList &args) { received = args; }));
        const QStringList args{u"Материа медика Сетвика"_s, m_setwik, u"ars"_s, u"-"_s};
        // The sender runs on another thread, waiting up to 5000 ms, while QTRY_VERIFY keeps this
        // thread's events going so the listener here can receive.
        QFuture<bool> sent = QtConcurrent::run([&] { return HandOverToRunningCopy(exe, args, 5000); });
        QTRY_VERIFY(sent.isFinished());
        QVERIFY(sent.result());
        // The arguments arrive unchanged and in order.
        QCOMPARE(received, args);
        // Nobody listening: refused, after a short wait.
        QVERIFY(!HandOverToRunningCopy(m_dir.filePath(u"nobody"_s), args, 300));
    }
};

QTEST_MAIN(TestMatMedix)
#include "tst_matmedix.moc"
