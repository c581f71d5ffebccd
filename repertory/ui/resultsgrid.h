#pragma once

#include <QAbstractScrollArea>
#include <QFont>

#include <array>

class TRepertoryPage;
class TRowScroll;

// The results grid of a page (`ListResults`): one column per remedy of the
// result table in sorted order, five fixed rows (differentiation mark, name
// written downwards, "совп", "сумм", a hidden "Summ2" row) that stay in place
// beside the caption panel, and one row per chosen rubric with the grade
// cells. Everything is painted here; the grid keeps no data of its own.
class TResultsGrid : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int FixedRows = 5;

    explicit TResultsGrid(QWidget *parent = nullptr);

    void SetPage(const TRepertoryPage *page);
    // The vertical scroll shared with the chosen-rubric grid (the grid has
    // one of its own until then).
    void SetRowScroll(TRowScroll *scroll);
    TRowScroll *RowScroll() const { return m_scroll; }
    // Heights of the five fixed rows, the pitch of the grade rows and of the
    // columns (cells are square), all including their one-pixel grid line.
    void SetGeometry(const std::array<int, FixedRows> &fixedHeights, int pitch);
    int FixedHeight() const;
    int RowHeight(int row) const { return row < FixedRows ? m_fixed[static_cast<size_t>(row)] : m_pitch; }
    void SetGridFont(const QFont &font);
    // Call after every recomputation.
    void Refresh();

    int ColumnCount() const;
    int BodyRowCount() const;
    // The first grade row shown (0 for chosen rubric 0), and how many are.
    int TopRow() const;
    void SetTopRow(int row);
    int VisibleRows() const;
    int LeftColumn() const;
    // Scrolls so that a column is in view (to the left edge unless it
    // already shows).
    void ShowColumn(int column);
    // Column and row under a point of the viewport, -1 outside or where no
    // row is shown.
    int ColumnAt(int x) const;
    int RowAt(int y) const;
    // The text a hint shows for a point: the column's remedy name.
    QString HintAt(const QPoint &pos) const;
    // The grid as drawn, for checking its look.
    QImage Render(int columns, int bodyRows) const;

signals:
    void DiffClicked(int column);
    void NameMenuRequested(int column, const QPoint &globalPos);
    void Hovered(const QString &hint);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    bool viewportEvent(QEvent *e) override;

private:
    void paintCells(QPainter &p, int leftColumn, int topRow, int columns, int bodyRows) const;
    void updateScrollBars();

    const TRepertoryPage *m_page = nullptr;
    TRowScroll *m_scroll = nullptr;
    std::array<int, FixedRows> m_fixed{};
    int m_pitch = 18;
    QFont m_font;
};
