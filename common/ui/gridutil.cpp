/*
 * Helpers for QTableWidget grids with leading fixed rows and for filtering line-edit text. The
 * fixed-row count is stored clamped in a dynamic property that the other grid helpers read back.
 */
#include "gridutil.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>

namespace {
const char *const kFixedRows = "fixedRows";
}

void SetGridFixedRows(QTableWidget *grid, int fixedRows)
{
    grid->setProperty(kFixedRows, qMax(0, fixedRows));
}

int GridFixedRows(const QTableWidget *grid)
{
    // An unset property reads as 0, and the value is clamped again on reading.
    return qMax(0, grid->property(kFixedRows).toInt());
}

void ResetGrid(QTableWidget *grid, int dataRows)
{
    grid->clearContents();
    // For example, with 2 fixed rows and dataRows 0 the grid gets 3 rows.
    grid->setRowCount(GridFixedRows(grid) + qMax(1, dataRows));
}

int GridSelectedRow(const QTableWidget *grid)
{
    const int fixed = GridFixedRows(grid);
    if (grid->rowCount() - fixed == 1) {
        const QTableWidgetItem *first = grid->item(fixed, 0);
        if (!first || first->text().isEmpty())
            return -1;
    }
    return grid->currentRow();
}

void GridSelectRow(QTableWidget *grid, int row)
{
    grid->setCurrentCell(row, qMax(0, grid->currentColumn()));
}

int FilterControlText(QLineEdit *edit, const QString &allowed)
{
    const QString text = edit->text();
    const int caret = edit->cursorPosition();
    QString kept;
    int removed = 0;
    int removedBeforeCaret = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (allowed.contains(text[i])) {
            kept += text[i];
        } else {
            ++removed;
            if (i < caret)
                ++removedBeforeCaret;
            QApplication::beep();
        }
    }
    if (removed) {
        edit->setText(kept);
        // setText moves the caret to the end, so it is put back afterwards. For example, "12a3"
        // with the caret at 4 and only digits allowed becomes "123" with the caret at 3.
        edit->setCursorPosition(qMin(int(kept.size()), caret - removedBeforeCaret));
    }
    return removed;
}
