// The remedy comparison and the remedy-selection dialog.
#include "repertory/model/couplingmodel.h"
#include "repertory/model/prepselection.h"
#include "repertory/model/remedytables.h"
#include "repertory/ui/formcoupling.h"
#include "repertory/ui/formprepselect.h"

#include "readers/model/readerpack.h"

#include "common/model/cp1251.h"
#include "common/model/datamodules.h"
#include "common/model/globalvar.h"

#include "recordingsink.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Rules as the correspondence file writes them: the repertory's name, then
// the first word of the book's name and the beginning of the second.
const char16_t *const Rules = u"CALC=CALCAREA CARBONICA\n"
                              u"CALC-P=CALCAREA PHOSPHORICA\n"
                              u"ARS=ARSENICUM ALBUM\n"
                              u"SULPH=SULPHUR\n"
                              u"NUX-V=NUX VOMICA\n"
                              u"PULS=PULSATILLA PRATENSIS\n"
                              u"LYC=LYCOPODIUM CLAVATUM\n"
                              u"SEP=SEPIA OFFICINALIS\n"
                              u"SIL=SILICEA TERRA\n"
                              u"PHOS=PHOSPHORUS\n"
                              u"X-RAY=?\n"
                              u"X-RAY=X RAY\n";

QString article(const QString &name, const QStringList &sections)
{
    // The heading line carries the article's name exactly as given; the model later shows entry
    // names upper-cased, as entries_data expects "CALCAREA CARB. (HAHNEMANNI)" for "(Hahnemanni)".
    QString text = QStringLiteral("# ") + name + u'\n';
    // Each section becomes a "##" heading plus one line naming both the section and the article.
    // An empty list gives a heading alone, as the "X RAY" entry of book 0 uses.
    for (const QString &s : sections)
        text += QStringLiteral("## ") + s + QStringLiteral("\nТекст раздела ") + s + QStringLiteral(" статьи ") + name
                + QStringLiteral(".\n");
    return text;
}

// Writes a book (and its index) from articles in the readers' markup.
void writeBook(const QString &dir, int module, const QString &markup)
{
    // The markup goes through a file because bookFromFile reads from a path. Every call overwrites
    // the same src.txt, so books must be written one after another.
    const QString src = dir + QStringLiteral("/src.txt");
    QFile f(src);
    // A failing QVERIFY in a helper only leaves the helper; the failure is still recorded, so the
    // calling test is reported as failed.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(markup.toUtf8());
    f.close();
    QByteArray data, index;
    QString error;
    // bookFromFile yields the book's data and its index separately; LoadBook needs both files, and
    // the damaged-book rows damage each of them on its own.
    QVERIFY2(ReaderPack::bookFromFile(src, &data, &index, &error), qPrintable(error));
    // The file name comes from the module table, so LoadBook finds the book under the same data
    // directory by module number alone.
    const QString path = dir + u'/' + QString::fromUtf16(DataModules[size_t(module)].file);
    QVERIFY(ReaderPack::writeFile(path, data, &error));
    // The index goes to the path IndexPathOf derives from the book's path, the same rule
    // damagedBooks_data and damagedBooks use to find and write it.
    QVERIFY(ReaderPack::writeFile(TCouplingModel::IndexPathOf(path), index, &error));
    // Marking the module present makes the window treat the book as installed; initTestCase clears
    // modules 2, 3 and 4 itself.
    ModulePresent()[size_t(module)] = true;
}

QStringList names(const TCouplingModel &m)
{
    // Each entry becomes its name, then "#" when greyed and "+" when ticked. For example, a greyed
    // base gives "SULPHUR#", and a ticked comparison gives "SEPIA+".
    QStringList out;
    for (const TItem &i : m.Items)
        out << i.Name + (i.Greyed ? QStringLiteral("#") : QString()) + (i.Ticked ? QStringLiteral("+") : QString());
    return out;
}

QString selectionOf(const QTextEdit *view)
{
    // An empty string means the view has no selection, which is how a view without the chosen
    // sub-section shows up in subSectionScrollsEveryView.
    return view->textCursor().selectedText();
}

} // namespace

// Exercises the comparison model and window against books written into a temporary data directory,
// and the remedy-selection dialog on its own.
class TestCoupling : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Holds the correspondence rules parsed from Rules in initTestCase; the Matches callbacks
    // capture this object, so every model pairs abbreviations with book names by the same table.
    TRemedyTables m_tables;

    void useTables(TCouplingModel &m)
    {
        // A bare model gets the matching rule here; the form's own model gets the same one in
        // newForm.
        m.Matches = [this](const QString &r, const QString &n) { return m_tables.RemedyMatchesBookName(r, n); };
    }

    // Twelve entries: the base (calc) and eleven others.
    QString bigBook()
    {
        // Entry one is the base "Calcarea carbonica" with two sections; "REMEDY 1" to "REMEDY 11"
        // follow with one section each, twelve entries in all.
        QString text = article(QStringLiteral("Calcarea carbonica"), {QStringLiteral("Психика"), QStringLiteral("Голова")});
        for (int i = 1; i <= 11; ++i)
            text += article(QStringLiteral("REMEDY ") + QString::number(i), {QStringLiteral("Психика")});
        // The order of the text is the order of the entries, so row n of the list holds "REMEDY n"
        // for n from 1 to 11.
        return text;
    }

    std::unique_ptr<TFormCoupling> newForm()
    {
        auto form = std::make_unique<TFormCoupling>();
        // RunLoad runs the loading job at once on the calling thread, so every check after
        // SelectBook or OpenComparison already sees the loaded book.
        form->RunLoad = [](const std::function<void()> &job) { job(); };
        // The same matching as useTables, installed on the model the form owns.
        form->Model().Matches = [this](const QString &r, const QString &n) {
            return m_tables.RemedyMatchesBookName(r, n);
        };
        return form;
    }

private slots:
    // Runs before every test and data function, so books 0, 1 and 8 exist when damagedBooks_data
    // reads book 0 back.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Points the form at the temporary directory; hugeArticleIsCut switches it for a moment
        // and restores it before its checks.
        GlobalVar().Settings[SettingsSlot::DataDir] = m_dir.path();
        // Empty parts are skipped, so the trailing newline of Rules adds no empty rule; both X-RAY
        // lines are parsed and kept in their order.
        for (const QString &line : QString::fromUtf16(Rules).split(u'\n', Qt::SkipEmptyParts))
            m_tables.Correspondences.append(TRemedyTables::ParseCorrespondence(line));
        // Book 0: entries written in several ways.
        writeBook(m_dir.path(), 0,
                  article(QStringLiteral("Arsenicum album"), {QStringLiteral("Психика"), QStringLiteral("Кожа")})
                      + article(QStringLiteral("CALCAREA CARB. (Hahnemanni)"),
                                {QStringLiteral("Психика"), QStringLiteral("Голова")})
                      + article(QStringLiteral("CALCAREA PHOSPHORICA"), {QStringLiteral("Психика")})
                      + article(QStringLiteral("SULPHURICUM ACIDUM"), {QStringLiteral("Кожа")})
                      + article(QStringLiteral("SULPHUR"), {QStringLiteral("Голова")})
                      + article(QStringLiteral("NUX VOMICA"), {QStringLiteral("Психика")})
                      + article(QStringLiteral("PULSATILLA"), {QStringLiteral("Психика")})
                      + article(QStringLiteral("LYCOPODIUM CLAV."), {QStringLiteral("Психика")})
                      + article(QStringLiteral("SEPIA"), {QStringLiteral("Психика")})
                      + article(QStringLiteral("SILICEA TERRA"), {QStringLiteral("Психика")})
                      + article(QStringLiteral("PHOSPHORUS"), {QStringLiteral("Психика")})
                      + article(QStringLiteral("X RAY"), {}));
        // Book 1 is the twelve-entry book that elevenPanelLimit fills and that
        // tickedNamesAcrossSwitch selects to start afresh.
        writeBook(m_dir.path(), 1, bigBook());
        // The time table: sections naming remedies by abbreviation.
        writeBook(m_dir.path(), 8,
                  QStringLiteral("# УТРО\n## Хуже\nУтром хуже: Nux-v., Calc-p., Calc., Ars.\n## Лучше\nЛучше: Sep.\n"
                                 "# НОЧЬ\n## Хуже\nНочью: Ars., Merc.\n"));
        // These modules are marked absent, so the tree draws them red and SelectBook(2) in
        // treeAndGroups loads nothing.
        for (int m : {2, 3, 4})
            ModulePresent()[size_t(m)] = false;
    }

    // ---- which entries a book lists for a base remedy

    void entries_data()
    {
        // Each row opens the model for a base abbreviation, optionally with a list to compare,
        // loads book 0 and expects its entries as names() flattens them.
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("compare");  // empty: "все"
        QTest::addColumn<QStringList>("expected");  // "#" greyed, "+" ticked
        // The ten comparison entries of book 0 in book order after the calcarea carb entry,
        // upper-cased as the model lists them.
        const QStringList all = {QStringLiteral("ARSENICUM ALBUM"),  QStringLiteral("CALCAREA PHOSPHORICA"),
                                 QStringLiteral("SULPHURICUM ACIDUM"), QStringLiteral("SULPHUR"),
                                 QStringLiteral("NUX VOMICA"),         QStringLiteral("PULSATILLA"),
                                 QStringLiteral("LYCOPODIUM CLAV."),   QStringLiteral("SEPIA"),
                                 QStringLiteral("SILICEA TERRA"),      QStringLiteral("PHOSPHORUS"),
                                 QStringLiteral("X RAY")};
        // The base remedy's article leads, greyed; the second word decides
        // between the calcareas, brackets and points do not count.
        QTest::newRow("all") << QStringLiteral("calc") << QStringList()
                             << QStringList{QStringLiteral("CALCAREA CARB. (HAHNEMANNI)#")} + all;
        // A trailing apostrophe on the base abbreviation changes nothing. In "chosen", SULPHURICUM
        // ACIDUM is not taken for sulph. In "first five", the ticks follow book order, not list
        // order: phos heads the list, yet PHOSPHORUS stays unticked.
        QTest::newRow("apostrophe") << QStringLiteral("calc'") << QStringList()
                                    << QStringList{QStringLiteral("CALCAREA CARB. (HAHNEMANNI)#")} + all;
        // No article for the base: nothing greyed.
        QTest::newRow("no match") << QStringLiteral("bell") << QStringList()
                                  << QStringList{QStringLiteral("ARSENICUM ALBUM"), QStringLiteral("CALCAREA CARB. (HAHNEMANNI)")}
                                         + all.mid(1);
        // "избранные": only the remedies asked for (the base among them is
        // not compared with itself); a rule "?" matches nothing.
        QTest::newRow("chosen") << QStringLiteral("sulph")
                                << QStringList{QStringLiteral("sulph"), QStringLiteral("ars"), QStringLiteral("calc-p"),
                                               QStringLiteral("x-ray")}
                                << QStringList{QStringLiteral("SULPHUR#"), QStringLiteral("ARSENICUM ALBUM+"),
                                               QStringLiteral("CALCAREA PHOSPHORICA+")};
        // Seven matching remedies: the first five are ticked.
        QTest::newRow("first five") << QStringLiteral("calc")
                                    << QStringList{QStringLiteral("phos"), QStringLiteral("sil"), QStringLiteral("sep"),
                                                   QStringLiteral("lyc"), QStringLiteral("puls"), QStringLiteral("nux-v"),
                                                   QStringLiteral("ars")}
                                    << QStringList{QStringLiteral("CALCAREA CARB. (HAHNEMANNI)#"),
                                                   QStringLiteral("ARSENICUM ALBUM+"), QStringLiteral("NUX VOMICA+"),
                                                   QStringLiteral("PULSATILLA+"), QStringLiteral("LYCOPODIUM CLAV.+"),
                                                   QStringLiteral("SEPIA+"), QStringLiteral("SILICEA TERRA"),
                                                   QStringLiteral("PHOSPHORUS")};
    }

    void entries()
    {
        QFETCH(QString, base);
        QFETCH(QStringList, compare);
        QFETCH(QStringList, expected);
        TCouplingModel m;
        useTables(m);
        // A null pointer selects "все"; a list is passed by address, and removeEntry shows the
        // model can change it.
        m.Open(base, compare.isEmpty() ? nullptr : &compare);
        // Reads module 0 from the directory initTestCase wrote and fills Items in book order.
        m.LoadBook(m_dir.path(), 0);
        QCOMPARE(names(m), expected);
        // The matched remedy is kept with its entry.
        for (const TItem &i : std::as_const(m.Items))
            if (!i.Greyed && !compare.isEmpty())
                QVERIFY(!i.Remedy.isEmpty());
    }

    void sectionTableGreysEverything()
    {
        // Module 8 holds sections, not remedy articles. Both of its entries come greyed, and
        // SubSections(0) lists the "##" headings of the first entry in their order.
        TCouplingModel m;
        useTables(m);
        m.Open(QStringLiteral("ars"), nullptr);
        m.LoadBook(m_dir.path(), 8);
        QCOMPARE(names(m), (QStringList{QStringLiteral("УТРО#"), QStringLiteral("НОЧЬ#")}));
        QCOMPARE(m.SubSections(0), (QStringList{QStringLiteral("Хуже"), QStringLiteral("Лучше")}));
    }

    void removeEntry()
    {
        // "Sulph'" differs from the book's spelling in case and apostrophe, yet removing SULPHUR
        // still takes that exact string out of the list.
        QStringList compare = {QStringLiteral("calc"), QStringLiteral("ars"), QStringLiteral("Sulph'")};
        TCouplingModel m;
        useTables(m);
        m.Open(QStringLiteral("calc"), &compare);
        m.LoadBook(m_dir.path(), 0);
        // Entry 0 is the base's greyed article, so removal is refused and the three entries stay.
        QVERIFY(!m.RemoveEntry(0));  // the base's own article stays
        // The entries are the base, ARSENICUM ALBUM and SULPHUR, in book order, so index 2 is the
        // one removed.
        QCOMPARE(m.Items[2].Name, QStringLiteral("SULPHUR"));
        QVERIFY(m.RemoveEntry(2));
        // The remedy leaves the page's list too.
        QCOMPARE(compare, (QStringList{QStringLiteral("calc"), QStringLiteral("ars")}));
        // Three entries less the removed one; the base and arsenicum remain.
        QCOMPARE(m.ItemCount(), 2);
    }

    // ---- damaged books load what can be read

    void damagedBooks_data()
    {
        QTest::addColumn<QByteArray>("book");
        QTest::addColumn<QByteArray>("index");
        // minEntries is a floor: a row passes when the model reads at least that many entries from
        // the damaged copy.
        QTest::addColumn<int>("minEntries");
        // Reads back the sound book 0 and its index from initTestCase's directory; each row below
        // damages its own copy of one of them.
        QFile f(m_dir.filePath(QString::fromUtf16(DataModules[0].file)));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray book = f.readAll();
        QFile i(TCouplingModel::IndexPathOf(f.fileName()));
        QVERIFY(i.open(QIODevice::ReadOnly));
        const QByteArray index = i.readAll();
        // Cut inside the articles: every entry is listed.
        QTest::newRow("truncated") << book.left(book.size() - 600) << index << 12;
        // Only the first 300 bytes survive; at least three entries must still be listed from them.
        QTest::newRow("index part only") << book.left(300) << index << 3;
        QByteArray past = book;
        // The first entry's offset (after count, number and name) points far past the end.
        const qsizetype at = book.indexOf(char(0), 8) + 1;
        // Changes one byte of the first entry's offset and leaves every other byte as written, so
        // the other entries still load.
        past[at + 3] = char(0x7f);
        QTest::newRow("offset past the end") << past << index << 12;
        // The book ends right after the seven letters of SULPHUR, so that last name has no
        // terminating zero byte.
        QByteArray noZero = book.left(book.indexOf(QByteArray("SULPHUR")) + 7);
        QTest::newRow("name without 0 byte") << noZero << index << 3;
        // The index ends right after "NUX", leaving that name without its zero byte; the book is
        // whole, so all twelve entries are still expected.
        QByteArray badIndex = index.left(index.indexOf(QByteArray("NUX")) + 3);
        QTest::newRow("index without 0 byte") << book << badIndex << 12;
        QByteArray hugeCount = book;
        // Rewrites one byte of the entry count at the start of the book; the row still expects the
        // twelve entries actually present.
        hugeCount[3] = char(0x7f);
        QTest::newRow("count too large") << hugeCount << index << 12;
    }

    void damagedBooks()
    {
        QFETCH(QByteArray, book);
        QFETCH(QByteArray, index);
        QFETCH(int, minEntries);
        // A fresh directory per row keeps the damaged copies away from the books that the other
        // tests load from m_dir.
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromUtf16(DataModules[0].file));
        QString error;
        QVERIFY(ReaderPack::writeFile(path, book, &error));
        QVERIFY(ReaderPack::writeFile(TCouplingModel::IndexPathOf(path), index, &error));
        // Records any message raised while the damaged book loads; the test checks no message,
        // only that loading and reading finish.
        RecordingSink sink;
        TCouplingModel m;
        useTables(m);
        m.Open(QStringLiteral("calc"), nullptr);
        m.LoadBook(dir.path(), 0);
        // On failure, the message shows how many entries were actually read.
        QVERIFY2(m.ItemCount() >= minEntries, qPrintable(QString::number(m.ItemCount())));
        // Every article either reads or says why; nothing hangs.
        for (int i = 0; i < m.ItemCount(); ++i) {
            QByteArray rtf;
            QString why;
            // A failed read must come with a reason.
            if (!m.ReadArticle(i, &rtf, &why))
                QVERIFY(!why.isEmpty());
            // SubSections is called to prove it returns on damaged data; its result is not
            // checked.
            m.SubSections(i);
        }
    }

    void hugeArticleIsCut()
    {
        // One article of 50 MB: it reads, and the view keeps its limit.
        QTemporaryDir dir;
        // A minimal RTF document. The loop adds 1005-byte lines, 1000 letters plus "\par" and a
        // newline, until the text passes 50 MiB.
        QByteArray rtf = "{\\rtf1\\ansi ";
        const QByteArray line = QByteArray(1000, 'a') + "\\par\n";
        while (rtf.size() < 50 * 1024 * 1024)
            rtf += line;
        rtf += "}";
        QByteArray data;
        // A hand-built book with one entry named CALCAREA CARBONICA. The size check pins its fixed
        // part at 31 bytes before four zero bytes and the RTF are appended.
        data += QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00", 8) + "CALCAREA CARBONICA" + '\0'
                + QByteArray("\x1f\x00\x00\x00", 4);
        QCOMPARE(data.size(), 31);
        data += QByteArray(4, '\0') + rtf;
        // Written as module 1 in a separate directory, with no index file next to it.
        const QString path = dir.filePath(QString::fromUtf16(DataModules[1].file));
        QString error;
        QVERIFY(ReaderPack::writeFile(path, data, &error));
        // DataDir is switched only while the form loads and is restored before any check, so a
        // failing check cannot leave the shared setting pointing at this directory.
        const QString old = GlobalVar().Settings[SettingsSlot::DataDir];
        GlobalVar().Settings[SettingsSlot::DataDir] = dir.path();
        auto form = newForm();
        form->OpenComparison(QStringLiteral("calc"), nullptr);
        form->SelectBook(1);
        GlobalVar().Settings[SettingsSlot::DataDir] = old;
        QCOMPARE(form->Model().ItemCount(), 1);
        // The view keeps at most MaxViewChars characters, yet more than a million, so the article
        // is cut and not dropped.
        QVERIFY(form->View(1)->document()->characterCount() <= TFormCoupling::MaxViewChars);
        QVERIFY(form->View(1)->document()->characterCount() > 1000000);
    }

    // ---- the window

    void treeAndGroups()
    {
        auto form = newForm();
        QTreeWidget *tree = form->TreeViewBooks;
        // Three groups hold the thirteen books of the tree between them.
        QCOMPARE(tree->topLevelItemCount(), 3);
        QCOMPARE(tree->topLevelItem(0)->childCount() + tree->topLevelItem(1)->childCount()
                     + tree->topLevelItem(2)->childCount(),
                 13);
        // Absent books red, present ones not.
        QCOMPARE(tree->topLevelItem(0)->child(2)->foreground(0).color(), QColor(Qt::red));
        // A book written in initTestCase is not drawn red.
        QVERIFY(tree->topLevelItem(0)->child(0)->foreground(0).color() != QColor(Qt::red));
        form->OpenComparison(QStringLiteral("calc"), nullptr);
        form->SelectGroup(0);
        // With a group chosen and no book, the first view only asks for a sub-section.
        QCOMPARE(form->View(1)->toPlainText(), QStringLiteral("Выберите подраздел..."));
        form->SelectBook(2);  // absent: nothing
        // Module 2 was marked absent, so selecting it lists no entry and leaves the views and the
        // command panel empty.
        QCOMPARE(form->ListBoxPreps->count(), 0);
        QVERIFY(form->View(1)->toPlainText().isEmpty());
        QVERIFY(form->PanelListBoxPrepsBtn->isHidden());
    }

    void openShowsBaseArticleAndChosen()
    {
        QStringList compare = {QStringLiteral("ars"), QStringLiteral("sulph"), QStringLiteral("nux-v")};
        auto form = newForm();
        form->OpenComparison(QStringLiteral("calc"), &compare);
        // A list to compare opens the window in "избранные".
        QVERIFY(form->RadioChosen->isChecked());
        // The caption shows the base abbreviation upper-cased.
        QCOMPARE(form->PanelCaption->text(), QStringLiteral("CALC"));
        form->SelectBook(0);
        // The base's article and the three compared remedies.
        QCOMPARE(form->ListBoxPreps->count(), 4);
        QVERIFY(form->View(1)->toPlainText().contains(QStringLiteral("CALCAREA CARB.")));
        // The base article's two sections, Психика and Голова.
        QCOMPARE(form->ListBoxSections->count(), 2);
        // One panel for the base and one per compared remedy, numbered from 1 in entry order.
        QCOMPARE(form->VisiblePanelCount(), 4);
        QCOMPARE(form->PanelCaptionOf(2)->text(), QStringLiteral("2. ARSENICUM ALBUM"));
        QCOMPARE(form->PanelCaptionOf(4)->text(), QStringLiteral("4. NUX VOMICA"));
        // View numbers match panel numbers, so view 3 shows SULPHUR, the second compared remedy.
        QVERIFY(form->View(3)->toPlainText().contains(QStringLiteral("SULPHUR")));
    }

    // The entry list keeps the whole width of the left side: the panel with
    // "все", "избранные" and "Удалить >" takes none of it, and every one of
    // its commands is whole, also at the window's smallest size.
    void entryListIsNotCutByItsPanel()
    {
        QStringList compare = {QStringLiteral("ars"), QStringLiteral("sulph"), QStringLiteral("nux-v")};
        auto form = newForm();
        form->OpenComparison(QStringLiteral("calc"), &compare);
        form->SelectBook(0);
        form->show();
        // Sizes and geometry are only real once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Checked at a roomy size and again at the window's minimum size.
        for (const QSize size : {QSize(1100, 760), form->minimumSize()}) {
            form->resize(size);
            // The short wait lets the layout handle the resize before the widths are read.
            QTest::qWait(50);
            QWidget *panel = form->PanelListBoxPrepsBtn;
            QVERIFY(panel->isVisible());
            // The list is as wide as its parent, so the panel lies below or above it, not beside
            // it.
            QCOMPARE(form->ListBoxPreps->width(), form->ListBoxPreps->parentWidget()->width());
            const QList<QWidget *> commands{form->RadioAll, form->RadioChosen, form->BDelete};
            for (QWidget *w : commands)
                QVERIFY2(panel->rect().contains(w->geometry()) && w->width() >= w->minimumSizeHint().width(),
                         qPrintable(w->objectName()));
        }
        // Opened for one remedy, without a list to compare: no panel.
        form->OpenComparison(QStringLiteral("calc"), nullptr);
        form->SelectBook(0);
        QVERIFY(form->PanelListBoxPrepsBtn->isHidden());
        // Without a list, the window opens in "все".
        QVERIFY(form->RadioAll->isChecked());
    }

    void elevenPanelLimit()
    {
        auto form = newForm();
        form->OpenComparison(QStringLiteral("calc"), nullptr);
        form->SelectBook(1);
        // The base in row 0 and REMEDY 1 to REMEDY 11 in rows 1 to 11.
        QCOMPARE(form->ListBoxPreps->count(), 12);
        RecordingSink sink;
        for (int row = 1; row <= 10; ++row)
            form->ListBoxPreps->item(row)->setCheckState(Qt::Checked);
        // Ten ticks bring the panels to eleven, the limit, without any message.
        QVERIFY(sink.entries.isEmpty());
        // The base panel plus the ten ticked rows.
        QCOMPARE(form->VisiblePanelCount(), 11);
        // A twelfth panel is refused with the message, and the tick is undone.
        form->ListBoxPreps->item(11)->setCheckState(Qt::Checked);
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("Кол-во препаратов для сравнения ограничено 11")});
        QCOMPARE(form->ListBoxPreps->item(11)->checkState(), Qt::Unchecked);
        QCOMPARE(form->VisiblePanelCount(), 11);

        // Closing panel 10 unticks the entry it shows.
        QCOMPARE(form->PanelCaptionOf(10)->text(), QStringLiteral("10. REMEDY 9"));
        form->ClosePanel(10);
        QCOMPARE(form->ListBoxPreps->item(9)->checkState(), Qt::Unchecked);
        QCOMPARE(form->VisiblePanelCount(), 10);
        // The panels after the closed one move down, so REMEDY 10 is now panel 10.
        QCOMPARE(form->PanelCaptionOf(10)->text(), QStringLiteral("10. REMEDY 10"));
    }

    void tickedNamesAcrossSwitch()
    {
        QStringList compare = {QStringLiteral("ars"), QStringLiteral("phos"), QStringLiteral("sep"),
                               QStringLiteral("lyc"), QStringLiteral("puls"), QStringLiteral("sil"),
                               QStringLiteral("nux-v")};
        auto form = newForm();
        form->OpenComparison(QStringLiteral("calc"), &compare);
        form->SelectBook(0);
        // Seven remedies match, but only five get panels: ARSENICUM ALBUM, NUX VOMICA, PULSATILLA,
        // LYCOPODIUM CLAV. and SEPIA, in book order. Silicea and phosphorus follow later in the
        // book.
        QCOMPARE(form->Model().PanelItems().size(), 5);
        // In "все" tick one remedy of the list beyond the first five, and one outside it.
        form->SetShowAll(true);
        // In "все" all twelve entries of book 0 are listed.
        QCOMPARE(form->ListBoxPreps->count(), 12);
        QStringList ticked;
        for (const TItem &i : form->Model().Items)
            if (i.Ticked)
                ticked << i.Name;
        // The switch keeps the five ticks made in "избранные".
        QCOMPARE(ticked.size(), 5);
        for (int row = 0; row < form->ListBoxPreps->count(); ++row) {
            const QString name = form->ListBoxPreps->item(row)->text();
            if (name == u"PHOSPHORUS" || name == u"SULPHUR")
                form->ListBoxPreps->item(row)->setCheckState(Qt::Checked);
            if (name == u"ARSENICUM ALBUM")
                form->ListBoxPreps->item(row)->setCheckState(Qt::Unchecked);
        }
        // Out to "избранные" and back to "все" again.
        form->SetShowAll(false);
        form->SetShowAll(true);
        QStringList after;
        for (const TItem &i : form->Model().Items)
            if (i.Ticked)
                after << i.Name;
        // Entries listed both times keep their ticks (phosphorus is not among
        // the first five of the list); one that only "все" lists loses it.
        QVERIFY(after.contains(QStringLiteral("PHOSPHORUS")));
        QVERIFY(!after.contains(QStringLiteral("ARSENICUM ALBUM")));
        QVERIFY(!after.contains(QStringLiteral("SULPHUR")));
        // NUX VOMICA, PULSATILLA, LYCOPODIUM CLAV., SEPIA and PHOSPHORUS.
        QCOMPARE(after.size(), 5);
        // A new book starts afresh.
        form->SelectBook(1);
        // Selecting another book empties the kept ticks.
        QVERIFY(form->Model().TickedNames.isEmpty());
    }

    void subSectionScrollsEveryView()
    {
        auto form = newForm();
        form->OpenComparison(QStringLiteral("calc"), nullptr);
        form->SelectBook(0);
        // Compare with "Arsenicum album" (Психика, Кожа) and "SULPHUR" (Голова).
        for (int row = 0; row < form->ListBoxPreps->count(); ++row) {
            const QString name = form->ListBoxPreps->item(row)->text();
            if (name == u"ARSENICUM ALBUM" || name == u"SULPHUR")
                form->ListBoxPreps->item(row)->setCheckState(Qt::Checked);
        }
        // The base panel and the two ticked entries.
        QCOMPARE(form->VisiblePanelCount(), 3);
        QCOMPARE(form->ListBoxSections->item(1)->text(), QStringLiteral("Голова"));
        // Choosing a sub-section selects its heading in every view whose article has it, and
        // selects nothing in the others.
        form->ListBoxSections->setCurrentRow(1);
        QCOMPARE(selectionOf(form->View(1)), QStringLiteral("Голова"));
        QCOMPARE(selectionOf(form->View(2)), QString());  // arsenicum has no such section
        QCOMPARE(selectionOf(form->View(3)), QStringLiteral("Голова"));
        form->ListBoxSections->setCurrentRow(0);
        QCOMPARE(selectionOf(form->View(1)), QStringLiteral("Психика"));
        QCOMPARE(selectionOf(form->View(2)), QStringLiteral("Психика"));
        QCOMPARE(selectionOf(form->View(3)), QString());
        // A new comparison panel takes the sub-section chosen.
        for (int row = 0; row < form->ListBoxPreps->count(); ++row)
            if (form->ListBoxPreps->item(row)->text() == u"NUX VOMICA")
                form->ListBoxPreps->item(row)->setCheckState(Qt::Checked);
        // Nux vomica's new panel 4 opens with the chosen Психика already selected.
        QCOMPARE(selectionOf(form->View(4)), QStringLiteral("Психика"));
    }

    void searchAndDelete()
    {
        auto form = newForm();
        form->OpenComparison(QStringLiteral("calc"), nullptr);
        form->SelectBook(0);
        form->EPreparationFind->setText(QStringLiteral("SUL"));
        // SULPHURICUM ACIDUM comes before SULPHUR in book order, so it is the first entry starting
        // with SUL, and its article is shown.
        QCOMPARE(form->ListBoxPreps->currentItem()->text(), QStringLiteral("SULPHURICUM ACIDUM"));
        QVERIFY(form->View(1)->toPlainText().contains(QStringLiteral("SULPHURICUM ACIDUM")));
        // Enter in the field goes on to the next entry; it never deletes one.
        QTest::keyClick(form->EPreparationFind, Qt::Key_Return);
        QCOMPARE(form->ListBoxPreps->currentItem()->text(), QStringLiteral("SULPHUR"));
        // Enter only moved the selection; all twelve entries remain.
        QCOMPARE(form->ListBoxPreps->count(), 12);
        RecordingSink sink;
        form->ListBoxPreps->setCurrentRow(0);
        // Row 0 is the base's article, so deleting it is refused with a message.
        form->BDeleteClick();
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("Препарат закреплен как базовый, его нельзя удалить.")});
        QCOMPARE(form->ListBoxPreps->count(), 12);
        form->ListBoxPreps->setCurrentRow(1);
        form->BDeleteClick();
        // Row 1 goes from both the list and the model.
        QCOMPARE(form->ListBoxPreps->count(), 11);
        QCOMPARE(form->Model().ItemCount(), 11);
    }

    void timeTableMarksBaseRemedy()
    {
        auto form = newForm();
        form->OpenComparison(QStringLiteral("calc"), nullptr);
        form->SelectBook(8);
        // A table book gets no command panel.
        QVERIFY(form->PanelListBoxPrepsBtn->isHidden());
        QTextDocument *doc = form->View(1)->document();
        // " Calc." is marked, not the " Calc-p." before it.
        const QTextCursor found = doc->find(QStringLiteral(" Calc."));
        QVERIFY(!found.isNull());
        QTextCursor at(doc);
        // charFormat gives the format of the character before the cursor, so position +2 reads the
        // C after the blank.
        at.setPosition(found.selectionStart() + 2);
        QCOMPARE(at.charFormat().foreground().color(), QColor(Qt::red));
        const QTextCursor other = doc->find(QStringLiteral(" Calc-p."));
        at.setPosition(other.selectionStart() + 2);
        // Calc-p. also starts with "Calc", yet its letters keep their plain colour.
        QVERIFY(at.charFormat().foreground().color() != QColor(Qt::red));
    }

    // ---- the remedy-selection dialog

    void prepSplit_data()
    {
        // The memo's text is split into names; each row gives the text and the names expected.
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("blanks") << QStringLiteral("calc  ars ") << QStringList{QStringLiteral("calc"), QStringLiteral("ars")};
        QTest::newRow("lines") << QStringLiteral("calc\nars\r\nsulph\rnux-v")
                               << QStringList{QStringLiteral("calc"), QStringLiteral("ars"), QStringLiteral("sulph"),
                                              QStringLiteral("nux-v")};
        // Names are lower-cased; blanks, the three line endings, commas, semicolons and tabs all
        // separate. A run of separators, as in ",," or ";\t", yields no empty name.
        QTest::newRow("commas") << QStringLiteral("Calc,Ars;\tSULPH,,") << QStringList{QStringLiteral("calc"), QStringLiteral("ars"), QStringLiteral("sulph")};
        // Nothing but separators gives no names at all.
        QTest::newRow("empty") << QStringLiteral(" ,\n; ") << QStringList();
    }

    void prepSplit()
    {
        QFETCH(QString, memo);
        QFETCH(QStringList, expected);
        QCOMPARE(PrepSelection::Names(PrepSelection::SplitNames(memo)), expected);
    }

    void prepDialogChecks()
    {
        const QStringList all = {QStringLiteral("sulph"), QStringLiteral("ars"), QStringLiteral("ars-i"),
                                 QStringLiteral("calc")};
        // The dialog knows only these four abbreviations; any other name is an error.
        TFormPrepSelect dialog(all);
        RecordingSink sink;
        dialog.SetRemedies({QStringLiteral("ars"), QStringLiteral("calc")});
        // Remedies without a base remedy are refused, with the caption and text checked below.
        QVERIFY(!dialog.BOKClick());
        QCOMPARE(sink.entries.value(0).caption, QStringLiteral("Проверка препаратов"));
        QCOMPARE(sink.entries.value(0).text, QStringLiteral("Основной препарат не выбран."));
        dialog.SetBaseRemedy(QStringLiteral("sulph"));
        // "Calc" passes despite its capital letter; "bel" is unknown.
        dialog.MemoPrep->setPlainText(QStringLiteral("ars, Calc\nbel sulph"));
        sink.clear();
        QVERIFY(!dialog.BOKClick());
        QCOMPARE(sink.texts(),
                 QStringList{QStringLiteral("Ошибка в названии препарата \"bel\". Препарат не найден в списке.")});
        // The unknown name is selected in the memo, so it can be corrected in place.
        QCOMPARE(dialog.MemoPrep->textCursor().selectedText(), QStringLiteral("bel"));
        dialog.MemoPrep->setPlainText(QStringLiteral("ars, Calc\nsulph"));
        QVERIFY(dialog.BOKClick());
        QCOMPARE(dialog.BaseRemedy(), QStringLiteral("sulph"));
        // Remedies come back lower-cased, in the order the memo gives them.
        QCOMPARE(dialog.Remedies(),
                 (QStringList{QStringLiteral("ars"), QStringLiteral("calc"), QStringLiteral("sulph")}));
    }

    void prepDialogListAndSearch()
    {
        TFormPrepSelect dialog({QStringLiteral("sulph"), QStringLiteral("ars-i"), QStringLiteral("ars"),
                                QStringLiteral("calc")});
        // The list is sorted, so "ars" comes first, though it was given third.
        QCOMPARE(dialog.ListPreparationAll->item(0)->text(), QStringLiteral("ars"));
        dialog.EPreparationFind->setText(QStringLiteral("ars-"));
        dialog.EPreparationFindChange();
        // "ars-" first matches "ars-i", in row 1 of the sorted list.
        QCOMPARE(dialog.ListPreparationAll->currentRow(), 1);
        QTest::keyClick(dialog.EPreparationFind, Qt::Key_Return);
        // Enter in the search field writes the current list name into the memo.
        QCOMPARE(dialog.MemoPrep->toPlainText(), QStringLiteral("ars-i"));
        dialog.MemoPrep->clear();
        dialog.EPreparationFind->setText(QStringLiteral("b"));
        dialog.EPreparationFindChange();
        // With no match for "b", no row is current.
        QCOMPARE(dialog.ListPreparationAll->currentRow(), -1);
        // A double click adds a name once; "ars" is not taken for "ars-i".
        dialog.MemoPrep->setPlainText(QStringLiteral("ars-i"));
        dialog.ListPreparationAllDblClick(0);
        // Row 0, "ars", is added on a line of its own, though "ars-i" already starts with it.
        QCOMPARE(dialog.MemoPrep->toPlainText(), QStringLiteral("ars-i\nars"));
        dialog.ListPreparationAllDblClick(1);
        QCOMPARE(dialog.MemoPrep->toPlainText(), QStringLiteral("ars-i\nars"));
        // Row 1, "ars-i", is already in the memo, so nothing is added; the existing name is
        // selected instead.
        QCOMPARE(dialog.MemoPrep->textCursor().selectedText(), QStringLiteral("ars-i"));
    }
};

QTEST_MAIN(TestCoupling)
#include "tst_coupling.moc"
