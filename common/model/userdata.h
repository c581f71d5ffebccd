#pragma once

#include <QString>

// Where a program reads and writes its data.
//
// A program folder the user can write to is used as it stands (a portable
// copy, a checkout's build). An installed one that cannot be written (under
// /opt, on a read-only share) is mirrored in a folder of the user's own: what
// the programs write (cards, categories, settings, the password file,
// favourites, seminar cards) is copied there once, everything else (reference
// data, templates, pictures, the programs themselves) is linked to the
// installed files, so a newer installation's reference data is read at once
// and each user of the computer keeps a base of their own.

// The per-user folder: the user's data folder (XDG_DATA_HOME, usually
// ~/.local/share) + "/ruzuzavidev".
QString PerUserDataFolder();

// Makes or completes the mirror of programFolder in userFolder: copies the
// user's files and folders that are not there yet (never overwriting one),
// links every other entry not there yet, and drops links to installed
// entries that are gone. False with the reason when the folder cannot be
// made or a copy fails.
bool MirrorProgramFolder(const QString &programFolder, const QString &userFolder, QString *error);

// The data folder to use: programFolder when writable, else the mirror in
// userFolder (made or completed here). On failure the program folder, with
// the reason in *error.
QString ChooseDataFolder(const QString &programFolder, bool programFolderWritable, const QString &userFolder,
                         QString *error);

// Whether the user may create and replace files in folder.
bool IsFolderWritable(const QString &folder);
