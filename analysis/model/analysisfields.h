#pragma once

#include "common/model/textutil.h"

#include <QString>

// The fields of a reception the analysis window reads and writes besides the
// targeted questioning (QUESFULL, carried by the grid itself). The window
// changes only what its pages own; the other fields come back as they went in.
struct TAnalysisFields
{
    TDinArray QuesVester; // QUESVESTER, analysis 2
    TDinArray QuesPim;    // QUESPIM, analysis 3
    TDinArray Analyse1;   // ANALYSE1, analysis 2
    TDinArray Analyse2;   // ANALYSE2, analysis 1: the modality records
    TDinArray Analyse2Sk; // ANALYSE2SK, analysis 1: the symptom complexes
    TDinArray Analyse3;   // ANALYSE3, analysis 3
    QString AddedText;    // ANALYSEADDED: the notes, lines joined with "\n"
};

// The notes as ANALYSEADDED keeps them: the non-empty lines joined with "\n"
// (a typed "\n" loses its backslash, so that it never reads back as a break).
QString NotesToAddedText(const QString &notes);
QString AddedTextToNotes(const QString &added);
