#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

// "Поиск": the patient search of the card list. It stays open between
// searches; "Найти далее" hands the text to FindNext.
class TFormSearchPatient : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSearchPatient(QWidget *parent = nullptr);

    std::function<void(const QString &text)> FindNext;

    void BFindClick();

    QLineEdit *ESearch;
    QPushButton *BFind;
    QPushButton *BCancel;
};
