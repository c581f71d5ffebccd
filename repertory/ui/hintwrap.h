#pragma once

#include <QFont>
#include <QString>

class QHelpEvent;
class QWidget;

// A hint text wrapped the way the browser shows hints: into lines of at most
// width pixels in the given font (a single over-long word keeps its line).
QString WrapHint(const QString &text, const QFont &font, int width = 400);

// Shows the text, wrapped as above, as the tooltip of a help event over the
// widget; an empty text hides the tooltip instead.
void ShowWrappedHint(const QHelpEvent *event, const QString &text, const QFont &font, QWidget *widget);
