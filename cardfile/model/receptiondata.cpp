/*
 * Converts a stored visit record (TReceptionItem) to and from the editable visit form. Show splits
 * the record's delimited fields into arrays, turns escaped line breaks into real ones and keeps a
 * copy of the record in m_shown. Store writes the form back and compares each array field with
 * that copy, so a field left unchanged keeps its exact stored text. The prescription helpers keep
 * CasePreps entries as "remedy*potency" and match remedies by a normalized name.
 */
#include "receptiondata.h"

#include <QDateTime>

#include <algorithm>

namespace {

// The array fields: where each lives in the record, its separator, and
// whether its stored form escapes line breaks.
struct ArrayField
{
    QString TReceptionItem::*field;
    TDinArray TReceptionData::*array;
    QChar separator;
    bool escaped;
};

// Show and Store both loop over this table, so an array field added here is read and written with
// no other change. The '|' fields are the ones with escaped line breaks.
const ArrayField kArrays[] = {
    {&TReceptionItem::Symps, &TReceptionData::CaseSymptoms, u';', false},
    {&TReceptionItem::Preps, &TReceptionData::CasePreps, u';', false},
    {&TReceptionItem::QuesFull, &TReceptionData::QuesEntries, u'|', true},
    {&TReceptionItem::QuesVester, &TReceptionData::QuesVesterEntries, u'|', true},
    {&TReceptionItem::QuesPim, &TReceptionData::QuesPimEntries, u'|', true},
    {&TReceptionItem::Analyse1, &TReceptionData::Analyse1Entries, u';', false},
    {&TReceptionItem::Analyse2, &TReceptionData::Analyse2Entries, u';', false},
    {&TReceptionItem::Analyse2Sk, &TReceptionData::Analyse2SkItems, u';', false},
    {&TReceptionItem::Analyse3, &TReceptionData::Analyse3Entries, u';', false},
};

// The three Do fields fill the indexed array Analyse1DoEntries, so they are handled apart from
// kArrays, always with '|' and escaped breaks.
QString TReceptionItem::*const kDoFields[3] = {&TReceptionItem::Analyse1Do1, &TReceptionItem::Analyse1Do2,
                                               &TReceptionItem::Analyse1Do3};

// SplitLines(stored).join('\n') in one pass (an anamnesis may be megabytes
// of lines): each "\\n" a line break, one at the very end dropped.
QString shownLines(const QString &stored)
{
    // Example: "a\\nb\\n" becomes "a\nb\n", and the chop then drops only that one final break,
    // giving "a\nb".
    const QLatin1String escaped("\\n");
    if (!stored.contains(escaped))
        return stored;
    QString out = stored;
    out.replace(escaped, QLatin1String("\n"));
    if (stored.endsWith(escaped))
        out.chop(1);
    return out;
}

// JoinLines(text.split('\n')) in one pass: empty lines dropped, "\\n" after
// each line kept except the last of the text.
QString storedLines(const QString &text)
{
    // Example: "a\n\nb" gives "a" plus "\\n", then skips the empty line, then "b" with nothing
    // after it: "a\\nb". A text ending in '\n' keeps a trailing "\\n".
    if (!text.contains(u'\n'))
        return text;
    QString out;
    // The extra sixteenth is headroom for the added backslashes, so long texts rarely reallocate.
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype from = 0;;) {
        const qsizetype at = text.indexOf(u'\n', from);
        const qsizetype end = at < 0 ? text.size() : at;
        if (end > from) {
            out += QStringView(text).mid(from, end - from);
            if (at >= 0)
                out += QLatin1String("\\n");
        }
        if (at < 0)
            return out;
        from = at + 1;
    }
}

TDinArray split(const QString &stored, QChar separator, bool escaped)
{
    return SplitToArray(escaped ? UnescapeLineBreaks(stored) : stored, separator);
}

QString join(const TDinArray &array, QChar separator, bool escaped)
{
    const QString text = JoinArray(array, int(array.size()), QString(separator));
    return escaped ? EscapeLineBreaks(text) : text;
}

// The stored form: the text as it was when the array is unchanged, so that a
// trailing separator or an odd line break of a field never changes by a save.
// Empty entries at the end hold nothing either: a grid that gives back all
// its (empty) sections leaves an empty field empty.
QString storedForm(const TDinArray &array, const QString &shown, QChar separator, bool escaped)
{
    // The lambda takes its array by value, so trimming never touches the caller's arrays.
    const auto trimmed = [](TDinArray items) {
        while (!items.isEmpty() && items.constLast().isEmpty())
            items.removeLast();
        return items;
    };
    const TDinArray before = split(shown, separator, escaped);
    // For example, if shown splits into [a, b, ""] and the grid gives back [a, b], the trimmed
    // arrays match and the original text is kept.
    if (array == before || trimmed(array) == trimmed(before))
        return shown;
    return join(array, separator, escaped);
}

} // namespace

// Time is cut to whole minutes, matching the "HH:mm" that Store writes.
void TReceptionData::Reset()
{
    *this = TReceptionData();
    const QDateTime now = QDateTime::currentDateTime();
    Date = now.date();
    Time = QTime(now.time().hour(), now.time().minute());
    Kind = 3;
}

void TReceptionData::Show(const TReceptionItem &reception, bool complaintsOnly)
{
    Complaints = SplitLines(reception.Complaint);
    // With complaintsOnly, m_shown and every other field keep their current values.
    if (complaintsOnly)
        return;
    m_shown = reception;
    // The kept copy is used only as a comparison base and points to no owner.
    m_shown.Owner = nullptr;
    // An unreadable date or time in the record leaves the form's current value, such as the one
    // Reset set.
    if (const QDate d = ReadEntryDate(reception.Date); d.isValid())
        Date = d;
    if (const QTime t = ReadEntryTime(reception.Time); t.isValid())
        Time = t;
    const int kind = reception.kindIndex();
    if (kind >= 0)
        Kind = kind;
    Anamnesis = shownLines(reception.Anamnes);
    for (const ArrayField &a : kArrays)
        this->*(a.array) = split(reception.*(a.field), a.separator, a.escaped);
    for (int i = 0; i < 3; ++i)
        Analyse1DoEntries[i] = split(reception.*(kDoFields[i]), u'|', true);
    AddedText = reception.AnalyseAdded;
    CaseScoring = split(ReceptionCaseScoring(reception), u';', false);
}

void TReceptionData::Store(TReceptionItem &reception) const
{
    // A date read in the short "d.M.yyyy" form is written back padded.
    reception.Date = Date.toString(QStringLiteral("dd.MM.yyyy"));
    reception.Time = Time.toString(QStringLiteral("HH:mm"));
    // Kind is clamped to 0..9 so it fits one digit character; 12 becomes '9', -1 becomes '0'.
    reception.Kind = QChar(u'0' + qBound(0, Kind, 9));
    QStringList lines = Complaints;
    reception.Complaint = JoinLines(lines);
    // Unlike the array fields, the anamnesis is rebuilt from the text on every store.
    reception.Anamnes = storedLines(Anamnesis);
    for (const ArrayField &a : kArrays)
        reception.*(a.field) = storedForm(this->*(a.array), m_shown.*(a.field), a.separator, a.escaped);
    for (int i = 0; i < 3; ++i)
        reception.*(kDoFields[i]) = storedForm(Analyse1DoEntries[i], m_shown.*(kDoFields[i]), u'|', true);
    reception.AnalyseAdded = AddedText;
    // Touched only when changed, so that a visit saved as it was stays byte for byte.
    if (CaseScoring != split(ReceptionCaseScoring(m_shown), u';', false))
        SetReceptionCaseScoring(reception, join(CaseScoring, u';', false));
}

// The stored form Store would write for the questionnaire now.
QString TReceptionData::QuesFullText() const
{
    return storedForm(QuesEntries, m_shown.QuesFull, u'|', true);
}

void TReceptionData::SetQuesFullText(const QString &stored)
{
    QuesEntries = split(stored, u'|', true);
}

// Example: ("Sulph", "30") gives "Sulph*30"; an empty potency gives just "Sulph".
QString TReceptionData::PrescriptionEntry(const QString &remedy, const QString &potency)
{
    return potency.isEmpty() ? remedy : remedy + u'*' + potency;
}

// An entry without '*' is the remedy whole, and its potency is empty.
QString TReceptionData::EntryRemedy(const QString &entry)
{
    return entry.section(u'*', 0, 0);
}

QString TReceptionData::EntryPotency(const QString &entry)
{
    return entry.section(u'*', 1, 1);
}

// Returns the first entry whose remedy matches by normalized name, or -1 when none does.
int TReceptionData::FindPrescription(const QString &remedy) const
{
    const QString key = NormalizedRemedyName(remedy);
    for (int i = 0; i < CasePreps.size(); ++i)
        if (NormalizedRemedyName(EntryRemedy(CasePreps[i])) == key)
            return i;
    return -1;
}

// A remedy already listed is not added again; its existing row is returned. A new entry is
// appended without a potency.
int TReceptionData::Prescribe(const QString &remedy)
{
    const int row = FindPrescription(remedy);
    if (row >= 0)
        return row;
    CasePreps.append(remedy);
    return int(CasePreps.size()) - 1;
}

void TReceptionData::Unprescribe(const QString &remedy)
{
    const int row = FindPrescription(remedy);
    if (row >= 0)
        CasePreps.removeAt(row);
}

// An out-of-range row is ignored. Setting an empty potency drops the '*'.
void TReceptionData::SetPotency(int row, const QString &potency)
{
    if (row < 0 || row >= CasePreps.size())
        return;
    CasePreps[row] = PrescriptionEntry(EntryRemedy(CasePreps[row]), potency.trimmed());
}

QDate ReadEntryDate(const QString &text)
{
    const QString t = text.trimmed();
    // The padded form is tried first, then the single-digit day and month form.
    const QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    return d.isValid() ? d : QDate::fromString(t, QStringLiteral("d.M.yyyy"));
}

QTime ReadEntryTime(const QString &text)
{
    const QString t = text.trimmed();
    const QTime v = QTime::fromString(t, QStringLiteral("HH:mm"));
    return v.isValid() ? v : QTime::fromString(t, QStringLiteral("H:mm"));
}

// Example, assuming no bracketed part: "Nux vom." has no tags to remove, lowers to "nux vom.",
// then loses dots and spaces and becomes "nuxvom".
QString NormalizedRemedyName(const QString &name)
{
    QString text = name;
    for (const QString &tag : {QStringLiteral("<B>"), QStringLiteral("<I>"), QStringLiteral("<U>"), QStringLiteral("<R>")})
        text.remove(tag);
    text = RemoveBracketed(text).toLower();
    text.remove(u'.');
    text.remove(u' ');
    return text;
}

int FindRemedy(const QStringList &remedies, const QString &name)
{
    const QString key = NormalizedRemedyName(name);
    // A name that normalizes to nothing never matches, not even a blank list entry.
    if (key.isEmpty())
        return -1;
    for (int i = 0; i < remedies.size(); ++i)
        if (NormalizedRemedyName(remedies[i]) == key)
            return i;
    return -1;
}

// The list must be in QString's ascending order for lower_bound. Only the needle is lower-cased,
// and startsWith is case-sensitive, so only the first entry not below the needle is tested, and it
// matches only when it begins with that lower-case text.
int FindRemedyByPrefix(const QStringList &sortedRemedies, const QString &text)
{
    const QString needle = text.toLower();
    if (needle.isEmpty())
        return -1;
    const auto it = std::lower_bound(sortedRemedies.begin(), sortedRemedies.end(), needle);
    if (it == sortedRemedies.end() || !it->startsWith(needle))
        return -1;
    return int(it - sortedRemedies.begin());
}
