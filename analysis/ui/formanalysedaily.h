#pragma once

#include "saveexitdialog.h"

#include "analysis/model/followup.h"

#include <QDialog>

#include <functional>

class QAction;
class QDateEdit;
class QListWidget;
class QPlainTextEdit;
class QToolBar;
class QWidget;
class TAnalysisData;
class TPanelNoInstall;
class TQuesGrid;
class TQuesGridActions;
class TQuesGridView;
class TStateMenu;

// "Дневник наблюдения": the diary of the prescribing visit (DAILYINFO), one
// row per date with its complaints and note, beside the questioning of the
// prescribing visit and the day-1 symptoms that were gone on day 2.
class TFormAnalyseDaily : public TSaveExitDialog
{
    Q_OBJECT
protected:
    bool CanSave() const override;

public:
    explicit TFormAnalyseDaily(TAnalysisData &data, QWidget *parent = nullptr);

    // Runs the window on the two visits; on "Сохранить" visits.DailyInfo
    // takes the diary and DiarySaved is set. "Контроль" may set ControlSaved.
    bool OpenDiary(FollowUp::TFollowUpVisits &visits, int mode);
    void LoadDiary(const FollowUp::TFollowUpVisits &visits, int mode);
    // The diary as DAILYINFO (the visible entry stored first).
    QString DailyInfo();

    // "Доб запись", "Удал", and the date of the selected row; false when the
    // caption was no date (the error is shown, today is set).
    void AddEntry(const QDate &date);
    void DeleteEntry();
    bool SetEntryDate(int row, const QDate &date);
    bool EditDate();
    void SelectEntry(int row);
    // "Контроль": the control window on the same visits.
    void OpenControl();

    QListWidget *ListDate = nullptr;
    TQuesGridView *GridComplaints = nullptr;
    QPlainTextEdit *MemoNote = nullptr;
    QAction *ACT_SAVE = nullptr;
    QAction *ACT_CONTROL = nullptr;

public slots:

private:
    void storeVisible();
    void commitDate();
    void showEntry(int row);

    TAnalysisData &m_data;
    TQuesGrid *m_main;
    TQuesGrid *m_vanished;
    TQuesGrid *m_complaints;
    QList<FollowUp::TDiaryEntry> m_entries;
    int m_shown = -1;
    QString m_shownComplaints; // the visible complaints as loaded
    FollowUp::TFollowUpVisits m_visits;
    FollowUp::TFollowUpVisits *m_target = nullptr;
    TQuesGridActions *m_actions = nullptr;
    QToolBar *m_listBar = nullptr;
    QToolBar *m_complaintsBar = nullptr;
    QWidget *m_entryPanel = nullptr;
    QWidget *m_body = nullptr;
    TPanelNoInstall *m_noInstall = nullptr;
    TStateMenu *m_stateMenu = nullptr;
    QDateEdit *m_dateEditor = nullptr;
    int m_dateRow = -1;
};
