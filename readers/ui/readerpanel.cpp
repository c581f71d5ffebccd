/*
 * Builds the left panel the reader windows share and moves the tree's current row. MakeReaderPanel
 * creates its widgets without parents under one new QWidget and sets object names that match the
 * windows' own members. It then returns their pointers, so the caller places panel.widget and can
 * add more below the tree through panel.layout.
 */
#include "readerpanel.h"

#include "readers/model/readertree.h"
#include "readers/ui/uppercaseedit.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

TReaderPanel MakeReaderPanel(TReaderTree *tree, const QString &searchPlaceholder)
{
    TReaderPanel panel;
    panel.widget = new QWidget;
    panel.layout = new QVBoxLayout(panel.widget);
    // The right margin is zero, so the panel meets whatever stands to its right.
    panel.layout->setContentsMargins(4, 4, 0, 4);
    auto *findRow = new QHBoxLayout;
    panel.findEdit = new TUpperCaseEdit;
    panel.findEdit->setObjectName(QStringLiteral("EPreparationFind1"));
    panel.findEdit->setToolTip(QStringLiteral("Поиск заболевания по названию. Введите первые буквы названия"));
    panel.findEdit->setPlaceholderText(searchPlaceholder);
    panel.findNext = new QToolButton;
    panel.findNext->setObjectName(QStringLiteral("BPreparationFind1"));
    panel.findNext->setText(QStringLiteral(">"));
    panel.findNext->setToolTip(QStringLiteral("Найти далее заболевание"));
    // With stretch 1 the edit takes the row's spare width, and the button keeps its natural size.
    findRow->addWidget(panel.findEdit, 1);
    findRow->addWidget(panel.findNext);
    panel.layout->addLayout(findRow);

    panel.tree = new QTreeView;
    panel.tree->setObjectName(QStringLiteral("TreeViewView"));
    panel.tree->setModel(tree);
    panel.tree->setHeaderHidden(true);
    panel.tree->setUniformRowHeights(true);
    panel.tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    panel.tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    panel.tree->setIconSize(QSize(16, 16));
    // With stretch 1 the tree takes the height that the layout's other items leave.
    panel.layout->addWidget(panel.tree, 1);
    return panel;
}

void SelectReaderNode(QTreeView *view, const TReaderTree &tree, int node)
{
    // Any negative node is ignored, not only -1.
    if (node < 0)
        return;
    const QModelIndex index = tree.indexOf(node);
    // Making the index current before scrolling leaves the selected row visible even when it was
    // inside a collapsed or scrolled-away part of the tree.
    view->setCurrentIndex(index);
    view->scrollTo(index);
}
