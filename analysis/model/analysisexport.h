#pragma once

#include "analysisfields.h"

#include "common/model/officebridge.h"

#include <QString>

class TAnalysis1;

// The Word export of the case analysis. The template "Анализ.dotx" brings
// four tables, each with its header row, in this order: the targeted
// questioning, the grouped list of the active kind, the symptom complexes
// and the symptoms chosen for repertorization. The fill appends rows to
// them from what the analysis window shows (unsaved changes included); the
// window and datatool share it.

// Fills the four tables from analysis (its grid is the targeted
// questioning). notInstalled: the analysis data is missing; the
// questioning is written and the other three tables are removed. No
// analysis gives "Не получено данных.".
void FillAnalysisDocument(TWordDocument &doc, TMessages &result, TJobProgress &progress, const TAnalysis1 *analysis,
                          bool notInstalled);

// Loads a reception into analysis as the window opens it: the marks of
// the questioning rows (the grid holds the questioning already), the
// complexes and the grouped list of the active kind.
void LoadAnalysis1(TAnalysis1 &analysis, const TAnalysisFields &fields, bool notInstalled);

// The first cells of tables 3 and 4: a complex row's grade ("ФИЗ", "ПАТ")
// and a symptom's class ("ПСИХ", "ОБЩ", "ЧАСТ"); empty for none.
QString ComplexGradeText(int grade);
QString SymptomClassText(const QString &value);

// The readable name of the saved document ("Анализ 2024-03-05 10-30").
QString AnalysisDocumentName();
