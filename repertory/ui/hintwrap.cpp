/*
 * Wraps hint text word by word to a pixel width, and shows it as a tooltip for a help event or
 * hides the tooltip when the text is empty.
 */
#include "hintwrap.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QStringList>
#include <QToolTip>

QString WrapHint(const QString &text, const QFont &font, int width)
{
    if (text.isEmpty())
        return {};
    const QFontMetrics fm(font);
    QStringList lines;
    QString line;
    // Runs of spaces collapse, since empty words are skipped; other whitespace such as tabs or
    // line breaks stays inside a word.
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString candidate = line.isEmpty() ? word : line + u' ' + word;
        // A word joins the line while the line stays within the width. The first word of a line is
        // always taken, so a word wider than the limit gets a line of its own.
        if (!line.isEmpty() && fm.horizontalAdvance(candidate) > width) {
            lines << line;
            line = word;
        } else {
            line = candidate;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines.join(u'\n');
}

void ShowWrappedHint(const QHelpEvent *event, const QString &text, const QFont &font, QWidget *widget)
{
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), WrapHint(text, font), widget);
}
