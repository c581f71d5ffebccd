#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class TQuesGrid;

// "Поиск": finds the next section title or symptom of a questioning grid
// that holds a word. The dialog stays open between finds.
class TFormQuesSearch : public QDialog
{
    Q_OBJECT
public:
    explicit TFormQuesSearch(TQuesGrid *grid, QWidget *parent = nullptr);

    // Beside the grid's top right corner, inside the screen.
    void PlaceNear(QWidget *gridWidget);

    // "Найти далее": one search step; true when a row was selected.
    bool BFindClick();

    QLineEdit *EFind = nullptr;
    QRadioButton *RadioHeads = nullptr;
    QRadioButton *RadioSymptoms = nullptr;
    QPushButton *BFind = nullptr;
    QPushButton *BCancel = nullptr;

private:
    TQuesGrid *m_grid;
};
