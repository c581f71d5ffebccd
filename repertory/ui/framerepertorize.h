#pragma once

#include <QFont>
#include <QWidget>

#include <array>
#include <functional>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QSplitter;
class QStackedLayout;
class QStatusBar;
class QToolBar;
class QToolButton;
class QScrollArea;
class TChartView;
class TChosenGrid;
class TFormSymptomGo;
class TRepertoryPage;
class TResultsGrid;
class TRubricListModel;
class TSymptom;

// One repertory page of the repertorization window (`TFrameRepertorize`):
// the three cascading rubric lists with their searches above, the chosen
// rubrics and the results grid below, and a status bar for hints. The data
// and the scoring live in the page model; this widget shows them and passes
// the practitioner's actions on.
class TFrameRepertorize : public QWidget
{
    Q_OBJECT
public:
    TFrameRepertorize(TRepertoryPage *page, QWidget *parent = nullptr);
    ~TFrameRepertorize() override;

    TRepertoryPage *Page() const { return m_page; }
    // After the data is loaded: the first list, or the "not installed" panel.
    void AfterLoad();
    bool NotInstalledShown() const;

    // ---- browsing
    void FillList(int level);
    QListView *List(int level) const { return m_lists[static_cast<size_t>(level)]; }
    TRubricListModel *ListModel(int level) const { return m_models[static_cast<size_t>(level)]; }
    QLineEdit *FindEdit(int level) const { return m_edits[static_cast<size_t>(level)]; }
    int SelectedIndex(int level) const;
    void SelectItem(int level, int row);
    // Index -1 stands for the item selected in the first (level 0) or
    // second (level 1) list.
    int SymptomCount(int level, int n, int m) const;
    TSymptom *SymptomAt(int level, int index, int m, int n) const;
    void GoToSymptom(const QString &id);
    void EPreparationFindChange(int level);
    void BPreparationFindClick(int level);
    // The remedies window and the clipboard for the selected item of a list.
    void ShowSymptomInfo(int level);
    void CopySelected(int level);
    TFormSymptomGo *SymptomGo() const { return m_symptomGo; }
    // The list last entered or clicked (its commands act on it).
    int LastList() const { return m_lastList; }

    // ---- appearance
    void ApplyFont(const QFont &font);
    QFont PageFont() const { return m_font; }
    int ItemHeight() const { return m_itemHeight; }
    void LayoutResultRows();
    int CaptionPanelHeight() const;
    // Equal page layout: takes the panel sizes of another page.
    void TakeLayoutFrom(const TFrameRepertorize *other);

    // ---- the choice
    void ListClickCheck(int level, int row, bool checked);
    void SetChosenSymptoms(const QStringList &ids);
    void Repertorize();
    void RefreshChecks();
    void SetMode(int mode);
    // The page whose toggles follow this page's.
    void SetMirror(TFrameRepertorize *other) { m_mirror = other; }
    TFrameRepertorize *Mirror() const { return m_mirror; }
    // Ticks (true) or clears a rubric of this page as its box in a list
    // would; the page decides (see TRepertoryPage::ClickCheck).
    void CheckSymptom(TSymptom *s, bool checked);
    // Sets the other page's command of the same name to the same state and
    // runs its handler there once.
    void MirrorToggle(QAction *command);

    void ACT_SYMPTOM_DELExecute();
    void ACT_SYMPTOM_DEL_ALLExecute();
    void ACT_SYMPTOM_GOLISTExecute();
    void ACT_SENTTO_PACIENTExecute();
    void ToggleUsed(int row);
    void ToggleDiff(int column);
    // The results context menu for a remedy column (built, not shown).
    QMenu *PrepareResultsMenu(int column);
    // Weight and elimination mark of a chosen rubric, then the recomputation.
    void SetWeight(int row, int weight);
    void ToggleEliminate(int row);
    // The chosen-rubric context menu for a row (built, not shown): delete,
    // the four weights and the mark.
    QMenu *PrepareChosenMenu(int row);
    // The status line when the marked rubrics leave no remedy.
    static const QString &EliminatedAllText();

    TResultsGrid *ListResults() const { return m_results; }
    // The chart beside the results ("График").
    TChartView *ChartResults() const { return m_chart; }
    bool ChartShown() const;
    TChosenGrid *ListResSymptom() const { return m_chosen; }
    QStatusBar *StatusBar() const { return m_status; }
    QLabel *LabelCnt() const { return m_labelCnt; }
    QLabel *LabelSumm() const { return m_labelSumm; }

    QAction *ACT_SYMPTOM_DEL;
    QAction *ACT_SYMPTOM_DEL_ALL;
    QAction *ACT_SYMPTOM_SORT;
    QAction *ACT_SYMPTOM_SORT_BY_NAME;
    QAction *ACT_SYMPTOM_SORT_BY_SUMM;
    QAction *ACT_SYMPTOM_SORT_BY_CNT;
    QAction *ACT_SYMPTOM_METHOD;        // "Метод": opens the two below
    QAction *ACT_SYMPTOM_METHOD_SUM;    // "Сумма"
    QAction *ACT_SYMPTOM_METHOD_SMALL;  // "Малые рубрики"
    QAction *ACT_SYMPTOM_FILTER;
    QAction *ACT_SYMPTOM_VIEWRES;
    QAction *ACT_SYMPTOM_VIEWDIFF;
    QAction *ACT_SYMPTOM_VIEWCHART;
    QAction *ACT_SYMPTOM_GOLIST;
    QAction *ACT_SENTTO_PACIENT;
    QAction *ACT_SYMPTOM_COUPLING_DO;
    QAction *ACT_LIST_PREPS;
    QAction *ACT_LIST_COPY;
    QActionGroup *ClassGroup;

    // Set by the window: the visit editor's prescription and the remedy comparison.
    std::function<void(const QString &remedy)> PrescribeRemedy;
    std::function<void(TFrameRepertorize *page)> CompareRemedy;
    // Set by the window: adds its own commands to the results' menu.
    std::function<void(QMenu *menu)> ExtendResultsMenu;

protected:
    void resizeEvent(QResizeEvent *e) override;

    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QWidget *buildListPanel(int level);
    QWidget *buildResults();
    void listClicked(int level, int row);
    void showHint(const QString &text);
    void showGridHint(const QString &text);
    void sortChanged(QAction *a);
    void runToggle(QAction *a);
    void refreshGrids();
    void refreshGridHint();
    void layoutCaption();
    void showChart(bool show);
    void updateActions();
    void syncScoringState();

    TRepertoryPage *m_page;
    TFrameRepertorize *m_mirror = nullptr;
    bool m_mirroring = false;
    QFont m_font;
    int m_itemHeight = 18;
    int m_lastList = 0;
    int m_resultsTopBeforeClick = 0;
    bool m_layoutDone = false;
    bool m_gridHintShown = false;  // the status bar names a chosen rubric or a remedy

    QStackedLayout *m_stack = nullptr;
    QWidget *m_content = nullptr;
    QLabel *m_notInstalled = nullptr;
    QSplitter *m_splitMain = nullptr;
    QSplitter *m_splitTop = nullptr;
    QSplitter *m_splitBottom = nullptr;
    std::array<QWidget *, 3> m_listPanels{};
    std::array<QListView *, 3> m_lists{};
    std::array<TRubricListModel *, 3> m_models{};
    std::array<QLineEdit *, 3> m_edits{};
    std::array<QWidget *, 3> m_findPanels{};
    QWidget *m_resultLeft = nullptr;
    QWidget *m_captionPanel = nullptr;
    QToolBar *m_toolbar = nullptr;
    QToolBar *m_toolbar2 = nullptr;
    QLabel *m_labelCnt = nullptr;
    QLabel *m_labelSumm = nullptr;
    TChosenGrid *m_chosen = nullptr;
    TResultsGrid *m_results = nullptr;
    QSplitter *m_splitResults = nullptr;
    QScrollArea *m_chartScroll = nullptr;
    TChartView *m_chart = nullptr;
    bool m_chartSized = false;
    QStatusBar *m_status = nullptr;
    TFormSymptomGo *m_symptomGo = nullptr;
};
