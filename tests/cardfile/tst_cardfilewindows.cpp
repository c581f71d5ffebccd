// The card file's windows as the practitioner uses them, offscreen: modal
// windows are answered through the dialog seam, messages through the
// recording sink.
#include "analysis/model/analysisdata.h"
#include "analysis/model/followup.h"
#include "analysis/model/quesgrid.h"
#include "analysis/ui/analysislist.h"
#include "analysis/ui/formanalyse.h"
#include "analysis/ui/formsimpleques.h"
#include "analysis/ui/quesgridview.h"
#include "cardfile/model/calendarmodel.h"
#include "cardfile/model/cardlistmodel.h"
#include "cardfile/model/cardlock.h"
#include "cardfile/model/cardstore.h"
#include "cardfile/model/categories.h"
#include "cardfile/model/coursepainter.h"
#include "cardfile/model/patientbase.h"
#include "cardfile/model/receptionfile.h"
#include "cardfile/ui/dialogexec.h"
#include "cardfile/ui/formcourse.h"
#include "cardfile/ui/formmainrep.h"
#include "cardfile/ui/formmedcart2.h"
#include "cardfile/ui/formplan.h"
#include "cardfile/ui/formreception.h"
#include "cardfile/ui/formimportbase.h"
#include "cardfile/ui/longtextedit.h"
#include "cardfile/ui/patientbasecommands.h"

#include "common/model/cp1251.h"
#include "common/model/globalvar.h"
#include "common/model/inifile.h"
#include "common/model/officebridge.h"
#include "common/model/shellutil.h"
#include "common/ui/officejob.h"
#include "common/ui/formdialog.h"
#include "common/ui/startup.h"
#include "repertory/ui/formrepertorize.h"
#include "otherworkplace.h"
#include "recordingsink.h"
#include "testfiles.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDirIterator>
#include <QFile>
#include <QFileSystemWatcher>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

#include <deque>

using namespace Qt::StringLiterals;

namespace {

// Answers the modal windows in turn; each handler gets the dialog.
struct DialogScript
{
    // Handlers for the coming modal windows, used front first; each gets the dialog and returns
    // its result code.
    std::deque<std::function<int(QDialog *)>> steps;
    // Object names of every dialog that reached the hook, in order, whether or not a handler
    // answered it.
    QStringList shown;
    // Installs the hook for as long as the script lives. Each window shown through DialogExec is
    // recorded and handed to the next handler instead of running a modal loop. Once the steps run
    // out, a window is rejected, so an unexpected window cancels rather than waits.
    DialogScript()
    {
        DialogExec() = [this](QDialog *d) {
            shown << d->objectName();
            if (steps.empty())
                return int(QDialog::Rejected);
            // The step is taken off the queue before it runs. A handler that opens further
            // windows, which come back through this same hook, therefore meets the following
            // steps, and it may queue new ones with then().
            auto step = std::move(steps.front());
            steps.pop_front();
            return step(d);
        };
    }
    // Puts a real exec back, so windows opened after the script ends run modally again.
    ~DialogScript()
    {
        DialogExec() = [](QDialog *d) { return d->exec(); };
    }
    void then(std::function<int(QDialog *)> f) { steps.push_back(std::move(f)); }
    // A field-list dialog confirmed with a text.
    void enter(const QString &text)
    {
        then([text](QDialog *d) {
            auto *f = static_cast<TFormDialog *>(d);
            if (auto *e = f->Control<QLineEdit>(u"E1"_s))
                e->setText(text);
            if (auto *c = f->Control<QComboBox>(u"E1"_s))
                c->setCurrentIndex(c->findText(text));
            return int(QDialog::Accepted);
        });
    }
};

// Reads a whole file as Windows-1251 text. A file that cannot be opened reads as an empty string,
// the same as an empty file.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? Cp1251::decode(f.readAll()) : QString();
}

} // namespace

// Drives the real windows against a fresh data folder for each test. Dialogs are answered through
// DialogScript, and message boxes through the answers queued in the sink.
class TestCardfileWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsOnStartPageAndSwitches();
    void addCategory_data();
    void addCategory();
    void deleteCurrentCategoryShowsItsCardsUnderNone();
    void moveCards();
    void deleteCardSelectsNeighbour_data();
    void deleteCardSelectsNeighbour();
    void searchWrapsAround();
    void commandsFollowSelection();
    void exportThenImportBase();
    void printCardAndDay();
    void planFromCalendarAndTurnIntoVisit();
    void planDialogNeedsPatient();
    void moveAndDeleteAppointment();
    void newCardAndVisitRoundTrip();
    void prescribing();
    void cyclePanels();
    void followUpErrors();
    void repertoryKeepsUninstalledIds();
    void readOnlyVisit();
    void editedCardIsLocked();
    void readOnlyCardWindow();
    void listFollowsTheFolder();
    void baseElsewhereIsNeverMade();
    void exitWritesTheDaysBackup_data();
    void exitWritesTheDaysBackup();
    void exitBackupFailsOrSkipsQuietly();
    void cardChangedElsewhere();
    void calendarWritesOntoTheFileAsItIs();
    void categoriesOfOtherWorkplacesStay();
    void questioningEditor();
    void analysisWindow();
    void complaintKeys();
    void unreadableReceptionsTakeNoAppointment();
    void enterInFields_data();
    void enterInFields();
    void previousComplaintsAskFirst_data();
    void previousComplaintsAskFirst();
    void cancelAsksOnlyAfterChanges_data();
    void cancelAsksOnlyAfterChanges();
    void categoryNameOutsideCodePage();
    void calendarLeavesFocusWhereItIsPut();
    void toolBarsFitTheMinimumSize();
    void keptLinesSurviveTheCardWindow();
    void longComplaintSurvivesItsEditor();
    void courseWindow();
    void longAnamnesisKeptWhole_data();
    void longAnamnesisKeptWhole();
    void longLineKeysKeepTheText();

private:
    void makeCard(const QString &fio, const QString &category, const QString &num = QString());

    // One temporary folder for the whole run; init makes a numbered subfolder in it for each test.
    QTemporaryDir m_tmp;
    QString m_folder;
    // Made afresh by init for each test and deleted by cleanup after the main window.
    RecordingSink *m_sink = nullptr;
    // Repertorization window shared by every test. The first page's remedy list holds the same
    // four names that prescribing() expects the visit window to list.
    TFormRepertorize *m_rep = nullptr;
    // The main window under test, rebuilt for each test. Tests that delete it themselves set it to
    // null, so cleanup's delete does nothing.
    TFormMainRep *m_main = nullptr;
};

void TestCardfileWindows::initTestCase()
{
    // The date texts compared in the tests, such as month names in the day label, are in Russian.
    ApplyRussianLocale();
    m_rep = new TFormRepertorize;
    m_rep->Repertories().Page(0).Tables.RemedyList = {u"sulph"_s, u"acon"_s, u"Nux-v."_s, u"bell"_s};
}

void TestCardfileWindows::init()
{
    // A fresh program folder for every test.
    static int n = 0;
    // A static counter gives each test its own folder, so files one test writes never meet the
    // next test.
    const QString data = m_tmp.filePath(QString::number(++n));
    QVERIFY(QDir().mkpath(data));
    // Both the data folder and the card folder setting point into the new folder.
    GlobalVar().Settings[SettingsSlot::DataDir] = data;
    m_folder = data + u"/Carts2"_s;
    GlobalVar().Settings[SettingsSlot::Carts2] = m_folder;
    QVERIFY(QDir().mkpath(m_folder));
    // Three categories, "<нет>" first, four adult cards numbered 1 to 4 and one child card.
    // "Взрослые" is saved as the last category, so the main window opens showing the four adults.
    QVERIFY(SaveCategories({u"<нет>"_s, u"Дети"_s, u"Взрослые"_s}));
    makeCard(u"Петров Иван"_s, u"Взрослые"_s, u"1"_s);
    makeCard(u"Иванов Петр"_s, u"Взрослые"_s, u"2"_s);
    makeCard(u"Сидорова Анна"_s, u"Взрослые"_s, u"3"_s);
    makeCard(u"Иванова Мария"_s, u"Взрослые"_s, u"4"_s);
    makeCard(u"Малышев Коля"_s, u"Дети"_s, u"5"_s);
    QVERIFY(SaveLastCategory(u"Взрослые"_s));
    m_sink = new RecordingSink;
    // The main window loads the cards only after the folder and the settings are in place.
    m_main = new TFormMainRep;
    m_main->LoadCardFile();
    m_main->resize(1024, 768);
}

void TestCardfileWindows::cleanup()
{
    // The window is deleted before the sink it may report through.
    delete m_main;
    m_main = nullptr;
    delete m_sink;
    m_sink = nullptr;
}

// Writes a new card into the given category on disk. The list shows it after a reload, or when the
// folder watcher notices it, as listFollowsTheFolder relies on.
void TestCardfileWindows::makeCard(const QString &fio, const QString &category, const QString &num)
{
    TCartItem c;
    c.Fio = fio;
    c.Num = num;
    QVERIFY(CreateCard(c, category, m_folder));
}

// The window opens on the start page with an empty caption and the last category chosen; the two
// commands switch the page and the caption.
void TestCardfileWindows::startsOnStartPageAndSwitches()
{
    QCOMPARE(m_main->CurrentPage(), int(TFormMainRep::PageStart));
    QVERIFY(m_main->LabelCaption->text().isEmpty());
    QCOMPARE(m_main->CurrentCategory(), u"Взрослые"_s);
    QCOMPARE(m_main->ComboCategory->currentText(), u"Взрослые"_s);
    QCOMPARE(m_main->Cards()->rowCount(), 4);
    m_main->ACT_CALENDAR->trigger();
    QCOMPARE(m_main->CurrentPage(), int(TFormMainRep::PageCalendar));
    QCOMPARE(m_main->LabelCaption->text(), u"Календарь"_s);
    QVERIFY(m_main->ACT_CALENDAR->isChecked());
    m_main->ACT_CARTS->trigger();
    QCOMPARE(m_main->LabelCaption->text(), u"База данных пациентов"_s);
    // The last category is written when the window goes.
    m_main->SetCurrentCategory(u"Дети"_s);
    // Deleting the window writes the current category, which is then read back. m_main is set to
    // null so cleanup does not delete it again.
    delete m_main;
    m_main = nullptr;
    QCOMPARE(LoadLastCategory({u"<нет>"_s, u"Дети"_s}), u"Дети"_s);
}

// typed holds what is entered into the name dialog in turn, warnings the messages expected, and
// added the new category, or empty when none is added. A refused name brings the dialog back:
// "<НЕТ>" matches "<нет>" ignoring case, and " дети" matches "Дети" after trimming, with the
// warning quoting the trimmed text as typed. In the last row no step is left for the second
// dialog, so it is rejected.
void TestCardfileWindows::addCategory_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QString>("added");
    QTest::newRow("trimmed") << QStringList{u"  Пожилые "_s} << QStringList() << u"Пожилые"_s;
    QTest::newRow("<нет> in other case, then a new one")
        << QStringList{u"<НЕТ>"_s, u"Новая"_s}
        << QStringList{u"Категория \"<НЕТ>\" существует, введите другое название."_s} << u"Новая"_s;
    QTest::newRow("existing after trimming, then cancelled")
        << QStringList{u" дети"_s} << QStringList{u"Категория \"дети\" существует, введите другое название."_s}
        << QString();
}

void TestCardfileWindows::addCategory()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, warnings);
    QFETCH(QString, added);
    DialogScript script;
    for (const QString &t : typed)
        script.enter(t);
    m_sink->clear();
    m_main->AddCategory();
    QCOMPARE(m_sink->texts(), warnings);
    // Nothing added: the three categories and the current one stay.
    if (added.isEmpty()) {
        QCOMPARE(m_main->Categories().size(), 3);
        QCOMPARE(m_main->CurrentCategory(), u"Взрослые"_s);
        return;
    }
    // A new category becomes current and empty, and is last both in memory and in the category
    // file.
    QCOMPARE(m_main->Categories().last(), added);
    QCOMPARE(m_main->CurrentCategory(), added);
    QCOMPARE(m_main->Cards()->rowCount(), 0);
    QCOMPARE(LoadCategories().last(), added);
    // A card made in it is listed under it on the next load.
    m_main->ACT_NEW->setEnabled(true);
    // The card window is answered with only a name. LoadCards then reads the folder again, so the
    // card is listed from disk under the new category.
    script.then([](QDialog *d) {
        static_cast<TFormMedCart2 *>(d)->EFio->setText(u"Новиков"_s);
        return int(QDialog::Accepted);
    });
    m_main->ACT_NEWExecute();
    m_main->LoadCards();
    QCOMPARE(m_main->Cards()->fioTexts(), QStringList{u"Новиков"_s});
}

// Deleting the category on show switches to "<нет>", where its four cards now appear, and removes
// the category from the file.
void TestCardfileWindows::deleteCurrentCategoryShowsItsCardsUnderNone()
{
    DialogScript script;
    script.enter(u"Взрослые"_s);
    m_main->DeleteCategory();
    QCOMPARE(m_main->CurrentCategory(), u"<нет>"_s);
    QCOMPARE(m_main->ComboCategory->currentText(), u"<нет>"_s);
    QCOMPARE(m_main->Cards()->rowCount(), 4);
    QCOMPARE(LoadCategories(), (QStringList{u"<нет>"_s, u"Дети"_s}));
    // "<нет>" itself is never offered for deletion.
    script.then([](QDialog *d) {
        auto *c = static_cast<TFormDialog *>(d)->Control<QComboBox>(u"E1"_s);
        return c && c->findText(u"<нет>"_s) < 0 ? int(QDialog::Rejected) : -1;
    });
    m_main->DeleteCategory();
    QCOMPARE(m_main->Categories().size(), 2);
}

// With nothing selected, the move only asks for a selection and opens no dialog.
void TestCardfileWindows::moveCards()
{
    DialogScript script;
    m_main->ListCarts->clearSelection();
    m_sink->clear();
    m_main->ACT_MOVEExecute();
    QCOMPARE(m_sink->texts(),
             QStringList{u"Выделите пациентов в списке, которые нужно переместить в другую категорию."_s});
    m_main->ListCarts->selectRow(0);
    // selectRow replaces the selection, so the second row is added through the selection model.
    m_main->ListCarts->selectionModel()->select(m_main->Cards()->index(1, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    script.then([](QDialog *d) {
        auto *c = static_cast<TFormDialog *>(d)->Control<QComboBox>(u"E1"_s);
        // The current category is not offered.
        if (!c || c->findText(u"Взрослые"_s) >= 0)
            return int(QDialog::Rejected);
        c->setCurrentIndex(c->findText(u"Дети"_s));
        return int(QDialog::Accepted);
    });
    // The names are taken before the move, because the moved cards leave this list, which drops
    // from four rows to two.
    const QStringList moved{m_main->Cards()->text(0, 1), m_main->Cards()->text(1, 1)};
    m_main->ACT_MOVEExecute();
    QCOMPARE(m_main->Cards()->rowCount(), 2);
    m_main->SetCurrentCategory(u"Дети"_s);
    QStringList there = m_main->Cards()->fioTexts();
    for (const QString &m : moved)
        QVERIFY(there.contains(m));
}

// row is the card deleted, and selectedAfter the row selected afterwards.
void TestCardfileWindows::deleteCardSelectsNeighbour_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("selectedAfter");
    QTest::newRow("middle") << 1 << 1;
    QTest::newRow("last") << 3 << 2;
}

void TestCardfileWindows::deleteCardSelectsNeighbour()
{
    QFETCH(int, row);
    QFETCH(int, selectedAfter);
    QString asked;
    // ConfirmDeleteFn is replaced so it answers yes and records the name asked about; afterwards
    // it is set to always refuse.
    ConfirmDeleteFn() = [&](const QString &name) {
        asked = name;
        return true;
    };
    m_main->SelectCardRow(row);
    const QString fio = m_main->Cards()->text(row, 1);
    const QString file = m_main->SelectedCard()->FileName;
    // The name expected at the selection after the delete. Deleting row 1 of 4 brings up the card
    // now at row 2 (1 + 1). Deleting row 3 leaves row 2 selected with the name it already had (2 +
    // 0).
    const QString next = m_main->Cards()->text(selectedAfter + (row == selectedAfter ? 1 : 0), 1);
    m_main->ACT_DELETEExecute();
    ConfirmDeleteFn() = [](const QString &) { return false; };
    QCOMPARE(asked, fio);
    // The card's file is gone from the folder, not only from the list.
    QVERIFY(!QFile::exists(m_folder + u'/' + file));
    QCOMPARE(m_main->Cards()->rowCount(), 3);
    QCOMPARE(m_main->SelectedCardRow(), selectedAfter);
    QCOMPARE(m_main->Cards()->text(selectedAfter, 1), next);
}

void TestCardfileWindows::searchWrapsAround()
{
    // Sorted by name: Иванов Петр, Иванова Мария, Петров Иван, Сидорова Анна.
    m_main->SelectCardRow(-1);
    m_main->FindNextCard(u"ива"_s);
    QCOMPARE(m_main->SelectedCardRow(), 0);
    m_main->FindNextCard(u"ива"_s);
    QCOMPARE(m_main->SelectedCardRow(), 1);
    m_sink->clear();
    // When no further match is found, the search asks whether to start over. "Нет" keeps the
    // selection where it was; "Да" starts again from the top and lands on row 0.
    m_sink->answers = {MB_No};
    m_main->FindNextCard(u"ива"_s);  // "Петров Иван" is not found: only the first word counts
    QCOMPARE(m_sink->texts(), QStringList{u"Поиск завершен. Начать сначала?"_s});
    QCOMPARE(m_main->SelectedCardRow(), 1);
    m_sink->answers = {MB_Yes};
    m_main->FindNextCard(u"ива"_s);
    QCOMPARE(m_main->SelectedCardRow(), 0);
    // Nothing anywhere: one question, then the search ends.
    m_sink->clear();
    m_main->FindNextCard(u"щщщ"_s);
    // Exactly one message comes, so the search does not go round again when nothing matches at
    // all.
    QCOMPARE(m_sink->entries.size(), 1);
}

// With no selection, only New and Find are on. A selected card also switches on editing, deleting,
// printing, import and export. Under "<нет>" the list is empty here, so Find goes off as well.
void TestCardfileWindows::commandsFollowSelection()
{
    m_main->SelectCardRow(-1);
    QVERIFY(m_main->ACT_NEW->isEnabled());
    QVERIFY(!m_main->ACT_EDIT->isEnabled());
    QVERIFY(!m_main->ACT_DELETE->isEnabled());
    QVERIFY(m_main->ACT_FIND_CART->isEnabled());
    m_main->SelectCardRow(2);
    QVERIFY(m_main->ACT_EDIT->isEnabled());
    QVERIFY(m_main->ACT_DELETE->isEnabled());
    QVERIFY(m_main->ACT_CART_PRINT->isEnabled());
    QVERIFY(m_main->ACT_IMPORT->isEnabled());
    QVERIFY(m_main->ACT_EXPORT->isEnabled());
    // Without its hook printing is off.
    m_main->SetCartPrintCommand({});
    QVERIFY(!m_main->ACT_CART_PRINT->isEnabled());
    m_main->SetCartPrintCommand([this] { m_main->ACT_CART_PRINTExecute(); });
    QVERIFY(m_main->ACT_CART_PRINT->isEnabled());
    m_main->SetCurrentCategory(u"<нет>"_s);
    QVERIFY(!m_main->ACT_FIND_CART->isEnabled());
    QVERIFY(!m_main->ACT_EDIT->isEnabled());
}

void TestCardfileWindows::printCardAndDay()
{
    // The two document templates are copied next to the data. The export folder and the document
    // opener are replaced, so printed documents are collected as URLs rather than opened.
    const QString data = GlobalVar().dataDir();
    for (const QString &name : {u"Медкарта.dotx"_s, u"Расписание.dotx"_s})
        QVERIFY(QFile::copy(QStringLiteral(SUITE_BIN_DIR) + u'/' + name, data + u'/' + name));
    SetExportFolder(data + u"/docs"_s);
    QList<QUrl> opened;
    SetDocumentOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    // A visit today with a rubric of a repertory this folder lacks.
    TCartItem *card = m_main->Cards()->cardAt(0);
    auto visit = std::make_unique<TReceptionItem>();
    InitReception(card, *visit);
    visit->Symps = u"7*7*7"_s;
    card->append(std::move(visit));
    // The repertorization window's own case survives the card's export.
    m_rep->SetCaseSymptoms({u"1*2*3"_s, u"t:4*5*6"_s});
    const QStringList kept = m_rep->UninstalledCaseSymptoms();

    // The card's document goes to the export folder, named after the patient, and each print ends
    // with one "Завершено." message.
    m_main->ShowPage(TFormMainRep::PageCarts);
    m_main->SelectCardRow(0);
    QVERIFY(m_main->ACT_CART_PRINT->isEnabled());
    m_main->ACT_CART_PRINT->trigger();
    QCOMPARE(m_sink->texts(), QStringList{u"Завершено."_s});
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened[0].toLocalFile().startsWith(data + u"/docs/Медкарта "_s + card->Fio));
    QCOMPARE(m_rep->UninstalledCaseSymptoms(), kept);

    m_sink->clear();
    // The day list is built for today, which holds the visit added above, before the schedule is
    // printed under today's ISO date.
    m_main->ShowPage(TFormMainRep::PageCalendar);
    m_main->SetCalendarDate(QDate::currentDate());
    m_main->RebuildDayList();
    QVERIFY(m_main->ACT_PLANNING_PRINT->isEnabled());
    m_main->ACT_PLANNING_PRINT->trigger();
    QCOMPARE(m_sink->texts(), QStringList{u"Завершено."_s});
    QCOMPARE(opened.size(), 2);
    QVERIFY(opened[1].toLocalFile().endsWith(QDate::currentDate().toString(u"yyyy-MM-dd"_s) + u".docx"_s));
    // The hooks are reset so later tests print nothing.
    SetDocumentOpener(nullptr);
    SetExportFolder(QString());
}

void TestCardfileWindows::exportThenImportBase()
{
    // The three file and import hooks are saved, pointed at one archive path, and restored at the
    // end.
    const BaseFileDialog open = BaseOpenFileDialog(), save = BaseSaveFileDialog();
    const auto exec = ImportBaseDialogExec();
    const QString target = m_tmp.filePath(u"base.dbp"_s);
    BaseSaveFileDialog() = [&](QWidget *, const QString &, const QString &) { return target; };
    BaseOpenFileDialog() = [&](QWidget *, const QString &, const QString &) { return target; };
    ImportBaseDialogExec() = [](TFormImportBase &) { return int(QDialog::Accepted); };

    const int rows = m_main->ListCarts->model()->rowCount();
    m_main->ACT_EXPORT->trigger();
    QVERIFY(QFile::exists(target));
    // A card lost after the backup comes back with the import, and the list
    // shows it at once.
    const QStringList cards = QDir(m_folder).entryList({u"*.ini"_s}, QDir::Files);
    QVERIFY(QFile::remove(m_folder + u'/' + cards.first()));
    m_main->SetCurrentCategory(u"Взрослые"_s);
    const int fewer = m_main->ListCarts->model()->rowCount();
    m_main->ACT_IMPORT->trigger();
    QCOMPARE(m_main->ListCarts->model()->rowCount(), rows);
    QVERIFY(fewer <= rows);

    BaseOpenFileDialog() = open;
    BaseSaveFileDialog() = save;
    ImportBaseDialogExec() = exec;
}

void TestCardfileWindows::planFromCalendarAndTurnIntoVisit()
{
    DialogScript script;
    const QDate today = QDate::currentDate();
    const QDate tomorrow = today.addDays(1);
    m_main->ShowPage(TFormMainRep::PageCalendar);
    m_main->SetCalendarDate(today);
    // The plan handler first checks how the dialog was opened: with the patient list, on today's
    // date, with four patients. Otherwise it rejects, which makes the checks after it fail. It
    // books the third patient for tomorrow at 10:30, with plan type index 1.
    script.then([&](QDialog *d) {
        auto *plan = static_cast<TFormPlan *>(d);
        if (!plan->WithPatients() || plan->DateEdit->date() != today || plan->ListPatients->topLevelItemCount() != 4)
            return int(QDialog::Rejected);
        plan->DateEdit->setDate(tomorrow);
        plan->TimeEdit->setTime(QTime(10, 30));
        plan->ComboType->setCurrentIndex(1);  // Контрольный
        plan->ListPatients->setCurrentItem(plan->ListPatients->topLevelItem(2));
        return int(QDialog::Accepted);
    });
    m_main->ACT_ADD_PLANNINGExecute();
    // After booking, the calendar moves to the appointment's day and selects it; the day label has
    // the DayLabelText form.
    QCOMPARE(m_main->CalendarDate(), tomorrow);
    QCOMPARE(m_main->LabelDay->text(),
             QString::number(tomorrow.day()) + u' ' + GenitiveMonthName(tomorrow.month()) + u' ' +
                 QString::number(tomorrow.year()) + u" г."_s);
    QCOMPARE(m_main->DayList()->rowCount(), 1);
    QCOMPARE(m_main->SelectedEntryRow(), 0);
    QCOMPARE(m_main->DayList()->text(0, 0), u"Назначено"_s);
    QCOMPARE(m_main->DayList()->text(0, 2), u"Контрольный"_s);
    QCOMPARE(m_main->DayList()->text(0, 3), u"10:30"_s);
    QVERIFY(m_main->ACT_SET_DATE->isEnabled());
    QVERIFY(!m_main->ACT_GET_RECEPTION->isEnabled());
    TCartItem *card = m_main->SelectedEntry()->Owner;
    // The appointment is written at once, with PLAN=1 and its dd.MM.yyyy date, into the patient's
    // reception file.
    const QString dat = readText(ReceptionFilePath(*card));
    QVERIFY(dat.contains(u"PLAN=1\r\n"_s));
    QVERIFY(dat.contains(u"DATE="_s + tomorrow.toString(u"dd.MM.yyyy"_s)));
    const QString fileName = card->FileName;

    // Another category's patients never show in the calendar.
    m_main->SetCurrentCategory(u"Дети"_s);
    QCOMPARE(m_main->DayList()->rowCount(), 0);
    m_main->SetCurrentCategory(u"Взрослые"_s);

    // Turned into a visit in the card window: "Контрольный" stays "Контрольный".
    m_main->ACT_GOTO_LISTExecute();
    QCOMPARE(m_main->CurrentPage(), int(TFormMainRep::PageCalendar));  // nothing selected after the reload
    m_main->SelectEntryRow(0);
    m_main->ACT_GOTO_LISTExecute();
    QCOMPARE(m_main->CurrentPage(), int(TFormMainRep::PageCarts));
    QCOMPARE(m_main->SelectedCard()->FileName, fileName);

    int shownType = -1;
    // In the card window the handler selects the appointment and turns it into a visit with
    // ACT_NEW2, which opens the visit window as the next step. Appointment kinds are counted
    // without "Первичный", so plan index 1 ("Контрольный") shows as visit type 2 and is saved as
    // Kind '2'.
    script.then([&](QDialog *d) {
        auto *form = static_cast<TFormMedCart2 *>(d);
        QTreeWidgetItem *item = form->ListReceptions->topLevelItem(0);
        if (!item || !form->EntryAt(0)->Planned)
            return int(QDialog::Rejected);
        form->SelectRow(0);
        if (!form->ACT_NEW2->isEnabled())
            return int(QDialog::Rejected);
        form->ACT_NEW2Execute();
        return int(QDialog::Accepted);
    });
    script.then([&](QDialog *d) {
        auto *rec = static_cast<TFormReception *>(d);
        shownType = rec->TypeIndex();
        rec->GridComplaints->setItem(0, 0, new QTableWidgetItem(u"Кашель"_s));
        return int(QDialog::Accepted);
    });
    m_main->ACT_EDITExecute();
    QCOMPARE(shownType, 2);
    card = m_main->SelectedCard();
    QCOMPARE(card->Count(), 1);
    QVERIFY(!card->Receptions[0]->Planned);
    QCOMPARE(card->Receptions[0]->Kind, QChar(u'2'));
    QCOMPARE(card->Receptions[0]->Complaint, u"Кашель"_s);
    // The visit is written at once, with PLAN=0 followed by the complaint.
    QVERIFY(readText(ReceptionFilePath(*card)).contains(u"PLAN=0\r\nCOMPLAINT=Кашель\r\n"_s));
    m_main->ShowPage(TFormMainRep::PageCalendar);
    // The calendar entry is now a held visit.
    QCOMPARE(m_main->DayList()->text(0, 0), u"Прием"_s);
}

// With the patient list shown, saving without a chosen patient gives a warning and leaves the
// result at Rejected. Once a patient is chosen, saving accepts.
void TestCardfileWindows::planDialogNeedsPatient()
{
    TFormPlan plan;
    plan.SetWithPatients(true);
    plan.FillPatients(*m_main->Cards());
    m_sink->clear();
    plan.BSaveClick();
    QCOMPARE(m_sink->texts(), QStringList{u"Необходимо выделить пациента."_s});
    QCOMPARE(plan.result(), int(QDialog::Rejected));
    plan.ListPatients->setCurrentItem(plan.ListPatients->topLevelItem(0));
    plan.BSaveClick();
    QCOMPARE(plan.result(), int(QDialog::Accepted));
    // The short form needs no patient.
    TFormPlan shortPlan;
    shortPlan.BSaveClick();
    QCOMPARE(shortPlan.result(), int(QDialog::Accepted));
    TReceptionItem e;
    // ResetPlan's Kind '2' is "По записи" in the appointment numbering.
    shortPlan.ResetPlan();
    shortPlan.StorePlan(e);
    QCOMPARE(e.Kind, QChar(u'2'));  // "По записи"
    e.Date = u"не дата"_s;
    e.Kind = u'0';
    shortPlan.DateEdit->setDate(QDate(2024, 1, 2));
    // ShowPlan keeps the date already in the editor when the stored date cannot be read, and still
    // takes the kind.
    shortPlan.ShowPlan(e);
    QCOMPARE(shortPlan.DateEdit->date(), QDate(2024, 1, 2));
    QCOMPARE(shortPlan.ComboType->currentIndex(), 0);
}

void TestCardfileWindows::moveAndDeleteAppointment()
{
    TCartItem *card = m_main->Cards()->cardAt(0);
    const QDate day(2030, 5, 6);
    // Two appointments, at 09:00 and 10:00 on a fixed day, are added and written, so the card in
    // the list and its file agree before the calendar changes them.
    for (const char16_t *time : {u"09:00", u"10:00"}) {
        auto r = std::make_unique<TReceptionItem>();
        r->Date = day.toString(u"dd.MM.yyyy"_s);
        r->Time = QString::fromUtf16(time);
        r->Kind = u'0';
        r->Planned = true;
        card->append(std::move(r));
    }
    QVERIFY(SaveReceptions(*card));
    m_main->SetCalendarDate(day);
    QCOMPARE(m_main->DayList()->rowCount(), 2);

    DialogScript script;
    m_main->SelectEntryRow(0);
    // The move opens the plan dialog without the patient list, preset to the selected entry's
    // 09:00; the handler rejects anything else.
    script.then([&](QDialog *d) {
        auto *plan = static_cast<TFormPlan *>(d);
        if (plan->WithPatients() || plan->TimeEdit->time() != QTime(9, 0))
            return int(QDialog::Rejected);
        plan->DateEdit->setDate(day.addDays(2));
        return int(QDialog::Accepted);
    });
    m_main->ACT_SET_DATEExecute();
    // The calendar follows the moved appointment to its new day and keeps it selected, while the
    // old day keeps the 10:00 one.
    QCOMPARE(m_main->CalendarDate(), day.addDays(2));
    QCOMPARE(m_main->DayList()->rowCount(), 1);
    QCOMPARE(m_main->SelectedEntryRow(), 0);
    m_main->SetCalendarDate(day);
    QCOMPARE(m_main->DayList()->rowCount(), 1);

    m_main->SelectEntryRow(0);
    m_sink->clear();
    // Deleting asks once, naming the date, time and patient, and MB_Ok is queued as the answer.
    // The card keeps only the moved appointment, and 10:00 disappears from the file.
    m_sink->answers = {MB_Ok};
    m_main->ACT_DEL_PLANNINGExecute();
    QCOMPARE(m_sink->texts(), QStringList{u"Удалить данные о записи на прием за "_s + day.toString(u"dd.MM.yyyy"_s) +
                                          u" 10:00 для "_s + card->Fio + u"?"_s});
    QCOMPARE(m_main->DayList()->rowCount(), 0);
    QCOMPARE(card->Count(), 1);
    QVERIFY(!readText(ReceptionFilePath(*card)).contains(u"TIME=10:00"_s));
}

void TestCardfileWindows::newCardAndVisitRoundTrip()
{
    DialogScript script;
    m_main->SetCurrentCategory(u"Дети"_s);
    // "Дети" holds one card. The card handler fills in the new card and opens its first visit from
    // inside the card window with ACT_NEWExecute, so the visit window is the next step while the
    // card window is still open.
    script.then([&](QDialog *d) {
        auto *form = static_cast<TFormMedCart2 *>(d);
        form->ENum->setText(u"77"_s);
        form->EFio->setText(u"Зайцева Ольга"_s);
        form->MemoAlDiag->setPlainText(u"Гастрит\nМигрень"_s);
        form->ACT_NEWExecute();
        return int(QDialog::Accepted);
    });
    script.then([&](QDialog *d) {
        auto *rec = static_cast<TFormReception *>(d);
        // The first visit of a card: "Первичный", everything shown.
        if (rec->TypeIndex() != 0 || rec->PanelSymptoms->isHidden() || !rec->BRestart->isHidden())
            return int(QDialog::Rejected);
        rec->GridComplaints->setItem(0, 0, new QTableWidgetItem(u"Головная боль"_s));
        rec->GridComplaints->setItem(1, 0, new QTableWidgetItem(u"Тошнота"_s));
        rec->MemoAnamnesis->setPlainText(u"С детства"_s);
        rec->PrescribeRemedy(u"Sulph."_s);
        rec->ComboPotency->setEditText(u"30"_s);
        return int(QDialog::Accepted);
    });
    m_main->ACT_NEWExecute();
    // The new card joins the one child card and is selected; the list's third column joins the
    // diagnosis lines with " | ".
    QCOMPARE(m_main->Cards()->rowCount(), 2);
    TCartItem *card = m_main->SelectedCard();
    QCOMPARE(card->Fio, u"Зайцева Ольга"_s);
    QCOMPARE(m_main->Cards()->text(m_main->SelectedCardRow(), 2), u"Гастрит | Мигрень"_s);

    // Reopened from disk: everything is there (the old record goes with the reload).
    const QString fileName = card->FileName;
    m_main->LoadCards();
    const int row = m_main->Cards()->rowOfFileName(fileName);
    card = m_main->Cards()->cardAt(row);
    // On disk, line breaks are stored as backslash and n, and the prescription typed as "Sulph."
    // is stored under the list's spelling "sulph" with its potency.
    QCOMPARE(card->AlDiag, u"Гастрит\\nМигрень"_s);
    QCOMPARE(card->Count(), 1);
    const TReceptionItem &r = *card->Receptions[0];
    QCOMPARE(r.Kind, QChar(u'0'));
    QCOMPARE(r.Complaint, u"Головная боль\\nТошнота"_s);
    QCOMPARE(r.Anamnes, u"С детства"_s);
    QCOMPARE(r.Preps, u"sulph*30"_s);

    // A second visit follows the prescription: case-taking panels hidden.
    m_main->SelectCardRow(row);
    // The card handler checks that the diagnosis comes back with real line breaks, opens a second
    // visit, then cancels the card window.
    script.then([&](QDialog *d) {
        auto *form = static_cast<TFormMedCart2 *>(d);
        if (form->MemoAlDiag->toPlainText() != u"Гастрит\nМигрень"_s)
            return int(QDialog::Rejected);
        form->ACT_NEWExecute();
        return int(QDialog::Rejected);
    });
    bool hidden = false;
    // The follow-up visit hides case taking and offers restart at cycle position 2. "Из предыд.
    // приема" on its empty grid copies the first visit's complaints without asking, putting
    // "Тошнота" in row 1.
    script.then([&](QDialog *d) {
        auto *rec = static_cast<TFormReception *>(d);
        hidden = rec->PanelSymptoms->isHidden() && rec->PanelPreps->isHidden() && !rec->BRestart->isHidden() &&
                 rec->Cycle().CyclePosition == 2;
        rec->BPrevComplaintsClick();
        hidden = hidden && rec->GridComplaints->item(1, 0) && rec->GridComplaints->item(1, 0)->text() == u"Тошнота"_s;
        return int(QDialog::Rejected);
    });
    m_main->ACT_EDITExecute();
    QVERIFY(hidden);
    QCOMPARE(m_main->SelectedCard()->Count(), 1);  // cancelled: nothing changed
}

void TestCardfileWindows::prescribing()
{
    TFormReception rec;
    rec.ResetReception();
    // The remedy list is the four names set in initTestCase, sorted by character code, so "Nux-v."
    // comes before "acon".
    QCOMPARE(rec.AllRemedies(), (QStringList{u"Nux-v."_s, u"acon"_s, u"bell"_s, u"sulph"_s}));
    m_sink->clear();
    // A remedy missing from the list is refused with a message and is not prescribed.
    rec.PrescribeRemedy(u"Calc."_s);
    QCOMPARE(m_sink->texts(),
             QStringList{u"Препарат \"Calc.\" не найден в списке препаратов и не может быть назвачен."_s});
    QVERIFY(rec.Data().CasePreps.isEmpty());
    // Normalised names meet both ways.
    rec.PrescribeRemedy(u"nux-v"_s);
    QCOMPARE(rec.Data().CasePreps, QStringList{u"Nux-v."_s});
    // "Nux-v." is row 0 of the sorted list. The potency box edits the prescription at once: "200"
    // is appended after '*', and clearing it leaves the bare name.
    QCOMPARE(rec.ListAllRemedies->item(0)->checkState(), Qt::Checked);
    QVERIFY(rec.ComboPotency->isEnabled());
    rec.ComboPotency->setEditText(u"200"_s);
    QCOMPARE(rec.Data().CasePreps, QStringList{u"Nux-v.*200"_s});
    rec.ComboPotency->setEditText(QString());
    QCOMPARE(rec.Data().CasePreps, QStringList{u"Nux-v."_s});

    // A stored "Sulph.*30" ticks "sulph"; unticking removes it.
    TReceptionItem stored;
    stored.Preps = u"Sulph.*30;Bell."_s;
    rec.ResetReception();
    rec.ShowReception(stored);
    // "sulph" (3) and "bell" (2) are ticked from the stored names. The potency shows in the
    // prescription list's second column, and the potency box is off after ShowReception.
    QCOMPARE(rec.ListAllRemedies->item(3)->checkState(), Qt::Checked);
    QCOMPARE(rec.ListAllRemedies->item(2)->checkState(), Qt::Checked);
    QCOMPARE(rec.ListPreps->topLevelItem(0)->text(1), u"30"_s);
    QVERIFY(!rec.ComboPotency->isEnabled());
    rec.ListAllRemedies->item(3)->setCheckState(Qt::Unchecked);
    QCOMPARE(rec.Data().CasePreps, QStringList{u"Bell."_s});

    // The search: lower case, only a real prefix selects.
    rec.EPreparationFind->setText(u"BE"_s);
    QCOMPARE(rec.EPreparationFind->text(), u"be"_s);
    QCOMPARE(rec.ListAllRemedies->currentRow(), 2);
    // "c" begins no name, so nothing is selected, even though "acon" contains it.
    rec.EPreparationFind->setText(u"c"_s);
    QCOMPARE(rec.ListAllRemedies->currentRow(), -1);
}

void TestCardfileWindows::questioningEditor()
{
    TFormReception rec;
    rec.ResetReception();
    TReceptionItem stored;
    // The stored "\\n" splits one entry over two grid rows, so the first symptom takes rows first
    // and first + 1.
    stored.QuesFull = u"Головная боль\\nпо утрам|Жажда|"_s;
    rec.ShowReception(stored);
    TQuesGrid *grid = rec.StringGridQues->Grid();
    const int first = grid->FirstSymptomRow();
    QCOMPARE(grid->Cell(TQuesGrid::ColText, first), u"Головная боль"_s);
    QCOMPARE(grid->Cell(TQuesGrid::ColText, first + 1), u"по утрам"_s);

    // Left unedited, the field is written back exactly as it was read.
    TReceptionItem out;
    rec.StoreReception(out);
    QCOMPARE(out.QuesFull, stored.QuesFull);

    // "Редактор" edits a copy; "Сохранить" gives it back to the visit.
    QTimer::singleShot(0, [] {
        auto *form = qobject_cast<TFormSimpleQues *>(QApplication::activeModalWidget());
        QVERIFY(form);
        form->Grid()->SetEditedText(form->Grid()->FirstSymptomRow(), TQuesGrid::ColText, u"Мигрень"_s);
        form->ACT_SAVEExecute();
    });
    rec.BEditorClick();
    QCOMPARE(grid->Cell(TQuesGrid::ColText, first), u"Мигрень"_s);
    rec.StoreReception(out);
    // The edited text is written back, with the other rows as they were.
    QVERIFY(out.QuesFull.startsWith(u"Мигрень\\nпо утрам|Жажда"_s));

    // Read-only: the editor only shows, and the visit keeps its grid.
    rec.SetMode(2);
    // Mode 2 reaches the editor, and rejecting it leaves the visit's grid as it was after the
    // earlier edit.
    QTimer::singleShot(0, [] {
        auto *form = qobject_cast<TFormSimpleQues *>(QApplication::activeModalWidget());
        QVERIFY(form);
        QCOMPARE(form->Mode(), 2);
        form->reject();
    });
    rec.BEditorClick();
    QCOMPARE(grid->Cell(TQuesGrid::ColText, first), u"Мигрень"_s);
}

void TestCardfileWindows::analysisWindow()
{
    // Without the program's analysis window the button stays disabled.
    {
        TFormReception rec;
        QVERIFY(!rec.BAnalyse->isEnabled());
    }
    // Modality and materia texts for the analysis window. While a TFormAnalyse exists, the visit's
    // analysis button is on.
    TAnalysisData data;
    data.Modalities.LoadText(u"m=от холода-3\r\nm=от тепла\r\nmi=псора\r\nup=органный\r\n"_s);
    data.Materia.LoadText(u"B10Arnica\r\nB01Ушиб\r\nI01Страх\r\n"_s);
    TFormAnalyse analyse(data);
    TFormReception rec;
    QVERIFY(rec.BAnalyse->isEnabled());
    rec.ResetReception();
    TReceptionItem stored;
    stored.QuesFull = u"Тревога\\nСтрах|Жажда|"_s;
    stored.Analyse1 = u"0*1/1/2"_s;
    // Analyse2 holds one entry per symptom, separated by ';': here the first symptom has none and
    // the second has "от тепла".
    stored.Analyse2 = u";от тепла//"_s;
    stored.AnalyseAdded = u"первая строка"_s;
    rec.ShowReception(stored);

    // In the analysis: a modality for the first symptom, its row sent to the
    // repertory (which shows the marked items beside it), then "Сохранить".
    DialogScript script;
    QStringList beside;
    bool panelShown = false;
    // The repertory handler records the side panel's items, with '+' or '-' before each checkable
    // one, then the hint for row 0, and closes the window.
    script.then([&](QDialog *d) {
        auto *rep = static_cast<TFormRepertorize *>(d);
        panelShown = rep->ListChecked()->parentWidget()->isVisibleTo(rep);
        for (int i = 0; i < rep->ListChecked()->count(); ++i) {
            const QListWidgetItem *item = rep->ListChecked()->item(i);
            beside << ((item->flags() & Qt::ItemIsUserCheckable) ? (item->checkState() == Qt::Checked ? u"+"_s : u"-"_s)
                                                                  : QString()) + item->text();
        }
        beside << rep->CheckedHint(0);
        return int(QDialog::Rejected);
    });
    int mode = 0;
    // The timer works the analysis window once its modal loop runs: it selects the first symptom,
    // toggles item (1, 0), sends the row to the repertory (the handler above), adds a line to the
    // free text and saves.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TFormAnalyse *>(QApplication::activeModalWidget());
        QVERIFY(form);
        mode = form->Mode();
        form->Grid()->Select(form->Grid()->FirstSymptomRow());
        form->ToggleItem(1, 0);
        form->BRepertory4->click();
        form->MemoAdded->setPlainText(u"первая строка\nвторая"_s);
        form->ACT_SAVE->trigger();
    });
    rec.BAnalyseClick();
    QCOMPARE(mode, 1);
    QVERIFY(panelShown);
    // For each symptom, the panel lists its modality, a section line and the ticked symptom; the
    // last entry is the hint, the modality of row 0.
    QCOMPARE(beside, (QStringList{u"<R>ОТ <R>ХОЛОДА"_s, u"<B>Психика:руб 1"_s, u"+Тревога"_s, u"<R>ОТ <R>ТЕПЛА"_s,
                                  u"<B>Психика:руб 1"_s, u"+Страх"_s, u"ОТ ХОЛОДА"_s}));
    // Once the analysis has closed, the shared repertorization window's panel is hidden again.
    QVERIFY(!m_rep->ListChecked()->parentWidget()->isVisibleTo(m_rep));
    TReceptionItem out;
    rec.StoreReception(out);
    // The first symptom's entry now holds "от холода", and the free text is stored with "\\n"
    // between its lines.
    QCOMPARE(out.Analyse2, u"от холода//;от тепла//"_s);
    QCOMPARE(out.Analyse1, stored.Analyse1);  // analysis 2 untouched: as it was
    QCOMPARE(out.AnalyseAdded, u"первая строка\\nвторая"_s);
    QCOMPARE(out.QuesFull, stored.QuesFull);

    // Deleting the first symptom in "Редактор" takes its marks along: the
    // others stay with their symptoms.
    QTimer::singleShot(0, [] {
        auto *form = qobject_cast<TFormSimpleQues *>(QApplication::activeModalWidget());
        QVERIFY(form);
        QVERIFY(form->Grid()->DeleteRow(form->Grid()->FirstSymptomRow()));
        form->ACT_SAVEExecute();
    });
    rec.BEditorClick();
    rec.StoreReception(out);
    QVERIFY(out.QuesFull.startsWith(u"Страх|Жажда"_s));
    // Only the second symptom's entry remains after the first symptom's row is deleted.
    QCOMPARE(out.Analyse2, u"от тепла//"_s);

    // A visit shown read-only opens the analysis read-only and takes nothing back.
    rec.SetMode(2);
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TFormAnalyse *>(QApplication::activeModalWidget());
        QVERIFY(form);
        mode = form->Mode();
        form->ACT_EXIT->trigger();
    });
    rec.BAnalyseClick();
    // The analysis opened in mode 2, and leaving it with ACT_EXIT took nothing back.
    QCOMPARE(mode, 2);
    rec.StoreReception(out);
    QCOMPARE(out.Analyse2, u"от тепла//"_s);
}

void TestCardfileWindows::cyclePanels()
{
    TFormReception rec;
    TReceptionItem first;
    first.Preps = u"sulph*30"_s;
    rec.ResetReception();
    // A prescribing visit before a new one hides case taking, the questioning grid included.
    // Restart brings the panels back and forgets the prescribing visit.
    rec.ComputeCycle({&first}, -1);
    QVERIFY(rec.PanelSymptoms->isHidden());
    QVERIFY(rec.StringGridQues->isHidden());
    QVERIFY(!rec.BRestart->isHidden());
    QVERIFY(!rec.BDiary->isHidden());  // the follow-up buttons stay
    rec.BRestartClick();
    QVERIFY(!rec.PanelSymptoms->isHidden());
    QVERIFY(!rec.PanelPreps->isHidden());
    QVERIFY(rec.BRestart->isHidden());
    QVERIFY(!rec.PrescribingVisit());
}

void TestCardfileWindows::followUpErrors()
{
    TFormReception rec;
    // Without their windows the buttons stay disabled; the questioning
    // editor is always there.
    QVERIFY(!rec.BPrimaryReaction->isEnabled());
    QVERIFY(rec.BEditor->isEnabled());
    int opened = 0;
    // The commands are injected as counters that return true. With no visits there is no
    // prescribing visit: both buttons say so, and neither command runs.
    rec.SetPrimaryReactionCommand([&](TFormReception *) { return ++opened, true; });
    rec.SetDiaryCommand([&](TFormReception *) { return ++opened, true; });
    QVERIFY(rec.BPrimaryReaction->isEnabled());
    rec.ResetReception();
    rec.ComputeCycle({}, -1);
    m_sink->clear();
    rec.BPrimaryReactionClick();
    rec.BDiaryClick();
    QCOMPARE(m_sink->texts(),
             (QStringList{u"Невозможно запустить первичную рекцию!\rВозможно, после АНАЛИЗА не назначен ни один препарат."_s,
                          u"Невозможно запустить дневник!\rВозможно, после АНАЛИЗА не назначен ни один препарат."_s}));
    QCOMPARE(opened, 0);
    // Prescribing visit, an appointment, then the following visit.
    TReceptionItem p, a, f;
    p.Preps = u"sulph"_s;
    a.Planned = true;
    // For a new visit after these three, the prescribing visit is p and the following visit is f,
    // with the appointment between skipped. Both commands then run, once each.
    rec.ComputeCycle({&p, &a, &f}, -1);
    QCOMPARE(rec.PrescribingVisit(), &p);
    QCOMPARE(rec.FollowingVisit(), &f);
    m_sink->clear();
    rec.BPrimaryReactionClick();
    rec.BDiaryClick();
    QVERIFY(m_sink->entries.isEmpty());
    QCOMPARE(opened, 2);
}

void TestCardfileWindows::repertoryKeepsUninstalledIds()
{
    DialogScript script;
    TFormReception rec;
    TReceptionItem r;
    r.Symps = u"t:1*2*0;3*0*0"_s;
    rec.ResetReception();
    rec.ShowReception(r);
    int mode = -1;
    // The repertorization window opens in mode 1 for an editable visit and is accepted untouched.
    script.then([&](QDialog *d) {
        mode = static_cast<TFormRepertorize *>(d)->Mode();
        return int(QDialog::Accepted);
    });
    rec.BRepertoryClick();
    QCOMPARE(mode, 1);
    // Neither repertory is installed here: both ids stay with the visit, in page order.
    QCOMPARE(rec.Data().CaseSymptoms, (QStringList{u"3*0*0"_s, u"t:1*2*0"_s}));
    TReceptionItem out;
    rec.StoreReception(out);
    // Store joins the ids with ';' in the order the visit's data holds them.
    QCOMPARE(out.Symps, u"3*0*0;t:1*2*0"_s);
}

void TestCardfileWindows::readOnlyVisit()
{
    TCartItem *card = m_main->Cards()->cardAt(0);
    // A held visit added in memory for a future day; when selected in the calendar, it opens
    // through ACT_GET_RECEPTION.
    auto r = std::make_unique<TReceptionItem>();
    r->Date = u"01.02.2031"_s;
    r->Time = u"08:00"_s;
    r->Kind = u'1';
    r->Complaint = u"Слабость"_s;
    r->DailyInfo = u"дневник"_s;
    card->append(std::move(r));
    m_main->SetCalendarDate(QDate(2031, 2, 1));
    m_main->SelectEntryRow(0);
    QVERIFY(m_main->ACT_GET_RECEPTION->isEnabled());
    DialogScript script;
    bool readOnly = false;
    // The handler checks that the visit window is in mode 2, with every editing control off or
    // hidden and the complaint shown. Accepting it still leaves the complaint as it was.
    script.then([&](QDialog *d) {
        auto *rec = static_cast<TFormReception *>(d);
        readOnly = rec->Mode() == 2 && !rec->DateEdit->isEnabled() && rec->MemoAnamnesis->isReadOnly() &&
                   rec->BSave->isHidden() && rec->PanelAllRemedies->isHidden() && rec->BRestart->isHidden() &&
                   rec->GridComplaints->item(0, 0)->text() == u"Слабость"_s;
        return int(QDialog::Accepted);
    });
    m_main->ACT_GET_RECEPTIONExecute();
    QVERIFY(readOnly);
    QCOMPARE(card->Receptions.back()->Complaint, u"Слабость"_s);
}

void TestCardfileWindows::complaintKeys()
{
    TFormReception rec;
    rec.ResetReception();
    // Real key presses need a shown, active window. The cell is created if it is empty and then
    // opened, and its editor takes the focus.
    rec.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rec));
    rec.activateWindow();
    // Enter after a complaint goes on to the next row.
    rec.GridComplaints->setFocus();
    rec.GridComplaints->setCurrentCell(0, 0);
    rec.GridComplaints->editItem(rec.GridComplaints->item(0, 0) ? rec.GridComplaints->item(0, 0) : [&] {
        rec.GridComplaints->setItem(0, 0, new QTableWidgetItem);
        return rec.GridComplaints->item(0, 0);
    }());
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != rec.GridComplaints);
    QTest::keyClicks(editor, u"oedema"_s);
    // Return commits the cell and moves to the next row.
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(rec.GridComplaints->currentRow(), 1);
    QCOMPARE(rec.GridComplaints->item(0, 0)->text(), u"oedema"_s);
    // Escape outside an edit leaves the window, after asking: it holds a typed complaint.
    m_sink->answers = {MB_Yes};
    rec.GridComplaints->setFocus();
    // Escape from the grid, outside an edit, asks first because a complaint was typed, and the
    // queued MB_Yes throws it away.
    QTest::keyClick(rec.GridComplaints, Qt::Key_Escape);
    QCOMPARE(m_sink->texts(), QStringList{u"Отменить изменения?"_s});
    QCOMPARE(rec.result(), int(QDialog::Rejected));
    QVERIFY(!rec.isVisible());
}

void TestCardfileWindows::unreadableReceptionsTakeNoAppointment()
{
    // The first card's reception file exists but cannot be read.
    TCartItem *card = m_main->Cards()->cardAt(0);
    const QString dat = ReceptionFilePath(*card);
    // The file is replaced by a directory of the same name, so it exists but cannot be read, and
    // the reload marks the card.
    QVERIFY(QFile::remove(dat));
    QVERIFY(QDir().mkdir(dat));
    m_main->LoadCards();
    card = m_main->Cards()->cardAt(0);
    QVERIFY(card->ReceptionsUnreadable);
    DialogScript script;
    // Booking this patient gives one error naming the file. Nothing is added, the day stays empty
    // and the directory stays.
    script.then([](QDialog *d) {
        auto *plan = static_cast<TFormPlan *>(d);
        plan->DateEdit->setDate(QDate(2032, 3, 3));
        plan->ListPatients->setCurrentItem(plan->ListPatients->topLevelItem(0));
        return int(QDialog::Accepted);
    });
    m_sink->clear();
    m_main->ACT_ADD_PLANNINGExecute();
    QCOMPARE(m_sink->entries.size(), 1);
    QVERIFY(m_sink->entries[0].text.startsWith(u"Ошибка чтения файла с приемами: \""_s + dat));
    QCOMPARE(card->Count(), 0);
    m_main->SetCalendarDate(QDate(2032, 3, 3));
    QCOMPARE(m_main->DayList()->rowCount(), 0);
    QVERIFY(QFileInfo(dat).isDir());

    // Nor is its card printed as if it had no visits: an error, no document.
    const QString data = GlobalVar().dataDir();
    QVERIFY(QFile::copy(QStringLiteral(SUITE_BIN_DIR) + u"/Медкарта.dotx"_s, data + u"/Медкарта.dotx"_s));
    SetExportFolder(data + u"/docs"_s);
    int opened = 0;
    // The opener counts its calls. The printing error begins with "Не получено данных." and the
    // file name, the opener is never called and the export folder gets no file.
    SetDocumentOpener([&](const QUrl &) { return ++opened > 0; });
    m_main->ShowPage(TFormMainRep::PageCarts);
    m_main->SelectCardRow(0);
    m_sink->clear();
    m_main->ACT_CART_PRINT->trigger();
    QCOMPARE(m_sink->entries.size(), 1);
    QCOMPARE(m_sink->entries[0].kind, MsgKind::Error);
    QVERIFY2(m_sink->entries[0].text.startsWith(u"Не получено данных.\rОшибка чтения файла с приемами: \""_s
                                                + QFileInfo(dat).fileName()),
             qPrintable(m_sink->entries[0].text));
    QCOMPARE(opened, 0);
    QVERIFY(QDir(data + u"/docs"_s).entryList(QDir::Files).isEmpty());
    SetDocumentOpener(nullptr);
    SetExportFolder(QString());
}

namespace {

// A visit window on the second of two visits: the first has its own
// complaints, which "Из предыд. приема" would copy.
struct VisitFixture
{
    // previous and current are declared before rec, so they are built before the window and
    // destroyed after it; the window keeps pointers to them after ComputeCycle.
    TReceptionItem previous, current;
    TFormReception rec;
    explicit VisitFixture(const QString &complaint = u"Новая боль"_s)
    {
        previous.Date = u"01.02.2024"_s;
        previous.Complaint = u"Старый кашель"_s;
        current.Date = u"03.02.2024"_s;
        current.Time = u"10:15"_s;
        current.Kind = u'1';
        current.Complaint = complaint;
        current.Preps = u"sulph"_s;  // a visit that prescribes: every panel shows
        // Mode 1 is the editable visit window. MarkUnchanged makes the setup itself count as no
        // change, so cancelling asks only about what a test does afterwards.
        rec.SetMode(1);
        rec.ResetReception();
        rec.ShowReception(current);
        rec.ComputeCycle({&previous, &current}, 1);
        rec.MarkUnchanged();
    }
    // StoreReception is not const, hence the const_cast; the result is the complaint text as Store
    // writes it.
    QString complaints() const
    {
        TReceptionItem out;
        const_cast<TFormReception &>(rec).StoreReception(out);
        return out.Complaint;
    }
};

// Shows the window and waits until it is exposed and active, so that QTest key events reach it. A
// failed wait returns only from this helper, but the test is already marked failed.
void showActive(QWidget *w)
{
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

} // namespace

// Enter in a field presses only the button the window names for it (the
// card's and the field list's "Сохранить"), never the copy of the previous
// complaints; Enter on a focused button presses that button.
void TestCardfileWindows::enterInFields_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("result");  // -1: still open
    // In the visit window, Enter in any of these fields presses nothing, so the window stays open.
    for (const char *f : {"DateEdit", "TimeEdit", "ComboType", "EPreparationFind", "GridComplaints", "ListPreps"})
        QTest::addRow("visit %s", f) << u"visit"_s << QString::fromLatin1(f) << -1;
    // Enter in the card number saves the card, and Enter on a focused "Отменить" cancels it. The
    // appointment fields leave the plan window open.
    QTest::newRow("card number") << u"card"_s << u"ENum"_s << int(QDialog::Accepted);
    QTest::newRow("card, focused Отменить") << u"card"_s << u"BCancel"_s << int(QDialog::Rejected);
    QTest::newRow("appointment date") << u"plan"_s << u"DateEdit"_s << -1;
    QTest::newRow("appointment time") << u"plan"_s << u"TimeEdit"_s << -1;
    QTest::newRow("field list") << u"fields"_s << u"E1"_s << int(QDialog::Accepted);
    QTest::newRow("field list, focused Отменить") << u"fields"_s << u"BCancel"_s << int(QDialog::Rejected);
    QTest::newRow("import, focused Отменить") << u"import"_s << u"BCancel"_s << int(QDialog::Rejected);
}

void TestCardfileWindows::enterInFields()
{
    QFETCH(QString, window);
    QFETCH(QString, field);
    QFETCH(int, result);
    // Each window is built alone: the visit through VisitFixture, a new card, the short plan
    // dialog, the import dialog on a dummy path, or the shared field-list dialog with one text
    // field named "E1". owned deletes what this test made; the field list is not owned here.
    std::unique_ptr<VisitFixture> visit;
    std::unique_ptr<QDialog> owned;
    QDialog *d = nullptr;
    if (window == u"visit") {
        visit = std::make_unique<VisitFixture>();
        d = &visit->rec;
    } else if (window == u"card") {
        auto *card = new TFormMedCart2;
        card->ResetCard();
        owned.reset(card);
    } else if (window == u"plan") {
        owned = std::make_unique<TFormPlan>();
    } else if (window == u"import") {
        // The import dialog's cancel button gets the object name the table looks it up by.
        auto *import = new TFormImportBase(nullptr, u"/tmp/base.dbp"_s, BaseImportOptions());
        import->BCancel->setObjectName(u"BCancel"_s);
        owned.reset(import);
    } else {
        TFormDialog *f = FormDialog();
        f->ClearFields();
        f->AddField(TFormDialog::KindText, u"Введите название"_s, false, 150, true, true, u"Дети"_s, u"E1"_s);
        d = f;
    }
    if (owned)
        d = owned.get();
    // -1 means no result yet, which tells an untouched window apart from one that was accepted or
    // rejected.
    d->setResult(-1);
    showActive(d);
    // Every button of the window had the focus once, as tabbing through does.
    for (QPushButton *b : d->findChildren<QPushButton *>())
        if (b->isVisible() && b->window() == d)
            b->setFocus(Qt::TabFocusReason);
    // In a QDialog, an auto-default button that gets the focus becomes the default. After every
    // button has had the focus, Enter in the field must still give only the row's result.
    QWidget *w = d->findChild<QWidget *>(field);
    QVERIFY(w);
    w->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), w);
    m_sink->clear();
    QTest::keyClick(w, Qt::Key_Return);
    QCOMPARE(d->result(), result);
    QCOMPARE(d->isVisible(), result == -1);
    // For the visit, the typed complaint is unchanged: Enter did not copy the previous visit's
    // complaints.
    if (visit)
        QCOMPARE(visit->complaints(), u"Новая боль"_s);
    // Enter raised no message.
    QVERIFY2(m_sink->entries.isEmpty(), qPrintable(m_sink->texts().join(u'\n')));
    d->hide();
}

// "Из предыд. приема" replaces typed complaints only when the user says so
// ("Нет" being the answer Enter gives); an empty grid is filled at once.
void TestCardfileWindows::previousComplaintsAskFirst_data()
{
    // typed is the complaint already in the grid, answer is the queued reply (MB_None for none),
    // and asked is whether a question must come.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("after");
    QTest::newRow("empty grid") << QString() << int(MB_None) << false << u"Старый кашель"_s;
    QTest::newRow("typed, kept") << u"Новая боль"_s << int(MB_No) << true << u"Новая боль"_s;
    QTest::newRow("typed, replaced") << u"Новая боль"_s << int(MB_Yes) << true << u"Старый кашель"_s;
}

void TestCardfileWindows::previousComplaintsAskFirst()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(QString, after);
    VisitFixture v(typed);
    m_sink->clear();
    if (answer != MB_None)
        m_sink->answers << MsgButton(answer);
    // An empty grid is filled without asking. A typed one raises a Confirm question with "Нет" as
    // default, and only "Да" replaces it.
    v.rec.BPrevComplaintsClick();
    QCOMPARE(m_sink->entries.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(m_sink->entries[0].kind, MsgKind::Confirm);
        QCOMPARE(m_sink->entries[0].defaultButton, MB_No);
    }
    QCOMPARE(v.complaints(), after);
}

// Escape or "Отменить" on a visit or a card that holds changes asks
// "Отменить изменения?" ("Нет" by default); without changes, or after
// nothing but moving the focus about, the window closes at once.
void TestCardfileWindows::cancelAsksOnlyAfterChanges_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    // Each of the three windows is tried untouched, with the focus moved through every control,
    // and with a letter typed and then kept ("Нет") or thrown away ("Да"). "newcard" is a reset
    // card window, and "card" shows a stored card with one visit.
    for (const char *w : {"visit", "card", "newcard"}) {
        const QString window = QString::fromLatin1(w);
        QTest::addRow("%s unchanged", w) << window << u"none"_s << int(MB_None) << true;
        QTest::addRow("%s, focus moved about", w) << window << u"focus"_s << int(MB_None) << true;
        QTest::addRow("%s changed, kept", w) << window << u"type"_s << int(MB_No) << false;
        QTest::addRow("%s changed, thrown away", w) << window << u"type"_s << int(MB_Yes) << true;
    }
    // A card whose visit was edited and saved from its list counts as changed. A letter typed and
    // deleted again does not, so changes are judged by content.
    QTest::newRow("visit, a visit of the list changed") << u"card"_s << u"visit"_s << int(MB_No) << false;
    QTest::newRow("visit typed back as it was") << u"visit"_s << u"undo"_s << int(MB_None) << true;
}

void TestCardfileWindows::cancelAsksOnlyAfterChanges()
{
    QFETCH(QString, window);
    QFETCH(QString, change);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    std::unique_ptr<VisitFixture> visit;
    std::unique_ptr<TFormMedCart2> card;
    QDialog *d = nullptr;
    // The field a letter is typed into: the anamnesis for a visit, the name for a card.
    QWidget *typeInto = nullptr;
    if (window == u"visit") {
        visit = std::make_unique<VisitFixture>();
        d = &visit->rec;
        typeInto = visit->rec.MemoAnamnesis;
    } else {
        card = std::make_unique<TFormMedCart2>();
        if (window == u"card") {
            TCartItem c;
            c.Num = u"7"_s;
            c.Fio = u"Петрова Анна"_s;
            c.DateOfCreate = u"01.02.2020"_s;
            c.AlDiag = u"Гастрит\\n"_s;  // a stored form the memo cannot give back: no change by itself
            auto r = std::make_unique<TReceptionItem>();
            r->Date = u"01.02.2024"_s;
            r->Complaint = u"Кашель"_s;
            c.append(std::move(r));
            card->ShowCard(c);
        } else {
            card->ResetCard();
        }
        d = card.get();
        typeInto = card->EFio;
    }
    d->setResult(-1);
    showActive(d);
    // For "focus", every focusable control of the window gets the focus in turn. In the visit, a
    // complaint cell is also opened with F2 and left with Tab, without typing.
    if (change == u"focus") {
        for (QWidget *w : d->findChildren<QWidget *>())
            if (w->isVisible() && w->focusPolicy() != Qt::NoFocus && w->window() == d)
                w->setFocus(Qt::TabFocusReason);
        if (visit) {
            // A complaint cell opened and left without typing.
            visit->rec.GridComplaints->setFocus();
            visit->rec.GridComplaints->setCurrentCell(3, 0);
            QTest::keyClick(visit->rec.GridComplaints, Qt::Key_F2);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
    } else if (change == u"type" || change == u"undo") {
        // A letter is typed and, for "undo", deleted again with Backspace.
        typeInto->setFocus();
        QTest::keyClicks(typeInto, u"x"_s);
        if (change == u"undo")
            QTest::keyClick(typeInto, Qt::Key_Backspace);
    } else if (change == u"visit") {
        // The visit in the card's list edited and saved.
        DialogScript script;
        script.then([](QDialog *r) {
            static_cast<TFormReception *>(r)->MemoAnamnesis->setPlainText(u"С детства"_s);
            return int(QDialog::Accepted);
        });
        // The visit handler changes the anamnesis and accepts, so the card now holds a changed
        // visit.
        card->SelectRow(0);
        card->ACT_EDITExecute();
    }
    m_sink->clear();
    if (answer != MB_None)
        m_sink->answers << MsgButton(answer);
    QWidget *focus = QApplication::focusWidget();
    // Escape goes to the focused control when it belongs to this window, else to the window
    // itself.
    QTest::keyClick(focus && focus->window() == d ? focus : d, Qt::Key_Escape);
    // An Escape that only closed a cell editor: once more, from the window.
    if (d->isVisible() && m_sink->entries.isEmpty())
        QTest::keyClick(d, Qt::Key_Escape);
    // When an answer was queued, one "Отменить изменения?" question comes with "Нет" as default;
    // otherwise none. A closed window's result is Rejected.
    QCOMPARE(m_sink->entries.size(), answer == MB_None ? 0 : 1);
    if (answer != MB_None) {
        QCOMPARE(m_sink->entries[0].text, u"Отменить изменения?"_s);
        QCOMPARE(m_sink->entries[0].defaultButton, MB_No);
    }
    QCOMPARE(d->isVisible(), !closed);
    if (closed)
        QCOMPARE(d->result(), int(QDialog::Rejected));
    d->hide();
}

// A category name the list file cannot hold in Windows-1251 is refused as it
// is typed, naming what cannot be stored; the dialog asks again.
void TestCardfileWindows::categoryNameOutsideCodePage()
{
    DialogScript script;
    script.enter(u"Тест ✓ 😀"_s);
    // The refused name brings the dialog back, and the second step rejects it. So two dialogs are
    // shown and the category list stays as it was, on disk too.
    script.then([](QDialog *) { return int(QDialog::Rejected); });
    const QStringList before = m_main->Categories();
    m_sink->clear();
    m_main->AddCategory();
    QCOMPARE(m_sink->texts(),
             QStringList{u"Название категории содержит знаки, которые не могут быть сохранены: \"✓\", \"😀\".\rВведите другое название."_s});
    QCOMPARE(script.shown.size(), 2);
    QCOMPARE(m_main->Categories(), before);
    QCOMPARE(LoadCategories(), before);
}

// Once the date field has had the focus, the day list keeps the focus the
// user gives it, and its keys act on the list.
void TestCardfileWindows::calendarLeavesFocusWhereItIsPut()
{
    // An appointment added to the first card in memory gives the day one row.
    TCartItem *card = m_main->Cards()->cardAt(0);
    auto r = std::make_unique<TReceptionItem>();
    r->Date = u"05.03.2031"_s;
    r->Time = u"09:00"_s;
    r->Kind = u'1';
    r->Planned = true;
    card->append(std::move(r));
    m_main->ShowPage(TFormMainRep::PageCalendar);
    showActive(m_main);
    m_main->SetCalendarDate(QDate(2031, 3, 5));
    QCOMPARE(m_main->DayList()->rowCount(), 1);
    // The date field: typing a day moves the calendar and keeps the focus.
    m_main->DateEdit->setFocus(Qt::MouseFocusReason);
    QCOMPARE(QApplication::focusWidget(), m_main->DateEdit);
    // The user clicks the day list.
    m_main->ListCalendar->setFocus(Qt::MouseFocusReason);
    m_main->SelectEntryRow(0);
    QCOMPARE(QApplication::focusWidget(), m_main->ListCalendar);
    // Delete asks about the appointment instead of erasing digits of the date.
    m_sink->clear();
    // Cancel is queued, so the appointment stays; neither the date nor the focus changes.
    m_sink->answers << MB_Cancel;
    QTest::keyClick(m_main->ListCalendar, Qt::Key_Delete);
    QCOMPARE(m_main->CalendarDate(), QDate(2031, 3, 5));
    QCOMPARE(m_sink->entries.size(), 1);
    QVERIFY(m_sink->entries[0].text.startsWith(u"Удалить данные о записи на прием за 05.03.2031"_s));
    QCOMPARE(QApplication::focusWidget(), m_main->ListCalendar);
    // Enter in the date field still moves the calendar and keeps the focus there.
    m_main->DateEdit->setFocus(Qt::MouseFocusReason);
    m_main->DateEdit->setDate(QDate(2031, 3, 6));
    QTest::keyClick(m_main->DateEdit, Qt::Key_Return);
    QCOMPARE(m_main->CalendarDate(), QDate(2031, 3, 6));
    QCOMPARE(QApplication::focusWidget(), m_main->DateEdit);
    m_main->hide();
}

// At the smallest size the windows allow, every tool bar command shows as a
// button of its own, none behind the overflow arrow.
void TestCardfileWindows::toolBarsFitTheMinimumSize()
{
    // Names the actions whose tool bar button is missing or hidden, which is how a QToolBar holds
    // commands it moved behind its overflow arrow; separators do not count.
    const auto allShown = [](QToolBar *bar) {
        QStringList hidden;
        for (QAction *a : bar->actions())
            if (!a->isSeparator() && (!bar->widgetForAction(a) || !bar->widgetForAction(a)->isVisible()))
                hidden << a->iconText();
        return hidden;
    };
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
    m_main->resize(m_main->minimumSize());
    // Each page's bar is checked at the window's minimum size after events are processed, so its
    // layout has run.
    for (auto page : {TFormMainRep::PageCarts, TFormMainRep::PageCalendar}) {
        m_main->ShowPage(page);
        QApplication::processEvents();
        QToolBar *bar = page == TFormMainRep::PageCarts ? m_main->ToolBarCarts : m_main->ToolBarCalendar;
        QCOMPARE(allShown(bar), QStringList());
    }
    m_main->hide();
    // The card window's visit tool bar is checked the same way.
    TFormMedCart2 card;
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    card.resize(card.minimumSize());
    QApplication::processEvents();
    QCOMPARE(allShown(card.ToolBarReceptions), QStringList());
}

// Lines of a reception file the program does not understand stay in the file
// through opening the card and "Сохранить" without changes.
void TestCardfileWindows::keptLinesSurviveTheCardWindow()
{
    TCartItem *card = m_main->Cards()->cardAt(0);
    const QString dat = ReceptionFilePath(*card);
    // "утром и к вечеру" stands on a line of its own without '=', continuing COMPLAINT. The file
    // is written as raw Windows-1251 bytes.
    const QByteArray file = Cp1251::encode(
        u"DATA\r\n###\r\nDATE=01.02.2024\r\nTIME=10:15\r\nTYPE=1\r\nPLAN=0\r\nCOMPLAINT=Головная боль, хуже\r\n"
        "утром и к вечеру\r\nANAMNES=\r\n"_s);
    {
        QFile f(dat);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(file);
    }
    m_main->LoadCards();
    // The card's file name is the reception file's base name with ".ini".
    const int row = m_main->Cards()->rowOfFileName(QFileInfo(dat).completeBaseName() + u".ini"_s);
    m_main->SelectCardRow(row);
    DialogScript script;
    // The card window is accepted without changes, and the saved file must still hold both lines
    // and the ANAMNES line after them.
    script.then([](QDialog *) { return int(QDialog::Accepted); });
    m_main->ACT_EDITExecute();
    const QByteArray saved = readAll(dat);
    QVERIFY(saved.contains(Cp1251::encode(u"COMPLAINT=Головная боль, хуже\r\nутром и к вечеру\r\nANAMNES=\r\n"_s)));
}

// A complaint longer than a line field holds by default (32767 characters)
// comes back whole from its cell editor.
void TestCardfileWindows::longComplaintSurvivesItsEditor()
{
    // 40000 letters and an end marker, more than a QLineEdit's default maximum of 32767
    // characters.
    const QString complaint = QString(40000, u'ж') + u"конец"_s;
    VisitFixture v(complaint);
    showActive(&v.rec);
    v.rec.GridComplaints->setFocus();
    v.rec.GridComplaints->setCurrentCell(0, 0);
    v.rec.GridComplaints->editItem(v.rec.GridComplaints->item(0, 0));
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != v.rec.GridComplaints);
    // Return commits the cell editor, and the stored complaint must be the whole text, end marker
    // included.
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(v.complaints(), complaint);
    v.rec.hide();
}

void TestCardfileWindows::courseWindow()
{
    // A prescribing visit, a following one with the primary reaction (one
    // state damaged) and an appointment.
    TCartItem card;
    card.Fio = u"Петров Иван"_s;
    // Adds a visit or an appointment to this in-memory card and returns it; InitReception runs on
    // each new item before its date and flag are set.
    const auto add = [&](const QString &date, bool planned) {
        auto r = std::make_unique<TReceptionItem>();
        InitReception(&card, *r);
        r->Date = date;
        r->Planned = planned;
        return card.append(std::move(r));
    };
    TReceptionItem *prescribing = add(u"10.01.2026"_s, false);
    prescribing->Preps = u"Sulph.*30"_s;
    // The prescribing visit's diary holds one entry built from a questioning grid with section 32
    // filled. The following visit's Analyse1Do3 holds a grid with sections 2 and 32.
    TQuesGrid diaryGrid;
    TDinArray diarySections(34);
    diarySections[32] = u"Зуд/Появился/"_s;
    diaryGrid.SectionsToGrid(diarySections, true);
    prescribing->DailyInfo = FollowUp::EncodeDailyInfo({{u"15.01.2026"_s, QString(), diaryGrid.FieldText(true)}});
    TReceptionItem *following = add(u"01.02.2026"_s, false);
    following->Complaint = u"Голова болит реже"_s;
    TQuesGrid grid;
    TDinArray sections(34);
    sections[2] = u"Головная боль/Исчез/"_s;
    sections[32] = u"Зуд/Появился/\r\nСыпь/Пропала/"_s;
    grid.SectionsToGrid(sections, true);
    following->Analyse1Do3 = grid.FieldText(true);
    add(u"01.03.2026"_s, true);

    TFormMedCart2 form;
    form.ShowCard(card);
    m_sink->clear();
    const QString folder = m_tmp.filePath(u"course"_s);
    QVERIFY(QDir().mkpath(folder));
    // The course window's save-file hook is kept here and restored once the window has closed.
    const auto saveDialog = TFormCourse::SaveFileDialog();
    DialogScript script;
    QString status, openedComplaint, rowsBefore, rowsAfter;
    bool readOnly = false, openedPlanned = false;
    // The handler reads the status line and shows the course window so its canvas has a size. It
    // then clicks the timeline twice. The following visit's day opens the visit window through a
    // step queued from inside this handler. The appointment's day opens nothing, which the
    // unchanged count of shown dialogs proves.
    script.then([&](QDialog *d) {
        auto *course = qobject_cast<TFormCourse *>(d);
        if (!course)
            return int(QDialog::Rejected);
        status = course->LStatus->text();
        course->show();
        if (!QTest::qWaitForWindowExposed(course))
            return int(QDialog::Rejected);
        QApplication::processEvents();
        // A click on the following visit's mark opens it read-only; on the
        // appointment's, nothing.
        const TCoursePainter &painter = course->Painter();
        // The clicks fall on the axis: its top plus a third of a text line's height.
        const int axisY = painter.AxisRect().top() + QFontMetrics(course->Canvas()->font()).height() / 3;
        script.then([&](QDialog *v) {
            auto *rec = static_cast<TFormReception *>(v);
            readOnly = rec->Mode() == 2;
            openedComplaint = rec->GridComplaints->item(0, 0) ? rec->GridComplaints->item(0, 0)->text() : QString();
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(course->Canvas(), Qt::LeftButton, {}, QPoint(painter.XOf(QDate(2026, 2, 1)), axisY));
        const qsizetype shownBefore = script.shown.size();
        QTest::mouseClick(course->Canvas(), Qt::LeftButton, {}, QPoint(painter.XOf(QDate(2026, 3, 1)), axisY));
        openedPlanned = script.shown.size() != shownBefore;
        // Rows by section, then by first appearance.
        for (const auto &row : course->Course().Rows())
            rowsBefore += row.Text + u';';
        // Order index 1 puts "Зуд" before "Головная боль".
        course->CBOrder->setCurrentIndex(1);
        for (const auto &row : course->Course().Rows())
            rowsAfter += row.Text + u';';
        // Saved as the format the name says.
        TFormCourse::SaveFileDialog() = [&](QWidget *, const QString &, const QString &) -> QString {
            return folder + u"/course.pdf"_s;
        };
        course->BSaveAs->click();
        TFormCourse::SaveFileDialog() = [&](QWidget *, const QString &, const QString &) -> QString {
            return folder + u"/course.png"_s;
        };
        course->BSaveAs->click();
        course->hide();
        return int(QDialog::Rejected);
    });
    form.ACT_COURSE->trigger();
    TFormCourse::SaveFileDialog() = saveDialog;
    QCOMPARE(script.shown.value(0), u"FormCourse"_s);
    // The status line is compared as text: the counts for this card at the start, one item not
    // read at the end.
    QVERIFY2(status.endsWith(u"; не прочитано: 1"_s), qPrintable(status));
    QVERIFY(status.startsWith(u"приемов: 2, записей: 1, назначений: 1, симптомов: 2"_s));
    QVERIFY(readOnly);
    QCOMPARE(openedComplaint, u"Голова болит реже"_s);
    QVERIFY(!openedPlanned);
    QCOMPARE(rowsBefore, u"Головная боль;Зуд;"_s);
    QCOMPARE(rowsAfter, u"Зуд;Головная боль;"_s);
    QFile pdf(folder + u"/course.pdf"_s);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.readAll().startsWith("%PDF"));
    QVERIFY(!QImage(folder + u"/course.png"_s).isNull());
    QCOMPARE(m_sink->texts(), QStringList());
    // The course only reads: the card window's entries are as they were.
    QCOMPARE(form.EntryAt(1)->Analyse1Do3, following->Analyse1Do3);
    QVERIFY(!form.HasChanges());

    // A patient without visits: an empty course, nothing to print or save.
    TFormMedCart2 empty;
    empty.ResetCard();
    bool disabled = false;
    // An empty course has printing and saving switched off.
    script.then([&](QDialog *d) {
        auto *course = static_cast<TFormCourse *>(d);
        disabled = course->Course().IsEmpty() && !course->BPrint->isEnabled() && !course->BSaveAs->isEnabled();
        return int(QDialog::Rejected);
    });
    empty.ACT_COURSE->trigger();
    QVERIFY(disabled);
}

namespace {

// n letters without a blank or a line break.
QString unbrokenText(qsizetype n)
{
    QString s(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        s[i] = QChar(char16_t(u'а' + i % 32));
    return s;
}

} // namespace

// A visit with megabytes of anamnesis opened from the card and saved: untouched,
// its file stays byte for byte; typed at the end, the whole text is kept.
void TestCardfileWindows::longAnamnesisKeptWhole_data()
{
    QTest::addColumn<QString>("anamnes");  // the stored form ("\\n" between lines)
    // 2 << 20 is 2,097,152 letters in a single line.
    QTest::newRow("unbroken") << unbrokenText(2 << 20);
    QString prose;
    // Prose of at least 100000 characters, with non-breaking spaces inside its phrases.
    while (prose.size() < 100000)
        prose += u"Болеет с\u00A01990\u00A0г., хуже от холода и сырости; "_s;
    // Two long runs among prose, separated by the stored line separator "\\n".
    QTest::newRow("runs among prose") << u"Жалобы с детства.\\n"_s + unbrokenText(600000) + u' ' + prose + u"\\n"_s +
                                              unbrokenText(300001) + u"\\nконец"_s;
}

void TestCardfileWindows::longAnamnesisKeptWhole()
{
    QFETCH(QString, anamnes);
    TCartItem *card = m_main->Cards()->cardAt(0);
    const QString dat = ReceptionFilePath(*card);
    // The expected file bytes for one visit with the given anamnesis, made by the same serializer
    // that writes the reception file.
    const auto file = [](const QString &text) {
        TCartItem c;
        auto r = std::make_unique<TReceptionItem>();
        r->Date = u"01.02.2024"_s;
        r->Time = u"10:15"_s;
        r->Complaint = u"Головная боль"_s;
        r->Anamnes = text;
        c.append(std::move(r));
        return SerializeReceptions(c);
    };
    // Each pass writes the file, reloads the list, selects the card and opens its first visit from
    // inside the card window. The pass with edit set types " ok" at the end of the anamnesis.
    for (const bool edit : {false, true}) {
        writeFile(dat, file(anamnes));
        m_main->LoadCards();
        m_main->SelectCardRow(m_main->Cards()->rowOfFileName(QFileInfo(dat).completeBaseName() + u".ini"_s));
        DialogScript script;
        script.then([](QDialog *d) {
            auto *c = static_cast<TFormMedCart2 *>(d);
            c->SelectRow(0);
            c->ACT_EDITExecute();
            return int(QDialog::Accepted);
        });
        script.then([edit](QDialog *d) {
            auto *memo = static_cast<TFormReception *>(d)->MemoAnamnesis;
            if (edit) {
                showActive(d);
                memo->setFocus();
                memo->moveCursor(QTextCursor::End);
                QTest::keyClicks(memo, u" ok"_s);
                d->hide();
            }
            return int(QDialog::Accepted);
        });
        m_main->ACT_EDITExecute();
        // Both windows came up, in that order, and the file equals the expected one byte for byte.
        QCOMPARE(script.shown, QStringList({u"FormMedCart2"_s, u"FormReception"_s}));
        const QByteArray saved = readAll(dat);
        QVERIFY2(saved == file(edit ? anamnes + u" ok"_s : anamnes), edit ? "edited" : "untouched");
    }
}

// Enter, Backspace, undo and the clipboard in a line shown in display
// paragraphs work on the text as typed.
void TestCardfileWindows::longLineKeysKeepTheText()
{
    // The memo shows a long line as display paragraphs of DisplayLine letters each: 3 × Piece + 7
    // letters make four blocks, the last holding seven.
    constexpr qsizetype Piece = TLongTextEdit::DisplayLine;
    const QString run = unbrokenText(3 * Piece + 7);
    VisitFixture v;
    v.current.Anamnes = run;
    v.rec.ShowReception(v.current);
    v.rec.MarkUnchanged();
    TLongTextEdit *memo = v.rec.MemoAnamnesis;
    QTextDocument *doc = memo->document();
    QCOMPARE(doc->blockCount(), 4);
    // The anamnesis as Store writes it, with real line breaks turned into "\\n".
    const auto stored = [&v] {
        TReceptionItem out;
        v.rec.StoreReception(out);
        return out.Anamnes;
    };
    showActive(&v.rec);
    memo->setFocus();
    // Puts the cursor offset letters into display paragraph block.
    const auto putCursor = [memo, doc](int block, int offset) {
        QTextCursor c(doc->findBlockByNumber(block));
        c.setPosition(c.position() + offset);
        memo->setTextCursor(c);
    };

    // Enter inside the second display paragraph breaks the line there; the
    // paragraphs after it stay parts of the line.
    putCursor(1, 10);
    QTest::keyClick(memo, Qt::Key_Return);
    // The break lands after Piece + 10 letters of the text, the letters before the cursor in
    // blocks 0 and 1. Backspace removes it, and the window has no changes left.
    QCOMPARE(stored(), run.left(Piece + 10) + u"\\n"_s + run.mid(Piece + 10));
    QTest::keyClick(memo, Qt::Key_Backspace);
    QCOMPARE(stored(), run);
    QVERIFY(!v.rec.HasChanges());

    // Backspace at a display break joins the paragraphs and loses no letter;
    // the next one deletes one; undo brings both back as they were.
    putCursor(2, 0);
    QTest::keyClick(memo, Qt::Key_Backspace);
    QCOMPARE(stored(), run);
    QTest::keyClick(memo, Qt::Key_Backspace);
    // The second Backspace deletes letter 2 × Piece − 1, the last of block 1.
    QCOMPARE(stored(), run.left(2 * Piece - 1) + run.mid(2 * Piece));
    memo->undo();
    memo->undo();
    QCOMPARE(stored(), run);
    // After both undos, the text and its four blocks are back.
    QCOMPARE(doc->blockCount(), 4);
    // Enter at the start of a display paragraph after that undo.
    putCursor(2, 0);
    QTest::keyClick(memo, Qt::Key_Return);
    QCOMPARE(stored(), run.left(2 * Piece) + u"\\n"_s + run.mid(2 * Piece));
    memo->undo();

    // Copied and pasted back over everything: the same text, shown in parts again.
    memo->selectAll();
    memo->copy();
    // The clipboard holds the line without the display breaks.
    QCOMPARE(QApplication::clipboard()->text(), run);
    memo->clear();
    memo->paste();
    QCOMPARE(stored(), run);
    QCOMPARE(doc->blockCount(), 4);
    // Pasted lines inside a display paragraph break only where the clipboard does.
    putCursor(1, 5);
    QApplication::clipboard()->setText(u"раз\nдва"_s);
    memo->paste();
    // The pasted break is stored as "\\n" at Piece + 5.
    QCOMPARE(stored(), run.left(Piece + 5) + u"раз\\nдва"_s + run.mid(Piece + 5));
    v.rec.hide();
}

// The card window works under the card's lock; another workplace's lock keeps
// it closed, an old one of another computer is broken only when the user agrees.
void TestCardfileWindows::editedCardIsLocked()
{
    m_main->SelectCardRow(0);
    const TCartItem *card = m_main->SelectedCard();
    QVERIFY(card);
    // The card's lock file, which the handler reads while the card window is open.
    const QString lockPath = TCardLock::LockPath(m_folder, card->FileName);
    DialogScript script;
    qint64 lockedBy = 0;
    const auto seeLock = [&](QDialog *) {
        lockedBy = ParseLockFile(readAll(lockPath)).pid;
        return int(QDialog::Rejected);
    };
    script.then(seeLock);
    m_main->ACT_EDITExecute();
    // While the window was open, the lock named this process; it is gone once the window has
    // closed.
    QCOMPARE(lockedBy, QCoreApplication::applicationPid());
    QVERIFY(!QFileInfo::exists(lockPath));

    // A lock written as another workplace's. Opening then shows no window: the message offers a
    // read-only view with "Да" as default, "Нет" ends it, and the lock file stays as written.
    TCardLockOwner other = OtherWorkplace(3600);
    writeFile(lockPath, LockFileText(other));
    m_sink->clear();
    m_sink->answers = {MB_No};
    script.shown.clear();
    m_main->ACT_EDITExecute();
    QCOMPARE(script.shown, QStringList());
    QCOMPARE(m_sink->texts(), QStringList{CardLockHeldText(other) + u"\rОткрыть карту только для просмотра?"_s});
    QCOMPARE(m_sink->entries[0].defaultButton, MB_Yes);
    QVERIFY(CardLockHeldText(other).startsWith(u"Карта открыта для изменения: reception, Ирина, с "_s));
    QCOMPARE(readAll(lockPath), LockFileText(other));

    // A lock 13 hours old is first offered to be broken, with "Нет" as default; when refused, the
    // read-only view is offered next.
    other.since = QDateTime::currentDateTimeUtc().addSecs(-13 * 3600);
    writeFile(lockPath, LockFileText(other));
    m_sink->clear();
    m_sink->answers = {MB_No, MB_No};
    m_main->ACT_EDITExecute();
    QCOMPARE(script.shown, QStringList());
    QCOMPARE(m_sink->entries.size(), 2);
    QCOMPARE(m_sink->entries[0].text, CardLockHeldText(other) + u"\rСнять блокировку и открыть карту для изменения?"_s);
    QCOMPARE(m_sink->entries[0].defaultButton, MB_No);
    // Not broken: then it may be viewed.
    QCOMPARE(m_sink->entries[1].text, u"Открыть карту только для просмотра?"_s);
    QCOMPARE(readAll(lockPath), LockFileText(other));
    // Answering "Да" to breaking it opens the card window under a new lock of this process, which
    // is removed again afterwards.
    m_sink->answers = {MB_Yes};
    lockedBy = 0;
    script.then(seeLock);
    m_main->ACT_EDITExecute();
    QCOMPARE(script.shown.size(), 1);
    QCOMPARE(lockedBy, QCoreApplication::applicationPid());
    QVERIFY(!QFileInfo::exists(lockPath));

    // Nor is a card deleted while another workplace has it open.
    other.since = QDateTime::currentDateTimeUtc();
    writeFile(lockPath, LockFileText(other));
    const QString iniPath = m_folder + u'/' + card->FileName;
    QVERIFY(QFileInfo::exists(iniPath));
    m_sink->clear();
    bool asked = false;
    // The lambda sets asked and returns it, true; it must never be called.
    ConfirmDeleteFn() = [&](const QString &) { return asked = true; };
    m_main->ACT_DELETEExecute();
    ConfirmDeleteFn() = [](const QString &) { return false; };
    QVERIFY(!asked);
    // Only the lock message comes; the card file and the selection stay.
    QCOMPARE(m_sink->texts(), QStringList{CardLockHeldText(other)});
    QVERIFY(QFileInfo::exists(iniPath));
    QCOMPARE(m_main->SelectedCard(), card);
    QVERIFY(QFile::remove(lockPath));
}

// A card another workplace is editing opens read-only, as it is on disk now,
// and nothing can be written from it.
void TestCardfileWindows::readOnlyCardWindow()
{
    m_main->SelectCardRow(0);
    const TCartItem *card = m_main->SelectedCard();
    QVERIFY(card);
    const QString fio = card->Fio;
    // The list may be read again meanwhile (the folder changes): by name from here on.
    const QString file = card->FileName;
    // Saved meanwhile by the other workplace: a new name and a visit.
    {
        TCartItem there;
        there.FileName = file;
        // The other workplace's save goes through LoadCard and SaveCard on the same file, with a
        // new name and a visit.
        QVERIFY(LoadCard(there, m_folder));
        there.Fio = u"Петров Иван Сергеевич"_s;
        auto visit = std::make_unique<TReceptionItem>();
        InitReception(&there, *visit);
        visit->Date = u"01.12.2026"_s;
        visit->Complaint = u"кашель"_s;
        there.append(std::move(visit));
        QVERIFY(SaveCard(there, u"Взрослые"_s, m_folder));
    }
    const TCardLockOwner other = OtherWorkplace(60);
    const QString lockPath = TCardLock::LockPath(m_folder, file);
    // A fresh lock of the other workplace, with its folder made first.
    QVERIFY(QDir().mkpath(QFileInfo(lockPath).path()));
    writeFile(lockPath, LockFileText(other));
    const QString data = GlobalVar().dataDir();
    // Every file under the data folder with its bytes, compared before and after to show that
    // nothing was written.
    const auto snapshot = [&] {
        QMap<QString, QByteArray> files;
        QDirIterator it(data, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files[path] = readAll(path);
        }
        return files;
    };
    const auto before = snapshot();

    DialogScript script;
    QStringList checked;
    // Each check that passes appends a label. The expected list at the end holds only passing
    // labels, so any "enabled: ...", "save button", "changed" or "visit editable" fails the test.
    const auto tryEverything = [&](QDialog *d) {
        auto *form = qobject_cast<TFormMedCart2 *>(d);
        if (!form)
            return int(QDialog::Rejected);
        checked << u"opened"_s;
        if (form->ReadOnly() && form->windowTitle() == u"Медицинская карта (только просмотр)"_s &&
            form->EFio->text() == u"Петров Иван Сергеевич"_s && form->EntryCount() == 1)
            checked << u"read afresh"_s;
        // Every line edit of the window itself is read-only, except those inside the creation
        // date's editor.
        bool allReadOnly = form->EDateOfCreate->isReadOnly() && form->MemoAlDiag->isReadOnly() &&
                           form->MemoGomDiag->isReadOnly();
        for (QLineEdit *e : form->findChildren<QLineEdit *>())
            if (e->window() == form)  // not the visit and plan windows it keeps
                allReadOnly = allReadOnly && (e->isReadOnly() || e->parent() == form->EDateOfCreate);
        if (allReadOnly)
            checked << u"read-only fields"_s;
        form->show();
        // Typing, every command, Ctrl+S and Enter in a field: none changes or saves anything.
        QTest::keyClicks(form->EFio, u"xyz"_s);
        // Of the window's own actions, only ACT_EDIT and ACT_COURSE may be on.
        for (QAction *a : form->findChildren<QAction *>(Qt::FindDirectChildrenOnly))
            if (a->isEnabled() && a->isVisible() && a != form->ACT_EDIT && a != form->ACT_COURSE)
                checked << u"enabled: "_s + a->objectName();
        if (form->BSave->isVisible() || form->BCancel->text() != u"Закрыть"_s)
            checked << u"save button"_s;
        // Ctrl+S, Delete and Insert must change nothing, which is checked through the entry count
        // and HasChanges after the visit is opened.
        QTest::keyClick(form->EFio, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(form->ListReceptions, Qt::Key_Delete);
        QTest::keyClick(form->ListReceptions, Qt::Key_Insert);
        // The visit opens in the read-only visit window.
        form->SelectRow(0);
        script.then([&](QDialog *v) {
            auto *visit = qobject_cast<TFormReception *>(v);
            checked << (visit && !visit->Editable() ? u"visit read-only"_s : u"visit editable"_s);
            return int(QDialog::Accepted);
        });
        form->ACT_EDIT->trigger();
        if (form->EntryCount() != 1 || form->HasChanges())
            checked << u"changed"_s;
        // Enter in the name field closes the window, and its result is handed back as the
        // dialog's.
        QTest::keyClick(form->EFio, Qt::Key_Return);
        checked << (form->isVisible() ? u"Enter left it open"_s : u"closed"_s);
        return form->result();
    };
    m_sink->clear();
    // "Да" answers the read-only question.
    m_sink->answers = {MB_Yes};
    script.then(tryEverything);
    m_main->ACT_EDITExecute();
    QCOMPARE(checked, (QStringList{u"opened"_s, u"read afresh"_s, u"read-only fields"_s, u"visit read-only"_s,
                                   u"closed"_s}));
    QCOMPARE(m_sink->texts(), QStringList{CardLockHeldText(other) + u"\rОткрыть карту только для просмотра?"_s});
    QVERIFY(snapshot() == before);
    // The list's card is left as the list read it.
    QCOMPARE(m_main->SelectedCard()->Fio, fio);

    // Escape closes it too; a card deleted meanwhile is said, not shown empty.
    m_sink->answers = {MB_Yes};
    // Escape closes the read-only window, and again nothing is written.
    script.then([](QDialog *d) {
        QTest::keyClick(d, Qt::Key_Escape);
        return d->isVisible() ? int(QDialog::Accepted) : d->result();
    });
    script.shown.clear();
    m_main->ACT_EDITExecute();
    QCOMPARE(script.shown, QStringList{u"FormMedCart2"_s});
    QVERIFY(snapshot() == before);
    // With the card file deleted, the lock question is answered, a second message says the card
    // may have been deleted, and no window opens.
    QVERIFY(QFile::remove(m_folder + u'/' + file));
    m_sink->clear();
    m_sink->answers = {MB_Yes};
    script.shown.clear();
    m_main->ACT_EDITExecute();
    QCOMPARE(script.shown, QStringList());
    QCOMPARE(m_sink->entries.size(), 2);
    QVERIFY(m_sink->entries[1].text.endsWith(u"Возможно, карта удалена на другом рабочем месте."_s));
    QVERIFY(QFile::remove(lockPath));
}

// Cards written by another workplace show up by themselves (not under an
// open window) and with "Обновить"; the selection and the day stay.
void TestCardfileWindows::listFollowsTheFolder()
{
    // The card at row 2, selected by file name, and a day are noted so both can be checked after
    // each reload.
    m_main->SelectCardRow(m_main->Cards()->rowOfFileName(m_main->Cards()->cardAt(2)->FileName));
    const QString selected = m_main->SelectedCard()->FileName;
    const QDate day(2026, 11, 20);
    m_main->SetCalendarDate(day);
    // The folder and the category file are watched, and F5 is the refresh shortcut.
    QVERIFY(m_main->WatchedPaths().contains(m_folder));
    QVERIFY(m_main->WatchedPaths().contains(CategoryFile()));
    QCOMPARE(m_main->ACT_REFRESH->shortcut(), QKeySequence(Qt::Key_F5));

    // Our own writes are no news: the list is not read again for them.
    {
        DialogScript script;
        script.then([](QDialog *d) {
            static_cast<TFormMedCart2 *>(d)->EHomeAddr->setText(u"Липовая, 3"_s);
            return int(QDialog::Accepted);
        });
        m_main->ACT_EDITExecute();
    }
    QSignalSpy reset(m_main->Cards(), &QAbstractItemModel::modelReset);
    // Three refresh delays pass without a model reset, and the card keeps the address saved from
    // here.
    QTest::qWait(3 * TFormMainRep::RefreshDelayMs);
    QCOMPARE(m_main->SelectedCard()->HomeAddr, u"Липовая, 3"_s);
    QCOMPARE(reset.size(), 0);

    // Two more rows selected, for "Категория": all three stay selected.
    const QStringList alsoSelected{m_main->Cards()->cardAt(0)->FileName, m_main->Cards()->cardAt(3)->FileName};
    for (int row : {0, 3})
        m_main->ListCarts->selectionModel()->select(m_main->Cards()->index(row, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const auto selectedFiles = [&] {
        QStringList files;
        for (const QModelIndex &i : m_main->ListCarts->selectionModel()->selectedRows())
            files << m_main->Cards()->cardAt(i.row())->FileName;
        files.sort();
        return files;
    };
    QStringList three = alsoSelected + QStringList{selected};
    three.sort();
    QCOMPARE(selectedFiles(), three);

    // A card written to the folder appears by itself, and QTRY waits for it. The selected card,
    // the three selected rows and the calendar day all stay.
    makeCard(u"Андреев Олег"_s, u"Взрослые"_s, u"6"_s);
    QTRY_COMPARE(m_main->Cards()->rowCount(), 5);
    QCOMPARE(m_main->SelectedCard()->FileName, selected);
    QCOMPARE(selectedFiles(), three);
    QCOMPARE(m_main->CalendarDate(), day);

    // A new category, and an appointment of the day for a card of the list.
    QVERIFY(SaveCategories({u"<нет>"_s, u"Дети"_s, u"Взрослые"_s, u"Пожилые"_s}));
    TCartItem booked;
    booked.FileName = m_main->Cards()->cardAt(0)->FileName;
    QVERIFY(LoadCard(booked, m_folder));
    auto plan = std::make_unique<TReceptionItem>();
    InitReception(&booked, *plan);
    plan->Planned = true;
    plan->Date = day.toString(u"dd.MM.yyyy"_s);
    plan->Time = u"10:00"_s;
    booked.append(std::move(plan));
    QVERIFY(SaveReceptions(booked, m_folder));
    // The day list and the category combo follow the files, while the current category and the
    // selection stay.
    QTRY_COMPARE(m_main->DayList()->rowCount(), 1);
    QTRY_COMPARE(m_main->Categories().size(), 4);
    QCOMPARE(m_main->ComboCategory->count(), 4);
    QCOMPARE(m_main->CurrentCategory(), u"Взрослые"_s);
    QCOMPARE(m_main->SelectedCard()->FileName, selected);

    // Under a modal window nothing is reloaded (it may hold a card of the
    // list); once it closes the change is read.
    QDialog modal(m_main);
    modal.setModal(true);
    modal.show();
    QVERIFY(QApplication::activeModalWidget() == &modal);
    // After the wait the selected card must still be the same object, so no reload replaced it.
    const TCartItem *held = m_main->SelectedCard();
    makeCard(u"Борисов Глеб"_s, u"Взрослые"_s, u"7"_s);
    QTest::qWait(3 * TFormMainRep::RefreshDelayMs);
    QCOMPARE(m_main->Cards()->rowCount(), 5);
    QCOMPARE(m_main->SelectedCard(), held);
    modal.hide();
    QTRY_COMPARE(m_main->Cards()->rowCount(), 6);

    // "Обновить" for a share that reports nothing: the watcher is not waited for.
    m_main->SelectEntryRow(0);
    const QString bookedFile = m_main->SelectedEntry()->Owner->FileName;
    QString gone;
    // Picks a card that is neither the selected one nor the booked one, so both selections can be
    // checked after it is deleted.
    for (int row = 0; row < m_main->Cards()->rowCount() && gone.isEmpty(); ++row)
        if (const QString name = m_main->Cards()->cardAt(row)->FileName; name != selected && name != bookedFile)
            gone = name;
    QVERIFY(QFile::remove(m_folder + u'/' + gone));
    // ACT_REFRESH reads the folder at once, so the row count drops within the same call.
    m_main->ACT_REFRESH->trigger();
    QCOMPARE(m_main->Cards()->rowCount(), 5);
    QCOMPARE(m_main->Cards()->rowOfFileName(gone), -1);
    QCOMPARE(m_main->SelectedCard()->FileName, selected);
    QVERIFY(m_main->SelectedEntry());
    QCOMPARE(m_main->SelectedEntry()->Owner->FileName, bookedFile);

    // A share whose changes reach no watcher: the folder is looked at now and then.
    QCOMPARE(m_main->PollTimer()->interval(), TFormMainRep::PollIntervalMs);
    QVERIFY(m_main->PollTimer()->isActive());
    auto *watcher = m_main->findChild<QFileSystemWatcher *>();
    QVERIFY(watcher);
    // The watcher's signals are blocked and the poll interval is cut to 50 ms; the new card still
    // appears through polling.
    const QSignalBlocker deaf(watcher);
    m_main->PollTimer()->setInterval(50);
    makeCard(u"Григорьев Ян"_s, u"Взрослые"_s, u"8"_s);
    QTRY_COMPARE(m_main->Cards()->rowCount(), 6);
    QCOMPARE(m_main->SelectedCard()->FileName, selected);
}

// The main window makes a missing card folder in the data folder, never one of
// a base kept elsewhere (a network folder not mounted would get a second,
// empty base beneath its mount point).
void TestCardfileWindows::baseElsewhereIsNeverMade()
{
    const QString data = GlobalVar().dataDir();
    const QString elsewhere = m_tmp.filePath(u"share/Carts2"_s);
    QVERIFY(QDir().mkpath(QFileInfo(elsewhere).path()));
    GlobalVar().Settings[SettingsSlot::Carts2] = elsewhere;
    // Builds and deletes a main window only to see which folder it makes.
    delete new TFormMainRep;
    QVERIFY(!QFileInfo::exists(elsewhere));

    // With the setting back on the card folder inside the data folder, the removed folder is made
    // again.
    GlobalVar().Settings[SettingsSlot::Carts2] = data + u"/Carts2"_s;
    QVERIFY(QDir(m_folder).removeRecursively());
    delete new TFormMainRep;
    QVERIFY(QFileInfo(m_folder).isDir());
}

// The first exit of the day writes the day's archive where the settings say,
// holding the base, and prunes to the limit; a second exit that day writes nothing.
void TestCardfileWindows::exitWritesTheDaysBackup_data()
{
    QTest::addColumn<QString>("dir");     // BACKUPDIR; "-" for none, %1 the data folder
    QTest::addColumn<QString>("keep");    // BACKUPKEEP; "-" for none
    QTest::addColumn<QString>("folder");  // expected, in the data folder
    QTest::addColumn<int>("left");        // archives left of 3 older ones and today's
    // With no settings, all four archives stay in "Backups". "../kept" resolves from the "program"
    // folder inside the data folder to "kept", keeping 2. An absolute path keeps 1.
    QTest::newRow("beside the card folder") << u"-"_s << u"-"_s << u"Backups"_s << 4;
    QTest::newRow("relative to the program") << u"../kept"_s << u"2"_s << u"kept"_s << 2;
    QTest::newRow("absolute") << u"%1/daily"_s << u"1"_s << u"daily"_s << 1;
}

void TestCardfileWindows::exitWritesTheDaysBackup()
{
    QFETCH(QString, dir);
    QFETCH(QString, keep);
    QFETCH(QString, folder);
    QFETCH(int, left);
    const QString data = GlobalVar().dataDir();
    // ProgramDir points into the data folder, so the program's .ini and "../kept" resolve there.
    GlobalVar().ProgramDir = data + u"/program"_s;
    const QString ini = ProgramFilePath(u".ini"_s);
    if (dir != u"-")
        QVERIFY(IniWriteText(ini, u"CARTS"_s, u"BACKUPDIR"_s, dir.contains(u'%') ? dir.arg(data) : dir));
    if (keep != u"-")
        QVERIFY(IniWriteText(ini, u"CARTS"_s, u"BACKUPKEEP"_s, keep));
    const QString backups = data + u'/' + folder;
    QVERIFY(QDir().mkpath(backups));
    // Three older archives with dated names, there to be pruned.
    for (const char *old : {"base-2026-01-01.dbp", "base-2026-01-02.dbp", "base-2026-01-03.dbp"})
        writeFile(backups + u'/' + QLatin1String(old), "older");
    // The card folder's files, expected in the archive under the same names.
    QMap<QString, QByteArray> base;
    for (const QString &name : QDir(m_folder).entryList(QDir::Files))
        base.insert(name, readAll(m_folder + u'/' + name));

    m_main->ACT_EXIT->trigger();
    const QString archive = backups + u'/' + BackupFileName(QDate::currentDate());
    const QByteArray written = readAll(archive);
    // ReadBaseArchive parses and checks the archive, and the entry names are stored in
    // Windows-1251.
    const BaseArchive a = ReadBaseArchive(written);
    QVERIFY(a.checked);
    QMap<QString, QByteArray> packed;
    for (const BaseEntry &e : a.entries)
        packed.insert(Cp1251::decode(e.name.toByteArray()), e.contents.toByteArray());
    QCOMPARE(packed, base);
    QCOMPARE(QDir(backups).entryList(QDir::Files).size(), left);
    QVERIFY(m_sink->entries.isEmpty());

    // A second exit on the same day, after a new card, leaves today's archive as written and the
    // count unchanged.
    makeCard(u"Новикова Ольга"_s, u"Дети"_s);
    {
        TFormMainRep again;
        again.ACT_EXIT->trigger();
    }
    QCOMPARE(readAll(archive), written);
    QCOMPARE(QDir(backups).entryList(QDir::Files).size(), left);
    // Cleared so later tests use no program .ini.
    GlobalVar().ProgramDir.clear();
}

// A backup that cannot be written is said once and the window closes all the
// same; an empty base is left without a word or a folder.
void TestCardfileWindows::exitBackupFailsOrSkipsQuietly()
{
    const QString data = GlobalVar().dataDir();
    // A plain file named "Backups" where the folder belongs makes writing the archive fail.
    writeFile(data + u"/Backups"_s, "a file where the folder would go");
    QVERIFY(m_main->close());  // the exit goes on
    QCOMPARE(m_sink->texts(),
             QStringList{u"Не удалось сохранить резервную копию базы пациентов в папке \"%1/Backups\".\n"
                         u"Ошибка создания файла:\"%1/Backups/%2\"."_s.arg(data, BackupFileName(QDate::currentDate()))});
    // A second close (the session ending) does not try again.
    m_sink->clear();
    QVERIFY(m_main->close());
    QVERIFY(m_sink->entries.isEmpty());

    // With the card folder emptied and the blocking file removed, an exit writes no archive, makes
    // no folder and raises no message.
    for (const QString &name : QDir(m_folder).entryList(QDir::Files))
        QVERIFY(QFile::remove(m_folder + u'/' + name));
    QVERIFY(QFile::remove(data + u"/Backups"_s));
    {
        TFormMainRep empty;
        empty.ACT_EXIT->trigger();
    }
    QVERIFY(m_sink->entries.isEmpty());
    QVERIFY(!QFileInfo::exists(data + u"/Backups"_s));
}

void TestCardfileWindows::cardChangedElsewhere()
{
    m_main->SelectCardRow(0);
    TCartItem *card = m_main->SelectedCard();
    const QString ini = m_folder + u'/' + card->FileName;
    // Changed since the list was read: the window opens on the file as it is now.
    QVERIFY(IniWriteText(ini, u"DESCRIPTION"_s, u"FIO"_s, u"Петров Иван Ильич"_s));
    DialogScript script;
    QStringList opened;
    QString unsaved;
    bool unsavedReadOnly = false;
    // The handler changes the name and, before accepting, writes another name into the file, as
    // another workplace would.
    script.then([&](QDialog *d) {
        auto *form = static_cast<TFormMedCart2 *>(d);
        opened << form->EFio->text();
        form->EFio->setText(u"Мой вариант"_s);
        // Saved meanwhile at another workplace (a program that takes no lock).
        IniWriteText(ini, u"DESCRIPTION"_s, u"FIO"_s, u"Чужой вариант"_s);
        return int(QDialog::Accepted);
    });
    // The save finds the file changed: one message comes, the file keeps the other value, and the
    // card window opens again on it. That window has a child window "UnsavedCard" whose read-only
    // text lists what was typed here.
    script.then([&](QDialog *d) {
        auto *form = static_cast<TFormMedCart2 *>(d);
        opened << form->EFio->text();
        if (auto *w = form->findChild<QDialog *>(u"UnsavedCard"_s)) {
            auto *text = w->findChild<QPlainTextEdit *>(u"UnsavedText"_s);
            unsaved = text->toPlainText();
            unsavedReadOnly = text->isReadOnly() && w->isVisible();
        }
        return int(QDialog::Rejected);
    });
    m_sink->clear();
    m_main->ACT_EDITExecute();
    QCOMPARE(opened, (QStringList{u"Петров Иван Ильич"_s, u"Чужой вариант"_s}));
    QCOMPARE(m_sink->entries.size(), 1);
    QVERIFY(m_sink->texts()[0].startsWith(u"Карта изменена на другом рабочем месте"_s));
    QVERIFY(readText(ini).contains(u"FIO=Чужой вариант\r\n"_s));
    QVERIFY(unsaved.contains(u"ФИО: Мой вариант\n"_s));
    QVERIFY(unsavedReadOnly);
    // The list's card takes the file's value, and the lock is gone.
    QCOMPARE(card->Fio, u"Чужой вариант"_s);
    QVERIFY(m_main->Cards()->fioTexts().contains(u"Чужой вариант"_s));
    QVERIFY(!QFileInfo::exists(TCardLock::LockPath(m_folder, card->FileName)));

    // Moved to another category there: saved here, it stays where it was moved.
    m_main->SelectCardRow(m_main->Cards()->rowOf(card));
    QVERIFY(IniWriteText(ini, u"DESCRIPTION"_s, u"INDEX"_s, u"Дети"_s));
    script.then([&](QDialog *d) {
        static_cast<TFormMedCart2 *>(d)->EFio->setText(u"Исправлено"_s);
        return int(QDialog::Accepted);
    });
    // The save keeps INDEX as written elsewhere and writes the new name, so the card leaves this
    // category's list and 3 rows remain.
    m_main->ACT_EDITExecute();
    const QString text = readText(ini);
    QVERIFY(text.contains(u"INDEX=Дети\r\n"_s));
    QVERIFY(text.contains(u"FIO=Исправлено\r\n"_s));
    QCOMPARE(m_main->Cards()->rowCount(), 3);
    QVERIFY(!m_main->Cards()->fioTexts().contains(u"Исправлено"_s));
}

void TestCardfileWindows::calendarWritesOntoTheFileAsItIs()
{
    TCartItem *card = m_main->Cards()->cardAt(0);
    const QString fileName = card->FileName;
    const QDate day(2030, 5, 6);
    // Another workplace books into the same patient after this one read the list.
    const auto bookElsewhere = [&](const QString &time) {
        TCartItem other;
        other.FileName = fileName;
        LoadReceptions(other);
        auto r = std::make_unique<TReceptionItem>();
        r->Date = day.toString(u"dd.MM.yyyy"_s);
        r->Time = time;
        r->Kind = u'0';
        r->Planned = true;
        other.append(std::move(r));
        return bool(SaveReceptions(other));
    };
    const auto onDisk = [&] {
        TCartItem c;
        c.FileName = fileName;
        LoadReceptions(c);
        QStringList out;
        for (const auto &r : c.Receptions)
            out << r->Date.left(2) + u' ' + r->Time;
        return out;
    };
    const auto selectTime = [&](const QString &time) {
        for (int i = 0; i < m_main->DayList()->rowCount(); ++i)
            if (m_main->DayList()->entryAt(i)->Time == time)
                m_main->SelectEntryRow(i);
        return m_main->SelectedEntry() && m_main->SelectedEntry()->Time == time;
    };
    QVERIFY(bookElsewhere(u"08:00"_s));
    m_main->ShowPage(TFormMainRep::PageCalendar);
    m_main->SetCalendarDate(day);
    // The list was read before the other booking, so the day shows nothing.
    QCOMPARE(m_main->DayList()->rowCount(), 0);

    DialogScript script;
    script.then([&](QDialog *d) {
        auto *plan = static_cast<TFormPlan *>(d);
        plan->TimeEdit->setTime(QTime(9, 0));
        plan->ListPatients->setCurrentItem(plan->ListPatients->topLevelItem(0));
        return int(QDialog::Accepted);
    });
    // Booking here writes onto the file as it is now: the other 08:00 stays, ours is appended, and
    // the day list shows both.
    m_main->ACT_ADD_PLANNINGExecute();
    QCOMPARE(onDisk(), (QStringList{u"06 08:00"_s, u"06 09:00"_s}));
    QCOMPARE(m_main->DayList()->rowCount(), 2);  // theirs shows up with ours
    QCOMPARE(m_main->SelectedEntry()->Time, u"09:00"_s);

    // Moved and removed by what they are, while more are booked in front.
    QVERIFY(bookElsewhere(u"07:00"_s));
    QVERIFY(selectTime(u"09:00"_s));
    script.then([&](QDialog *d) {
        static_cast<TFormPlan *>(d)->DateEdit->setDate(day.addDays(1));
        return int(QDialog::Accepted);
    });
    m_main->ACT_SET_DATEExecute();
    // The move finds the 09:00 entry by its content, although the file gained an entry meanwhile;
    // it moves to the 7th and the other two stay.
    QCOMPARE(onDisk(), (QStringList{u"06 08:00"_s, u"07 09:00"_s, u"06 07:00"_s}));
    m_main->SetCalendarDate(day);
    QCOMPARE(m_main->DayList()->rowCount(), 2);
    QVERIFY(selectTime(u"08:00"_s));
    m_sink->clear();
    m_sink->answers = {MB_Ok};
    // Deleting 08:00 removes just that entry.
    m_main->ACT_DEL_PLANNINGExecute();
    QCOMPARE(onDisk(), (QStringList{u"07 09:00"_s, u"06 07:00"_s}));
    QCOMPARE(m_main->DayList()->rowCount(), 1);

    // Removed meanwhile at the other workplace: said, and shown as it is.
    QVERIFY(selectTime(u"07:00"_s));
    {
        TCartItem other;
        other.FileName = fileName;
        LoadReceptions(other);
        // takeAt(1) removes the 07:00 entry, the second in the file.
        other.takeAt(1);
        QVERIFY(SaveReceptions(other));
    }
    const QByteArray before = readAll(ReceptionFilePath(*card));
    m_sink->clear();
    m_sink->answers = {MB_Ok};
    // The delete is asked, then refused with a message because the entry is gone; the file is not
    // written, and the day list reloads empty.
    m_main->ACT_DEL_PLANNINGExecute();
    QCOMPARE(m_sink->texts().size(), 2);
    QVERIFY(m_sink->texts()[1].startsWith(u"Эта запись на прием изменена или удалена на другом рабочем месте"_s));
    QCOMPARE(readAll(ReceptionFilePath(*card)), before);
    QCOMPARE(m_main->DayList()->rowCount(), 0);

    // The card open at another workplace: nothing written, and who has it is said.
    m_main->SetCalendarDate(day.addDays(1));
    QVERIFY(selectTime(u"09:00"_s));
    const TCardLockOwner other = OtherWorkplace(60);
    const QString lockPath = TCardLock::LockPath(m_folder, fileName);
    writeFile(lockPath, LockFileText(other));
    m_sink->clear();
    m_sink->answers = {MB_Ok};
    // The delete is refused with the lock message, and the file, the day list and the lock all
    // stay.
    m_main->ACT_DEL_PLANNINGExecute();
    QCOMPARE(m_sink->texts().last(), CardLockHeldText(other));
    QCOMPARE(readAll(ReceptionFilePath(*card)), before);
    QCOMPARE(m_main->DayList()->rowCount(), 1);
    QCOMPARE(readAll(lockPath), LockFileText(other));
}

// The other workplace's list lacks "<нет>". Adding here merges with the file: "<нет>" first, then
// the file's names, then the new one. Deleting "Дети" likewise keeps "Третья", added meanwhile,
// and the category lock file is gone afterwards.
void TestCardfileWindows::categoriesOfOtherWorkplacesStay()
{
    // Another workplace adds one after this one read the list.
    QVERIFY(SaveCategories({u"Дети"_s, u"Взрослые"_s, u"Пожилые"_s}));
    DialogScript script;
    script.enter(u"Новая"_s);
    m_main->AddCategory();
    const QStringList added{u"<нет>"_s, u"Дети"_s, u"Взрослые"_s, u"Пожилые"_s, u"Новая"_s};
    QCOMPARE(LoadCategories(), added);
    QCOMPARE(m_main->Categories(), added);
    QCOMPARE(m_main->ComboCategory->count(), added.size());

    QVERIFY(SaveCategories(QStringList(added) << u"Третья"_s));
    script.enter(u"Дети"_s);
    m_main->DeleteCategory();
    const QStringList left{u"<нет>"_s, u"Взрослые"_s, u"Пожилые"_s, u"Новая"_s, u"Третья"_s};
    QCOMPARE(LoadCategories(), left);
    QCOMPARE(m_main->Categories(), left);
    QCOMPARE(m_main->ComboCategory->count(), left.size());
    QVERIFY(!QFileInfo::exists(CategoryLockPath()));
}

// QTEST_MAIN makes a QApplication, which the windows need.
QTEST_MAIN(TestCardfileWindows)
#include "tst_cardfilewindows.moc"
