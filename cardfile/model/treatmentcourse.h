#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

struct TReceptionItem;

// The course of treatment of one patient, read from the visits in list order:
// the visits and planned appointments on their dates, the prescriptions with
// the treatment cycles they start, and one row per symptom followed by the
// follow-up windows (primary reaction, comparison, diary), each recorded
// state a cell. Nothing here writes: the course only reads the visits.
class TTreatmentCourse
{
public:
    // The window that recorded a cell.
    enum Source { PrimaryDay1, PrimaryDay2, Comparison, Diary, SourceCount };

    struct Visit
    {
        int Entry = -1; // position in the entries given to Build
        QDate Date;
        QString DateText; // as stored
        bool Planned = false;
        QString TypeName;
        QStringList Complaints; // the complaint lines
        int Cycle = -1;         // 0, 1, ...: the treatment cycle the visit belongs to
        bool CycleStart = false;
    };

    struct Prescription
    {
        int Visit = -1; // index in Visits()
        QDate Date;
        QString Remedy; // as stored
        QString Potency;
        QString Text;   // "Sulph. 30"
        int Colour = 0; // one per remedy (normalised name), in order of first prescription
        QDate Until;    // the date of the next prescription or the end of the course
    };

    struct Cell
    {
        QDate Date;
        int Days = -1; // since the prescription it follows; -1 without one
        int State = 0; // FollowUp::State, 1 to 6
        QString Text;  // as recorded
        Source From = PrimaryDay1;
        int Visit = -1; // the visit that holds the record (index in Visits())
    };

    struct Row
    {
        int Section = -1;  // fixed section 0 to 33
        QString Text;      // as first recorded
        QString Key;       // the normalised text
        QDate First;       // the earliest cell
        QList<Cell> Cells; // by date
    };

    enum class Order { Sections, FirstAppearance };

    // entries: the card window's list (sorted by day), receptions and
    // appointments mixed. Cells that cannot be read are skipped and counted.
    void Build(const std::vector<const TReceptionItem *> &entries);
    void Sort(Order order);

    const QList<Visit> &Visits() const { return m_visits; }
    const QList<Prescription> &Prescriptions() const { return m_preps; }
    const QList<Row> &Rows() const { return m_rows; }
    int Skipped() const { return m_skipped; }
    int RemedyCount() const { return m_remedyCount; }
    int CellCount() const;
    bool IsEmpty() const { return m_visits.isEmpty(); }
    // The first and last date of anything on the course (invalid when empty).
    QDate FirstDate() const { return m_first; }
    QDate LastDate() const { return m_last; }

    // "Sulph.*30" as "Sulph. 30".
    static QString PrescriptionText(const QString &entry);
    // A symptom's text as rows compare it: trimmed, blanks collapsed, lower case, "ё" as "е".
    static QString NormalizedSymptom(const QString &text);
    static QString SourceName(Source s);
    // A card's entries in the card window's order: by whole days, a date
    // that does not read last, entries of one day as they stood.
    static std::vector<const TReceptionItem *> EntriesByDay(std::vector<const TReceptionItem *> entries);
    // One line per cell: date, section, symptom, state, source (tab-separated).
    QStringList TextLines() const;

private:
    void addCell(int section, const QString &text, const Cell &cell);

    QList<Visit> m_visits;
    QList<Prescription> m_preps;
    QList<Row> m_rows;
    QHash<QString, int> m_rowIndex; // section and key -> row, while building
    int m_skipped = 0;
    int m_remedyCount = 0;
    QDate m_first, m_last;
};
