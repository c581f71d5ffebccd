#pragma once

#include "analysis/model/followup.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class TAnalysisData;
class THelpView;
class TQuesGrid;
class TQuesGridView;

// "Контроль": four checks of the follow-up against the diary and the help
// from helpc. Control 2 marks the day-1 symptoms of the primary reaction
// with miasm codes (kept in the following visit's ANALYSE1DO1), control 4
// keeps the remedy and rubric groups in the prescribing visit's DAILYCTRL4.
class TFormAnalyseCtrl : public QDialog
{
    Q_OBJECT
public:
    explicit TFormAnalyseCtrl(TAnalysisData &data, QWidget *parent = nullptr);

    // Runs the window; on "Сохранить" writes Analyse1Do1 and DailyCtrl4 into
    // visits and sets ControlSaved.
    bool OpenControl(FollowUp::TFollowUpVisits &visits, int mode);
    void LoadControl(const FollowUp::TFollowUpVisits &visits, int mode);
    void SaveControl(FollowUp::TFollowUpVisits &visits) const;

    // Control 2: the mode (0, 1), the code of a row advanced, the lists of
    // the current row refreshed.
    void SetMode(int mode);
    void AdvanceCode(int row);
    void RefreshExpected();
    // Control 4: the result list from the ticked groups.
    void RefreshControl4();

    QTabWidget *PageControl = nullptr;
    QTreeWidget *ListCtrl1 = nullptr;
    TQuesGridView *GridCtrl2 = nullptr;
    QRadioButton *RadioMode[2] = {};
    QListWidget *ListExpected = nullptr;
    QTreeWidget *ListMatching = nullptr;
    QTreeWidget *ListCtrl3 = nullptr;
    QLineEdit *EditRemedy = nullptr;
    QListWidget *ListGroups = nullptr;
    QTreeWidget *ListCtrl4 = nullptr;
    THelpView *HelpView = nullptr;
    TQuesGrid *GridDay1() const { return m_day1; }

private:
    void fillRows(QTreeWidget *list, const QList<FollowUp::TControlRow> &rows) const;

    TAnalysisData &m_data;
    TQuesGrid *m_day1;
    QList<FollowUp::TDiaryEntry> m_diary;
    QDate m_date;
    int m_mode = 1;
    int m_codeMode = 0;
    QAction *m_save = nullptr;
};
