#pragma once

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QPointer>
#include <QVector>

class QMenu;
class QPlainTextEdit;
#include "analysis/model/quesgrid.h"
class TQuesCellEditor;

// The questioning grid on screen: paints a TQuesGrid (number, text and
// modality columns; the code and extra columns stay hidden), moves the
// current cell with the keys and the mouse, edits a cell in place and runs
// the grid's commands. The window puts the commands into its tool bar and
// pop-up menu (TQuesGridActions).
class TQuesGridView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int NumberWidth = 25;
    static constexpr int DefaultRowHeight = 18;

    explicit TQuesGridView(QWidget *parent = nullptr);
    ~TQuesGridView() override;

    void SetGrid(TQuesGrid *grid);
    TQuesGrid *Grid() const { return m_grid; }
    // 100 in the editor windows, 0 (hidden) elsewhere.
    void SetModalityWidth(int width);
    int ModalityWidth() const { return m_modalityWidth; }
    int TextWidth() const;
    // Read-only: no editing, no pop-up menu.
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const;
    void SetPopupMenu(QMenu *menu) { m_menu = menu; }
    // The follow-up grids draw a 16-pixel box at the right end of a symptom's
    // text cell: the colour of the state in the code cell, or the code itself.
    enum BoxMode { BoxNone, BoxState, BoxCode };
    void SetBoxMode(BoxMode mode);
    BoxMode Box() const { return m_boxMode; }
    static constexpr int BoxSize = 16;
    static constexpr int BoxClickZone = 20;

    int RowHeight(int row) const;
    int RowTop(int row) const;
    int RowAt(int y) const;   // viewport y; -1 below the last row
    int ColumnAt(int x) const;
    QRect CellRect(int row, int col) const;  // in viewport coordinates
    QString HintAt(const QPoint &pos) const;
    bool IsEditing() const;
    QPlainTextEdit *Editor() const;

    // Dragging symptom rows out of this grid (the analysis pages allow it
    // while the questioning is taken over). Every grid accepts a row dragged
    // from another grid and the text of a list item.
    void SetDragEnabled(bool enabled) { m_dragEnabled = enabled; }
    bool DragEnabled() const { return m_dragEnabled; }
    // The drops themselves: a row of another grid onto the row under pos, a
    // list item's text onto the text or modality cell under pos.
    bool DropRow(const TQuesGridView *source, int sourceRow, const QPoint &pos);
    bool DropText(const QString &text, const QPoint &pos);
    static QString RowMimeType();

public slots:
    // The commands, as the tool bars, menus and keys run them.
    void InsertRow();
    void EditText();
    void EditModality();
    void EditCurrent();
    void ClearCell();
    void DeleteRow();
    void CopyCell();
    void PasteCell();
    void Search();
    void MoveUp();
    void MoveDown();
    // Writes a pending in-place edit into the grid.
    void CommitEdit();
    void CancelEdit();

signals:
    // After every command that changed the grid (the analyses refresh then).
    void CommandDone();
    // A left click on the last pixels of a symptom's text cell (box modes).
    void BoxClicked(int row);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void recomputeHeights();
    // After one row's cells changed.
    void recomputeRow(int row);
    int heightOf(int row, const QFontMetrics &fm) const;
    void updateScrollBar();
    void ensureVisible(int row);
    void openEditor(int col);
    void placeEditor();
    void done(bool changed);

    QPointer<TQuesGrid> m_grid;
    QVector<int> m_tops;  // row tops, one more than rows
    int m_modalityWidth = 0;
    QMenu *m_menu = nullptr;
    TQuesCellEditor *m_editor = nullptr;
    int m_editRow = -1;
    int m_editCol = -1;
    bool m_committing = false;
    bool m_dragEnabled = false;
    BoxMode m_boxMode = BoxNone;
    QPoint m_pressPos;
    int m_pressRow = -1;
};
