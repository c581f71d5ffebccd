/*
 * Models a symptom complex as flat text. TSKCross packs four parts separated by "&", with
 * concomitant lines joined by a literal backslash-n. TSKSymptomClass holds an owner and a row list
 * in which group rows (created with Kind "+") head the symptom rows after them. It encodes as the
 * owner followed by "/"-separated records of five "|" fields. Editing methods return whether
 * anything changed or the row to select, and AddRow and Delete may warn or ask first.
 */
#include "skcomplex.h"

#include "quesgrid.h"

#include "common/model/messages.h"
#include "common/model/textutil.h"

namespace {

QString groupTitle(int n)
{
    return QStringLiteral("№ ") + QString::number(n);
}

} // namespace

// ---- TSKCross

TSKCross TSKCross::Decode(const QString &stored)
{
    TSKCross c;
    const QStringList v = stored.split(u'&');
    // value() yields empty strings for missing parts, so a short or empty stored text decodes
    // without error.
    c.Top = v.value(0);
    c.Localisation = v.value(1);
    c.Modalities = v.value(2);
    if (!v.value(3).isEmpty())
        c.Concomitant = SplitLines(v.value(3));
    return c;
}

QString TSKCross::Encode() const
{
    if (IsEmpty())
        return {};
    QStringList lines;
    for (const QString &l : Concomitant)
        lines << TQuesGrid::CleanText(l);
    // Trailing empty lines are dropped, so blank rows at the end add no trailing separators.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // CleanText strips "&", "/" and "|", so no part can break the cross or the class record that
    // holds it.
    return TQuesGrid::CleanText(Top) + u'&' + TQuesGrid::CleanText(Localisation) + u'&' +
           TQuesGrid::CleanText(Modalities) + u'&' + lines.join(QStringLiteral("\\n"));
}

bool TSKCross::IsEmpty() const
{
    if (!Top.isEmpty() || !Localisation.isEmpty() || !Modalities.isEmpty())
        return false;
    for (const QString &l : Concomitant)
        if (!l.isEmpty())
            return false;
    return true;
}

QString TSKCross::DisplayText() const
{
    QString out;
    if (!Top.isEmpty())
        out += Top + u';';
    if (!Localisation.isEmpty())
        out += QStringLiteral(" Лок:") + Localisation + u';';
    if (!Modalities.isEmpty())
        out += QStringLiteral(" Мод:") + Modalities + u';';
    const QString lines = Concomitant.join(QStringLiteral(" | "));
    if (!lines.isEmpty())
        out += QStringLiteral(" Соп:") + lines + u';';
    return out;
}

// ---- TSKSymptomClass

TSKSymptomClass TSKSymptomClass::Initial(const QString &owner)
{
    TSKSymptomClass c;
    c.Owner = owner;
    TSKSymptom group;
    group.Kind = QStringLiteral("+");
    group.Text = groupTitle(1);
    // A group titled "№ 1" followed by one empty symptom row; IsEmpty recognises exactly this
    // shape.
    c.Rows << group << TSKSymptom{};
    return c;
}

bool TSKSymptomClass::IsEmpty() const
{
    // Any other row count counts as not empty, even when every row is blank.
    if (Rows.size() != 2)
        return false;
    const TSKSymptom &g = Rows[0];
    const TSKSymptom &s = Rows[1];
    return g.Kind == QStringLiteral("+") && g.Text == groupTitle(1) && !g.Used && g.Cross.isEmpty() && g.Grade == 0 &&
           s.Kind.isEmpty() && s.Text.isEmpty() && !s.Used && s.Cross.isEmpty() && s.Grade == 0;
}

int TSKSymptomClass::GroupCount() const
{
    int n = 0;
    for (const TSKSymptom &r : Rows)
        n += r.IsGroup() ? 1 : 0;
    return n;
}

QString TSKSymptomClass::Encode() const
{
    QString out = Owner;
    for (const TSKSymptom &r : Rows)
        out += u'/' + r.Text + u'|' + (r.Used ? u'1' : u'0') + u'|' + QString::number(r.Grade) + u'|' + r.Cross + u'|' +
               r.Kind;
    return out;
}

QString TSKSymptomClass::OwnerOf(const QString &stored)
{
    return stored.section(u'/', 0, 0);
}

TSKSymptomClass TSKSymptomClass::Decode(const QString &stored)
{
    TSKSymptomClass c;
    const QStringList parts = stored.split(u'/');
    c.Owner = parts.value(0);
    for (int i = 1; i < parts.size(); ++i) {
        const QStringList f = parts[i].split(u'|');
        TSKSymptom r;
        r.Text = f.value(0);
        // Any value but "0" counts as used, including a missing field.
        r.Used = f.value(1) != QStringLiteral("0");
        bool ok = false;
        const int grade = f.value(2).toInt(&ok);
        // A non-numeric grade or one outside 0 to MaxGrade falls back to 0.
        r.Grade = ok && grade >= 0 && grade <= MaxGrade ? grade : 0;
        r.Cross = f.value(3);
        r.Kind = f.value(4);
        c.Rows << r;
    }
    return c;
}

int TSKSymptomClass::AddGroup()
{
    TSKSymptom group;
    group.Kind = QStringLiteral("+");
    // Groups are numbered by count, so a class with two groups gets "№ 3", appended at the end.
    group.Text = groupTitle(GroupCount() + 1);
    Rows << group;
    return int(Rows.size()) - 1;
}

int TSKSymptomClass::AddRow(int after, const QString &text)
{
    if (Rows.isEmpty()) {
        ShowWarning(QStringLiteral("Необходимо создать раздел."));
        return -1;
    }
    // An out-of-range after, such as -1, appends; after 2 inserts at 3.
    const int at = after >= 0 && after < Rows.size() ? after + 1 : int(Rows.size());
    TSKSymptom row;
    row.Text = TQuesGrid::CleanText(text);
    Rows.insert(at, row);
    return at;
}

int TSKSymptomClass::Delete(int row)
{
    if (row < 0 || row >= Rows.size())
        return -1;
    if (Rows[row].IsGroup()) {
        if (AskConfirm(QStringLiteral("Удалить всю группу?"), MB_Ok | MB_Cancel) != MB_Ok)
            return -1;
        // Scans to the next group row, so the group goes together with all its symptoms.
        int end = row + 1;
        while (end < Rows.size() && !Rows[end].IsGroup())
            ++end;
        Rows.remove(row, end - row);
    } else {
        if (!Rows[row].Text.isEmpty() && AskConfirm(QStringLiteral("Удалить строку?"), MB_Ok | MB_Cancel) != MB_Ok)
            return -1;
        Rows.removeAt(row);
    }
    // Returns the row to select: the same index, clamped to the last row. Deleting index 2 of
    // three rows gives 1; an empty list gives -1.
    return Rows.isEmpty() ? -1 : qMin(row, int(Rows.size()) - 1);
}

bool TSKSymptomClass::SetText(int row, const QString &typed)
{
    if (row < 0 || row >= Rows.size())
        return false;
    const QString text = TQuesGrid::CleanText(typed);
    if (Rows[row].Text == text)
        return false;
    Rows[row].Text = text;
    return true;
}

bool TSKSymptomClass::AdvanceGrade(int row)
{
    if (row < 0 || row >= Rows.size() || Rows[row].IsGroup())
        return false;
    // Cycles the grade 0, 1, … MaxGrade, then back to 0. Group rows have no grade.
    Rows[row].Grade = Rows[row].Grade >= MaxGrade ? 0 : Rows[row].Grade + 1;
    return true;
}

bool TSKSymptomClass::SetUsed(int row, bool used)
{
    // Used and Cross are kept only on group rows.
    if (row < 0 || row >= Rows.size() || !Rows[row].IsGroup() || Rows[row].Used == used)
        return false;
    Rows[row].Used = used;
    return true;
}

bool TSKSymptomClass::SetCross(int row, const TSKCross &cross)
{
    if (row < 0 || row >= Rows.size() || !Rows[row].IsGroup())
        return false;
    const QString stored = cross.Encode();
    // Encoded forms are compared, so setting an empty cross on a row whose Cross is empty reports
    // no change.
    if (Rows[row].Cross == stored)
        return false;
    Rows[row].Cross = stored;
    return true;
}
