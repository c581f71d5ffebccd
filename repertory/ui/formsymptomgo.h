#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TFrameRepertorize;
class TRepertoryPage;
class TWordHitModel;

// The symptom search of one page (`TFormSymptomGo`): rubrics by book page or
// by name, and a jump to the one chosen; and the search by words over both
// repertories, whose hits can also be ticked. One per page, created with it;
// the inputs stay between showings.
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
    void EWordsChange();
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
    // The tab "По словам": the query, the count of hits and their list.
    QLineEdit *EWords;
    QLabel *LabelWordCount;
    QListView *ListWords;
    TWordHitModel *WordHits;

    static constexpr int TabPage = 0, TabName = 1, TabWords = 2;

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void stepPage(int delta);
    void fillResults(const QList<class TSymptom *> &found, bool bare);
    void focusEdit();
    // The frame showing a page: this dialog's own or the other one.
    TFrameRepertorize *frameOf(const TRepertoryPage *page) const;
    bool goToWordHit(int row);
    void tickWordHit(int row, bool checked);

    TFrameRepertorize *m_frame;
};
