// The case analysis: its demo reference data and the counts of a program
// folder's analysis files.
#include "datatool.h"

#include "analysis/model/analysisdata.h"
#include "analysis/model/fixedsections.h"

#include "common/model/cp1251.h"
#include "common/model/messages.h"
#include "common/model/scramblefile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// The lines of a demo source without comments and empty lines.
bool readSource(const QString &path, QStringList &lines, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read \"") + path + u'"';
        return false;
    }
    // The caller's list is cleared only once the file opens, so on a read failure it keeps its old
    // contents. Each line is trimmed, which also drops the '\r' of CRLF sources and any
    // indentation; empty lines and lines starting with '#' are skipped.
    lines.clear();
    for (const QString &raw : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QString line = raw.trimmed();
        if (!line.isEmpty() && !line.startsWith(u'#'))
            lines << line;
    }
    return true;
}

bool writeScrambled(const QString &outDir, const QString &plainName, const QByteArray &plain, QString *error)
{
    // The file goes to the path that ScrambledPathOf gives for outDir/plainName, and the error
    // names that path rather than the plain name.
    const QString path = ScrambledPathOf(outDir + u'/' + plainName);
    if (!WriteScrambled(path, plain)) {
        *error = QStringLiteral("cannot write \"") + path + u'"';
        return false;
    }
    return true;
}

QByteArray cp1251Lines(const QStringList &lines)
{
    // Every line ends in CRLF, including the last one: {"a", "b"} gives "a\r\nb\r\n", and an empty
    // list gives a single "\r\n". The result is encoded as cp1251.
    return Cp1251::encode(QString(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

// Each source line must start with one of the prefixes below. The prefix is replaced by its code
// and the rest is trimmed, so "remedy: X" becomes "B00X". Lines are appended to out without
// clearing it first, and the first prefix that matches wins.
bool buildMateria(const QString &src, QStringList &out, QString *error)
{
    QStringList lines;
    if (!readSource(src, lines, error))
        return false;
    static const QList<std::pair<QString, QString>> kinds = {
        {QStringLiteral("remedy:"), QStringLiteral("B00")},     {QStringLiteral("heading:"), QStringLiteral("B11")},
        {QStringLiteral("subheading:"), QStringLiteral("I11")}, {QStringLiteral("note:"), QStringLiteral("P21")},
        {QStringLiteral("3:"), QStringLiteral("B01")},          {QStringLiteral("2:"), QStringLiteral("I01")},
        {QStringLiteral("1:"), QStringLiteral("P01")}};
    // Becomes true at the first "remedy:" line and stays true, so every line before the first
    // remedy fails, including the very first line of the file.
    bool remedy = false;
    for (const QString &line : lines) {
        bool known = false;
        for (const auto &[key, code] : kinds) {
            if (!line.startsWith(key))
                continue;
            known = true;
            remedy = remedy || code == QLatin1String("B00");
            if (!remedy) {
                *error = QStringLiteral("materia.txt: \"") + line + QStringLiteral("\" before the first remedy");
                return false;
            }
            out << code + line.mid(key.size()).trimmed();
            break;
        }
        if (!known) {
            *error = QStringLiteral("materia.txt: unknown line \"") + line + u'"';
            return false;
        }
    }
    return true;
}

// Every links line must name a known table before its '=', and every link it yields needs a level
// from "1234", a head of the form "[c]title" with a single character between the brackets, and
// only names of fixed questioning sections in its to- and from-lists.
bool checkLinks(const QStringList &lines, QString *error)
{
    QStringList keys;
    for (int i = 0; i < TQuesLinks::TableCount; ++i)
        keys << TQuesLinks::TableKey(i);
    for (const QString &line : lines) {
        // The text before the first '=' is the table key; a line without '=' is compared as a
        // whole and fails unless it equals a key.
        if (!keys.contains(line.section(u'=', 0, 0))) {
            *error = QStringLiteral("links.txt: unknown table in \"") + line + u'"';
            return false;
        }
        // Each line is loaded into a fresh TQuesLinks, so any error it causes points at that line
        // alone.
        TQuesLinks one;
        one.LoadText(line);
        for (int t = 0; t < TQuesLinks::TableCount; ++t)
            for (const TQuesLink &link : one.Table(t)) {
                // Because ']' must sit at index 2, "[2]Title" passes while "[12]Title" fails.
                if (link.Level().isEmpty() || !QStringLiteral("1234").contains(link.Level())
                    || !link.Head.startsWith(u'[') || link.Head.mid(2, 1) != QLatin1String("]")) {
                    *error = QStringLiteral("links.txt: expected \"[LEVEL]TITLE\" in \"") + line + u'"';
                    return false;
                }
                for (const QString &name : link.ToList() + link.FromList())
                    if (FixedSections::IndexOfName(name) < 0) {
                        *error = QStringLiteral("links.txt: \"") + name + QStringLiteral("\" is no section of the questioning");
                        return false;
                    }
            }
    }
    return true;
}

QByteArray rtfText(const QString &text)
{
    QByteArray out;
    // The text is first encoded as cp1251. Backslash and braces are escaped with a backslash, and
    // every byte of 0x80 or above becomes \'hh in two lowercase hex digits, e.g. byte 0xE0 gives
    // "\'e0". These bytes match the ansicpg1251 header that buildHelp writes.
    for (const char c : Cp1251::encode(text)) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '{' || c == '}')
            out += QByteArray("\\") + c;
        else if (u >= 0x80)
            out += "\\'" + QByteArray::number(u, 16).rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

// "**bold**" and "*italic*" inside a paragraph.
QByteArray inlineRtf(const QString &line)
{
    // The "**" alternative is tried first, so "**b**" becomes bold rather than an italic "*b*"
    // wrapped in stray asterisks. Both patterns are non-greedy, so "a **b** *c*" gives "a {\b b}
    // {\i c}". An unmatched asterisk is left as plain text.
    static const QRegularExpression marks(QStringLiteral("\\*\\*(.+?)\\*\\*|\\*(.+?)\\*"));
    QByteArray out;
    qsizetype from = 0;
    for (auto it = marks.globalMatch(line); it.hasNext();) {
        const auto m = it.next();
        // The plain text between the previous match and this one goes out escaped, without
        // formatting.
        out += rtfText(line.mid(from, m.capturedStart() - from));
        // Group 1 needs at least one character, so an empty group 1 means the italic alternative
        // matched.
        if (m.capturedLength(1) > 0)
            out += "{\\b " + rtfText(m.captured(1)) + "}";
        else
            out += "{\\i " + rtfText(m.captured(2)) + "}";
        from = m.capturedEnd();
    }
    return out + rtfText(line.mid(from));
}

bool buildHelp(const QString &src, QByteArray &rtf, QString *error)
{
    QStringList lines;
    if (!readSource(src, lines, error))
        return false;
    // A topic line starts with a lowercase letter in brackets followed by up to five dots. The
    // level is the match length minus 3, which is the number of dots.
    static const QRegularExpression topic(QStringLiteral("^\\[[a-z]\\.{0,5}\\]"));
    // Declares code page 1251 and a Cyrillic charset (204) for font 0, so the \'hh bytes read as
    // cp1251. The colour table makes colour 1 black and colour 2 the blue used for topic headings.
    rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}"
          "{\\colortbl;\\red0\\green0\\blue0;\\red31\\green73\\blue125;}\n";
    for (const QString &line : lines) {
        const auto m = topic.match(line);
        if (m.hasMatch()) {
            const int level = int(m.capturedLength() - 3);
            // \fs counts half-points: "[a]" gives level 0 and 16 pt, "[a.]" 14 pt, and "[a..]" or
            // deeper 12 pt. The whole line, tag included, is written in bold in colour 2.
            const int size = level == 0 ? 32 : level == 1 ? 28 : 24;
            rtf += "\\pard\\sb200\\sa100\\f0\\fs" + QByteArray::number(size) + "\\b\\cf2 " + rtfText(line)
                   + "\\b0\\cf1\\par\n";
        } else {
            // A body paragraph at 11 pt with a first-line indent of 300 twips, and its inline bold
            // and italic marks turned into RTF.
            rtf += "\\pard\\sa80\\fi300\\f0\\fs22 " + inlineRtf(line) + "\\par\n";
        }
    }
    // Closes the group that was opened by "{\rtf1".
    rtf += "}";
    return true;
}

bool buildDemoAnalysis(const QString &demoDir, const QString &outDir, QString *error)
{
    const QDir src(demoDir + QStringLiteral("/analysis"));
    QStringList materia, lists, functions, links;
    // Sources are read in order and the first failure stops the chain, leaving its message in
    // error. The links are checked only after they have been read.
    if (!buildMateria(src.filePath(QStringLiteral("materia.txt")), materia, error)
        || !readSource(src.filePath(QStringLiteral("lists.txt")), lists, error)
        || !readSource(src.filePath(QStringLiteral("functions.txt")), functions, error)
        || !readSource(src.filePath(QStringLiteral("links.txt")), links, error) || !checkLinks(links, error))
        return false;
    if (functions.size() != TFunctionList::FunctionCount) {
        *error = QStringLiteral("functions.txt: expected %1 functions").arg(TFunctionList::FunctionCount);
        return false;
    }
    // Functions must come in the expected order: the text before the first ':' of line i, trimmed,
    // must equal ExpectedName(i).
    for (int i = 0; i < functions.size(); ++i)
        if (functions[i].section(u':', 0, 0).trimmed() != TFunctionList::ExpectedName(i)) {
            *error = QStringLiteral("functions.txt: function %1 must be \"").arg(i + 1) + TFunctionList::ExpectedName(i)
                     + u'"';
            return false;
        }
    QByteArray helpa, helpc;
    // Both help documents are built before anything is written, so a bad help source leaves outDir
    // untouched. A failed write stops the chain, but files already written stay.
    return buildHelp(src.filePath(QStringLiteral("helpa.txt")), helpa, error)
           && buildHelp(src.filePath(QStringLiteral("helpc.txt")), helpc, error)
           && writeScrambled(outDir, QStringLiteral("analyse1.ini"), cp1251Lines(materia), error)
           && writeScrambled(outDir, QStringLiteral("analyse2.ini"), cp1251Lines(lists), error)
           && writeScrambled(outDir, QStringLiteral("analyse3.ini"), cp1251Lines(functions), error)
           && writeScrambled(outDir, QStringLiteral("analyse_sinc.ini"), cp1251Lines(links), error)
           && writeScrambled(outDir, QStringLiteral("helpa.rtf"), helpa, error)
           && writeScrambled(outDir, QStringLiteral("helpc.rtf"), helpc, error);
}

// Prints the program's message boxes instead of showing them.
class PrintingSink : public MessageSink
{
public:
    MsgButton show(MsgKind, const QString &caption, const QString &text, MsgButtons buttons) override
    {
        // A copy is needed because QString::replace works in place and text is const. Carriage
        // returns become spaces; newlines are kept.
        QString t = text;
        PrintErr(caption + QStringLiteral(": ") + t.replace(u'\r', u' ') + u'\n');
        ++count;
        // Scans single-bit button values from MB_Ok up to MB_Ignore and answers with the lowest
        // one present in buttons; MB_Ok when none of them is set.
        for (int b = MB_Ok; b <= MB_Ignore; b <<= 1)
            if (buttons & b)
                return static_cast<MsgButton>(b);
        return MB_Ok;
    }
    // The number of messages shown; analysisStats turns any nonzero count into exit code 1.
    int count = 0;
};

// datatool analysis-stats DATADIR
int analysisStats(const QStringList &args)
{
    // A wrong argument count exits with 2, a missing folder with 1.
    if (args.size() != 1) {
        PrintErr(QStringLiteral("usage: datatool analysis-stats DATADIR\n"));
        return 2;
    }
    const QString dir = args[0];
    if (!QFileInfo(dir).isDir()) {
        PrintErr(QStringLiteral("datatool: no folder \"") + dir + QStringLiteral("\"\n"));
        return 1;
    }
    PrintingSink sink;
    // The sink is a local, so it is installed only around loading and taken out again before it
    // goes out of scope. Every message raised by the loaders is printed and counted.
    SetMessageSink(&sink);
    TAnalysisData data;
    data.LoadQuesLinks(dir);
    data.LoadAnalysisData(dir);
    SetMessageSink(nullptr);

    // The children of each remedy that carry Heading1 or Heading2 are counted as headings. The
    // symptom count is SymptomCount minus these, e.g. 120 and 15 headings print "105 symptoms, 15
    // headings".
    int headings = 0;
    for (int t = 0; t < data.Materia.TopCount(); ++t)
        for (const TASymptom *c : data.Materia.Top(t)->Children)
            headings += c->Heading1 || c->Heading2 ? 1 : 0;
    QString out;
    out += QStringLiteral("materia medica: %1 remedies, %2 symptoms, %3 headings\n")
               .arg(data.Materia.TopCount())
               .arg(data.Materia.SymptomCount() - headings)
               .arg(headings);
    out += QStringLiteral("modalities: %1 items, %2 headers\n")
               .arg(data.Modalities.ListMod.size() - data.Modalities.HeaderCount())
               .arg(data.Modalities.HeaderCount());
    out += QStringLiteral("miasms: %1 items\n").arg(data.Modalities.ListMiazm.size());
    out += QStringLiteral("levels of lesion: %1 items\n").arg(data.Modalities.ListUP.size());
    out += QStringLiteral("functions: %1\n").arg(data.Functions.ListPim.size());
    out += QStringLiteral("extended questioning: %1 sections\n").arg(data.Links.Vester().size());
    for (int f = 0; f < TFunctionList::FunctionCount; ++f) {
        // When fewer functions were loaded than expected, the expected name is used, so every
        // function still gets a line.
        const QString name = f < data.Functions.ListPim.size() ? data.Functions.ListPim[f].Title
                                                               : TFunctionList::ExpectedName(f);
        out += QStringLiteral("function %1 %2: %3 sections\n").arg(f + 1).arg(name).arg(data.Links.Pim(f).size());
    }
    out += QStringLiteral("analysis help: %1 topics\n").arg(data.HelpA.Count());
    out += QStringLiteral("control help: %1 topics\n").arg(data.HelpC.Count());
    PrintOut(out);
    if (data.NotInstalled)
        PrintErr(TAnalysisData::NotInstalledText().trimmed() + u' ' + TAnalysisData::NotInstalledHint() + u'\n');
    // Exits with 1 when the data is not installed or any message came up during loading, and with
    // 0 otherwise.
    return data.NotInstalled || sink.count > 0 ? 1 : 0;
}

} // namespace

// buildDemoAnalysis runs as the demo step "analysis data", and analysisStats is registered as the
// analysis-stats command with its usage text.
DATATOOL_REGISTER(DemoStep{45, QStringLiteral("analysis data"), buildDemoAnalysis})
DATATOOL_REGISTER(DatatoolCommand{QStringLiteral("analysis-stats"),
                                  QStringLiteral("analysis-stats DATADIR  (counts of the case analysis data)"),
                                  analysisStats, true})
