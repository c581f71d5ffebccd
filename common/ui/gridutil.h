#pragma once

#include <QString>

class QLineEdit;
class QTableWidget;

// Text grids are QTableWidgets whose leading rows may serve as fixed heading
// rows (the number is kept in the widget's "fixedRows" property, 0 when unset);
// Qt's own header sections are left alone.
void SetGridFixedRows(QTableWidget *grid, int fixedRows);
int GridFixedRows(const QTableWidget *grid);

// Sets the row count to the fixed rows plus dataRows (at least one data row)
// and empties every cell, the fixed rows' included; callers write their
// headings afterwards.
void ResetGrid(QTableWidget *grid, int dataRows);
// The current row, or -1 when the grid has a single data row whose first cell
// is empty (an empty grid still shows one row).
int GridSelectedRow(const QTableWidget *grid);
// Makes the row current, keeping the current column.
void GridSelectRow(QTableWidget *grid, int row);

// Removes from the field every character not in allowed, with a beep for each,
// and puts the caret back where it was less the removed characters before it.
// Returns the number removed.
int FilterControlText(QLineEdit *edit, const QString &allowed);
