#pragma once

#include <QString>

// The reference programs the classification reader starts; they lie in the
// program folder.
namespace SiblingPrograms {

constexpr int Count = 3;
QString caption(int row);      // the launcher row's text
QString programName(int row);  // the program file's name, without ".exe"
// The program file of a row in the folder; empty for a row that is not 0, 1 or 2.
QString programPath(const QString &folder, int row);
// Starts the row's program as a process of its own (no shell, no arguments)
// and does not wait for it. A missing program or a row outside the table
// starts nothing; false then.
bool start(const QString &folder, int row);

} // namespace SiblingPrograms
