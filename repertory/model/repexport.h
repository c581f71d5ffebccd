#pragma once

#include "common/model/officebridge.h"

class TRepertorySet;

// The Excel export of the repertorization: one worksheet per page of the
// workbook made from "Реперторизация.xltx" (Orvel on the first, Tamsk on
// the second), the remedies across, the chosen rubrics down, each grade
// cell filled like the results grid. With summary ("Рез") the matches and
// the sums come in rows 2 and 3 and the rubrics from row 4. Each sheet prints
// landscape, as wide as a page (a few pages for very many remedies), with the
// rubric column and the header rows on every page.
void FillRepertorizationWorkbook(TExcelWorkbook &book, TMessages &result, TJobProgress &progress,
                                 const TRepertorySet &reps, bool summary);

// The lines a text takes in a wrapped cell as wide as width characters.
int WrappedLineCount(const QString &text, double width);

// The grade's fill and digit colours as the results grid draws them
// (4 red, 3 blue, 2 green, 1 yellow; white digits but on yellow).
unsigned GradeFillColor(int grade);
unsigned GradeDigitColor(int grade);

// A readable name for the saved workbook.
QString RepertorizationDocumentName();
