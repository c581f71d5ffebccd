#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>
#include <utility>
#include <vector>

// A word search query over rubric names. Terms are separated by blanks; a
// term is a word or a phrase in double quotes, either of them excluding when
// written with a leading "-". Text, the query included, falls into words at
// every character that is not a letter or a digit, so a term such as
// "по-прежнему" is the phrase of two words. Words compare without regard to
// case and with "ё" as "е"; a query word matches every word it begins.
//
// Words are kept as the repertory keeps its texts, in Windows-1251, already
// folded (lower case, "ё" made "е"), so that the index compares bytes.
class TWordQuery
{
public:
    // The query may name at most this many words in all (terms and phrases).
    static constexpr int MaxWords = 64;

    struct Term
    {
        std::vector<QByteArray> Words; // folded; a phrase has several
        bool Exclude = false;
        // A word holds a letter the repertory's code page cannot write: the
        // term matches no text at all.
        bool Never = false;
    };

    TWordQuery() = default;
    explicit TWordQuery(const QString &text);

    // Terms without any word ("-", "...", an empty phrase) are left out.
    const std::vector<Term> &Terms() const { return m_terms; }
    int WordCount() const;
    bool HasPositive() const;
    // More than MaxWords words: the query finds nothing.
    bool TooLong() const { return WordCount() > MaxWords; }
    // Whether the query can find anything at all.
    bool Searchable() const { return HasPositive() && !TooLong(); }

    // The same rules applied to one text (markup already removed): every
    // term without "-" matches, none with "-" does.
    bool Matches(const QString &text) const;
    // Where the words that the terms without "-" match stand in the text
    // (start and length in characters), in text order; a phrase marks its
    // words only where they stand together.
    QList<std::pair<int, int>> Highlights(const QString &text) const;

    // ---- the folding the index shares
    // Whether a byte of the code page is a letter or a digit.
    static const std::array<bool, 256> &WordBytes();
    // The folded form of a letter or digit byte (lower case, "ё" as "е").
    static const std::array<unsigned char, 256> &FoldTable();
    // Whether the folded query word begins the folded text word.
    static bool IsPrefix(QByteArrayView queryWord, QByteArrayView textWord)
    {
        return queryWord.size() <= textWord.size() && textWord.first(queryWord.size()) == queryWord;
    }

private:
    struct TextWord
    {
        int start = 0, length = 0;
        QByteArray folded;
    };
    static std::vector<TextWord> splitText(const QString &text);
    // Whether term t matches the words from position i on.
    bool termMatchesAt(const Term &t, const std::vector<TextWord> &words, size_t i) const;

    std::vector<Term> m_terms;
};
