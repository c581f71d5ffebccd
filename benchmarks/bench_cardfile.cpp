// Loading one category of the card folder: 10,000 generated cards with 20
// receptions each, against reading the same files' bytes; then filling and
// sorting the main window's card list with them (switching the category).
// Exporting and importing the same folder as a patient base file, against
// copying its files. Opening the visit window on visits whose fields total
// 10 MB (long unbroken texts among them), against reading their file.
// The course of treatment of a generated patient (200 visits, 2,000
// recorded states): building it and drawing it, against reading the
// patient's reception file; the goal is 100 ms for both together.
#include "cardfile/model/cardlistmodel.h"
#include "cardfile/model/cardstore.h"
#include "cardfile/model/categories.h"
#include "cardfile/model/coursepainter.h"
#include "cardfile/model/patientbase.h"
#include "cardfile/model/receptionfile.h"
#include "cardfile/model/treatmentcourse.h"
#include "cardfile/ui/formreception.h"
#include "cardfile/ui/patientbasecommands.h"

#include "benchtiming.h"

#include "analysis/model/fixedsections.h"
#include "analysis/model/followup.h"
#include "analysis/model/quesgrid.h"

#include "repertory/model/chartexport.h"

#include "common/model/cp1251.h"
#include "common/model/delutil.h"
#include "common/model/globalvar.h"
#include "common/model/inifile.h"
#include "common/model/messages.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kCards = 10000;
constexpr int kReceptions = 20;

void print(const char *name, double value)
{
    std::printf("%s: %.3f\n", name, value);
    std::fflush(stdout);
}

// Texts of the size a practitioner writes: a few complaints, an anamnesis,
// prescriptions and symptoms; the analysis fields mostly empty.
void fill(TReceptionItem &r, QRandomGenerator &rng, int day)
{
    static const QString complaints[] = {
        QStringLiteral("Головная боль давящая, в висках, хуже к вечеру"),
        QStringLiteral("Изжога после жирной пищи"),
        QStringLiteral("Сон беспокойный, просыпается в 3 часа ночи"),
        QStringLiteral("Зябкость, холодные стопы"),
        QStringLiteral("Раздражительность, плаксивость перед менструацией"),
    };
    r.Date = QDate(2020, 1, 1).addDays(day).toString(QStringLiteral("dd.MM.yyyy"));
    r.Time = QStringLiteral("%1:%2").arg(9 + rng.bounded(9), 2, 10, QLatin1Char('0')).arg(rng.bounded(4) * 15, 2, 10,
                                                                                           QLatin1Char('0'));
    r.Kind = QChar(u'0' + rng.bounded(4));
    r.Planned = rng.bounded(10) == 0;
    if (r.Planned)
        return;
    QStringList lines;
    for (int i = 0, n = 1 + rng.bounded(4); i < n; ++i)
        lines << complaints[rng.bounded(5)];
    r.Complaint = lines.join(QStringLiteral("\\n"));
    r.Anamnes = QStringLiteral("Болеет с %1 г. Лечилась у терапевта, без стойкого эффекта. "
                               "Аппетит хороший, жажда умеренная.")
                    .arg(1990 + rng.bounded(30));
    r.Symps = QStringLiteral("1*%1*%2;t:2*%3*1;1*4*%4").arg(rng.bounded(40)).arg(rng.bounded(9)).arg(rng.bounded(30)).arg(rng.bounded(9));
    r.Preps = QStringLiteral("Sulph.*30;Nux-v.*200");
    r.Analyse1 = QStringLiteral("2;0;1;3");
}

bool generate(const QString &folder)
{
    QRandomGenerator rng(1234);
    for (int i = 0; i < kCards; ++i) {
        TCartItem card;
        card.FileName = QStringLiteral("%1.ini").arg(100000000 + i);
        card.Num = QString::number(i + 1);
        card.DateOfCreate = QStringLiteral("12.03.2019");
        card.Fio = QStringLiteral("Пациентова Мария Ивановна %1").arg(i);
        card.DateOfBirth = QStringLiteral("01.01.1970");
        card.HomeAddr = QStringLiteral("ул. Ленина, д. 1, кв. %1, тел. 555-%2").arg(i).arg(i % 10000);
        card.AlDiag = QStringLiteral("Хронический гастрит\\nМигрень");
        card.GomDiag = QStringLiteral("Sulphur");
        for (int k = 0; k < kReceptions; ++k) {
            auto r = std::make_unique<TReceptionItem>();
            fill(*r, rng, k * 30 + rng.bounded(30));
            card.append(std::move(r));
        }
        if (!SaveCardFile(card, QStringLiteral("Бенчмарк"), folder) || !SaveReceptions(card, folder))
            return false;
    }
    return true;
}

// The baseline: the bytes of every file LoadCards reads, read whole.
qint64 readBytes(const QString &folder)
{
    qint64 total = 0;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.ini"), QStringLiteral("*.dat")}, QDir::Files);
    for (const QString &n : names) {
        QFile f(folder + u'/' + n);
        if (f.open(QIODevice::ReadOnly))
            total += f.readAll().size();
    }
    return total;
}

// The baseline of export and import: every file copied into an empty folder.
qint64 copyFiles(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    qint64 n = 0;
    for (const QString &name : QDir(from).entryList(QDir::Files))
        n += QFile::copy(from + u'/' + name, to + u'/' + name);
    return n;
}

class QuietSink : public MessageSink
{
public:
    MsgButton show(MsgKind kind, const QString &, const QString &text, MsgButtons) override
    {
        if (kind != MsgKind::Info)
            std::fprintf(stderr, "bench_cardfile: %s\n", text.toUtf8().constData());
        return MB_Ok;
    }
};

template<typename F>
double bestOf(int runs, F f)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

// A text of n characters without a blank or a line break.
QString unbroken(qsizetype n, char16_t first)
{
    QString s(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        s[i] = QChar(char16_t(first + i % 32));
    return s;
}

// Visits of 10 MB in all, as the window's fields receive them: one huge
// unbroken anamnesis, one huge complaint line, every field a share, and
// prose of many short lines.
struct BigVisit
{
    const char *name;
    TReceptionItem visit;
};

std::vector<BigVisit> bigVisits(qsizetype kTotal)
{
    std::vector<BigVisit> out;
    BigVisit anamnesis{"anamnesis", {}};
    anamnesis.visit.Anamnes = unbroken(kTotal, u'а');
    out.push_back(std::move(anamnesis));
    BigVisit complaint{"complaint", {}};
    complaint.visit.Complaint = unbroken(kTotal, u'а');
    out.push_back(std::move(complaint));
    BigVisit spread{"every_field", {}};
    for (const auto &f : ReceptionTextFields)
        spread.visit.*(f.field) = unbroken(kTotal / qsizetype(ReceptionTextFields.size()), u'а');
    out.push_back(std::move(spread));
    BigVisit prose{"prose_lines", {}};
    QString text;
    while (text.size() < kTotal / 2)
        text += QStringLiteral("Головная боль давящая, в висках, хуже к вечеру и от шума\\n");
    prose.visit.Complaint = text;
    prose.visit.Anamnes = text;
    out.push_back(std::move(prose));
    for (auto &b : out) {
        b.visit.Date = QStringLiteral("01.02.2024");
        b.visit.Time = QStringLiteral("10:15");
    }
    return out;
}

// The window opened as the card window opens it, shown and painted once.
double openVisit(const TReceptionItem &visit)
{
    TFormReception form;
    QElapsedTimer t;
    t.start();
    form.SetMode(1);
    form.ResetReception();
    form.ShowReception(visit);
    form.ComputeCycle({&visit}, 0);
    form.MarkUnchanged();
    form.show();
    QApplication::processEvents();
    form.repaint();
    const double s = t.nsecsElapsed() / 1e9;
    form.hide();
    return s;
}

void openVisitFigures(qsizetype total = 10 << 20, const QByteArray &only = {})
{
    double worst = 0, worstRatio = 0;
    for (const BigVisit &b : bigVisits(total)) {
        if (!only.isEmpty() && only != b.name)
            continue;
        TCartItem card;
        card.append(std::make_unique<TReceptionItem>(b.visit));
        const QByteArray file = SerializeReceptions(card);
        // The baseline: reading the visit from its file.
        const double parse = bestOf(3, [&] {
            TCartItem back;
            ParseReceptions(file, back);
        });
        const double open = bestOf(2, [&] { openVisit(b.visit); });
        std::printf("open_visit_10mb_%s_s: %.3f\n", b.name, open);
        std::printf("open_visit_10mb_%s_over_parse_ratio: %.3f\n", b.name, open / parse);
        worst = std::max(worst, open);
        worstRatio = std::max(worstRatio, open / parse);
    }
    print("open_visit_10mb_worst_s", worst);
    print("open_visit_10mb_worst_over_parse_ratio", worstRatio);
}

// A patient of years: 200 visits a week or two apart, a prescription at
// every tenth (five remedies in turn) with a diary of five entries, the
// primary reaction at the others; 2,000 states over 80 symptoms.
void coursePatient(TCartItem &card, int *states)
{
    static const char16_t *const texts[] = {u"Головная боль", u"Изжога",  u"Зябкость", u"Бессонница", u"Кашель",
                                            u"Зуд",           u"Тошнота", u"Слабость", u"Отеки",      u"Сыпь"};
    static const int sections[] = {0, 2, 12, 15, 32, 33, 28, 26};
    static const char16_t *const remedies[] = {u"Sulph.*30", u"Calc.*200", u"Lyc.*30", u"Nux-v.*6", u"Sep.*1000"};
    QRandomGenerator rng(32);
    *states = 0;
    const auto field = [&](int count) {
        TDinArray lines(FixedSections::Count);
        for (int i = 0; i < count; ++i) {
            const int k = sections[rng.bounded(int(std::size(sections)))];
            const QString text =
                QString::fromUtf16(texts[rng.bounded(int(std::size(texts)))]) + u' ' + QString::number(k % 5 + 1);
            if (!lines[k].isEmpty())
                lines[k] += QStringLiteral("\r\n");
            lines[k] += text + u'/' + FollowUp::StateText(1 + rng.bounded(6)) + u'/';
            ++*states;
        }
        TQuesGrid grid;
        grid.SectionsToGrid(lines, true);
        return grid.FieldText(true);
    };
    QDate day(2019, 1, 10);
    for (int v = 0; v < 200; ++v) {
        auto r = std::make_unique<TReceptionItem>();
        InitReception(&card, *r);
        r->Date = day.toString(QStringLiteral("dd.MM.yyyy"));
        r->Complaint = QStringLiteral("Головная боль реже\\nСон лучше, просыпается в 5 утра");
        if (v % 10 == 0) {
            r->Preps = QString::fromUtf16(remedies[(v / 10) % 5]);
            QList<FollowUp::TDiaryEntry> diary;
            for (int e = 0; e < 5; ++e)
                diary << FollowUp::TDiaryEntry{day.addDays(1 + e).toString(QStringLiteral("dd.MM.yyyy")), QString(),
                                               field(2)};
            r->DailyInfo = FollowUp::EncodeDailyInfo(diary);
        } else {
            r->Analyse1Do1 = field(4);
            r->Analyse1Do2 = field(4);
            r->Analyse1Do3 = field(2);
        }
        card.append(std::move(r));
        day = day.addDays(7 + rng.bounded(8));
    }
    for (int p = 0; p < 5; ++p) {
        auto r = std::make_unique<TReceptionItem>();
        InitReception(&card, *r);
        r->Planned = true;
        r->Date = day.addDays(14 * (p + 1)).toString(QStringLiteral("dd.MM.yyyy"));
        card.append(std::move(r));
    }
}

bool courseFigures()
{
    TCartItem card;
    int states = 0;
    coursePatient(card, &states);
    const QByteArray file = SerializeReceptions(card);
    std::vector<const TReceptionItem *> entries;
    for (const auto &r : card.Receptions)
        entries.push_back(r.get());
    TTreatmentCourse course;
    course.Build(entries);
    if (course.CellCount() != states || states != 2000 || course.Skipped() != 0) {
        std::fprintf(stderr, "bench_cardfile: the course holds %d of %d states\n", course.CellCount(), states);
        return false;
    }
    // The baseline: reading the patient's visits from their file.
    const double parse = MedianMs(9, [&] {
        TCartItem back;
        ParseReceptions(file, back);
    });
    const double build = MedianMs(9, [&] {
        TTreatmentCourse c;
        c.Build(entries);
    });
    // Drawn as the window draws it: a screen-sized picture, rows at their pitch.
    const QFont font = DefaultChartFont();
    QImage image(1400, 900, QImage::Format_RGB32);
    const double paint = MedianMs(9, [&] {
        QPainter p(&image);
        TCoursePainter painter(course, QStringLiteral("Ход лечения"), font);
        painter.Paint(p, image.rect());
    });
    const double both = MedianMs(9, [&] {
        TTreatmentCourse c;
        c.Build(entries);
        QPainter p(&image);
        TCoursePainter painter(c, QStringLiteral("Ход лечения"), font);
        painter.Paint(p, image.rect());
    });
    print("course_visits", double(course.Visits().size()));
    print("course_states", double(states));
    print("course_rows", double(course.Rows().size()));
    print("course_parse_file_ms", parse);
    print("course_build_ms", build);
    print("course_paint_ms", paint);
    print("course_build_and_paint_ms", both);
    print("course_build_and_paint_over_parse_ratio", both / parse);
    print("course_build_and_paint_over_goal_100ms_ratio", both / 100.0);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The visit window is measured without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // "visit [KB [case]]" measures only the visit window (fields of KB kilobytes
    // in all; one case of them, for a profile).
    if (argc > 1 && qstrcmp(argv[1], "visit") == 0) {
        openVisitFigures(argc > 2 ? qsizetype(QByteArray(argv[2]).toLongLong()) << 10 : qsizetype(10) << 20,
                         argc > 3 ? QByteArray(argv[3]) : QByteArray());
        return 0;
    }
    // "course" measures only the course of treatment.
    if (argc > 1 && qstrcmp(argv[1], "course") == 0)
        return courseFigures() ? 0 : 1;
    // "base" measures only the card folder and the patient base file (export,
    // import, the day's backup); otherwise an optional folder keeps the
    // generated cards between runs.
    // "save" stops after the cost of the check before a save.
    const bool baseOnly = argc > 1 && (qstrcmp(argv[1], "base") == 0 || qstrcmp(argv[1], "save") == 0);
    QTemporaryDir tmp;
    const QStringList args = app.arguments();
    const QString folder = args.size() > 1 && !baseOnly ? args[1] : tmp.filePath(QStringLiteral("Carts2"));
    QDir().mkpath(folder);
    QElapsedTimer t;
    t.start();
    const bool generated = QDir(folder).entryList({QStringLiteral("*.ini")}, QDir::Files).size() == kCards;
    if (!generated && !generate(folder)) {
        std::fprintf(stderr, "bench_cardfile: cannot write the generated cards\n");
        return 1;
    }
    print("generate_s", t.nsecsElapsed() / 1e9);

    const QStringList categories{NoCategory(), QStringLiteral("Бенчмарк")};
    qint64 bytes = 0;
    size_t cards = 0, receptions = 0;
    // Warm the page cache first, so both sides read from memory.
    bytes = readBytes(folder);
    const double read = bestOf(5, [&] { bytes = readBytes(folder); });
    CardList list;
    double load = 1e30;
    for (int run = 0; run < 5; ++run) {
        list.clear();  // disposing of the previous list is not part of loading
        QElapsedTimer lt;
        lt.start();
        LoadCards(list, QStringLiteral("Бенчмарк"), categories, folder);
        load = std::min(load, lt.nsecsElapsed() / 1e9);
    }
    cards = list.size();
    for (const auto &c : list)
        receptions += c->Receptions.size();
    if (cards != size_t(kCards) || receptions != size_t(kCards) * kReceptions) {
        std::fprintf(stderr, "bench_cardfile: loaded %zu cards, %zu receptions\n", cards, receptions);
        return 1;
    }
    // Switching to the category in the main window: load, then fill and sort
    // the card list (the view shows only the rows on screen).
    double fill = 1e30, switchTotal = 1e30;
    for (int run = 0; run < 3; ++run) {
        TCardListModel model;
        CardList fresh;
        QElapsedTimer st;
        st.start();
        LoadCards(fresh, QStringLiteral("Бенчмарк"), categories, folder);
        QElapsedTimer ft;
        ft.start();
        model.setCards(std::move(fresh));
        fill = std::min(fill, ft.nsecsElapsed() / 1e9);
        switchTotal = std::min(switchTotal, st.nsecsElapsed() / 1e9);
        if (model.rowCount() != kCards) {
            std::fprintf(stderr, "bench_cardfile: the list holds %d rows\n", model.rowCount());
            return 1;
        }
    }
    print("cards", double(cards));
    print("receptions", double(receptions));
    print("bytes_mb", bytes / 1e6);
    print("read_bytes_s", read);
    print("load_category_s", load);
    print("load_over_read_ratio", load / read);
    print("fill_list_s", fill);
    print("switch_category_s", switchTotal);
    print("fill_over_load_ratio", fill / load);

    // Saving a card of a shared base first checks that its two files are
    // still the ones read. Measured on its own, with both files read again
    // (the save itself reuses the card file's bytes read for the merge, so
    // this is an upper bound), against whole saves of the same cards.
    {
        constexpr size_t kSaved = 100;
        double save = 1e30, check = 1e30;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer st;
            st.start();
            for (size_t i = 0; i < kSaved; ++i)
                if (!SaveCard(*list[i], QStringLiteral("Бенчмарк"), folder)) {
                    std::fprintf(stderr, "bench_cardfile: a card was not saved\n");
                    return 1;
                }
            save = std::min(save, st.nsecsElapsed() / 1e9);
            QElapsedTimer ct;
            ct.start();
            for (size_t i = 0; i < kSaved; ++i)
                if (CardChangedOnDisk(*list[i], folder)) {
                    std::fprintf(stderr, "bench_cardfile: a saved card reads as changed\n");
                    return 1;
                }
            check = std::min(check, ct.nsecsElapsed() / 1e9);
        }
        print("save_card_ms", save * 1e3 / kSaved);
        print("check_before_save_ms", check * 1e3 / kSaved);
        print("check_over_save_ratio", check / save);
    }
    if (argc > 1 && qstrcmp(argv[1], "save") == 0)
        return 0;

    // The patient base file. Every run starts from folders removed beforehand,
    // so each side writes into an empty folder.
    QuietSink quiet;
    SetMessageSink(&quiet);
    QTemporaryDir work;
    const QString copyDir = work.filePath(QStringLiteral("copy"));
    const QString archive = work.filePath(QStringLiteral("base.dbp"));
    const QString intoEmpty = work.filePath(QStringLiteral("empty/Carts2"));
    const QString overBase = work.filePath(QStringLiteral("over/Carts2"));
    const auto removeAll = [](const QString &path) { QDir(path).removeRecursively(); };
    const QString backups = work.filePath(QStringLiteral("Backups"));
    // The exit backup reads its folder from the program's settings.
    const QString exitBackups = work.filePath(QStringLiteral("ExitBackups"));
    GlobalVar().Settings[SettingsSlot::DataDir] = work.path();
    if (!IniWriteText(ProgramFilePath(QStringLiteral(".ini")), QStringLiteral("CARTS"), QStringLiteral("BACKUPDIR"),
                      exitBackups))
        return 1;
    // A backup folder already holding a month of archives.
    const auto fillBackups = [&removeAll](const QString &path) {
        removeAll(path);
        QDir().mkpath(path);
        for (int day = 1; day <= DefaultBackupKeep; ++day) {
            // Stand-ins: only their names count for the limit.
            QFile old(path + u'/' + BackupFileName(QDate(2020, 1, 1).addDays(day)));
            if (!old.open(QIODevice::WriteOnly) || old.write("old", 3) != 3)
                return false;
        }
        return true;
    };
    double copy = 1e30, exportS = 1e30, importEmpty = 1e30, importOver = 1e30, backup = 1e30, exitBackup = 1e30;
    for (int run = 0; run < 3; ++run) {
        removeAll(copyDir);
        QElapsedTimer ct;
        ct.start();
        copyFiles(folder, copyDir);
        copy = std::min(copy, ct.nsecsElapsed() / 1e9);

        QFile::remove(archive);
        QElapsedTimer et;
        et.start();
        if (ExportBase(folder, archive).result != BaseResult::Done)
            return 1;
        exportS = std::min(exportS, et.nsecsElapsed() / 1e9);

        // The day's backup: the same archive, plus the folder's old archives
        // listed and those beyond the limit deleted.
        if (!fillBackups(backups))
            return 1;
        QElapsedTimer bt;
        bt.start();
        if (!BackupBase(folder, backups, DefaultBackupKeep, QDate::currentDate()).ok())
            return 1;
        backup = std::min(backup, bt.nsecsElapsed() / 1e9);

        // The same at the program's exit: settings read, the progress window
        // shown and fed while the files are packed.
        if (!fillBackups(exitBackups))
            return 1;
        QElapsedTimer xt;
        xt.start();
        if (RunExitBackup(nullptr, folder, QDate::currentDate()) != BackupOutcome::Written)
            return 1;
        exitBackup = std::min(exitBackup, xt.nsecsElapsed() / 1e9);

        removeAll(work.filePath(QStringLiteral("empty")));
        QDir().mkpath(intoEmpty);
        QElapsedTimer it;
        it.start();
        if (!ImportBase(intoEmpty, archive, {}).ok())
            return 1;
        importEmpty = std::min(importEmpty, it.nsecsElapsed() / 1e9);

        // Replacing a whole base of the same size: unpacked aside, swapped,
        // the old base kept beside it.
        removeAll(work.filePath(QStringLiteral("over")));
        copyFiles(folder, overBase);
        BaseImportOptions replace;
        replace.DeleteAllFirst = true;
        QElapsedTimer rt;
        rt.start();
        if (!ImportBase(overBase, archive, replace).ok())
            return 1;
        importOver = std::min(importOver, rt.nsecsElapsed() / 1e9);
    }
    SetMessageSink(nullptr);
    print("archive_mb", QFileInfo(archive).size() / 1e6);
    print("copy_files_s", copy);
    print("export_base_s", exportS);
    print("import_into_empty_s", importEmpty);
    print("import_replacing_base_s", importOver);
    print("backup_base_s", backup);
    print("export_over_copy_ratio", exportS / copy);
    print("backup_over_export_ratio", backup / exportS);
    print("exit_backup_s", exitBackup);
    print("exit_backup_over_backup_ratio", exitBackup / backup);
    print("import_over_copy_ratio", importEmpty / copy);
    print("import_replacing_over_copy_ratio", importOver / copy);

    if (baseOnly)
        return 0;
    openVisitFigures();
    return courseFigures() ? 0 : 1;
}
