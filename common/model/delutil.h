#pragma once

#include <QString>

// Removes a file so that no file of that name holds the old contents afterwards.
// The contents are wiped first only for a regular file with no other hard
// link; of any other file the name alone is removed, so that its other names
// keep their contents.
// True also when there was no file at all; false when the file cannot be removed
// (then it is left untouched). A file or folder without its owner's write
// permission counts as write-protected, as a read-only file does elsewhere.
bool AShadeDeleteFile(const QString &path);

// Removes a folder with everything in it. The result tells whether it is gone.
bool ADeleteDirReq(const QString &path);
