#pragma once

#include "saveexitdialog.h"

#include "analysis/model/analysis1.h"
#include "analysis/model/analysis2.h"
#include "analysis/model/analysis3.h"
#include "analysis/model/analysisfields.h"

#include <QDialog>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTabWidget;
class QToolBar;
class QWidget;
class TAnalysisData;
class TAnalysisList;
class THelpView;
class TPanelNoInstall;
class TQuesCellEditor;
class TQuesGrid;
class TQuesGridActions;
class TQuesGridView;

// The case-analysis window of a reception: analysis 1 with modalities,
// analyses 2 and 3, the notes "Полный гомеопатический DS" and the help.
// Created once at start-up; OpenAnalysis shows it for one reception, editable
// (mode 1) or read-only (mode 2).
class TFormAnalyse : public TSaveExitDialog
{
    Q_OBJECT
protected:
    void CommitEdits() override;

public:
    enum Page { PageAnalysis1, PageAnalysis2, PageAnalysis3, PageNotes, PageHelp, PageCount };

    explicit TFormAnalyse(TAnalysisData &data, QWidget *parent = nullptr);
    ~TFormAnalyse() override;

    // Loads the reception into the window, runs it modally and, unless it
    // was left without saving, writes the result back into ques and fields.
    // True when the reception took the result.
    bool OpenAnalysis(TQuesGrid &ques, TAnalysisFields &fields, int mode);
    // The two halves of OpenAnalysis, without the modal run.
    void LoadAnalysis(const TQuesGrid &ques, const TAnalysisFields &fields, int mode);
    void SaveAnalysis(TQuesGrid &ques, TAnalysisFields &fields);

    TAnalysis1 &Analysis1() { return m_analysis1; }
    TQuesGrid *Grid() const { return m_grid; }

    // "В реперториум": the window gets the items to show beside the
    // repertory and opens it for the reception (the reception window's
    // "Перейти в реперториум"). Without a command the buttons stay disabled.
    using RepertoryCommand = std::function<void(const QList<TCheckedItem> &items)>;
    void SetRepertoryCommand(RepertoryCommand command);
    // "Печать" (the Word export); disabled without one.
    void SetPrintCommand(std::function<void()> command);
    // The items of result list `tag` (4: the grouped list) sent to the repertory.
    QList<TCheckedItem> RepertoryItems(int tag) const;
    void SendToRepertory(int tag);

    // ---- page 1, as the window's lists and buttons run it
    void RefreshModalityTicks();
    void RebuildGroupedList();
    // The complex of the selected item of the most recently clicked list.
    void ShowComplex();
    // A click on the check box of an item of a kind's list.
    void ToggleItem(int kind, int row);
    void SetActiveKind(int kind);
    void GroupedClicked(int row, int x);
    void GroupedRightClicked(int row);
    void ComplexClicked(int row, int x);
    void ComplexDoubleClicked(int row, int x);
    TAnalysisList *KindList(int kind) const;
    // The complex commands.
    void ComplexAddGroup();
    void ComplexAddRow();
    void ComplexFromGrouped();
    void ComplexEdit();
    void ComplexDelete();
    void ComplexCopy();
    void ComplexPaste();
    void EditCross(int row);
    // The complex shown, nullptr when none.
    TSKSymptomClass *ShownComplex();

    // ---- pages 2 and 3, as the window's lists and buttons run them
    TAnalysis2 &Analysis2() { return m_analysis2; }
    TAnalysis3 &Analysis3() { return m_analysis3; }
    TQuesGrid *GridVester() const { return m_gridVester; }
    TQuesGrid *GridPim() const { return m_gridPim; }
    // Level 0: the remedies into List1; level 1: the selected remedy's
    // children into List2. Ends with RebuildMateriaResults.
    void FillMateriaList(int level);
    void RebuildMateriaResults();
    void SelectRemedy(int row);
    void MateriaSymptomClicked(int row, int x);
    // list 0 to 2: ListRes1 to ListRes3.
    void MateriaResultClicked(int list, int row, int x);
    void MateriaResultRightClicked(int list, int row);
    void MateriaResultDoubleClicked(int list, int row);
    // The prefix search of List2: from the top, or from the row after the selection.
    void SearchMateria(bool next);
    void VesterClear();
    // "Авто из ЦО" / "Авто в ЦО" of grid 101 (page 2) or 201 (page 3).
    void AutoTransfer(int page, bool fromMain);
    // "Взять из ЦО": the questioning of page 1 beside the page's own grid.
    void TakeFromMain(int page, bool on);
    void ChooseFunction(int index);
    void RebuildPimLists();
    void PimAllClicked(int row, int x);
    void PimMarkedClicked(int row, int x);

    // Window commands.
    // "Печать": the analysis as shown, unsaved changes included, into a Word document.
    void ACT_PRINTExecute();

    // Enters the not-installed state (the analysis data is missing).
    void ShowNotInstalled();

    QToolBar *ToolBarMain = nullptr;
    QAction *ACT_SAVE = nullptr;
    QAction *ACT_EXIT = nullptr;
    QAction *ACT_PRINT = nullptr;
    QTabWidget *PageControl = nullptr;
    QWidget *Pages[PageCount] = {};
    // page 1
    QWidget *PanelQues0 = nullptr;
    QToolBar *ToolBarQues0 = nullptr;
    TQuesGridView *StringGridQues0 = nullptr;
    TQuesGridActions *QuesActions = nullptr;
    QMenu *PopupMenuQues = nullptr;
    QWidget *PanelModalities = nullptr; // the lists, the grouped list and the complex
    TAnalysisList *ListMod = nullptr;
    TAnalysisList *ListMiazm = nullptr;
    TAnalysisList *ListUP = nullptr;
    QRadioButton *RadioButtonMod = nullptr;
    QRadioButton *RadioButtonMiazm = nullptr;
    QRadioButton *RadioButtonUP = nullptr;
    TAnalysisList *ListMRes1 = nullptr;
    QWidget *PanelMRes1Btn = nullptr;
    QPushButton *BRepertory4 = nullptr;
    QLabel *LabelSKModName = nullptr;
    QToolBar *ToolBarSK = nullptr;
    TAnalysisList *ListSK = nullptr;
    QMenu *PopupMenuSK = nullptr;
    QAction *ACT_SK_GROUP = nullptr;
    QAction *ACT_SK_ADD = nullptr;
    QAction *ACT_SK_GROUPED = nullptr;
    QAction *ACT_SK_EDIT = nullptr;
    QAction *ACT_SK_DELETE = nullptr;
    QAction *ACT_SK_COPY = nullptr;
    QAction *ACT_SK_PASTE = nullptr;
    // page 2
    TQuesGridView *StringGridQues101 = nullptr;
    TQuesGridActions *QuesActions101 = nullptr;
    QToolBar *ToolBarQues101 = nullptr;
    QAction *ACT_TAKE101 = nullptr;
    TAnalysisList *List1 = nullptr;
    TAnalysisList *List2 = nullptr;
    QLineEdit *EPreparationFind = nullptr;
    QPushButton *BPreparationFind = nullptr;
    QPushButton *BVesterClear = nullptr;
    TAnalysisList *ListRes[3] = {}; // ListRes1 to ListRes3
    QPushButton *BRepertory[3] = {};
    // page 3
    TQuesGridView *StringGridQues201 = nullptr;
    TQuesGridActions *QuesActions201 = nullptr;
    QToolBar *ToolBarQues201 = nullptr;
    QAction *ACT_TAKE201 = nullptr;
    TAnalysisList *ListPim = nullptr;
    TAnalysisList *ListWRes1 = nullptr;
    TAnalysisList *ListWRes2 = nullptr;
    QPushButton *BRepertory5 = nullptr;
    // page 4, page 5
    QPlainTextEdit *MemoAdded = nullptr;
    THelpView *HelpView = nullptr;
    TPanelNoInstall *PanelNoInstall = nullptr;

    static QString PageCaption(int page);

public slots:

private:
    QWidget *buildPage1();
    QWidget *buildListPanel(int kind, const QString &caption, TAnalysisList **list, QRadioButton **radio);
    QWidget *buildComplexPanel();
    QWidget *buildPage2();
    QWidget *buildPage3();
    QWidget *buildExtendedGrid(int page);
    void loadPages23(const TAnalysisFields &fields);
    void savePages23(TAnalysisFields &fields);
    void applyModePages23(bool readOnly);
    void fillKindLists();
    void fillComplexList(int select);
    void applyMode();
    void pageChanged(int page);
    void gridCommandDone();
    void currentRowChanged();
    void kindListClicked(int kind, int row, int x);
    void openComplexEditor(int row);
    void commitComplexEditor();
    int complexRow() const;

    TAnalysisData &m_data;
    TQuesGrid *m_grid;
    QSplitter *m_splitPage1 = nullptr;
    TAnalysis1 m_analysis1;
    TQuesGrid *m_gridVester;
    TQuesGrid *m_gridPim;
    TAnalysis2 m_analysis2;
    TAnalysis3 m_analysis3;
    QSplitter *m_splitPage[3] = {};
    bool m_notInstalled = false;
    bool m_listsFilled = false;
    QString m_loadedNotes; // the notes as opened
    // The complex shown: the list kind and item, -1 for none.
    int m_complexKind = 1;
    int m_complexItem = -1;
    int m_complexEditRow = -1;
    TQuesCellEditor *m_complexEditor = nullptr;
    RepertoryCommand m_repertory;
    std::function<void()> m_print;
};

// The program's window (nullptr before it is created).
TFormAnalyse *FormAnalyse();
