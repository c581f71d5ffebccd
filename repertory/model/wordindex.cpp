#include "wordindex.h"

#include "repertory.h"
#include "rubrictext.h"
#include "wordquery.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string_view>

namespace {

// The text with the markup tags removed as the displayed names remove them
// (the text itself when it has none):
// every "<B>", then every "<I>", "<U>" and "<R>", each tag in one pass.
QByteArrayView stripMarkup(QByteArrayView text, std::string *out, std::string *tmp)
{
    if (!text.contains('<'))
        return text;
    out->assign(text.data(), static_cast<size_t>(text.size()));
    for (const char tag : {'B', 'I', 'U', 'R'}) {
        tmp->clear();
        const std::string &s = *out;
        for (size_t i = 0; i < s.size();) {
            if (i + 2 < s.size() && s[i] == '<' && s[i + 1] == tag && s[i + 2] == '>') {
                i += 3;
                continue;
            }
            tmp->push_back(s[i++]);
        }
        out->swap(*tmp);
    }
    return QByteArrayView(out->data(), static_cast<qsizetype>(out->size()));
}

// The distinct words met while building, numbered in the order first met.
class WordTable
{
public:
    static constexpr uint32_t Basis = 2166136261u;
    static uint32_t step(uint32_t h, unsigned char c) { return (h ^ c) * 16777619u; }

    WordTable() { m_slots.assign(1024, 0); }

    // A word with its hash (Basis stepped over its bytes).
    uint32_t add(std::string_view word, uint32_t h)
    {
        size_t at = spread(h) & (m_slots.size() - 1);
        while (const uint32_t slot = m_slots[at]) {
            if (m_hash[slot - 1] == h) {
                const std::string_view known = this->at(slot - 1);
                if (known.size() == word.size() && std::memcmp(known.data(), word.data(), word.size()) == 0)
                    return slot - 1;
            }
            at = (at + 1) & (m_slots.size() - 1);
        }
        const auto id = static_cast<uint32_t>(m_start.size());
        m_start.push_back(static_cast<uint32_t>(m_text.size()));
        m_hash.push_back(h);
        m_text.append(word);
        m_slots[at] = id + 1;
        if (m_start.size() * 2 > m_slots.size())
            grow();
        return id;
    }

    size_t size() const { return m_start.size(); }
    std::string_view at(uint32_t id) const
    {
        const size_t begin = m_start[id];
        const size_t end = id + 1 < m_start.size() ? m_start[id + 1] : m_text.size();
        return std::string_view(m_text).substr(begin, end - begin);
    }

private:
    static size_t spread(uint32_t h) { return static_cast<size_t>(h ^ (h >> 15)); }

    void grow()
    {
        std::vector<uint32_t> fresh(m_slots.size() * 2, 0);
        for (uint32_t id = 0; id < m_start.size(); ++id) {
            size_t at = spread(m_hash[id]) & (fresh.size() - 1);
            while (fresh[at])
                at = (at + 1) & (fresh.size() - 1);
            fresh[at] = id + 1;
        }
        m_slots.swap(fresh);
    }

    std::vector<uint32_t> m_slots; // word number + 1, 0 for a free slot
    std::vector<uint32_t> m_start;
    std::vector<uint32_t> m_hash;
    std::string m_text;
};

} // namespace

TWordIndex::TWordIndex() = default;
TWordIndex::~TWordIndex() = default;

void TWordIndex::Clear()
{
    // Moving empty ones in gives the memory back (assigning {} would keep it).
    m_parent = std::vector<uint32_t>();
    m_tokenStart = std::vector<uint32_t>();
    m_tokens16 = std::vector<uint16_t>();
    m_tokens32 = std::vector<uint32_t>();
    m_vocab = std::string();
    m_vocabStart = std::vector<uint32_t>();
    m_state = std::vector<uint64_t>();
}

void TWordIndex::Build(const TRepertory &rep)
{
    Clear();
    const int count = rep.RecordCount();
    m_parent.assign(static_cast<size_t>(count), NoParent);
    m_tokenStart.assign(static_cast<size_t>(count) + 1, 0);

    WordTable table;
    std::vector<uint32_t> tokens;
    tokens.reserve(static_cast<size_t>(count) * 4);
    std::string plain, tmp, longWord;
    char word[64];
    // The folded byte of each letter or digit, 0 for the others (no letter folds to 0).
    unsigned char wordFold[256];
    for (int b = 0; b < 256; ++b)
        wordFold[b] =
            TWordQuery::WordBytes()[static_cast<size_t>(b)] ? TWordQuery::FoldTable()[static_cast<size_t>(b)] : 0;

    std::vector<uint32_t> topRecords; // record number of each level-0 rubric
    uint32_t lastTop = NoParent, lastMid = NoParent;
    // The dash-indented list of the current level-1 rubric: earlier children
    // that may still start a later child's path, with their indentation
    // (shallower towards the bottom). A later child's path starts at the
    // nearest earlier child that neither begins with a blank nor is indented
    // as deep as it is, or deeper.
    constexpr int Blank = 1 << 20;
    struct Open
    {
        uint32_t record;
        int depth;
    };
    std::vector<Open> open;

    for (int i = 0; i < count; ++i) {
        const TSymptom *s = rep.Record(i);
        const auto self = static_cast<uint32_t>(i);
        const QByteArrayView caption = s->raw(TSymptom::FieldCaption);
        uint32_t parent = NoParent;
        switch (s->Level()) {
        case 0:
            topRecords.push_back(self);
            lastTop = self;
            open.clear();
            if (!RubricText::StartsWithBold(caption)) {
                const int section = rep.SectionIndexBefore(s->IdLevel0());
                if (section >= 0 && static_cast<size_t>(section) < topRecords.size())
                    parent = topRecords[static_cast<size_t>(section)];
            }
            break;
        case 1:
            parent = lastTop;
            lastMid = self;
            open.clear();
            break;
        default: {
            const int depth = RubricText::DashPrefixLength(caption);
            const int key = caption.startsWith(' ') ? Blank : depth;
            uint32_t pathEnd = NoParent;
            if (depth > 0) {
                while (!open.empty() && open.back().depth >= depth)
                    open.pop_back();
                if (!open.empty())
                    pathEnd = open.back().record;
            } else if (key == 0) {
                open.clear();
            }
            open.push_back({self, key});
            parent = pathEnd != NoParent ? pathEnd : lastMid;
            break;
        }
        }
        // A record the tree does not lead back to by its identifier has no
        // full name of its own (only in damaged text).
        if (rep.FindSymptom(s->IdLevel0(), s->IdLevel1(), s->IdLevel2()) != s || (s->Level() > 0 && parent == NoParent))
            parent = Unreachable;
        m_parent[self] = parent;

        // The words of the caption (runs of letters and digits, folded),
        // hashed on the way.
        const QByteArrayView text = stripMarkup(caption, &plain, &tmp);
        const auto *p = reinterpret_cast<const unsigned char *>(text.data());
        const auto *const e = p + text.size();
        while (p < e) {
            while (p < e && !wordFold[*p])
                ++p;
            if (p == e)
                break;
            const unsigned char *const begin = p;
            uint32_t h = WordTable::Basis;
            size_t n = 0;
            for (unsigned char f; p < e && (f = wordFold[*p]) != 0; ++p, ++n) {
                h = WordTable::step(h, f);
                if (n < sizeof(word))
                    word[n] = static_cast<char>(f);
            }
            if (n <= sizeof(word)) {
                tokens.push_back(table.add(std::string_view(word, n), h));
            } else {
                longWord.clear();
                for (const unsigned char *q = begin; q < p; ++q)
                    longWord.push_back(static_cast<char>(wordFold[*q]));
                tokens.push_back(table.add(longWord, h));
            }
        }
        m_tokenStart[self + 1] = static_cast<uint32_t>(tokens.size());
    }

    // Numbers in the order of the sorted words, so that the words a prefix
    // begins form one range.
    const size_t words = table.size();
    std::vector<uint32_t> order(words);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const std::string_view x = table.at(a), y = table.at(b);
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
            return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
        });
    });
    std::vector<uint32_t> renumber(words);
    m_vocabStart.reserve(words + 1);
    for (uint32_t n = 0; n < words; ++n) {
        renumber[order[n]] = n;
        m_vocabStart.push_back(static_cast<uint32_t>(m_vocab.size()));
        m_vocab.append(table.at(order[n]));
    }
    m_vocabStart.push_back(static_cast<uint32_t>(m_vocab.size()));
    m_state.assign(static_cast<size_t>(count), 0);
    if (words <= 0x10000) {
        m_tokens16.resize(tokens.size());
        for (size_t k = 0; k < tokens.size(); ++k)
            m_tokens16[k] = static_cast<uint16_t>(renumber[tokens[k]]);
    } else {
        for (uint32_t &t : tokens)
            t = renumber[t];
        m_tokens32 = std::move(tokens);
        m_tokens32.shrink_to_fit();
    }
}

std::pair<uint32_t, uint32_t> TWordIndex::prefixRange(const std::string &prefix) const
{
    const auto word = [&](uint32_t n) {
        return std::string_view(m_vocab).substr(m_vocabStart[n], m_vocabStart[n + 1] - m_vocabStart[n]);
    };
    const auto less = [](std::string_view x, std::string_view y) {
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
            return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
        });
    };
    const auto n = static_cast<uint32_t>(VocabularySize());
    uint32_t lo = 0, hi = n;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (less(word(mid), prefix))
            lo = mid + 1;
        else
            hi = mid;
    }
    const uint32_t first = lo;
    hi = n;
    // The words beginning with the prefix follow one another from first.
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (word(mid).substr(0, prefix.size()) == prefix)
            lo = mid + 1;
        else
            hi = mid;
    }
    return {first, lo};
}

std::vector<int> TWordIndex::Search(const TWordQuery &query) const
{
    std::vector<int> hits;
    if (!query.Searchable() || m_parent.empty())
        return hits;
    // One bit per query word, the words of a term side by side: matching runs
    // as one shift-and over all terms at once.
    std::vector<uint64_t> mask(static_cast<size_t>(VocabularySize()), 0);
    uint64_t starts = 0, ends = 0, positive = 0, negative = 0;
    int bit = 0;
    for (const TWordQuery::Term &t : query.Terms()) {
        const int n = static_cast<int>(t.Words.size());
        const uint64_t end = uint64_t(1) << (bit + n - 1);
        starts |= uint64_t(1) << bit;
        ends |= end;
        (t.Exclude ? negative : positive) |= end;
        bool found = !t.Never;
        for (int k = 0; k < n && found; ++k) {
            const auto range = prefixRange(t.Words[static_cast<size_t>(k)].toStdString());
            found = range.first < range.second;
            for (uint32_t v = range.first; v < range.second; ++v)
                mask[v] |= uint64_t(1) << (bit + k);
        }
        // A term with a word no caption has: nothing can match it.
        if (!found && !t.Exclude)
            return hits;
        bit += n;
    }
    if (!m_tokens32.empty())
        run(m_tokens32, mask, starts, ends, positive, negative, &hits);
    else
        run(m_tokens16, mask, starts, ends, positive, negative, &hits);
    return hits;
}

template <typename Token>
void TWordIndex::run(const std::vector<Token> &tokens, const std::vector<uint64_t> &mask, uint64_t starts,
                     uint64_t ends, uint64_t positive, uint64_t negative, std::vector<int> *hits) const
{
    const size_t count = m_parent.size();
    // Per record the state at the end of its full name, in one word: the bit
    // of a term's last word tells whether the term was found; the others,
    // which query words end a run of their term's words so far. The last
    // word's own run bit is not needed: what it shifts into is a term's
    // first bit, which every step sets anyway.
    const uint64_t runs = ~ends;
    uint64_t *const state = m_state.data();
    const uint32_t *start = m_tokenStart.data();
    const Token *tok = tokens.data();
    const uint64_t *const wordMask = mask.data();
    for (size_t r = 0; r < count; ++r) {
        const uint32_t p = m_parent[r];
        if (p == Unreachable) {
            state[r] = 0;
            continue;
        }
        uint64_t st = p == NoParent ? 0 : state[p];
        for (uint32_t k = start[r], e = start[r + 1]; k < e; ++k) {
            const uint64_t s = ((st << 1) | starts) & wordMask[tok[k]];
            st = (s & runs) | ((st | s) & ends);
        }
        state[r] = st;
        if ((st & positive) == positive && !(st & negative))
            hits->push_back(static_cast<int>(r));
    }
}

size_t TWordIndex::MemoryUsed() const
{
    return m_parent.capacity() * sizeof(uint32_t) + m_tokenStart.capacity() * sizeof(uint32_t) +
           m_tokens16.capacity() * sizeof(uint16_t) + m_tokens32.capacity() * sizeof(uint32_t) + m_vocab.capacity() +
           m_vocabStart.capacity() * sizeof(uint32_t) + m_state.capacity() * sizeof(uint64_t);
}
