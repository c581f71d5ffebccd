#pragma once

#include <QList>
#include <QString>

// One entry of the materia medica "after Vester": a remedy (top-level entry)
// or one of its headings and symptoms (children). The analysis owns every
// entry; Children refers to entries it owns.
struct TASymptom
{
    QString Key;        // "t*-1" for top-level entry t, "t*c" for child c of it
    QString Text;
    bool Chosen = false;   // ticked in the symptom list of analysis 2
    bool Used = true;      // the tick in its result lists
    bool Heading1 = false;
    bool Heading2 = false;
    QChar FontClass;       // "B" bold, "I" italic, anything else plain
    int Grade = 0;         // 0 to 3, set in analysis 2
    QList<TASymptom *> Children;

    int ChildCount() const { return int(Children.size()); }
};
