// The questioning editor window: editing with the keys, saving and leaving,
// read-only mode, the search dialog and the reception's read-only grid.
// With SUITE_SCREENSHOT_DIR set, the windows are also saved as pictures.
#include "analysis/ui/formquessearch.h"
#include "analysis/ui/formsimpleques.h"
#include "analysis/ui/helpview.h"
#include "analysis/ui/quesgridactions.h"
#include "analysis/ui/quesgridview.h"

#include "analysis/model/analysisdata.h"
#include "analysis/model/quesgrid.h"

#include "cardfile/model/cardstore.h"
#include "cardfile/model/categories.h"

#include "recordingsink.h"

#include <QProcess>
#include <QTemporaryDir>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QToolBar>
#include <QtTest>

namespace {

// Exercises the questioning editor by driving TFormSimpleQues, TQuesGridView and TFormQuesSearch
// with key clicks, direct calls and message-box answers, then checking the TQuesGrid underneath.
// kStored is the stored field form that most tests load: '|' separates sections, a literal
// backslash-n separates rows within a section, and '/' splits a row's text from its modality.
// Loaded, it gives this layout: row 0 is the head of the first section, rows 1 and 2 are its
// symptoms, the second section is a head plus one empty row, and the third section holds one
// symptom. The tests that open the form modally queue their steps on a zero-delay timer before
// calling the blocking entry point. A RecordingSink in each test answers message boxes from its
// answers list in order and keeps their texts.
const QString kStored = QStringLiteral("Безразличие к близким/хуже от утешения\\nРаздражительность|"
                                       "|Давящая боль в левом виске/перед менструацией|||||||||||||||"
                                       "Тошнота при запахе пищи");

void shoot(QWidget *w, const char *name)
{
    // Pictures are written only when this variable names a directory, so ordinary runs produce no
    // files.
    const QString dir = qEnvironmentVariable("SUITE_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->window()->grab().save(dir + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
}

void activate(QWidget *w)
{
    // Key clicks reach the widget reliably only once its window is active, so every interactive
    // test calls this first.
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

} // namespace

class TestFormSimpleQues : public QObject
{
    Q_OBJECT

private slots:
    // Fill three sections with the keys, save, reopen: the grid comes back.
    void editWithKeysSaveAndReopen()
    {
        // Message boxes raised during the test go to this sink rather than to the screen.
        RecordingSink sink;
        TQuesGrid reception;
        reception.LoadField(kStored);
        TFormSimpleQues form;
        form.Grid()->CopyGrid(reception);
        // Mode 1 is the editable mode: the toolbar is shown and the modality column is 100 pixels
        // wide.
        form.SetMode(1);
        activate(&form);
        TQuesGridView *view = form.StringGridQues0;
        view->setFocus();
        QVERIFY(form.ToolBarQues->isVisible());
        QCOMPARE(view->ModalityWidth(), 100);

        // Row 2 ("Раздражительность"): insert a row after it and type a symptom.
        QVERIFY(form.Grid()->Select(2));
        // Insert adds a row after row 2 and selects it. The head of the second section moves from
        // 3 to 4, its empty row to 5, the third section's head to 6 and its symptom to 7.
        QTest::keyClick(view, Qt::Key_Insert);
        QCOMPARE(form.Grid()->Row(), 3);
        QTest::keyClick(view, Qt::Key_F2);
        QVERIFY(view->IsEditing());
        // The box lies over the cell being edited.
        QCOMPARE(view->Editor()->geometry().topLeft(), view->CellRect(3, TQuesGrid::ColText).topLeft());
        // The ';' and '|' characters are removed when the edit is committed, which leaves two
        // spaces, as the next comparison shows.
        view->Editor()->insertPlainText(QStringLiteral("Плаксивость; когда | рассказывает"));
        QTest::keyClick(view->Editor(), Qt::Key_Return);
        QVERIFY(!view->IsEditing());
        QCOMPARE(form.Grid()->Cell(TQuesGrid::ColText, 3), QStringLiteral("Плаксивость когда  рассказывает"));
        // Right to the modality column and edit it with Enter.
        QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(form.Grid()->Col(), int(TQuesGrid::ColModality));
        QTest::keyClick(view, Qt::Key_Return);
        view->Editor()->insertPlainText(QStringLiteral("вечером"));
        // F2 inside the editor commits the edit, just as Return does.
        QTest::keyClick(view->Editor(), Qt::Key_F2);
        QCOMPARE(form.Grid()->Cell(TQuesGrid::ColModality, 3), QStringLiteral("вечером"));
        // Esc in the editor cancels the edit only.
        QTest::keyClick(view, Qt::Key_Left);
        QTest::keyClick(view, Qt::Key_F2);
        view->Editor()->insertPlainText(QStringLiteral("xxx"));
        // Escape is consumed by the editor, so the form stays open and the cell keeps its
        // committed text.
        QTest::keyClick(view->Editor(), Qt::Key_Escape);
        QVERIFY(form.isVisible());
        QCOMPARE(form.Grid()->Cell(TQuesGrid::ColText, 3), QStringLiteral("Плаксивость когда  рассказывает"));
        // Down skips the head of "Головокружение" into its empty row; type there.
        QTest::keyClick(view, Qt::Key_Down);
        // From row 3 the cursor passes the head on row 4 and lands in that section's empty row 5.
        QCOMPARE(form.Grid()->Row(), 5);
        QTest::keyClick(view, Qt::Key_F2);
        view->Editor()->insertPlainText(QStringLiteral("Шаткость при ходьбе"));
        shoot(&form, "formsimpleques-editing");
        QTest::keyClick(view->Editor(), Qt::Key_Return);
        // Move the first symptom of "Голова" up: it lands after the row just typed.
        QTest::keyClick(view, Qt::Key_Down);
        // Row 6 is the third section's head, so Down goes straight to its symptom on row 7.
        QCOMPARE(form.Grid()->Row(), 7);
        // Ctrl+PageUp moves the symptom above the head into the second section, after the row
        // typed earlier. Section 1 then holds two rows and section 2 is left empty.
        QTest::keyClick(view, Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(form.Grid()->Row(), 6);
        QCOMPARE(form.Grid()->Cell(TQuesGrid::ColText, 6), QStringLiteral("Давящая боль в левом виске"));
        QString why;
        // CheckInvariants writes its reason into why on failure, so the assertion message shows
        // what broke.
        QVERIFY2(form.Grid()->CheckInvariants(&why), qPrintable(why));
        // Copy and paste through the clipboard.
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Давящая боль в левом виске"));
        QApplication::clipboard()->setText(QStringLiteral("боль/в затылке"));
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form.Grid()->Row(), 8);
        // Pasted text loses its '/' rather than being split into text and modality.
        QCOMPARE(form.Grid()->Cell(TQuesGrid::ColText, 8), QStringLiteral("больв затылке"));
        // Ctrl+Del on a row with text asks first.
        sink.answers = {MB_Ok};
        QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("Удалить строку?")});
        shoot(&form, "formsimpleques");

        // Ctrl+S saves and closes with OK.
        QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
        // Ctrl+S both saves and accepts the dialog.
        QCOMPARE(form.result(), int(QDialog::Accepted));
        reception.CopyGrid(*form.Grid());
        const QString saved = reception.FieldText();
        TQuesGrid reopened;
        reopened.LoadField(saved);
        // Saving, loading and saving again must give the same field text.
        QCOMPARE(reopened.FieldText(), saved);
        // The sections come back with rows joined by CRLF. Section 1 has the typed row plus the
        // moved symptom, and section 2 is empty because its only symptom moved.
        QCOMPARE(reopened.GridToSections().mid(0, 3),
                 (QStringList{QStringLiteral("Безразличие к близким/хуже от утешения\r\nРаздражительность\r\n"
                                             "Плаксивость когда  рассказывает/вечером"),
                              QStringLiteral("Шаткость при ходьбе\r\nДавящая боль в левом виске/перед менструацией"),
                              QString()}));
    }

    // The entry point of the reception window: OK returns the new value,
    // "Выход" asks, cancel returns nothing.
    void editQuesFullEntryPoint()
    {
        RecordingSink sink;
        // Each step runs from the event loop once the modal form returned by activeModalWidget is
        // showing. It must therefore be queued before the blocking call that opens the form.
        const auto drive = [](const std::function<void(TFormSimpleQues *)> &step) {
            QTimer::singleShot(0, [step] {
                auto *form = qobject_cast<TFormSimpleQues *>(QApplication::activeModalWidget());
                QVERIFY(form);
                step(form);
            });
        };
        // Save.
        drive([](TFormSimpleQues *f) {
            f->Grid()->SetEditedText(1, TQuesGrid::ColText, QStringLiteral("новый"));
            f->ACT_SAVE->trigger();
        });
        // With OK the entry point returns the new field text, which starts with the edited first
        // row.
        std::optional<QString> result = TFormSimpleQues::EditQuesFull(nullptr, kStored, 1);
        QVERIFY(result.has_value());
        QVERIFY(result->startsWith(QStringLiteral("новый/хуже от утешения\\n")));

        // "Выход": Cancel stays, then No leaves without saving.
        sink.answers = {MB_Cancel, MB_No};
        drive([](TFormSimpleQues *f) {
            f->Grid()->SetEditedText(1, TQuesGrid::ColText, QStringLiteral("изменено"));
            f->ACT_EXIT->trigger();
            QVERIFY(f->isVisible());
            QTest::keyClick(f, Qt::Key_Escape);
        });
        QVERIFY(!TFormSimpleQues::EditQuesFull(nullptr, kStored, 1).has_value());
        QCOMPARE(sink.texts(), (QStringList{QStringLiteral("Сохранить изменения?"), QStringLiteral("Сохранить изменения?")}));

        // Yes saves; the hidden code cells travel with the grid.
        sink.clear();
        sink.answers = {MB_Yes};
        TQuesGrid grid;
        grid.LoadField(kStored);
        // The code column is not shown in the form, but it must survive the edit.
        grid.SetCell(TQuesGrid::ColCode, 2, QStringLiteral("утром|1|0|1//"));
        drive([](TFormSimpleQues *f) {
            f->Grid()->Select(1);
            // Inserting after row 1 shifts row 2 down. Its code cell moves with it to row 3, and
            // the number column is renumbered to "3".
            f->Grid()->InsertRow();
            f->ACT_EXIT->trigger();
        });
        QVERIFY(TFormSimpleQues::Edit(nullptr, grid, 1));
        QCOMPARE(grid.Cell(TQuesGrid::ColCode, 3), QStringLiteral("утром|1|0|1//"));
        QCOMPARE(grid.Cell(TQuesGrid::ColNumber, 3), QStringLiteral("3"));
    }

    void readOnlyMode()
    {
        RecordingSink sink;
        TFormSimpleQues form;
        form.Grid()->LoadField(kStored);
        // Mode 2 is read-only: the toolbar is hidden and saving is disabled.
        form.SetMode(2);
        activate(&form);
        QVERIFY(!form.ToolBarQues->isVisible());
        QVERIFY(!form.ACT_SAVE->isEnabled());
        TQuesGridView *view = form.StringGridQues0;
        view->setFocus();
        const QString before = form.Grid()->FieldText();
        // Every editing key is ignored in this mode, including Insert, F2, Delete, Ctrl+Delete and
        // Ctrl+S, so the form stays open and its field text is unchanged.
        QTest::keyClick(view, Qt::Key_Insert);
        QTest::keyClick(view, Qt::Key_F2);
        QVERIFY(!view->IsEditing());
        QTest::keyClick(view, Qt::Key_Delete);
        QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(form.isVisible());
        QCOMPARE(form.Grid()->FieldText(), before);
        // Navigation and copying still work; leaving asks nothing.
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(form.Grid()->Row(), 2);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Раздражительность"));
        // Escape rejects the form without any prompt, because nothing could have changed.
        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QVERIFY(sink.entries.isEmpty());

        // The reception window's grid: read-only, no modality column.
        TQuesGrid reception;
        reception.LoadField(kStored);
        TQuesGridView grid;
        grid.SetGrid(&reception);
        // A read-only view has no modality column. The text column reaches the right edge, so x =
        // 370 in a 400-pixel view still falls in the text column.
        grid.SetReadOnly(true);
        grid.resize(400, 300);
        activate(&grid);
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_Return);
        QVERIFY(!grid.IsEditing());
        QCOMPARE(grid.ColumnAt(370), int(TQuesGrid::ColText));
        shoot(&grid, "receptiongrid");
    }

    void searchDialog()
    {
        RecordingSink sink;
        TQuesGrid grid;
        grid.LoadField(kStored);
        TFormQuesSearch dialog(&grid);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Поиск"));
        // The Find button stays disabled while the search field is empty.
        QVERIFY(!dialog.BFind->isEnabled());
        dialog.EFind->setText(QStringLiteral("БОЛЬ"));
        QVERIFY(dialog.BFind->isEnabled());
        QVERIFY(dialog.RadioSymptoms->isChecked());
        // Symptom search ignores case, so "БОЛЬ" finds the third section's symptom on row 6.
        dialog.BFind->click();
        QCOMPARE(grid.Row(), 6);
        dialog.RadioHeads->setChecked(true);
        dialog.EFind->setText(QStringLiteral("кож"));
        // When searching heads, the selection lands on the row after the matching head, so the
        // head itself is at Row() - 1.
        QVERIFY(dialog.BFindClick());
        QCOMPARE(grid.Cell(TQuesGrid::ColText, grid.Row() - 1), QStringLiteral("Кожа:1У руб"));
        dialog.EFind->clear();
        QVERIFY(!dialog.BFind->isEnabled());
        if (!qEnvironmentVariableIsEmpty("SUITE_SCREENSHOT_DIR")) {
            TFormSimpleQues form;
            form.Grid()->LoadField(kStored);
            activate(&form);
            form.Grid()->Select(6);
            TFormQuesSearch shown(form.Grid(), &form);
            shown.EFind->setText(QStringLiteral("боль"));
            // PlaceNear positions the dialog beside the grid view for the screenshot.
            shown.PlaceNear(form.StringGridQues0);
            shown.show();
            QVERIFY(QTest::qWaitForWindowExposed(&shown));
            const QString dir = qEnvironmentVariable("SUITE_SCREENSHOT_DIR");
            shown.grab().save(dir + QStringLiteral("/formquessearch.png"));
        }
    }

    // A demo visit's questioning: opened, three sections filled, saved into
    // the visit's file and opened again.
    void demoVisitQuestioning()
    {
        RecordingSink sink;
        QTemporaryDir dir;
        QProcess datatool;
        // The datatool build-demo command writes a demo data set into the temporary directory. The
        // test waits up to 120 seconds and requires exit code 0.
        datatool.start(QStringLiteral(SUITE_BIN_DIR "/datatool"), {QStringLiteral("build-demo"), dir.path()});
        QVERIFY(datatool.waitForFinished(120000) && datatool.exitCode() == 0);
        const QString folder = dir.filePath(QStringLiteral("Carts2"));
        const QStringList categories = LoadCategories(dir.filePath(QStringLiteral("rubrica.cat")));
        CardList cards;
        LoadCards(cards, QStringLiteral("Взрослые"), categories, folder);
        TCartItem *card = nullptr;
        for (const auto &c : cards)
            if (c->Fio.startsWith(QStringLiteral("Соколова")))
                card = c.get();
        // The test needs the card whose Fio starts with "Соколова", and that card must have at
        // least one visit.
        QVERIFY(card && card->Count() > 0);
        TReceptionItem &visit = *card->Receptions.front();
        QVERIFY(visit.QuesFull.contains(QStringLiteral("Давящая боль в левом виске/хуже перед менструацией")));

        TQuesGrid grid;
        grid.LoadField(visit.QuesFull);
        QTimer::singleShot(0, [] {
            auto *form = qobject_cast<TFormSimpleQues *>(QApplication::activeModalWidget());
            QVERIFY(form);
            TQuesGrid *g = form->Grid();
            // Three sections: Головокружение, Сон in Психика, Стул.
            for (const auto &[section, text] : {std::pair{1, QStringLiteral("Шаткость при быстром вставании")},
                                                std::pair{0, QStringLiteral("Сон поверхностный, просыпается от шума")},
                                                std::pair{18, QStringLiteral("Склонность к запорам")}}) {
                // SectionEnd gives the last row of the section. A new row is inserted only when
                // that row already has text, so an empty section's placeholder row is reused.
                const int end = g->SectionEnd(g->HeadRow(section));
                if (!g->RowEmpty(end))
                    g->InsertRow(end);
                // After an insert, end still holds text, so the new row is end + 1. An empty end
                // row is written in place.
                const int row = g->RowEmpty(end) ? end : end + 1;
                QVERIFY(g->SetEditedText(row, TQuesGrid::ColText, text));
            }
            g->Select(g->HeadRow(0) + 1);
            shoot(form, "demovisit-edit");
            form->ACT_SAVE->trigger();
        });
        QVERIFY(TFormSimpleQues::Edit(nullptr, grid, 1));
        // The edited grid goes back into the visit as field text before the visit's file is saved.
        visit.QuesFull = grid.FieldText();
        QVERIFY(SaveReceptions(*card, folder));

        // A fresh card with only the file name set proves the text was read back from disk and not
        // from memory.
        TCartItem again;
        again.FileName = card->FileName;
        QVERIFY(LoadReceptions(again, folder));
        TQuesGrid reopened;
        reopened.LoadField(again.Receptions.front()->QuesFull);
        QCOMPARE(reopened.FieldText(), visit.QuesFull);
        const TDinArray sections = reopened.GridToSections();
        // Section 0 already had rows, so the new row is appended after a CRLF. Sections 1 and 18
        // were empty, so they now hold only the typed text.
        QVERIFY(sections[0].endsWith(QStringLiteral("\r\nСон поверхностный, просыпается от шума")));
        QCOMPARE(sections[1], QStringLiteral("Шаткость при быстром вставании"));
        QCOMPARE(sections[18], QStringLiteral("Склонность к запорам"));
        QVERIFY(sections[2].startsWith(QStringLiteral("Давящая боль в левом виске/хуже перед менструацией")));
        if (!qEnvironmentVariableIsEmpty("SUITE_SCREENSHOT_DIR")) {
            TFormSimpleQues form;
            form.Grid()->CopyGrid(reopened);
            form.SetMode(2);
            activate(&form);
            shoot(&form, "demovisit-reopened");
        }
    }

    // Drops: a symptom row of another grid, and a list item's text.
    void drops()
    {
        RecordingSink sink;
        TQuesGrid main, other;
        main.LoadField(kStored);
        TQuesGridView source, target;
        source.SetGrid(&main);
        target.SetGrid(&other);
        target.SetModalityWidth(100);
        target.resize(500, 400);
        source.resize(500, 400);
        // An empty grid has a head and one empty row per section, at rows 0 and 1, then 2 and 3,
        // then 4. Row 4 is therefore the third section's head.
        const QPoint onGolova = target.CellRect(4, TQuesGrid::ColText).center();  // the head of "Голова"
        // Dropping row 1 of the source onto a head puts the row first in that section, on row 5.
        // Its text and modality stay split.
        QVERIFY(target.DropRow(&source, 1, onGolova));
        QCOMPARE(other.Cell(TQuesGrid::ColText, 5), QStringLiteral("Безразличие к близким"));
        QCOMPARE(other.Cell(TQuesGrid::ColModality, 5), QStringLiteral("хуже от утешения"));
        QVERIFY(!target.DropRow(&target, 1, onGolova));  // not onto its own grid
        QVERIFY(!target.DropRow(&source, 0, onGolova));  // a head does not move
        // Across the three drops exactly one message box is raised.
        QCOMPARE(sink.entries.size(), 1);
        // Dropped text has its <B> tags removed before it fills the modality cell under the point.
        QVERIFY(target.DropText(QStringLiteral("<B>от <B>холода"), target.CellRect(1, TQuesGrid::ColModality).center()));
        QCOMPARE(other.Cell(TQuesGrid::ColModality, 1), QStringLiteral("от холода"));
        // Text cannot be dropped onto a head row, and a read-only view refuses every drop.
        QVERIFY(!target.DropText(QStringLiteral("x"), target.CellRect(0, TQuesGrid::ColText).center()));
        target.SetReadOnly(true);
        QVERIFY(!target.DropText(QStringLiteral("x"), target.CellRect(1, TQuesGrid::ColText).center()));
    }

    // The help page: topics in a tree with their pictures, the chosen
    // topic's text with its formatting.
    void helpView()
    {
        THelpTree help;
        // LoadHelpTree reads RTF. The bracketed prefixes decide the tree placement: this sample
        // gives one top-level topic with "Child" beneath it.
        QVERIFY(help.LoadHelpTree("{\\rtf1 {\\b [l]Topic one}\\par Text of {\\i one}.\\par [c.]Child\\par Child text.\\par}"));
        THelpView view;
        // Before SetHelp is called the text pane shows a not-found message.
        QCOMPARE(view.RichEditHelp->toPlainText(), QStringLiteral("Помощь не найдена."));
        view.SetHelp(&help);
        QCOMPARE(view.TreeHelp->topLevelItemCount(), 1);
        QTreeWidgetItem *child = view.TreeHelp->topLevelItem(0)->child(0);
        QCOMPARE(child->text(0), QStringLiteral("Child"));
        QVERIFY(!child->icon(0).isNull());
        view.TreeHelp->setCurrentItem(view.TreeHelp->topLevelItem(0));
        // The topic's text keeps its RTF formatting. The italic run is checked right after.
        QCOMPARE(view.RichEditHelp->toPlainText(), QStringLiteral("Topic one\nText of one.\n"));
        QTextCursor c = view.RichEditHelp->document()->find(QStringLiteral("of one"));
        QVERIFY(c.charFormat().fontItalic());
        view.TreeHelp->setCurrentItem(nullptr);
        // With no topic selected, the text pane is hidden.
        QVERIFY(view.RichEditHelp->isHidden());

        if (!qEnvironmentVariableIsEmpty("SUITE_SCREENSHOT_DIR")) {
            QTemporaryDir dir;
            QProcess datatool;
            datatool.start(QStringLiteral(SUITE_BIN_DIR "/datatool"), {QStringLiteral("build-demo"), dir.path()});
            QVERIFY(datatool.waitForFinished(120000));
            TAnalysisData data;
            data.LoadAnalysisData(dir.path());
            THelpView demo;
            demo.SetHelp(&data.HelpA);
            demo.resize(900, 500);
            activate(&demo);
            // The third-level item is picked so the screenshot shows nested topics.
            demo.TreeHelp->setCurrentItem(demo.TreeHelp->topLevelItem(0)->child(0)->child(0));
            shoot(&demo, "helpview");
        }
    }

    void hugeCellsPaintAndMeasure()
    {
        TQuesGrid grid;
        // Row 1 gets 2,000,000 characters and row 2 gets 100,000 spaces, to check that painting
        // and measuring still finish.
        grid.LoadField(QStringLiteral("жжжж ").repeated(400000) + QStringLiteral("\\n") + QString(100000, u' '));
        TQuesGridView view;
        view.SetGrid(&grid);
        view.resize(500, 400);
        activate(&view);
        // Row height is capped at five default rows, however much text the cell holds. A head row
        // keeps the default height.
        QCOMPARE(view.RowHeight(1), 5 * TQuesGridView::DefaultRowHeight);
        QCOMPARE(view.RowHeight(0), TQuesGridView::DefaultRowHeight);
        QVERIFY(!view.grab().isNull());
        // The tooltip text for a huge cell is cut to at most 2000 characters.
        QVERIFY(view.HintAt(view.CellRect(1, TQuesGrid::ColText).center()).size() <= 2000);
    }
};

QTEST_MAIN(TestFormSimpleQues)
#include "tst_formsimpleques.moc"
