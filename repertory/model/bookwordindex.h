#pragma once

#include "repertory/model/wordquery.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// The word index over the articles of one materia-medica book: the articles'
// plain text (Windows-1251, one byte a character) and, per folded word, the
// articles that hold it. A query's single words are answered from the lists
// (a query word matches every word it begins); only phrases are checked
// against the text of the articles that hold all their words.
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
    // Articles that hold a word beginning with prefix, as a bit per article.
    std::vector<uint64_t> articlesWithPrefix(const QByteArray &prefix) const;

    std::vector<QByteArray> m_texts;
    // While adding: word -> its articles; after Finish: sorted words with theirs.
    std::vector<std::string> m_words;
    std::vector<std::vector<uint32_t>> m_postings;
    std::vector<std::pair<std::string, uint32_t>> m_pending;  // (word, article) pairs before Finish
};
