#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The checks of the remedy-selection dialog, without the dialog.
namespace PrepSelection {

// One remedy name of the memo and where it stands in the memo's text.
struct Piece
{
    QString name;  // lower case
    qsizetype start = 0;
    qsizetype length = 0;
};

// The memo's text as "Сохранить" reads it: lower case, names separated by
// blanks, line breaks, tabs, commas or semicolons.
QList<Piece> SplitNames(const QString &memoText);
// The first piece that is not in the remedy list (ignoring case), -1 when
// every one is there.
int FirstUnknown(const QList<Piece> &pieces, const QStringList &remedyList);
// The names of the pieces, in order.
QStringList Names(const QList<Piece> &pieces);

// The order of the sorted remedy list: ignoring case, then as written.
bool SortsBefore(const QString &a, const QString &b);
// Where typed would stand in the sorted list, when the item there begins
// with it (case-sensitive); -1 otherwise, and for an empty text.
int FindInSorted(const QStringList &sorted, const QString &typed);
// A remedy already in the memo: the piece naming it, or -1.
int FindPiece(const QList<Piece> &pieces, const QString &remedy);

// "Ошибка в названии препарата "<name>". Препарат не найден в списке."
QString UnknownText(const QString &name);
QString NoBaseText();
QString CheckCaption();

} // namespace PrepSelection
