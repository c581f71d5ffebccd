#pragma once

#include "msymptom.h"
#include "skcomplex.h"

#include "common/model/textutil.h"

#include <QList>
#include <QString>

#include <map>
#include <utility>

class TModalityLists;
class TQuesGrid;

// One row of the grouped list "Сгруппированные": a header of a list item
// ("<R>" and the item in upper case, each word red), a header of a
// questioning section ("<B>" and its title) or a symptom.
struct TGroupedRow
{
    enum Type { KindHeader, SectionHeader, Symptom };

    Type RowType = Symptom;
    QString Text;
    QString Name;     // the list item the row is grouped under
    int GridRow = -2; // the questioning row of a symptom; -2 for a header
    bool Checked = false;
    int Class = 0; // symptoms: the symptom class and the mark as the rebuild read them
    int Mark = 0;

    bool IsHeader() const { return RowType != Symptom; }
};

// One item for the repertorization window's panel of items marked in the
// analysis: its text with markup, whether it is a header, and its tick.
struct TCheckedItem
{
    QString Text;
    bool Header = false;
    bool Checked = false;
    int Level = 0; // headers: 0 a list item's, 1 a section's
};

// What "В реперториум" takes from a result list: every ticked row and every
// header that a ticked row follows before the next header of its level or
// above (so a modality header counts for the sections under it).
QList<TCheckedItem> ItemsForRepertory(const QList<TCheckedItem> &rows);
// The same choice as one flag per row: whether ItemsForRepertory keeps it.
QList<bool> RowsForRepertory(const QList<TCheckedItem> &rows);

// Analysis 1 with modalities, without its widgets: the modality records of
// the questioning rows (kept in the grid's code cells), the grouped list of
// the active kind, and the symptom complex of each list item.
class TAnalysis1
{
public:
    using Kind = int; // 1 modalities, 2 miasms, 3 levels of lesion
    static constexpr int MaxGroupedText = 512;

    explicit TAnalysis1(TQuesGrid *grid, const TModalityLists *lists = nullptr);

    void SetLists(const TModalityLists *lists);
    TQuesGrid *Grid() const { return m_grid; }

    // The items of a kind's list; a modality header is no item one can tick.
    int ItemCount(Kind kind) const;
    QString ItemName(Kind kind, int index) const;
    bool ItemIsHeader(Kind kind, int index) const;
    // The first item (no header) whose name is name exactly, or -1.
    int FindItem(Kind kind, const QString &name) const;

    // The kind of the list whose radio button is on.
    Kind ActiveKind() const { return m_activeKind; }
    void SetActiveKind(Kind kind);

    // Read-only analyses change nothing.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // ---- modality records. row -1: the grid's current row.
    TMSymptom ReadModalities(int row = -1) const;
    void WriteModalities(int row, const TMSymptom &record);
    // Adds or removes an entry; a level of lesion replaces the whole part.
    bool ToggleModality(int row, Kind kind, const QString &name, bool on);
    // Field 2 to 4 of the active kind's entry. change: -1 only reads, 0 or 1
    // sets that value, 2 advances, 3 sets 0. Returns the value afterwards.
    QString ModalityValue(int row, const QString &name, int field, int change);
    // One tick per item of the kind's list, as the row's record has them.
    QList<bool> ModalityTicks(Kind kind, int row = -1) const;

    // ---- the grouped list of the active kind
    void RebuildGroupedList();
    const QList<TGroupedRow> &Grouped() const { return m_grouped; }
    // The tick of a symptom row: whether it goes to repertorization.
    bool SetGroupedTick(int index, bool on);
    // Advances the symptom class (field 2) or the mark (field 3).
    bool AdvanceGroupedField(int index, int field);
    // Field 2 to 4 of a grouped symptom row's entry.
    QString GroupedValue(int index, int field) const;
    // Removes the row's item from its symptom and rebuilds the list.
    bool RemoveGroupedModality(int index);
    // The grouped list as items for the repertorization window.
    QList<TCheckedItem> GroupedItems() const;

    // ---- symptom complexes
    TSKSymptomClass *Complex(Kind kind, int item);
    const TSKSymptomClass *Complex(Kind kind, int item) const;
    // The item's complex, made in its initial state when it has none;
    // nullptr for a header or an index out of range.
    TSKSymptomClass *ShowComplex(Kind kind, int item);
    void ClearComplexes() { m_complexes.clear(); }

    // ---- reception fields
    // ANALYSE2: the code cell of every symptom row, top to bottom (trailing
    // empty items left out; missing items read as empty).
    TDinArray Analyse2() const;
    void SetAnalyse2(const TDinArray &items);
    // ANALYSE2SK: one item per complex that is not empty, modalities first.
    TDinArray Analyse2Sk() const;
    // Replaces every complex; an item whose owner no list holds is dropped.
    void SetAnalyse2Sk(const TDinArray &items);

private:
    int row(int r) const;

    TQuesGrid *m_grid;
    const TModalityLists *m_lists = nullptr;
    Kind m_activeKind = 1;
    bool m_readOnly = false;
    QList<TGroupedRow> m_grouped;
    std::map<std::pair<int, int>, TSKSymptomClass> m_complexes;
};
