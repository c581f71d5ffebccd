#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

struct TCartItem;

// A line of a reception block that the reader did not understand (a value
// broken over two lines by hand, a key of another version). It is kept and
// written back where it stood: right after the key line it followed.
struct TExtraLine
{
    int AfterKey = -1; // position of that key in the written order (DATE 0 .. DAILYCTRL4 23); -1: after "###"
    QString Text;
    bool operator==(const TExtraLine &) const = default;
};

// One visit of a patient (a reception) or a planned appointment. The text
// fields hold the stored forms of the editors' data; their inner encodings
// belong to the windows that fill them.
struct TReceptionItem
{
    QString Date;         // "dd.mm.yyyy", at most 10 characters
    QString Time;         // "hh:mm", at most 10 characters
    QChar Kind = u'1';    // type digit, numbered in the list that Planned selects
    bool Planned = false; // an appointment rather than a reception that took place

    QString Complaint;
    QString Anamnes;
    QString QuesFull;
    QString QuesVester;
    QString QuesPim;
    QString Symps;
    QString Preps;
    QString Analyse1;
    QString Analyse2;
    QString Analyse2Sk;
    QString Analyse3;
    QString Analyse1Do1;
    QString Analyse1Do2;
    QString Analyse1Do3;
    QString AnalyseAdded;
    QString DailyInfo;
    QString DailyCtrl1;
    QString DailyCtrl2;
    QString DailyCtrl3;
    QString DailyCtrl4;

    QList<TExtraLine> ExtraLines; // in file order

    TCartItem *Owner = nullptr; // not stored

    // The type digit as a number; -1 when it is not a digit.
    int kindIndex() const;
    // The name of the type in the list Planned selects; empty when out of range.
    QString typeName() const;
};

// The twenty text keys of a reception block, in the order they are written.
struct ReceptionTextField
{
    const char *key;
    QString TReceptionItem::*field;
};
extern const std::array<ReceptionTextField, 20> ReceptionTextFields;

// The repertorization's weights, marks and methods of a visit, the items of
// TRepertorySet::GetCaseScoring joined by ";". They are kept under their own
// key "SYMPSW" right after SYMPS, so SYMPS keeps its format; older files lack
// the key and older versions keep it as a line they do not know.
QString ReceptionCaseScoring(const TReceptionItem &reception);
// An empty value removes the key.
void SetReceptionCaseScoring(TReceptionItem &reception, const QString &value);

// Types of a reception that took place: 0 "Первичный" .. 3 "По записи".
const QStringList &ReceptionTypeNames();
// Types of a planned appointment: 0 "Повторный" .. 2 "По записи".
// Turning an appointment into a reception adds 1 to its digit.
const QStringList &PlanTypeNames();

// Today, now, Kind "1", not planned, every text empty, owned by card.
void InitReception(TCartItem *card, TReceptionItem &reception);
// An independent copy of every field, owned by card.
void CopyReception(TCartItem *card, const TReceptionItem &source, TReceptionItem &target);
// True when both would be written alike (Owner aside).
bool SameStoredReception(const TReceptionItem &a, const TReceptionItem &b);
