// Repertory load, memory, recomputation and search figures.
//
// Two repertories: a generated one the size of the largest in practice
// (250,000 rubrics, 2,500,000 remedy entries) and, when the test corpus is
// there, Kent's Repertory converted into the repertory text at run time.
// Each is scrambled into a private folder and loaded the way rubrica loads
// it: read the scrambled file, unscramble it in memory, parse it and build
// the tree. The baseline is the first two steps alone; the goals are a full
// load of at most 3 times the baseline and, for the generated repertory, at
// most 200 ms on a quiet machine. The word index is built after the load, as
// rubrica builds it at start-up, and measured on its own.
#include "repertory/model/repertorypage.h"
#include "repertory/model/rubrictext.h"
#include "repertory/model/wordquery.h"

#include "common/model/cp1251.h"
#include "common/model/scramblefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>

namespace {

// Prints one figure as "name: value" with the given number of decimals; counts pass 0 so they
// print as whole numbers.
void print(const char *name, double value, int decimals = 2)
{
    std::printf("%s: %.*f\n", name, decimals, value);
}

// Converts the text to UTF-8 before printing so Cyrillic values come out intact.
void printText(const char *name, const QString &value)
{
    std::printf("%s: %s\n", name, value.toUtf8().constData());
}

// Bytes the allocator has handed out: small blocks in use plus blocks mapped on their own, so the
// difference taken before and after a step is the memory that step kept.
size_t heapInUse()
{
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

// ------------------------------------------------------------ generated text

// A deterministic repertory: sections, rubrics, sub-rubrics and dash-indented
// lists, remedies in four grades with occasional remarks, pages in order.
QByteArray generateRepertory(int rubrics, int entries)
{
    // The words pass through Cp1251::encode in phrase, so captions are written in that single-byte
    // encoding.
    static const char16_t *const words[] = {
        u"боль", u"утром", u"вечером", u"ночью", u"после", u"еды", u"при", u"ходьбе", u"движении", u"лежа",
        u"на", u"левом", u"правом", u"боку", u"давящая", u"колющая", u"жгучая", u"тупая", u"пульсирующая",
        u"распространяется", u"в", u"затылок", u"лоб", u"виски", u"от", u"холода", u"тепла", u"сырости",
        u"ветра", u"во", u"время", u"менструации", u"беременности", u"лихорадки", u"озноба", u"сна", u"кашля",
        u"чихания", u"разговора", u"волнения", u"испуга", u"горя", u"гнева", u"лучше", u"хуже", u"с",
        u"тошнотой", u"рвотой", u"слабостью", u"потом", u"жаждой", u"без", u"жажды", u"у", u"детей", u"стариков"};
    constexpr int wordCount = int(sizeof(words) / sizeof(words[0]));
    // A fixed seed makes every run produce the same text, so figures compare from run to run.
    QRandomGenerator rng(2500000);
    // A pool of remedy abbreviations like real ones: a stem and a suffix.
    static const char *const stems[] = {"acon", "ars", "bell", "bry", "calc", "carb", "caust", "cham", "chin", "con",
                                        "graph", "hep", "ign", "kali", "lach", "lyc", "merc", "nat", "nux", "phos",
                                        "puls", "rhus", "sep", "sil", "sulph", "thuj", "verat", "zinc", "mag", "am"};
    static const char *const suffixes[] = {"", "-a", "-c", "-m", "-p", "-s", "-i", "-br", "-v", "-t", "-f", "-n",
                                           "-ac", "-ar", "-bi", "-ch", "-cy", "-ph", "-sil", "-met", "-ox", "-pr",
                                           "-sul", "-al", "-ca", "-fl", "-io", "-la", "-mu", "-ni", "-ro", "-se",
                                           "-ta", "-te", "-to", "-ur", "-vi", "-xa", "-ze", "-zo", "-b", "-d",
                                           "-e", "-g", "-h", "-k", "-l", "-o", "-r", "-u"};
    // 30 stems times 50 suffixes give a pool of 1500 remedy names.
    QList<QByteArray> remedies;
    for (const char *st : stems)
        for (const char *su : suffixes)
            remedies << QByteArray(st) + su;
    auto capital = [](QByteArray s) {
        // Subtracting 32 turns a lowercase ASCII first letter into a capital, e.g. "bell" becomes
        // "Bell"; every stem starts with a lowercase letter.
        s[0] = char(s[0] - 32);
        return s;
    };
    auto phrase = [&](int minWords, int maxWords) {
        QString s;
        // bounded(k) returns 0 to k-1, so the phrase has between minWords and maxWords words
        // inclusive.
        const int n = minWords + int(rng.bounded(maxWords - minWords + 1));
        for (int i = 0; i < n; ++i) {
            if (i)
                s += u' ';
            s += QString::fromUtf16(words[rng.bounded(wordCount)]);
        }
        return Cp1251::encode(s);
    };

    QByteArray out;
    out.reserve(qsizetype(rubrics) * 200);
    int page = 1;
    int written = 0;
    qint64 entriesLeft = entries;
    int level = 0, dashes = 0;
    int sinceSection = 7000;  // the text opens with a section
    while (written < rubrics) {
        // Level and shape: sections every ~6000 rubrics, then level-0 rubrics
        // with level-1 children and dash-indented level-2 lists.
        QByteArray caption;
        // The counter is reset to 0 here and incremented below, so the next section comes once it
        // reaches 6001, after 6000 ordinary rubrics.
        if (sinceSection > 6000) {
            level = 0;
            // The section number is the rubric count divided by 6000 plus one, e.g. the second
            // section is written when written is 6001, giving 2.
            caption = "<B>" + Cp1251::encode(QStringLiteral("РАЗДЕЛ")) + ' ' + QByteArray::number(written / 6000 + 1);
            sinceSection = 0;
        } else {
            const quint32 r = rng.bounded(100);
            // From level 0 the next rubric goes to level 1 on 90 chances in 100; from levels 1 and
            // 2 it goes to 0 for r below 4, to 1 for 4 to 29 and to 2 for 30 to 99, so a level-2
            // rubric only ever follows level 1 or 2.
            level = level == 0 ? (r < 90 ? 1 : 0) : r < 4 ? 0 : r < 30 ? 1 : 2;
            caption = phrase(1, 6);
            if (level == 2) {
                // A level-2 r is at least 30, so r below 55 (25 of those 70 values) gives no
                // dashes; otherwise the depth grows by at most one over the previous dashed entry
                // and stays within 0 to 3, as bounded(4) caps it.
                dashes = r < 55 ? 0 : std::min(dashes + 1, int(rng.bounded(4)));
                if (dashes)
                    caption = QByteArray(dashes, '-') + ' ' + caption;
            }
        }
        ++sinceSection;
        // The page advances on one record in 25 on average, so pages only ever ascend.
        if (rng.bounded(25) == 0)
            ++page;
        // Every record starts with "###" and carries its caption and level lines, each ended by
        // CRLF.
        out += "###\r\nC=" + caption + "\r\nH=" + QByteArray::number(level) + "\r\n";
        // Remedy counts: mostly a few, sometimes hundreds; the total comes out right.
        const int left = rubrics - written;
        // The mean is recomputed from what remains, e.g. 2,500,000 entries over 250,000 rubrics
        // gives 10 at the start; when earlier rubrics overshoot, the mean drops and later rubrics
        // take fewer.
        const int mean = int(entriesLeft / std::max(1, left));
        int n = 0;
        // Section headers get no remedies.
        if (!caption.startsWith("<B>")) {
            const quint32 r = rng.bounded(100);
            // With a mean of 10, 70 in 100 rubrics get 1 to 10 remedies, 27 get 10 to 29 and 3 get
            // 80 to 279.
            n = r < 70 ? int(rng.bounded(std::max(1, mean))) + 1 : r < 97 ? mean + int(rng.bounded(std::max(1, mean * 2)))
                                                                              : mean * 8 + int(rng.bounded(200));
            // The count never exceeds the entries left or the 1500-name pool.
            n = int(std::min<qint64>({n, entriesLeft, qint64(remedies.size())}));
        }
        // The last rubric takes whatever entries remain, still capped at the pool size.
        if (written == rubrics - 1)
            n = int(std::min<qint64>(entriesLeft, remedies.size()));
        if (n > 0) {
            QByteArray p = "P=", g = "I=";
            const int start = int(rng.bounded(remedies.size()));
            for (int i = 0; i < n; ++i) {
                // Stepping by 7 through 1500 names, which shares no factor with 7, reaches n
                // distinct names for any n up to 1500, so no name repeats within a rubric.
                const QByteArray &name = remedies[(start + i * 7) % remedies.size()];
                // Out of 100, 3 remedies are grade 4 written in capitals, 12 grade 3 in bold, 25
                // grade 2 in italics and 60 grade 1; the I= line holds one grade digit per remedy
                // in the same order as the P= list.
                const quint32 grade = rng.bounded(100);
                if (i)
                    p += ", ";
                if (grade < 3) {
                    p += name.toUpper() + '.';
                    g += '4';
                } else if (grade < 15) {
                    p += "<B>" + capital(name) + '.';
                    g += '3';
                } else if (grade < 40) {
                    p += "<I>" + capital(name) + '.';
                    g += '2';
                } else {
                    p += capital(name) + '.';
                    g += '1';
                }
                // About one remedy in 60 gets a remark of one or two words in parentheses.
                if (rng.bounded(60) == 0)
                    p += " (" + phrase(1, 2) + ')';
            }
            out += p + "\r\n" + g + "\r\n";
            entriesLeft -= n;
        }
        // The source line gives the volume as page / 800 + 1 and then the page, e.g. page 1700
        // lies in volume 3.
        out += "B=" + Cp1251::encode(QStringLiteral("Орвел, Т.")) + QByteArray::number(page / 800 + 1)
            + Cp1251::encode(QStringLiteral(", стр.")) + QByteArray::number(page) + "\r\n";
        ++written;
    }
    return out;
}

// ------------------------------------------------------------------- Kent

// Kent's chapters as bold level-0 section headers; rubric levels 0 and 1 as
// they are; deeper levels as level-2 entries indented by dashes.
QByteArray convertKent(const QString &dir)
{
    // An empty text comes back when chapters.tsv cannot be opened; main calls this only after
    // checking that the file exists.
    QFile chapters(dir + QStringLiteral("/chapters.tsv"));
    if (!chapters.open(QIODevice::ReadOnly))
        return {};
    QByteArray out;
    QTextStream list(&chapters);
    // Skips the header row of the chapter list.
    list.readLine();
    while (!list.atEnd()) {
        // A chapter row needs at least four tab-separated columns: the name in the second, the
        // chapter file in the third and its page in the fourth; shorter rows and files that will
        // not open are skipped.
        const QStringList c = list.readLine().split(u'\t');
        if (c.size() < 4)
            continue;
        QFile f(dir + u'/' + c[2]);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        out += "###\r\nC=<B>" + Cp1251::encode(c[1]) + "\r\nH=0\r\nB=Kent, " + Cp1251::encode(QStringLiteral("стр."))
            + c[3].toLatin1() + "\r\n";
        QTextStream in(&f);
        // Skips the header row of the chapter file.
        in.readLine();
        while (!in.atEnd()) {
            const QStringList r = in.readLine().split(u'\t');
            // A rubric row needs seven columns: page in the second, level in the third, the " >
            // "-joined path in the fourth, a remark in the fifth and the remedies in the seventh.
            if (r.size() < 7)
                continue;
            const int kentLevel = r[2].toInt();
            // Only the last segment of the path, after the final " > ", is kept as the caption.
            const QString caption = r[3].section(QStringLiteral(" > "), -1);
            const int level = std::min(kentLevel, 2);
            QByteArray cap = Cp1251::encode(caption);
            // Levels above 2 stay at level 2 and get one dash per extra level, at most 8, e.g.
            // level 4 becomes level 2 with "-- " in front.
            if (kentLevel > 2)
                cap = QByteArray(std::min(kentLevel - 2, 8), '-') + ' ' + cap;
            out += "###\r\nC=" + cap + "\r\nH=" + QByteArray::number(level) + "\r\n";
            if (!r[6].isEmpty()) {
                QByteArray p = "P=", g = "I=";
                // Remedies come as comma-separated name:grade pairs; grade 3 or more is written
                // bold, 2 italic and anything else plain, and the digit is clamped to 0..9, so a
                // missing grade reads as 0 and every remedy gets exactly one digit.
                const QStringList rems = r[6].split(u',');
                for (int i = 0; i < rems.size(); ++i) {
                    const QString name = rems[i].section(u':', 0, 0);
                    const int grade = rems[i].section(u':', 1, 1).toInt();
                    if (i)
                        p += ", ";
                    // toLatin1 keeps remedy names one byte per character, which holds only for
                    // Latin names.
                    p += (grade >= 3 ? "<B>" : grade == 2 ? "<I>" : "") + name.toLatin1();
                    g += char('0' + std::clamp(grade, 0, 9));
                }
                out += p + "\r\n" + g + "\r\n";
            }
            // A non-empty remark becomes an L= line.
            if (!r[4].isEmpty())
                out += "L=" + Cp1251::encode(r[4]) + "\r\n";
            out += "B=Kent, " + Cp1251::encode(QStringLiteral("стр.")) + r[1].toLatin1() + "\r\n";
        }
    }
    return out;
}

// ------------------------------------------------------------------ figures

template<typename F>
double bestMs(int runs, F &&f)
{
    // Returns the fastest run, the one least disturbed by other work; with no runs it returns
    // 1e300.
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

// Processor time of the process (user and system), for a machine that is busy
// with other work: wall-clock figures then mostly measure the waiting.
double cpuMs()
{
    timespec ts{};
    // The process CPU clock counts user and system time of every thread in the process, converted
    // here to milliseconds.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

template<typename F>
double bestCpuMs(int runs, F &&f)
{
    // Like bestMs but on processor time: the smallest CPU difference over the runs.
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const double start = cpuMs();
        f();
        best = std::min(best, cpuMs() - start);
    }
    return best;
}

template<typename F>
double medianMs(int runs, F &&f)
{
    // Sorts the run times and takes the element at size / 2, the upper middle for an even count;
    // it needs at least one run.
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The word search: the index built at load (time and memory against the
// bytes of the rubric captions it covers) and queries over all rubrics.
// Goals: at most 2.5 index bytes per caption byte, a query in at most 20 ms.
void measureWords(TRepertoryPage &page, const QStringList &queries)
{
    const TRepertory &rep = page.Repertory;
    qint64 captionBytes = 0;
    // Caption bytes over every record are the denominator of both memory ratios.
    for (int i = 0; i < rep.RecordCount(); ++i)
        captionBytes += rep.Record(i)->raw(TSymptom::FieldCaption).size();
    size_t heap = 0;
    const double buildMs = bestMs(3, [&] {
        // Clearing and trimming before each build lets the heap difference count the index alone;
        // heap keeps the figure from the last of the three builds.
        page.Words.Clear();
        malloc_trim(0);
        const size_t before = heapInUse();
        page.Words.Build(rep);
        heap = heapInUse() - before;
    });
    print("word index build ms", buildMs);
    print("word index build cpu ms", bestCpuMs(3, [&] { page.Words.Build(rep); }));
    print("word index words", double(page.Words.VocabularySize()), 0);
    // Two memory ratios: the heap growth measured around Build and the index's own MemoryUsed
    // count.
    print("word index bytes per caption byte", double(heap) / double(captionBytes));
    print("word index bytes per caption byte (own count)", double(page.Words.MemoryUsed()) / double(captionBytes));
    double slowest = 0, slowestCpu = 0;
    for (const QString &q : queries) {
        const TWordQuery query(q);
        size_t found = 0;
        // Each query is timed as a median of 11 wall-clock runs and a best of 11 CPU runs; found
        // keeps the hit count of the last call.
        const double ms = medianMs(11, [&] { found = page.SearchWords(query).size(); });
        slowest = std::max(slowest, ms);
        const double cpu = bestCpuMs(11, [&] { found = page.SearchWords(query).size(); });
        slowestCpu = std::max(slowestCpu, cpu);
        std::printf("word search ms (%s): %.3f\n", q.toUtf8().constData(), ms);
        std::printf("word search cpu ms (%s): %.3f\n", q.toUtf8().constData(), cpu);
        std::printf("word search found (%s): %zu\n", q.toUtf8().constData(), found);
    }
    print("word search ms, slowest query", slowest, 3);
    // The slowest query is the one held against the 20 ms goal.
    print("word search slowest / 20 ms goal", slowest / 20.0, 3);
    print("word search cpu ms, slowest query", slowestCpu, 3);
}

// The name search as it was: every caption lowered and stripped at search time.
QList<TSymptom *> plainNameSearch(const TRepertory &rep, const QString &text, bool anywhere)
{
    QList<TSymptom *> found;
    // Fewer than three characters returns an empty list.
    if (text.size() < 3)
        return found;
    const auto &lower = RubricText::LowerTable();
    // The needle is encoded and lowered with the same table as the captions, so the match ignores
    // case byte for byte.
    std::string needle = RubricText::Encode(text).toStdString();
    for (char &c : needle)
        c = static_cast<char>(lower[static_cast<unsigned char>(c)]);
    std::string hay;
    auto visit = [&](auto &&self, TSymptom *s) -> void {
        const QByteArrayView caption = s->raw(TSymptom::FieldCaption);
        hay.clear();
        for (qsizetype i = 0; i < caption.size();) {
            // A tag recognised by StartsWithTag is skipped as three bytes, e.g. "<B>" in front of
            // a bold caption, so tags never take part in a match.
            if (caption[i] == '<' && RubricText::StartsWithTag(caption.sliced(i))) {
                i += 3;
                continue;
            }
            hay.push_back(static_cast<char>(lower[static_cast<unsigned char>(caption[i])]));
            ++i;
        }
        // With anywhere the needle may sit at any position; otherwise the caption must start with
        // it.
        if (anywhere ? hay.find(needle) != std::string::npos : hay.compare(0, needle.size(), needle) == 0)
            found.append(s);
        // Children are visited right after their parent, top rubric by top rubric, so results come
        // in tree pre-order; the equality test in measure depends on that order as well as on the
        // members.
        for (int i = 0; i < s->ChildCount(); ++i)
            self(self, s->Child(i));
    };
    for (int n = 0; n < rep.TopCount(); ++n)
        visit(visit, rep.Top(n));
    return found;
}

// The page's table under "Сумма" with nothing set, against the plain rule:
// per remedy, the rubrics that name it and the sum of its highest grade in each.
bool plainSumsMatch(TRepertoryPage &page)
{
    // Leaves the page sorted by sum with its table recomputed.
    page.Sort = TSortOrder::BySumm;
    page.Repertorize();
    std::map<QString, std::pair<int, int>> expect;
    for (int r = 0; r < page.ChosenCount(); ++r) {
        // Only rubrics the page counts take part.
        if (!page.IsCounted(r))
            continue;
        const TSymptom *s = page.ChosenSymptoms()[size_t(r)].Symptom;
        const QStringList names = s->RemedyNames();
        const auto entries = s->RemedyEntries();
        std::map<QString, int> best;
        // A remedy named twice in one rubric counts once there, at its highest grade: grades 1 and
        // 3 give a count of 1 and a sum of 3.
        for (qsizetype k = 0; k < names.size(); ++k)
            best[names[k]] = std::max(best[names[k]], TSymptom::EntryGrade(entries[size_t(k)]));
        for (const auto &[name, g] : best) {
            expect[name].first += 1;
            expect[name].second += g;
        }
    }
    const TResultTable &t = page.Results();
    // The table must have exactly one row per expected remedy.
    if (size_t(t.RowCount()) != expect.size())
        return false;
    for (int r = 0; r < t.RowCount(); ++r) {
        const auto &row = t.RowAt(r);
        const auto it = expect.find(row.Name);
        // Each row must match its expected count and sum, and under this method its score must
        // equal its sum.
        if (it == expect.end() || it->second != std::make_pair(row.Cnt, row.Summ) || row.Score != row.Summ)
            return false;
        // Rows must not rise in (count, sum) compared lexicographically, so among equal counts the
        // larger sum comes first.
        if (r > 0 && std::make_pair(t.RowAt(r - 1).Cnt, t.RowAt(r - 1).Summ) < std::make_pair(row.Cnt, row.Summ))
            return false;
    }
    return true;
}

void measure(const char *label, const QByteArray &text, const QString &dir, const QString &inside,
             const QString &begins, const QStringList &wordQueries)
{
    std::printf("[%s]\n", label);
    // The data folder as rubrica sees it: the scrambled repertory only.
    const QString data = dir + QStringLiteral("/data");
    QDir().mkpath(data);
    const QString dat = data + QStringLiteral("/rubrica.dat");
    {
        // The file is written scrambled, as rubrica expects it; a failed or short write ends the
        // figures for this repertory.
        QByteArray scrambled = text;
        ScrambleBytes(scrambled, true);
        QFile f(dat);
        if (!f.open(QIODevice::WriteOnly) || f.write(scrambled) != scrambled.size()) {
            std::printf("error: cannot write %s\n", qPrintable(dat));
            return;
        }
    }

    print("text bytes", double(text.size()), 0);
    // Reading the whole file alone, best of five, for the load / read ratio.
    const double readMs = bestMs(5, [&] {
        QFile f(dat);
        f.open(QIODevice::ReadOnly);
        const QByteArray all = f.readAll();
        if (all.size() != text.size())
            std::printf("error: short read\n");
    });
    // The baseline: what any load must do before parsing.
    QByteArray plain;
    const double baselineMs = bestMs(5, [&] {
        if (!UnscrambleToMemory(dat, plain) || plain.size() != text.size())
            std::printf("error: cannot unscramble\n");
    });
    const double baselineCpuMs = bestCpuMs(5, [&] { UnscrambleToMemory(dat, plain); });
    {
        // The parse alone, on a text already in memory (its own copy, as the
        // parse makes the text its store).
        TRepertory rep;
        double parseMs = 1e300;
        for (int i = 0; i < 3; ++i) {
            QByteArray copy(plain.constData(), plain.size());
            QElapsedTimer t;
            t.start();
            rep.Load(std::move(copy));
            parseMs = std::min(parseMs, double(t.nsecsElapsed()) / 1e6);
        }
        print("parse ms", parseMs);
    }
    // Releasing the unscrambled text before the load runs keeps it out of the heap figures.
    plain = QByteArray();

    auto page = std::make_unique<TRepertoryPage>();
    // The page finds the scrambled file in the data folder written above.
    page->Setup(data, 0);
    double loadMs = 1e300;
    size_t memory = 0;
    for (int i = 0; i < 5; ++i) {
        // Each run starts from an empty repertory with freed memory handed back, so memory holds
        // what the last load kept.
        page->Repertory.Clear();
        malloc_trim(0);
        const size_t before = heapInUse();
        QElapsedTimer t;
        t.start();
        if (!page->LoadInstalled())
            std::printf("error: not installed\n");
        loadMs = std::min(loadMs, double(t.nsecsElapsed()) / 1e6);
        memory = heapInUse() - before;
    }
    print("read ms", readMs);
    print("read + unscramble ms", baselineMs);
    const double loadCpuMs = bestCpuMs(5, [&] { page->LoadInstalled(); });
    print("full load ms", loadMs);
    // The ratio held against the goal of at most 3.
    print("load / (read + unscramble)", loadMs / baselineMs);
    print("read + unscramble cpu ms", baselineCpuMs);
    print("full load cpu ms", loadCpuMs);
    print("load / (read + unscramble), cpu", loadCpuMs / baselineCpuMs);
    print("load / read", loadMs / readMs);
    print("rubrics", double(page->Repertory.RecordCount()), 0);
    print("tree bytes per text byte", double(memory) / double(text.size()));
    print("tree bytes per text byte (own count)", double(page->Repertory.MemoryUsed()) / double(text.size()));

    // 50 rubrics with remedies spread over the whole repertory.
    QStringList ids;
    const int records = page->Repertory.RecordCount();
    // The stride is a sixtieth of the records, e.g. 4166 for 250,000; each pick moves forward to
    // the next rubric with remedies and an id already taken is skipped, so fewer than 50 may
    // result.
    for (int i = 0; ids.size() < 50 && i < records; i += records / 60) {
        int k = i;
        while (k < records && !page->Repertory.Record(k)->HasRemedies())
            ++k;
        if (k < records && !ids.contains(page->Repertory.Record(k)->Id()))
            ids << page->Repertory.Record(k)->Id();
    }
    page->SetChosenSymptoms(ids);  // builds the remedy names of the chosen rubrics
    print("chosen rubrics", double(page->ChosenCount()), 0);
    print("result remedies", double(page->Results().RowCount()), 0);
    page->Sort = TSortOrder::ByDegree;
    // Each recompute figure is the median of 21 runs with one sort order or filter.
    print("recompute ms (by degree)", medianMs(21, [&] { page->Repertorize(); }), 3);
    page->Sort = TSortOrder::ByName;
    print("recompute ms (by name)", medianMs(21, [&] { page->Repertorize(); }), 3);
    page->Sort = TSortOrder::BySumm;
    page->FilterFull = true;
    print("recompute ms (by sum, full matches)", medianMs(21, [&] { page->Repertorize(); }), 3);

    // Weights, two rubrics marked "Э" and "Малые рубрики". N (the remedies of
    // the repertory) is counted once per load, timed apart.
    page->FilterFull = false;
    const double distinctMs = bestMs(1, [&] { page->RepertoryRemedyCount(); });
    print("remedies of the repertory (N), counted once per load ms", distinctMs, 3);
    // plainSumsMatch also switches to the sum order and recomputes, so the next figure times that
    // order with no filter.
    const bool sumIsPlain = plainSumsMatch(*page);
    print("sum method equals the plain sums (1 yes)", sumIsPlain ? 1 : 0, 0);
    const double plainRecomputeMs = medianMs(21, [&] { page->Repertorize(); });
    // Weights cycle 1, 2, 3, 4, 1 and so on over the chosen rubrics.
    for (int r = 0; r < page->ChosenCount(); ++r)
        page->SetWeight(r, 1 + r % 4);
    // The two largest rubrics eliminate, so that some remedies stay.
    std::vector<int> bySize(size_t(page->ChosenCount()));
    std::iota(bySize.begin(), bySize.end(), 0);
    // Orders the chosen rubric indices by Size, largest first; the first two are set to eliminate.
    std::sort(bySize.begin(), bySize.end(), [&](int a, int b) {
        return page->ChosenSymptoms()[size_t(a)].Size > page->ChosenSymptoms()[size_t(b)].Size;
    });
    for (size_t k = 0; k < 2 && k < bySize.size(); ++k)
        page->SetEliminate(bySize[k], true);
    page->Method = TScoreMethod::SmallRubrics;
    const double weightedMs = medianMs(21, [&] { page->Repertorize(); });
    print("recompute ms (weights, 2 eliminations, small rubrics)", weightedMs, 3);
    print("recompute (weights, 2 eliminations, small rubrics) / 1 ms goal", weightedMs, 3);
    print("recompute weighted / plain by sum", weightedMs / plainRecomputeMs, 3);
    print("result remedies (weights, 2 eliminations)", double(page->Results().RowCount()), 0);
    // The eliminations are lifted again to time the weights alone.
    for (size_t k = 0; k < 2 && k < bySize.size(); ++k)
        page->SetEliminate(bySize[k], false);
    print("recompute ms (weights, small rubrics, no elimination)", medianMs(21, [&] { page->Repertorize(); }), 3);
    page->Method = TScoreMethod::Sum;
    page->SetChosenSymptoms(ids);

    // The name search: the old caption-by-caption scan beside the one over
    // the lower-cased captions kept per load, with the same results.
    int found = 0;
    const QString &word = inside;
    // The byte count before the first search, so the difference is the lowered text that search
    // builds.
    const size_t before = page->Repertory.NameSearchBytes();
    const double firstSearchMs = bestMs(1, [&] { page->Repertory.FindByName(word, true); });
    print("name search text built at the first search ms", firstSearchMs, 3);
    print("name search text bytes per text byte", double(page->Repertory.NameSearchBytes() - before) / double(text.size()), 3);
    qint64 captionBytes = 0;
    for (int i = 0; i < records; ++i)
        captionBytes += page->Repertory.Record(i)->raw(TSymptom::FieldCaption).size();
    print("name search bytes per caption byte (goal at most 1.5)",
          double(page->Repertory.NameSearchBytes() - before) / double(captionBytes), 3);
    print("tree + name search bytes per text byte",
          double(memory + page->Repertory.NameSearchBytes()) / double(text.size()), 3);
    const double scanMs = medianMs(5, [&] { found = int(plainNameSearch(page->Repertory, word, true).size()); });
    print("name search ms, caption by caption (before)", scanMs);
    // Both modes are compared, contains on one word and begins on the other; QList equality needs
    // the same rubrics in the same order.
    const bool same = plainNameSearch(page->Repertory, word, true) == page->Repertory.FindByName(word, true)
        && plainNameSearch(page->Repertory, begins, false) == page->Repertory.FindByName(begins, false);
    print("name search same results as caption by caption (1 yes)", same ? 1 : 0, 0);
    print("name search ms (contains)", medianMs(5, [&] { found = int(page->Repertory.FindByName(word, true).size()); }));
    const double scanCpuMs = bestCpuMs(5, [&] { plainNameSearch(page->Repertory, word, true); });
    const double searchCpuMs = bestCpuMs(5, [&] { page->Repertory.FindByName(word, true); });
    print("name search cpu ms, caption by caption (before)", scanCpuMs);
    print("name search cpu ms (contains)", searchCpuMs, 3);
    print("name search (contains) / caption by caption, cpu", searchCpuMs / scanCpuMs, 3);
    // CPU time: on a shared machine the wall clock measures the neighbours.
    print("name search (contains) cpu / 5 ms goal", searchCpuMs / 5.0, 3);

    // found holds the count from the last median run of the contains search.
    print("name search found", double(found), 0);
    print("name search ms (begins)", medianMs(5, [&] { found = int(page->Repertory.FindByName(begins, false).size()); }));
    print("name search found (begins)", double(found), 0);
    // What the search dialog shows: the full name of every rubric found.
    print("name search with full names ms", medianMs(3, [&] {
              // Builds the full name of each rubric found, the cost the dialog adds on top of the
              // search.
              for (const TSymptom *s : page->Repertory.FindByName(word, true))
                  (void)page->Repertory.SymptomFullName(s->Id(), true, false);
          }));

    // Remedy names are built for every rubric before the entries and distinct names are counted.
    page->Repertory.BuildAllRemedyNames();
    qint64 entries = 0;
    for (int i = 0; i < records; ++i)
        entries += qint64(page->Repertory.Record(i)->RemedyEntries().size());
    print("remedy entries", double(entries), 0);
    print("distinct remedies", double(page->Repertory.RemedyNameCount()), 0);

    // The word index is measured last, on the page already loaded.
    measureWords(*page, wordQueries);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The temporary folder and everything written into it is removed when tmp goes out of scope at
    // the end of main.
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        std::printf("error: no temporary folder\n");
        return 1;
    }
    {
        // The block scope frees the generated text before Kent's Repertory is measured.
        const QByteArray text = generateRepertory(250000, 2500000);
        QDir().mkpath(tmp.filePath(QStringLiteral("gen")));
        // The arguments: a word to find inside captions, a prefix, and word-index queries with one
        // word, two words, an exclusion, quoted phrases with an excluded phrase, a single letter,
        // a section term with a number and a query that finds nothing.
        measure("generated 250000 rubrics", text, tmp.filePath(QStringLiteral("gen")), QStringLiteral("распростран"),
                QStringLiteral("боль"),
                {QStringLiteral("боль"), QStringLiteral("боль утром"), QStringLiteral("давящ затыл -ночью"),
                 QStringLiteral("\"боль в\" -\"во время\""), QStringLiteral("п"), QStringLiteral("раздел 7 жгуч"),
                 QStringLiteral("нет такого")});
    }
    // SUITE_CORPUS_DIR comes from the build; Kent's Repertory is measured only when its chapter
    // list exists.
    const QString kent = QStringLiteral(SUITE_CORPUS_DIR "/kent");
    if (QFile::exists(kent + QStringLiteral("/chapters.tsv"))) {
        const QByteArray text = convertKent(kent);
        QDir().mkpath(tmp.filePath(QStringLiteral("kent")));
        measure("Kent's Repertory", text, tmp.filePath(QStringLiteral("kent")), QStringLiteral("morning"),
                QStringLiteral("pain"),
                {QStringLiteral("pain"), QStringLiteral("fear dark"), QStringLiteral("head pain -morning"),
                 QStringLiteral("\"pain in\" -night"), QStringLiteral("s")});
    } else {
        printText("Kent's Repertory", QStringLiteral("skipped (no corpus)"));
    }
    return 0;
}
