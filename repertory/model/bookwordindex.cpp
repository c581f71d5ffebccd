#include "bookwordindex.h"

#include "common/model/cp1251.h"

#include <algorithm>
#include <bit>

void TBookWordIndex::AddArticle(const QString &plainText)
{
    const uint32_t article = uint32_t(m_texts.size());
    m_texts.push_back(Cp1251::encode(plainText));
    const QByteArray &bytes = m_texts.back();
    const auto &isWord = TWordQuery::WordBytes();
    const auto &fold = TWordQuery::FoldTable();
    std::vector<std::string> words;
    std::string current;
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        const unsigned char b = i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
        if (i < bytes.size() && isWord[b]) {
            current.push_back(static_cast<char>(fold[b]));
        } else if (!current.empty()) {
            words.push_back(std::move(current));
            current.clear();
        }
    }
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    for (std::string &w : words)
        m_pending.emplace_back(std::move(w), article);
}

void TBookWordIndex::Finish()
{
    // Pairs come in article order; a stable sort by word keeps each word's
    // articles in order.
    std::stable_sort(m_pending.begin(), m_pending.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    m_words.clear();
    m_postings.clear();
    for (auto &p : m_pending) {
        if (m_words.empty() || m_words.back() != p.first) {
            m_words.push_back(std::move(p.first));
            m_postings.emplace_back();
        }
        m_postings.back().push_back(p.second);
    }
    m_pending.clear();
    m_pending.shrink_to_fit();
    for (auto &list : m_postings)
        list.shrink_to_fit();
}

QString TBookWordIndex::ArticleText(int article) const
{
    return article >= 0 && article < ArticleCount() ? Cp1251::decode(m_texts[size_t(article)]) : QString();
}

std::vector<uint64_t> TBookWordIndex::articlesWithPrefix(const QByteArray &prefix) const
{
    std::vector<uint64_t> bits((m_texts.size() + 63) / 64, 0);
    const std::string p(prefix.constData(), size_t(prefix.size()));
    for (auto it = std::lower_bound(m_words.begin(), m_words.end(), p);
         it != m_words.end() && it->compare(0, p.size(), p) == 0; ++it)
        for (uint32_t a : m_postings[size_t(it - m_words.begin())])
            bits[a / 64] |= uint64_t(1) << (a % 64);
    return bits;
}

QList<int> TBookWordIndex::Search(const TWordQuery &query) const
{
    QList<int> hits;
    if (!query.Searchable() || m_texts.empty())
        return hits;
    std::vector<uint64_t> set(( m_texts.size() + 63) / 64, ~uint64_t(0));
    if (m_texts.size() % 64)
        set.back() = (uint64_t(1) << (m_texts.size() % 64)) - 1;
    bool phrases = false;
    for (const TWordQuery::Term &t : query.Terms()) {
        if (t.Never) {
            if (!t.Exclude)
                return hits;
            continue;
        }
        if (t.Words.size() > 1) {
            phrases = true;
            if (t.Exclude)
                continue;  // decided on the text below
        }
        std::vector<uint64_t> termSet;
        for (const QByteArray &w : t.Words) {
            const std::vector<uint64_t> with = articlesWithPrefix(w);
            if (termSet.empty())
                termSet = with;
            else
                for (size_t i = 0; i < termSet.size(); ++i)
                    termSet[i] &= with[i];
        }
        for (size_t i = 0; i < set.size(); ++i)
            set[i] = t.Exclude ? set[i] & ~termSet[i] : set[i] & termSet[i];
    }
    for (size_t i = 0; i < set.size(); ++i)
        for (uint64_t bits = set[i]; bits; bits &= bits - 1) {
            const int article = int(i * 64 + size_t(std::countr_zero(bits)));
            // Words alone say nothing of a phrase: the text does.
            if (!phrases || query.Matches(ArticleText(article)))
                hits.append(article);
        }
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
        if (blank >= 0 && blank < spans.first().first)
            start = int(blank) + 1;
    }
    const int end = int(qMin<qsizetype>(text.size(), start + width));
    QString piece = text.mid(start, end - start);
    for (QChar &c : piece)
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u' ';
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
    for (const std::string &w : m_words)
        n += qint64(sizeof(std::string) + (w.size() > 15 ? w.capacity() : 0));
    for (const auto &list : m_postings)
        n += qint64(sizeof(list) + list.capacity() * sizeof(uint32_t));
    return n;
}
