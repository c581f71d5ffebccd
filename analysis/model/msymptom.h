#pragma once

#include <QString>
#include <QStringList>

// The modality record of a questioning row, kept in the row's code cell:
// three parts joined with "/" (modalities, miasms, levels of lesion). A part
// is a comma-separated list of entries; an entry is a name and up to three
// "|"-separated values: the symptom class ("0" to "3"), the mark ("0" to
// "8") and whether it goes to repertorization ("1"/"0"). Missing values
// read as "0", "0" and "1"; an entry that gets a value is padded to all four
// fields.
//
// A damaged cell loads what it can: parts beyond the third are ignored,
// empty entries (stray commas) are skipped, names that no list holds are
// kept as they are.
struct TMSymptom
{
    enum Field { FieldName = 1, FieldClass = 2, FieldMark = 3, FieldRepertory = 4 };
    static constexpr int KindCount = 3;

    QString Parts[KindCount]; // kind 1 at index 0

    static TMSymptom Decode(const QString &code);
    // The three parts joined with "/"; empty when every part is empty.
    QString Encode() const;
    bool IsEmpty() const;

    // kind 1 to 3; any other kind gives an empty part.
    QString Part(int kind) const;
    void SetPart(int kind, const QString &part);

    // The names of a part's entries, empty entries skipped.
    QStringList Names(int kind) const;
    bool Has(int kind, const QString &name) const;
    // Field 2 to 4 of the entry with that name (its default when the entry
    // has none or is missing).
    QString Value(int kind, const QString &name, int field) const;
    // Writes field 2 to 4 of the entry (padding it); false when the entry is missing.
    bool SetValue(int kind, const QString &name, int field, const QString &value);
    // Adds the entry (the name alone) when absent or removes it. exclusive:
    // the part becomes that one name, or empty when on is false.
    // Returns whether the record changed.
    bool Toggle(int kind, const QString &name, bool on, bool exclusive = false);

    static QString DefaultValue(int field);
    // The entry's name: the text before its first "|".
    static QString EntryName(const QString &entry);
};

// The next value of a field on a click: the class wraps after 3, the mark
// after 8 (a value that is no number counts as 0); any other field becomes 0.
QString AdvanceModalityValue(int field, const QString &value);
