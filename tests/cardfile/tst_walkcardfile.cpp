// The card file's editing windows driven through real events on a copy of
// the demo program folder: the no-edit walk of every window on every record
// it opens (every file byte-identical afterwards) and the seeded monkey
// (no crash; only the record under test changed, and it still loads and
// saves back to the same bytes; nothing written outside the folder).
//
// One table of windows says how each is reached from the main window; each
// test function walks one group of it, so that CTest runs the groups side by
// side. WALK_SEEDS="1 2 3" and WALK_STEPS=N replace the monkey's fixed seeds
// and length (scripts/monkey.sh).
#include "analysis/model/analysisdata.h"
#include "analysis/ui/formanalyse.h"
#include "analysis/ui/formanalyse1do.h"
#include "analysis/ui/formanalysectrl.h"
#include "analysis/ui/formanalysedaily.h"
#include "analysis/ui/formsimpleques.h"
#include "cardfile/model/calendarmodel.h"
#include "cardfile/model/cardlock.h"
#include "cardfile/model/cardlistmodel.h"
#include "cardfile/model/cardstore.h"
#include "cardfile/model/categories.h"
#include "cardfile/model/receptionfile.h"
#include "cardfile/model/treatmentcycle.h"
#include "cardfile/ui/formcourse.h"
#include "cardfile/ui/formmainrep.h"
#include "cardfile/ui/formmedcart2.h"
#include "cardfile/ui/formplan.h"
#include "cardfile/ui/formreception.h"
#include "cardfile/ui/formsearchpatient.h"
#include "common/model/globalvar.h"
#include "common/model/officebridge.h"
#include "common/model/shellutil.h"
#include "common/ui/formdialog.h"
#include "common/ui/startup.h"
#include "repertory/ui/formrepertorize.h"
#include "otherworkplace.h"
#include "windowwalker.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The condition, with the whole story printed when it fails (a test
// message is cut short, the warnings are not).
bool told(bool ok, const QString &what, const WindowWalker &walker)
{
    if (!ok)
        for (const QString &line : QString(what + u'\n' + walker.Report()).split(u'\n'))
            qWarning("%s", qPrintable(line));
    return ok;
}

// One record a window opens on: a card, or one entry of it (file order).
struct Record
{
    QString category;
    QString file;
    QString fio;
    int entry = -1;
    bool planned = false;
    QString date, time, complaint;
    // Where the visit stands in its treatment cycle.
    bool caseTaking = false, prescribing = false, following = false;
};

enum class Finish { Save, Leave };

// How a window is reached and left.
struct Window
{
    const char *name;
    // Which records it opens on.
    enum On { Cards, Visits, Appointments, Once } on;
    // From the card ("Ред" on the entry, "Прием"), or from the calendar.
    // FromCardReadOnly: the card while another workplace has it open.
    enum From { FromCard, FromCardNew, FromCalendarVisit, FromCalendarMove, FromMain, FromCardReadOnly } from;
    // The commands that lead from the first window to the walked one.
    QStringList path;
    // The walked window's class.
    std::function<bool(QWidget *)> is;
    // How the no-edit walk leaves it: saving, or (a new entry, a read-only
    // window, a command dialog) leaving.
    Finish finish;
    // The main window's command for FromMain.
    const char *mainCommand = nullptr;
    // Enter confirms the dialog's command itself: the walk does not press it.
    bool enterConfirms = false;
    // Where the treatment cycle lets it open: a follow-up visit hides the
    // case-taking panels; the follow-up windows need a visit that prescribed
    // (and the diary and control one after it).
    enum Needs { Any, CaseTaking, Prescribing, Following } needs = Any;
};

template <typename T>
std::function<bool(QWidget *)> isA()
{
    return [](QWidget *w) { return qobject_cast<T *>(w) != nullptr; };
}

const QList<Window> &Windows()
{
    static const QList<Window> table = {
        {"card", Window::Cards, Window::FromCard, {}, isA<TFormMedCart2>(), Finish::Save},
        {"visit", Window::Visits, Window::FromCard, {}, isA<TFormReception>(), Finish::Save},
        {"newvisit", Window::Cards, Window::FromCardNew, {}, isA<TFormReception>(), Finish::Leave},
        {"readonlyvisit", Window::Visits, Window::FromCalendarVisit, {}, isA<TFormReception>(), Finish::Leave},
        {"questioning", Window::Visits, Window::FromCard, {u"Редактор"_s}, isA<TFormSimpleQues>(), Finish::Save,
         nullptr, false, Window::CaseTaking},
        {"analysis", Window::Visits, Window::FromCard, {u"Анализ"_s}, isA<TFormAnalyse>(), Finish::Save, nullptr,
         false, Window::CaseTaking},
        {"readonlyanalysis", Window::Visits, Window::FromCalendarVisit, {u"Анализ"_s}, isA<TFormAnalyse>(),
         Finish::Leave, nullptr, false, Window::CaseTaking},
        {"primaryreaction", Window::Visits, Window::FromCard, {u"Первичная реакция"_s}, isA<TFormAnalyse1do>(),
         Finish::Save, nullptr, false, Window::Prescribing},
        {"diary", Window::Visits, Window::FromCard, {u"Дневник"_s}, isA<TFormAnalyseDaily>(), Finish::Save, nullptr,
         false, Window::Following},
        {"control", Window::Visits, Window::FromCard, {u"Дневник"_s, u"Контроль"_s}, isA<TFormAnalyseCtrl>(),
         Finish::Save, nullptr, false, Window::Following},
        {"repertory", Window::Visits, Window::FromCard, {u"Перейти в реперториум"_s}, isA<TFormRepertorize>(),
         Finish::Save, nullptr, false, Window::CaseTaking},
        // A card another workplace is editing, and its visits from there.
        {"readonlycard", Window::Cards, Window::FromCardReadOnly, {}, isA<TFormMedCart2>(), Finish::Leave},
        {"readonlycardvisit", Window::Visits, Window::FromCardReadOnly, {}, isA<TFormReception>(), Finish::Leave},
        // Opened from the card itself; it edits nothing.
        {"course", Window::Cards, Window::FromCard, {}, isA<TFormCourse>(), Finish::Leave},
        {"plancard", Window::Appointments, Window::FromCard, {}, isA<TFormPlan>(), Finish::Save},
        {"plancalendar", Window::Appointments, Window::FromCalendarMove, {}, isA<TFormPlan>(), Finish::Save},
        {"planadd", Window::Once, Window::FromMain, {}, isA<TFormPlan>(), Finish::Leave, "ACT_ADD_PLANNING", true},
        {"categorymove", Window::Once, Window::FromMain, {}, isA<TFormDialog>(), Finish::Leave, "ACT_MOVE", true},
        {"categoryadd", Window::Once, Window::FromMain, {}, isA<TFormDialog>(), Finish::Leave, "BAddCategory", true},
        {"categorydelete", Window::Once, Window::FromMain, {}, isA<TFormDialog>(), Finish::Leave, "BDelCategory",
         true},
        {"search", Window::Once, Window::FromMain, {}, isA<TFormSearchPatient>(), Finish::Leave, "ACT_FIND_CART"},
    };
    return table;
}

bool opensOn(const Window &w, const Record &r)
{
    switch (w.on) {
    case Window::Cards:
    case Window::Once: return r.entry < 0;
    case Window::Appointments: return r.entry >= 0 && r.planned;
    case Window::Visits: break;
    }
    if (r.entry < 0 || r.planned)
        return false;
    switch (w.needs) {
    case Window::Any: return true;
    case Window::CaseTaking: return r.caseTaking;
    case Window::Prescribing: return r.prescribing;
    case Window::Following: return r.prescribing && r.following;
    }
    return false;
}

const Window *findWindow(const QString &name)
{
    for (const Window &w : Windows())
        if (QLatin1StringView(w.name) == name)
            return &w;
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Record)

class TestWalkCardfile : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;
    QString m_prog, m_home, m_pristine;
    FolderSnapshot m_pristineFiles;
    QList<Record> m_records;
    std::unique_ptr<TFormMainRep> m_main;

    // Puts the program folder back as the demo built it and reloads it.
    void restore()
    {
        const FolderSnapshot now = SnapshotFolder(m_prog);
        const FolderSnapshot &pristine = m_pristineFiles;
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            if (!pristine.contains(it.key()) || pristine.value(it.key()) != it.value())
                QFile::remove(m_prog + u'/' + it.key());
        for (auto it = pristine.cbegin(); it != pristine.cend(); ++it)
            if (!now.contains(it.key()) || now.value(it.key()) != it.value()) {
                QFile::remove(m_prog + u'/' + it.key());
                QFile::copy(m_pristine + u'/' + it.key(), m_prog + u'/' + it.key());
            }
        m_main->LoadCardFile();
    }

    // The records a window is walked on: every one with WALK_ALL=1; in the
    // normal run every card for the card window and, for the others, at most
    // ten spread evenly over the demo (first visits, follow-ups, every
    // category), which keeps all the walks within two minutes.
    void rows(const QString &name)
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<Record>("record");
        QTest::addColumn<int>("seed");  // -1: the no-edit walk
        const Window *w = findWindow(name);
        QVERIFY(w);
        if (w->on == Window::Once) {
            QTest::addRow("%s", w->name) << name << m_records.value(0) << -1;
            return;
        }
        QList<Record> on;
        for (const Record &r : std::as_const(m_records))
            if (opensOn(*w, r))
                on << r;
        const qsizetype limit = qEnvironmentVariableIntValue("WALK_ALL") || name == u"card"_s ? on.size() : 10;
        for (qsizetype i = 0; i < qMin(limit, on.size()); ++i) {
            const Record &r = on.at(limit >= on.size() ? i : i * on.size() / limit);
            QTest::addRow("%s %s %s %s %s", w->name, qPrintable(r.fio), qPrintable(r.file), qPrintable(r.date),
                          qPrintable(r.time))
                << name << r << -1;
        }
    }

    void walk();

private slots:
    void initTestCase();
    void cleanupTestCase() { m_main.reset(); }
    void init() { QVERIFY(!QTest::currentTestFailed()); }
    void cleanup() { restore(); }

    void card_data() { rows(u"card"_s); }
    void card() { walk(); }
    void visit_data() { rows(u"visit"_s); }
    void visit() { walk(); }
    void newvisit_data() { rows(u"newvisit"_s); }
    void newvisit() { walk(); }
    void readonlyvisit_data() { rows(u"readonlyvisit"_s); }
    void readonlyvisit() { walk(); }
    void questioning_data() { rows(u"questioning"_s); }
    void questioning() { walk(); }
    void analysis_data() { rows(u"analysis"_s); }
    void analysis() { walk(); }
    void readonlyanalysis_data() { rows(u"readonlyanalysis"_s); }
    void readonlyanalysis() { walk(); }
    void primaryreaction_data() { rows(u"primaryreaction"_s); }
    void primaryreaction() { walk(); }
    void diary_data() { rows(u"diary"_s); }
    void diary() { walk(); }
    void control_data() { rows(u"control"_s); }
    void control() { walk(); }
    void repertory_data() { rows(u"repertory"_s); }
    void repertory() { walk(); }
    void readonlycard_data() { rows(u"readonlycard"_s); }
    void readonlycard() { walk(); }
    void readonlycardvisit_data() { rows(u"readonlycardvisit"_s); }
    void readonlycardvisit() { walk(); }
    void course_data() { rows(u"course"_s); }
    void course() { walk(); }
    void plancard_data() { rows(u"plancard"_s); }
    void plancard() { walk(); }
    void plancalendar_data() { rows(u"plancalendar"_s); }
    void plancalendar() { walk(); }
    void dialogs_data()
    {
        rows(u"planadd"_s);
        for (const char *n : {"categorymove", "categoryadd", "categorydelete", "search"})
            QTest::addRow("%s", n) << QString::fromLatin1(n) << m_records.value(0) << -1;
    }
    void dialogs() { walk(); }

    // The monkey on every window of the table.
    void monkey_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<Record>("record");
        QTest::addColumn<int>("seed");
        for (const Window &w : Windows()) {
            if (w.on == Window::Once) {
                for (quint32 seed : MonkeySeeds())
                    QTest::addRow("%s seed %u", w.name, seed) << QString::fromLatin1(w.name) << m_records.value(0)
                                                             << int(seed);
                continue;
            }
            QList<Record> on;
            for (const Record &r : std::as_const(m_records))
                if (opensOn(w, r))
                    on << r;
            if (on.isEmpty())
                continue;
            const quint32 first = MonkeySeeds().value(0);
            int i = 0;
            for (quint32 seed : MonkeySeeds()) {
                const Record &r = on.at((int(seed - first) * 7 + i++) % on.size());
                QTest::addRow("%s %s %s %s seed %u", w.name, qPrintable(r.fio), qPrintable(r.file), qPrintable(r.date),
                              seed)
                    << QString::fromLatin1(w.name) << r << int(seed);
            }
        }
    }
    void monkey() { walk(); }
};

void TestWalkCardfile::initTestCase()
{
    ApplyRussianLocale();
    QVERIFY(m_tmp.isValid());
    m_pristine = m_tmp.filePath(u"pristine"_s);
    m_prog = m_tmp.filePath(u"program"_s);
    m_home = m_tmp.filePath(u"home"_s);
    QVERIFY(QDir().mkpath(m_home));
    QVERIFY(QDir().mkpath(m_tmp.filePath(u"exports"_s)));
    // The data files rubrica reads, without the programs and the handbook's folders.
    const QDir bin(QStringLiteral(SUITE_BIN_DIR));
    for (const QFileInfo &fi : bin.entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        if (fi.isExecutable())
            continue;
        QVERIFY(QDir().mkpath(m_pristine));
        QVERIFY(QFile::copy(fi.filePath(), m_pristine + u'/' + fi.fileName()));
    }
    QVERIFY(CopyFolderTree(bin.filePath(u"Carts2"_s), m_pristine + u"/Carts2"_s));
    // The category files are named after the program.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    for (const QFileInfo &fi : QDir(m_pristine).entryInfoList({u"rubrica.*"_s}, QDir::Files))
        QVERIFY(QFile::copy(fi.filePath(), m_pristine + u'/' + self + u'.' + fi.suffix()));
    QVERIFY(CopyFolderTree(m_pristine, m_prog));
    m_pristineFiles = SnapshotFolder(m_pristine);
    // Nothing of the walk may land in the home folder.
    qputenv("HOME", QFile::encodeName(m_home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home + u"/.config"_s));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home + u"/.local/share"_s));
    QDir::setCurrent(m_prog);
    FillSettingsSlots(GlobalVar().Settings, m_prog, {SettingsSlot::DataDir, SettingsSlot::Carts, SettingsSlot::Carts2});
    SetExportFolder(m_tmp.filePath(u"exports"_s));
    SetDocumentOpener([](const QUrl &) { return true; });
    // The course's files go to the exports folder; the system's print and
    // file dialogs would keep their settings in the home folder.
    TFormCourse::SaveFileDialog() = [this](QWidget *, const QString &, const QString &) -> QString {
        return m_tmp.filePath(u"exports/course.pdf"_s);
    };
    TFormCourse::PrintDialog() = [](QWidget *, QPrinter &) { return false; };

    // The windows rubrica makes at start-up, loaded as it loads them.
    m_main = std::make_unique<TFormMainRep>();
    new TFormRepertorize(m_main.get());
    new TFormAnalyse(AnalysisData(), m_main.get());
    CreateFormDialog(m_main.get());
    m_main->SearchDialog();
    m_main->LoadAll({});
    m_main->resize(1024, 768);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));

    const QStringList categories = LoadCategories();
    for (const QString &category : categories) {
        CardList cards;
        LoadCards(cards, category, categories);
        for (const auto &c : cards) {
            Record card;
            card.category = category;
            card.file = c->FileName;
            card.fio = c->Fio.section(u' ', 0, 0);
            m_records << card;
            // The card window lists the entries by day.
            std::vector<const TReceptionItem *> listed;
            for (const auto &r : c->Receptions)
                listed.push_back(r.get());
            std::stable_sort(listed.begin(), listed.end(), [](const TReceptionItem *a, const TReceptionItem *b) {
                return std::pair(QDate::fromString(a->Date, u"dd.MM.yyyy"_s), a->Time) <
                       std::pair(QDate::fromString(b->Date, u"dd.MM.yyyy"_s), b->Time);
            });
            for (int i = 0; i < c->Count(); ++i) {
                Record e = card;
                const TReceptionItem &r = *c->Receptions[size_t(i)];
                const int position = int(std::find(listed.begin(), listed.end(), &r) - listed.begin());
                const TTreatmentCycle cycle = ComputeCycle(listed, position);
                e.caseTaking = cycle.CaseTakingVisible();
                e.prescribing = cycle.PrescribingVisit >= 0;
                e.following = cycle.FollowingVisit >= 0;
                e.entry = i;
                e.planned = r.Planned;
                e.date = r.Date;
                e.time = r.Time;
                e.complaint = r.Complaint;
                m_records << e;
            }
        }
    }
    QVERIFY(m_records.size() > 10);
}

void TestWalkCardfile::walk()
{
    QFETCH(QString, window);
    QFETCH(Record, record);
    QFETCH(int, seed);
    const Window *w = findWindow(window);
    QVERIFY(w);
    const bool monkey = seed >= 0;

    // The record selected in the main window as the practitioner would find it.
    m_main->SetCurrentCategory(record.category);
    const int cardRow = m_main->Cards()->rowOfFileName(record.file);
    QVERIFY(cardRow >= 0);
    TCartItem *card = m_main->Cards()->cardAt(cardRow);
    const TReceptionItem *entry = record.entry >= 0 ? card->Receptions[size_t(record.entry)].get() : nullptr;
    const QString cardIni = QDir(CardFolder()).relativeFilePath(CardFolder() + u'/' + card->FileName);
    const QString cardDat = QFileInfo(ReceptionFilePath(*card)).fileName();
    const QDate entryDate = QDate::fromString(record.date, u"dd.MM.yyyy"_s);
    if (w->from == Window::FromCalendarVisit || w->from == Window::FromCalendarMove) {
        m_main->ShowPage(TFormMainRep::PageCalendar);
        m_main->SetCalendarDate(entryDate);
        int row = -1;
        for (int r = 0; r < m_main->DayList()->rowCount(); ++r)
            if (m_main->DayList()->entryAt(r) == entry)
                row = r;
        QVERIFY2(row >= 0, "the entry is not in its day's list");
        m_main->SelectEntryRow(row);
    } else {
        m_main->ShowPage(TFormMainRep::PageCarts);
        m_main->SelectCardRow(cardRow);
    }

    // Another workplace's lock on the card, there before the walk and after it.
    if (w->from == Window::FromCardReadOnly) {
        const TCardLockOwner other = OtherWorkplace(0);
        const QString lock = TCardLock::LockPath(CardFolder(), card->FileName);
        QVERIFY(QDir().mkpath(QFileInfo(lock).path()));
        QFile f(lock);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(LockFileText(other));
    }
    const QString carts = QFileInfo(CardFolder()).fileName();
    const FolderSnapshot before = SnapshotFolder(m_prog);
    const FolderSnapshot homeBefore = SnapshotFolder(m_home);

    WindowWalker walker(monkey ? WindowWalker::Answers::Random : WindowWalker::Answers::Default,
                        monkey ? quint32(seed) : 0);
    // The monkey answers at random; the read-only window is opened whatever it says to the offer.
    struct OpenReadOnly : MessageSink
    {
        WindowWalker *walker;
        MsgButton show(MsgKind kind, const QString &caption, const QString &text, MsgButtons buttons) override
        {
            return walker->show(kind, caption, text, buttons);
        }
        MsgButton ask(MsgKind kind, const QString &caption, const QString &text, MsgButtons buttons,
                      MsgButton defaultButton) override
        {
            if (text.endsWith(u"Открыть карту только для просмотра?"_s)) {
                walker->record(u"open read-only: "_s + text);
                return MB_Yes;
            }
            return walker->ask(kind, caption, text, buttons, defaultButton);
        }
    } openReadOnly;
    openReadOnly.walker = &walker;
    if (w->from == Window::FromCardReadOnly)
        SetMessageSink(&openReadOnly);
    const auto restoreSink = qScopeGuard([&] {
        if (CurrentMessageSink() == &openReadOnly)
            SetMessageSink(&walker);
    });
    const auto walkIt = [&](QWidget *target) {
        if (monkey) {
            walker.Monkey(target, qMax(1, MonkeySteps() - int(walker.events.size())));
            walker.SaveOrLeave(target);
            return;
        }
        walker.NoEditWalk(target, !w->enterConfirms);
        if (w->finish == Finish::Save && walker.Save(target))
            return;
        walker.Leave(target);
    };
    // Every window on the way opens the next by its control, then is saved.
    const auto through = [&](QWidget *win, const QString &command) {
        if (!walker.ClickAction(win, command))
            walker.record(u"no command \""_s + command + u"\" in "_s + WindowWalker::Describe(win));
        auto *rec = qobject_cast<TFormReception *>(win);
        if (rec && !rec->Editable())
            walker.Leave(win);
        else if (!walker.Save(win))
            walker.Leave(win);
    };

    QList<WindowWalker::Level> levels;
    const QStringList path = w->path;
    const bool viaCard =
        w->from == Window::FromCard || w->from == Window::FromCardNew || w->from == Window::FromCardReadOnly;
    if (viaCard && window != u"card"_s && window != u"readonlycard"_s) {
        // The card first: the entry selected, then "Ред" (or "Прием").
        levels << WindowWalker::Level{isA<TFormMedCart2>(), [&](QWidget *win) {
                                          auto *form = static_cast<TFormMedCart2 *>(win);
                                          if (window == u"course"_s) {
                                              through(win, u"Ход лечения"_s);
                                          } else if (w->from == Window::FromCard ||
                                                     w->from == Window::FromCardReadOnly) {
                                              for (int r = 0; r < form->EntryCount(); ++r) {
                                                  const TReceptionItem *e = form->EntryAt(r);
                                                  if (e->Date == record.date && e->Time == record.time &&
                                                      e->Planned == record.planned &&
                                                      e->Complaint == record.complaint)
                                                      form->SelectRow(r);
                                              }
                                              through(win, form->ReadOnly() ? u"Просмотр"_s : u"Ред"_s);
                                          } else {
                                              through(win, u"Прием"_s);
                                          }
                                      }};
    }
    for (int i = 0; i < path.size(); ++i) {
        // The first window on the path: the visit (or the diary before the control).
        const std::function<bool(QWidget *)> is =
            i == 0 ? isA<TFormReception>() : std::function<bool(QWidget *)>(isA<TFormAnalyseDaily>());
        const QString command = path.at(i);
        levels << WindowWalker::Level{is, [&, command](QWidget *win) { through(win, command); }};
    }
    levels << WindowWalker::Level{w->is, walkIt};

    const auto start = [&] {
        switch (w->from) {
        case Window::FromCard:
        case Window::FromCardNew:
        case Window::FromCardReadOnly: m_main->ACT_EDIT->trigger(); break;
        case Window::FromCalendarVisit: m_main->ACT_GET_RECEPTION->trigger(); break;
        case Window::FromCalendarMove: m_main->ACT_SET_DATE->trigger(); break;
        case Window::FromMain: {
            const QString name = QString::fromLatin1(w->mainCommand);
            if (auto *a = m_main->findChild<QAction *>(name))
                a->trigger();
            else if (auto *b = m_main->findChild<QPushButton *>(name))
                b->click();
            break;
        }
        }
    };
    const bool reached = walker.Run(start, levels);
    // A monkey that closed its window early opens it again on the same
    // record until its steps are spent (or the record no longer opens it).
    for (int round = 1; monkey && reached && round < 10 && walker.events.size() < MonkeySteps(); ++round) {
        walker.record(u"open again"_s);
        if (!walker.Run(start, levels))
            break;
    }
    if (!reached && w->needs != Window::Any) {
        bool refused = false;
        for (const QString &b : std::as_const(walker.boxes))
            refused = refused || b.contains(u"Невозможно запустить"_s);
        for (const QString &e : std::as_const(walker.events))
            refused = refused || e.startsWith(u"no command"_s);
        if (refused)
            QSKIP("the treatment cycle does not open this window here");
    }
    QVERIFY2(told(reached, u"the window did not open"_s, walker), "the window did not open");
    QVERIFY2(told(!walker.TimedOut(), u"a window would not close"_s, walker), "a window would not close");

    if (monkey)
        qInfo("monkey events: %d", int(walker.events.size()));
    const FolderSnapshot after = SnapshotFolder(m_prog);
    const QStringList homeChanges = CompareSnapshots(homeBefore, SnapshotFolder(m_home));
    QVERIFY2(told(homeChanges.isEmpty(), homeChanges.join(u'\n'), walker), "written outside the program folder");
    QStringList changes = CompareSnapshots(before, after);
    if (!monkey) {
        QVERIFY2(told(changes.isEmpty(), u"files changed by the no-edit walk:\n"_s + changes.join(u'\n'), walker),
                 "files changed by the no-edit walk");
        return;
    }
    // The monkey: only the record's own files changed ...
    QStringList own = {carts + u'/' + cardIni, carts + u'/' + cardDat};
    // The category dialogs keep the category list; a new appointment goes to
    // the patient chosen for it (one each time the dialog opens).
    // The font chosen with a window's "Шрифт" is a setting of the program.
    own << u"font.ini"_s;
    if (window.startsWith(u"category"_s))
        own << QFileInfo(CategoryFile()).fileName() << QFileInfo(LastCategoryFile()).fileName();
    QStringList foreign;
    for (const QString &c : std::as_const(changes)) {
        const QString file = c.section(u": "_s, 1).section(u'\n', 0, 0);
        if (window == u"planadd"_s && c.startsWith(u"changed: "_s) && file.startsWith(carts + u'/') &&
            file.endsWith(u".dat"_s))
            continue;
        if (!own.contains(file))
            foreign << c;
    }
    QVERIFY2(told(foreign.isEmpty(), u"seed "_s + QString::number(seed) + u": other files changed:\n"_s +
                                         foreign.join(u'\n'), walker),
             "files of another record changed");
    // ... and they load, and saving them back with no edits gives the same bytes.
    if (changes.isEmpty())
        return;
    const QStringList categories = LoadCategories();
    bool found = false;
    for (const QString &category : categories) {
        CardList cards;
        LoadCards(cards, category, categories);
        for (const auto &c : cards) {
            if (c->FileName != record.file)
                continue;
            found = true;
            QVERIFY2(told(!c->ReceptionsUnreadable, u"seed "_s + QString::number(seed), walker),
                     "the visits no longer load");
            const FolderSnapshot loaded = SnapshotFolder(m_prog);
            QVERIFY(SaveCard(*c, category));
            const QStringList resaved = CompareSnapshots(loaded, SnapshotFolder(m_prog));
            QVERIFY2(told(resaved.isEmpty(),
                          u"seed "_s + QString::number(seed) + u": load then save changed:\n"_s + resaved.join(u'\n'),
                          walker),
                     "load then save changed the files");
        }
    }
    QVERIFY2(told(found, u"seed "_s + QString::number(seed) + u": the card no longer loads"_s, walker),
             "the card no longer loads");
}

QTEST_MAIN(TestWalkCardfile)
#include "tst_walkcardfile.moc"
