/*
 * Builds and queries an in-memory word index over the articles of a book. AddArticle stores each
 * article as Windows-1251 bytes and records its words as numbers given in order of first
 * appearance. Finish must run once after the last article: it renumbers the words by sorted order,
 * rewrites the recorded numbers and builds each word's article list. Search then intersects
 * per-article bit sets term by term, checking phrases against the stored word order, and SnippetOf
 * cuts the text around the query's first highlight.
 */
#include "bookwordindex.h"

#include "common/model/cp1251.h"

#include <algorithm>
#include <bit>

void TBookWordIndex::AddArticle(const QString &plainText)
{
    m_texts.push_back(Cp1251::encode(plainText));
    const QByteArray &bytes = m_texts.back();
    const auto &isWord = TWordQuery::WordBytes();
    const auto &fold = TWordQuery::FoldTable();
    std::string current;
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        const unsigned char b = i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
        // Word bytes and folding come from TWordQuery's own tables, so the index and the query
        // split and fold words alike.
        if (i < bytes.size() && isWord[b]) {
            current.push_back(static_cast<char>(fold[b]));
        } else if (!current.empty()) {
            // try_emplace keeps the first number: a word seen before gets its old number, and a
            // new word gets the map's current size, the next free number.
            const auto [it, added] = m_adding.try_emplace(current, uint32_t(m_adding.size()));
            m_tokens.push_back(it->second);
            current.clear();
        }
    }
    // Each article appends where the next one starts. With the initial 0, article a's words are
    // m_tokens from m_tokenStart[a] up to m_tokenStart[a + 1].
    m_tokenStart.push_back(uint32_t(m_tokens.size()));
}

void TBookWordIndex::Finish()
{
    // Number the words in sorted order, so that the words a query word
    // begins are one range.
    std::vector<std::pair<std::string, uint32_t>> words(m_adding.begin(), m_adding.end());
    m_adding = {};
    std::sort(words.begin(), words.end());
    std::vector<uint32_t> sorted(words.size());
    m_words.clear();
    m_words.reserve(words.size());
    for (size_t i = 0; i < words.size(); ++i) {
        // sorted maps a word's number in order of coming to its place in sorted order. For
        // example, "cat" (0) and "ant" (1) sort as ant, cat, so sorted is {1, 0}.
        sorted[words[i].second] = uint32_t(i);
        m_words.push_back(std::move(words[i].first));
    }
    for (uint32_t &t : m_tokens)
        t = sorted[t];
    m_postings.assign(m_words.size(), {});
    std::vector<uint32_t> own;
    for (size_t a = 0; a + 1 < m_tokenStart.size(); ++a) {
        own.assign(m_tokens.begin() + m_tokenStart[a], m_tokens.begin() + m_tokenStart[a + 1]);
        // Sorting and dropping repeats lists an article once per word. Because articles are
        // visited in ascending order, every posting list comes out sorted.
        std::sort(own.begin(), own.end());
        own.erase(std::unique(own.begin(), own.end()), own.end());
        for (uint32_t w : own)
            m_postings[w].push_back(uint32_t(a));
    }
    for (auto &list : m_postings)
        list.shrink_to_fit();
}

QString TBookWordIndex::ArticleText(int article) const
{
    return article >= 0 && article < ArticleCount() ? Cp1251::decode(m_texts[size_t(article)]) : QString();
}

std::pair<uint32_t, uint32_t> TBookWordIndex::prefixRange(const QByteArray &prefix) const
{
    const std::string p(prefix.constData(), size_t(prefix.size()));
    // lower_bound finds the first word not below the prefix. The words that begin with it follow
    // in one block, so partition_point finds where they stop. For example, "ca" over {ant, car,
    // cat, dog} gives [1, 3).
    const auto first = std::lower_bound(m_words.begin(), m_words.end(), p);
    const auto last =
        std::partition_point(first, m_words.end(), [&](const std::string &w) { return w.compare(0, p.size(), p) == 0; });
    return {uint32_t(first - m_words.begin()), uint32_t(last - m_words.begin())};
}

std::vector<uint64_t> TBookWordIndex::articlesWith(std::pair<uint32_t, uint32_t> range) const
{
    // One bit per article, rounded up to whole 64-bit words: 70 articles take two.
    std::vector<uint64_t> bits((m_texts.size() + 63) / 64, 0);
    for (uint32_t w = range.first; w < range.second; ++w)
        for (uint32_t a : m_postings[w])
            bits[a / 64] |= uint64_t(1) << (a % 64);
    return bits;
}

bool TBookWordIndex::hasPhrase(int article, const std::vector<std::pair<uint32_t, uint32_t>> &ranges) const
{
    const uint32_t begin = m_tokenStart[size_t(article)], end = m_tokenStart[size_t(article) + 1];
    const size_t n = ranges.size();
    // Every start position where n words still fit is tried, and word k must fall in range k. A
    // hit returns at once.
    for (uint32_t i = begin; i + n <= end; ++i) {
        size_t k = 0;
        while (k < n && m_tokens[i + k] >= ranges[k].first && m_tokens[i + k] < ranges[k].second)
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

QList<int> TBookWordIndex::Search(const TWordQuery &query) const
{
    QList<int> hits;
    if (!query.Searchable() || m_texts.empty())
        return hits;
    // The search starts from every article: all bits set, except that the bits past the last
    // article in the final word are cleared. With 70 articles, the second word is 0x3F.
    std::vector<uint64_t> set((m_texts.size() + 63) / 64, ~uint64_t(0));
    if (m_texts.size() % 64)
        set.back() = (uint64_t(1) << (m_texts.size() % 64)) - 1;
    for (const TWordQuery::Term &t : query.Terms()) {
        // A term that can match nothing makes the whole result empty when it is required, and
        // changes nothing when it is excluded.
        if (t.Never) {
            if (!t.Exclude)
                return hits;
            continue;
        }
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
        std::vector<uint64_t> termSet;
        for (const QByteArray &w : t.Words) {
            ranges.push_back(prefixRange(w));
            const std::vector<uint64_t> with = articlesWith(ranges.back());
            // The first word's article set is taken as it is; each later word of a phrase narrows
            // it by AND.
            if (termSet.empty())
                termSet = with;
            else
                for (size_t i = 0; i < termSet.size(); ++i)
                    termSet[i] &= with[i];
        }
        // Holding all the words of a phrase is not yet holding the phrase.
        if (ranges.size() > 1)
            for (size_t i = 0; i < termSet.size(); ++i)
                for (uint64_t bits = termSet[i]; bits; bits &= bits - 1) {
                    const int bit = std::countr_zero(bits);
                    // For a required term, only articles still in the result get the costly phrase
                    // scan. An excluded term's set is subtracted from the result, so every
                    // candidate in it is checked.
                    if ((t.Exclude || (set[i] >> bit & 1)) && !hasPhrase(int(i * 64) + bit, ranges))
                        termSet[i] &= ~(uint64_t(1) << bit);
                }
        // Required terms narrow the result and excluded terms remove their articles, in the order
        // the query lists them.
        for (size_t i = 0; i < set.size(); ++i)
            set[i] = t.Exclude ? set[i] & ~termSet[i] : set[i] & termSet[i];
    }
    // Bits are read from low to high, which yields the articles in ascending order.
    for (size_t i = 0; i < set.size(); ++i)
        for (uint64_t bits = set[i]; bits; bits &= bits - 1)
            hits.append(int(i * 64 + size_t(std::countr_zero(bits))));
    return hits;
}

TBookWordIndex::Snippet TBookWordIndex::SnippetOf(int article, const TWordQuery &query, int width) const
{
    Snippet s;
    const QString text = ArticleText(article);
    const QList<std::pair<int, int>> spans = query.Highlights(text);
    int start = 0;
    if (!spans.isEmpty())
        start = qMax(0, spans.first().first - width / 3);
    // Begin and end at word boundaries where one is near.
    if (start > 0) {
        const qsizetype blank = text.indexOf(u' ', start);
        // The start moves past the next blank only while that blank is still before the hit, so
        // the highlighted word is never cut.
        if (blank >= 0 && blank < spans.first().first)
            start = int(blank) + 1;
    }
    const int end = int(qMin<qsizetype>(text.size(), start + width));
    QString piece = text.mid(start, end - start);
    for (QChar &c : piece)
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u' ';
    // The leading ellipsis is one character, so highlight positions shift by one when the piece
    // does not start the article.
    const int lead = start > 0 ? 1 : 0;
    s.Text = (start > 0 ? QStringLiteral("…") : QString()) + piece + (end < text.size() ? QStringLiteral("…") : QString());
    for (const auto &span : spans)
        if (span.first >= start && span.first + span.second <= end)
            s.Highlights.append({span.first - start + lead, span.second});
    return s;
}

qint64 TBookWordIndex::TextBytes() const
{
    qint64 n = 0;
    for (const QByteArray &t : m_texts)
        n += t.size();
    return n;
}

qint64 TBookWordIndex::MemoryUsed() const
{
    qint64 n = TextBytes() + qint64(m_texts.capacity() * sizeof(QByteArray));
    // An estimate: a word of up to 15 characters counts as held inside the string object itself,
    // and a longer word adds its capacity.
    for (const std::string &w : m_words)
        n += qint64(sizeof(std::string) + (w.size() > 15 ? w.capacity() : 0));
    for (const auto &list : m_postings)
        n += qint64(sizeof(list) + list.capacity() * sizeof(uint32_t));
    n += qint64((m_tokens.capacity() + m_tokenStart.capacity()) * sizeof(uint32_t));
    return n;
}
