#pragma once

#include "handbook/model/handbookdata.h"

#include <QList>
#include <QString>

// Bookmarks: a line of a document, remembered by the position of the line's
// first character in the document's plain text (1-based; lines end at CR or
// LF). A document is known by the tagged section path of its tree node; it
// holds at most MaxPerDocument bookmarks, one per line.
namespace Bookmarks {

constexpr int MaxPerDocument = 10;
constexpr int CaptionLength = 25;

// The 1-based index of the first character of the line that holds the
// character at the 0-based offset: the offset + 1 itself when that character
// is a line break.
int LineStart(const QString &text, int offset);
// Up to 25 characters of the line from lineStart (1-based), "..." added when
// 25 were taken.
QString Caption(const QString &text, int lineStart);

// The indices into the list of a document's bookmarks, in list order.
QList<int> OfDocument(const QList<TBookmark> &list, const QString &path);

// One bookmark item of a document's menu: "№ " + its 1-based number in the
// whole list + " - " + its caption, and its position.
struct MenuItem
{
    QString caption;
    QString position;
};
QList<MenuItem> MenuItems(const QList<TBookmark> &list, const QString &path);

enum class AddResult { Added, TooMany, NoSelection, Exists };
// Adds a bookmark on the line of the selection at offset (-1: no selection).
// Exists puts the existing bookmark's number within the document into *number.
AddResult Add(QList<TBookmark> &list, const QString &path, const QString &text, int offset, int *number = nullptr);

// The 0-based offset a stored position selects, -1 when the position is not
// a whole number, is negative or lies past the end of the text.
int TargetOffset(const QString &position, int textLength);

// The rows of the deletion dialog.
QString DeleteHeader(const QString &untaggedPath);
QString DeleteLabel(int number, const QString &caption);

inline QString TooManyText()
{
    return QStringLiteral("Разрешается создавать до 10 закладок для одного документа.");
}
inline QString NoSelectionText()
{
    return QStringLiteral("Выделите текст в абразе, к которому хотите поставить закладку.");
}
inline QString ExistsText(int number)
{
    return QStringLiteral("Закладка существует под № ") + QString::number(number);
}
inline QString BadPositionText()
{
    return QStringLiteral("Невозможно осуществить переход: позиция не существует.");
}

} // namespace Bookmarks
