/*
 * Builds the framed caption labels of the analysis panels and stacks a caption, an optional bar, a
 * body and an optional footer into one panel widget.
 */
#include "captionstrip.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

QLabel *NewCaptionStrip(const QString &text, QWidget *parent, TCaptionFont font)
{
    auto *l = new QLabel(text, parent);
    l->setFrameShape(QFrame::StyledPanel);
    l->setAutoFillBackground(true);
    l->setBackgroundRole(QPalette::Button);
    l->setMargin(2);
    // The fixed vertical policy keeps the strip at its text's height when the panel grows.
    l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (font == TCaptionFont::Bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

QWidget *NewCaptionedPanel(const QString &text, QWidget *body, TCaptionFont font, QWidget *bar, QWidget *below)
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    l->addWidget(NewCaptionStrip(text, w, font));
    if (bar)
        l->addWidget(bar);
    // The body gets stretch 1 and so takes all spare height; the other parts keep their natural
    // size.
    l->addWidget(body, 1);
    if (below)
        l->addWidget(below);
    return w;
}
