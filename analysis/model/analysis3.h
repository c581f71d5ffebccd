#pragma once

#include "analysis1.h"

#include "common/model/textutil.h"

#include <QList>
#include <QString>

class TQuesGrid;
class TQuesLinks;

// One row of the lists of analysis 3: a section header ("<B>" and its
// title) or a symptom of grid 201 with its grid row.
struct TPimRow
{
    QString Text;
    bool Header = false;
    bool Checked = false;
    int GridRow = -2; // -2 for a header
};

// Analysis 3 by the body functions without its widgets. The function chosen
// sets the sections of grid 201; each symptom row keeps its record in the
// extra cell: marked "|" grade "|" to repertorization ("0"/"1", "0".."3",
// "0"/"1"), so the record moves with its row.
class TAnalysis3
{
public:
    enum Field { FieldMarked = 1, FieldGrade = 2, FieldRepertory = 3 };

    explicit TAnalysis3(TQuesGrid *grid, const TQuesLinks *links = nullptr);
    void SetLinks(const TQuesLinks *links) { m_links = links; }
    TQuesGrid *Grid() const { return m_grid; }

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    int CurrentFunction() const { return m_function; }
    // Sets the function and resets grid 201 to its template (rows lost);
    // -1 or an index outside the functions gives the single section.
    void ResetToFunction(int function);
    // The user's choice of a function: asks "Изменить функцию?" ("Нет" the
    // default, the grid's rows are lost) and on Yes resets the grid to it.
    // False when the function stays as it was.
    bool ChooseFunction(int function);

    // One field of a row's record. change -1 reads (a missing field reads
    // "0"), 0 or 1 sets it, 2 advances (the grade wraps at 4, the other
    // fields go to "0"). Returns the value afterwards.
    QString PimValue(int row, int field, int change);

    void RebuildPimLists();
    const QList<TPimRow> &AllRows() const { return m_all; }       // " Cимптомы ЦО"
    const QList<TPimRow> &MarkedRows() const { return m_marked; } // " Отмеченные симптомы"
    // Ticks of the two lists; false for a header or in a read-only analysis.
    bool SetMarked(int index, bool on);
    bool SetToRepertory(int index, bool on);
    bool AdvanceGrade(int index);
    QList<TCheckedItem> MarkedItems() const;

    // ---- QUESPIM and ANALYSE3. The first ANALYSE3 item carries the function:
    // "function?record".
    void LoadAnalyse3(const TDinArray &quesPim, const TDinArray &analyse3);
    TDinArray Analyse3() const;

private:
    bool symptom(int row) const;

    TQuesGrid *m_grid;
    const TQuesLinks *m_links;
    int m_function = -1;
    TDinArray m_loaded; // ANALYSE3 as read, given back while no function is chosen and nothing is marked
    bool m_readOnly = false;
    QList<TPimRow> m_all;
    QList<TPimRow> m_marked;
};
