#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The cross of St Andrew of a group of a symptom complex: the top field, the
// localisation, the modalities and the concomitant lines. Stored as the four
// values joined with "&", the lines joined with "\n".
struct TSKCross
{
    QString Top;
    QString Localisation;
    QString Modalities;
    QStringList Concomitant;

    static TSKCross Decode(const QString &stored);
    // Every value cleaned first, so that no separator of the stored forms
    // can get inside one.
    QString Encode() const;
    bool IsEmpty() const;
    // For the export: the values that are set, each with its label and ";".
    QString DisplayText() const;
};

// One row of a symptom complex: a group row (Kind "+", title "№ n", the
// group's tick and cross) or a symptom row (its text and grade).
struct TSKSymptom
{
    QString Kind; // "+" for a group row
    QString Text;
    bool Used = false; // group rows: the group is used
    QString Cross;     // group rows: TSKCross in its stored form
    int Grade = 0;     // symptom rows: 0 none, 1 "ПАТ", 2 "ФИЗ"

    bool IsGroup() const { return !Kind.isEmpty(); }
};

// The symptom complex of one item of the modality, miasm or level lists.
class TSKSymptomClass
{
public:
    static constexpr int MaxGrade = 2;

    QString Owner; // the item's text
    QList<TSKSymptom> Rows;

    // The initial state: group "№ 1" and one empty symptom row.
    static TSKSymptomClass Initial(const QString &owner);
    // Exactly the initial rows with nothing set: not worth storing.
    bool IsEmpty() const;
    int GroupCount() const;

    // The stored form: the owner, then per row "/" Text "|" Used "|" Grade
    // "|" Cross "|" Kind.
    QString Encode() const;
    // The owner of a stored item and its rows. A row without a numeric
    // grade (or with one out of range) reads as grade 0; a missing Used
    // reads as used.
    static TSKSymptomClass Decode(const QString &stored);
    static QString OwnerOf(const QString &stored);

    // The commands. Each returns the row to select afterwards, -1 when
    // nothing changed.
    int AddGroup();
    // After row `after` (after the last when it is out of range); warns
    // "Необходимо создать раздел." when there are no rows at all.
    int AddRow(int after, const QString &text = {});
    // Asks "Удалить строку?" for a symptom row with text, "Удалить всю
    // группу?" for a group row, which goes with its symptom rows.
    int Delete(int row);
    bool SetText(int row, const QString &typed);
    bool AdvanceGrade(int row);
    bool SetUsed(int row, bool used);
    bool SetCross(int row, const TSKCross &cross);
};
