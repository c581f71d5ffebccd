#pragma once

#include <QString>

// Scrambles (flag true) or unscrambles (flag false) source into target in blocks
// of 2048 bytes; byte n of the file is combined with key byte n mod 155.
// On failure returns false and sets LastDataError(); a success leaves it as it was.
bool ScrambleFile(const QString &source, const QString &target, bool scramble);

// The plain-file / scrambled-file naming: the same name with the extension ".dat".
QString ScrambledPathOf(const QString &plainPath);
