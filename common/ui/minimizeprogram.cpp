/*
 * Turns the minimising of one window into minimising every visible parentless top-level window,
 * after first undoing that window's own minimised state.
 */
#include "minimizeprogram.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

void MinimizeProgramOnMinimize(QWidget *window, QEvent *event)
{
    if (event->type() != QEvent::WindowStateChange || !window->isMinimized())
        return;
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->parentWidget())
            w->showMinimized();
}
