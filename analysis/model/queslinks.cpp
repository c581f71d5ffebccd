/*
 * Parses the section-link tables from "key=value" lines and serves them by index. LoadQuesLinks
 * decodes the raw bytes and hands the text to LoadText, which clears every table, matches each
 * line's key against TableKey and splits the value at its first "|" into Head and Tail. ToList and
 * FromList split that Tail again when asked.
 */
#include "queslinks.h"

#include "analysistext.h"

namespace {

// Splits a comma list, trims each name and drops empty ones: " A, ,B" gives "A", "B".
QStringList names(const QString &list)
{
    QStringList out;
    for (const QString &n : list.split(u','))
        if (const QString t = n.trimmed(); !t.isEmpty())
            out << t;
    return out;
}

} // namespace

QString TQuesLink::Level() const
{
    return Head.size() > 1 ? Head.mid(1, 1) : QString();
}

QString TQuesLink::Title() const
{
    return Head.mid(3, 100);
}

QStringList TQuesLink::ToList() const
{
    return names(Tail.section(u'|', 0, 0));
}

QStringList TQuesLink::FromList() const
{
    return names(Tail.section(u'|', 1, 1));
}

void TQuesLinks::Clear()
{
    for (auto &t : m_tables)
        t.clear();
}

void TQuesLinks::LoadQuesLinks(QByteArrayView plain)
{
    LoadText(DecodeReferenceText(plain));
}

void TQuesLinks::LoadText(QStringView text)
{
    Clear();
    QStringList keys;
    for (int i = 0; i < TableCount; ++i)
        keys << TableKey(i);
    for (const QString &line : SplitTextLines(text)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        // The key's position in keys is the table index. Repeated keys append in file order; lines
        // without "=" or with an unknown key are skipped.
        const int table = int(keys.indexOf(line.left(eq)));
        if (table < 0)
            continue;
        const QString value = line.mid(eq + 1);
        const qsizetype bar = value.indexOf(u'|');
        TQuesLink link;
        link.Head = bar < 0 ? value : value.left(bar);
        link.Tail = bar < 0 ? QString() : value.mid(bar + 1);
        m_tables[size_t(table)] << link;
    }
}

const QList<TQuesLink> &TQuesLinks::Table(int i) const
{
    static const QList<TQuesLink> none;
    // Out-of-range indexes get a shared empty list, so callers can always iterate the result.
    return i >= 0 && i < TableCount ? m_tables[size_t(i)] : none;
}

const QList<TQuesLink> &TQuesLinks::Pim(int function) const
{
    // Functions are shifted past the Vester table: function 2 reads table 3, function 7 reads
    // table 8, and function 8 or -1 reads the empty list.
    return Table(function >= 0 && function < TableCount - 1 ? function + 1 : -1);
}

QString TQuesLinks::TableKey(int i)
{
    if (i == VesterTable)
        return QStringLiteral("aVesterQuesPartsSinc");
    // Index 3 gives "aPimQuesParts3Sinc"; an index outside 0 to 8 gives an empty key that no line
    // can match.
    return i > 0 && i < TableCount ? QStringLiteral("aPimQuesParts%1Sinc").arg(i) : QString();
}
