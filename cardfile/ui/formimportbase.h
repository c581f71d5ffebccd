#pragma once

#include "cardfile/model/patientbase.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// "Импорт бд пациентов": the chosen file and the two import options. The
// second box applies only while the whole base is not being replaced.
class TFormImportBase : public QDialog
{
    Q_OBJECT
public:
    TFormImportBase(QWidget *parent, const QString &file, const BaseImportOptions &options);

    // The options as the boxes now stand.
    BaseImportOptions Options() const;

    QLineEdit *EditFile = nullptr;
    QCheckBox *CBDeleteAll = nullptr;
    QCheckBox *CBOverwrite = nullptr;
    QPushButton *BStart = nullptr;
    QPushButton *BCancel = nullptr;

private:
    void updateBoxes();
};
