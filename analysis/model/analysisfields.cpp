#include "analysisfields.h"

#include <QStringList>

QString NotesToAddedText(const QString &notes)
{
    QStringList lines;
    for (QString l : notes.split(u'\n')) {
        // A typed backslash before "n" would read back as a line break.
        // (Of two backslashes before "n" both go: look again one place back.)
        for (qsizetype at = l.indexOf(QStringLiteral("\\n")); at >= 0;
             at = l.indexOf(QStringLiteral("\\n"), qMax<qsizetype>(0, at - 1)))
            l.remove(at, 1);
        if (!l.isEmpty())
            lines << l;
    }
    return lines.join(QStringLiteral("\\n"));
}

QString AddedTextToNotes(const QString &added)
{
    return SplitLines(added).join(u'\n');
}
