#pragma once

#include "cardfile/model/cardstore.h"
#include "cardfile/model/filestamp.h"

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
// When stamp is given it receives what was read.
QStringList LoadCategories(const QString &file = CategoryFile(), TFileStamp *stamp = nullptr);
// Writes the whole list, "<нет>" first, one name per line. Failed on failure
// (callers ignore it: the list is rebuilt on the next start). With a stamp:
// Changed, nothing written, when the file is no longer the one stamped; after
// a write the stamp is that of the file written.
SaveResult SaveCategories(const QStringList &categories, const QString &file = CategoryFile(),
                          TFileStamp *stamp = nullptr);

// The list is shared by the workplaces of a base: one category is added or
// removed at a time, under the lock "<base>/Locks/<list's file name>.lock".
QString CategoryLockPath(const QString &file = CategoryFile());
enum class CategoryChange { Add, Remove };
// For a caller holding that lock: reads the list afresh, adds name when it is
// not there yet (or removes it), writes it back when that changed anything,
// and leaves the resulting list in *merged. "<нет>" is never removed.
SaveResult ChangeCategories(CategoryChange change, const QString &name, QStringList *merged,
                            const QString &file = CategoryFile());

// The remembered category when it is one of categories, otherwise "<нет>".
QString LoadLastCategory(const QStringList &categories, const QString &file = LastCategoryFile());
bool SaveLastCategory(const QString &category, const QString &file = LastCategoryFile());

// The category a card is listed under: its INDEX value when that is one of
// categories, otherwise "<нет>".
QString CardCategory(const QString &index, const QStringList &categories);
