// The generic dialogs: the field-list dialog, the progress window and the small boxes.
#include "common/model/cp1251.h"
#include "common/model/globalvar.h"
#include "common/model/shellutil.h"
#include "common/ui/formabout.h"
#include "common/ui/formconfirmdel.h"
#include "common/ui/formdialog.h"
#include "common/ui/filedialogs.h"
#include "common/ui/formwait.h"
#include "common/ui/pickdialogs.h"
#include "common/ui/startup.h"
#include "recordingsink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Each private slot is a separate test case that QTest runs in declaration order. The user-facing
// strings are compared exactly, so a change to any dialog's wording has to be made here as well.
class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void requiredAndNonZeroValidation()
    {
        // The sink stores each message the dialog raises as an entry with kind, caption and text.
        // Tests compare against these entries rather than against a shown box.
        RecordingSink sink;
        TFormDialog dlg;
        dlg.SetTitle(QStringLiteral("Добавить категорию"));
        // ECount is optional, enabled and pre-filled with "0". It is registered for the non-zero
        // check on the next line, and that check only trips once every required field is filled.
        dlg.AddField(TFormDialog::KindText, QStringLiteral("Количество"), false, 80, true, false, QStringLiteral("0"),
                     QStringLiteral("ECount"));
        dlg.SetNonZero(QStringLiteral("ECount"));
        dlg.AddField(TFormDialog::KindText, QStringLiteral("Введите название"), false, 150, true, true, QString(),
                     QStringLiteral("EName"));
        // The initial text "Острые" is not among the items added below, so the drop-down starts
        // with no selected item.
        dlg.AddField(TFormDialog::KindCombo, QStringLiteral("Выберите"), false, 300, true, true, QStringLiteral("Острые"),
                     QStringLiteral("CCat"));
        dlg.AddItems(QStringLiteral("CCat"), {QStringLiteral("Хронические"), QStringLiteral("Дети")});

        // Required fields are checked before non-zero ones, whatever their order.
        dlg.BSaveClick();
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("Не введено значение.")});
        // Only the first failing check is reported: a single warning, and the dialog stays open
        // with a rejected result.
        QCOMPARE(sink.entries[0].kind, MsgKind::Warning);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));

        // The name is now filled, but the combo still holds only text that is not one of its
        // items. For a required drop-down, such free text counts as no value.
        dlg.Control<QLineEdit>(QStringLiteral("EName"))->setText(QStringLiteral("Острые"));
        sink.clear();
        dlg.BSaveClick();  // the drop-down's text matches no item
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("Не введено значение.")});

        // Index 1 is "Дети". With both required fields valid, the next click reaches the non-zero
        // check on ECount, which still holds "0".
        dlg.Control<QComboBox>(QStringLiteral("CCat"))->setCurrentIndex(1);
        sink.clear();
        dlg.BSaveClick();
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("Значение не может быть равным нулю.")});
        QCOMPARE(dlg.result(), int(QDialog::Rejected));

        dlg.Control<QLineEdit>(QStringLiteral("ECount"))->setText(QStringLiteral("12"));
        sink.clear();
        dlg.BSaveClick();
        QVERIFY(sink.entries.isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // FieldText on a drop-down returns the text of the selected item.
        QCOMPARE(dlg.FieldText(QStringLiteral("CCat")), QStringLiteral("Дети"));
        QCOMPARE(dlg.FieldText(QStringLiteral("EName")), QStringLiteral("Острые"));
    }

    void fieldLimit()
    {
        RecordingSink sink;
        TFormDialog dlg;
        // Fields B1 to B21 fill the dialog to its limit of 21 fields. Each of these AddField calls
        // returns true and raises no message.
        for (int i = 1; i <= 21; ++i)
            QVERIFY(dlg.AddField(TFormDialog::KindCheck, QStringLiteral("Удалить № %1?").arg(i), false, 300, true,
                                 false, QStringLiteral("False"), QStringLiteral("B%1").arg(i)));
        QVERIFY(sink.entries.isEmpty());
        // The size is captured so the test can show that a refused field leaves the layout
        // untouched.
        const QSize before = dlg.size();
        // The 22nd field is refused. AddField returns false, no control named B22 is created, the
        // dialog does not grow, and exactly one error entry is raised.
        QVERIFY(!dlg.AddField(TFormDialog::KindCheck, QStringLiteral("лишний"), false, 300, true, false, QString(),
                              QStringLiteral("B22")));
        QCOMPARE(dlg.FieldCount(), 21);
        QCOMPARE(dlg.size(), before);
        QVERIFY(!dlg.FindControl(QStringLiteral("B22")));
        QCOMPARE(sink.entries.size(), 1);
        QCOMPARE(sink.entries[0].kind, MsgKind::Error);
        QCOMPARE(sink.entries[0].caption, QStringLiteral("Создание диалога"));
        QCOMPARE(sink.entries[0].text, QStringLiteral("Количество создаваемых объектов перевышено."));

        // ClearFields removes every field and its control, and resets the count. Adding fields
        // works again afterwards.
        dlg.ClearFields();
        QCOMPARE(dlg.FieldCount(), 0);
        QVERIFY(!dlg.FindControl(QStringLiteral("B1")));
        QVERIFY(dlg.AddField(TFormDialog::KindText, QStringLiteral("a"), false, 50, true, false, QString(),
                             QStringLiteral("E")));
    }

    void geometry()
    {
        TFormDialog dlg;
        const QSize empty = dlg.size();
        // An empty dialog is 350 pixels wide. Its height at this point is the base that the row
        // heights below are added to.
        QCOMPARE(empty.width(), 350);

        // A wrapped label taller than 10 pixels makes its row 10 pixels taller than the label.
        dlg.AddField(TFormDialog::KindLabel, QStringLiteral("Глава: \"Голова\": длинное пояснение, которое не "
                                                            "помещается в одну строку шириной 150 точек"),
                     true, 150, true, false, QString(), QStringLiteral("L"));
        QLabel *head = dlg.FieldLabel(0);
        // Wrapping is proven by a label taller than two lines, allowing 2 pixels of slack.
        QVERIFY(head->height() > 2 * head->fontMetrics().height() - 2);
        QCOMPARE(head->width(), 150);
        QCOMPARE(head->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        // The dialog grows by the label's own height plus 10. The first row starts at (8, 8).
        QCOMPARE(dlg.height(), empty.height() + head->height() + 10);
        QCOMPARE(head->pos(), QPoint(8, 8));

        struct Row
        {
            int kind;
            int width;
            int expectedWidth;
        };
        // Each entry gives a field kind, the width requested, and the width expected back. A check
        // box is always 20 wide. The colour chooser is widened to 130 and the font chooser to 200,
        // while a text field keeps whatever width it was asked for.
        const Row rows[] = {{TFormDialog::KindText, 120, 120},
                            {TFormDialog::KindCheck, 300, 20},
                            {TFormDialog::KindColor, 50, 130},
                            {TFormDialog::KindFont, 50, 200},
                            {TFormDialog::KindText, 500, 500}};
        int i = 1;
        for (const Row &r : rows) {
            const int heightBefore = dlg.height();
            const QString name = QStringLiteral("F%1").arg(i);
            QVERIFY(dlg.AddField(r.kind, QStringLiteral("Поле %1:").arg(i), false, r.width, true, false, QString(), name));
            QLabel *label = dlg.FieldLabel(i);
            QWidget *control = dlg.FindControl(name);
            QCOMPARE(label->x(), 8);
            // The 50-pixel band at the bottom of the dialog holds the buttons. A new row takes the
            // top of that band, and the dialog then grows by the row height plus 10.
            QCOMPARE(label->y(), heightBefore - 50);  // the next row starts where the buttons' area began
            // Each control sits 8 pixels right of its label and 2 pixels above the label's top.
            QCOMPARE(control->x(), label->x() + label->width() + 8);
            QCOMPARE(control->y(), label->y() - 2);
            // The choosers grow beyond their width only as far as their prompt needs.
            const int prompt = control->fontMetrics().horizontalAdvance(QStringLiteral("Щелкните для выбора")) + 16;
            const bool chooser = r.kind == TFormDialog::KindColor || r.kind == TFormDialog::KindFont;
            // For the choosers, the expected width is the larger of the table width and the
            // prompt's text width plus 16 pixels.
            QCOMPARE(control->width(), chooser ? qMax(r.expectedWidth, prompt) : r.expectedWidth);
            QCOMPARE(dlg.height(), heightBefore + label->height() + 10);
            QVERIFY(dlg.width() >= control->x() + control->width() + 8);
            ++i;
        }
        QWidget *wide = dlg.FindControl(QStringLiteral("F5"));
        // The 500-wide text field is the widest row. The dialog's width is set by it: the
        // control's right edge plus an 8-pixel margin.
        QCOMPARE(dlg.width(), wide->x() + wide->width() + 8);
        // The buttons end up below the last row, with Save to the left of Cancel.
        QVERIFY(dlg.BSave->y() > wide->y() + wide->height());
        QVERIFY(dlg.BSave->x() < dlg.BCancel->x());
    }

    void initialValues()
    {
        TFormDialog dlg;
        // Every field added through this helper shares the caption "x" and width 100. The name is
        // given in Latin-1, while the initial value is given in UTF-8 so that Cyrillic values
        // survive.
        auto add = [&](int kind, const char *initial, const char *name, bool enabled = true) {
            dlg.AddField(kind, QStringLiteral("x"), false, 100, enabled, false, QString::fromUtf8(initial),
                         QString::fromLatin1(name));
        };
        add(TFormDialog::KindDate, "05.03.2024", "D1");
        // A date that does not parse as day.month.year falls back to today's date, as the check
        // below shows.
        add(TFormDialog::KindDate, "вчера", "D2");
        add(TFormDialog::KindCheck, "True", "C1");
        add(TFormDialog::KindCheck, "1", "C2");
        // Only "True" and "1" start a check box checked. Any other text, such as "да", leaves it
        // unchecked.
        add(TFormDialog::KindCheck, "да", "C3");
        add(TFormDialog::KindColor, "clRed", "K1");
        // 8388608 is 128 << 16. The colour number keeps blue in bits 16 to 23, so this becomes (0,
        // 0, 128).
        add(TFormDialog::KindColor, "8388608", "K2");  // navy as a number
        // A name that matches no colour falls back to black.
        add(TFormDialog::KindColor, "нет такого", "K3");
        add(TFormDialog::KindText, "текст", "T1", false);
        QCOMPARE(dlg.Control<QDateEdit>(QStringLiteral("D1"))->date(), QDate(2024, 3, 5));
        QCOMPARE(dlg.Control<QDateEdit>(QStringLiteral("D2"))->date(), QDate::currentDate());
        QVERIFY(dlg.Control<QCheckBox>(QStringLiteral("C1"))->isChecked());
        QVERIFY(dlg.Control<QCheckBox>(QStringLiteral("C2"))->isChecked());
        QVERIFY(!dlg.Control<QCheckBox>(QStringLiteral("C3"))->isChecked());
        // The check box carries a two-space caption, because its prompt lives in the separate
        // field label.
        QCOMPARE(dlg.Control<QCheckBox>(QStringLiteral("C1"))->text(), QStringLiteral("  "));
        QCOMPARE(dlg.FieldColor(QStringLiteral("K1")), QColor(255, 0, 0));
        QCOMPARE(dlg.FieldColor(QStringLiteral("K2")), QColor(0, 0, 128));
        QCOMPARE(dlg.FieldColor(QStringLiteral("K3")), QColor(0, 0, 0));
        // A colour field is shown as a line edit holding the prompt text, not the colour's name.
        QCOMPARE(dlg.Control<QLineEdit>(QStringLiteral("K1"))->text(), QStringLiteral("Щелкните для выбора"));
        QVERIFY(!dlg.FindControl(QStringLiteral("T1"))->isEnabled());
        // FieldText gives the date back in the same day.month.year form, the check box as "True",
        // and the colour as its number.
        QCOMPARE(dlg.FieldText(QStringLiteral("D1")), QStringLiteral("05.03.2024"));
        QCOMPARE(dlg.FieldText(QStringLiteral("C1")), QStringLiteral("True"));
        QCOMPARE(dlg.FieldText(QStringLiteral("K2")), QStringLiteral("8388608"));
    }

    void dropDownItems()
    {
        TFormDialog dlg;
        dlg.AddField(TFormDialog::KindCombo, QStringLiteral("a"), false, 100, true, false, QStringLiteral("Дети"),
                     QStringLiteral("A"));
        dlg.AddField(TFormDialog::KindCombo, QStringLiteral("b"), false, 100, true, false, QStringLiteral("Прочее"),
                     QStringLiteral("B"));
        const QStringList items{QStringLiteral("Взрослые"), QStringLiteral("Дети")};
        dlg.AddItems(QStringLiteral("A"), items);
        dlg.AddItems(QStringLiteral("B"), items);
        // Initial text that matches an item selects that item. "Дети" is index 1 of the list added
        // afterwards, so matching happens when AddItems runs.
        QCOMPARE(dlg.Control<QComboBox>(QStringLiteral("A"))->currentIndex(), 1);
        // "Прочее" is not in the list, so B has no selection. FieldText still returns the initial
        // text.
        QCOMPARE(dlg.Control<QComboBox>(QStringLiteral("B"))->currentIndex(), -1);
        QCOMPARE(dlg.FieldText(QStringLiteral("B")), QStringLiteral("Прочее"));
    }

    void choosersAndFocus()
    {
        // The colour picker is replaced with one that always returns blue, so no real picker
        // opens. It is reset to nullptr once the check is done.
        SetColorPicker([](QWidget *, const QColor &) { return std::optional<QColor>(QColor(0, 0, 255)); });
        TFormDialog dlg;
        dlg.AddField(TFormDialog::KindLabel, QStringLiteral("Заголовок"), false, 200, true, false, QString(),
                     QStringLiteral("L"));
        dlg.AddField(TFormDialog::KindText, QStringLiteral("a"), false, 100, false, false, QString(), QStringLiteral("A"));
        dlg.AddField(TFormDialog::KindColor, QStringLiteral("Цвет"), false, 0, true, false, QStringLiteral("0"),
                     QStringLiteral("K"));
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        // Initial focus skips the label and the disabled text field, and lands on the first
        // enabled input: the colour field.
        QCOMPARE(dlg.focusWidget(), dlg.FindControl(QStringLiteral("K")));
        // Pressing Space on the colour field opens the picker. The picker's blue result is then
        // stored as the field's colour.
        QTest::keyClick(dlg.FindControl(QStringLiteral("K")), Qt::Key_Space);
        QCOMPARE(dlg.FieldColor(QStringLiteral("K")), QColor(0, 0, 255));
        // Blue (0, 0, 255) is stored as 255 << 16 = 16711680, the same blue-in-bits-16-to-23
        // layout seen at K2 above.
        QCOMPARE(dlg.FieldText(QStringLiteral("K")), QString::number(255 << 16));
        dlg.hide();
        SetColorPicker(nullptr);

        // With no fields left, focus falls back to the Save button.
        dlg.ClearFields();
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QCOMPARE(dlg.focusWidget(), dlg.BSave);
    }

    void progressOutcome_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("errorTitle");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("success");
        // msgKind holds a MsgKind value as an int. A value of -1 means the job ends without any
        // message.
        QTest::addColumn<int>("msgKind");  // -1: no message
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        const QString ok = QStringLiteral("Экспорт завершен.");
        // When an error title is set, it wins over both notice and success. The caption names the
        // office program for the job kind. The text is the title, a carriage return, and the error
        // details.
        QTest::newRow("error wins") << int(TJobKind::Word) << QStringLiteral("Нет шаблона") << QStringLiteral("n") << ok
                                    << int(MsgKind::Error) << QStringLiteral("Microsoft Word")
                                    << QStringLiteral("Нет шаблона\rcart.dotx");
        QTest::newRow("excel error") << int(TJobKind::Excel) << QStringLiteral("Сбой") << QString() << QString()
                                     << int(MsgKind::Error) << QStringLiteral("Microsoft Excel")
                                     << QStringLiteral("Сбой\rcart.dotx");
        // A notice produces a warning even when a success text was given.
        QTest::newRow("notice, not success") << int(TJobKind::Routine) << QString() << QStringLiteral("Прервано.") << ok
                                             << int(MsgKind::Warning) << QStringLiteral("Внимание")
                                             << QStringLiteral("Прервано.");
        QTest::newRow("success") << int(TJobKind::Routine) << QString() << QString() << ok << int(MsgKind::Info)
                                 << QStringLiteral("Информация") << ok;
        // With no error, notice or success text, nothing is reported.
        QTest::newRow("nothing") << int(TJobKind::Routine) << QString() << QString() << QString() << -1 << QString()
                                 << QString();
    }

    void progressOutcome()
    {
        QFETCH(int, kind);
        QFETCH(QString, errorTitle);
        QFETCH(QString, notice);
        QFETCH(QString, success);
        QFETCH(int, msgKind);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        RecordingSink sink;
        TFormWait wait;
        // The same window runs the job twice, first with showResult false and then true. The
        // second pass relies on PrepareJob clearing the result left by the first.
        for (bool showResult : {false, true}) {
            sink.clear();
            wait.PrepareJob(TJobKind(kind), showResult, success);
            wait.SetJob([&](TFormWait &w) {
                w.Result.ErrorTitle = errorTitle;
                w.Result.ErrorDetails = QStringLiteral("cart.dotx");
                w.Result.Notice = notice;
            });
            // The job timer runs the job, and the close timer then reports its result. This order
            // is needed because the report reads what the job wrote.
            wait.JobTimerFired();
            wait.CloseTimerFired();
            // With showResult false, nothing is reported whatever the outcome. The same holds for
            // the "nothing" row.
            if (!showResult || msgKind < 0) {
                QVERIFY(sink.entries.isEmpty());
                continue;
            }
            QCOMPARE(sink.entries.size(), 1);
            QCOMPARE(int(sink.entries[0].kind), msgKind);
            QCOMPARE(sink.entries[0].caption, caption);
            QCOMPARE(sink.entries[0].text, text);
        }
    }

    void progressRun()
    {
        RecordingSink sink;
        TFormWait wait;
        wait.PrepareJob(TJobKind::Word, true, QStringLiteral("Готово."));
        // PrepareJob disables Stop and resets the counter to 0 of 100. The job itself must
        // re-enable Stop if it supports stopping.
        QVERIFY(!wait.BStop->isEnabled());
        QCOMPARE(wait.LabelCounter->text(), QStringLiteral("0 из 100"));
        wait.Param = QStringLiteral("param");
        QString seenOperation;
        bool visibleAtReport = true;
        int steps = 0;
        wait.SetJob([&](TFormWait &w) {
            // The job reads the operation label while it is running. RunJob has already set the
            // label by then, from the job kind.
            seenOperation = w.LabelOperation->text();
            QCOMPARE(w.Param, QStringLiteral("param"));
            w.SetStopEnabled(true);
            w.SetProgress(3, 0);
            // "Стоп" is pressed while the job runs; the job sees it between steps.
            QTimer::singleShot(30, w.BStop, &QPushButton::click);
            // The click can only arrive if Stopped or StepProgress lets queued events run. The cap
            // of 100000 steps ends the loop if they never do.
            while (!w.Stopped() && steps < 100000) {
                w.StepProgress();
                ++steps;
                QThread::msleep(1);
            }
            w.Result.Notice = QStringLiteral("Операция прервана.");
        });
        // The finished handler records whether the window is still visible. At that point it has
        // already been hidden, so the report comes after the window closes.
        QObject::connect(&wait, &QDialog::finished, &wait, [&] { visibleAtReport = wait.isVisible(); });
        wait.RunJob();
        QCOMPARE(seenOperation, QStringLiteral("Запускается Microsoft Word..."));
        QVERIFY(wait.StopRequested());
        QVERIFY(steps > 0 && steps < 100000);
        QVERIFY(!visibleAtReport);
        // The notice the job set after stopping is the only message reported.
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("Операция прервана.")});

        // The counter wraps after the maximum; preparing again resets everything.
        wait.SetProgress(2, 2);
        // With both values at 2, the counter is at its maximum. One step wraps it to 0 and the
        // next gives 1.
        wait.StepProgress();
        QCOMPARE(wait.LabelCounter->text(), QStringLiteral("0 из 2"));
        wait.StepProgress();
        QCOMPARE(wait.LabelCounter->text(), QStringLiteral("1 из 2"));
        // PrepareJob clears the stop request, Param and the previous result, and restores the
        // counter to 0 of 100.
        wait.PrepareJob(TJobKind::Routine, false, QString());
        QVERIFY(!wait.StopRequested());
        QVERIFY(wait.Param.isEmpty() && wait.Result.Notice.isEmpty());
        QCOMPARE(wait.LabelCounter->text(), QStringLiteral("0 из 100"));
    }

    void confirmDelete()
    {
        // The name passed in is shown in bold under the fixed title "Удаление".
        TFormConfirmDel dlg(QStringLiteral("Иванова Анна"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Удаление"));
        QCOMPARE(dlg.LabelName->text(), QStringLiteral("Иванова Анна"));
        QVERIFY(dlg.LabelName->font().bold());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QCOMPARE(dlg.focusWidget(), dlg.BCancel);
        // Focus starts on Cancel, so Return rejects the dialog. Only an explicit click on Yes
        // accepts it.
        QTest::keyClick(&dlg, Qt::Key_Return);  // the default is "Отменить"
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        dlg.BYes->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    void aboutBox()
    {
        QTemporaryDir dir;
        // QVERIFY inside the lambda returns only from the lambda, not from the test. A failed open
        // is still recorded as a test failure.
        auto write = [&](const char *name, const QByteArray &bytes) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        // info.txt is stored in CP1251 with CRLF line ends. The memo shows it decoded, with a
        // plain newline between the lines.
        write("info.txt", Cp1251::encode(QStringLiteral("Первая строка\r\nВторая")));
        GlobalVar().Title = QStringLiteral("Ruzuzavidev");
        GlobalVar().Version = QStringLiteral(" v2.9");
        {
            // At this point the folder holds only info.txt. The license memo then names
            // License.txt, and the site button stays hidden.
            TFormAbout about(nullptr, dir.path());
            // The title label joins Title and Version directly, so the leading space belongs to
            // Version.
            QCOMPARE(about.LabelTitle->text(), QStringLiteral("Ruzuzavidev v2.9"));
            QCOMPARE(about.MemoInfo->toPlainText(), QStringLiteral("Первая строка\nВторая"));
            QVERIFY(about.MemoLicense->toPlainText().contains(QStringLiteral("License.txt")));
            QVERIFY(about.BSite->isHidden());
        }
        write("about.ini", "[ABOUT]\r\nSITE=file:///bin/sh\r\n");
        // This about.ini differs from the next one in both section case and scheme, and it yields
        // no site address. The test does not show which of those two differences causes it.
        QVERIFY(TFormAbout::SiteAddress(dir.path()).isEmpty());
        write("about.ini", "[About]\r\nsite = https://example.org/programs\r\n");
        TFormAbout about(nullptr, dir.path());
        QVERIFY(!about.BSite->isHidden());
        QList<QUrl> opened;
        // The document opener is replaced so that clicking the site button records the address
        // instead of opening it. It is restored to nullptr straight afterwards.
        SetDocumentOpener([&](const QUrl &u) {
            opened << u;
            return true;
        });
        about.BSite->click();
        SetDocumentOpener(nullptr);
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/programs"))});
    }
    // File dialogs start in Documents, then in the folder last chosen in the
    // run, and leave nothing in the user's folders: Qt's dialog writes its
    // history into the configuration folder unless told otherwise.
    void fileDialogsStartAndKeepNothing()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // Both variables are saved before they are redirected into the temporary folder, so that
        // every path the dialogs touch lies inside it.
        const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
        // The guard restores both variables even if a QVERIFY returns from the test early.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("Documents"))));
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("cases"))));
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // DefaultDialogFolder follows the redirected HOME, so the first dialog opens in this
        // Documents folder.
        QCOMPARE(DefaultDialogFolder(), documents);

        QStringList shownIn;
        const auto answer = [&](const QString &file) {
            // The zero-delay timer fires only once the modal dialog's own event loop is running.
            // That is when activeModalWidget finds it and records its starting folder.
            QTimer::singleShot(0, [&, file] {
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                shownIn << dialog->directory().absolutePath();
                if (file.isEmpty()) {
                    dialog->reject();
                    return;
                }
                dialog->selectFile(file);
                // accept is called through QDialog, where it is public, and virtual dispatch still
                // reaches the file dialog's override.
                static_cast<QDialog *>(dialog)->accept();
            });
        };
        TFileRequest request;
        request.caption = QStringLiteral("Сохранить случай как");
        request.filter = QStringLiteral("Файл случая (*.dbs)");
        request.defaultSuffix = QStringLiteral("dbs");
        request.save = true;
        answer(home.filePath(QStringLiteral("cases/first")));
        // The chosen name "first" has no suffix. defaultSuffix adds ".dbs", and the folder "cases"
        // becomes the remembered one.
        QCOMPARE(AskFileName(nullptr, request), home.filePath(QStringLiteral("cases/first.dbs")));
        // A cancelled dialog returns an empty name and keeps the remembered folder.
        answer(QString());
        QVERIFY(AskFileName(nullptr, request).isEmpty());
        // A bare name is proposed in the remembered folder.
        request.start = QStringLiteral("Статья.htm");
        answer(QString());
        QVERIFY(AskFileName(nullptr, request).isEmpty());
        // The three dialogs opened in Documents, then in "cases", then in "cases" again. The last
        // one shows that a bare start name does not send the dialog back to Documents.
        QCOMPARE(shownIn, (QStringList{documents, home.filePath(QStringLiteral("cases")),
                                       home.filePath(QStringLiteral("cases"))}));

        QStringList written;
        // Hidden files and subfolders are walked too, so a history file written under .config
        // would appear here.
        QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            written << it.next();
        QVERIFY2(written.isEmpty(), qPrintable(written.join(u'\n')));
    }

    // Qt's own texts come in Russian when its catalogues are there, and a
    // folder without them changes nothing.
    void qtTranslations()
    {
        QTemporaryDir empty;
        // A folder without catalogues loads nothing, and the button text stays in English.
        QCOMPARE(LoadQtTranslations(empty.path()), 0);
        QCOMPARE(QDialogButtonBox(QDialogButtonBox::Cancel).buttons().constFirst()->text(), QStringLiteral("Cancel"));
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        // The rest of the test needs the installed qtbase Russian catalogue and is skipped without
        // it.
        if (!QFileInfo::exists(folder + QStringLiteral("/qtbase_ru.qm")))
            QSKIP("Qt's Russian catalogues are not installed");
        QVERIFY(LoadQtTranslations(folder) >= 1);
        QCOMPARE(QDialogButtonBox(QDialogButtonBox::Cancel).buttons().constFirst()->text(), QStringLiteral("Отмена"));
        QLineEdit edit;
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (const QAction *a : menu->actions())
            texts << a->text().remove(u'&');
        QVERIFY2(texts.join(u' ').contains(QStringLiteral("Вставить")), qPrintable(texts.join(u' ')));
    }
};

// QTEST_MAIN creates the application object that the dialogs need and runs every test slot in this
// class.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
