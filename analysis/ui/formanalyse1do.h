#pragma once

#include "saveexitdialog.h"

#include "common/model/textutil.h"

#include <QDialog>

class QAction;
class QToolBar;
class QWidget;
class TAnalysisData;
class TPanelNoInstall;
class TQuesGrid;
class TQuesGridActions;
class TQuesGridView;
class TStateMenu;

// "Первичная реакция": the questioning of the prescribing visit beside the
// primary reaction of day 1 and day 2 and their comparison, kept in the
// visit's ANALYSE1DO1 to ANALYSE1DO3.
class TFormAnalyse1do : public TSaveExitDialog
{
    Q_OBJECT
protected:
    bool CanSave() const override;

public:
    explicit TFormAnalyse1do(TAnalysisData &data, QWidget *parent = nullptr);

    // Loads the questioning and the three fields, runs the window modally and
    // on "Сохранить" writes the fields back. mode 1 editable, 2 read-only.
    bool OpenPrimaryReaction(const QString &quesFull, TDinArray (&fields)[3], int mode);
    void LoadPrimaryReaction(const QString &quesFull, const TDinArray (&fields)[3], int mode);
    void SavePrimaryReaction(TDinArray (&fields)[3]) const;

    // "Копировать из ЦО" for day 1 or 2 (asks first); "Сравнить ПР" (asks first).
    bool CopyFromMain(int day);
    bool ComparePrimaryReaction();

    TQuesGrid *GridMain() const { return m_grids[0]; }
    TQuesGrid *GridDay(int day) const { return m_grids[day]; } // 1, 2; 3 the comparison
    TQuesGridView *View(int i) const { return m_views[i]; }
    QAction *ACT_SHOW_MAIN = nullptr;
    QAction *ACT_SAVE = nullptr;
    QAction *ACT_EXIT = nullptr;
    QAction *ACT_TYPE = nullptr;

public slots:

private:
    QWidget *buildPanel(int i, const QString &caption);

    TAnalysisData &m_data;
    TQuesGrid *m_grids[4] = {};
    TDinArray m_loaded[4]; // the days as shown, to keep an untouched field as stored
    TQuesGridView *m_views[4] = {};
    TQuesGridActions *m_actions[4] = {};
    QToolBar *m_bars[4] = {};
    QWidget *m_panels[4] = {};
    TStateMenu *m_stateMenu = nullptr;
    TPanelNoInstall *m_noInstall = nullptr;
    QWidget *m_body = nullptr;
};
