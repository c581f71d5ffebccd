#pragma once

#include "repertory/model/repertoryset.h"

#include <QDialog>

#include <functional>

class QAction;
class QListWidget;
class QTabWidget;
class QMenu;
class QToolBar;
class QTreeWidget;
class QWidget;
class TFrameRepertorize;

// The repertorization window (`TFormRepertorize`, caption "Реперторизация"):
// the Orvel and Tamsk pages, the toolbar with the books and tables, the
// symptom search, the font, case files, and leaving the window. Created at
// start-up, shown modally whenever needed; the choice of each page lives as
// long as the program.
class TFormRepertorize : public QDialog
{
    Q_OBJECT
public:
    explicit TFormRepertorize(QWidget *parent = nullptr);
    ~TFormRepertorize() override;

    // The start-up load of both repertories (splash texts through protocol).
    void LoadAll(const std::function<void(const QString &)> &protocol = {});

    TRepertorySet &Repertories() { return m_set; }
    // 0 the Orvel page, 1 the Tamsk page, nullptr otherwise.
    TFrameRepertorize *FrameAt(int index) const;
    TFrameRepertorize *CurrentFrame() const;
    bool IdBelongsTo(int page, const QString &firstTwo) const { return m_set.IdBelongsTo(page, firstTwo); }

    // ---- operations other windows call
    void SetMode(int mode);
    int Mode() const { return m_set.Mode(); }
    void SetCaseSymptoms(const QStringList &ids);
    QStringList GetCaseSymptoms() const { return m_set.GetCaseSymptoms(); }
    // See TRepertorySet: what a visit keeps of pages that are not installed.
    QStringList UninstalledCaseSymptoms() const { return m_set.UninstalledCaseSymptoms(); }
    // Weights, marks and methods (TRepertorySet); after SetCaseSymptoms.
    // Refused items are reported and ignored.
    void SetCaseScoring(const QStringList &items);
    QStringList GetCaseScoring() const { return m_set.GetCaseScoring() + m_set.UninstalledCaseScoring(); }
    // Fills a list box with a visit's readable symptom list (drawn with markup).
    void ListCaseSymptoms(QListWidget *box, const QStringList &ids) const;
    QString SymptomFullName(const QString &prefixedId, bool withArrows, bool bareName) const;
    // A visit's remedy entries ("remedy*potency"): listView gets one row each,
    // checkList has the matching remedies ticked and the others cleared.
    static void ListCaseRemedies(QTreeWidget *listView, QListWidget *checkList, const QStringList &entries);

    // The side panel of items marked in the analysis.
    QListWidget *ListChecked() const { return m_listChecked; }
    void ShowCheckedPanel(bool show);
    std::function<QString(int row)> CheckedHint;

    // Hooks of windows built elsewhere: the visit editor's prescription, the
    // remedy comparison (from a results column, and the toolbar command) and
    // the Excel export. A command whose hook is missing stays disabled.
    void SetPrescribeRemedy(std::function<void(const QString &remedy)> prescribe);
    void SetCompareRemedy(std::function<void(TFrameRepertorize *page)> compare);
    void SetCouplingCommand(std::function<void(TFrameRepertorize *page)> coupling);
    void SetPrintCommand(std::function<void()> print);

    // ---- case files (mode 0)
    QString CaseFileName;
    bool OpenCaseFile(const QString &path);
    bool SaveCaseFile(const QString &path);
    // The file dialogs, replaceable for tests; an empty name means cancelled.
    static std::function<QString(QWidget *, const QString &caption, const QString &start)> &OpenFileDialog();
    static std::function<QString(QWidget *, const QString &caption, const QString &start)> &SaveFileDialog();

    // "Печать": both pages into an Excel workbook.
    void ACT_PRINTExecute();
    void ACT_OPENFILEExecute();
    void ACT_SAVEFILEExecute();
    void ACT_SAVEExecute();
    void ACT_CLOSEExecute();
    void ACT_FONTExecute();
    void ACT_FIND_BYPAGEExecute();
    // Starts the materia-medica program for a module; false when it is missing.
    bool OpenModule(int module);
    // The arguments the materia-medica program gets for a module.
    QStringList ModuleArguments(int module) const;
    // "Материя медика" in the results' menu: the installed books, each
    // starting the materia-medica program with the remedy of the column.
    void AddBooksMenu(QMenu *menu);

    QToolBar *ToolBarCommand;
    QTabWidget *PageControl;
    QAction *ACT_FIND_BYPAGE;
    QAction *ACT_FONT;
    QAction *ACT_COUPLING;
    QAction *ACT_PRINT;
    QAction *ACT_SAVE;
    QAction *ACT_CLOSE;
    QAction *ACT_OPENFILE;
    QAction *ACT_SAVEFILE;
    QList<QAction *> ModuleActions;  // the book and table commands, tag = module

public slots:
    void reject() override;

protected:
    void changeEvent(QEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildToolbar();

    TRepertorySet m_set;
    TFrameRepertorize *m_frames[TRepertorySet::PageCount] = {};
    QWidget *m_panelChecked;
    QListWidget *m_listChecked;
    std::function<void(TFrameRepertorize *)> m_coupling;
    std::function<void()> m_print;
};

// The one window of the program (nullptr before it is created).
TFormRepertorize *FormRepertorize();
