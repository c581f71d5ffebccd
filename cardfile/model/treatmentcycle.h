#pragma once

#include <vector>

struct TReceptionItem;

// Where a visit stands in the current treatment cycle, worked out from the
// patient's entries in list order (receptions and appointments mixed).
struct TTreatmentCycle
{
    int PrescribingVisit = -1; // last reception up to the limit with prescriptions
    int FollowingVisit = -1;   // first reception after it, up to the limit
    int PreviousVisit = -1;    // last reception before this one
    int CyclePosition = 1;     // 1 for the first visit of a cycle
    bool HasReceptions = false;

    // "Начать цикл заново" is offered once a cycle is under way.
    bool RestartVisible() const { return HasReceptions && CyclePosition != 1; }
    // The case-taking panels belong to the first visit of a cycle.
    bool CaseTakingVisible() const { return CyclePosition == 1; }
    // "Начать цикл заново": position 1 and no cycle references.
    void Restart();
};

// position: the visit's index in entries, or -1 for a new reception.
TTreatmentCycle ComputeCycle(const std::vector<const TReceptionItem *> &entries, int position);
