#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The remedy-selection dialog (`TFormPrepSelect`, caption "Выбор
// препаратов"): the remedies to compare typed or picked into a memo, and the
// base remedy. Made for each use.
class TFormPrepSelect : public QDialog
{
    Q_OBJECT
public:
    // remedies: the list of all remedies (the Orvel list).
    explicit TFormPrepSelect(const QStringList &remedies, QWidget *parent = nullptr);

    // The memo's text from a list of remedies, one a line.
    void SetRemedies(const QStringList &remedies);
    // Chooses the base remedy in the combo box when the list has it.
    void SetBaseRemedy(const QString &remedy);

    // "Сохранить": checks the base remedy and every name of the memo; on
    // success the dialog is accepted with the results below.
    bool BOKClick();
    void EPreparationFindChange();
    // A double click on a remedy of the list.
    void ListPreparationAllDblClick(int row);

    QString BaseRemedy() const { return m_base; }
    QStringList Remedies() const { return m_result; }

    QPlainTextEdit *MemoPrep;
    QListWidget *ListPreparationAll;
    QComboBox *ListPrepBase;
    QLineEdit *EPreparationFind;
    QPushButton *BOK;
    QPushButton *BCancel;

private:
    QStringList m_sorted;
    QString m_base;
    QStringList m_result;
};
