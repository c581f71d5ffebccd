#pragma once

#include "analysis1.h"
#include "asymptom.h"

#include "common/model/textutil.h"

#include <QList>
#include <QString>

class TMateriaMedica;

// One row of a result list of analysis 2: a heading of the remedy's text
// (no tick) or a chosen symptom with its entry.
struct TMateriaRow
{
    QString Text;
    bool Header = false;
    bool Checked = false;
    int Level = 0;              // headers: 0 first-level, 1 second-level
    TASymptom *Entry = nullptr; // nullptr for a header
};

// Analysis 2 by the materia medica without its widgets: the remedy chosen,
// the ticks of its symptoms (Chosen), the three result lists grouped by the
// book's font class, their ticks (Used) and grades, and ANALYSE1.
//
// The marks live in the shared materia medica tree; LoadAnalyse1 resets them.
class TAnalysis2
{
public:
    static constexpr int MaxText = 512;
    enum List { ListBold = 0, ListItalic = 1, ListPlain = 2, ListCount = 3 };

    explicit TAnalysis2(TMateriaMedica *materia = nullptr);
    void SetMateria(TMateriaMedica *materia);

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    int SelectedRemedy() const { return m_selected; }
    // Any index outside the remedies selects none (-1).
    void SetSelectedRemedy(int remedy);
    int RemedyCount() const;
    QString RemedyText(int remedy) const;

    // The children of the selected remedy (headings and symptoms).
    int ChildCount() const;
    TASymptom *Child(int index) const;
    static bool IsHeading(const TASymptom *s) { return s && (s->Heading1 || s->Heading2); }
    // The first 512 characters of an entry's text, as the lists show it.
    static QString RowText(const TASymptom *s);

    // Ticks a symptom (not a heading) of the selected remedy.
    bool SetChosen(int child, bool on);
    // "Снять выделение": every child of the selected remedy unticked.
    bool ClearChosen();
    // The first child from `from` on whose text, without markup, begins with
    // the prefix (any case); -1 when none.
    int FindSymptom(const QString &prefix, int from = 0) const;

    void RebuildMateriaResults();
    const QList<TMateriaRow> &Results(int list) const;
    bool SetUsed(int list, int row, bool on);
    // Grade 0 -> 1 -> 2 -> 3 -> 0; returns the grade afterwards.
    int AdvanceGrade(int list, int row);
    // A right click: the symptom leaves the results (Chosen cleared).
    bool RemoveResult(int list, int row);
    // Where a result row's entry sits: its remedy and child index.
    bool Locate(int list, int row, int *remedy, int *child) const;
    // The rows of a list for the repertorization window.
    QList<TCheckedItem> Items(int list) const;

    // ---- ANALYSE1: key "/" used "/" grade for every symptom row of the
    // three lists in order. Loading resets every mark first, skips keys that
    // no longer resolve and takes the remedy from the first item's key.
    void LoadAnalyse1(const TDinArray &items);
    TDinArray Analyse1() const;

private:
    const TMateriaRow *resultRow(int list, int row) const;

    TMateriaMedica *m_materia = nullptr;
    int m_selected = -1;
    bool m_readOnly = false;
    QList<TMateriaRow> m_results[ListCount];
};
