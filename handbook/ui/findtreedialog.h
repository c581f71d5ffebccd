#pragma once

#include "handbook/model/handbookcontent.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The find dialog of a tree: the text, "С учетом регистра" and "Только слово
// целиком"; it searches downward only. "Найти далее" emits findNext.
class TFindTreeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TFindTreeDialog(QWidget *parent = nullptr);

    QString FindText() const;
    void SetFindText(const QString &text);
    HandbookContent::FindOptions Options() const;
    void SetOptions(HandbookContent::FindOptions options);

    QLineEdit *EFind = nullptr;
    QCheckBox *CheckMatchCase = nullptr;
    QCheckBox *CheckWholeWord = nullptr;
    QPushButton *BFindNext = nullptr;
    QPushButton *BCancel = nullptr;

signals:
    void findNext();
};
