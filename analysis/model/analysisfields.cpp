#include "analysisfields.h"

#include <QStringList>

QString NotesToAddedText(const QString &notes)
{
    QStringList lines;
    for (const QString &l : notes.split(u'\n'))
        if (!l.isEmpty())
            lines << l;
    return lines.join(QStringLiteral("\\n"));
}

QString AddedTextToNotes(const QString &added)
{
    return SplitLines(added).join(u'\n');
}
