#pragma once

#include <QAbstractScrollArea>

class TRepertoryPage;
class TRowScroll;

// The chosen-rubric grid of a page (`ListResSymptom`): a check box for the
// rubric's Used, its weight ("Вес"), its elimination mark ("Э") and its full
// name without markup, one row per chosen rubric
// (one empty row when none), rows as high as the grade rows of the results
// grid so that the two line up.
class TChosenGrid : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit TChosenGrid(QWidget *parent = nullptr);

    void SetPage(const TRepertoryPage *page);
    // The vertical scroll shared with the results grid.
    void SetRowScroll(TRowScroll *scroll);
    void SetPitch(int pitch);
    int Pitch() const { return m_pitch; }
    void Refresh();

    int RowCount() const;
    int CurrentRow() const { return m_current; }
    void SetCurrentRow(int row);
    int TopRow() const;
    void SetTopRow(int row);
    int VisibleRows() const;
    // The row under a height of the viewport, -1 where no row is shown.
    int RowAt(int y) const;
    // Left edges of the weight, mark and name columns.
    int WeightLeft() const { return m_pitch; }
    int MarkLeft() const { return 2 * m_pitch; }
    int NameLeft() const { return 3 * m_pitch; }
    QString HintAt(const QPoint &pos) const;

signals:
    void UsedClicked(int row);
    void DeleteRequested(int row);
    // Keys 1-4 and clicks in the weight cell (which go round 1..4).
    void WeightRequested(int row, int weight);
    // Key E and clicks in the mark cell.
    void EliminateToggled(int row);
    // A right click on a row (the row is selected first).
    void MenuRequested(int row, const QPoint &globalPos);
    void GoRequested(int row);
    // A mouse click ended; the page puts the results grid back.
    void Clicked();
    void Hovered(const QString &hint);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool viewportEvent(QEvent *e) override;

private:
    void updateScrollBar();

    const TRepertoryPage *m_page = nullptr;
    TRowScroll *m_scroll = nullptr;
    int m_pitch = 18;
    int m_current = 0;
};
