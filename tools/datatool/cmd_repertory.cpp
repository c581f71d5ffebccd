// Commands of the repertory: the demo repertories, their statistics and a
// repertorization from the command line.
#include "datatool.h"

#include "repertory/model/casefile.h"
#include "repertory/model/chartexport.h"
#include "repertory/model/remedychart.h"
#include "repertory/model/repertoryset.h"
#include "repertory/model/rubrictext.h"
#include "repertory/model/wordquery.h"

#include "common/model/cp1251.h"
#include "common/model/globalvar.h"
#include "common/model/markup.h"
#include "common/model/safewrite.h"
#include "common/model/scramblefile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

struct DemoRemedy
{
    QString bookName;  // "?" when no book has an article on it
    QString classes;
};

// Reads the whole file as UTF-8 and splits it on LF, so a trailing newline leaves one empty last
// line, which the callers skip as blank. On a failed open only *error is set and *lines is left as
// it was.
bool readUtf8Lines(const QString &path, QStringList *lines, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read \"") + path + u'"';
        return false;
    }
    *lines = QString::fromUtf8(f.readAll()).split(u'\n');
    // Dropping a trailing CR makes CRLF and LF sources give the same lines.
    for (QString &l : *lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    return true;
}

// Every line, the last one included, is encoded to CP1251 and ended with CRLF, and the whole
// buffer goes to WriteFileAtomic in one call. An empty list gives an empty file.
bool writeCp1251(const QString &path, const QStringList &lines, QString *error)
{
    QByteArray bytes;
    for (const QString &l : lines)
        bytes += Cp1251::encode(l) + "\r\n";
    if (!WriteFileAtomic(path, bytes)) {
        *error = QStringLiteral("cannot write \"") + path + u'"';
        return false;
    }
    return true;
}

// remedies.txt: "abbrev | book name | classes".
bool readDemoRemedies(const QString &path, QMap<QString, DemoRemedy> *out, QString *error)
{
    QStringList lines;
    if (!readUtf8Lines(path, &lines, error))
        return false;
    // The error uses i + 1 so that it names the 1-based line of the file. Blank lines and lines
    // starting with '#' are skipped without counting as errors.
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // There must be exactly three '|' fields, so a book name or class text that holds a '|'
        // makes the whole file fail.
        const QStringList parts = line.split(u'|');
        if (parts.size() != 3) {
            *error = path + QStringLiteral(":") + QString::number(i + 1) + QStringLiteral(": expected three fields");
            return false;
        }
        // Keys and values are trimmed. A later row with the same abbreviation replaces the earlier
        // one, and *out is not cleared first.
        out->insert(parts[0].trimmed(), DemoRemedy{parts[1].trimmed(), parts[2].trimmed()});
    }
    return true;
}

// Compiles a readable demo source into the repertory text:
//   <level> [! | !R] <caption> [:: <remedies>] [{page}]
// with "@book <reference>" lines giving the book of the rubrics that follow.
// The grades are derived from the notation of the remedies. The normalised
// names used are added to *names.
bool compileDemoRepertory(const QString &path, QStringList *text, QSet<QString> *names, QString *error)
{
    QStringList lines;
    if (!readUtf8Lines(path, &lines, error))
        return false;
    // Matches a level digit 0, 1 or 2, an optional "!" or "!R" flag followed by whitespace, and
    // the rest of the line. For example, "1 !R Head :: Acon. {12}" gives level "1", flags "!R" and
    // rest "Head :: Acon. {12}".
    static const QRegularExpression rubric(QStringLiteral("^([012])\\s+(?:(!R?)\\s+)?(.*)$"));
    // Only a page mark at the very end of the line counts. Any spaces before it are taken with it
    // when it is cut off.
    static const QRegularExpression pageMark(QStringLiteral("\\s*\\{(\\d+)\\}\\s*$"));
    QString book;
    // Both book and page carry over from line to line. A rubric with no "{n}" reuses the last page
    // seen, and the book stays until the next "@book" line. Rubrics before the first page mark get
    // no B= line.
    int page = 0;
    text->clear();
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QString where = path + u':' + QString::number(i + 1) + QStringLiteral(": ");
        if (line.startsWith(QLatin1String("@book "))) {
            book = line.mid(6).trimmed();
            continue;
        }
        const auto m = rubric.match(line);
        if (!m.hasMatch()) {
            *error = where + QStringLiteral("not a rubric line");
            return false;
        }
        QString rest = m.captured(3);
        const auto p = pageMark.match(rest);
        if (p.hasMatch()) {
            page = p.captured(1).toInt();
            // The page mark is cut off before the " :: " split, so it never ends up inside the
            // remedies text.
            rest = rest.left(p.capturedStart());
        }
        // Only the first " :: " splits the line, and the +4 skips that separator. Without one, the
        // whole rest is the caption and the rubric has no remedies.
        const qsizetype sep = rest.indexOf(QLatin1String(" :: "));
        const QString caption = (sep < 0 ? rest : rest.left(sep)).trimmed();
        const QString remedies = sep < 0 ? QString() : rest.mid(sep + 4).trimmed();
        const QString flags = m.captured(2);
        *text << QStringLiteral("###") << QStringLiteral("C=") + caption << QStringLiteral("H=") + m.captured(1);
        // Both "!" and "!R" add S, and only "!R" also adds R=1.
        if (!flags.isEmpty())
            *text << QStringLiteral("S");
        if (flags == QLatin1String("!R"))
            *text << QStringLiteral("R=1");
        if (!remedies.isEmpty()) {
            const QByteArray encoded = Cp1251::encode(remedies);
            *text << QStringLiteral("P=") + remedies
                  << QStringLiteral("I=") + QString::fromLatin1(RubricText::DeriveGrades(encoded));
            std::vector<std::string> found;
            // The normalised names fill *names, which buildDemoRepertories later checks against
            // remedies.txt. A name that normalises to nothing fails the compile with its line
            // number.
            RubricText::NormalizeRemedyNames(encoded, &found);
            for (const auto &n : found) {
                if (n.empty()) {
                    *error = where + QStringLiteral("empty remedy");
                    return false;
                }
                names->insert(Cp1251::decode(QByteArray::fromStdString(n)));
            }
        }
        // Flagged rubrics never get a book reference. For example, after "@book Orvel" the line "0
        // Head {12}" adds "B=Orvel, стр.12".
        if (flags.isEmpty() && page > 0)
            *text << QStringLiteral("B=") + book + QStringLiteral(", стр.") + QString::number(page);
    }
    return true;
}

// Scrambled in memory: the plain text never lands on disk.
bool writeScrambled(const QStringList &text, const QString &target, QString *error)
{
    // The text is encoded the same way writeCp1251 encodes it, then handed to WriteScrambled. Its
    // reason text is appended to the error.
    QByteArray bytes;
    for (const QString &l : text)
        bytes += Cp1251::encode(l) + "\r\n";
    QString reason;
    if (!WriteScrambled(target, bytes, &reason)) {
        *error = QStringLiteral("cannot write \"") + target + QStringLiteral("\": ") + reason;
        return false;
    }
    return true;
}

// Reads remedies.txt once, then for each repertory compiles the source and writes the scrambled
// text, the list of names used and the name-to-book rules. The class list and font.ini are written
// last. Files already written stay in place if a later step fails.
bool buildDemoRepertories(const QString &demoDir, const QString &outDir, QString *error)
{
    const QString src = demoDir + QStringLiteral("/repertory/");
    QMap<QString, DemoRemedy> remedies;
    if (!readDemoRemedies(src + QStringLiteral("remedies.txt"), &remedies, error))
        return false;

    struct Page
    {
        // Each entry names a source in demo/repertory and the three files made from it in outDir.
        const char *source, *scrambled, *list, *correspondences;
    };
    static const Page pages[] = {
        {"orvel.txt", "rubrica.dat", "preparations.ini", "preparations_cor.ini"},
        {"tamsk.txt", "rubrica_t.dat", "preparations_t.ini", "preparations_cor_t.ini"},
    };
    for (const Page &p : pages) {
        QStringList text;
        QSet<QString> names;
        if (!compileDemoRepertory(src + QString::fromLatin1(p.source), &text, &names, error))
            return false;
        // The names are sorted because a QSet's order is arbitrary, so both written lists come out
        // in a stable order.
        QStringList sorted(names.begin(), names.end());
        std::sort(sorted.begin(), sorted.end());
        QStringList rules;
        for (const QString &n : std::as_const(sorted)) {
            // Each name used must appear in remedies.txt under exactly its normalised form,
            // otherwise the whole build stops.
            const auto it = remedies.constFind(n);
            if (it == remedies.constEnd()) {
                *error = QString::fromLatin1(p.source) + QStringLiteral(": remedy \"") + n
                    + QStringLiteral("\" is missing from remedies.txt");
                return false;
            }
            // The rule key is the name in upper case. Its value is the book name, which is "?" for
            // a remedy no book has an article on.
            rules << n.toUpper() + u'=' + it->bookName;
        }
        // The || chain stops at the first failed write, so the later files of this repertory are
        // not written.
        if (!writeScrambled(text, outDir + u'/' + QString::fromLatin1(p.scrambled), error)
            || !writeCp1251(outDir + u'/' + QString::fromLatin1(p.list), sorted, error)
            || !writeCp1251(outDir + u'/' + QString::fromLatin1(p.correspondences), rules, error))
            return false;
    }
    // The class list covers every row of remedies.txt, used or not, in the QMap's key order.
    QStringList classes;
    for (auto it = remedies.constBegin(); it != remedies.constEnd(); ++it)
        classes << it.key() + u'=' + it->classes;
    return writeCp1251(outDir + QStringLiteral("/preparations_class.ini"), classes, error)
        && writeCp1251(outDir + QStringLiteral("/font.ini"),
                       {QStringLiteral("[RUBRICA]"), QStringLiteral("NAME=Verdana"), QStringLiteral("SIZE=9")},
                       error);
}

// The page's title is its SourceMarker with the markup stripped.
QString pageTitle(const TRepertoryPage &page)
{
    return StripMarkup(page.SourceMarker);
}

int repertoryStats(const QStringList &args)
{
    // Takes exactly one argument, the data folder.
    if (args.size() != 1) {
        PrintErr(QStringLiteral("usage: datatool repertory-stats DATADIR\n"));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    TRepertorySet set;
    set.LoadAll(args[0]);
    // The time covers only LoadAll, not the counting that follows.
    const qint64 ms = timer.elapsed();
    QString out;
    // Every page prints its title, but counts only follow for installed pages.
    for (int i = 0; i < TRepertorySet::PageCount; ++i) {
        const TRepertoryPage &page = set.Page(i);
        out += pageTitle(page) + u'\n';
        if (!page.Installed)
            continue;
        const TRepertory &rep = page.Repertory;
        // level1 counts the children of the top rubrics and level2 their children. Deeper rubrics
        // are not counted.
        qint64 level1 = 0, level2 = 0, entries = 0;
        for (int n = 0; n < rep.TopCount(); ++n) {
            const TSymptom *t = rep.Top(n);
            level1 += t->ChildCount();
            for (int m = 0; m < t->ChildCount(); ++m)
                level2 += t->Child(m)->ChildCount();
        }
        // The remedy entries are summed over every record of the repertory, not by walking the
        // tree.
        for (int r = 0; r < rep.RecordCount(); ++r)
            entries += static_cast<qint64>(rep.Record(r)->RemedyEntries().size());
        out += QStringLiteral("level0: %1\nlevel1: %2\nlevel2: %3\nremedy entries: %4\ndistinct remedies: %5\n")
                   .arg(rep.TopCount())
                   .arg(level1)
                   .arg(level2)
                   .arg(entries)
                   .arg(rep.RemedyNameCount());
    }
    out += QStringLiteral("load ms: ") + QString::number(ms) + u'\n';
    PrintOut(out);
    return 0;
}

int repertorize(const QStringList &args)
{
    // The same text is printed for every malformed option, unknown option or wrong number of
    // positional arguments.
    const QString usage = QStringLiteral(
        "usage: datatool repertorize DATADIR CASEFILE [--sort name|summ|degree] [--full] [--class CODE] [--unused ID]... [--weight ID=W]... [--eliminate ID]... [--method sum|small] [--chart OUT.png|OUT.pdf]\n");
    QStringList positional, unused;
    // Weight and mark per prefixed identifier, in the order first named.
    QStringList scoredIds;
    // Maps an identifier to its weight text (empty until --weight names one) and to whether
    // --eliminate marked it.
    QHash<QString, std::pair<QString, bool>> scored;
    QString method;
    QString chartFile;
    // Without options the results are sorted by degree, include every class and are not filtered
    // to full.
    TSortOrder sort = TSortOrder::ByDegree;
    bool full = false;
    QString classItem = TRepertoryPage::AllClasses();
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // An option that needs a value but comes last fails this test, falls to the "--" branch
        // and prints the usage.
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--full")) {
            full = true;
        } else if (a == QLatin1String("--sort") && hasValue) {
            const QString v = args[++i];
            if (v == QLatin1String("name"))
                sort = TSortOrder::ByName;
            else if (v == QLatin1String("summ"))
                sort = TSortOrder::BySumm;
            else if (v == QLatin1String("degree"))
                sort = TSortOrder::ByDegree;
            else {
                PrintErr(usage);
                return 1;
            }
        } else if (a == QLatin1String("--class") && hasValue) {
            classItem = args[++i];
            if (!TRepertoryPage::ClassItems().contains(classItem)) {
                PrintErr(QStringLiteral("datatool: unknown class \"") + classItem + QStringLiteral("\"; one of: ")
                         + TRepertoryPage::ClassItems().join(u' ') + u'\n');
                return 1;
            }
        } else if (a == QLatin1String("--weight") && hasValue) {
            const QString v = args[++i];
            // The last '=' splits the argument, so the identifier may itself hold '='. An eq of 0
            // or less means no '=' or an empty identifier. For example, "A12=3" gives id "A12" and
            // weight "3".
            const qsizetype eq = v.lastIndexOf(u'=');
            if (eq <= 0) {
                PrintErr(usage);
                return 1;
            }
            const QString id = v.left(eq);
            // scoredIds keeps the order in which identifiers were first named. A repeated --weight
            // overwrites the weight only.
            if (!scored.contains(id))
                scoredIds << id;
            scored[id].first = v.mid(eq + 1);
        } else if (a == QLatin1String("--eliminate") && hasValue) {
            const QString id = args[++i];
            if (!scored.contains(id))
                scoredIds << id;
            scored[id].second = true;
        } else if (a == QLatin1String("--method") && hasValue) {
            method = args[++i];
            if (method != QLatin1String("sum") && method != QLatin1String("small")) {
                PrintErr(usage);
                return 1;
            }
        } else if (a == QLatin1String("--unused") && hasValue) {
            unused << args[++i];
        } else if (a == QLatin1String("--chart") && hasValue) {
            chartFile = args[++i];
            if (ChartFormatOf(chartFile) == TChartFormat::Unknown) {
                PrintErr(QStringLiteral("datatool: the chart is written as OUT.png or OUT.pdf\n"));
                return 1;
            }
        } else if (a.startsWith(QLatin1String("--"))) {
            PrintErr(usage);
            return 1;
        } else {
            positional << a;
        }
    }
    // Exactly two positional arguments are needed, DATADIR and CASEFILE, in that order.
    if (positional.size() != 2) {
        PrintErr(usage);
        return 1;
    }
    TRepertorySet set;
    set.LoadAll(positional[0]);
    QStringList ids;
    QString error;
    if (!ReadCaseFile(positional[1], &ids, &error)) {
        // Line breaks written as CR in the error become LF for the console.
        PrintErr(error.replace(u'\r', u'\n') + u'\n');
        return 1;
    }
    set.SetCaseSymptoms(ids);
    // An identifier that FindPrefixedSymptom does not find is skipped without any message.
    for (const QString &id : std::as_const(unused))
        if (TSymptom *s = set.FindPrefixedSymptom(id))
            s->SetUsed(false);
    // The case's own settings (its companion file), then the options over them.
    QStringList scoring;
    if (!ReadCaseScoring(positional[1], &scoring, &error)) {
        PrintErr(error.replace(u'\r', u'\n') + u'\n');
        return 1;
    }
    // --method removes every case entry whose key ends with MethodKey, then adds one entry per
    // page, keyed by that page's IdPrefix.
    if (!method.isEmpty()) {
        scoring.removeIf([](const QString &item) {
            return item.section(u'=', 0, 0).endsWith(TRepertorySet::MethodKey());
        });
        for (int i = 0; i < TRepertorySet::PageCount; ++i)
            scoring << set.Page(i).IdPrefix + TRepertorySet::MethodKey() + u'=' + method;
    }
    for (const QString &id : std::as_const(scoredIds)) {
        // An identifier named on the command line drops any entry from the case file with the same
        // key. It is then added again as "id=weight", with "E" appended when eliminated. For
        // example, --eliminate A12 alone gives "A12=1E".
        scoring.removeIf([&](const QString &item) { return item.section(u'=', 0, 0) == id; });
        const auto &[weight, mark] = scored[id];
        scoring << id + u'=' + (weight.isEmpty() ? QStringLiteral("1") : weight) + (mark ? QStringLiteral("E") : QString());
    }
    // Each entry SetCaseScoring refuses is printed on its own line, and any refusal fails the
    // whole command before any repertorization.
    const QStringList refused = set.SetCaseScoring(scoring);
    if (!refused.isEmpty()) {
        PrintErr(QStringLiteral("datatool: ") + refused.join(QStringLiteral("\ndatatool: ")) + u'\n');
        return 1;
    }
    QString out;
    std::vector<int> charted;
    // Every page gets the same sort, filter and class before Repertorize. Pages with no chosen
    // rubrics are left out of both the output and the charts.
    for (int i = 0; i < TRepertorySet::PageCount; ++i) {
        TRepertoryPage &page = set.Page(i);
        page.Sort = sort;
        page.FilterFull = full;
        page.ClassItem = classItem;
        page.Repertorize();
        if (page.ChosenCount() == 0)
            continue;
        charted.push_back(i);
        out += pageTitle(page) + u'\n';
        const TResultTable &t = page.Results();
        for (int r = 0; r < t.RowCount(); ++r) {
            const auto &row = t.RowAt(r);
            QStringList grades;
            for (int c = 0; c < t.ColumnCount(); ++c)
                grades << QString::number(t.Grade(r, c));
            // One tab-separated line per result row holds the name, Cnt, the score text, the Summ2
            // text and the grades of all columns joined by commas.
            out += row.Name + u'\t' + QString::number(row.Cnt) + u'\t' + t.ScoreText(r) + u'\t'
                + t.Summ2Text(r) + u'\t' + grades.join(u',') + u'\n';
        }
    }
    PrintOut(out);
    // One picture per page with chosen rubrics, named after the page when
    // there are two.
    if (!chartFile.isEmpty()) {
        // Only pages that printed results get a chart. The last argument tells ChartFileForPage
        // whether a per-page name is needed.
        for (int i : charted) {
            TRemedyChart chart;
            chart.Build(set.Page(i));
            const QString path = ChartFileForPage(chartFile, i, charted.size() > 1);
            if (!SaveChart(chart, path, DefaultChartFont(), &error)) {
                PrintErr(error.replace(u'\r', u'\n') + u'\n');
                return 1;
            }
            // Chart messages go to stderr, so stdout holds only the result table.
            PrintErr(QStringLiteral("datatool: chart written to \"") + path + QStringLiteral("\"\n"));
        }
        if (charted.empty())
            PrintErr(QStringLiteral("datatool: no page has chosen rubrics, no chart written\n"));
    }
    return 0;
}

// The word search over both repertories: one line per rubric found, its
// prefixed identifier and its full name without markup.
int searchWords(const QStringList &args)
{
    // The data folder plus at least one query word are needed.
    if (args.size() < 2) {
        PrintErr(QStringLiteral("usage: datatool search-words DATADIR QUERY\n"));
        return 1;
    }
    // A query left unquoted in the shell arrives as several arguments.
    const TWordQuery query(args.mid(1).join(u' '));
    // Query length is checked before anything is loaded.
    if (query.TooLong()) {
        PrintErr(QStringLiteral("datatool: the query has more than %1 words\n").arg(TWordQuery::MaxWords));
        return 1;
    }
    if (!QFileInfo(args[0]).isDir()) {
        PrintErr(QStringLiteral("datatool: no data folder \"") + args[0] + QStringLiteral("\"\n"));
        return 1;
    }
    TRepertorySet set;
    set.LoadAll(args[0]);
    bool any = false;
    // Each page that is not installed is reported, but the command fails only when no page is
    // installed.
    for (int i = 0; i < TRepertorySet::PageCount; ++i) {
        if (set.Page(i).Installed)
            any = true;
        else
            PrintErr(QStringLiteral("datatool: ") + pageTitle(set.Page(i)) + QStringLiteral(" is not installed in \"") +
                     args[0] + QStringLiteral("\"\n"));
    }
    if (!any) {
        PrintErr(QStringLiteral("datatool: no repertory could be loaded from \"") + args[0] + QStringLiteral("\"\n"));
        return 1;
    }
    QString out;
    for (const TRepertorySet::WordHit &hit : set.SearchWords(query)) {
        const TRepertoryPage &page = set.Page(hit.Page);
        const QString id = hit.Symptom->Id();
        QString name = StripMarkup(page.Repertory.SymptomFullName(id, false, false));
        // One line per rubric, whatever a damaged caption holds.
        name.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
        // Each line holds the page's IdPrefix and the rubric identifier, a tab, then the full
        // name.
        out += page.IdPrefix + id + u'\t' + name + u'\n';
    }
    PrintOut(out);
    return 0;
}

} // namespace

// Registers each command with its name, usage text and handler. The demo steps register their own
// builders.
DATATOOL_REGISTER(DatatoolCommand{QStringLiteral("search-words"), QStringLiteral("search-words DATADIR QUERY"),
                                  searchWords})
DATATOOL_REGISTER(DatatoolCommand{QStringLiteral("repertory-stats"), QStringLiteral("repertory-stats DATADIR"),
                                  repertoryStats})
DATATOOL_REGISTER(DatatoolCommand{
    QStringLiteral("repertorize"),
    QStringLiteral("repertorize DATADIR CASEFILE [--sort name|summ|degree] [--full] [--class CODE] [--unused ID]... [--weight ID=W]... [--eliminate ID]... [--method sum|small] [--chart OUT.png|OUT.pdf]"),
    repertorize, true})
DATATOOL_REGISTER(DemoStep{30, QStringLiteral("repertories"), buildDemoRepertories})
