/*
 * Keeps one row count, one visible-row count and one top row for several grids. Every setter ends
 * in update. update takes the visible count as the smallest capacity any registered grid reported,
 * clamps the top row and writes the range, page step and value into every attached bar that still
 * exists. Grids register through SetCapacity and are forgotten when destroyed; bars register
 * through Attach and feed their moves back into SetTopRow.
 */
#include "rowscroll.h"

#include <QScrollBar>

#include <algorithm>

TRowScroll::TRowScroll(QObject *parent) : QObject(parent) {}

void TRowScroll::SetRowCount(int rows)
{
    m_rows = qMax(0, rows);
    update(m_top);
}

void TRowScroll::SetCapacity(const QObject *grid, int rows)
{
    // Each grid has one entry. The entry is removed when the grid is destroyed, so a gone grid no
    // longer limits the visible count.
    auto it = std::find_if(m_capacity.begin(), m_capacity.end(), [&](const auto &c) { return c.first == grid; });
    if (it == m_capacity.end()) {
        m_capacity.emplace_back(grid, rows);
        connect(grid, &QObject::destroyed, this, [this, grid] {
            std::erase_if(m_capacity, [&](const auto &c) { return c.first == grid; });
        });
    } else {
        it->second = rows;
    }
    update(m_top);
}

void TRowScroll::Attach(QScrollBar *bar)
{
    m_bars.append(bar);
    bar->setSingleStep(1);
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) {
        // update sets values on the bars, which emits valueChanged. The flag stops those echoes
        // from calling back into update.
        if (!m_syncing)
            SetTopRow(value);
    });
    update(m_top);
}

void TRowScroll::SetTopRow(int row)
{
    update(row);
}

void TRowScroll::EnsureVisible(int row)
{
    // Example: top 10, 5 visible and row 17 give top 13, so rows 13 to 17 show.
    if (row < m_top)
        update(row);
    else if (row >= m_top + m_visible)
        update(row - m_visible + 1);
}

void TRowScroll::update(int top)
{
    // With no grid registered, or a capacity of 0, the visible count becomes 1.
    int visible = -1;
    for (const auto &c : m_capacity)
        visible = visible < 0 ? c.second : qMin(visible, c.second);
    visible = qMax(1, visible);
    // Example: 20 rows with 8 visible allow a top row from 0 to 12.
    top = qBound(0, top, qMax(0, m_rows - visible));
    const bool changed = top != m_top || visible != m_visible;
    m_top = top;
    m_visible = visible;
    // Every bar shows the same range, page and value, whichever moved.
    m_syncing = true;
    for (const QPointer<QScrollBar> &bar : std::as_const(m_bars)) {
        if (!bar)
            continue;
        bar->setRange(0, MaxTopRow());
        bar->setPageStep(m_visible);
        bar->setValue(m_top);
    }
    m_syncing = false;
    // A change of row count alone emits nothing unless it forces the top row or visible count to
    // change.
    if (changed)
        emit Changed();
}
