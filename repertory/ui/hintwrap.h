#pragma once

#include <QFont>
#include <QString>

// A hint text wrapped the way the browser shows hints: into lines of at most
// width pixels in the given font (a single over-long word keeps its line).
QString WrapHint(const QString &text, const QFont &font, int width = 400);
