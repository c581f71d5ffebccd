#pragma once

#include <QLineEdit>

// A search field that takes what is typed or pasted in upper case, by the
// Windows Cyrillic code page's rules.
class TUpperCaseEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TUpperCaseEdit(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
