#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TFrameRepertorize;

// The symptom search of one page (`TFormSymptomGo`): rubrics by book page or
// by name, and a jump to the one chosen. One per page, created with it; the
// inputs stay between showings.
class TFormSymptomGo : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSymptomGo(TFrameRepertorize *frame);

    // The Tamsk repertory is not searched by page.
    void HidePageTab();
    bool PageTabVisible() const;

    // The searches behind the edits (run on every change).
    void EPageChange();
    void ENameChange();
    // "Перейти к симптому": false (with a message) when nothing is selected.
    bool GoToSelected();
    void ShowTab(int index);

    QTabWidget *PageControl;
    QLineEdit *EPage;
    QLineEdit *EName;
    QRadioButton *RadioButtonBegin;
    QRadioButton *RadioButtonInside;
    QListWidget *ListBox1;
    QPushButton *bGo;

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void stepPage(int delta);
    void fillResults(const QList<class TSymptom *> &found, bool bare);
    void focusEdit();

    TFrameRepertorize *m_frame;
};
