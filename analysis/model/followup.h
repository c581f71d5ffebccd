#pragma once

#include "common/model/textutil.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

class TQuesGrid;

// The follow-up of a prescription without its windows: the symptom states
// of the primary reaction, its comparison of day 1 with day 2, the
// observation diary (DAILYINFO) and the control (DAILYCTRL4 and its lists).
// The follow-up grids are tag-0 grids in state mode: the code cell of a row
// holds its state (or, in the control's day-1 grid, its miasm code).
namespace FollowUp {

// ---- symptom states: 0 "Не определено" (an empty cell) to 6 "Остался".
constexpr int StateCount = 7;
enum State { Undefined, Appeared, Vanished, Increased, Decreased, Changed, Remained };
QString StateName(int state);
// The stored text of a state: empty for "Не определено".
QString StateText(int state);
// The state a stored text names, 0 for anything else.
int StateOf(const QString &text);
// The colour of the state box; invalid for "Не определено".
QColor StateColour(int state);

// Rebuilds the comparison grid from the two days: per fixed section the
// texts of day 1 ("Исчез", or "Остался" when day 2 has the same text in
// any case) then those of day 2 only ("Появился").
void ComparePrimaryReaction(const TQuesGrid &day1, const TQuesGrid &day2, TQuesGrid &out);
// Keeps in every section only the rows whose state is "Исчез".
void KeepVanished(TQuesGrid &grid);

// ---- the diary
struct TDiaryEntry
{
    QString Date;       // as typed, "dd.mm.yyyy"
    QString Note;       // line breaks as CR LF
    QString Complaints; // the complaints grid's field (state mode, "|" sections)
};
// At most this many entries are read; the rest of a damaged field is dropped.
constexpr int MaxDiaryEntries = 10000;
QList<TDiaryEntry> DecodeDailyInfo(const QString &stored);
QString EncodeDailyInfo(const QList<TDiaryEntry> &entries);
// A diary date, or an invalid date when the text is none.
QDate DiaryDate(const QString &text);
// Whole days between a diary date and the reception's date (never negative).
int DaysSince(const QDate &date, const QDate &reception);

// ---- the control
// The rubric groups of the fixed sections.
QStringList RubricGroups();
// The group of a section title ("name:group"), empty for none.
QString SectionGroup(const QString &title);
// The codes of control mode 0 ("режим 1") or 1 ("режим 2"), positions 1 to 6.
QStringList ModeCodes(int mode);
QString ModeName(int mode);
QString ModeLabel(int mode);
// The code after code in the mode's sequence: empty, code 1, ..., code 6, empty.
QString NextCode(int mode, const QString &code);
// The position (1 to 6) of a code in the mode's sequence, 0 when absent.
int CodePosition(int mode, const QString &code);
// The rubric group that position 1 to 6 expects.
QString ExpectedGroup(int position);
// " Ожидаемые": "code - group" for every position after the code's.
QStringList ExpectedLines(int mode, const QString &code);

// One row of the control's lists: section title, symptom, days.
struct TControlRow
{
    QString Section;
    QString Symptom;
    QString Days = QStringLiteral("-");
    int GridRow = -1;
};
// The symptom rows of a grid (with text) that pass a test of their section
// group and, when state is not -1, have that state.
QList<TControlRow> ControlRows(const TQuesGrid &grid, const QStringList &groups, int state = -1);
// Sets the days of each row from the diary: the latest entry with a valid
// date that has the row's text in the same section.
void FillDays(QList<TControlRow> &rows, const QList<TDiaryEntry> &diary, const QDate &reception);
// Every complaint of the dated diary entries in a section of group.
QList<TControlRow> DiaryComplaints(const QList<TDiaryEntry> &diary, const QString &group, const QDate &reception);
// Sorted by days, rows without a number last.
void SortByDays(QList<TControlRow> &rows);

// DAILYCTRL4: the remedy, "/", the ticked groups joined with ",".
struct TControl4
{
    QString Remedy;
    QStringList Groups;
};
TControl4 DecodeControl4(const QString &stored);
QString EncodeControl4(const TControl4 &c);

// What the follow-up windows read from the two visits and give back: the
// prescribing visit's questioning, prescriptions, diary and control 4, the
// following visit's primary reaction, and the date of the visit window.
struct TFollowUpVisits
{
    QString QuesFull;    // QUESFULL of the prescribing visit
    QString Preps;       // PREPS of the prescribing visit
    QString DailyInfo;   // DAILYINFO of the prescribing visit
    QString DailyCtrl4;  // DAILYCTRL4 of the prescribing visit
    QString Analyse1Do1; // ANALYSE1DO1 of the following visit
    QString Analyse1Do3; // ANALYSE1DO3 of the following visit
    QDate Date;
    bool DiarySaved = false;   // DailyInfo changed
    bool ControlSaved = false; // Analyse1Do1 and DailyCtrl4 changed
};

} // namespace FollowUp
