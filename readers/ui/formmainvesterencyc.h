#pragma once

#include <QMainWindow>

#include <memory>

class QAction;
class QTextEdit;
class QToolButton;
class QTreeView;
class TEncyclopedia;
class TUpperCaseEdit;

// The main window of the encyclopedia reader: entries and their sections in
// a tree, the name search above it and the article beside it.
class TFormMainVesterEncyc : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFormMainVesterEncyc(QWidget *parent = nullptr);
    ~TFormMainVesterEncyc() override;

    // Loads the entries and sections when the data file exists (start-up).
    void LoadEntries(const QString &dataPath);

    TEncyclopedia &encyclopedia() { return *m_book; }
    // The entry whose article the view holds, -1 for none.
    int loadedEntry() const { return m_loaded; }

    void TreeViewViewChange();
    void EPreparationFind1Change();
    void BPreparationFind1Click();

private:
    void selectNode(int node);
    void clearView();
    void showViewMenu(const QPoint &pos);

    std::unique_ptr<TEncyclopedia> m_book;
    int m_loaded = -1;

    QTreeView *TreeViewView;
    QTextEdit *RichEdit1;
    TUpperCaseEdit *EPreparationFind1;
    QToolButton *BPreparationFind1;
    QAction *POPUP_COPY;
    QAction *POPUP_SELECTALL;
};
