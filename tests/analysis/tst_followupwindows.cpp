// Analyses 2 and 3 on the demo data, and one prescription followed through
// the visit window: the primary reaction on the following visit, the diary
// and the control, whose results land in the right visits.
// With SUITE_SCREENSHOT_DIR set, the windows are also saved as pictures.
#include "analysis/ui/analysislist.h"
#include "analysis/ui/formanalyse.h"
#include "analysis/ui/formanalyse1do.h"
#include "analysis/ui/formanalysectrl.h"
#include "analysis/ui/formanalysedaily.h"
#include "analysis/ui/quesgridview.h"

#include "analysis/model/analysisdata.h"
#include "analysis/model/fixedsections.h"
#include "analysis/model/quesgrid.h"

#include "cardfile/model/receptionitem.h"
#include "cardfile/ui/formreception.h"

#include "recordingsink.h"

#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

void shoot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("SUITE_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->window()->grab().save(dir + u'/' + name + u".png"_s);
}

QStringList rowsOf(const TAnalysisList *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << (list->IsHeader(i) ? u"#"_s : list->IsChecked(i) ? u"+"_s : u"-"_s) + list->item(i)->text();
    return out;
}

QStringList treeOf(const QTreeWidget *t)
{
    QStringList out;
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        out << t->topLevelItem(i)->text(1) + u'|' + t->topLevelItem(i)->text(2);
    return out;
}

// The stored form of a state-mode field with texts in some fixed sections.
QString field(const QMap<int, QString> &sections)
{
    TDinArray s(FixedSections::Count);
    for (auto it = sections.begin(); it != sections.end(); ++it)
        s[it.key()] = it.value();
    return TQuesGrid::EncodeField(s);
}

int firstSymptomOf(const TQuesGrid *g, int section)
{
    return g->HeadRow(section) + 1;
}

} // namespace

class TestFollowUpWindows : public QObject
{
    Q_OBJECT

private slots:
    // The follow-up grids' boxes: the text beside a code box keeps the row's
    // pen and font, a selected row's text stays in the highlight's text
    // colour after a state box, and the tooltip over a state box names it.
    void boxesDrawnBesideTheText_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("code") << int(TQuesGridView::BoxCode);
        QTest::newRow("state") << int(TQuesGridView::BoxState);
    }
    void boxesDrawnBesideTheText()
    {
        QFETCH(int, mode);
        TQuesGrid grid;
        const QString text = u"ЖЖЖЖЖЖЖЖЖЖЖЖ ЖЖЖЖЖЖЖЖЖЖЖЖ"_s;
        grid.SectionsToGrid({text + u"/Исчез/\r\n"_s + text + u"/Появился/"_s}, true);
        grid.SetCell(TQuesGrid::ColCode, 1, mode == TQuesGridView::BoxCode ? u"Lп"_s : u"Исчез"_s);
        grid.SetCell(TQuesGrid::ColCode, 2, mode == TQuesGridView::BoxCode ? u"Sf"_s : u"Появился"_s);
        TQuesGridView view;
        view.SetGrid(&grid);
        view.SetBoxMode(TQuesGridView::BoxMode(mode));
        view.resize(420, 200);
        view.show();
        grid.Select(2);
        const QImage shot = view.viewport()->grab().toImage();
        const QPalette pal = view.palette();
        // Counts the pixels of a row's text part (the box left out) near a colour.
        const auto count = [&](int row, const QColor &c) {
            const QRect cell = view.CellRect(row, TQuesGrid::ColText).adjusted(2, 2, -TQuesGridView::BoxSize - 2, -2);
            int n = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    const QColor p = shot.pixelColor(x, y);
                    n += qAbs(p.red() - c.red()) + qAbs(p.green() - c.green()) + qAbs(p.blue() - c.blue()) < 60;
                }
            return n;
        };
        const QColor ink = pal.color(QPalette::Text);
        QVERIFY(count(1, ink) > 20);
        QCOMPARE(count(1, Qt::red), 0);
        // The selected row: its text in the highlight's text colour, none in black.
        QVERIFY(count(2, pal.color(QPalette::HighlightedText)) > 20);
        QCOMPARE(count(2, Qt::black), 0);
        shoot(&view, u"followup-grid-boxes-"_s + QString::number(mode));

        // The tooltip over the box names the state; over the text, the text.
        const QRect cell = view.CellRect(1, TQuesGrid::ColText);
        const QPoint overBox(cell.right() - 4, cell.top() + 4);
        QCOMPARE(view.HintAt(QPoint(cell.left() + 4, cell.top() + 4)), text);
        QCOMPARE(view.HintAt(overBox), mode == TQuesGridView::BoxState ? u"Исчез"_s : text);
        grid.SetCell(TQuesGrid::ColCode, 1, QString());
        QCOMPARE(view.HintAt(overBox), mode == TQuesGridView::BoxState ? u"Не определено"_s : text);
    }

    // The control lists show their days column's caption whole.
    void controlDaysColumnReadsWhole()
    {
        TAnalysisData data;
        TFormAnalyseCtrl ctrl(data);
        ctrl.show();
        for (QTreeWidget *list : {ctrl.ListCtrl1, ctrl.ListCtrl3, ctrl.ListCtrl4}) {
            for (int page = 0; page < ctrl.PageControl->count(); ++page)
                if (ctrl.PageControl->widget(page)->isAncestorOf(list))
                    ctrl.PageControl->setCurrentIndex(page);
            QCoreApplication::processEvents();
            QHeaderView *h = list->header();
            const QString caption = list->headerItem()->text(2);
            QVERIFY(caption.contains(u"Появление через N дней"_s));
            QVERIFY2(h->sectionSize(2) >= h->fontMetrics().horizontalAdvance(caption),
                     qPrintable(u"%1 < %2"_s.arg(h->sectionSize(2)).arg(h->fontMetrics().horizontalAdvance(caption))));
            QVERIFY(h->sectionSize(1) > 100);
        }
        shoot(&ctrl, u"followup-control1-columns"_s);
    }

    void analyses2And3OnTheDemo()
    {
        RecordingSink sink;
        QTemporaryDir dir;
        QProcess datatool;
        datatool.start(QStringLiteral(SUITE_BIN_DIR "/datatool"), {u"build-demo"_s, dir.path()});
        QVERIFY(datatool.waitForFinished(120000) && datatool.exitCode() == 0);
        TAnalysisData data;
        data.LoadQuesLinks(dir.path());
        data.LoadAnalysisData(dir.path());
        QVERIFY(!data.NotInstalled);
        QVERIFY(data.Materia.TopCount() > 0);

        TQuesGrid ques;
        ques.LoadField(u"Тревога\\nСтрах темноты|||||||||||||||Тошнота"_s);
        TAnalysisFields fields;
        TFormAnalyse form(data);
        QList<TCheckedItem> sent;
        form.SetRepertoryCommand([&](const QList<TCheckedItem> &items) { sent = items; });
        form.LoadAnalysis(ques, fields, 1);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.PageControl->setCurrentIndex(TFormAnalyse::PageAnalysis2);

        // The first remedy: tick its first two symptoms.
        form.List1->setCurrentRow(0);
        QCOMPARE(form.List2->count(), form.Analysis2().ChildCount());
        int ticked = 0;
        for (int i = 0; i < form.List2->count() && ticked < 2; ++i)
            if (!form.List2->IsHeader(i)) {
                form.MateriaSymptomClicked(i, 4);
                QVERIFY(form.List2->IsChecked(i));
                ++ticked;
            }
        QCOMPARE(ticked, 2);
        int results = 0, list = -1, row = -1;
        for (int l = 0; l < 3; ++l)
            for (int r = 0; r < form.ListRes[l]->count(); ++r)
                if (!form.ListRes[l]->IsHeader(r)) {
                    ++results;
                    list = l;
                    row = r;
                }
        QCOMPARE(results, 2);
        form.MateriaResultClicked(list, row, TAnalysisList::PictureA + 2);
        QCOMPARE(form.ListRes[list]->item(row)->data(TAnalysisList::PictureARole).toInt(), 1);
        form.BRepertory[list]->click();
        QVERIFY(!sent.isEmpty());
        // The search finds a symptom by its first letters in any case.
        const QString plain = form.List2->PlainText(form.List2->count() - 1);
        form.EPreparationFind->setText(plain.left(3).toLower());
        QVERIFY(form.List2->currentRow() >= 0);
        QVERIFY(form.List2->PlainText(form.List2->currentRow()).toUpper().startsWith(plain.left(3).toUpper()));
        shoot(&form, u"analysis-page2-materia"_s);

        // Analysis 3: the first function (asks), a symptom marked and graded.
        form.PageControl->setCurrentIndex(TFormAnalyse::PageAnalysis3);
        QVERIFY(form.ListPim->count() == 8);
        sink.answers = {MB_Yes};
        QTest::mouseClick(form.ListPim->viewport(), Qt::LeftButton, {},
                          form.ListPim->visualItemRect(form.ListPim->item(0)).center());
        QCOMPARE(form.Analysis3().CurrentFunction(), 0);
        TQuesGrid *pim = form.GridPim();
        QVERIFY(pim->SectionCount() >= 1);
        pim->SetCell(TQuesGrid::ColText, 1, u"Плохо засыпает"_s);
        form.RebuildPimLists();
        QCOMPARE(form.ListWRes1->count(), 2);
        form.PimAllClicked(1, 4);
        QCOMPARE(form.ListWRes2->count(), 2);
        form.PimMarkedClicked(1, TAnalysisList::PictureA + 2);
        form.PimMarkedClicked(1, 4);
        form.BRepertory5->click();
        QCOMPARE(sent.size(), 2);
        shoot(&form, u"analysis-page3-functions"_s);
        // "Авто из ЦО" on page 2 takes the questioning's symptoms into grid 101.
        form.AutoTransfer(TFormAnalyse::PageAnalysis2, true);
        const int psyche = form.GridVester()->HeadRow(3);
        QCOMPARE(form.GridVester()->Cell(TQuesGrid::ColText, psyche), u"Психика"_s);
        QCOMPARE(form.GridVester()->Cell(TQuesGrid::ColText, psyche + 1), u"Тревога"_s);
        QCOMPARE(form.GridVester()->Cell(TQuesGrid::ColText, psyche + 2), u"Страх темноты"_s);

        form.SaveAnalysis(ques, fields);
        QCOMPARE(fields.Analyse1.size(), 2);
        QVERIFY(fields.Analyse1.first().startsWith(u"0*"_s));
        QCOMPARE(fields.Analyse3.first(), u"0?1|1|1"_s);
        QCOMPARE(fields.QuesPim.first(), u"Плохо засыпает"_s);
        QCOMPARE(fields.QuesVester.value(3), u"Тревога\r\nСтрах темноты"_s);

        // Opened again: the same lists; read-only changes nothing.
        const QStringList res = rowsOf(form.ListRes[list]);
        const QStringList marked = rowsOf(form.ListWRes2);
        TAnalysisFields again = fields;
        form.LoadAnalysis(ques, again, 2);
        QCOMPARE(rowsOf(form.ListRes[list]), res);
        QCOMPARE(rowsOf(form.ListWRes2), marked);
        form.MateriaResultRightClicked(list, row);
        form.PimAllClicked(1, 4);
        form.ListPim->setCurrentRow(1);
        QCOMPARE(form.Analysis3().CurrentFunction(), 0);
        QCOMPARE(rowsOf(form.ListRes[list]), res);
        QCOMPARE(rowsOf(form.ListWRes2), marked);
        form.hide();
    }

    // A first visit prescribes; the second visit records the primary
    // reaction, the diary and the control.
    void prescriptionFollowedThroughTheCycle()
    {
        RecordingSink sink;
        TAnalysisData &data = AnalysisData();
        TFormAnalyse analyse(data);
        TReceptionItem first, second;
        first.Date = u"01.03.2025"_s;
        first.Kind = u'0';
        first.Preps = u"Sepia*30"_s;
        first.QuesFull = u"Тревога\\nСтрах темноты||Давящая боль"_s;
        second.Date = u"15.03.2025"_s;
        second.Kind = u'1';
        std::vector<const TReceptionItem *> entries{&first, &second};

        TFormReception rec;
        rec.ResetReception();
        rec.ShowReception(second);
        rec.ComputeCycle(entries, 1);
        QCOMPARE(rec.PrescribingVisit(), &first);
        QCOMPARE(rec.FollowingVisit(), &second);
        QVERIFY(rec.BPrimaryReaction->isEnabled());

        // The primary reaction: day 1 from the questioning, day 2 typed, compared.
        QTimer::singleShot(0, [&] {
            auto *pr = qobject_cast<TFormAnalyse1do *>(QApplication::activeModalWidget());
            QVERIFY(pr);
            QCOMPARE(pr->GridMain()->Cell(TQuesGrid::ColText, 1), u"Тревога"_s);
            sink.answers = {MB_Ok, MB_Ok, MB_Ok};
            QVERIFY(pr->CopyFromMain(1));
            TQuesGrid *day2 = pr->GridDay(2);
            day2->SetCell(TQuesGrid::ColText, firstSymptomOf(day2, 0), u"тревога"_s);
            day2->SetCell(TQuesGrid::ColText, firstSymptomOf(day2, 8), u"Насморк"_s);
            QVERIFY(pr->ComparePrimaryReaction());
            shoot(pr, u"followup-primary-reaction"_s);
            pr->ACT_SAVEExecute();
        });
        rec.BPrimaryReactionClick();
        TReceptionItem stored = second;
        rec.StoreReception(stored);
        QCOMPARE(stored.Analyse1Do1, field({{0, u"Тревога\r\nСтрах темноты"_s}, {2, u"Давящая боль"_s}}));
        QCOMPARE(stored.Analyse1Do3, field({{0, u"Тревога/Остался/\r\nСтрах темноты/Исчез/"_s},
                                            {2, u"Давящая боль/Исчез/"_s},
                                            {8, u"Насморк/Появился/"_s}}));

        // The diary on the prescribing visit: an entry ten days on with a
        // complaint; then the control from it.
        QTimer::singleShot(0, [&] {
            auto *diary = qobject_cast<TFormAnalyseDaily *>(QApplication::activeModalWidget());
            QVERIFY(diary);
            diary->AddEntry(QDate(2025, 3, 11));
            TQuesGrid *g = diary->GridComplaints->Grid();
            g->SetCell(TQuesGrid::ColText, firstSymptomOf(g, 0), u"Страх темноты"_s);
            g->SetCell(TQuesGrid::ColText, firstSymptomOf(g, 8), u"Чихание"_s);
            diary->MemoNote->setPlainText(u"спит лучше"_s);
            // A second entry, its date being edited, deleted: the first keeps its date.
            diary->AddEntry(QDate(2025, 3, 12));
            diary->DeleteEntry();
            QCOMPARE(diary->ListDate->count(), 1);
            diary->ListDate->setCurrentRow(0);
            shoot(diary, u"followup-diary"_s);
            QTimer::singleShot(0, [&] {
                auto *ctrl = qobject_cast<TFormAnalyseCtrl *>(QApplication::activeModalWidget());
                QVERIFY(ctrl);
                // Control 1: the symptoms gone, with the day the diary noted them.
                QCOMPARE(treeOf(ctrl->ListCtrl1), (QStringList{u"Страх темноты|4"_s, u"Давящая боль|-"_s}));
                // Control 2: "Тревога" coded "Lп": "руб 2А" expected, where the diary has "Чихание".
                TQuesGrid *day1 = ctrl->GridDay1();
                QVERIFY(day1->Select(1, TQuesGrid::ColText));
                ctrl->AdvanceCode(1);
                QCOMPARE(day1->Cell(TQuesGrid::ColCode, 1), u"Lп"_s);
                QCOMPARE(ctrl->ListExpected->count(), 5);
                QCOMPARE(ctrl->ListExpected->item(0)->text(), u"Lf - руб 2А"_s);
                QCOMPARE(treeOf(ctrl->ListMatching), QStringList{u"Чихание|4"_s});
                ctrl->PageControl->setCurrentIndex(1);
                shoot(ctrl, u"followup-control2"_s);
                // Control 4: the remedy of the prescription, group "руб 1".
                QCOMPARE(ctrl->EditRemedy->text(), u"Sepia*30"_s);
                ctrl->ListGroups->item(0)->setCheckState(Qt::Checked);
                QCOMPARE(treeOf(ctrl->ListCtrl4),
                         (QStringList{u"Страх темноты|4"_s, u"Тревога|-"_s, u"Давящая боль|-"_s}));
                ctrl->accept();
            });
            diary->OpenControl();
            diary->ACT_SAVEExecute();
        });
        rec.BDiaryClick();
        rec.StoreReception(stored);
        // The code of control 2 is kept in the following visit (this one).
        QVERIFY(stored.Analyse1Do1.startsWith(u"Тревога/Lп/\\nСтрах темноты|"_s));
        TReceptionItem firstStored = first;
        std::vector<TReceptionItem *> mutableEntries{&firstStored, &stored};
        rec.StoreOtherVisits(mutableEntries);
        QVERIFY2(firstStored.DailyInfo.startsWith(u"11.03.2025*спит лучше*Страх темноты|"_s), qPrintable(firstStored.DailyInfo));
        QCOMPARE(firstStored.DailyCtrl4, u"Sepia*30/руб 1"_s);
        // Nothing else of the prescribing visit changed.
        QCOMPARE(firstStored.QuesFull, first.QuesFull);
        QCOMPARE(firstStored.Analyse1Do1, QString());
    }

    void diaryDatesAndReadOnly()
    {
        RecordingSink sink;
        TAnalysisData data;
        TFormAnalyseDaily diary(data);
        FollowUp::TFollowUpVisits v;
        v.DailyInfo = u"вчера*заметка*;01.03.2025**"_s;
        v.Date = QDate(2025, 3, 15);
        diary.LoadDiary(v, 1);
        QCOMPARE(diary.ListDate->count(), 2);
        // Shown and left alone, the diary is written as it was stored.
        QCOMPARE(diary.DailyInfo(), v.DailyInfo);
        diary.ListDate->setCurrentRow(0);
        QVERIFY(!diary.EditDate());
        QCOMPARE(sink.texts(),
                 QStringList{u"Значение \"вчера\" датой не является.\rУстановена будет текущая дата."_s});
        const QString today = QDate::currentDate().toString(u"dd.MM.yyyy"_s);
        QCOMPARE(diary.ListDate->item(0)->text(), today);
        QCOMPARE(diary.DailyInfo(), today + u"*заметка*;01.03.2025**"_s);

        // Read-only: no entry added, deleted or redated.
        diary.LoadDiary(v, 2);
        diary.AddEntry(QDate(2025, 3, 2));
        diary.DeleteEntry();
        QVERIFY(!diary.EditDate());
        QCOMPARE(diary.DailyInfo(), v.DailyInfo);

        // The primary reaction, untouched, gives its fields back as they were.
        TFormAnalyse1do pr(data);
        TDinArray fields[3] = {{u"Тревога"_s}, {}, {u"/Исчез/"_s}};
        pr.LoadPrimaryReaction(QString(), fields, 1);
        TDinArray out[3] = {fields[0], fields[1], fields[2]};
        pr.SavePrimaryReaction(out);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(out[i], fields[i]);
    }
};

QTEST_MAIN(TestFollowUpWindows)
#include "tst_followupwindows.moc"
