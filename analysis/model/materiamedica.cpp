/*
 * Loads a two-level materia medica from reference text. Every accepted line becomes an entry in a
 * deque, whose elements keep their addresses as it grows. m_top lists the remedies by pointer, and
 * each child is added to the Children of the latest remedy. Each entry's Key records its position,
 * which FindMateriaItem parses back. MateriaItem and MateriaCount reach the same tree by level and
 * index.
 */
#include "materiamedica.h"

#include "analysistext.h"


void TMateriaMedica::Clear()
{
    m_top.clear();
    m_store.clear();
}

void TMateriaMedica::LoadMateriaMedica(QByteArrayView plain)
{
    LoadText(DecodeReferenceText(plain));
}

void TMateriaMedica::LoadText(QStringView text)
{
    Clear();
    if (!IsPlainText(text))
        return;
    const QStringList lines = SplitTextLines(text);
    for (const QString &line : lines) {
        // A line needs at least the three mark characters; shorter lines are dropped.
        if (line.size() < 3)
            continue;
        const QChar level = line[2];
        if (level != u'0' && level != u'1')
            continue;
        if (level == u'1' && m_top.isEmpty())
            continue;
        TASymptom &e = m_store.emplace_back();
        e.FontClass = line[0];
        e.Heading1 = line[1] == u'1';
        e.Heading2 = line[1] == u'2';
        e.Text = line.mid(3);
        if (level == u'0') {
            // Before the append, m_top.size() is the new remedy's index, so the third remedy gets
            // "2*-1".
            e.Key = QString::number(m_top.size()) + QStringLiteral("*-1");
            m_top << &e;
        } else {
            TASymptom *parent = m_top.last();
            // The parent's index and the child's position under it, so the first child of the
            // third remedy gets "2*0".
            e.Key = QString::number(m_top.size() - 1) + u'*' + QString::number(parent->Children.size());
            parent->Children << &e;
        }
    }
}

TASymptom *TMateriaMedica::Top(int index) const
{
    return index >= 0 && index < m_top.size() ? m_top[index] : nullptr;
}

TASymptom *TMateriaMedica::FindMateriaItem(const QString &key) const
{
    // Anything other than exactly one "*" gives nullptr.
    const QStringList parts = key.split(u'*');
    if (parts.size() != 2)
        return nullptr;
    bool ok = false;
    int t = parts[0].toInt(&ok);
    if (!ok)
        t = -1;
    int c = parts[1].toInt(&ok);
    if (!ok)
        c = -1;
    TASymptom *top = Top(t);
    if (!top)
        return nullptr;
    if (c == -1)
        return top;
    return c >= 0 && c < top->Children.size() ? top->Children[c] : nullptr;
}

TASymptom *TMateriaMedica::MateriaItem(int level, int index, int parent) const
{
    if (level == 0)
        return Top(index);
    if (level != 1)
        return nullptr;
    const TASymptom *top = Top(parent);
    return top && index >= 0 && index < top->Children.size() ? top->Children[index] : nullptr;
}

int TMateriaMedica::MateriaCount(int level, int parent) const
{
    if (level == 0)
        return TopCount();
    // Any level other than 0 or 1 counts 0.
    const TASymptom *top = level == 1 ? Top(parent) : nullptr;
    return top ? top->ChildCount() : 0;
}

void TMateriaMedica::ResetMarks()
{
    // Only the marks are reset; texts, keys and the tree stay as loaded.
    for (TASymptom &e : m_store) {
        e.Chosen = false;
        e.Used = true;
        e.Grade = 0;
    }
}
