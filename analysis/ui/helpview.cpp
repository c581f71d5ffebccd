/*
 * A tree of help topics beside a read-only text box. SetHelp builds one tree item per help node
 * and stores the node index in it. ShowHelpTopic runs on every change of the current item and
 * copies that node's text into the box, or hides the box.
 */
#include "helpview.h"

#include "analysis/model/helptree.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSplitter>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>

THelpView::THelpView(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(this);
    TreeHelp = new QTreeWidget(split);
    TreeHelp->setObjectName(QStringLiteral("TreeHelp"));
    TreeHelp->setHeaderHidden(true);
    RichEditHelp = new QTextEdit(split);
    RichEditHelp->setObjectName(QStringLiteral("RichEditHelp"));
    RichEditHelp->setReadOnly(true);
    RichEditHelp->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // This text stays until the current item first changes.
    RichEditHelp->setPlainText(QStringLiteral("Помощь не найдена."));
    split->addWidget(TreeHelp);
    split->addWidget(RichEditHelp);
    split->setStretchFactor(1, 3);
    split->setSizes({240, 600});
    layout->addWidget(split);
    connect(TreeHelp, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { ShowHelpTopic(item); });
}

QIcon THelpView::TopicIcon(int icon)
{
    // A negative icon gives an empty icon, so the item shows none.
    if (icon < 0)
        return {};
    // Our own small pictures: a coloured sheet per kind of topic.
    static const QColor colours[] = {QColor(70, 120, 200), QColor(60, 150, 90), QColor(210, 150, 40),
                                     QColor(170, 80, 160), QColor(200, 80, 70), QColor(90, 160, 170),
                                     QColor(120, 120, 120)};
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // Indices above 6 share the last, grey colour, so icon 9 draws like icon 6.
    p.setPen(colours[std::min(icon, 6)].darker(140));
    p.setBrush(colours[std::min(icon, 6)]);
    p.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 2, 2);
    p.setPen(QPen(Qt::white, 1.2));
    // Three white lines at y 5, 8 and 11 stand for text on the sheet.
    for (int y = 5; y <= 11; y += 3)
        p.drawLine(QPointF(5, y), QPointF(11, y));
    return QIcon(pix);
}

void THelpView::SetHelp(const THelpTree *help)
{
    m_help = help;
    TreeHelp->clear();
    if (!help)
        return;
    QList<QTreeWidgetItem *> items(help->Count(), nullptr);
    for (int i = 0; i < help->Count(); ++i) {
        const THelpNode &n = help->Nodes()[i];
        // Nodes are walked in order, so a child finds its parent's item only when the parent comes
        // earlier. Otherwise items still holds null there and the child becomes a top-level item.
        QTreeWidgetItem *parent = n.Parent >= 0 ? items[n.Parent] : nullptr;
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeHelp);
        item->setText(0, n.Caption);
        item->setIcon(0, TopicIcon(n.Icon));
        item->setData(0, Qt::UserRole, i);
        items[i] = item;
    }
    TreeHelp->expandToDepth(0);
}

void THelpView::ShowHelpTopic(QTreeWidgetItem *item)
{
    RichEditHelp->clear();
    const int node = item ? item->data(0, Qt::UserRole).toInt() : -1;
    // No help, an item without a valid node, or a node whose Start is negative leaves the box
    // empty and hidden.
    if (!m_help || node < 0 || node >= m_help->Count() || m_help->Nodes()[node].Start < 0) {
        RichEditHelp->hide();
        return;
    }
    QTextCursor cursor(RichEditHelp->document());
    cursor.insertFragment(m_help->Topic(node));
    // Scrolls to the start of the inserted topic.
    RichEditHelp->moveCursor(QTextCursor::Start);
    RichEditHelp->show();
}
