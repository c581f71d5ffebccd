#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// Case files (".dbs"): one prefixed rubric identifier per line, Windows-1251,
// CR LF. On failure the functions return false with the message the
// repertorization window shows.
bool ReadCaseFile(const QString &path, QStringList *ids, QString *error);
bool WriteCaseFile(const QString &path, const QStringList &ids, QString *error);

// The same in memory: the identifiers of a file's bytes, and the bytes of a file.
QStringList ParseCaseFile(QByteArrayView bytes);
QByteArray CaseFileBytes(const QStringList &ids);
