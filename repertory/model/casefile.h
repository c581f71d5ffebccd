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

// Weights, marks and methods of a case (TRepertorySet::GetCaseScoring) live
// in a companion file beside it: the same name with the extension ".dbw",
// one item per line, so that the case file itself keeps its format.
QString CaseScoringFile(const QString &casePath);
// A missing companion reads as no items.
bool ReadCaseScoring(const QString &casePath, QStringList *items, QString *error);
// With no items nothing is written and a companion left from before is removed.
bool WriteCaseScoring(const QString &casePath, const QStringList &items, QString *error);
