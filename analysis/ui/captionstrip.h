#pragma once

#include <QString>

class QLabel;
class QWidget;

// The caption strip over a panel of the analysis windows: framed, on the
// button colour, as high as its text. The follow-up windows print it bold.
enum class TCaptionFont { Plain, Bold };
QLabel *NewCaptionStrip(const QString &text, QWidget *parent = nullptr, TCaptionFont font = TCaptionFont::Plain);

// A panel: its caption strip, then bar (when given), then body taking the rest
// of the height, then below (when given).
QWidget *NewCaptionedPanel(const QString &text, QWidget *body, TCaptionFont font = TCaptionFont::Plain,
                           QWidget *bar = nullptr, QWidget *below = nullptr);
