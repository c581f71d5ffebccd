#pragma once

#include "common/model/textutil.h"

#include <QDate>
#include <QStringList>
#include <QTime>

#include "cardfile/model/receptionitem.h"

// What the visit window edits, without its widgets: the date, time and type,
// the complaint lines, the anamnesis, and the arrays the other windows fill
// (symptoms, prescriptions, questioning, analyses, primary reaction).
class TReceptionData
{
public:
    QDate Date;
    QTime Time;
    int Kind = 3;               // index in the reception type list; "По записи" after a reset
    QStringList Complaints;
    QString Anamnesis;          // real line breaks

    TDinArray CaseSymptoms;     // SYMPS, ";"
    TDinArray CaseScoring;      // SYMPSW, ";": weights, marks and methods of the repertorization
    TDinArray CasePreps;        // PREPS, ";": "remedy" or "remedy*potency"
    TDinArray QuesEntries;      // QUESFULL, "|"
    TDinArray QuesVesterEntries;
    TDinArray QuesPimEntries;
    TDinArray Analyse1Entries;  // ANALYSE1, ";"
    TDinArray Analyse2Entries;
    TDinArray Analyse2SkItems;
    TDinArray Analyse3Entries;
    TDinArray Analyse1DoEntries[3]; // ANALYSE1DO1..3, "|"
    QString AddedText;          // ANALYSEADDED, unchanged

    // Today, now, "По записи", everything empty.
    void Reset();
    // Loads a reception; with complaintsOnly just its complaints. A date or
    // time that does not read leaves the value as it was.
    void Show(const TReceptionItem &reception, bool complaintsOnly = false);
    // Writes into the record. The diary and control fields and Planned are
    // not touched; an array this window left as it was shown is written back
    // exactly as it was stored.
    void Store(TReceptionItem &reception) const;

    // ---- prescriptions
    // The prescription of a remedy: the name alone when potency is empty.
    // QUESFULL in its stored form (line breaks escaped), as the questioning
    // grid reads and writes it.
    QString QuesFullText() const;
    void SetQuesFullText(const QString &stored);

    static QString PrescriptionEntry(const QString &remedy, const QString &potency);
    static QString EntryRemedy(const QString &entry);
    static QString EntryPotency(const QString &entry);
    int FindPrescription(const QString &remedy) const; // by normalised name
    // Appends the remedy when it is not prescribed yet; returns its row.
    int Prescribe(const QString &remedy);
    void Unprescribe(const QString &remedy);
    void SetPotency(int row, const QString &potency);

private:
    TReceptionItem m_shown; // the stored texts last shown, to keep untouched fields exact
};

// The date and time of a record as its fields read; invalid when they do not.
QDate ReadEntryDate(const QString &text);
QTime ReadEntryTime(const QString &text);

// A remedy name as the repertory compares it: markup and parenthesised
// remarks removed, lower case, without dots and blanks ("Sulph." -> "sulph").
QString NormalizedRemedyName(const QString &name);
// Index of the remedy with the same normalised name; -1 when none.
int FindRemedy(const QStringList &remedies, const QString &name);
// The search of the remedy list (sorted): the first remedy at or after the
// lower-cased text, when it begins with it; -1 otherwise or for an empty text.
int FindRemedyByPrefix(const QStringList &sortedRemedies, const QString &text);
