/*
 * Parses a query string into terms of folded words and applies them to single texts, with the same
 * byte folding the index uses. A table built once from the code page records, per byte, whether it
 * is a letter or digit and what it folds to, and foldChar finds a Unicode character in that table
 * by binary search. The constructor cuts the input into plain words and quoted phrases and folds
 * each with foldWords. Matches and Highlights split a text with splitText and try every term at
 * every word position through termMatchesAt, which compares word by word as prefixes.
 */
#include "wordquery.h"

#include "common/model/cp1251.h"

#include <algorithm>

namespace {

// Built on first use by tables() and read-only afterwards; each array has one entry per byte
// value.
struct Tables
{
    std::array<bool, 256> word{};
    std::array<unsigned char, 256> fold{};
    // Every character of the code page with its byte, by character.
    std::array<std::pair<char16_t, unsigned char>, 256> byChar{};

    Tables()
    {
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            // A byte that decodes to nothing becomes a null QChar, which is no letter or digit, so
            // word[b] is false for it.
            const QString s = Cp1251::decode(&c, 1);
            const QChar ch = s.isEmpty() ? QChar() : s.at(0);
            word[b] = ch.isLetterOrNumber();
            const QByteArray lower = Cp1251::encode(Cp1251::lower(s));
            // When lowering gives no byte, the byte folds to itself.
            unsigned char f = lower.isEmpty() ? static_cast<unsigned char>(b) : static_cast<unsigned char>(lower.at(0));
            if (f == 0xB8) // "ё"
                f = 0xE5;  // "е"
            fold[b] = f;
            byChar[b] = {ch.unicode(), static_cast<unsigned char>(b)};
        }
        // Sorted by character and then by byte, so foldChar can binary-search a character; if
        // several bytes decode to one character, the lowest byte is the one found.
        std::sort(byChar.begin(), byChar.end());
    }
};

const Tables &tables()
{
    static const Tables t;
    return t;
}

constexpr int Separator = -1;
constexpr int Unwritable = -2; // a letter or digit the code page does not have

// The folded byte of a character of a query or a displayed name.
int foldChar(QChar c)
{
    const Tables &t = tables();
    // Searching with byte 0 lands on the first entry for the character; a hit means the code page
    // can write it, and only its letter and digit bytes then belong to words.
    const auto it =
        std::lower_bound(t.byChar.begin(), t.byChar.end(), std::make_pair(c.unicode(), static_cast<unsigned char>(0)));
    if (it != t.byChar.end() && it->first == c.unicode())
        return t.word[it->second] ? t.fold[it->second] : Separator;
    // Outside the code page, letters and digits still belong to a word but make it unwritable;
    // anything else separates.
    return c.isLetterOrNumber() ? Unwritable : Separator;
}

// The words of a piece of a query; *never when one of them cannot be written.
std::vector<QByteArray> foldWords(QStringView text, bool *never)
{
    std::vector<QByteArray> words;
    QByteArray current;
    bool unwritable = false;
    // Ends the current word. A word made only of unwritable characters is still kept, empty, so
    // the phrase keeps its length, and the term is marked to match nothing.
    auto flush = [&] {
        if (!current.isEmpty() || unwritable)
            words.push_back(current);
        if (unwritable)
            *never = true;
        current.clear();
        unwritable = false;
    };
    for (const QChar c : text) {
        const int f = foldChar(c);
        if (f == Separator) {
            flush();
        } else if (f == Unwritable) {
            unwritable = true;
        } else {
            current.append(static_cast<char>(f));
        }
    }
    flush();
    return words;
}

} // namespace

const std::array<bool, 256> &TWordQuery::WordBytes()
{
    return tables().word;
}

const std::array<unsigned char, 256> &TWordQuery::FoldTable()
{
    return tables().fold;
}

TWordQuery::TWordQuery(const QString &input)
{
    // "е" with a combining diaeresis is "ё".
    const QString text = input.normalized(QString::NormalizationForm_C);
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && text[i].isSpace())
            ++i;
        if (i >= n)
            break;
        Term term;
        // A "-" followed by a blank gives an empty piece and so no term; in "- word", "word"
        // becomes a positive term.
        if (text[i] == u'-') {
            term.Exclude = true;
            ++i;
        }
        QStringView piece;
        if (i < n && text[i] == u'"') {
            // A phrase runs to the closing quote, or to the end when there is none.
            ++i;
            qsizetype close = text.indexOf(u'"', i);
            if (close < 0)
                close = n;
            piece = QStringView(text).sliced(i, close - i);
            // Moves past the closing quote; with no closing quote i becomes n + 1, which still
            // ends the loop.
            i = close + 1;
        } else {
            qsizetype end = i;
            while (end < n && !text[end].isSpace())
                ++end;
            piece = QStringView(text).sliced(i, end - i);
            i = end;
        }
        term.Words = foldWords(piece, &term.Never);
        if (!term.Words.empty())
            m_terms.push_back(std::move(term));
    }
}

int TWordQuery::WordCount() const
{
    // Each word of a phrase counts separately, so TooLong sees the total number of words.
    int n = 0;
    for (const Term &t : m_terms)
        n += static_cast<int>(t.Words.size());
    return n;
}

bool TWordQuery::HasPositive() const
{
    return std::any_of(m_terms.begin(), m_terms.end(), [](const Term &t) { return !t.Exclude; });
}

std::vector<TWordQuery::TextWord> TWordQuery::splitText(const QString &text)
{
    std::vector<TextWord> words;
    TextWord current;
    const int n = static_cast<int>(text.size());
    // Runs one step past the end with a forced separator, so the last word is closed by the same
    // code as the others.
    for (int i = 0; i <= n; ++i) {
        const int f = i < n ? foldChar(text[i]) : Separator;
        if (f >= 0) {
            if (current.folded.isEmpty())
                current.start = i;
            current.folded.append(static_cast<char>(f));
            continue;
        }
        // A letter the code page lacks ends nothing but never matches; it
        // cannot occur in a repertory's text.
        if (f == Unwritable) {
            if (current.folded.isEmpty())
                current.start = i;
            current.folded.append('\0');
            continue;
        }
        if (!current.folded.isEmpty()) {
            // The length runs from the word's first character to the separator, unwritable
            // characters included, so a highlight covers the whole word as shown.
            current.length = i - current.start;
            words.push_back(std::move(current));
            current = TextWord();
        }
    }
    return words;
}

bool TWordQuery::termMatchesAt(const Term &t, const std::vector<TextWord> &words, size_t i) const
{
    // A phrase longer than the words that are left cannot match here: with three words, a two-word
    // phrase fits at i = 1 (1 + 2 = 3) but not at i = 2 (4 > 3).
    if (t.Never || i + t.Words.size() > words.size())
        return false;
    for (size_t k = 0; k < t.Words.size(); ++k)
        if (!IsPrefix(t.Words[k], words[i + k].folded))
            return false;
    return true;
}

bool TWordQuery::Matches(const QString &text) const
{
    if (!Searchable())
        return false;
    const std::vector<TextWord> words = splitText(text);
    for (const Term &t : m_terms) {
        bool found = false;
        for (size_t i = 0; i < words.size() && !found; ++i)
            found = termMatchesAt(t, words, i);
        // found equal to Exclude covers both failures: a positive term that is missing, or an
        // excluded term that is present.
        if (found == t.Exclude)
            return false;
    }
    return true;
}

QList<std::pair<int, int>> TWordQuery::Highlights(const QString &text) const
{
    QList<std::pair<int, int>> spans;
    if (!Searchable())
        return spans;
    const std::vector<TextWord> words = splitText(text);
    std::vector<bool> marked(words.size(), false);
    for (const Term &t : m_terms) {
        if (t.Exclude)
            continue;
        for (size_t i = 0; i < words.size(); ++i)
            if (termMatchesAt(t, words, i))
                std::fill_n(marked.begin() + static_cast<std::ptrdiff_t>(i), t.Words.size(), true);
    }
    for (size_t i = 0; i < words.size(); ++i)
        if (marked[i])
            spans.append({words[i].start, words[i].length});
    return spans;
}
