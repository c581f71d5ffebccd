// The analysis window: a demo visit analysed end to end (modalities, the
// grouped list, a complex with its cross, the repertory), saved into the
// visit's file, read back and analysed again; read-only and not-installed
// windows; leaving with and without saving.
// With SUITE_SCREENSHOT_DIR set, the pages are also saved as pictures.
#include "analysis/ui/analysislist.h"
#include "analysis/ui/formanalyse.h"
#include "analysis/ui/formanalysekrest.h"
#include "analysis/ui/panelnoinstall.h"
#include "analysis/ui/quesgridview.h"

#include "analysis/model/analysisdata.h"
#include "analysis/model/quesgrid.h"

#include "cardfile/model/cardstore.h"
#include "cardfile/model/categories.h"
#include "cardfile/model/receptiondata.h"
#include "cardfile/model/receptionfile.h"

#include "recordingsink.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The modality lists in "key=value" lines: m= for modalities, where "[ПОГОДА]" is a header row
// (row 0 of ListMod), mi= for miasms and up= for levels. The tests rely on ListMod row 1 being "от
// холода".
const QString kLists = u"m=[ПОГОДА]\r\nm=от холода-3\r\nm=от тепла-4\r\nm=в покое-6\r\n"
                       u"mi=псора\r\nmi=сикоз\r\nup=функциональный\r\nup=органный\r\n"_s;

// Saves a PNG of the whole top-level window only when the environment variable is set. Otherwise
// it does nothing.
void shoot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("SUITE_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->window()->grab().save(dir + u'/' + name + u".png"_s);
}

// The form must be active, not just shown, before the tests send it mouse and key events. A failed
// wait ends only this helper, not the caller.
void activate(QWidget *w)
{
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// The rows of a list as text: "+" ticked, "-" unticked, nothing for a header.
QStringList rowsOf(const TAnalysisList *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        // Headers and rows without a check box get no mark, so "-№ 1" marks a checkable group row
        // and a bare text marks a plain row.
        const QString mark = list->IsHeader(i) || !(list->item(i)->flags() & Qt::ItemIsUserCheckable) ? QString()
                             : list->IsChecked(i)                                                     ? u"+"_s
                                                                                                      : u"-"_s;
        out << mark + list->item(i)->text();
    }
    return out;
}

// Matches by prefix on non-head rows, so "Давящая боль" finds "Давящая боль в левом виске".
// Returns -1 when nothing matches.
int rowOf(const TQuesGrid *g, const QString &text)
{
    for (int r = 0; r < g->RowCount(); ++r)
        if (!g->IsHead(r) && g->Cell(TQuesGrid::ColText, r).startsWith(text))
            return r;
    return -1;
}

// Unlike rowOf, header items are matched too. Returns -1 when nothing matches.
int itemOf(const TAnalysisList *list, const QString &text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(text))
            return i;
    return -1;
}

// A left click at x on a row, scrolled into view first.
void clickRow(TAnalysisList *list, int row, int x = -1)
{
    // The row is made current and scrolled into view first, so its visual rect lies inside the
    // viewport. x counts from the row's left edge, and -1 clicks the centre.
    list->setCurrentRow(row);
    list->scrollToItem(list->item(row));
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(x < 0 ? r.center().x() : r.left() + x, r.center().y()));
}

TAnalysisFields fieldsOf(const TReceptionData &d)
{
    // Brace initialisation, so the order has to follow TAnalysisFields' members: QuesVester,
    // QuesPim, Analyse1, Analyse2, Analyse2Sk, Analyse3, AddedText.
    return {d.QuesVesterEntries, d.QuesPimEntries,  d.Analyse1Entries, d.Analyse2Entries,
            d.Analyse2SkItems,   d.Analyse3Entries, d.AddedText};
}

// Only the questioning text, Analyse2, Analyse2Sk and the notes go back into the reception. The
// other analysis fields keep what the reception already held.
void takeFields(TReceptionData &d, const TAnalysisFields &f, const TQuesGrid &ques)
{
    d.SetQuesFullText(ques.FieldText());
    d.Analyse2Entries = f.Analyse2;
    d.Analyse2SkItems = f.Analyse2Sk;
    d.AddedText = f.AddedText;
}

// What a page shows, to compare two openings.
struct Shown
{
    // Texts of the grouped list, the modality list and the complex list, plus the notes. The
    // defaulted == compares them all.
    QStringList grouped, mods, complex;
    QString notes;
    bool operator==(const Shown &) const = default;
};

Shown shown(TFormAnalyse &form)
{
    return {rowsOf(form.ListMRes1), rowsOf(form.ListMod), rowsOf(form.ListSK), form.MemoAdded->toPlainText()};
}

} // namespace

class TestFormAnalyse : public QObject
{
    Q_OBJECT

private slots:
    // A form built on empty data: five pages, each found by its caption label "PanelCaption1" to
    // "PanelCaption5". Printing is enabled, while page 1's repertory button is not.
    void pagesAndCommands()
    {
        TAnalysisData data;
        TFormAnalyse form(data);
        // FormAnalyse() returns the form constructed here.
        QCOMPARE(FormAnalyse(), &form);
        QCOMPARE(form.PageControl->count(), 5);
        const QStringList captions = {u"АНАЛИЗ №1  С ИСПОЛЬЗОВАНИЕМ МОДАЛЬНОСТЕЙ"_s,
                                      u"АНАЛИЗ №2  ПО МАТЕРИА МЕДИКА Т.ВЕСТЕРА"_s, u"АНАЛИЗ №3  ПО ТАБЛИЦЕ ПИМБРИДЖА"_s,
                                      u"Полный гомеопатический DS"_s, u"ПОМОЩЬ ПО АНАЛИЗУ"_s};
        for (int p = 0; p < 5; ++p) {
            auto *label = form.Pages[p]->findChild<QLabel *>(u"PanelCaption%1"_s.arg(p + 1));
            QVERIFY(label);
            QCOMPARE(label->text(), captions[p]);
        }
        QCOMPARE(form.ACT_SAVE->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(form.ACT_PRINT->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
        QVERIFY(form.ACT_PRINT->isEnabled());
        QVERIFY(!form.BRepertory4->isEnabled());
        QCOMPARE(form.ACT_SK_GROUPED->iconText(), u"Сгр"_s);
        QCOMPARE(form.ACT_SK_GROUPED->text(), u"Добавить из сгруппированных"_s);
    }

    // A demo visit: modalities on five symptoms, grouped, a complex with a
    // cross, two symptoms to the repertory; saved into the visit's file,
    // read back and analysed again: the same pages.
    void demoVisitAnalysedSavedAndAgain()
    {
        // Message boxes go to the sink, which records them and answers from its answers list.
        RecordingSink sink;
        QTemporaryDir dir;
        QProcess datatool;
        // Builds the demo data into a temporary folder, allowing the tool up to two minutes and
        // requiring exit code 0.
        datatool.start(QStringLiteral(SUITE_BIN_DIR "/datatool"), {u"build-demo"_s, dir.path()});
        QVERIFY(datatool.waitForFinished(120000) && datatool.exitCode() == 0);
        TAnalysisData data;
        data.LoadQuesLinks(dir.path());
        data.LoadAnalysisData(dir.path());
        QVERIFY(!data.NotInstalled);

        const QString folder = dir.filePath(u"Carts2"_s);
        CardList cards;
        // The demo card whose name starts with "Соколова" in the "Взрослые" category. Its first
        // visit is the one analysed.
        LoadCards(cards, u"Взрослые"_s, LoadCategories(dir.filePath(u"rubrica.cat"_s)), folder);
        TCartItem *card = nullptr;
        for (const auto &c : cards)
            if (c->Fio.startsWith(u"Соколова"_s))
                card = c.get();
        QVERIFY(card && card->Count() > 0);
        TReceptionItem &visit = *card->Receptions.front();

        TReceptionData rec;
        rec.Show(visit);
        TQuesGrid ques;
        ques.LoadField(rec.QuesFullText());
        TAnalysisFields fields = fieldsOf(rec);

        TFormAnalyse form(data);
        QList<TCheckedItem> sent;
        form.SetRepertoryCommand([&](const QList<TCheckedItem> &items) { sent = items; });
        // Mode 1 allows editing; the read-only test loads the same way with 2.
        form.LoadAnalysis(ques, fields, 1);
        activate(&form);
        TQuesGrid *g = form.Grid();

        // Modalities, a miasm and a level on five symptoms.
        const struct
        {
            const char *symptom;
            int kind;
            const char *item;
        } marks[] = {
            {"Безразличие", 1, "от утешения"},
            {"Давящая боль", 1, "перед менструацией"},
            {"Давящая боль", 1, "после сна"},
            {"Раздражительность", 1, "перед менструацией"},
            {"Тошнота при запахе", 1, "от волнения"},
            {"Зябкость", 1, "от холода"},
            {"Зябкость", 2, "псора"},
            {"Зябкость", 3, "функциональный"},
            {"Зябкость", 3, "органный"},
        };
        for (const auto &m : marks) {
            // A match must be above row 0, which is a head.
            const int row = rowOf(g, QString::fromUtf8(m.symptom));
            QVERIFY2(row > 0, m.symptom);
            QVERIFY(g->Select(row, TQuesGrid::ColText));
            const int item = itemOf(form.KindList(m.kind), QString::fromUtf8(m.item));
            QVERIFY2(item >= 0, m.item);
            // Clicks 6 pixels in from the item's left edge, with the symptom's grid row selected
            // first.
            clickRow(form.KindList(m.kind), item, 6);
        }
        // One level of lesion only: the second replaced the first.
        QVERIFY(g->Select(rowOf(g, u"Зябкость"_s), TQuesGrid::ColText));
        QCOMPARE(form.Analysis1().ReadModalities().Names(3), QStringList{u"органный"_s});
        QVERIFY(form.ListUP->IsChecked(itemOf(form.ListUP, u"органный"_s)));
        QVERIFY(!form.ListUP->IsChecked(itemOf(form.ListUP, u"функциональный"_s)));

        // Grouped by modality: "перед менструацией" holds the headache and the irritability.
        const QStringList grouped = rowsOf(form.ListMRes1);
        // Group headers carry their markup tags in the item text.
        const int pm = grouped.indexOf(u"<R>ПЕРЕД <R>МЕНСТРУАЦИЕЙ"_s);
        QVERIFY(pm >= 0);
        QCOMPARE(grouped.mid(pm + 1, 4), (QStringList{u"<B>Психика:руб 1"_s, u"+Раздражительность перед менструацией"_s,
                                                      u"<B>Голова:руб 1"_s, u"+Давящая боль в левом виске"_s}));
        // Only two go to the repertory: untick every other symptom, set a class and a mark.
        const int keepA = pm + 2, keepB = pm + 4;
        for (int i = 0; i < form.ListMRes1->count(); ++i)
            if (!form.ListMRes1->IsHeader(i) && i != keepA && i != keepB)
                form.GroupedClicked(i, 4);
        form.GroupedClicked(keepB, TAnalysisList::PictureA + 2);
        form.GroupedClicked(keepB, TAnalysisList::PictureA + 2);
        form.GroupedClicked(keepB, TAnalysisList::PictureB + 2);
        // Each click on a picture steps its value: two clicks on picture A give 2, one click on
        // picture B gives 1.
        QCOMPARE(form.ListMRes1->item(keepB)->data(TAnalysisList::PictureARole).toInt(), 2);
        QCOMPARE(form.ListMRes1->item(keepB)->data(TAnalysisList::PictureBRole).toInt(), 1);
        // A row further down, which the loop unticked.
        QVERIFY(!form.ListMRes1->IsChecked(pm + 6));

        // The complex of "перед менструацией": the headache from the grouped list, a cross.
        const int pmItem = itemOf(form.ListMod, u"перед менструацией"_s);
        clickRow(form.ListMod, pmItem);
        QVERIFY(form.ListSK->isEnabled());
        QCOMPARE(form.LabelSKModName->text(), u"перед менструацией"_s);
        // A new complex starts with the group "№ 1" and one empty row.
        QCOMPARE(rowsOf(form.ListSK), (QStringList{u"-№ 1"_s, u"-"_s}));
        form.ListMRes1->setCurrentRow(keepB);
        form.ListSK->setCurrentRow(0);
        // The grouped list's current row is inserted after the complex's current row 0, ahead of
        // the empty row.
        form.ComplexFromGrouped();
        QCOMPARE(rowsOf(form.ListSK), (QStringList{u"-№ 1"_s, u"-Давящая боль в левом виске"_s, u"-"_s}));
        form.ComplexClicked(1, TAnalysisList::PictureA + 2); // grade "ПАТ"
        form.ComplexClicked(0, 4);                           // the group is used
        // The cross window is modal and runs its own event loop. Queued before the click that
        // opens it, this lambda runs inside that loop, fills the window and saves.
        QTimer::singleShot(0, [] {
            auto *krest = qobject_cast<TFormAnalyseKrest *>(QApplication::activeModalWidget());
            QVERIFY(krest);
            QCOMPARE(krest->windowTitle(), u"Крест св. Андрея"_s);
            krest->ETop->setText(u"Головная боль"_s);
            krest->ELocalisation->setCurrentText(u"Голова"_s);
            krest->EModalities->setCurrentText(u"перед менструацией"_s);
            krest->EConcomitant->setPlainText(u"тошнота\nраздражительность"_s);
            shoot(krest, u"analysis-cross"_s);
            krest->BSave->click();
        });
        // A click near the right edge of the group row opens the cross window.
        form.ComplexClicked(0, form.ListSK->viewport()->width() - 10);
        QVERIFY(TSKCross::Decode(form.ShownComplex()->Rows[0].Cross).Modalities == u"перед менструацией"_s);
        form.MemoAdded->setPlainText(u"Sepia: психика и голова сходятся\n\nконтроль через месяц"_s);

        // To the repertory: the two ticked symptoms with their headers.
        form.BRepertory4->click();
        QStringList sentTexts;
        for (const TCheckedItem &i : sent)
            sentTexts << (i.Header ? u"#"_s : u""_s) + i.Text;
        QCOMPARE(sentTexts, (QStringList{u"#<R>ПЕРЕД <R>МЕНСТРУАЦИЕЙ"_s, u"#<B>Психика:руб 1"_s,
                                         u"Раздражительность перед менструацией"_s, u"#<B>Голова:руб 1"_s,
                                         u"Давящая боль в левом виске"_s}));

        form.ListMRes1->setCurrentRow(keepB);
        form.PageControl->setCurrentIndex(TFormAnalyse::PageAnalysis1);
        shoot(&form, u"analysis-page1-modalities"_s);
        // Miasm mode regroups the list by miasm, so only "Зябкость" shows, under "ПСОРА".
        form.RadioButtonMiazm->click();
        QCOMPARE(form.Analysis1().ActiveKind(), 2);
        QCOMPARE(rowsOf(form.ListMRes1),
                 (QStringList{u"<R>ПСОРА"_s, u"<B>Ощущения и жалобы вообще:"_s, u"+Зябкость, холодные стопы"_s}));
        // The lists are back in modality mode before the snapshot taken for comparison after
        // reloading.
        form.RadioButtonMod->click();
        for (int p = 1; p < 5; ++p) {
            form.PageControl->setCurrentIndex(p);
            shoot(&form, u"analysis-page%1"_s.arg(p + 1));
        }
        form.PageControl->setCurrentIndex(0);
        const Shown before = shown(form);

        // Saved into the visit, written to its file and read back.
        form.SaveAnalysis(ques, fields);
        takeFields(rec, fields, ques);
        rec.Store(visit);
        QVERIFY(visit.Analyse2.contains(u"перед менструацией"_s));
        QVERIFY(visit.Analyse2Sk.startsWith(u"перед менструацией/№ 1|1|0|Головная боль&Голова&"_s));
        // The typed blank line is gone: the two line breaks were stored as a single literal "\n".
        QCOMPARE(visit.AnalyseAdded, u"Sepia: психика и голова сходятся\\nконтроль через месяц"_s);
        // The visit is written to its file and read into a new card with the same file name, so
        // the second form sees only what was stored.
        QVERIFY(SaveReceptions(*card, folder));
        TCartItem again;
        again.FileName = card->FileName;
        QVERIFY(LoadReceptions(again, folder));
        TReceptionData rec2;
        rec2.Show(*again.Receptions.front());
        TQuesGrid ques2;
        ques2.LoadField(rec2.QuesFullText());
        TAnalysisFields fields2 = fieldsOf(rec2);
        form.hide();
        TFormAnalyse form2(data);
        form2.LoadAnalysis(ques2, fields2, 1);
        activate(&form2);
        // Both forms get the same modality, grouped row and grid row, so their lists can be
        // compared.
        clickRow(form2.ListMod, pmItem);
        form2.ListMRes1->setCurrentRow(keepB);
        QVERIFY(form2.Grid()->Select(rowOf(form2.Grid(), u"Зябкость"_s), TQuesGrid::ColText));
        QVERIFY(form.Grid()->Select(rowOf(form.Grid(), u"Зябкость"_s), TQuesGrid::ColText));
        form.ListMod->setCurrentRow(pmItem);
        QCOMPARE(shown(form2).grouped, shown(form).grouped);
        QCOMPARE(shown(form2).mods, shown(form).mods);
        // The complex is compared with the snapshot taken before saving.
        QCOMPARE(shown(form2).complex, before.complex);
        QCOMPARE(shown(form2).notes, u"Sepia: психика и голова сходятся\nконтроль через месяц"_s);
        // Saving again without a change gives the same fields.
        TAnalysisFields fields3 = fields2;
        form2.SaveAnalysis(ques2, fields3);
        QCOMPARE(fields3.Analyse2, fields2.Analyse2);
        QCOMPARE(fields3.Analyse2Sk, fields2.Analyse2Sk);
    }

    // Mode 2 is read-only. Analyse1 belongs to another page and must not be rewritten.
    void readOnlyChangesNothing()
    {
        RecordingSink sink;
        TAnalysisData data;
        data.Modalities.LoadText(kLists);
        TFormAnalyse form(data);
        TQuesGrid ques;
        ques.LoadField(u"Тревога\\nСтрах||Боль"_s);
        TAnalysisFields fields;
        fields.Analyse2 = {u"от холода|1|2|1//"_s};
        fields.Analyse2Sk = {u"псора/№ 1|1|0||+/Зуд|0|1||"_s};
        fields.Analyse1 = {u"0*1/1/2"_s}; // another page's: left alone
        form.LoadAnalysis(ques, fields, 2);
        activate(&form);
        // Every editing bar, button and radio button is hidden; the notes and the grid cannot be
        // edited.
        QVERIFY(!form.ACT_SAVE->isVisible());
        QVERIFY(!form.ToolBarQues0->isVisible());
        QVERIFY(!form.ToolBarSK->isVisible());
        QVERIFY(!form.PanelMRes1Btn->isVisible());
        QVERIFY(!form.RadioButtonMod->isVisible());
        QVERIFY(form.MemoAdded->isReadOnly());
        QVERIFY(form.StringGridQues0->IsReadOnly());

        const QStringList grouped = rowsOf(form.ListMRes1);
        QCOMPARE(grouped, (QStringList{u"<R>ОТ <R>ХОЛОДА"_s, u"<B>Психика:руб 1"_s, u"+Тревога"_s}));
        form.Grid()->Select(rowOf(form.Grid(), u"Тревога"_s));
        // Toggles, tick clicks, picture clicks and a right click are all attempted; none may
        // change the lists.
        form.ToggleItem(1, itemOf(form.ListMod, u"от тепла"_s));
        form.ToggleItem(1, itemOf(form.ListMod, u"от холода"_s));
        form.GroupedClicked(2, 4);
        form.GroupedClicked(2, TAnalysisList::PictureA + 1);
        form.GroupedRightClicked(2);
        QCOMPARE(rowsOf(form.ListMRes1), grouped);
        QVERIFY(form.ListMod->IsChecked(itemOf(form.ListMod, u"от холода"_s)));
        QVERIFY(!form.ListMod->IsChecked(itemOf(form.ListMod, u"от тепла"_s)));
        // The first miasm shows the stored complex for "псора".
        clickRow(form.ListMiazm, 0);
        QCOMPARE(rowsOf(form.ListSK), (QStringList{u"+№ 1"_s, u"-Зуд"_s}));
        form.ListSK->setCurrentRow(1);
        // Adding, deleting and grading rows in the complex leave its two rows and the row's grade
        // 1 as stored.
        form.ComplexAddRow();
        form.ComplexDelete();
        form.ComplexClicked(1, TAnalysisList::PictureA + 1);
        QCOMPARE(form.ShownComplex()->Rows.size(), 2);
        QCOMPARE(form.ShownComplex()->Rows[1].Grade, 1);
        QVERIFY(sink.entries.isEmpty());

        // Leaving asks nothing and gives nothing back.
        QTimer::singleShot(0, [&form] { form.ACT_EXIT->trigger(); });
        QVERIFY(!form.OpenAnalysis(ques, fields, 2));
        QVERIFY(sink.entries.isEmpty());
        QCOMPARE(fields.Analyse2, TDinArray{u"от холода|1|2|1//"_s});
    }

    void leavingAsksToSave()
    {
        RecordingSink sink;
        TAnalysisData data;
        data.Modalities.LoadText(kLists);
        TFormAnalyse form(data);
        TQuesGrid ques;
        ques.LoadField(u"Тревога"_s);
        TAnalysisFields fields;
        fields.Analyse3 = {u"-1?1|0|0"_s};
        // Each run reopens the same form on the same fields. The first answer goes to the save
        // question; the queued MB_No covers the second exit, which a cancel leaves necessary.
        const auto run = [&](MsgButton answer) {
            sink.answers = {answer, MB_No};
            QTimer::singleShot(0, [&form] {
                form.Grid()->Select(1);
                // Ticks item 1 of the modalities ("от холода", since row 0 is the header), so
                // there is a change to ask about.
                form.ToggleItem(1, 1);
                form.ACT_EXIT->trigger(); // the answer; a cancel stays, so leave after it
                if (form.isVisible())
                    form.ACT_EXIT->trigger();
            });
            return form.OpenAnalysis(ques, fields, 1);
        };
        QVERIFY(!run(MB_No));
        QCOMPARE(sink.texts().value(0), u"Сохранить изменения?"_s);
        QVERIFY(fields.Analyse2.isEmpty());
        QVERIFY(!run(MB_Cancel)); // stayed, then left without saving
        QVERIFY(fields.Analyse2.isEmpty());
        // Only "Да" returns true and writes Analyse2. Analyse3, which was not touched, stays as
        // loaded.
        QVERIFY(run(MB_Yes));
        QCOMPARE(fields.Analyse2, TDinArray{u"от холода//"_s});
        QCOMPARE(fields.Analyse3, TDinArray{u"-1?1|0|0"_s});
    }

    void notInstalledKeepsTheAnalysisFields()
    {
        RecordingSink sink;
        TAnalysisData data;
        TFormAnalyse form(data);
        // The not-installed state is set after the form exists, and the form still shows it.
        data.ShowNotInstalled();
        TQuesGrid ques;
        ques.LoadField(u"Тревога"_s);
        // The visit's grid carries the modality records with its rows.
        ques.SetSymptomColumn(TQuesGrid::ColCode, {u"от холода//"_s});
        TAnalysisFields fields;
        fields.Analyse2 = {u"от холода//"_s};
        fields.Analyse2Sk = {u"псора/№ 1|1|0||+"_s};
        fields.AddedText = u"старое"_s;
        form.LoadAnalysis(ques, fields, 1);
        activate(&form);
        QVERIFY(form.PanelNoInstall->isVisible());
        QVERIFY(!form.PanelModalities->isVisible());
        QVERIFY(form.StringGridQues0->isVisible());
        form.PageControl->setCurrentIndex(TFormAnalyse::PageAnalysis3);
        QVERIFY(form.PanelNoInstall->isVisible());
        // One panel serves every page: switching pages moves it under the current page.
        QCOMPARE(form.PanelNoInstall->parentWidget(), form.Pages[TFormAnalyse::PageAnalysis3]);
        form.PageControl->setCurrentIndex(TFormAnalyse::PageNotes);
        form.MemoAdded->setPlainText(u"новое"_s);
        form.Grid()->SetEditedText(1, TQuesGrid::ColText, u"Тревога днем"_s);
        // The notes and the grid edit are saved, while the analysis records come back exactly as
        // loaded.
        form.SaveAnalysis(ques, fields);
        QCOMPARE(fields.AddedText, u"новое"_s);
        QCOMPARE(ques.Cell(TQuesGrid::ColText, 1), u"Тревога днем"_s);
        QCOMPARE(fields.Analyse2, TDinArray{u"от холода//"_s});
        QCOMPARE(fields.Analyse2Sk, TDinArray{u"псора/№ 1|1|0||+"_s});
        // The window cannot show the records, so it leaves them as they came.
        QCOMPARE(ques.SymptomColumn(TQuesGrid::ColCode).value(0), u"от холода//"_s);
    }

    // What is not edited is written back as it was read; typed notes never
    // turn a "\n" of their own into a line break.
    void untouchedFieldsWrittenAsRead_data()
    {
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("typed"); // null: the notes are not edited
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("reread");
        // The stored notes use literal "\n" for breaks. Read back, an empty line survives and a
        // trailing break is not shown. Typed "C:\new", a real break and "папка \\n" lose their
        // backslashes, and the break is stored as "\n": "C:new\nпапка n".
        QTest::newRow("untouched, an empty line") << u"a\\n\\nb"_s << QString() << u"a\\n\\nb"_s << u"a\n\nb"_s;
        QTest::newRow("untouched, a trailing break") << u"a\\n"_s << QString() << u"a\\n"_s << u"a"_s;
        QTest::newRow("typed backslash n") << QString() << u"C:\\new\nпапка \\\\n"_s << u"C:new\\nпапка n"_s
                                           << u"C:new\nпапка n"_s;
    }
    void untouchedFieldsWrittenAsRead()
    {
        QFETCH(QString, added);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QString, reread);
        RecordingSink sink;
        TAnalysisData data;
        data.Modalities.LoadText(kLists);
        data.Links.LoadText(u"aVesterQuesPartsSinc=[1]Общее||\r\n"_s);
        TFormAnalyse form(data);
        TQuesGrid ques;
        // Slashes in the visit's questioning text must survive a load and save unchanged; '|'
        // follows the first section.
        ques.LoadField(u"боль/хуже ночью/утром"_s);
        const QString quesBefore = ques.FieldText();
        TAnalysisFields fields;
        fields.QuesVester = {u"жар/к вечеру/днем\r\nозноб"_s};
        fields.AddedText = added;
        form.LoadAnalysis(ques, fields, 1);
        if (!typed.isNull())
            form.MemoAdded->setPlainText(typed);
        form.SaveAnalysis(ques, fields);
        QCOMPARE(fields.AddedText, written);
        QCOMPARE(fields.QuesVester, TDinArray{u"жар/к вечеру/днем\r\nозноб"_s});
        QCOMPARE(ques.FieldText(), quesBefore);
        QVERIFY(quesBefore.startsWith(u"боль/хуже ночью/утром|"_s));
        // Reloading shows how the written notes are read back into the memo.
        form.LoadAnalysis(ques, fields, 1);
        QCOMPARE(form.MemoAdded->toPlainText(), reread);
    }

    // The command bars of pages 2 and 3 show every command, also in the
    // smallest window (none hidden behind the bar's extension button).
    void extendedGridBarsShowEveryCommand()
    {
        RecordingSink sink;
        TAnalysisData data;
        data.Modalities.LoadText(kLists);
        TFormAnalyse form(data);
        TQuesGrid ques;
        TAnalysisFields fields;
        form.LoadAnalysis(ques, fields, 1);
        activate(&form);
        // The current size and the smallest allowed size. At each, every action of both bars must
        // have a visible widget.
        for (const QSize size : {form.size(), form.minimumSizeHint().expandedTo(form.minimumSize())}) {
            form.resize(size);
            for (const int page : {int(TFormAnalyse::PageAnalysis2), int(TFormAnalyse::PageAnalysis3)}) {
                form.PageControl->setCurrentIndex(page);
                QCoreApplication::processEvents();
                QToolBar *bar = page == TFormAnalyse::PageAnalysis2 ? form.ToolBarQues101 : form.ToolBarQues201;
                for (QAction *a : bar->actions()) {
                    QWidget *w = bar->widgetForAction(a);
                    QVERIFY2(w && w->isVisible(), qPrintable(a->text()));
                }
                shoot(&form, u"analysis-page%1-bar"_s.arg(page + 1));
            }
        }
    }

    // The window opens with the visit's current questioning row whole in view.
    void currentRowInViewOnOpening()
    {
        RecordingSink sink;
        TAnalysisData data;
        data.Modalities.LoadText(kLists);
        TFormAnalyse form(data);
        TQuesGrid ques;
        TDinArray sections;
        // 34 sections of six long symptoms each, so the grid is far taller than its viewport.
        for (int s = 0; s < 34; ++s) {
            QStringList lines;
            for (int i = 0; i < 6; ++i)
                lines << u"Симптом %1 раздела %2, длинный, чтобы в узкой колонке занять несколько строк"_s.arg(i).arg(s);
            sections << lines.join(u"\r\n"_s);
        }
        ques.SectionsToGrid(sections);
        // A row near the end, which the form can show only by scrolling.
        const int current = ques.RowCount() - 10;
        QVERIFY(ques.Select(current));
        TAnalysisFields fields;
        form.LoadAnalysis(ques, fields, 1);
        activate(&form);
        QCOMPARE(form.Grid()->Row(), current);
        const QRect cell = form.StringGridQues0->CellRect(current, TQuesGrid::ColText);
        QVERIFY2(form.StringGridQues0->viewport()->rect().contains(cell),
                 qPrintable(u"%1,%2 %3x%4 in %5"_s.arg(cell.x()).arg(cell.y()).arg(cell.width()).arg(cell.height())
                                .arg(form.StringGridQues0->viewport()->height())));
    }

    // A double click on a result row (also on its grade picture) goes to
    // the symptom in " Симптомы" of the remedy already shown.
    void doubleClickGoesToTheSymptom_data()
    {
        QTest::addColumn<int>("x"); // -1: the text
        QTest::newRow("text") << -1;
        // An offset of 4 pixels past the start of picture A.
        QTest::newRow("grade picture") << TAnalysisList::PictureA + 4;
    }
    void doubleClickGoesToTheSymptom()
    {
        QFETCH(int, x);
        RecordingSink sink;
        TAnalysisData data;
        data.Modalities.LoadText(kLists);
        data.Materia.LoadText(u"B10Arnica\r\nB11ПСИХИКА\r\nN01Бессонница\r\nB01Ушибленность\r\nB10Belladonna\r\n"
                              u"B01Внезапность\r\n"_s);
        TFormAnalyse form(data);
        TQuesGrid ques;
        TAnalysisFields fields;
        fields.Analyse1 = {u"0*2/1/0"_s};
        form.LoadAnalysis(ques, fields, 1);
        activate(&form);
        form.PageControl->setCurrentIndex(TFormAnalyse::PageAnalysis2);
        TAnalysisList *bold = form.ListRes[0];
        QCOMPARE(rowsOf(bold), (QStringList{u"ПСИХИКА"_s, u"+Ушибленность"_s}));
        form.List2->setCurrentRow(0);
        const QRect r = bold->visualItemRect(bold->item(1));
        QTest::mouseDClick(bold->viewport(), Qt::LeftButton, {},
                           QPoint(x < 0 ? r.center().x() : r.left() + x, r.center().y()));
        // The shown remedy stays current. Its symptom list is opened (3 rows) with the clicked
        // symptom current, and the result row keeps its tick.
        QCOMPARE(form.List1->currentRow(), 0);
        QCOMPARE(form.List2->count(), 3);
        QCOMPARE(form.List2->currentRow(), 2);
        QCOMPARE(rowsOf(form.ListRes[0]).value(1), u"+Ушибленность"_s);
    }

    // Opening page 3 of a visit without a chosen function, walking it with
    // the keyboard and saving changes nothing; only the user's own choice
    // asks, and Enter on that question keeps the grid.
    void functionChangesOnlyOnTheUsersChoice()
    {
        RecordingSink sink;
        TAnalysisData data;
        data.Modalities.LoadText(kLists);
        data.Links.LoadText(u"aPimQuesParts1Sinc=[1]Сон||\r\naPimQuesParts2Sinc=[1]Дыхание||\r\n"_s);
        // Each "Title: description" line becomes an item whose text is the title, with the
        // description under DescriptionRole.
        data.Functions.LoadText(u"Пищеварительная: желудок\r\nКожная: кожа\r\n"_s);
        TFormAnalyse form(data);
        TQuesGrid ques;
        TAnalysisFields fields;
        fields.QuesPim = {u"Кашель ночью\r\nОдышка"_s};
        // The stored record leaves the function unchosen (CurrentFunction is -1).
        fields.Analyse3 = {u"-1?1|2|0"_s, u"0|0|0"_s};
        const TAnalysisFields stored = fields;
        form.LoadAnalysis(ques, fields, 1);
        activate(&form);
        form.PageControl->setCurrentIndex(TFormAnalyse::PageAnalysis3);
        // Each function: its title (bold) on a line of its own, the description below.
        QCOMPARE(form.ListPim->item(1)->text(), u"Кожная"_s);
        QCOMPARE(form.ListPim->item(1)->data(TAnalysisList::DescriptionRole).toString(), u"кожа"_s);
        QVERIFY(form.ListPim->visualItemRect(form.ListPim->item(1)).height()
                >= 2 * QFontMetrics(form.ListPim->font()).height());
        shoot(&form, u"analysis-page3-functions"_s);
        form.ListPim->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // Moving through the list and pressing Enter must neither ask nor choose a function.
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Return, Qt::Key_Home, Qt::Key_End})
            QTest::keyClick(form.ListPim, key);
        QVERIFY2(sink.entries.isEmpty(), qPrintable(sink.texts().join(u'\n')));
        QCOMPARE(form.Analysis3().CurrentFunction(), -1);
        form.SaveAnalysis(ques, fields);
        QCOMPARE(fields.QuesPim, stored.QuesPim);
        QCOMPARE(fields.Analyse3, stored.Analyse3);

        // A click asks, "Нет" the default: Enter keeps everything.
        clickRow(form.ListPim, 1);
        QCOMPARE(sink.entries.size(), 1);
        QCOMPARE(sink.entries.first().defaultButton, MB_No);
        QCOMPARE(form.Analysis3().CurrentFunction(), -1);
        QCOMPARE(form.ListPim->currentRow(), -1);
        // "Да" changes the function; keys on the list then choose as well.
        sink.answers = {MB_Yes};
        clickRow(form.ListPim, 1);
        QCOMPARE(form.Analysis3().CurrentFunction(), 1);
        sink.clear();
        sink.answers = {MB_Yes};
        form.ListPim->setFocus();
        // Once a function is chosen, a key press asks too, and "Да" moves to the row above.
        QTest::keyClick(form.ListPim, Qt::Key_Up);
        QCOMPARE(sink.entries.size(), 1);
        QCOMPARE(form.Analysis3().CurrentFunction(), 0);
    }

    void complexCommandsWarn()
    {
        RecordingSink sink;
        TAnalysisData data;
        data.Modalities.LoadText(kLists);
        TFormAnalyse form(data);
        TQuesGrid ques;
        TAnalysisFields fields;
        form.LoadAnalysis(ques, fields, 1);
        activate(&form);
        // A header shows no complex.
        clickRow(form.ListMod, 0);
        QVERIFY(!form.ListSK->isEnabled());
        QVERIFY(form.LabelSKModName->text().isEmpty());
        clickRow(form.ListMod, 1);
        QVERIFY(form.ListSK->isEnabled());
        // With no grouped row selected, nothing can be added and the user is told so.
        form.ComplexFromGrouped();
        QCOMPARE(sink.texts(), QStringList{u"Выделите симптом, который нужно добавить."_s});
        sink.clear();
        sink.answers = {MB_Ok};
        form.ListSK->setCurrentRow(0);
        // Deleting the group row asks first; the queued MB_Ok empties the complex. A row then
        // needs a group, hence the second warning.
        form.ComplexDelete();
        QVERIFY(form.ShownComplex()->Rows.isEmpty());
        form.ComplexAddRow();
        QCOMPARE(sink.texts(), (QStringList{u"Удалить всю группу?"_s, u"Необходимо создать раздел."_s}));
        form.ComplexAddGroup();
        form.ComplexAddRow();
        QCOMPARE(rowsOf(form.ListSK), (QStringList{u"-№ 1"_s, u"-"_s}));
        QCOMPARE(form.ListSK->currentRow(), 1);
        // In-place editing cleans the text.
        form.ComplexEdit();
        auto *editor = form.ListSK->viewport()->findChild<QPlainTextEdit *>();
        QVERIFY(editor && editor->isVisible());
        editor->setPlainText(u"Озноб; к вечеру"_s);
        // Return commits the edit, and the text is cleaned: the ';' is dropped.
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(rowsOf(form.ListSK).value(1), u"-Озноб к вечеру"_s);
    }
};

// A full QApplication main, since these tests show windows.
QTEST_MAIN(TestFormAnalyse)
#include "tst_formanalyse.moc"
