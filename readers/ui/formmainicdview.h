#pragma once

#include <QMainWindow>

class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QStringListModel;
class QTreeView;
class QWidget;
class TNodeListModel;
class TReaderTree;

// The main window of the disease classification reader: the classification
// tree, the search panel and the launcher of the sibling programs.
class TFormMainIcdview : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFormMainIcdview(QWidget *parent = nullptr);
    ~TFormMainIcdview() override;

    // Loads the classification file when it exists (start-up, splash shown).
    void LoadClassification(const QString &path);

    // The program folder the launcher starts programs from.
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }

    TReaderTree *tree() const { return m_tree; }

    // The commands, also for tests.
    void ACT_DOFINDExecute();
    void ACT_DOGOTOExecute();
    void ACT_DOCOPYExecute();
    void ACT_DORUNExecute();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateSidePanel();

    TReaderTree *m_tree;
    TNodeListModel *m_results;
    QString m_programFolder;

    QTreeView *TreeView1;
    QListView *ListView1;
    QListWidget *ListViewRun;
    QLineEdit *EFind;
    QWidget *PanelFind;
    QWidget *PanelRun;
    QWidget *PanelSide;
    QWidget *m_sideStretch;

    QAction *ACT_FIND;
    QAction *ACT_RUN;
    QAction *ACT_DOFIND;
    QAction *ACT_DOGOTO;
    QAction *ACT_DOCOPY;
    QAction *ACT_DORUN;
};
