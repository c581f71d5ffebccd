/*
 * Reads and edits the three-part modality record kept in a row's code cell. Every accessor
 * re-parses the part text on each call. entries() drops entries with an empty name, and findEntry
 * matches an entry by its name. Each edit rebuilds the part by joining the remaining entries with
 * commas and stores it through SetPart. As a result, stray commas disappear from a part once it
 * changes.
 */
#include "msymptom.h"

namespace {

QStringList entries(const QString &part)
{
    QStringList out;
    // An entry such as "|1" has an empty name and is dropped, as is the empty text between two
    // commas.
    for (const QString &e : part.split(u','))
        if (!TMSymptom::EntryName(e).isEmpty())
            out << e;
    return out;
}

int findEntry(const QStringList &list, const QString &name)
{
    for (int i = 0; i < list.size(); ++i)
        if (TMSymptom::EntryName(list[i]) == name)
            return i;
    return -1;
}

} // namespace

TMSymptom TMSymptom::Decode(const QString &code)
{
    TMSymptom m;
    const QStringList parts = code.split(u'/');
    // Parts past the third are ignored; "a" fills only the first part and leaves the others empty.
    for (int k = 0; k < KindCount && k < parts.size(); ++k)
        m.Parts[k] = parts[k];
    return m;
}

QString TMSymptom::Encode() const
{
    if (IsEmpty())
        return {};
    // All three parts are always written, so a record with only modalities "a" encodes as "a//".
    return Parts[0] + u'/' + Parts[1] + u'/' + Parts[2];
}

bool TMSymptom::IsEmpty() const
{
    return Parts[0].isEmpty() && Parts[1].isEmpty() && Parts[2].isEmpty();
}

QString TMSymptom::Part(int kind) const
{
    return kind >= 1 && kind <= KindCount ? Parts[kind - 1] : QString();
}

void TMSymptom::SetPart(int kind, const QString &part)
{
    if (kind >= 1 && kind <= KindCount)
        Parts[kind - 1] = part;
}

QStringList TMSymptom::Names(int kind) const
{
    QStringList out;
    for (const QString &e : entries(Part(kind)))
        out << EntryName(e);
    return out;
}

bool TMSymptom::Has(int kind, const QString &name) const
{
    return !name.isEmpty() && findEntry(entries(Part(kind)), name) >= 0;
}

QString TMSymptom::DefaultValue(int field)
{
    return field == FieldRepertory ? QStringLiteral("1") : QStringLiteral("0");
}

QString TMSymptom::EntryName(const QString &entry)
{
    return entry.section(u'|', 0, 0);
}

QString TMSymptom::Value(int kind, const QString &name, int field) const
{
    if (field < FieldClass || field > FieldRepertory)
        return {};
    const QStringList list = entries(Part(kind));
    const int i = findEntry(list, name);
    if (i < 0)
        return DefaultValue(field);
    // Fields are one-based with the name at 1, so field f is section f - 1. For "Cold|2", the mark
    // (field 3) is missing and reads as "0".
    const QString v = list[i].section(u'|', field - 1, field - 1);
    return v.isEmpty() ? DefaultValue(field) : v;
}

bool TMSymptom::SetValue(int kind, const QString &name, int field, const QString &value)
{
    if (field < FieldClass || field > FieldRepertory || kind < 1 || kind > KindCount)
        return false;
    QStringList list = entries(Part(kind));
    const int i = findEntry(list, name);
    if (i < 0)
        return false;
    QStringList fields = list[i].split(u'|');
    // Values past the fourth are cut, missing ones appended and empty ones filled. Setting the
    // class of "Cold||5" to "2" therefore gives "Cold|2|5|1".
    fields = fields.mid(0, FieldRepertory);
    for (int f = int(fields.size()) + 1; f <= FieldRepertory; ++f)
        fields << DefaultValue(f);
    for (int f = FieldClass; f <= FieldRepertory; ++f)
        if (fields[f - 1].isEmpty())
            fields[f - 1] = DefaultValue(f);
    fields[field - 1] = value;
    list[i] = fields.join(u'|');
    SetPart(kind, list.join(u','));
    return true;
}

bool TMSymptom::Toggle(int kind, const QString &name, bool on, bool exclusive)
{
    if (kind < 1 || kind > KindCount || name.isEmpty())
        return false;
    const QString before = Part(kind);
    if (exclusive) {
        // One entry at most: ticking replaces the part, unticking empties it.
        if (on)
            SetPart(kind, Has(kind, name) && entries(before).size() == 1 ? entries(before).first() : name);
        else if (Has(kind, name))
            SetPart(kind, QString());
        return Part(kind) != before;
    }
    QStringList list = entries(before);
    const int i = findEntry(list, name);
    if (on && i < 0)
        list << name;
    else if (!on && i >= 0)
        list.removeAt(i);
    else
        return false;
    SetPart(kind, list.join(u','));
    return true;
}

QString AdvanceModalityValue(int field, const QString &value)
{
    const int limit = field == TMSymptom::FieldClass ? 4 : field == TMSymptom::FieldMark ? 9 : 0;
    if (limit == 0)
        return QStringLiteral("0");
    bool ok = false;
    int n = value.toInt(&ok);
    if (!ok || n < 0)
        n = 0;
    ++n;
    // The class cycles 0, 1, 2, 3, 0 and the mark 0 to 8, then 0. A mark "8" gives "0", and "x"
    // gives "1".
    return QString::number(n >= limit ? 0 : n);
}
