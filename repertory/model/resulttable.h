#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

// The ranked remedy table of one page, rebuilt by every recomputation: one
// row per remedy in sorted order, with its grade in every chosen rubric.
class TResultTable
{
public:
    struct Row
    {
        int NameIndex = -1;   // in the repertory's name dictionary
        QString Name;         // normalised remedy name
        bool Check = false;   // marked for differentiation
        int Cnt = 0;          // "совп"
        int Summ = 0;         // sum of grade x weight of the counted rubrics
        double Score = 0;     // "сумм" of the page's method (Summ under "Сумма")
        std::array<int, 4> Summ2{};  // counts of grades 4, 3, 2, 1 (by-degree sort only)
    };

    int RowCount() const { return static_cast<int>(m_rows.size()); }
    int ColumnCount() const { return m_columns; }  // chosen rubrics
    const Row &RowAt(int r) const { return m_rows[static_cast<size_t>(r)]; }
    Row &RowAt(int r) { return m_rows[static_cast<size_t>(r)]; }
    // Grade of remedy row r in chosen rubric c, 0 when absent.
    int Grade(int r, int c) const { return m_grades[static_cast<size_t>(r) * static_cast<size_t>(m_columns) + static_cast<size_t>(c)]; }
    // "Summ2" as the grid shows it: "a*b*c*d", or "0" when the by-degree sort is off.
    QString Summ2Text(int r) const;
    bool Summ2On() const { return m_summ2On; }
    int FindRow(const QString &name) const;
    // "сумм" as shown: whole under "Сумма", one decimal under "Малые рубрики".
    QString ScoreText(int r) const;
    bool SmallRubrics() const { return m_small; }
    // Remedies the counted rubrics gave before elimination removed them all.
    bool AllEliminated() const { return m_allEliminated; }

private:
    friend class TRepertoryPage;
    std::vector<Row> m_rows;
    std::vector<uint8_t> m_grades;
    int m_columns = 0;
    bool m_summ2On = false;
    bool m_small = false;
    bool m_allEliminated = false;
};
