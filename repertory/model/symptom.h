#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>

class TRepertory;

// One rubric of a repertory. A repertory of a quarter of a million rubrics
// must stay small in memory, so the record keeps its texts once, as the
// repertory's Windows-1251 bytes in one block of the repertory's text store,
// and its children as a range of the repertory's child table. The accessors
// decode on demand. Records live as long as their repertory and never move.
class TSymptom
{
public:
    // The texts of a record, in the order they are stored.
    enum Field : int { FieldCaption, FieldRemedies, FieldGrades, FieldBookRef, FieldExtraRef, FieldCount };

    // "<n>*<m>*<k>" as given when the record was linked into the tree.
    QString Id() const;
    int IdLevel0() const { return m_id[0]; }
    int IdLevel1() const { return m_id[1]; }
    int IdLevel2() const { return m_id[2]; }
    // 0, 1 or 2: the level the record was linked at.
    int Level() const { return m_id[2] != -1 ? 2 : m_id[1] != -1 ? 1 : 0; }

    QString Caption() const { return text(FieldCaption); }
    QString Remedies() const { return text(FieldRemedies); }
    QString Grades() const { return text(FieldGrades); }
    QString BookRef() const { return text(FieldBookRef); }
    QString ExtraRef() const { return text(FieldExtraRef); }
    QString text(Field field) const;
    // The field's bytes as stored (Windows-1251).
    QByteArrayView raw(Field field) const;

    bool IsComment() const { return m_flags & FlagComment; }
    bool IsModality() const { return m_flags & FlagModality; }
    // A rubric without remedies cannot be chosen.
    bool HasRemedies() const { return m_len[FieldRemedies] != 0; }

    // Chosen for the current case (the check mark of the lists).
    bool Chosen() const { return m_flags & FlagChosen; }
    void SetChosen(bool on) { setFlag(FlagChosen, on); }
    // Counted by the repertorization while chosen.
    bool Used() const { return m_flags & FlagUsed; }
    void SetUsed(bool on) { setFlag(FlagUsed, on); }

    int ChildCount() const { return static_cast<int>(m_childCount); }
    // Child i in file order; nullptr out of range.
    TSymptom *Child(int i) const;

    // The normalised remedy names, built on first use and kept.
    QStringList RemedyNames() const;
    // The same names as entries of the repertory's name dictionary, each
    // packed as (name index << 4) | grade, the grade 0 to 9 from Grades.
    std::span<const uint32_t> RemedyEntries() const;
    static int EntryName(uint32_t entry) { return static_cast<int>(entry >> 4); }
    static int EntryGrade(uint32_t entry) { return static_cast<int>(entry & 0xF); }

    const TRepertory *Repertory() const { return m_owner; }

private:
    friend class TRepertory;
    friend class TRepertoryParser;

    enum Flag : uint8_t { FlagComment = 1, FlagModality = 2, FlagChosen = 4, FlagUsed = 8, FlagNamesBuilt = 16 };
    void setFlag(Flag f, bool on) { m_flags = on ? (m_flags | f) : (m_flags & ~f); }

    const TRepertory *m_owner = nullptr;
    qsizetype m_textAt = -1;                // where its fields start in the repertory's text store
    mutable const uint32_t *m_names = nullptr;
    uint32_t m_len[FieldCount] = {};
    int32_t m_id[3] = {-1, -1, -1};
    uint32_t m_firstChild = 0;
    uint32_t m_childCount = 0;
    mutable uint32_t m_nameCount = 0;
    mutable uint8_t m_flags = FlagUsed;
};
