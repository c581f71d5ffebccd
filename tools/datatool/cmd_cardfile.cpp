// The patient card file: the demo patient base, and a listing of a card folder.
#include "datatool.h"

#include "cardfile/model/cardstore.h"
#include "cardfile/model/categories.h"
#include "cardfile/model/courseexport.h"
#include "cardfile/model/treatmentcourse.h"

#include "repertory/model/chartexport.h"

#include "analysis/model/fixedsections.h"
#include "analysis/model/followup.h"
#include "analysis/model/quesgrid.h"

#include "common/model/textutil.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTime>

namespace {

// One diary entry of the prescribing visit: its day and its complaints.
struct DemoDiaryEntry
{
    // Days are offsets from the day the demo is built: -3 means three days before the build.
    int day = 0;
    QString note;
    // Indexed by fixed-section number. The list is resized to FixedSections::Count at the first
    // "diaryques" line of the entry.
    QList<QStringList> lines; // per fixed section: "text/state/"
};

struct DemoReception
{
    int day = 0;
    QString time;
    bool planned = false;
    // An index into PlanTypeNames when planned, otherwise into ReceptionTypeNames. It is stored as
    // the character '0' plus the index, e.g. 2 gives "2".
    int kind = 0;
    QStringList complaint;
    QStringList anamnes;
    QStringList symps;
    QStringList preps;
    // Each "ques" line resizes both ques and marks and appends an empty mark, so marks[s] always
    // has one entry per line of ques[s]; a "marks" line overwrites the last entry.
    QList<QStringList> ques;  // per fixed section of the questioning: its lines
    QList<QStringList> marks; // the analysis marks of those lines
    int lastSection = -1;     // the section of the last "ques" line
    QStringList complexes;    // ANALYSE2SK items
    // primary[0] is filled by "pr1" lines and primary[1] by "pr2" lines.
    QList<QStringList> primary[2]; // primary reaction, days 1 and 2: per section "text/state/"
    QList<DemoDiaryEntry> diary;   // DAILYINFO
    QString control;               // DAILYCTRL4: remedy / groups
};

// "Section: symptom / state" as a line of a follow-up grid; the section's
// index in *section. False when the section or the state is none.
bool stateLine(const QString &value, int *section, QString *line)
{
    // For "X: restless / S", where X is a section name, the result is section index X and the line
    // "restless/S/", provided StateOf("S") is not Undefined. Without a state the line is just
    // "restless". The symptom text is everything before the first '/'; the state is everything
    // after it, trimmed.
    const qsizetype at = value.indexOf(u':');
    *section = at < 0 ? -1 : FixedSections::IndexOfName(value.left(at).trimmed());
    // A missing colon or an unknown section name both leave *section at -1.
    if (*section < 0)
        return false;
    const QString rest = value.mid(at + 1);
    const QString text = TQuesGrid::CleanText(rest.section(u'/', 0, 0).trimmed());
    const QString state = rest.section(u'/', 1).trimmed();
    if (text.isEmpty() || (!state.isEmpty() && FollowUp::StateOf(state) == FollowUp::Undefined))
        return false;
    *line = state.isEmpty() ? text : text + u'/' + state + u'/';
    return true;
}

// A follow-up field (state mode) from lines per section.
QString stateField(const QList<QStringList> &sections, TQuesGrid *grid = nullptr)
{
    // Each section's lines are joined with CRLF and the grid is filled in state mode. When the
    // caller passes a grid, the filled grid stays with the caller, which buildDemoCards uses to
    // compare the two primary-reaction days.
    TQuesGrid own;
    TQuesGrid &g = grid ? *grid : own;
    TDinArray texts;
    for (const QStringList &lines : sections)
        texts << lines.join(QStringLiteral("\r\n"));
    g.SectionsToGrid(texts, true);
    return g.FieldText(true);
}

struct DemoCard
{
    // The category of the last "category:" line seen before this card, or NoCategory() when there
    // was none.
    QString category;
    QString num;
    // A day offset, as for receptions; it becomes the card's DateOfCreate.
    int opened = 0;
    QString fio, born, home, work;
    QStringList alDiag, gomDiag;
    QList<DemoReception> receptions;
};

// Reads the readable sources (see demo/cardfile/README.txt).
bool parseDemo(const QString &path, QList<DemoCard> &cards, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read \"") + path + u'"';
        return false;
    }
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    // The parse keeps three pieces of state: the current category, card and reception. The
    // pointers are taken again after every append to their list, because an append may move the
    // list's elements. The same cards list collects the cards of every source file.
    QString category = NoCategory();
    DemoCard *card = nullptr;
    DemoReception *reception = nullptr;
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        // Errors read "file:line: why", with 1-based line numbers; the lambda returns false so
        // that "return fail(...)" ends the parse.
        const auto fail = [&](const QString &why) {
            *error = QFileInfo(path).fileName() + u':' + QString::number(n + 1) + QStringLiteral(": ") + why;
            return false;
        };
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // The line is non-empty after trimming, so words[0] always exists.
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        // "card NUM" starts a new card; its number is the remaining words joined with single
        // spaces. The open reception is closed, so the keys that follow go to the card.
        if (words[0] == QStringLiteral("card")) {
            cards.append(DemoCard{});
            card = &cards.last();
            card->category = category;
            card->num = words.mid(1).join(u' ');
            reception = nullptr;
            continue;
        }
        // "reception DAY HH:MM TYPE" or "plan DAY HH:MM TYPE": at least four words, an integer day
        // (which may be negative), a valid HH:mm time, and a type made of the remaining words that
        // must appear in the matching name list.
        if (words[0] == QStringLiteral("reception") || words[0] == QStringLiteral("plan")) {
            if (!card)
                return fail(QStringLiteral("a reception before the first card"));
            DemoReception r;
            r.planned = words[0] == QStringLiteral("plan");
            bool ok = words.size() >= 4;
            if (ok)
                r.day = words[1].toInt(&ok);
            if (!ok || !QTime::fromString(words[2], QStringLiteral("HH:mm")).isValid())
                return fail(QStringLiteral("expected \"%1 DAY HH:MM TYPE\"").arg(words[0]));
            r.time = words[2];
            const QString type = words.mid(3).join(u' ');
            r.kind = (r.planned ? PlanTypeNames() : ReceptionTypeNames()).indexOf(type);
            if (r.kind < 0)
                return fail(QStringLiteral("unknown type \"") + type + u'"');
            card->receptions.append(r);
            reception = &card->receptions.last();
            continue;
        }
        // Splits at the first colon only, so values such as "ques: Section: ..." keep their own
        // colons.
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            return fail(QStringLiteral("expected \"key: value\""));
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        // A category applies to every card after it, and a new card is needed before any further
        // keys.
        if (key == QStringLiteral("category")) {
            category = value;
            card = nullptr;
            reception = nullptr;
            continue;
        }
        if (!card)
            return fail(QStringLiteral("\"") + key + QStringLiteral("\" before the first card"));
        // Once a reception is open, every key goes to it until the next card or category line.
        // Card keys must therefore come before a card's first reception, or they fail as unknown
        // reception keys.
        if (reception) {
            const auto entries = [&] { return value.split(u';', Qt::SkipEmptyParts); };
            if (key == QStringLiteral("complaint"))
                reception->complaint << value;
            else if (key == QStringLiteral("anamnes"))
                reception->anamnes << value;
            else if (key == QStringLiteral("symp"))
                reception->symps << value.section(u' ', 0, 0);  // the rest names the rubric for the reader
            else if (key == QStringLiteral("ques")) {
                // "ques: Section: symptom / modality"
                const qsizetype at = value.indexOf(u':');
                // "ques: X: headache / worse at night" appends "headache/worse at night" to
                // ques[X]. Unlike state lines, the modality gets no trailing '/'.
                const int section = at < 0 ? -1 : FixedSections::IndexOfName(value.left(at).trimmed());
                if (section < 0)
                    return fail(QStringLiteral("expected \"ques: SECTION: SYMPTOM [/ MODALITY]\" with a section of the questioning"));
                reception->ques.resize(FixedSections::Count);
                const QString symptom = value.mid(at + 1);
                const QString text = TQuesGrid::CleanText(symptom.section(u'/', 0, 0).trimmed());
                const QString modality = TQuesGrid::CleanText(symptom.section(u'/', 1).trimmed());
                reception->ques[section] << (modality.isEmpty() ? text : text + u'/' + modality);
                reception->marks.resize(FixedSections::Count);
                reception->marks[section] << QString();
                reception->lastSection = section;
            } else if (key == QStringLiteral("marks")) {
                if (reception->lastSection < 0)
                    return fail(QStringLiteral("\"marks\" before the first \"ques\" line of the reception"));
                // The mark belongs to the most recent "ques" line, which is the last entry of its
                // section.
                reception->marks[reception->lastSection].last() = value;
            } else if (key == QStringLiteral("pr1") || key == QStringLiteral("pr2") || key == QStringLiteral("diaryques")) {
                int section = -1;
                QString stateText;
                // "pr1", "pr2" and "diaryques" share the "SECTION: SYMPTOM [/ STATE]" form that
                // stateLine checks. A diary line goes to the latest "diary" entry; the two pr keys
                // go to primary day 1 or day 2.
                if (!stateLine(value, &section, &stateText))
                    return fail(QStringLiteral("expected \"") + key
                                + QStringLiteral(": SECTION: SYMPTOM [/ STATE]\" with a section of the questioning and a state"));
                QList<QStringList> *target = nullptr;
                if (key == QStringLiteral("diaryques")) {
                    if (reception->diary.isEmpty())
                        return fail(QStringLiteral("\"diaryques\" before the first \"diary\" line of the reception"));
                    target = &reception->diary.last().lines;
                } else {
                    target = &reception->primary[key == QStringLiteral("pr1") ? 0 : 1];
                }
                // The target is resized lazily on first use; resizing to the same count later
                // keeps the existing lines.
                target->resize(FixedSections::Count);
                (*target)[section] << stateText;
            } else if (key == QStringLiteral("diary")) {
                DemoDiaryEntry e;
                bool ok = false;
                // "diary: -2 slept better" gives day -2 and the note "slept better".
                e.day = value.section(u' ', 0, 0).toInt(&ok);
                if (!ok)
                    return fail(QStringLiteral("expected \"diary: DAY NOTE\""));
                e.note = value.section(u' ', 1).trimmed();
                reception->diary << e;
            } else if (key == QStringLiteral("control")) {
                reception->control = value;
            } else if (key == QStringLiteral("complex")) {
                reception->complexes << value;
            } else if (key == QStringLiteral("preps"))
                for (const QString &e : entries())
                    reception->preps << e.trimmed();
            else
                return fail(QStringLiteral("unknown reception key \"") + key + u'"');
            continue;
        }
        // Only "opened" can clear ok. Repeated "aldiag" and "gomdiag" lines add lines, while other
        // repeated keys overwrite.
        bool ok = true;
        if (key == QStringLiteral("opened"))
            card->opened = value.toInt(&ok);
        else if (key == QStringLiteral("fio"))
            card->fio = value;
        else if (key == QStringLiteral("born"))
            card->born = value;
        else if (key == QStringLiteral("home"))
            card->home = value;
        else if (key == QStringLiteral("work"))
            card->work = value;
        else if (key == QStringLiteral("aldiag"))
            card->alDiag << value;
        else if (key == QStringLiteral("gomdiag"))
            card->gomDiag << value;
        else
            return fail(QStringLiteral("unknown card key \"") + key + u'"');
        if (!ok)
            return fail(QStringLiteral("expected a number of days"));
    }
    return true;
}

QString dayText(const QDate &today, int offset)
{
    // With offset -1 the result is the day before today, written as dd.MM.yyyy.
    return today.addDays(offset).toString(QStringLiteral("dd.MM.yyyy"));
}

// Compiles the demo patients into Carts2/ and rubrica.cat. The demo's cards
// have names with the digit 9, which the program never draws, so only the
// demo's own files are replaced and real cards in the folder stay untouched.
bool buildDemoCards(const QString &demoDir, const QString &outDir, QString *error)
{
    QList<DemoCard> cards;
    const QDir sources(demoDir + QStringLiteral("/cardfile"));
    // Every patients-*.txt file is read in name order, and all of them are parsed before anything
    // is written, so a source error leaves the card folder unchanged.
    const QStringList files = sources.entryList({QStringLiteral("patients-*.txt")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        *error = QStringLiteral("no patients-*.txt in \"") + sources.path() + u'"';
        return false;
    }
    for (const QString &name : files)
        if (!parseDemo(sources.filePath(name), cards, error))
            return false;

    const QString folder = outDir + QStringLiteral("/Carts2");
    if (!CreateCardFolder(folder)) {
        *error = QStringLiteral("cannot create \"") + folder + u'"';
        return false;
    }
    // Appointments and receptions fall around the day the demo is built.
    const QDate today = QDate::currentDate();
    // The existing categories are kept; a demo category is added only when missing, in the order
    // it is first met, and the list is saved once after all cards.
    QStringList categories = LoadCategories(outDir + QStringLiteral("/rubrica.cat"));
    for (int i = 0; i < cards.size(); ++i) {
        const DemoCard &d = cards[i];
        TCartItem card;
        // The file name is "9" followed by the 1-based card index padded to eight digits: the
        // first card gets "900000001.ini".
        card.FileName = QStringLiteral("9%1.ini").arg(i + 1, 8, 10, QLatin1Char('0'));
        card.Num = d.num;
        card.DateOfCreate = dayText(today, d.opened);
        card.Fio = d.fio;
        card.DateOfBirth = d.born;
        card.HomeAddr = d.home;
        card.WorkAddr = d.work;
        card.AlDiag = JoinLines(d.alDiag);
        card.GomDiag = JoinLines(d.gomDiag);
        for (const DemoReception &dr : d.receptions) {
            auto r = std::make_unique<TReceptionItem>();
            // InitReception fills the defaults first, and the fields below overwrite them.
            InitReception(&card, *r);
            r->Date = dayText(today, dr.day);
            r->Time = dr.time;
            r->Kind = QChar(u'0' + dr.kind);
            r->Planned = dr.planned;
            r->Complaint = JoinLines(dr.complaint);
            r->Anamnes = JoinLines(dr.anamnes);
            r->Symps = dr.symps.join(u';');
            r->Preps = dr.preps.join(u';');
            if (!dr.ques.isEmpty()) {
                TQuesGrid grid;
                TDinArray sections;
                for (const QStringList &lines : dr.ques)
                    sections << lines.join(QStringLiteral("\r\n"));
                // Each section's lines are joined with CRLF and laid out as grid rows. QuesFull is
                // taken from the grid before any marks are written into it.
                grid.SectionsToGrid(sections);
                r->QuesFull = grid.FieldText();
                // The marks go with their rows, one ANALYSE2 item per symptom row.
                for (int section = 0; section < dr.marks.size(); ++section)
                    for (int line = 0; line < dr.marks[section].size(); ++line)
                        grid.SetCell(TQuesGrid::ColCode, grid.HeadRow(section) + 1 + line, dr.marks[section][line]);
                TDinArray marks = grid.SymptomColumn(TQuesGrid::ColCode);
                // Only trailing empty marks are dropped; inner empty items stay so that each
                // remaining position still matches its symptom row. Marks on rows one and three
                // give "m1;;m3".
                while (!marks.isEmpty() && marks.last().isEmpty())
                    marks.removeLast();
                r->Analyse2 = marks.join(u';');
            }
            r->Analyse2Sk = dr.complexes.join(u';');
            // The primary reaction as its window keeps it, the comparison
            // made by its "Сравнить ПР".
            if (!dr.primary[0].isEmpty() || !dr.primary[1].isEmpty()) {
                TQuesGrid day1, day2, comparison;
                // stateField keeps each day's filled grid in day1 and day2, which
                // ComparePrimaryReaction then compares into comparison.
                r->Analyse1Do1 = stateField(dr.primary[0], &day1);
                r->Analyse1Do2 = stateField(dr.primary[1], &day2);
                FollowUp::ComparePrimaryReaction(day1, day2, comparison);
                r->Analyse1Do3 = comparison.FieldText(true);
            }
            QList<FollowUp::TDiaryEntry> diary;
            for (const DemoDiaryEntry &e : dr.diary)
                diary << FollowUp::TDiaryEntry{dayText(today, e.day), e.note, stateField(e.lines)};
            // DailyInfo is encoded even when the reception has no diary entries.
            r->DailyInfo = FollowUp::EncodeDailyInfo(diary);
            if (!dr.control.isEmpty()) {
                FollowUp::TControl4 c;
                // "R / g1, g2" gives the remedy "R" and the groups "g1" and "g2"; empty groups
                // between commas are skipped.
                c.Remedy = dr.control.section(u'/', 0, 0).trimmed();
                for (const QString &g : dr.control.section(u'/', 1).split(u',', Qt::SkipEmptyParts))
                    c.Groups << g.trimmed();
                r->DailyCtrl4 = FollowUp::EncodeControl4(FollowUp::DecodeControl4(FollowUp::EncodeControl4(c)));
            }
            card.append(std::move(r));
        }
        // The card file is written first and then its receptions; either failure stops the build,
        // and the cards already written stay.
        if (!SaveCardFile(card, d.category, folder) || !SaveReceptions(card, folder)) {
            *error = QStringLiteral("cannot write \"") + folder + u'/' + card.FileName + u'"';
            return false;
        }
        if (!categories.contains(d.category))
            categories << d.category;
    }
    if (!SaveCategories(categories, outDir + QStringLiteral("/rubrica.cat"))) {
        *error = QStringLiteral("cannot write \"") + outDir + QStringLiteral("/rubrica.cat\"");
        return false;
    }
    return true;
}

// "<dir>/Carts2", or empty after saying that the folder is missing.
QString existingCardFolder(const QString &dir)
{
    // Prints the error itself, so callers only need to test for an empty result.
    const QString folder = dir + QStringLiteral("/Carts2");
    if (QFileInfo(folder).isDir())
        return folder;
    PrintErr(QStringLiteral("datatool: no card folder \"") + folder + QStringLiteral("\"\n"));
    return QString();
}

// datatool cards PROGRAMDIR: the categories of a program folder and their cards.
int listCards(const QStringList &args)
{
    // Here a wrong argument count exits with 1.
    if (args.size() != 1) {
        PrintErr(QStringLiteral("usage: datatool cards PROGRAMDIR\n"));
        return 1;
    }
    const QString dir = args[0];
    const QString folder = existingCardFolder(dir);
    if (folder.isEmpty())
        return 1;
    const QStringList categories = LoadCategories(dir + QStringLiteral("/rubrica.cat"));
    for (const QString &category : categories) {
        CardList list;
        // Cards are loaded per category in the order of rubrica.cat.
        LoadCards(list, category, categories, folder);
        PrintOut(category + QStringLiteral(": %1\n").arg(list.size()));
        for (const auto &card : list) {
            int planned = 0;
            for (const auto &r : card->Receptions)
                planned += r->Planned ? 1 : 0;
            // The reception count is Count() minus the planned receptions, which are counted
            // separately from Receptions.
            PrintOut(QStringLiteral("  %1\t%2\t%3\treceptions %4, planned %5\n")
                         .arg(card->FileName, card->Num, card->Fio)
                         .arg(card->Count() - planned)
                         .arg(planned));
        }
    }
    return 0;
}

// datatool course PROGRAMDIR CARDNAME OUT.png|OUT.pdf|--text: the course of
// treatment of one card, drawn or as one line per recorded state.
int courseOfCard(const QStringList &args)
{
    if (args.size() != 3) {
        PrintErr(QStringLiteral("usage: datatool course PROGRAMDIR CARDNAME OUT.png|OUT.pdf|--text\n"));
        return 1;
    }
    const QString dir = args[0];
    const QString folder = existingCardFolder(dir);
    if (folder.isEmpty())
        return 1;
    // The card by its file name (with or without ".ini"), its number or its patient's name.
    const QString name = args[1];
    const QStringList categories = LoadCategories(dir + QStringLiteral("/rubrica.cat"));
    std::unique_ptr<TCartItem> found;
    int matches = 0;
    for (const QString &category : categories) {
        CardList list;
        LoadCards(list, category, categories, folder);
        for (auto &card : list)
            if (card->FileName == name || card->baseName() == name || card->Num == name || card->Fio == name) {
                ++matches;
                if (!found)
                    found = std::move(card);
            }
    }
    if (!found) {
        PrintErr(QStringLiteral("datatool: no card \"") + name + QStringLiteral("\" in \"") + folder + QStringLiteral("\"\n"));
        return 1;
    }
    if (matches > 1)
        PrintErr(QStringLiteral("datatool: %1 cards match \"%2\"; the course of %3 follows\n")
                     .arg(matches)
                     .arg(name, found->FileName));
    // The raw pointers borrow found's receptions; found lives until the function returns, so they
    // stay valid while course uses them.
    std::vector<const TReceptionItem *> entries;
    for (const auto &r : found->Receptions)
        entries.push_back(r.get());
    TTreatmentCourse course;
    course.Build(TTreatmentCourse::EntriesByDay(entries));
    // Entries the course could not read only produce a warning, and the output still follows.
    if (course.Skipped() > 0)
        PrintErr(QStringLiteral("не прочитано: %1\n").arg(course.Skipped()));
    const QString out = args[2];
    // "--text" prints one line per recorded state. Any other argument is passed to SaveCourse as
    // the output path, with a title made from the patient's name.
    if (out == QStringLiteral("--text")) {
        for (const QString &line : course.TextLines())
            PrintOut(line + u'\n');
        return 0;
    }
    QString error;
    if (!SaveCourse(course, CourseTitle(found->Fio), out, DefaultChartFont(), &error)) {
        PrintErr(QStringLiteral("datatool: ") + error + u'\n');
        return 1;
    }
    return 0;
}

} // namespace

// buildDemoCards runs as the demo step "patient cards", and listCards and courseOfCard are
// registered as the cards and course commands with their usage texts.
DATATOOL_REGISTER(DemoStep{50, QStringLiteral("patient cards"), buildDemoCards})
DATATOOL_REGISTER(DatatoolCommand{QStringLiteral("cards"), QStringLiteral("cards PROGRAMDIR  (the categories and patient cards of a program folder)"),
                                  listCards})
DATATOOL_REGISTER(DatatoolCommand{QStringLiteral("course"),
                                  QStringLiteral("course PROGRAMDIR CARDNAME OUT.png|OUT.pdf|--text  (a card's course of treatment: "
                                                 "drawn, or one line per recorded state: date, section, symptom, state, window)"),
                                  courseOfCard, true})
