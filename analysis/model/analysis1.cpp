/*
 * Keeps analysis 1's modality records in the code cells of the questioning grid and builds the
 * views over them. Each record read or write goes through ReadModalities and WriteModalities,
 * which decode or encode the ColCode cell of a non-header row, so the grid is the one store of the
 * records. RebuildGroupedList turns those records into m_grouped for the active kind, and the
 * grouped-row methods reach back to the grid through each row's GridRow. Complexes sit apart in
 * m_complexes, keyed by kind and list index, so they depend on the lists given to SetLists.
 */
#include "analysis1.h"

#include "modalitylists.h"
#include "quesgrid.h"

#include "common/model/cp1251.h"

#include <array>

QList<bool> RowsForRepertory(const QList<TCheckedItem> &rows)
{
    // From the bottom up: a header is kept when a ticked row was passed since
    // the last header of its level or above.
    constexpr int Levels = 4;
    // ticked[l] is true when a ticked row has been passed since the last header of level l or
    // shallower. Example, top down: A (level 0), S1 (level 1), x unticked, S2 (level 1), y ticked.
    // Bottom up, y sets all flags, S2 is kept and clears levels 1 to 3, S1 is dropped, and A is
    // kept because ticked[0] survived. The result is A, S2, y.
    std::array<bool, Levels> ticked{};
    QList<bool> keep(rows.size(), false);
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        const TCheckedItem &r = rows[i];
        if (!r.Header) {
            if (r.Checked) {
                // A ticked row counts for every level, so the nearest header above it at each
                // level is kept.
                ticked.fill(true);
                keep[i] = true;
            }
            continue;
        }
        // Levels outside 0..3 are clamped, so a negative level acts as a top-level header and a
        // larger one as level 3.
        const int level = qBound(0, r.Level, Levels - 1);
        keep[i] = ticked[size_t(level)];
        // Only this level and deeper ones are cleared, so a shallower header further up still sees
        // the tick.
        for (int l = level; l < Levels; ++l)
            ticked[size_t(l)] = false;
    }
    return keep;
}

QList<TCheckedItem> ItemsForRepertory(const QList<TCheckedItem> &rows)
{
    // Rows keep their original top-to-bottom order; only the unkept ones are left out.
    const QList<bool> keep = RowsForRepertory(rows);
    QList<TCheckedItem> out;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (keep[i])
            out << rows[i];
    return out;
}

TAnalysis1::TAnalysis1(TQuesGrid *grid, const TModalityLists *lists) : m_grid(grid), m_lists(lists) {}

void TAnalysis1::SetLists(const TModalityLists *lists)
{
    // Complex keys and grouped rows refer to item indices of the old lists, so both caches are
    // dropped. The grid's records, which hold names, are left as they are.
    m_lists = lists;
    m_complexes.clear();
    m_grouped.clear();
}

int TAnalysis1::ItemCount(Kind kind) const
{
    // No lists means every kind has no items, so ItemName and FindItem find nothing either.
    if (!m_lists)
        return 0;
    switch (kind) {
    case TModalityLists::KindModality:
        return int(m_lists->ListMod.size());
    case TModalityLists::KindMiasm:
        return int(m_lists->ListMiazm.size());
    case TModalityLists::KindLevel:
        return int(m_lists->ListUP.size());
    default:
        return 0;
    }
}

QString TAnalysis1::ItemName(Kind kind, int index) const
{
    // An unknown kind has a count of 0 and returns here, so the default branch below only serves
    // levels of lesion.
    if (!m_lists || index < 0 || index >= ItemCount(kind))
        return {};
    switch (kind) {
    case TModalityLists::KindModality:
        return m_lists->ListMod[index].Text;
    case TModalityLists::KindMiasm:
        return m_lists->ListMiazm[index];
    default:
        return m_lists->ListUP[index];
    }
}

bool TAnalysis1::ItemIsHeader(Kind kind, int index) const
{
    // Only the modality list has headers; miasms and levels never do.
    return kind == TModalityLists::KindModality && m_lists && index >= 0 && index < m_lists->ListMod.size() &&
           m_lists->ListMod[index].Header;
}

int TAnalysis1::FindItem(Kind kind, const QString &name) const
{
    const int n = ItemCount(kind);
    // A linear scan from the top, so the first of several items with the same name wins.
    for (int i = 0; i < n; ++i)
        if (!ItemIsHeader(kind, i) && ItemName(kind, i) == name)
            return i;
    return -1;
}

void TAnalysis1::SetActiveKind(Kind kind)
{
    // An out-of-range kind is ignored and the previous kind stays active.
    if (kind >= 1 && kind <= TMSymptom::KindCount)
        m_activeKind = kind;
}

int TAnalysis1::row(int r) const
{
    // Any negative row means the current row; when the grid has none, that value is also negative
    // and callers reject it.
    return r < 0 ? m_grid->Row() : r;
}

TMSymptom TAnalysis1::ReadModalities(int r) const
{
    r = row(r);
    // Header rows and rows out of range read as a default record.
    if (r < 0 || r >= m_grid->RowCount() || m_grid->IsHead(r))
        return {};
    return TMSymptom::Decode(m_grid->Cell(TQuesGrid::ColCode, r));
}

void TAnalysis1::WriteModalities(int r, const TMSymptom &record)
{
    r = row(r);
    if (r < 0 || r >= m_grid->RowCount() || m_grid->IsHead(r))
        return;
    m_grid->SetCell(TQuesGrid::ColCode, r, record.Encode());
}

bool TAnalysis1::ToggleModality(int r, Kind kind, const QString &name, bool on)
{
    r = row(r);
    // The read-only check lives here, so RemoveGroupedModality and other callers inherit it.
    if (m_readOnly || r < 0 || r >= m_grid->RowCount() || m_grid->IsHead(r))
        return false;
    TMSymptom m = ReadModalities(r);
    // The last argument is true only for levels of lesion, which replace the whole part. When
    // Toggle reports no change, nothing is written and false is returned.
    if (!m.Toggle(kind, name, on, kind == TModalityLists::KindLevel))
        return false;
    WriteModalities(r, m);
    return true;
}

QString TAnalysis1::ModalityValue(int r, const QString &name, int field, int change)
{
    r = row(r);
    TMSymptom m = ReadModalities(r);
    // This always works on the active kind, not on a kind the caller passes.
    const QString value = m.Value(m_activeKind, name, field);
    // Reading, a read-only analysis, or a row whose record has no entry for name returns the
    // current value untouched, so a field can only be set on an existing entry.
    if (change < 0 || m_readOnly || !m.Has(m_activeKind, name))
        return value;
    QString next;
    switch (change) {
    case 0:
    case 1:
        next = QString::number(change);
        break;
    case 2:
        next = AdvanceModalityValue(field, value);
        break;
    default:
        // Change 3 and any larger value reset the field to "0".
        next = QStringLiteral("0");
        break;
    }
    // The cell is written only when SetValue reports a change. The returned value is next either
    // way.
    if (m.SetValue(m_activeKind, name, field, next))
        WriteModalities(r, m);
    return next;
}

QList<bool> TAnalysis1::ModalityTicks(Kind kind, int r) const
{
    const TMSymptom m = ReadModalities(r);
    const QStringList names = m.Names(kind);
    QList<bool> ticks;
    const int n = ItemCount(kind);
    ticks.reserve(n);
    for (int i = 0; i < n; ++i)
        ticks << (!ItemIsHeader(kind, i) && names.contains(ItemName(kind, i)));
    return ticks;
}

// ---- grouped list

void TAnalysis1::RebuildGroupedList()
{
    m_grouped.clear();
    const Kind kind = m_activeKind;
    // Each row's names of the active kind, decoded once.
    const int rows = m_grid->RowCount();
    // Indexed by grid row. Header rows keep an empty list and are never matched.
    QList<QStringList> names(rows);
    for (int r = 0; r < rows; ++r)
        if (!m_grid->IsHead(r))
            names[r] = TMSymptom::Decode(m_grid->Cell(TQuesGrid::ColCode, r)).Names(kind);

    const int n = ItemCount(kind);
    // List order drives group order. A row carrying several names of the kind appears once under
    // each item.
    for (int i = 0; i < n; ++i) {
        if (ItemIsHeader(kind, i))
            continue;
        const QString name = ItemName(kind, i);
        if (name.isEmpty())
            continue;
        // Each space becomes " <R>", so every word gets its own marker; for example, "cold air"
        // becomes "<R>COLD <R>AIR".
        const QString header = QStringLiteral("<R>") + Cp1251::upper(name).replace(u' ', QStringLiteral(" <R>"));
        // The item's header is emitted only when its first matching row is found, so an item no
        // row carries adds nothing.
        bool headerAdded = false;
        // section is the latest grid header above the row; lastSection is the one last emitted for
        // this item. Both restart for each item, so every group repeats its section headers. Rows
        // above the first grid header leave section empty, which equals lastSection, so no section
        // header is emitted for them.
        QString section, lastSection;
        for (int r = 0; r < rows; ++r) {
            if (m_grid->IsHead(r)) {
                section = QStringLiteral("<B>") + m_grid->Cell(TQuesGrid::ColText, r);
                continue;
            }
            if (!names[r].contains(name))
                continue;
            if (!headerAdded) {
                m_grouped << TGroupedRow{TGroupedRow::KindHeader, header, name, -2, false, 0, 0};
                headerAdded = true;
            }
            if (section != lastSection) {
                m_grouped << TGroupedRow{TGroupedRow::SectionHeader, section, name, -2, false, 0, 0};
                lastSection = section;
            }
            // Decoded a second time because the cache above keeps only names, not field values.
            const TMSymptom m = TMSymptom::Decode(m_grid->Cell(TQuesGrid::ColCode, r));
            // The tick is true for any repertory value other than "0". A class or mark that is not
            // a number reads as 0.
            m_grouped << TGroupedRow{TGroupedRow::Symptom,
                                     m_grid->Cell(TQuesGrid::ColText, r).left(MaxGroupedText),
                                     name,
                                     r,
                                     m.Value(kind, name, TMSymptom::FieldRepertory) != QStringLiteral("0"),
                                     m.Value(kind, name, TMSymptom::FieldClass).toInt(),
                                     m.Value(kind, name, TMSymptom::FieldMark).toInt()};
        }
    }
}

bool TAnalysis1::SetGroupedTick(int index, bool on)
{
    if (m_readOnly || index < 0 || index >= m_grouped.size() || m_grouped[index].IsHeader())
        return false;
    TGroupedRow &g = m_grouped[index];
    // ModalityValue uses the active kind, the same kind RebuildGroupedList read. The cached tick
    // is patched in place instead of rebuilding the list.
    ModalityValue(g.GridRow, g.Name, TMSymptom::FieldRepertory, on ? 1 : 0);
    g.Checked = on;
    return true;
}

bool TAnalysis1::AdvanceGroupedField(int index, int field)
{
    if (m_readOnly || index < 0 || index >= m_grouped.size() || m_grouped[index].IsHeader() ||
        (field != TMSymptom::FieldClass && field != TMSymptom::FieldMark))
        return false;
    const TGroupedRow &g = m_grouped[index];
    // Only the grid record changes. The row's cached Class and Mark stay as the last rebuild read
    // them, while GroupedValue reads the live record.
    ModalityValue(g.GridRow, g.Name, field, 2);
    return true;
}

QString TAnalysis1::GroupedValue(int index, int field) const
{
    if (index < 0 || index >= m_grouped.size() || m_grouped[index].IsHeader())
        return {};
    const TGroupedRow &g = m_grouped[index];
    // Reads the grid, not the row's cached fields.
    return ReadModalities(g.GridRow).Value(m_activeKind, g.Name, field);
}

bool TAnalysis1::RemoveGroupedModality(int index)
{
    if (m_readOnly || index < 0 || index >= m_grouped.size() || m_grouped[index].IsHeader())
        return false;
    const TGroupedRow g = m_grouped[index];
    if (!ToggleModality(g.GridRow, m_activeKind, g.Name, false))
        return false;
    // The symptom no longer belongs under this item and later indices shift, so the whole list is
    // rebuilt.
    RebuildGroupedList();
    return true;
}

QList<TCheckedItem> TAnalysis1::GroupedItems() const
{
    QList<TCheckedItem> out;
    out.reserve(m_grouped.size());
    for (const TGroupedRow &g : m_grouped)
        out << TCheckedItem{g.Text, g.IsHeader(), g.Checked, g.RowType == TGroupedRow::SectionHeader ? 1 : 0};
    return out;
}

// ---- complexes

TSKSymptomClass *TAnalysis1::Complex(Kind kind, int item)
{
    const auto it = m_complexes.find({kind, item});
    return it == m_complexes.end() ? nullptr : &it->second;
}

const TSKSymptomClass *TAnalysis1::Complex(Kind kind, int item) const
{
    const auto it = m_complexes.find({kind, item});
    return it == m_complexes.end() ? nullptr : &it->second;
}

TSKSymptomClass *TAnalysis1::ShowComplex(Kind kind, int item)
{
    if (item < 0 || item >= ItemCount(kind) || ItemIsHeader(kind, item))
        return nullptr;
    // An existing complex is returned as is. std::map nodes stay put, so the pointer lasts until
    // SetLists, ClearComplexes or SetAnalyse2Sk clears the map.
    if (TSKSymptomClass *c = Complex(kind, item))
        return c;
    return &m_complexes.emplace(std::make_pair(kind, item), TSKSymptomClass::Initial(ItemName(kind, item)))
                .first->second;
}

// ---- fields

TDinArray TAnalysis1::Analyse2() const
{
    TDinArray items = m_grid->SymptomColumn(TQuesGrid::ColCode);
    // Only trailing empties go. For example, ["a", "", "b", "", ""] becomes ["a", "", "b"],
    // keeping each remaining item's position.
    while (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    return items;
}

void TAnalysis1::SetAnalyse2(const TDinArray &items)
{
    m_grid->SetSymptomColumn(TQuesGrid::ColCode, items);
}

TDinArray TAnalysis1::Analyse2Sk() const
{
    TDinArray out;
    // The map orders keys by kind, then index, so modalities come first, then miasms, then levels.
    for (const auto &[key, complex] : m_complexes)
        if (!complex.IsEmpty())
            out << complex.Encode();
    return out;
}

void TAnalysis1::SetAnalyse2Sk(const TDinArray &items)
{
    m_complexes.clear();
    for (const QString &item : items) {
        const QString owner = TSKSymptomClass::OwnerOf(item);
        if (owner.isEmpty())
            continue;
        // Kinds are tried in order, and the first list holding the owner name takes the complex. A
        // later item with the same owner replaces an earlier one through insert_or_assign.
        for (Kind kind = 1; kind <= TMSymptom::KindCount; ++kind) {
            const int index = FindItem(kind, owner);
            if (index < 0)
                continue;
            TSKSymptomClass c = TSKSymptomClass::Decode(item);
            c.Owner = ItemName(kind, index);
            m_complexes.insert_or_assign(std::make_pair(kind, index), std::move(c));
            break;
        }
    }
}
