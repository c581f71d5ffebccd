#pragma once

#include <QMainWindow>
#include <QSet>

#include <memory>

class QAction;
class QToolButton;
class QTreeView;
class TCustomizedWebBrowser;
class THandbook;
class TUpperCaseEdit;

// The main window of the therapeutic handbook reader: the tree of chapters,
// diseases and sections, the navigation panel, the disease search and the
// page view.
class TFormMainPelmar : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFormMainPelmar(QWidget *parent = nullptr);
    ~TFormMainPelmar() override;

    // Loads the handbook when the file exists (start-up, splash shown).
    void LoadPages(const QString &path);

    THandbook &handbook() { return *m_book; }
    TCustomizedWebBrowser *browser() const { return WebBrowser1; }
    QTreeView *treeView() const { return TreeViewView; }
    // The node selected, -1 for none.
    int selectedNode() const;
    // Where pages are written before they are shown (the temporary folder).
    void setPageFolder(const QString &folder) { m_pageFolder = folder; }

    void TreeViewViewChange();
    void EPreparationFind1Change();
    void BPreparationFind1Click();

private:
    void navigate(int (THandbook::*step)(int) const);
    void selectNode(int node);
    void WebBrowser1DocumentComplete(const QString &file);

    std::unique_ptr<THandbook> m_book;
    QString m_pageFolder;
    QSet<QString> m_pageFiles;  // written and not yet removed

    QTreeView *TreeViewView;
    TCustomizedWebBrowser *WebBrowser1;
    TUpperCaseEdit *EPreparationFind1;
    QToolButton *BPreparationFind1;
};
