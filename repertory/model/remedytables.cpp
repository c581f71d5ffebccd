/*
 * Loads a repertory's three side lists from Windows-1251 text, either from files or from bytes in
 * memory. It then answers two questions over them: whether a book's entry name corresponds to a
 * repertory remedy, and whether a remedy belongs to a class. Both loaders end in indexLists, which
 * reparses the correspondence lines, empties the answer cache and rebuilds the class index. The
 * public lists should therefore be replaced through a loader, so that those derived tables match
 * them. RemedyMatchesBookName stores every answer per remedy and book-name pair.
 */
#include "remedytables.h"

#include "common/model/cp1251.h"

#include <QFile>

namespace {

// Side files are small lists; anything larger is not one of them.
constexpr qint64 MaxSideFile = 64 << 20;

// The index-th field (from 1) of a text split at single blanks; empty when missing.
QString field(const QString &text, int index)
{
    // Splitting at single blanks keeps empty fields: in "a  b" the second field is empty and "b"
    // is the third.
    const QStringList parts = text.split(u' ');
    return index >= 1 && index <= parts.size() ? parts[index - 1] : QString();
}

} // namespace

bool TRemedyTables::ReadLines(const QString &path, QStringList *lines)
{
    // The list is emptied first, so a failed read leaves it empty.
    lines->clear();
    QFile f(path);
    // Files larger than MaxSideFile are refused before anything is read.
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxSideFile)
        return false;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    *lines = SplitTextLines(Cp1251::decode(bytes));
    return true;
}

QStringList TRemedyTables::SplitTextLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A CR directly followed by LF ends one line, not two: "a\r\nb\rc\n" gives a, b, c. A
        // final line break adds no empty last line, while an empty line between two breaks is
        // kept.
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

TPrepCorrect TRemedyTables::ParseCorrespondence(const QString &line)
{
    TPrepCorrect c;
    const qsizetype eq = line.indexOf(u'=');
    // Example: "KEY=w1 w2 w3" gives key "KEY" and words w1, w2 and w3. A line without "=" is a key
    // alone, with all words empty.
    c.Key = eq < 0 ? line : line.left(eq);
    const QString rest = eq < 0 ? QString() : line.mid(eq + 1);
    c.Word1 = field(rest, 1);
    c.Word2 = field(rest, 2);
    c.Word3 = field(rest, 3);
    return c;
}

void TRemedyTables::LoadRemedyLists(const QString &remedyListFile, const QString &correspondenceFile,
                                    const QString &classFile)
{
    ReadLines(remedyListFile, &RemedyList);
    ReadLines(correspondenceFile, &CorrespondenceLines);
    ReadLines(classFile, &ClassLines);
    indexLists();
}

void TRemedyTables::LoadRemedyTexts(QByteArrayView remedyList, QByteArrayView correspondences, QByteArrayView classes)
{
    const auto lines = [](QByteArrayView bytes) {
        // Text over the size limit is treated like an unreadable file: its list is empty.
        return bytes.size() > MaxSideFile ? QStringList() : SplitTextLines(Cp1251::decode(bytes.data(), bytes.size()));
    };
    RemedyList = lines(remedyList);
    CorrespondenceLines = lines(correspondences);
    ClassLines = lines(classes);
    indexLists();
}

void TRemedyTables::indexLists()
{
    Correspondences.clear();
    for (const QString &line : std::as_const(CorrespondenceLines))
        Correspondences.append(ParseCorrespondence(line));
    // Cached answers depend on the rules, so they are dropped whenever the rules are rebuilt.
    CorrespondenceCache.clear();
    indexClasses();
}

bool TRemedyTables::RemedyMatchesBookName(const QString &remedy, const QString &bookName)
{
    const QPair<QString, QString> key(remedy, bookName);
    const auto cached = CorrespondenceCache.constFind(key);
    if (cached != CorrespondenceCache.constEnd())
        return cached.value();

    // The book name reduced to its first two words.
    QString name = bookName;
    // Example: "Calc. carb. - rare" is cut at the dash, loses its trailing blank and its dots, and
    // becomes "Calc carb", with words "Calc" and "carb".
    name = name.left(name.indexOf(u'(') < 0 ? name.size() : name.indexOf(u'('));
    name = name.left(name.indexOf(u'-') < 0 ? name.size() : name.indexOf(u'-'));
    while (name.endsWith(u' '))
        name.chop(1);
    name.replace(QStringLiteral("  "), QStringLiteral(" "));
    name.remove(u'.');
    const QString w1 = field(name, 1);
    const QString w2 = field(name, 2);

    bool answer = false;
    // Rules are scanned in file order, and only the remedy's own rules are looked at. A later rule
    // with the same first word overwrites an earlier answer. A rule whose first word is empty or
    // "?" ends the scan with whatever answer has been reached so far.
    for (const TPrepCorrect &rule : std::as_const(Correspondences)) {
        if (rule.Key != remedy)
            continue;
        if (rule.Word1.isEmpty() || rule.Word1 == QStringLiteral("?"))
            break;
        if (rule.Word1 != w1)
            continue;
        if (w2.isEmpty() || rule.Word2.isEmpty()) {
            answer = true;
        } else {
            // At most three characters are compared, fewer when either word is shorter. For
            // example, rule "carbonicum" against book word "carb" compares "car" and matches.
            const qsizetype n = std::min<qsizetype>({3, w2.size(), rule.Word2.size()});
            answer = QStringView(w2).left(n) == QStringView(rule.Word2).left(n);
        }
    }
    CorrespondenceCache.insert(key, answer);
    return answer;
}

void TRemedyTables::indexClasses()
{
    m_classIndex.clear();
    for (int i = 0; i < ClassLines.size(); ++i) {
        // Lines are indexed by their text before the first "="; lines without "=" are left out of
        // the index.
        const qsizetype eq = ClassLines[i].indexOf(u'=');
        if (eq >= 0)
            m_classIndex[ClassLines[i].left(eq)].append(i);
    }
}

bool TRemedyTables::RemedyInClass(const QString &name, const QString &classCode) const
{
    const QString head = name + u'=';
    // A name that holds "=" can never equal an index key, so such names fall back to scanning
    // every line for the prefix. In both paths the code is searched anywhere in the line, name
    // part included.
    if (!name.contains(u'=')) {
        for (int i : m_classIndex.value(name))
            if (ClassLines[i].contains(classCode))
                return true;
        return false;
    }
    for (const QString &line : ClassLines)
        if (line.startsWith(head) && line.contains(classCode))
            return true;
    return false;
}
