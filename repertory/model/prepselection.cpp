/*
 * Splits the remedy-selection memo into lower-cased names with their positions, checks them
 * against the remedy list, finds names in the sorted list or the memo, and supplies the dialog's
 * message texts. SplitNames makes the pieces that FirstUnknown, Names and FindPiece read, so every
 * comparison is on text lowered by Cp1251::lower; FirstUnknown and FindPiece lower their other
 * side the same way. SortsBefore fixes the order that FindInSorted's binary search expects the
 * list to be in.
 */
#include "prepselection.h"

#include "common/model/cp1251.h"

#include <QSet>

#include <algorithm>

namespace PrepSelection {

namespace {

bool isSeparator(QChar c)
{
    // The memo's line breaks are separators like the blank, whichever way
    // the lines end.
    return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t' || c == u',' || c == u';';
}

} // namespace

// Each run of non-separators becomes a piece whose start and length index the lowered text: "nux,
// sep" gives ("nux", 0, 3) and ("sep", 5, 3). Separator runs, leading and trailing ones included,
// give nothing, so empty text gives an empty list.
QList<Piece> SplitNames(const QString &memoText)
{
    const QString text = Cp1251::lower(memoText);
    QList<Piece> out;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSeparator(text[i]))
            ++i;
        const qsizetype start = i;
        while (i < text.size() && !isSeparator(text[i]))
            ++i;
        if (i > start)
            out.append(Piece{text.mid(start, i - start), start, i - start});
    }
    return out;
}

int FirstUnknown(const QList<Piece> &pieces, const QStringList &remedyList)
{
    // A set gives constant-time lookups; duplicates in the list collapse into one.
    QSet<QString> known;
    for (const QString &r : remedyList)
        known.insert(Cp1251::lower(r));
    for (int i = 0; i < pieces.size(); ++i)
        if (!known.contains(pieces[i].name))
            return i;
    return -1;
}

QStringList Names(const QList<Piece> &pieces)
{
    QStringList out;
    for (const Piece &p : pieces)
        out.append(p.name);
    return out;
}

bool SortsBefore(const QString &a, const QString &b)
{
    const int c = Cp1251::lower(a).compare(Cp1251::lower(b));
    // Names equal after lowering fall back to the case-sensitive comparison, so "Abc" sorts before
    // "abc" and no two different names tie.
    return c != 0 ? c < 0 : a < b;
}

int FindInSorted(const QStringList &sorted, const QString &typed)
{
    if (typed.isEmpty())
        return -1;
    // lower_bound needs the list sorted by SortsBefore. The prefix test after it is
    // case-sensitive: typed "ab" that lands on "Abrot" gives -1.
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), typed, SortsBefore);
    if (it == sorted.end() || !it->startsWith(typed))
        return -1;
    return int(it - sorted.begin());
}

int FindPiece(const QList<Piece> &pieces, const QString &remedy)
{
    const QString name = Cp1251::lower(remedy);
    for (int i = 0; i < pieces.size(); ++i)
        if (pieces[i].name == name)
            return i;
    return -1;
}

QString UnknownText(const QString &name)
{
    return QStringLiteral("Ошибка в названии препарата \"") + name
           + QStringLiteral("\". Препарат не найден в списке.");
}

QString NoBaseText()
{
    return QStringLiteral("Основной препарат не выбран.");
}

QString CheckCaption()
{
    return QStringLiteral("Проверка препаратов");
}

} // namespace PrepSelection
