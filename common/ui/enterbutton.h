#pragma once

class QPushButton;
class QWidget;

// Which button Enter presses in a window. Enter on a focused push button
// presses that button; Enter anywhere else presses defaultButton, or nothing
// when it is nullptr. No button becomes the default by having had the focus
// (Qt's auto-default), so Enter in a field never presses a button the window
// does not name: a copy or reset behind a button runs only when asked for.
// Call once the window's buttons exist; buttons added later are not covered.
void SetEnterButton(QWidget *window, QPushButton *defaultButton);
