#pragma once

#include "symptom.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <string>
#include <vector>

// The rubric tree of one repertory as read from its text: level-0 rubrics
// (`TopSymptoms`), their children and grandchildren, with the identifier
// lookups and the readable names built from them. It also keeps the
// dictionary of normalised remedy names its rubrics use.
class TRepertory
{
public:
    TRepertory();
    ~TRepertory();
    TRepertory(const TRepertory &) = delete;
    TRepertory &operator=(const TRepertory &) = delete;

    // Parses a repertory text (Windows-1251, the whole plain text in memory)
    // and replaces what was loaded; the text's memory becomes the store of
    // the rubrics' fields. Damaged text loads what it can.
    void Load(QByteArray text);
    void Clear();

    int TopCount() const { return static_cast<int>(m_top.size()); }
    TSymptom *Top(int n) const;
    // Every linked record in file order.
    int RecordCount() const { return static_cast<int>(m_recordCount); }
    TSymptom *Record(int i) const
    {
        return &m_records[static_cast<size_t>(i) >> RecordBlockBits][static_cast<size_t>(i) & (RecordBlock - 1)];
    }

    // Level 0: TopCount; level 1: children of level-0 rubric n; level 2:
    // children of child m of level-0 rubric n. -1 outside the tree.
    int SymptomCount(int level, int n, int m) const;
    // The same addressing: level 0 rubric index; level 1 child index of
    // level-0 rubric n; level 2 child index of child m of level-0 rubric n.
    TSymptom *SymptomAt(int level, int index, int m, int n) const;

    // The record an identifier "<n>*<m>*<k>" names, or nullptr.
    TSymptom *FindSymptomById(const QString &id) const;
    TSymptom *FindSymptom(int n, int m, int k) const;

    // The readable name of a rubric; see the comments in the source.
    QString SymptomFullName(const QString &id, bool withArrows, bool bareName) const;
    // The caption of the nearest bold level-0 rubric before index n, and a
    // blank, for a caption that is not bold itself; otherwise empty.
    QString SectionHeaderOf(const QString &caption, int n) const;
    // Index of the nearest bold level-0 rubric before n, or -1.
    int SectionIndexBefore(int n) const;
    // The path of a level-2 rubric inside its dash-indented list: child k of
    // a level-1 rubric.
    QString DashPath(const TSymptom *parent, int k) const;
    static int PageOf(const TSymptom *s);

    // Rubrics whose page (PageOf) is p, depth first in file order; comment
    // rubrics are skipped with their children, and the walk stops at the first
    // rubric with a later page (the repertory is in page order).
    QList<TSymptom *> FindByPage(int page) const;
    // Rubrics whose caption without markup, in lower case, begins with (or,
    // with anywhere, contains) the text in lower case; depth first, comments
    // included. Texts of fewer than three characters find nothing.
    QList<TSymptom *> FindByName(const QString &text, bool anywhere) const;
    // The lower-cased captions without markup that FindByName scans, built
    // once per load (at the first search, or here at start-up).
    void BuildNameSearch() const;
    size_t NameSearchBytes() const;

    // The normalised remedy-name dictionary (names added as rubrics build theirs).
    int RemedyNameCount() const { return static_cast<int>(m_names.size()); }
    QString RemedyName(int index) const;
    QByteArrayView RemedyNameBytes(int index) const;
    // -1 when no rubric built so far uses the name.
    int FindRemedyName(const QString &name) const;
    // Builds the names of every rubric (for statistics).
    void BuildAllRemedyNames() const;
    // Distinct remedy names over all rubrics; built once per load and kept.
    int DistinctRemedyCount() const;

    // Bytes the tree holds, for the memory figures of the benchmark.
    size_t MemoryUsed() const;

private:
    friend class TSymptom;
    friend class TRepertoryParser;

    // Bump store for name entries: pointers stay valid until Clear.
    template<typename T>
    struct Store
    {
        std::vector<std::unique_ptr<T[]>> blocks;
        std::vector<size_t> sizes;
        T *current = nullptr;
        size_t used = 0, capacity = 0;
        T *alloc(size_t n);
        void clear();
        size_t bytes() const;
    };

    void buildRemedyNames(const TSymptom *s) const;

    // Records in blocks, so that a growing repertory never copies them.
    static constexpr size_t RecordBlockBits = 12;
    static constexpr size_t RecordBlock = size_t(1) << RecordBlockBits;
    TSymptom *appendRecord();

    std::vector<std::unique_ptr<TSymptom[]>> m_records;
    size_t m_recordCount = 0;
    std::vector<uint32_t> m_top;
    std::vector<uint32_t> m_children;   // children of every record, each record's range in order
    std::vector<int32_t> m_sectionBefore;  // per level-0 index: nearest bold level-0 index before it
    QByteArray m_text;  // the fields of every record, one record after another
    mutable Store<uint32_t> m_entries;
    mutable std::vector<std::string> m_names;
    mutable QHash<QByteArray, int> m_nameIndex;
    mutable int m_distinctRemedies = -1;
    // FindByName's text: every caption lowered and without markup, depth
    // first, each followed by a NUL, caption i starting at m_captionStart[i].
    // Caption i is Record(i) when the walk is the file order (m_captionOrder
    // empty), else m_captionOrder[i].
    mutable std::string m_captionText;
    mutable std::vector<uint32_t> m_captionStart;
    mutable std::vector<TSymptom *> m_captionOrder;
};
