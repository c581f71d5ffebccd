/*
 * Implements bookmark positions as 1-based line starts in plain text. LineStart maps a selection
 * offset to a line start and Caption takes that line's first characters. Add uses both, refusing a
 * bookmark once a path holds MaxPerDocument of them, or a second one on the same line.
 * TargetOffset turns a stored position back into a 0-based offset.
 */
#include "bookmarks.h"

namespace Bookmarks {

namespace {

bool isBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

} // namespace

// For the text "ab\ncd", offset 4 ('d') walks back to index 3 and returns 4. Offset 2 is the break
// itself and returns 3.
int LineStart(const QString &text, int offset)
{
    if (text.isEmpty() || offset < 0)
        return 1;
    // A selection past the end (a text that changed) counts from the last character.
    int i = qMin(offset, int(text.size()) - 1);
    if (isBreak(text.at(i)))
        return i + 1;
    while (i > 0 && !isBreak(text.at(i - 1)))
        --i;
    return i + 1;
}

QString Caption(const QString &text, int lineStart)
{
    QString caption;
    // A lineStart of 0 or below reads from the first character.
    for (int i = qMax(0, lineStart - 1); i < text.size() && !isBreak(text.at(i)); ++i) {
        caption += text.at(i);
        // Exactly 25 characters get "..." even if the line ends right there.
        if (caption.size() == CaptionLength)
            return caption + QStringLiteral("...");
    }
    return caption;
}

QList<int> OfDocument(const QList<TBookmark> &list, const QString &path)
{
    QList<int> out;
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).Path == path)
            out << i;
    return out;
}

QList<MenuItem> MenuItems(const QList<TBookmark> &list, const QString &path)
{
    QList<MenuItem> items;
    for (int i : OfDocument(list, path))
        items.append({QStringLiteral("№ ") + QString::number(i + 1) + QStringLiteral(" - ") + list.at(i).Caption,
                      list.at(i).Position});
    return items;
}

AddResult Add(QList<TBookmark> &list, const QString &path, const QString &text, int offset, int *number)
{
    const QList<int> mine = OfDocument(list, path);
    if (mine.size() >= MaxPerDocument)
        return AddResult::TooMany;
    if (offset < 0)
        return AddResult::NoSelection;
    const int start = LineStart(text, offset);
    const QString position = QString::number(start);
    // j is the number within the document, while MenuItems shows the index in the whole list plus
    // one.
    for (int j = 0; j < mine.size(); ++j)
        if (list.at(mine.at(j)).Position == position) {
            if (number)
                *number = j + 1;
            return AddResult::Exists;
        }
    list.append({Caption(text, start), path, position});
    return AddResult::Added;
}

int TargetOffset(const QString &position, int textLength)
{
    bool ok = false;
    const qlonglong pos = position.trimmed().toLongLong(&ok);
    if (!ok || pos < 0 || pos > textLength)
        return -1;
    // Positions 0 and 1 both give offset 0. A position equal to textLength gives textLength - 1.
    return pos == 0 ? 0 : int(pos - 1);
}

QString DeleteHeader(const QString &untaggedPath)
{
    return QStringLiteral("Глава: \"") + untaggedPath + QStringLiteral("\":");
}

QString DeleteLabel(int number, const QString &caption)
{
    return QStringLiteral("Удалить № ") + QString::number(number) + QStringLiteral("?  (") + caption +
           QStringLiteral(")");
}

} // namespace Bookmarks
