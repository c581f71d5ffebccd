#pragma once

#include <QString>
#include <QStringList>

// Patient categories: a plain list of names in "<program>.cat" beside the
// card folder, always headed by the built-in "<нет>", and the category selected
// when the program last closed, key CARTS/CATLAST of "<program>.ini".

// The built-in category of cards without a known category.
QString NoCategory();

// "<data directory>/<executable's base name><extension>", e.g. "rubrica.ini".
QString ProgramFilePath(const QString &extension);
// "<program>.cat" beside the card folder (the base's folder, see CardFolder).
QString CategoryFile();
// "<program>.ini" of the data directory: each workplace keeps its own.
QString LastCategoryFile();

// "<нет>" followed by each line of the file not yet in the list, in file
// order; empty lines are skipped. A missing or unreadable file counts as empty.
QStringList LoadCategories(const QString &file = CategoryFile());
// Writes the whole list, "<нет>" first, one name per line. False on failure
// (callers ignore it: the list is rebuilt on the next start).
bool SaveCategories(const QStringList &categories, const QString &file = CategoryFile());

// The remembered category when it is one of categories, otherwise "<нет>".
QString LoadLastCategory(const QStringList &categories, const QString &file = LastCategoryFile());
bool SaveLastCategory(const QString &category, const QString &file = LastCategoryFile());

// The category a card is listed under: its INDEX value when that is one of
// categories, otherwise "<нет>".
QString CardCategory(const QString &index, const QStringList &categories);
