#pragma once

#include "asymptom.h"

#include <QByteArrayView>

#include <deque>

// The materia medica tree read from analyse1.ini. One entry per line:
// character 1 the font class, character 2 the heading mark ("1" first-level,
// "2" second-level heading), character 3 the level ("0" a remedy, "1" a child
// of the latest remedy), the text from character 4 on. Empty lines, lines of
// another level and children before the first remedy are skipped.
class TMateriaMedica
{
public:
    void Clear();
    // Replaces the tree with the entries of a Windows-1251 text.
    void LoadMateriaMedica(QByteArrayView plain);
    void LoadText(QStringView text);

    int TopCount() const { return int(m_top.size()); }
    TASymptom *Top(int index) const;
    int SymptomCount() const { return int(m_store.size()) - TopCount(); }

    // The entry a Key names: "t*-1" top-level entry t, "t*c" child c of it;
    // nullptr for anything else.
    TASymptom *FindMateriaItem(const QString &key) const;
    // Level 0: top-level entry index; level 1: child index of top-level entry
    // parent. nullptr outside the tree.
    TASymptom *MateriaItem(int level, int index, int parent) const;
    // Level 0: the number of remedies; level 1: the children of parent (0
    // when parent is no remedy).
    int MateriaCount(int level, int parent) const;

    // Every entry: Chosen 0, Used 1, Grade 0.
    void ResetMarks();

private:
    std::deque<TASymptom> m_store;  // stable addresses as it grows
    QList<TASymptom *> m_top;
};
