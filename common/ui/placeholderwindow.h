#pragma once

#include <QMainWindow>

// A window whose features are not built yet: the right name and caption only.
class TPlaceholderWindow : public QMainWindow
{
    Q_OBJECT
public:
    TPlaceholderWindow(const QString &className, const QString &caption, QWidget *parent = nullptr);
};
