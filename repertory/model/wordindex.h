#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TRepertory;
class TWordQuery;

// The word index of one repertory, built once after loading, for the word
// search over rubric names.
//
// A rubric's full name (as SymptomFullName gives it, without arrows, not
// bare, markup removed) is the full name of one other rubric followed by the
// rubric's own caption: a level-2 rubric continues the one its dash-indented
// path ends with, or else its level-1 rubric; a level-1 rubric continues its
// level-0 rubric; a level-0 rubric that is not bold continues its section.
// So the index keeps, per rubric, only the words of its own caption (as
// numbers into a sorted word list) and the rubric it continues. A search
// walks the rubrics in file order and carries the state of matching from the
// continued rubric into each caption, phrases across captions included.
class TWordIndex
{
public:
    TWordIndex();
    ~TWordIndex();

    void Build(const TRepertory &repertory);
    void Clear();

    // Record numbers (TRepertory::Record) of the rubrics whose full name the
    // query matches, in file order. Records whose identifier does not lead
    // back to them (possible only in damaged text) are never found.
    std::vector<int> Search(const TWordQuery &query) const;

    int RecordCount() const { return static_cast<int>(m_parent.size()); }
    int VocabularySize() const { return m_vocabStart.empty() ? 0 : static_cast<int>(m_vocabStart.size() - 1); }
    // Bytes the index holds, for the memory figures of the benchmark.
    size_t MemoryUsed() const;

private:
    template <typename Token>
    void run(const std::vector<Token> &tokens, const std::vector<uint64_t> &mask, uint64_t starts, uint64_t ends,
             uint64_t positive, uint64_t negative, std::vector<int> *hits) const;
    // The range [first, last) of the sorted words that begin with prefix.
    std::pair<uint32_t, uint32_t> prefixRange(const std::string &prefix) const;

    static constexpr uint32_t NoParent = UINT32_MAX;
    static constexpr uint32_t Unreachable = UINT32_MAX - 1;

    std::vector<uint32_t> m_parent;     // per record: the record its full name continues
    std::vector<uint32_t> m_tokenStart; // per record and one more: where its words start
    // The words of the captions, one after another; 16 bits while the word
    // list allows it, which is the usual case.
    std::vector<uint16_t> m_tokens16;
    std::vector<uint32_t> m_tokens32;
    std::string m_vocab;                // the distinct folded words, sorted, one after another
    std::vector<uint32_t> m_vocabStart; // per word and one more: where it starts in m_vocab
    // The matching state of every record during a search; kept, so that a
    // search touches no new memory.
    mutable std::vector<uint64_t> m_state;
};
