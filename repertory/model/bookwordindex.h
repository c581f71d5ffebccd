#pragma once

#include "repertory/model/wordquery.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The word index over the articles of one materia-medica book: the articles'
// plain text (Windows-1251, one byte a character), their words as numbers
// into the sorted list of distinct folded words, and per word the articles
// that hold it. A query word matches every word it begins, which is a range
// of the sorted list; single words are answered from the articles' lists,
// phrases by walking the word numbers of the articles that hold all their words.
class TBookWordIndex
{
public:
    // One hit: where the words stand in a piece of the article around the first of them.
    struct Snippet
    {
        QString Text;
        QList<std::pair<int, int>> Highlights;  // start and length in Text
    };

    // Adds the next article's plain text (articles are numbered as added).
    void AddArticle(const QString &plainText);
    // Sorts the word list; after it the index answers searches.
    void Finish();

    int ArticleCount() const { return int(m_texts.size()); }
    QString ArticleText(int article) const;

    // The articles the query matches, in article order.
    QList<int> Search(const TWordQuery &query) const;
    // The piece of an article around the first word the query marks,
    // about `width` characters long; the article's beginning when none.
    Snippet SnippetOf(int article, const TWordQuery &query, int width = 160) const;

    qint64 TextBytes() const;      // the articles' plain text
    qint64 MemoryUsed() const;     // all the index holds, the text included

private:
    // The range of the sorted words that begin with prefix.
    std::pair<uint32_t, uint32_t> prefixRange(const QByteArray &prefix) const;
    // Articles that hold a word of the range, as a bit per article.
    std::vector<uint64_t> articlesWith(std::pair<uint32_t, uint32_t> range) const;
    // Whether the article holds the words of the ranges one after another.
    bool hasPhrase(int article, const std::vector<std::pair<uint32_t, uint32_t>> &ranges) const;

    std::vector<QByteArray> m_texts;
    std::vector<std::string> m_words;               // distinct folded words, sorted (after Finish)
    std::vector<std::vector<uint32_t>> m_postings;  // per word: its articles
    std::vector<uint32_t> m_tokens;                 // every article's words, one after another
    std::vector<uint32_t> m_tokenStart{0};          // per article and one more: where its words start
    std::unordered_map<std::string, uint32_t> m_adding;  // word -> number in order of coming, until Finish
};
