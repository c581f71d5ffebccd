/*
 * Finds where a visit stands in its treatment cycle by scanning the list backwards from it: the
 * last prescribing reception, the reception after it, the previous reception, and the count of
 * receptions since the last prescribing one. Null entries and appointments are skipped by each
 * scan.
 */
#include "treatmentcycle.h"

#include "cardfile/model/receptionitem.h"

namespace {

bool isReception(const TReceptionItem *r)
{
    return r && !r->Planned;
}

bool hasPreps(const TReceptionItem *r)
{
    return isReception(r) && !r->Preps.isEmpty();
}

// Receptions going down from start, up to and including the first with
// prescriptions.
int countBack(const std::vector<const TReceptionItem *> &entries, int start)
{
    int count = 0;
    // With no prescribing reception down to 0, every reception is counted; a negative start gives
    // 0.
    for (int i = start; i >= 0; --i) {
        if (!isReception(entries[size_t(i)]))
            continue;
        ++count;
        if (hasPreps(entries[size_t(i)]))
            break;
    }
    return count;
}

} // namespace

void TTreatmentCycle::Restart()
{
    CyclePosition = 1;
    PrescribingVisit = -1;
    FollowingVisit = -1;
}

TTreatmentCycle ComputeCycle(const std::vector<const TReceptionItem *> &entries, int position)
{
    TTreatmentCycle c;
    const int last = int(entries.size()) - 1;
    // A position past the end is treated as a new reception.
    if (position > last)
        position = -1;
    const bool isNew = position < 0;
    const int limit = isNew ? last : position;
    for (const TReceptionItem *r : entries)
        c.HasReceptions = c.HasReceptions || isReception(r);

    for (int i = limit; i >= 0; --i)
        if (hasPreps(entries[size_t(i)])) {
            c.PrescribingVisit = i;
            break;
        }
    if (c.PrescribingVisit >= 0)
        for (int i = c.PrescribingVisit + 1; i <= limit; ++i)
            if (isReception(entries[size_t(i)])) {
                c.FollowingVisit = i;
                break;
            }

    for (int i = isNew ? last : position - 1; i >= 0; --i)
        if (isReception(entries[size_t(i)])) {
            c.PreviousVisit = i;
            break;
        }

    // Example: a reception with prescriptions, a reception, an appointment, then a reception at 3.
    // For position 3 the count back is 3. For a new reception it is 3 plus 1, the visit being
    // added. A visit with prescriptions of its own gets 1.
    if (isNew || !isReception(entries[size_t(position)]))
        c.CyclePosition = countBack(entries, isNew ? last : position - 1) + 1;
    else
        c.CyclePosition = countBack(entries, position);
    return c;
}
