#pragma once

#include <QByteArray>
#include <QString>

// Scrambles (flag true) or unscrambles (flag false) source into target in blocks
// of 2048 bytes; byte n of the file is combined with key byte n mod 155.
// The target is replaced only by a whole new file: on any failure (a full
// disk, a read error) it stays as it was. A target that is the source itself
// (by name, link or hard link) is refused.
// On failure returns false and sets LastDataError(); a success leaves it as it was.
bool ScrambleFile(const QString &source, const QString &target, bool scramble);

// Reads a scrambled file whole and unscrambles it in memory, so that no plain
// copy ever lands on disk. Same error texts as ScrambleFile for the source side.
bool UnscrambleToMemory(const QString &source, QByteArray &plain);

// Scrambles or unscrambles bytes in place, starting at key position 0.
void ScrambleBytes(QByteArray &bytes, bool scramble);

// Scrambles plain in memory and writes it to target atomically: no plain copy
// on disk, and on failure (full disk, no folder) the old target stays and
// *error gets the system's reason.
bool WriteScrambled(const QString &target, QByteArray plain, QString *error = nullptr);

// The plain-file / scrambled-file naming: the same name with the extension ".dat".
QString ScrambledPathOf(const QString &plainPath);
