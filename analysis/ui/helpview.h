#pragma once

#include <QWidget>

class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class THelpTree;

// The help page of the analysis windows: the topic tree beside the text of
// the chosen topic, copied with its formatting from the hidden document.
class THelpView : public QWidget
{
    Q_OBJECT
public:
    explicit THelpView(QWidget *parent = nullptr);

    // Fills the tree from a loaded help tree (empty when it holds no topics).
    void SetHelp(const THelpTree *help);
    // The tree's change handler: shows the chosen topic, or hides the text.
    void ShowHelpTopic(QTreeWidgetItem *item);

    static QIcon TopicIcon(int icon);

    QTreeWidget *TreeHelp = nullptr;
    QTextEdit *RichEditHelp = nullptr;

private:
    const THelpTree *m_help = nullptr;
};
