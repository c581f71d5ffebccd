#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <vector>

class QScrollBar;

// The vertical scroll of the rubric rows that the chosen-rubric grid and the
// grade rows of the results grid share: one row count, one count of visible
// rows (the whole rows that fit in every grid showing them) and one top row.
// The vertical scroll bar of each grid is only a view of it, so the wheel,
// the keys or the scroll bar of either grid move both by the same rows.
class TRowScroll : public QObject
{
    Q_OBJECT
public:
    explicit TRowScroll(QObject *parent = nullptr);

    void SetRowCount(int rows);
    // How many whole rows fit in one grid (a grid reports on every resize).
    void SetCapacity(const QObject *grid, int rows);
    // Keeps the bar's range, page step and value equal to this scroll, and
    // moves the scroll when the bar moves.
    void Attach(QScrollBar *bar);

    int RowCount() const { return m_rows; }
    // At least one, so that a very low grid still shows its top row.
    int VisibleRows() const { return m_visible; }
    int TopRow() const { return m_top; }
    int MaxTopRow() const { return qMax(0, m_rows - m_visible); }
    void SetTopRow(int row);
    // Scrolls as little as needed to show the row whole.
    void EnsureVisible(int row);

signals:
    // The top row or the visible count changed: both grids repaint.
    void Changed();

private:
    void update(int top);

    int m_rows = 0;
    int m_visible = 1;
    int m_top = 0;
    bool m_syncing = false;
    std::vector<std::pair<const QObject *, int>> m_capacity;
    QList<QPointer<QScrollBar>> m_bars;
};
