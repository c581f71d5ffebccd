#pragma once

#include "analysis/model/skcomplex.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Крест св. Андрея": the cross of a group of a symptom complex. Four fields
// in the four quarters of a cross drawn over the window: the top text, the
// localisation, the modalities and the concomitant lines.
class TFormAnalyseKrest : public QDialog
{
    Q_OBJECT
public:
    // modalities: the items of the modality list to choose from.
    explicit TFormAnalyseKrest(const QStringList &modalities, QWidget *parent = nullptr);

    void SetCross(const TSKCross &cross);
    // What the fields hold now.
    TSKCross Cross() const;
    // Shows the dialog for a cross; true with *cross replaced on "Сохранить".
    static bool EditCross(QWidget *parent, const QStringList &modalities, TSKCross *cross, bool readOnly = false);
    void SetReadOnly(bool readOnly);

    QLineEdit *ETop = nullptr;
    QComboBox *ELocalisation = nullptr;
    QComboBox *EModalities = nullptr;
    QPlainTextEdit *EConcomitant = nullptr;
    QPushButton *BSave = nullptr;
    QPushButton *BCancel = nullptr;

protected:
    void paintEvent(QPaintEvent *e) override;
};
