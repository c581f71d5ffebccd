#pragma once

class QEvent;
class QWidget;

// For a window whose minimising stands for the whole program: when the event
// reports that the window was minimised, restores it and minimises every
// visible top-level window instead. Call from changeEvent before the base class.
void MinimizeProgramOnMinimize(QWidget *window, QEvent *event);
