// The repertorization window as the practitioner uses it.
#include "repertory/model/rubriclistmodel.h"
#include "repertory/model/wordhitmodel.h"
#include "repertory/ui/chartview.h"
#include "repertory/ui/chosengrid.h"
#include "repertory/ui/formrepertorize.h"
#include "repertory/ui/formsymptomgo.h"
#include "repertory/ui/formsymptominfo.h"
#include "repertory/ui/framerepertorize.h"
#include "repertory/ui/resultsgrid.h"

#include "common/model/cp1251.h"
#include "common/model/globalvar.h"
#include "common/model/officebridge.h"
#include "common/model/shellutil.h"
#include "common/model/scramblefile.h"

#include "common/model/datamodules.h"
#include "recordingsink.h"
#include "testfiles.h"

#include <QAction>
#include <QApplication>
#include <QActionGroup>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const char16_t *const OrvelText = uR"(###
C=<B>  ГОЛОВА
H=0
B=Орвел, стр.3
###
C=Боль
H=0
B=Орвел, стр.4
###
C=утром
H=1
P=<B>Acon., ARS.
I=34
B=Орвел, стр.4
###
C=без препаратов
H=1
###
C=вечером
H=1
P=Bell., Acon.
I=21
B=Орвел, стр.5
###
C=- после еды
H=2
P=Nux-v.
I=3
###
C=Головокружение
H=0
B=Орвел, стр.6
###
C=при ходьбе
H=1
P=Bell.
I=1
)";

// Test repertory for the Tamsk page: one level-0 rubric with one level-1 child, Gels. of grade 3.
const char16_t *const TamskText = uR"(###
C=Грипп
H=0
###
C=начало
H=1
P=Gels.
I=3
)";

bool writeScrambled(const QString &dir, const QString &name, const char16_t *text)
{
    // The text is encoded in CP1251 with CRLF line ends before being scrambled.
    QByteArray b = Cp1251::encode(QString::fromUtf16(text));
    b.replace("\n", "\r\n");
    const QString plain = dir + u"/plain.tmp"_s;
    // The steps run in order and stop at the first failure; the plain copy is removed only after
    // the scrambled file is written.
    return WriteWhole(plain, b) && ScrambleFile(plain, dir + u'/' + name, true) && QFile::remove(plain);
}

QStringList rows(const TRubricListModel *m)
{
    QStringList out;
    // The display text of every row, markup and leading blanks included.
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->data(m->index(r), Qt::DisplayRole).toString();
    return out;
}

int checkState(const TRubricListModel *m, int row)
{
    // The check state as an int, so it compares directly with int(Qt::Checked) and the other
    // states.
    return m->data(m->index(row), Qt::CheckStateRole).toInt();
}

// Walks down the chosen-rubric grid: at every height the rubric row there and
// the grade row beside it in the results grid must be the same rubric, and a
// row one grid shows the other shows too. Returns how many rows were seen.
int checkRowsLineUp(TFrameRepertorize *f)
{
    TChosenGrid *chosen = f->ListResSymptom();
    TResultsGrid *results = f->ListResults();
    QWidget *cv = chosen->viewport(), *rv = results->viewport();
    const int pitch = chosen->Pitch();
    int seen = 0, last = -1;
    // Samples every third of a row; the step is never below one pixel.
    for (int y = 0; y < cv->height(); y += qMax(1, pitch / 3)) {
        // A point a little past the first cell in the chosen grid is mapped through global
        // coordinates into the results viewport, so both grids are compared at the same screen
        // height.
        const QPoint atResults = rv->mapFromGlobal(cv->mapToGlobal(QPoint(pitch + 4, y)));
        const int rc = chosen->RowAt(y);
        // A height outside the results viewport counts as no grade row.
        const int rr = atResults.y() >= 0 && atResults.y() < rv->height() ? results->RowAt(atResults.y()) : -1;
        // Subtracting the fixed rows turns a results row into a rubric index; a fixed row gives
        // -1.
        const int body = rr >= TResultsGrid::FixedRows ? rr - TResultsGrid::FixedRows : -1;
        if (rc >= f->Page()->ChosenCount() && body < 0)
            continue;  // the empty row of an empty choice
        // Returning -1 makes any caller's comparison with an expected row count fail.
        if (rc != body) {
            qWarning("at y %d: rubric row %d beside grade row %d", y, rc, body);
            return -1;
        }
        // Each rubric is counted once, however many samples fall on it.
        if (rc >= 0 && rc != last) {
            ++seen;
            last = rc;
        }
    }
    return seen;
}

} // namespace

class TestFormRepertorize : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Created anew by init and destroyed by cleanup, so no test sees another's choice; tests
    // needing other repertories build a form of their own.
    std::unique_ptr<TFormRepertorize> m_form;

    // Frame 0 holds the Orvel page and frame 1 the Tamsk page, as notInstalledPage shows by
    // removing only the Orvel file.
    TFrameRepertorize *orvel() { return m_form->FrameAt(0); }
    TFrameRepertorize *tamsk() { return m_form->FrameAt(1); }

private slots:
    void initTestCase()
    {
        // Both repertories are written before DataDir points at them.
        QVERIFY(writeScrambled(m_dir.path(), u"rubrica.dat"_s, OrvelText));
        QVERIFY(writeScrambled(m_dir.path(), u"rubrica_t.dat"_s, TamskText));
        // Tests that switch DataDir set it back to this path.
        GlobalVar().Settings[SettingsSlot::DataDir] = m_dir.path();
    }

    void init()
    {
        m_form = std::make_unique<TFormRepertorize>();
        // LoadAll reads both repertories from DataDir into the form's two pages.
        m_form->LoadAll();
    }
    void cleanup() { m_form.reset(); }

    void printWorkbook()
    {
        // "Печать": both pages into a workbook, "Рез" as the window shows it.
        QTemporaryDir docs;
        // The template is copied into the data directory before each print and removed after it.
        QVERIFY(QFile::copy(QStringLiteral(SUITE_BIN_DIR) + u"/Реперторизация.xltx"_s,
                            m_dir.filePath(u"Реперторизация.xltx"_s)));
        // Export folder and document opener are global hooks. They are cleared right after the
        // print, so no later test writes there or opens anything.
        SetExportFolder(docs.path());
        QList<QUrl> opened;
        // Records the workbook's URL instead of opening it.
        SetDocumentOpener([&](const QUrl &url) {
            opened << url;
            return true;
        });
        RecordingSink sink;
        // One rubric per page: Боль утром on Orvel and Грипп начало on Tamsk.
        m_form->SetCaseSymptoms({u"1*0*-1"_s, u"t:0*0*-1"_s});
        // "Рез" is on, so the sheet follows the window with it shown.
        orvel()->ACT_SYMPTOM_VIEWRES->setChecked(true);
        QVERIFY(m_form->ACT_PRINT->isEnabled());
        m_form->ACT_PRINT->trigger();
        SetDocumentOpener(nullptr);
        SetExportFolder(QString());
        QFile::remove(m_dir.filePath(u"Реперторизация.xltx"_s));
        // The only message is the end-of-job notice.
        QCOMPARE(sink.texts(), QStringList{u"Завершено."_s});
        QCOMPARE(opened.size(), 1);
        TExcelWorkbook book;
        QVERIFY(book.Open(opened[0].toLocalFile(), nullptr));
        QVERIFY(opened[0].toLocalFile().endsWith(u".xlsx"_s));
        for (int p = 0; p < 2; ++p) {
            QCOMPARE(book.Sheet(p)->CellText(2, 1), u"Количество совпадений"_s);
            // Each sheet starts with its page's first result.
            QCOMPARE(book.Sheet(p)->CellText(1, 2), m_form->Repertories().Page(p).Results().RowAt(0).Name);
        }

        // A weighted page gets the "Вес/Э" column and its method above the names;
        // the plain Tamsk page keeps its layout.
        orvel()->SetWeight(0, 2);
        orvel()->ToggleEliminate(0);
        orvel()->ACT_SYMPTOM_METHOD_SMALL->trigger();
        QVERIFY(QFile::copy(QStringLiteral(SUITE_BIN_DIR) + u"/Реперторизация.xltx"_s,
                            m_dir.filePath(u"Реперторизация.xltx"_s)));
        SetExportFolder(docs.path());
        opened.clear();
        SetDocumentOpener([&](const QUrl &url) {
            opened << url;
            return true;
        });
        m_form->ACT_PRINT->trigger();
        SetDocumentOpener(nullptr);
        SetExportFolder(QString());
        QFile::remove(m_dir.filePath(u"Реперторизация.xltx"_s));
        QCOMPARE(opened.size(), 1);
        TExcelWorkbook weighted;
        QVERIFY(weighted.Open(opened[0].toLocalFile(), nullptr));
        TExcelSheet *o = weighted.Sheet(0);
        QCOMPARE(o->CellText(1, 1), u"Метод: Малые рубрики"_s);
        QCOMPARE(o->CellText(1, 2), u"Вес/Э"_s);
        // The weight and the mark together in the rubric's row.
        QCOMPARE(o->CellText(4, 2), u"2 Э"_s);
        // The extra column moves the remedy names one cell over.
        QCOMPARE(o->CellText(1, 3), u"ars"_s);
        // ars: grade 4 x weight 2 x (1 + lg(4 remedies / 2 in the rubric)).
        QCOMPARE(o->CellText(3, 3), u"10.4"_s);
        // The Tamsk sheet has no method line, and its names stay where they were.
        QCOMPARE(weighted.Sheet(1)->CellText(1, 1), QString());
        QCOMPARE(weighted.Sheet(1)->CellText(1, 2), u"gels"_s);
    }

    void notInstalledPage()
    {
        QTemporaryDir dir;
        QVERIFY(writeScrambled(dir.path(), u"rubrica_t.dat"_s, TamskText));
        // Only the Tamsk file exists in this directory.
        GlobalVar().Settings[SettingsSlot::DataDir] = dir.path();
        TFormRepertorize form;
        form.LoadAll();
        // Restored before any check can fail.
        GlobalVar().Settings[SettingsSlot::DataDir] = m_dir.path();
        QVERIFY(form.FrameAt(0)->NotInstalledShown());
        auto *panel = form.FrameAt(0)->findChild<QLabel *>(u"PanelNotInstalled"_s);
        // The panel names the missing repertory and gives the text about acquiring it.
        QCOMPARE(panel->text(), u"Ruzuzavidev не установлен. \nПо поводу приобретения обращайтесь к поставщику программы."_s);
        QVERIFY(!form.FrameAt(1)->NotInstalledShown());
        QCOMPARE(rows(form.FrameAt(1)->ListModel(0)), QStringList{u"Грипп"_s});
        form.SetCaseSymptoms({u"1*0*-1"_s, u"t:0*0*-1"_s});
        // The Orvel item is dropped because its page is not installed; only the Tamsk item is
        // kept.
        QCOMPARE(form.GetCaseSymptoms(), QStringList{u"t:0*0*-1"_s});
    }

    void cascadingListsAndChecks()
    {
        TFrameRepertorize *f = orvel();
        // Level-0 texts appear as stored, markup and blanks included.
        QCOMPARE(rows(f->ListModel(0)), (QStringList{u"<B>  ГОЛОВА"_s, u"Боль"_s, u"Головокружение"_s}));
        f->SelectItem(0, 1);
        // Row 1, Боль, fills the second list with its three children.
        QCOMPARE(rows(f->ListModel(1)), (QStringList{u"утром"_s, u"без препаратов"_s, u"вечером"_s}));
        f->SelectItem(1, 2);
        // Row 2, вечером, fills the third list with its only child.
        QCOMPARE(rows(f->ListModel(2)), QStringList{u"- после еды"_s});
        // Selecting in the first list empties the third.
        f->SelectItem(0, 2);
        // Selecting Головокружение in the first list clears the third list.
        QCOMPARE(f->ListModel(2)->rowCount(), 0);
        // Back to Боль for the checks below.
        f->SelectItem(0, 1);

        // A level-0 rubric and a rubric without remedies go back to greyed.
        TRubricListModel *m0 = f->ListModel(0), *m1 = f->ListModel(1);
        // A level-0 rubric has no check box and is shown partially checked.
        QVERIFY(!(m0->flags(m0->index(1)) & Qt::ItemIsUserCheckable));
        QCOMPARE(checkState(m0, 1), int(Qt::PartiallyChecked));
        // setData is accepted, but "без препаратов" has no remedies, so it returns to partial and
        // nothing is chosen.
        QVERIFY(m1->setData(m1->index(1), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(checkState(m1, 1), int(Qt::PartiallyChecked));
        QCOMPARE(f->Page()->ChosenCount(), 0);
        // A rubric with remedies is chosen and scored.
        QVERIFY(m1->setData(m1->index(0), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(checkState(m1, 0), int(Qt::Checked));
        // One chosen row, two result columns for acon and ars, and ars first, grade 4 before grade
        // 3.
        QCOMPARE(f->ListResSymptom()->RowCount(), 1);
        QCOMPARE(f->ListResults()->ColumnCount(), 2);
        QCOMPARE(f->ListResults()->HintAt(QPoint(1, f->ListResults()->FixedHeight() + 1)), u"ars"_s);
        // The space bar ticks the selected rubric like a click on its box.
        f->SelectItem(1, 2);
        // The space bar on вечером chooses it, as a click on its box would.
        QTest::keyClick(f->List(1), Qt::Key_Space);
        QCOMPARE(f->Page()->ChosenCount(), 2);
        QCOMPARE(checkState(m1, 2), int(Qt::Checked));
        // A second space takes it out again.
        QTest::keyClick(f->List(1), Qt::Key_Space);
        QCOMPARE(f->Page()->ChosenCount(), 1);
        // In a read-only visit the box returns to the rubric's state.
        m_form->SetMode(2);
        QVERIFY(m1->setData(m1->index(0), Qt::Unchecked, Qt::CheckStateRole));
        // The setData call returns true, yet the rubric stays checked and chosen.
        QCOMPARE(checkState(m1, 0), int(Qt::Checked));
        QCOMPARE(f->Page()->ChosenCount(), 1);
    }

    void emptyResults()
    {
        TFrameRepertorize *f = orvel();
        // With nothing chosen, the results have one column and no body rows.
        QCOMPARE(f->ListResults()->ColumnCount(), 1);
        QCOMPARE(f->ListResults()->BodyRowCount(), 0);
        // The chosen grid still draws one empty row, with no hint.
        QCOMPARE(f->ListResSymptom()->RowCount(), 1);
        QVERIFY(f->ListResSymptom()->HintAt(QPoint(30, 2)).isEmpty());
    }

    void searchInList_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("selected");
        // Markup and leading blanks are not part of the compared text.
        QTest::newRow("after markup and blanks") << 0 << u"ГОЛ"_s << 0;
        QTest::newRow("ignores case") << 0 << u"гол"_s << 0;
        QTest::newRow("later item") << 0 << u"ГОЛОВОК"_s << 2;
        // List 1 had row 2 selected, and a text that matches nothing leaves it there.
        QTest::newRow("no match keeps selection") << 1 << u"ЯЯ"_s << 2;
    }
    void searchInList()
    {
        QFETCH(int, level);
        QFETCH(QString, typed);
        QFETCH(int, selected);
        TFrameRepertorize *f = orvel();
        // Opens Боль and selects вечером, so list 1 has a selection before typing.
        f->SelectItem(0, 1);
        f->SelectItem(1, 2);
        f->FindEdit(level)->setText(typed);
        QCOMPARE(f->SelectedIndex(level), selected);
    }

    void nextMatchButton()
    {
        TFrameRepertorize *f = orvel();
        // "Г" matches ГОЛОВА after its markup and Головокружение, but not Боль.
        f->FindEdit(0)->setText(u"Г"_s);
        QCOMPARE(f->SelectedIndex(0), 0);
        f->BPreparationFindClick(0);
        // The button moves on to the next match, row 2.
        QCOMPARE(f->SelectedIndex(0), 2);
        // After the last match nothing changes.
        f->BPreparationFindClick(0);
        QCOMPARE(f->SelectedIndex(0), 2);
        // Typing is forced to capitals.
        QTest::keyClicks(f->FindEdit(1), u"ab"_s);
        QCOMPARE(f->FindEdit(1)->text(), u"AB"_s);
    }

    void togglesAreMirrored()
    {
        // Orvel gets утром (acon 3, ars 4) and вечером (bell 2, acon 1); Tamsk gets начало.
        m_form->SetCaseSymptoms({u"1*0*-1"_s, u"1*2*-1"_s, u"t:0*0*-1"_s});
        // The filter switched on one page is switched on the other too.
        orvel()->ACT_SYMPTOM_FILTER->trigger();
        QVERIFY(tamsk()->ACT_SYMPTOM_FILTER->isChecked());
        QVERIFY(tamsk()->Page()->FilterFull);
        // Acon is the only remedy in both Orvel rubrics.
        QCOMPARE(orvel()->Page()->Results().RowCount(), 1);  // acon, the only full match
        // Sorting by name chosen on Tamsk reaches Orvel's page and its action.
        tamsk()->ACT_SYMPTOM_SORT_BY_NAME->trigger();
        QCOMPARE(orvel()->Page()->Sort, TSortOrder::ByName);
        QVERIFY(orvel()->ACT_SYMPTOM_SORT_BY_NAME->isChecked());
        orvel()->ACT_SYMPTOM_VIEWRES->trigger();
        QVERIFY(tamsk()->ACT_SYMPTOM_VIEWRES->isChecked());
        // With "Рез" mirrored, Tamsk shows its count label.
        QVERIFY(tamsk()->LabelCnt()->isVisibleTo(tamsk()));
        // "Дифф" and the class stay on their page.
        orvel()->ACT_SYMPTOM_VIEWDIFF->trigger();
        QVERIFY(!tamsk()->ACT_SYMPTOM_VIEWDIFF->isChecked());
        orvel()->ClassGroup->actions().at(1)->trigger();
        // The second class action sets "РП" on Orvel only; Tamsk keeps "ВСЕ".
        QCOMPARE(orvel()->Page()->ClassItem, u"РП"_s);
        QCOMPARE(tamsk()->Page()->ClassItem, u"ВСЕ"_s);
    }

    // The fixed rows of the results face the caption panel, the grade rows
    // the chosen rubrics.
    void resultRowsLineUp_data()
    {
        QTest::addColumn<bool>("res");
        QTest::addColumn<bool>("diff");
        QTest::newRow("plain") << false << false;
        QTest::newRow("res") << true << false;
        QTest::newRow("res and diff") << true << true;
        QTest::newRow("diff") << false << true;
    }
    void resultRowsLineUp()
    {
        QFETCH(bool, res);
        QFETCH(bool, diff);
        TFrameRepertorize *f = orvel();
        // The actions are set directly, and LayoutResultRows is called, so the row heights reflect
        // both settings.
        f->ACT_SYMPTOM_VIEWRES->setChecked(res);
        f->ACT_SYMPTOM_VIEWDIFF->setChecked(diff);
        f->LayoutResultRows();
        TResultsGrid *g = f->ListResults();
        // The fixed part is as tall as the caption panel beside it.
        QCOMPARE(g->FixedHeight(), f->CaptionPanelHeight());
        // Fixed row 0 shows only with "Дифф", row 2 only with "Рез", and row 4 never.
        QCOMPARE(g->RowHeight(0), diff ? f->ItemHeight() : 0);
        QCOMPARE(g->RowHeight(2), res ? f->ItemHeight() : 0);
        QCOMPARE(g->RowHeight(4), 0);
        // Body rows are as tall as the chosen grid's rows, so the two grids keep step.
        QCOMPARE(g->RowHeight(TResultsGrid::FixedRows), f->ListResSymptom()->Pitch());
        QCOMPARE(f->LabelSumm()->isVisibleTo(f), res);
    }

    // About 30 chosen rubrics: whatever moves the rows, the rubric and its
    // grades stay on one line, and the last row is shown whole at the end.
    void gridsScrollTogether()
    {
        QTemporaryDir dir;
        // One level-0 rubric with 32 level-1 children. In child i, acon has grade i%4+1 and bell
        // (i+1)%4+1; for i = 3, that gives I=41.
        QString text = u"###\nC=Много\nH=0\n"_s;
        QStringList ids;
        for (int i = 0; i < 32; ++i) {
            text += u"###\nC=рубрика %1\nH=1\nP=Acon., Bell.\nI=%2%3\n"_s.arg(i).arg(i % 4 + 1).arg((i + 1) % 4 + 1);
            // Ids name the level-0 index, the child's index, and -1 for no third level.
            ids << u"0*%1*-1"_s.arg(i);
        }
        // The QString's zero-terminated UTF-16 buffer serves as the text, and text lives through
        // the call.
        QVERIFY(writeScrambled(dir.path(), u"rubrica.dat"_s, reinterpret_cast<const char16_t *>(text.utf16())));
        GlobalVar().Settings[SettingsSlot::DataDir] = dir.path();
        TFormRepertorize form;
        form.LoadAll();
        GlobalVar().Settings[SettingsSlot::DataDir] = m_dir.path();
        // A fixed size, so only part of the 32 rows fits.
        form.resize(900, 620);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TFrameRepertorize *f = form.FrameAt(0);
        form.SetCaseSymptoms(ids);
        TChosenGrid *chosen = f->ListResSymptom();
        TResultsGrid *results = f->ListResults();
        const int visible = checkRowsLineUp(f);
        // More than three rows are visible, but not all 32.
        QVERIFY(visible > 3 && visible < 32);

        // Three wheel notches over the chosen rubrics, then over the results.
        for (QWidget *over : {chosen->viewport(), results->viewport()}) {
            for (int i = 0; i < 3; ++i) {
                // A delta of -120 is one notch downward.
                QWheelEvent wheel(QPointF(20, 20), over->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(over, &wheel);
            }
            QVERIFY(chosen->TopRow() > 0);
            // Scrolling either grid moves both by the same rows.
            QCOMPARE(chosen->TopRow(), results->TopRow());
            QCOMPARE(checkRowsLineUp(f), visible);
        }
        // The scroll bar to its end: the last rubric is shown whole on both sides.
        QScrollBar *bar = results->verticalScrollBar();
        // The scroll bar at its end shows the bottom of the list.
        bar->setValue(bar->maximum());
        QCOMPARE(checkRowsLineUp(f), visible);
        // The last pixel of the visible rows, below the fixed part, falls on the grade row of
        // rubric 31.
        QCOMPARE(results->RowAt(results->FixedHeight() + visible * chosen->Pitch() - 1), TResultsGrid::FixedRows + 31);
        // That row ends inside the viewport, so it is shown whole.
        QVERIFY(results->FixedHeight() + visible * chosen->Pitch() <= results->viewport()->height());
        // The chosen grid shows rubric 31 at the same height.
        QCOMPARE(chosen->RowAt(visible * chosen->Pitch() - 1), 31);
        // Keys on the chosen rubrics.
        chosen->setFocus();
        QTest::keyClick(chosen, Qt::Key_Home);
        // Home brings both grids to the top.
        QCOMPARE(results->TopRow(), 0);
        QCOMPARE(checkRowsLineUp(f), visible);
        QTest::keyClick(chosen, Qt::Key_End);
        QCOMPARE(checkRowsLineUp(f), visible);
        QTest::keyClick(chosen, Qt::Key_PageUp);
        QCOMPARE(checkRowsLineUp(f), visible);
        // Deleting rubrics near the end, and a smaller window.
        chosen->SetCurrentRow(31);
        for (int i = 0; i < 5; ++i)
            f->ACT_SYMPTOM_DELExecute();
        QCOMPARE(f->Page()->ChosenCount(), 27);
        QCOMPARE(checkRowsLineUp(f), visible);
        form.resize(900, 520);
        // The short wait lets the resize reach the grids.
        QTest::qWait(20);
        const int fewer = checkRowsLineUp(f);
        QVERIFY(fewer > 0 && fewer < visible);
        // The bottom row of the smaller window is the same rubric on both sides.
        QCOMPARE(results->RowAt(results->FixedHeight() + fewer * chosen->Pitch() - 1) - TResultsGrid::FixedRows,
                 chosen->RowAt(fewer * chosen->Pitch() - 1));
        // Fewer rubrics than rows: nothing scrolls.
        form.SetCaseSymptoms(ids.mid(0, 2));
        // With only two rubrics, both grids sit at the top.
        QCOMPARE(results->TopRow(), 0);
        QCOMPARE(chosen->TopRow(), 0);
        QCOMPARE(checkRowsLineUp(f), 2);
    }

    void gridColours()
    {
        // Only Боль утром: ars 4 and acon 3.
        m_form->SetCaseSymptoms({u"1*0*-1"_s});
        TFrameRepertorize *f = orvel();
        // "Рез" on, so fixed row 2 has height.
        f->ACT_SYMPTOM_VIEWRES->setChecked(true);
        f->LayoutResultRows();
        const QImage img = f->ListResults()->Render(2, 1);
        const int pitch = f->ItemHeight();
        // Two pixels into the first body row.
        const int y = f->ListResults()->FixedHeight() + 2;
        // ars grade 4 (red) sorts before acon grade 3 (blue); "совп" rows are pink.
        QCOMPARE(img.pixelColor(2, y), QColor(255, 0, 0));
        QCOMPARE(img.pixelColor(pitch + 2, y), QColor(0, 0, 255));
        // "Дифф" is off, so row 0 has no height, and the point falls inside fixed row 2.
        QCOMPARE(img.pixelColor(2, f->ListResults()->RowHeight(0) + f->ListResults()->RowHeight(1) + 1), QColor(255, 204, 255));
    }

    void chosenGridActions()
    {
        TFrameRepertorize *f = orvel();
        // Боль утром, Боль вечером, and Боль вечером после еды.
        m_form->SetCaseSymptoms({u"1*0*-1"_s, u"1*2*-1"_s, u"1*2*0"_s});
        // Marks a remedy for differentiation, so DiffRemedies is no longer empty.
        f->ToggleDiff(0);
        f->ListResSymptom()->SetCurrentRow(1);
        f->ACT_SYMPTOM_DEL->trigger();
        QCOMPARE(m_form->GetCaseSymptoms(), (QStringList{u"1*0*-1"_s, u"1*2*0"_s}));
        // The deleted row is taken by the next rubric, and row 1 stays current.
        QCOMPARE(f->ListResSymptom()->CurrentRow(), 1);
        // The differentiation mark survives a deletion.
        QVERIFY(!f->Page()->DiffRemedies.isEmpty());
        f->ToggleUsed(0);
        // The first chosen rubric is now marked unused.
        QVERIFY(!f->Page()->ChosenSymptoms()[0].Symptom->Used());
        // "Найти в списке" opens the lists at the rubric.
        f->ACT_SYMPTOM_GOLIST->trigger();
        // The current rubric is "1*2*0": Боль, вечером and после еды at indexes 1, 2 and 0.
        QCOMPARE(f->SelectedIndex(0), 1);
        QCOMPARE(f->SelectedIndex(1), 2);
        QCOMPARE(f->SelectedIndex(2), 0);
        f->ACT_SYMPTOM_DEL_ALL->trigger();
        QVERIFY(m_form->GetCaseSymptoms().isEmpty());
        QVERIFY(f->Page()->DiffRemedies.isEmpty());
        // Deleting all also unchecks "- после еды" in the third list.
        QCOMPARE(checkState(f->ListModel(2), 0), int(Qt::Unchecked));
    }

    // The toolbar's short texts stand for captions of their own.
    void commandCaptions_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("button");
        QTest::newRow("delete") << u"ACT_SYMPTOM_DEL"_s << u"Удалить"_s << u"Уд"_s;
        QTest::newRow("delete all") << u"ACT_SYMPTOM_DEL_ALL"_s << u"Удалить все"_s << u"Уд все"_s;
        QTest::newRow("sort") << u"ACT_SYMPTOM_SORT"_s << u"Сортировка"_s << u"Сорт"_s;
        QTest::newRow("filter") << u"ACT_SYMPTOM_FILTER"_s << u"Фильтр"_s << u"Без 0"_s;
        QTest::newRow("result") << u"ACT_SYMPTOM_VIEWRES"_s << u"Суммарный результат"_s << u"Рез"_s;
        QTest::newRow("differentiate") << u"ACT_SYMPTOM_VIEWDIFF"_s << u"Дифференцировать"_s << u"Дифф"_s;
    }
    void commandCaptions()
    {
        QFETCH(QString, command);
        QFETCH(QString, caption);
        QFETCH(QString, button);
        // Actions are found by object name.
        auto *action = orvel()->findChild<QAction *>(command);
        QVERIFY(action);
        QCOMPARE(action->text(), caption);
        QToolButton *shown = nullptr;
        // The toolbar button that shows this action.
        for (auto *b : orvel()->findChildren<QToolButton *>())
            if (b->defaultAction() == action)
                shown = b;
        QVERIFY(shown);
        // The button's short text stands apart from the action's caption.
        QCOMPARE(shown->text(), button);
    }

    void remediesWindowsCloseWithTheWindow()
    {
        TFrameRepertorize *f = orvel();
        m_form->show();
        f->SelectItem(0, 1);
        f->SelectItem(1, 0);
        f->ShowSymptomInfo(1);
        // Each call opens one more window, two in all.
        f->ShowSymptomInfo(1);
        QCOMPARE(m_form->findChildren<TFormSymptomInfo *>().size(), 2);
        QVERIFY(m_form->findChild<TFormSymptomInfo *>()->isVisible());
        m_form->ACT_CLOSE->trigger();
        QVERIFY(!m_form->isVisible());
        // QTRY keeps processing events until no window is left or it times out.
        QTRY_COMPARE(m_form->findChildren<TFormSymptomInfo *>().size(), 0);
    }

    // "График": mirrored like "Рез", redrawn with every recomputation and
    // every differentiation mark.
    void chartFollowsTheResults()
    {
        m_form->resize(1100, 760);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_form->SetCaseSymptoms({u"1*0*-1"_s, u"1*2*-1"_s, u"t:0*0*-1"_s});
        TFrameRepertorize *f = orvel();
        // The chart starts hidden.
        QVERIFY(!f->ChartShown());
        f->ACT_SYMPTOM_VIEWCHART->trigger();
        QVERIFY(f->ChartShown());
        // Showing the chart on Orvel shows it on Tamsk too.
        QVERIFY(tamsk()->ACT_SYMPTOM_VIEWCHART->isChecked());
        QVERIFY(tamsk()->ChartShown());
        TChartView *chart = f->ChartResults();
        QVERIFY(chart->isVisible());
        // Bar names, with "*" after each bar whose Check is set.
        auto names = [chart] {
            QStringList n;
            for (int i = 0; i < chart->Chart().BarCount(); ++i)
                n << chart->Chart().BarAt(i).Name + (chart->Chart().BarAt(i).Check ? u"*"_s : QString());
            return n.join(u' ');
        };
        // Three Orvel remedies; the Tamsk chart has one bar.
        QCOMPARE(names(), u"acon ars bell"_s);
        QCOMPARE(tamsk()->ChartResults()->Chart().BarCount(), 1);
        f->ACT_SYMPTOM_FILTER->trigger();
        // The filter leaves only acon, and the chart follows.
        QCOMPARE(names(), u"acon"_s);
        f->ACT_SYMPTOM_FILTER->trigger();
        f->ToggleDiff(2);
        // Index 2 marks bell, the third bar.
        QCOMPARE(names(), u"acon ars bell*"_s);
        f->ACT_SYMPTOM_DEL_ALL->trigger();
        QCOMPARE(names(), QString());
        m_form->SetCaseSymptoms({u"1*0*-1"_s});
        // Ars's grade 4 now comes before acon's 3.
        QCOMPARE(names(), u"ars acon"_s);
        // The bar is drawn in the window: ars's grade 4 in red.
        const QImage shot = chart->grab().toImage();
        const QRect row = chart->BarRowRect(0);
        bool red = false;
        // Pixel coordinates are scaled from widget size to image size before reading.
        for (int x = row.left(); x < row.right() && !red; ++x)
            red = shot.pixelColor(x * shot.width() / chart->width(), row.center().y() * shot.height() / chart->height())
               == QColor(255, 0, 0);
        QVERIFY(red);
        // The hint lists the rubric with its grade.
        QVERIFY2(chart->HintAt(chart->BarRowRect(1).center()).endsWith(u"\n3 — ГОЛОВА Боль утром"_s),
                 qPrintable(chart->HintAt(chart->BarRowRect(1).center())));
        tamsk()->ACT_SYMPTOM_VIEWCHART->trigger();
        // Switching it off on Tamsk hides both charts.
        QVERIFY(!f->ChartShown() && !tamsk()->ChartShown());
    }

    // A click on a bar brings the remedy's column into the grid.
    void chartClickScrollsTheGrid()
    {
        QTemporaryDir dir;
        QStringList names;
        for (int i = 1; i <= 30; ++i)
            names << u"Rem-%1."_s.arg(i, 2, 10, QChar(u'0'));
        // One rubric holding all 30 remedies, each of grade 2.
        const QString text = u"###\nC=Много\nH=0\n###\nC=все\nH=1\nP="_s + names.join(u", "_s) + u"\nI="_s + QString(30, u'2')
            + u'\n';
        QVERIFY(writeScrambled(dir.path(), u"rubrica.dat"_s, reinterpret_cast<const char16_t *>(text.utf16())));
        GlobalVar().Settings[SettingsSlot::DataDir] = dir.path();
        TFormRepertorize form;
        form.LoadAll();
        GlobalVar().Settings[SettingsSlot::DataDir] = m_dir.path();
        form.resize(1000, 700);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TFrameRepertorize *f = form.FrameAt(0);
        form.SetCaseSymptoms({u"0*0*-1"_s});
        f->ACT_SYMPTOM_VIEWCHART->trigger();
        TChartView *chart = f->ChartResults();
        // The chart draws 20 bars for the 30 results.
        QCOMPARE(chart->Chart().BarCount(), 20);
        QCOMPARE(chart->Chart().ResultCount(), 30);
        TResultsGrid *grid = f->ListResults();
        // The last column shown whole.
        auto lastShown = [grid] {
            const int pitch = grid->RowHeight(TResultsGrid::FixedRows);
            // The body row height serves as the column width. At 700 px and 20 px per column, 35 ×
            // 20 − 1 = 699 is the last pixel of the last whole column.
            return grid->ColumnAt(grid->viewport()->width() / pitch * pitch - 1);
        };
        QCOMPARE(grid->LeftColumn(), 0);
        // At first, column 19 is not shown whole.
        QVERIFY(lastShown() >= 0 && lastShown() < 19);
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, chart->BarRowRect(19).center());
        const int left = grid->LeftColumn();
        // Clicking bar 19 scrolls the grid until that column is in view.
        QVERIFY(left > 0 && left <= 19);
        QVERIFY(lastShown() >= 19);
        // The status bar names the clicked remedy in lower case.
        QCOMPARE(f->StatusBar()->currentMessage(), u"rem-20"_s);
        // A column in view stays where it is.
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, chart->BarRowRect(16).center());
        QCOMPARE(grid->LeftColumn(), left);
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, chart->BarRowRect(0).center());
        // Bar 0 lies left of the view, so the grid scrolls back.
        QCOMPARE(grid->LeftColumn(), 0);
    }

    // The context menu: a PNG, a PDF and a printed page, without an office program.
    void chartExportAndPrint()
    {
        m_form->SetCaseSymptoms({u"1*0*-1"_s, u"1*2*-1"_s});
        TFrameRepertorize *f = orvel();
        f->ACT_SYMPTOM_VIEWCHART->trigger();
        TChartView *chart = f->ChartResults();
        std::unique_ptr<QMenu> menu(chart->PrepareMenu());
        // Six menu entries, among them the four checked below.
        QCOMPARE(menu->actions().size(), 6);
        for (QAction *a : {chart->ACT_CHART_COMPARE, chart->ACT_CHART_SAVE_PNG, chart->ACT_CHART_SAVE_PDF, chart->ACT_CHART_PRINT})
            QVERIFY(menu->actions().contains(a) && a->isEnabled());
        // The methods side by side, saved and printed like the bars.
        chart->ACT_CHART_COMPARE->trigger();
        QVERIFY(chart->Chart().IsComparison());
        // The comparison column holds the three remedies.
        QCOMPARE(chart->Chart().Column(1).size(), size_t(3));
        QVERIFY(chart->ACT_CHART_SAVE_PNG->isEnabled());
        chart->ACT_CHART_COMPARE->trigger();
        QVERIFY(!chart->Chart().IsComparison());

        QTemporaryDir out;
        RecordingSink sink;
        QString asked;
        // The save hook is kept so it can be restored afterwards.
        auto saveDialog = TChartView::SaveFileDialog();
        TChartView::SaveFileDialog() = [&](QWidget *, const QString &, const QString &filter, const QString &) {
            asked = filter;
            // The PDF answer lacks its suffix, while the PNG answer has one.
            return filter.contains(u"pdf"_s) ? out.filePath(u"график"_s) : out.filePath(u"график.png"_s);
        };
        chart->ACT_CHART_SAVE_PNG->trigger();
        QCOMPARE(asked, u"Рисунок PNG (*.png)"_s);
        const QImage png(out.filePath(u"график.png"_s));
        QVERIFY(!png.isNull());
        // A name typed without the suffix gets it.
        chart->ACT_CHART_SAVE_PDF->trigger();
        QVERIFY(QFile::exists(out.filePath(u"график.pdf"_s)));
        // A folder that cannot be written: a message, nothing else.
        TChartView::SaveFileDialog() = [&](QWidget *, const QString &, const QString &, const QString &) {
            return out.filePath(u"нет/такой/папки.png"_s);
        };
        chart->ACT_CHART_SAVE_PNG->trigger();
        // One message and no file.
        QCOMPARE(sink.entries.size(), 1);
        QVERIFY(sink.entries[0].text.startsWith(u"Ошибка записи в файл"_s));
        TChartView::SaveFileDialog() = saveDialog;

        // The print hook is kept so it can be restored afterwards.
        auto printDialog = TChartView::PrintDialog();
        bool cancel = true;
        TChartView::PrintDialog() = [&](QWidget *, QPrinter &printer) {
            // The stub sends printing to a PDF file instead of a printer.
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out.filePath(u"печать.pdf"_s));
            return !cancel;
        };
        chart->ACT_CHART_PRINT->trigger();
        // A cancelled dialog prints nothing.
        QVERIFY(!QFile::exists(out.filePath(u"печать.pdf"_s)));
        cancel = false;
        chart->ACT_CHART_PRINT->trigger();
        TChartView::PrintDialog() = printDialog;
        QFile printed(out.filePath(u"печать.pdf"_s));
        QVERIFY(printed.open(QIODevice::ReadOnly));
        // The accepted print writes a PDF.
        QVERIFY(printed.read(5) == "%PDF-");
        // Printing adds no message.
        QCOMPARE(sink.entries.size(), 1);

        // Nothing to draw: nothing to save or print.
        f->ACT_SYMPTOM_DEL_ALL->trigger();
        QVERIFY(!chart->ACT_CHART_SAVE_PNG->isEnabled());
        // With no rubric left, saving and printing are disabled.
        QVERIFY(!chart->ACT_CHART_PRINT->isEnabled());
    }

    void statusBarForgetsADeletedRubric()
    {
        TFrameRepertorize *f = orvel();
        m_form->resize(800, 600);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_form->SetCaseSymptoms({u"1*0*-1"_s, u"1*2*-1"_s});
        TChosenGrid *chosen = f->ListResSymptom();
        // Ten pixels into the name column of the first row.
        const QPoint onFirst(chosen->NameLeft() + 10, chosen->Pitch() / 2);
        QTest::mouseMove(chosen->viewport(), onFirst);
        // QTRY waits until the hover shows the rubric in the status bar.
        QTRY_VERIFY(f->StatusBar()->currentMessage().endsWith(u"Боль утром"_s));
        // A right click opens the rubric's menu; its "Удалить" deletes the
        // rubric under the mouse, and the next one moves up.
        QString menuName;
        // The zero-delay timer must run while the popup is open; the comparison right after the
        // click relies on that.
        QTimer::singleShot(0, this, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                menuName = menu->objectName();
                menu->close();
                // Triggered after the menu closes, it deletes the rubric under the mouse.
                f->ACT_SYMPTOM_DEL->trigger();
            }
        });
        QTest::mouseClick(chosen->viewport(), Qt::RightButton, Qt::NoModifier, onFirst);
        QCOMPARE(menuName, u"PopupMenuChosen"_s);
        QCOMPARE(f->Page()->ChosenCount(), 1);
        // The remaining rubric is вечером, and the status no longer names утром.
        QVERIFY(!f->StatusBar()->currentMessage().contains(u"утром"_s));
        f->ACT_SYMPTOM_DEL_ALL->trigger();
        // With nothing chosen, the status is empty.
        QVERIFY(f->StatusBar()->currentMessage().isEmpty());
    }

    // Weights and marks by keys, clicks and the menu; the method per page.
    void weightsMarksAndMethod()
    {
        TFrameRepertorize *f = orvel();
        TRepertoryPage *page = f->Page();
        m_form->resize(800, 600);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_form->SetCaseSymptoms({u"1*0*-1"_s, u"1*2*-1"_s});  // acon 3, ars 4 | bell 2, acon 1
        TChosenGrid *chosen = f->ListResSymptom();
        chosen->setFocus();
        chosen->SetCurrentRow(1);
        // Weight 3 on вечером gives bell 2 × 3 = 6 and acon 3 × 1 + 1 × 3 = 6.
        QTest::keyClick(chosen, Qt::Key_3);
        QCOMPARE(page->ChosenSymptoms()[1].Weight, 3);
        QCOMPARE(page->Results().RowAt(page->Results().FindRow(u"bell"_s)).Summ, 6);
        QCOMPARE(page->Results().RowAt(page->Results().FindRow(u"acon"_s)).Summ, 6);
        QTest::keyClick(chosen, Qt::Key_E);
        QVERIFY(page->ChosenSymptoms()[1].Eliminate);
        // The mark keeps only remedies of вечером, which are bell and acon.
        QCOMPARE(page->Results().RowCount(), 2);  // ars is not in "вечером"
        // Clicks in the weight cell go round, in the mark cell toggle.
        const int y = chosen->Pitch() / 2;
        QTest::mouseClick(chosen->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(chosen->WeightLeft() + 2, y));
        // A click moves weight 1 to 2.
        QCOMPARE(page->ChosenSymptoms()[0].Weight, 2);
        QTest::mouseClick(chosen->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(chosen->MarkLeft() + 2, y));
        QVERIFY(page->ChosenSymptoms()[0].Eliminate);
        // With both rubrics marked, only acon appears in each.
        QCOMPARE(page->Results().RowCount(), 1);
        QCOMPARE(page->Results().RowAt(0).Name, u"acon"_s);
        // The menu shows the state and sets it.
        std::unique_ptr<QMenu> menu(f->PrepareChosenMenu(0));
        QVERIFY(menu->findChild<QAction *>(u"ACT_WEIGHT_2"_s)->isChecked());
        QVERIFY(menu->findChild<QAction *>(u"ACT_ELIMINATE"_s)->isChecked());
        menu->findChild<QAction *>(u"ACT_WEIGHT_4"_s)->trigger();
        menu->findChild<QAction *>(u"ACT_ELIMINATE"_s)->trigger();
        QCOMPARE(page->ChosenSymptoms()[0].Weight, 4);
        QVERIFY(!page->ChosenSymptoms()[0].Eliminate);
        // There is no row 5, so no menu.
        QVERIFY(!f->PrepareChosenMenu(5));

        // "Малые рубрики" on this page only.
        f->ACT_SYMPTOM_METHOD_SMALL->trigger();
        QVERIFY(page->Results().SmallRubrics());
        QCOMPARE(tamsk()->Page()->Method, TScoreMethod::Sum);
        QVERIFY(!tamsk()->ACT_SYMPTOM_METHOD_SMALL->isChecked());

        // Marks that leave nothing: an empty result and the reason below.
        m_form->SetCaseSymptoms({u"1*2*0"_s, u"2*0*-1"_s});
        f->ToggleEliminate(0);
        f->ToggleEliminate(1);
        QCOMPARE(page->Results().RowCount(), 0);
        QCOMPARE(f->StatusBar()->currentMessage(), TFrameRepertorize::EliminatedAllText());
        f->ToggleEliminate(1);
        // With only the first rubric marked, nux-v remains.
        QCOMPARE(page->Results().RowCount(), 1);
        QVERIFY(f->StatusBar()->currentMessage().isEmpty());

        // A read-only visit changes nothing.
        m_form->SetMode(2);
        chosen->SetCurrentRow(0);
        QTest::keyClick(chosen, Qt::Key_2);
        QTest::keyClick(chosen, Qt::Key_E);
        // The keys changed nothing: weight 1, mark set.
        QCOMPARE(page->ChosenSymptoms()[0].Weight, 1);
        QVERIFY(page->ChosenSymptoms()[0].Eliminate);
        std::unique_ptr<QMenu> readOnly(f->PrepareChosenMenu(0));
        // The menu's weight entries are disabled.
        QVERIFY(!readOnly->findChild<QAction *>(u"ACT_WEIGHT_2"_s)->isEnabled());
        m_form->SetMode(0);
    }

    // Weights, marks and methods go to a companion of the case file.
    void caseFileKeepsScoring()
    {
        RecordingSink sink;
        TFrameRepertorize *f = orvel();
        m_form->SetMode(0);
        // The case file and its companion.
        const QString path = m_dir.filePath(u"w.dbs"_s), companion = m_dir.filePath(u"w.dbw"_s);
        m_form->SetCaseSymptoms({u"1*0*-1"_s, u"1*2*-1"_s});
        QVERIFY(m_form->SaveCaseFile(path));
        // Default weights, marks and method write no companion.
        QVERIFY(!QFile::exists(companion));  // a plain case writes nothing more
        f->SetWeight(1, 3);
        f->ToggleEliminate(0);
        f->ACT_SYMPTOM_METHOD_SMALL->trigger();
        QVERIFY(m_form->SaveCaseFile(path));
        QFile dbs(path), dbw(companion);
        QVERIFY(dbs.open(QIODevice::ReadOnly) && dbw.open(QIODevice::ReadOnly));
        QCOMPARE(dbs.readAll(), QByteArray("1*0*-1\r\n1*2*-1\r\n"));
        // The method line comes first, then each id with its weight, and "E" when it is marked.
        QCOMPARE(dbw.readAll(), QByteArray("method=small\r\n1*0*-1=1E\r\n1*2*-1=3\r\n"));
        dbw.close();

        // The choice is cleared and the method reset, so opening the file must restore both.
        m_form->SetCaseSymptoms({});
        f->ACT_SYMPTOM_METHOD_SUM->trigger();
        QVERIFY(m_form->OpenCaseFile(path));
        QCOMPARE(m_form->GetCaseScoring(), (QStringList{u"method=small"_s, u"1*0*-1=1E"_s, u"1*2*-1=3"_s}));
        QVERIFY(f->ACT_SYMPTOM_METHOD_SMALL->isChecked());
        QVERIFY(sink.entries.isEmpty());

        // Back to the defaults: the companion goes.
        m_form->SetCaseSymptoms(m_form->GetCaseSymptoms());
        f->ACT_SYMPTOM_METHOD_SUM->trigger();
        QVERIFY(m_form->SaveCaseFile(path));
        QVERIFY(!QFile::exists(companion));

        // A bad item is reported and ignored; the rest of the case opens.
        QVERIFY(WriteWhole(companion, "1*0*-1=7\r\n1*2*-1=2\r\n"));
        QVERIFY(m_form->OpenCaseFile(path));
        QCOMPARE(sink.entries.size(), 1);
        QCOMPARE(sink.entries[0].kind, MsgKind::Warning);
        QVERIFY(sink.entries[0].text.contains(u"1*0*-1=7"_s));
        // No method line appears for the sum method; only the valid item remains.
        QCOMPARE(m_form->GetCaseScoring(), QStringList{u"1*2*-1=2"_s});
        QCOMPARE(m_form->GetCaseSymptoms(), (QStringList{u"1*0*-1"_s, u"1*2*-1"_s}));
    }

    void symptomSearchDialog()
    {
        TFormSymptomGo *go = orvel()->SymptomGo();
        // Only the Orvel records carry pages, so only its dialog has the page tab.
        QVERIFY(go->PageTabVisible());
        QVERIFY(!tamsk()->SymptomGo()->PageTabVisible());
        go->EPage->setText(u"4"_s);
        // Page 4 holds Боль and утром.
        QCOMPARE(go->ListBox1->count(), 2);
        QCOMPARE(go->ListBox1->item(1)->text(), u"утром"_s);
        go->EPage->setText(u"2"_s);  // before the first page: nothing
        QCOMPARE(go->ListBox1->count(), 0);
        // Only digits are kept in the page field.
        go->EPage->setText(u"4x"_s);  // only digits stay
        QCOMPARE(go->EPage->text(), u"4"_s);

        go->RadioButtonBegin->setChecked(true);
        go->EName->setText(u"после"_s);
        // Begin mode finds nothing, since the rubric starts "- после".
        QCOMPARE(go->ListBox1->count(), 0);
        go->EName->setText(u"- после"_s);
        QCOMPARE(go->ListBox1->count(), 1);
        go->RadioButtonInside->setChecked(true);
        go->EName->setText(u"после"_s);
        QCOMPARE(go->ListBox1->count(), 1);
        // Inside mode shows the full path with its markup.
        QCOMPARE(go->ListBox1->item(0)->text(), u"<B>  ГОЛОВА Боль вечером <B>--> после еды"_s);
        go->EName->setText(u"по"_s);  // fewer than three characters
        // Fewer than three characters search nothing.
        QCOMPARE(go->ListBox1->count(), 0);

        RecordingSink sink;
        // With nothing selected, the dialog says so.
        QVERIFY(!go->GoToSelected());
        QCOMPARE(sink.texts(), QStringList{u"Симптом не выделен."_s});
        go->EName->setText(u"утром"_s);
        go->ListBox1->setCurrentRow(0);
        QVERIFY(go->GoToSelected());
        QCOMPARE(orvel()->SelectedIndex(0), 1);
        // Боль утром sits at indexes 1 and 0.
        QCOMPARE(orvel()->SelectedIndex(1), 0);
    }

    // The tab "По словам": hits of both pages, ticked with the space bar,
    // reached with Enter or a double click.
    void wordSearchTab()
    {
        TFormSymptomGo *go = orvel()->SymptomGo();
        go->PageControl->setCurrentIndex(TFormSymptomGo::TabWords);
        // The word tab shows its own list.
        QVERIFY(!go->ListBox1->isVisibleTo(go) && go->ListWords->isVisibleTo(go));
        TWordHitModel *hits = go->WordHits;
        go->EWords->setText(u"бол -утром"_s);
        QStringList names;
        for (int r = 0; r < hits->rowCount(); ++r)
            names << hits->data(hits->index(r), Qt::DisplayRole).toString();
        // Rubrics with "бол" but without "утром", all of them Orvel's.
        QCOMPARE(names, (QStringList{u"  ГОЛОВА Боль"_s, u"  ГОЛОВА Боль без препаратов"_s, u"  ГОЛОВА Боль вечером"_s,
                                     u"  ГОЛОВА Боль вечером, после еды"_s}));
        QCOMPARE(go->LabelWordCount->text(), u"Найдено рубрик: 4 (по Орвелу 4, по Тамску 0)"_s);
        // In "  ГОЛОВА Боль вечером", Боль starts at index 9 and has four letters, the two numbers
        // of the point.
        QCOMPARE(hits->data(hits->index(2), TWordHitModel::HighlightRole).toList(), QVariantList{QPoint(9, 4)});
        go->EWords->setText(u"-утром"_s);
        QCOMPARE(hits->rowCount(), 0);
        // Words with a minus alone search nothing.
        QCOMPARE(go->LabelWordCount->text(), u"Нужно хотя бы одно слово без минуса."_s);

        // The space bar ticks a rubric with remedies, as in the lists.
        go->EWords->setText(u"вечером"_s);
        QCOMPARE(hits->rowCount(), 2);
        go->ListWords->setCurrentIndex(hits->index(0));
        // Hit 0, Боль вечером, has remedies, so the space bar chooses it.
        QTest::keyClick(go->ListWords, Qt::Key_Space);
        QCOMPARE(orvel()->Page()->ChosenCount(), 1);
        QCOMPARE(hits->data(hits->index(0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(orvel()->ListResSymptom()->RowCount(), 1);
        QTest::keyClick(go->ListWords, Qt::Key_Space);
        QCOMPARE(orvel()->Page()->ChosenCount(), 0);
        go->EWords->setText(u"препарат"_s);
        go->ListWords->setCurrentIndex(hits->index(0));
        QTest::keyClick(go->ListWords, Qt::Key_Space);
        QCOMPARE(orvel()->Page()->ChosenCount(), 0);
        // "без препаратов" has no remedies; it stays partial and unchosen.
        QCOMPARE(hits->data(hits->index(0), Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));

        // Enter on a Tamsk rubric from the Orvel page's dialog brings the
        // Tamsk page up with the rubric selected.
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        go->show();
        go->EWords->setText(u"грипп нач"_s);
        // The only hit is on Tamsk.
        QCOMPARE(go->LabelWordCount->text(), u"Найдено рубрик: 1 (по Орвелу 0, по Тамску 1)"_s);
        // Enter in the field moves to the first hit, and the dialog stays open.
        QTest::keyClick(go->EWords, Qt::Key_Return);  // to the first hit
        QVERIFY(go->isVisible());
        QCOMPARE(go->ListWords->currentIndex().row(), 0);
        // Enter in the list accepts and brings the Tamsk page up.
        QTest::keyClick(go->ListWords, Qt::Key_Return);
        QCOMPARE(go->result(), int(QDialog::Accepted));
        QCOMPARE(m_form->CurrentFrame(), tamsk());
        QCOMPARE(tamsk()->SelectedIndex(0), 0);
        QCOMPARE(tamsk()->SelectedIndex(1), 0);

        // A double click goes to the rubric too.
        m_form->PageControl->setCurrentIndex(0);
        go->show();
        go->EWords->setText(u"ходьб"_s);
        QVERIFY(QTest::qWaitForWindowExposed(go));
        // Waits until the list has laid out its row.
        QTRY_VERIFY(go->ListWords->visualRect(hits->index(0)).width() > 20);
        const QRect row = go->ListWords->visualRect(hits->index(0));
        // As the window system sends it: a click, then the double click.
        const QPoint at(row.right() - 5, row.center().y());
        QTest::mouseClick(go->ListWords->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(go->ListWords->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(!go->isVisible());
        QCOMPARE(m_form->CurrentFrame(), orvel());
        // Головокружение при ходьбе sits at indexes 2 and 0.
        QCOMPARE(orvel()->SelectedIndex(0), 2);
        QCOMPARE(orvel()->SelectedIndex(1), 0);
        // Without a hit, the button says so.
        RecordingSink sink;
        go->EWords->setText(u"жираф"_s);
        // With no hit, the button reports that nothing is selected.
        QVERIFY(!go->GoToSelected());
        QCOMPARE(sink.texts(), QStringList{u"Симптом не выделен."_s});
    }

    void leavingTheWindow()
    {
        RecordingSink sink;
        m_form->SetMode(2);
        m_form->show();
        m_form->ACT_CLOSE->trigger();
        // A read-only visit closes rejected, without asking.
        QCOMPARE(m_form->result(), int(QDialog::Rejected));
        QVERIFY(sink.entries.isEmpty());

        m_form->SetMode(1);
        // Mode 1, the editable visit, shows saving but not opening.
        QVERIFY(m_form->ACT_SAVE->isVisible() && !m_form->ACT_OPENFILE->isVisible());
        QVERIFY(orvel()->ACT_SENTTO_PACIENT->isVisible());
        m_form->show();
        // Questions get these answers in turn: Cancel first, Yes second.
        sink.answers = {MB_Cancel, MB_Yes};
        m_form->ACT_CLOSE->trigger();
        // After Cancel, the window stays open.
        QVERIFY(m_form->isVisible());
        QCOMPARE(sink.texts(), QStringList{u"Сохранить изменения?"_s});
        m_form->ACT_CLOSE->trigger();
        QVERIFY(!m_form->isVisible());
        // After Yes, it closes accepted.
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
    }

    void caseFileCommands()
    {
        RecordingSink sink;
        m_form->SetMode(0);
        QString asked;
        // The static dialog hooks stand in for file dialogs; both are reset at the end.
        TFormRepertorize::SaveFileDialog() = [&](QWidget *, const QString &caption, const QString &) {
            asked = caption;
            return m_dir.filePath(u"case.dbs"_s);
        };
        TFormRepertorize::OpenFileDialog() = [&](QWidget *, const QString &, const QString &) {
            return m_dir.filePath(u"missing.dbs"_s);
        };
        m_form->ACT_SAVEFILEExecute();
        // With nothing chosen, nothing is saved.
        QCOMPARE(sink.texts(), QStringList{u"Нет данных для сохранения."_s});
        m_form->SetCaseSymptoms({u"1*2*0"_s, u"t:0*0*-1"_s});
        m_form->ACT_SAVEFILEExecute();
        // The save dialog gets its caption.
        QCOMPARE(asked, u"Сохранить случай как"_s);
        m_form->SetCaseSymptoms({});
        // Reopens the file written by the save.
        QVERIFY(m_form->OpenCaseFile(m_dir.filePath(u"case.dbs"_s)));
        QCOMPARE(m_form->GetCaseSymptoms(), (QStringList{u"1*2*0"_s, u"t:0*0*-1"_s}));
        // A file that cannot be read leaves the choice as it was.
        sink.clear();
        m_form->ACT_OPENFILEExecute();
        QCOMPARE(sink.entries.size(), 1);
        QCOMPARE(sink.entries[0].kind, MsgKind::Error);
        // The error quotes the path, followed by "\r".
        QVERIFY(sink.entries[0].text.startsWith(u"Ошибка открытия файла: \""_s + m_dir.filePath(u"missing.dbs"_s) + u"\".\r"_s));
        QCOMPARE(m_form->GetCaseSymptoms(), (QStringList{u"1*2*0"_s, u"t:0*0*-1"_s}));
        // The file name is taken even though opening failed.
        QCOMPARE(m_form->CaseFileName, m_dir.filePath(u"missing.dbs"_s));
        TFormRepertorize::OpenFileDialog() = nullptr;
        TFormRepertorize::SaveFileDialog() = nullptr;
    }

    void bookCommandPassesNoRemedy()
    {
        m_form->SetCaseSymptoms({u"1*0*-1"_s});
        std::unique_ptr<QMenu> menu(orvel()->PrepareResultsMenu(0));
        // The results menu for column 0 makes ars current.
        QCOMPARE(orvel()->Page()->CurrentRemedy, u"ars"_s);
        QCOMPARE(m_form->ModuleArguments(1)[2], u"ars"_s);
        auto *books = m_form->findChild<QToolButton *>(u"TOOL_METODIKA"_s);
        // Showing the toolbar's book menu sets the arguments without a remedy.
        emit books->menu()->aboutToShow();
        const QStringList args = m_form->ModuleArguments(1);
        // Caption, book path, "0" and "-".
        QCOMPARE(args, (QStringList{u"Материа медика Орвела"_s, m_dir.path() + u"/orvel.dat"_s, u"0"_s, u"-"_s}));
        // Without the outside program nothing happens.
        QVERIFY(!m_form->OpenModule(1));
    }

    // The results' menu offers the installed books for the column's remedy.
    void resultsMenuOffersTheBooks()
    {
        // The module flags are saved and restored at the end.
        const auto saved = ModulePresent();
        ModulePresent().fill(false);
        ModulePresent()[1] = ModulePresent()[13] = true;
        // Module 5 is installed but offered as no book.
        ModulePresent()[5] = true;  // a table: not a book
        m_form->SetCaseSymptoms({u"1*0*-1"_s});
        std::unique_ptr<QMenu> menu(orvel()->PrepareResultsMenu(0));
        auto *books = menu->findChild<QMenu *>(u"POPUP_METODIKA"_s);
        QVERIFY(books);
        QCOMPARE(books->title(), u"Материя медика"_s);
        QStringList captions;
        for (QAction *a : books->actions())
            captions << a->text();
        // Only the two installed books, in module order.
        QCOMPARE(captions, (QStringList{u"Материа медика Орвела"_s, u"Материа медика Холвана"_s}));
        // The program gets the column's remedy, not "0".
        QCOMPARE(m_form->ModuleArguments(1)[2], u"ars"_s);
        ModulePresent().fill(false);
        std::unique_ptr<QMenu> none(orvel()->PrepareResultsMenu(0));
        // With nothing installed, the submenu is disabled.
        QVERIFY(!none->findChild<QMenu *>(u"POPUP_METODIKA"_s)->isEnabled());
        ModulePresent() = saved;
    }

    void prescribingGoesToTheVisit()
    {
        QStringList prescribed;
        m_form->SetPrescribeRemedy([&](const QString &r) { prescribed << r; });
        m_form->SetCaseSymptoms({u"1*0*-1"_s});
        // Column 1 is acon.
        std::unique_ptr<QMenu> menu(orvel()->PrepareResultsMenu(1));
        orvel()->ACT_SENTTO_PACIENTExecute();
        // Mode 0 prescribes nothing.
        QVERIFY(prescribed.isEmpty());  // only from an editable visit
        m_form->SetMode(1);
        orvel()->ACT_SENTTO_PACIENTExecute();
        // An editable visit prescribes the column's remedy.
        QCOMPARE(prescribed, QStringList{u"acon"_s});
    }

    void readableCaseListAndRemedies()
    {
        QListWidget box;
        // Tamsk is given first, yet Orvel's group leads. Each level is indented three more blanks,
        // and parents are shown.
        m_form->ListCaseSymptoms(&box, {u"t:0*0*-1"_s, u"1*2*0"_s});
        QStringList lines;
        for (int i = 0; i < box.count(); ++i)
            lines << box.item(i)->text();
        QCOMPARE(lines, (QStringList{u"<R>[По <R>Орвелу]:"_s, u"<B>  ГОЛОВА "_s, u"Боль"_s, u"   вечером"_s,
                                     u"      - после еды"_s, u"<R>[По <R>Тамску]:"_s, u"Грипп"_s, u"   начало"_s}));
        QTreeWidget view;
        view.setColumnCount(2);
        QListWidget all;
        for (const QString &r : {u"acon"_s, u"bell"_s, u"nux-v"_s}) {
            auto *item = new QListWidgetItem(r, &all);
            item->setCheckState(Qt::Checked);
        }
        // The second field of "bell*30*x" fills column 1; sulph is listed though "all" lacks it.
        TFormRepertorize::ListCaseRemedies(&view, &all, {u"bell*30*x"_s, u"sulph"_s});
        QCOMPARE(view.topLevelItemCount(), 2);
        QCOMPARE(view.topLevelItem(0)->text(1), u"30"_s);
        QCOMPARE(all.item(0)->checkState(), Qt::Unchecked);
        // Acon is not in the case, so it is unchecked; bell stays checked.
        QCOMPARE(all.item(1)->checkState(), Qt::Checked);
    }
};

QTEST_MAIN(TestFormRepertorize)
#include "tst_formrepertorize.moc"
