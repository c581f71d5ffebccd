#pragma once

#include <QFrame>

// The panel the analysis pages show when the analysis data is not installed.
class TPanelNoInstall : public QFrame
{
    Q_OBJECT
public:
    explicit TPanelNoInstall(QWidget *parent = nullptr);
};
