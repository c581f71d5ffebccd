/*
 * Builds a treatment course from a card's receptions for a timeline. Build turns entries with a
 * plausible date into visits and collects their prescriptions, giving one colour per remedy and a
 * span up to the next prescribing visit. It then reads the primary reaction grids and the diary
 * into symptom rows: a section and normalised text, with dated cells of states. m_rowIndex finds
 * rows only during Build; afterwards Sort reorders the rows and TextLines lists every cell by
 * date. Items that cannot be placed are counted in m_skipped.
 */
#include "treatmentcourse.h"

#include "cardfile/model/receptiondata.h"
#include "cardfile/model/receptionitem.h"
#include "cardfile/model/treatmentcycle.h"

#include "analysis/model/fixedsections.h"
#include "analysis/model/followup.h"
#include "analysis/model/quesgrid.h"

#include "common/model/textutil.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <tuple>

namespace {

// Dates outside these years are typing errors: on the scale they would
// squeeze the real course into a line.
bool plausible(const QDate &d)
{
    return d.isValid() && d.year() >= 1900 && d.year() <= 2200;
}

// The control's miasm codes share the code cell of the day-1 grid with the
// states: they are no state, but no damage either.
bool isMiasmCode(const QString &code)
{
    return FollowUp::ModeCodes(0).contains(code) || FollowUp::ModeCodes(1).contains(code);
}

} // namespace

QString TTreatmentCourse::PrescriptionText(const QString &entry)
{
    // Remedy "Sulph." with potency "30" gives "Sulph. 30"; without a potency only the remedy is
    // returned.
    const QString remedy = TReceptionData::EntryRemedy(entry).trimmed();
    const QString potency = TReceptionData::EntryPotency(entry).trimmed();
    return potency.isEmpty() ? remedy : remedy + u' ' + potency;
}

QString TTreatmentCourse::NormalizedSymptom(const QString &text)
{
    // Blanks are collapsed and case and ё are folded, so "  Боль  в ЁЛКЕ" and "боль в елке" fall
    // into one row.
    QString s = text.simplified().toLower();
    s.replace(u'ё', u'е');
    return s;
}

QString TTreatmentCourse::SourceName(Source s)
{
    switch (s) {
    case PrimaryDay1:
        return QStringLiteral("Первичная реакция, 1-й день");
    case PrimaryDay2:
        return QStringLiteral("Первичная реакция, 2-й день");
    case Comparison:
        return QStringLiteral("Первичная реакция, сравнительные данные");
    case Diary:
        return QStringLiteral("Дневник наблюдения");
    // SourceCount is a count, not a source, and gets an empty name.
    case SourceCount:
        break;
    }
    return {};
}

// Sorted by day; the sort is stable, so entries of one day keep their order and entries whose date
// does not read go to the end, also in their order.
std::vector<const TReceptionItem *> TTreatmentCourse::EntriesByDay(std::vector<const TReceptionItem *> entries)
{
    const auto day = [](const TReceptionItem *e) {
        const QDate d = ReadEntryDate(e->Date);
        return d.isValid() ? d.toJulianDay() : std::numeric_limits<qint64>::max();
    };
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const TReceptionItem *a, const TReceptionItem *b) { return day(a) < day(b); });
    return entries;
}

int TTreatmentCourse::CellCount() const
{
    int n = 0;
    for (const Row &r : m_rows)
        n += int(r.Cells.size());
    return n;
}

void TTreatmentCourse::addCell(int section, const QString &text, const Cell &cell)
{
    // A symptom is followed by its section and its normalised text.
    const QString key = NormalizedSymptom(text);
    // The separator keeps section and text apart: without it, section 1 with "2x" and section 12
    // with "x" would both give "12x".
    const QString hashKey = QString::number(section) + u'\x1f' + key;
    auto it = m_rowIndex.constFind(hashKey);
    int row;
    if (it == m_rowIndex.constEnd()) {
        row = int(m_rows.size());
        Row r;
        r.Section = section;
        // The first text seen names the row; later cells only add to it.
        r.Text = text.simplified();
        r.Key = key;
        m_rows << r;
        m_rowIndex.insert(hashKey, row);
    } else {
        row = *it;
    }
    m_rows[row].Cells << cell;
}

void TTreatmentCourse::Build(const std::vector<const TReceptionItem *> &entries)
{
    // Everything is rebuilt from scratch. Null entries are skipped, and entry indices are what
    // Visit::Entry and ComputeCycle use.
    m_visits.clear();
    m_preps.clear();
    m_rows.clear();
    m_rowIndex.clear();
    m_skipped = 0;
    m_remedyCount = 0;
    m_first = m_last = QDate();

    // Visits with a date that reads; entry -> visit index.
    std::vector<int> visitOf(entries.size(), -1);
    // Counts cycle starts; visits before the first start get cycle 0 through the max below.
    int cycle = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        const TReceptionItem *e = entries[i];
        if (!e)
            continue;
        const QDate d = ReadEntryDate(e->Date);
        if (!plausible(d)) {
            ++m_skipped;
            continue;
        }
        Visit v;
        v.Entry = int(i);
        v.Date = d;
        v.DateText = e->Date;
        v.Planned = e->Planned;
        v.TypeName = e->typeName();
        for (const QString &line : SplitLines(e->Complaint))
            if (!line.trimmed().isEmpty())
                v.Complaints << line.trimmed();
        // Planned appointments never start a cycle.
        if (!e->Planned && ComputeCycle(entries, int(i)).CyclePosition == 1) {
            v.CycleStart = true;
            ++cycle;
        }
        v.Cycle = std::max(0, cycle);
        // visitOf maps an entry to its visit, or -1 for a skipped entry, for finding the
        // prescribing visit below.
        visitOf[i] = int(m_visits.size());
        m_visits << v;
    }

    // Prescriptions, one colour per remedy.
    QHash<QString, int> colours;
    // m_preps is filled in visit order, which the span computation at the end relies on.
    for (int vi = 0; vi < m_visits.size(); ++vi) {
        const TReceptionItem *e = entries[size_t(m_visits[vi].Entry)];
        if (e->Planned || e->Preps.isEmpty())
            continue;
        for (const QString &entry : e->Preps.split(u';')) {
            const QString remedy = TReceptionData::EntryRemedy(entry).trimmed();
            if (remedy.isEmpty())
                continue;
            // Colours follow the first appearance of the normalised name, so "Sulph." and "sulph"
            // share a colour. m_remedyCount is the number of distinct remedies.
            const QString key = NormalizedRemedyName(remedy);
            auto c = colours.constFind(key);
            if (c == colours.constEnd())
                c = colours.insert(key, int(colours.size()));
            Prescription p;
            p.Visit = vi;
            p.Date = m_visits[vi].Date;
            p.Remedy = remedy;
            p.Potency = TReceptionData::EntryPotency(entry).trimmed();
            p.Text = PrescriptionText(entry);
            p.Colour = *c;
            m_preps << p;
        }
    }
    m_remedyCount = int(colours.size());

    // The follow-up records. One grid is reused: loading it is the costly part.
    TQuesGrid grid;
    // cell is taken by value: each call starts from the date, visit and source the caller set, and
    // fills in state, text and days per row.
    const auto readGrid = [&](const QString &stored, Cell cell, const QDate &since) {
        if (stored.isEmpty())
            return;
        grid.LoadField(stored, true);
        // Sections are counted by head rows; rows before the first head or past the fixed sections
        // are ignored.
        int section = -1;
        for (int r = 0; r < grid.RowCount(); ++r) {
            if (grid.IsHead(r)) {
                ++section;
                continue;
            }
            const QString text = grid.Cell(TQuesGrid::ColText, r).trimmed();
            const QString code = grid.Cell(TQuesGrid::ColCode, r);
            if (text.isEmpty() || section < 0 || section >= FixedSections::Count)
                continue;
            const int state = FollowUp::StateOf(code);
            // A code that gives no state counts as skipped unless it is empty or a miasm code.
            if (state == FollowUp::Undefined) {
                if (!code.isEmpty() && !isMiasmCode(code))
                    ++m_skipped;
                continue;
            }
            cell.State = state;
            cell.Text = text;
            // Days since the prescribing visit's date; -1 when there is none.
            cell.Days = since.isValid() ? FollowUp::DaysSince(cell.Date, since) : -1;
            addCell(section, text, cell);
        }
    };

    for (int vi = 0; vi < m_visits.size(); ++vi) {
        const Visit &v = m_visits[vi];
        if (v.Planned)
            continue;
        const TReceptionItem *e = entries[size_t(v.Entry)];
        const TTreatmentCycle c = ComputeCycle(entries, v.Entry);
        // The cycle gives the prescribing visit as an entry index; visitOf turns it into a visit
        // index, or -1 when that entry was skipped.
        const int prescribing = c.PrescribingVisit >= 0 ? visitOf[size_t(c.PrescribingVisit)] : -1;
        const QDate since = prescribing >= 0 ? m_visits[prescribing].Date : QDate();
        Cell cell;
        cell.Date = v.Date;
        cell.Visit = vi;
        cell.From = PrimaryDay1;
        readGrid(e->Analyse1Do1, cell, since);
        cell.From = PrimaryDay2;
        readGrid(e->Analyse1Do2, cell, since);
        cell.From = Comparison;
        readGrid(e->Analyse1Do3, cell, since);

        // The diary lives in the prescribing visit, each entry on its own date.
        if (e->DailyInfo.isEmpty())
            continue;
        // Each diary entry becomes cells of its own date, with days counted from the date of this
        // visit, which holds the diary.
        for (const FollowUp::TDiaryEntry &entry : FollowUp::DecodeDailyInfo(e->DailyInfo)) {
            const QDate d = FollowUp::DiaryDate(entry.Date);
            if (!plausible(d)) {
                ++m_skipped;
                continue;
            }
            Cell dc;
            dc.Date = d;
            dc.Visit = vi;
            dc.From = Diary;
            readGrid(entry.Complaints, dc, v.Date);
        }
    }

    for (Row &r : m_rows) {
        // A row's cells come from many visits and sources. Sorting by date, with equal dates
        // keeping reading order, makes First the earliest date.
        std::stable_sort(r.Cells.begin(), r.Cells.end(), [](const Cell &a, const Cell &b) { return a.Date < b.Date; });
        r.First = r.Cells.isEmpty() ? QDate() : r.Cells.first().Date;
    }

    // m_first and m_last span every visit date and cell date: the range of the scale.
    const auto widen = [this](const QDate &d) {
        if (!m_first.isValid() || d < m_first)
            m_first = d;
        if (!m_last.isValid() || d > m_last)
            m_last = d;
    };
    for (const Visit &v : m_visits)
        widen(v.Date);
    for (const Row &r : m_rows)
        for (const Cell &cell : r.Cells)
            widen(cell.Date);

    // A prescription lasts until the next visit that prescribes.
    for (int i = 0; i < m_preps.size(); ++i) {
        // The remedies of the last prescribing visit run to the end of the scale. Because m_preps
        // is in visit order, the first later prescription from another visit belongs to the next
        // prescribing visit. Prescriptions of visits 0, 0 and 3 end at visit 3's date, visit 3's
        // date and m_last.
        QDate until = m_last;
        for (int j = i + 1; j < m_preps.size(); ++j)
            if (m_preps[j].Visit != m_preps[i].Visit) {
                until = m_preps[j].Date;
                break;
            }
        m_preps[i].Until = until;
    }
    // Sorting moves the rows the index points at.
    m_rowIndex.clear();
    // Sections is the order right after a build.
    Sort(Order::Sections);
}

void TTreatmentCourse::Sort(Order order)
{
    // Ties in section and first date fall to the normalised text, so the order does not depend on
    // reading order.
    const auto bySection = [](const Row &a, const Row &b) {
        return std::tie(a.Section, a.First, a.Key) < std::tie(b.Section, b.First, b.Key);
    };
    const auto byFirst = [](const Row &a, const Row &b) {
        return std::tie(a.First, a.Section, a.Key) < std::tie(b.First, b.Section, b.Key);
    };
    if (order == Order::Sections)
        std::stable_sort(m_rows.begin(), m_rows.end(), bySection);
    else
        std::stable_sort(m_rows.begin(), m_rows.end(), byFirst);
}

// One tab-separated line per cell: date, section name, text, state name and source name. All cells
// of all rows are ordered by date, and cells of one date keep the current row order.
QStringList TTreatmentCourse::TextLines() const
{
    struct Line
    {
        QDate date;
        int row, cell;
    };
    std::vector<Line> lines;
    for (int r = 0; r < m_rows.size(); ++r)
        for (int c = 0; c < m_rows[r].Cells.size(); ++c)
            lines.push_back({m_rows[r].Cells[c].Date, r, c});
    std::stable_sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) { return a.date < b.date; });
    QStringList out;
    for (const Line &l : lines) {
        const Row &row = m_rows[l.row];
        const Cell &cell = row.Cells[l.cell];
        out << cell.Date.toString(QStringLiteral("dd.MM.yyyy")) + u'\t' + FixedSections::Name(row.Section) + u'\t' +
                   cell.Text + u'\t' + FollowUp::StateName(cell.State) + u'\t' + SourceName(cell.From);
    }
    return out;
}
