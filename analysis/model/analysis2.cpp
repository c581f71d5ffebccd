/*
 * Runs analysis 2 over a shared materia medica tree. A symptom of the selected remedy is ticked
 * through its Chosen flag, and RebuildMateriaResults sorts every chosen symptom into three result
 * lists by font class, each under the headings above it. Result rows hold pointers into the tree,
 * so Used and Grade are stored on the entries themselves. The lists go stale whenever Chosen
 * changes outside RemoveResult or the selection moves, until RebuildMateriaResults runs again.
 * LoadAnalyse1 and Analyse1 carry the marks to and from the stored field.
 */
#include "analysis2.h"

#include "materiamedica.h"

#include "common/model/markup.h"

TAnalysis2::TAnalysis2(TMateriaMedica *materia) : m_materia(materia) {}

void TAnalysis2::SetMateria(TMateriaMedica *materia)
{
    // Result rows point into the previous tree, so the selection and all three lists are dropped.
    m_materia = materia;
    m_selected = -1;
    for (auto &l : m_results)
        l.clear();
}

void TAnalysis2::SetSelectedRemedy(int remedy)
{
    m_selected = remedy >= 0 && remedy < RemedyCount() ? remedy : -1;
}

int TAnalysis2::RemedyCount() const
{
    return m_materia ? m_materia->TopCount() : 0;
}

QString TAnalysis2::RemedyText(int remedy) const
{
    return m_materia ? RowText(m_materia->Top(remedy)) : QString();
}

int TAnalysis2::ChildCount() const
{
    // With no remedy selected there are no children, so every per-child method does nothing.
    return m_materia && m_selected >= 0 ? m_materia->MateriaCount(1, m_selected) : 0;
}

TASymptom *TAnalysis2::Child(int index) const
{
    return m_materia && m_selected >= 0 ? m_materia->MateriaItem(1, index, m_selected) : nullptr;
}

QString TAnalysis2::RowText(const TASymptom *s)
{
    return s ? s->Text.left(MaxText) : QString();
}

bool TAnalysis2::SetChosen(int child, bool on)
{
    TASymptom *s = Child(child);
    // False also when the tick is already as asked, so a caller can tell whether to rebuild; this
    // method does not rebuild the results.
    if (!s || m_readOnly || IsHeading(s) || s->Chosen == on)
        return false;
    s->Chosen = on;
    return true;
}

bool TAnalysis2::ClearChosen()
{
    if (m_readOnly)
        return false;
    bool changed = false;
    // Headings are unticked too. The return value says whether any child had been ticked. The
    // results are not rebuilt here.
    for (int i = 0; i < ChildCount(); ++i) {
        TASymptom *s = Child(i);
        changed |= s->Chosen;
        s->Chosen = false;
    }
    return changed;
}

int TAnalysis2::FindSymptom(const QString &prefix, int from) const
{
    if (prefix.isEmpty())
        return -1;
    // Both sides are upper-cased, so the match ignores case. Markup is stripped so tags at the
    // start do not block the prefix. A negative from starts at 0.
    const QString want = prefix.toUpper();
    for (int i = qMax(0, from); i < ChildCount(); ++i)
        if (StripMarkup(RowText(Child(i))).toUpper().startsWith(want))
            return i;
    return -1;
}

void TAnalysis2::RebuildMateriaResults()
{
    for (auto &l : m_results)
        l.clear();
    // head1 is the latest first-level bold heading and head2 the latest italic one under it. A new
    // bold heading clears head2, so an older italic heading is not shown under it.
    const TASymptom *head1 = nullptr;
    const TASymptom *head2 = nullptr;
    // The headings last added to each list, so that each shows once per run.
    const TASymptom *added1[ListCount] = {};
    const TASymptom *added2[ListCount] = {};
    for (int i = 0; i < ChildCount(); ++i) {
        TASymptom *s = Child(i);
        if (s->Heading1 && s->FontClass == u'B') {
            head1 = s;
            head2 = nullptr;
        } else if (s->Heading1 && s->FontClass == u'I') {
            head2 = s;
        }
        if (!s->Chosen || IsHeading(s))
            continue;
        // Bold and italic entries get their own lists; any other font class goes to the plain
        // list.
        const int list = s->FontClass == u'B' ? ListBold : s->FontClass == u'I' ? ListItalic : ListPlain;
        QList<TMateriaRow> &rows = m_results[list];
        // A heading is added to a list again only when it differs from the one last added there.
        // Bold and plain symptoms under the same heading therefore show it once in each of those
        // two lists.
        if (head1 && head1 != added1[list]) {
            rows << TMateriaRow{RowText(head1), true, false, 0, nullptr};
            added1[list] = head1;
        }
        if (head2 && head2 != added2[list]) {
            rows << TMateriaRow{RowText(head2), true, false, 1, nullptr};
            added2[list] = head2;
        }
        rows << TMateriaRow{RowText(s), false, s->Used, 0, s};
    }
}

const QList<TMateriaRow> &TAnalysis2::Results(int list) const
{
    // An out-of-range list index gets this shared empty list instead of failing.
    static const QList<TMateriaRow> none;
    return list >= 0 && list < ListCount ? m_results[list] : none;
}

const TMateriaRow *TAnalysis2::resultRow(int list, int row) const
{
    const QList<TMateriaRow> &rows = Results(list);
    // Header rows have no entry, so they are rejected like rows out of range.
    if (row < 0 || row >= rows.size() || !rows[row].Entry)
        return nullptr;
    return &rows[row];
}

bool TAnalysis2::SetUsed(int list, int row, bool on)
{
    const TMateriaRow *r = resultRow(list, row);
    if (!r || m_readOnly)
        return false;
    // Both the entry and the cached row change, so no rebuild is needed.
    r->Entry->Used = on;
    m_results[list][row].Checked = on;
    return true;
}

int TAnalysis2::AdvanceGrade(int list, int row)
{
    const TMateriaRow *r = resultRow(list, row);
    if (!r)
        return 0;
    if (!m_readOnly)
        r->Entry->Grade = (qBound(0, r->Entry->Grade, 3) + 1) % 4;
    return r->Entry->Grade;
}

bool TAnalysis2::RemoveResult(int list, int row)
{
    const TMateriaRow *r = resultRow(list, row);
    if (!r || m_readOnly)
        return false;
    r->Entry->Chosen = false;
    // The row leaves its list and later rows shift, so the lists are rebuilt.
    RebuildMateriaResults();
    return true;
}

bool TAnalysis2::Locate(int list, int row, int *remedy, int *child) const
{
    const TMateriaRow *r = resultRow(list, row);
    if (!r)
        return false;
    const QString key = r->Entry->Key;
    bool ok1 = false, ok2 = false;
    // The key is "remedy*child"; for example, "12*5" gives remedy 12 and child 5. A negative
    // child, such as a remedy's own "*-1" key, is rejected.
    const int t = key.section(u'*', 0, 0).toInt(&ok1);
    const int c = key.section(u'*', 1, 1).toInt(&ok2);
    if (!ok1 || !ok2 || c < 0)
        return false;
    *remedy = t;
    *child = c;
    return true;
}

QList<TCheckedItem> TAnalysis2::Items(int list) const
{
    QList<TCheckedItem> rows;
    for (const TMateriaRow &r : Results(list))
        rows << TCheckedItem{r.Text, r.Header, r.Checked, r.Level};
    return rows;
}

void TAnalysis2::LoadAnalyse1(const TDinArray &items)
{
    if (!m_materia)
        return;
    m_materia->ResetMarks();
    m_selected = -1;
    for (const QString &item : items) {
        // Each item is "key/used/grade". For example, "3*7/1/2" ticks that entry with Used true
        // and Grade 2.
        TASymptom *s = m_materia->FindMateriaItem(item.section(u'/', 0, 0));
        // A key of a remedy itself, or one the reference no longer has, is skipped.
        if (!s || s->Key.endsWith(QLatin1String("*-1")))
            continue;
        const QString used = item.section(u'/', 1, 1);
        const QString grade = item.section(u'/', 2, 2);
        s->Chosen = true;
        // A missing used field counts as "0". The grade is clamped to 0..3, and a non-numeric
        // grade becomes 0.
        s->Used = (used.isEmpty() ? QStringLiteral("0") : used) != u"0";
        s->Grade = qBound(0, grade.toInt(), 3);
    }
    if (!items.isEmpty()) {
        bool ok = false;
        // The remedy comes from the first item's text before "*", even when that item was skipped
        // above.
        const int remedy = items.first().section(u'*', 0, 0).toInt(&ok);
        if (ok)
            SetSelectedRemedy(remedy);
    }
    RebuildMateriaResults();
}

TDinArray TAnalysis2::Analyse1() const
{
    TDinArray out;
    // Items come out in the order bold, italic, plain, with headings left out. Only chosen entries
    // reach the lists, so LoadAnalyse1 can read them back.
    for (const auto &list : m_results)
        for (const TMateriaRow &r : list)
            if (r.Entry)
                out << r.Entry->Key + u'/' + (r.Entry->Used ? u'1' : u'0') + u'/' + QString::number(r.Entry->Grade);
    return out;
}
