#pragma once

#include <QString>

class QToolButton;
class QTreeView;
class QVBoxLayout;
class QWidget;
class TReaderTree;
class TUpperCaseEdit;

// The left panel of a reader window: the name search with its "find next"
// button above the tree of the book. The window adds what else the panel
// holds to the layout, below the tree.
struct TReaderPanel
{
    QWidget *widget = nullptr;
    QVBoxLayout *layout = nullptr;
    TUpperCaseEdit *findEdit = nullptr;  // EPreparationFind1
    QToolButton *findNext = nullptr;     // BPreparationFind1
    QTreeView *tree = nullptr;           // TreeViewView, showing the given tree
};

TReaderPanel MakeReaderPanel(TReaderTree *tree, const QString &searchPlaceholder);

// Makes the node current in the view and scrolls to it; nothing for -1.
void SelectReaderNode(QTreeView *view, const TReaderTree &tree, int node);
