#pragma once

#include <QString>
#include <QStringList>

struct TReceptionItem;

// Which commands of the main window's two pages are enabled, worked out from
// the lists' state so that the rules can be checked without a window.

struct TCardCommandState
{
    bool New = true;
    bool Edit = false;
    bool Delete = false;
    bool Print = false;
    bool Find = false;
};
TCardCommandState CardCommandState(bool cardSelected, int rowCount);

struct TCalendarCommandState
{
    bool AddPlanning = true;
    bool DelPlanning = false;
    bool GotoList = false;
    bool GetReception = false;
    bool SetDate = false;
    bool Print = false;
};
TCalendarCommandState CalendarCommandState(const TReceptionItem *selected, int rowCount);

// The patient search: the first row from `from` on whose name's first word
// (lower-cased, up to the first blank) contains text (lower-cased); -1 when none.
int FindCardByFirstWord(const QStringList &names, int from, const QString &text);

// The row to select after a row was removed: the one that took its place, or
// the new last one; -1 when the list is empty.
int RowAfterRemoval(int removedRow, int rowCountAfter);

// A new category's name as it is stored: without leading and trailing blanks,
// so that it matches the INDEX its cards are written with.
QString TrimCategoryName(const QString &name);
// The characters of a name that the category list and the card files (both
// Windows-1251) cannot hold, each once, in order of appearance; empty when it
// can be stored as typed.
QStringList UnstorableCharacters(const QString &name);
// The warning refusing such a name, naming those characters.
QString UnstorableCategoryText(const QStringList &characters);
// Whether the list holds the name, ignoring letter case.
bool CategoryExists(const QStringList &categories, const QString &name);
// The categories a card can move to: all but the current one.
QStringList MoveTargets(const QStringList &categories, const QString &current);
// The categories that can be deleted: all but "<нет>".
QStringList DeletableCategories(const QStringList &categories);

// The day label of the calendar: day without leading zero, the month in the
// genitive, four-digit year, a blank and "г." ("5 марта 2024 г.").
QString DayLabelText(int day, const QString &genitiveMonth, int year);
