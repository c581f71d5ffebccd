/*
 * Sets up the window with the object name and caption given, the caption repeated in a centred
 * label, and a 640 by 480 starting size.
 */
#include "placeholderwindow.h"

#include <QLabel>

TPlaceholderWindow::TPlaceholderWindow(const QString &className, const QString &caption, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(className);
    setWindowTitle(caption);
    auto *label = new QLabel(caption, this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    resize(640, 480);
}
