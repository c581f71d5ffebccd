#pragma once

#include "cardfile/model/cardlock.h"

#include <QDateTime>

// The owner of a lock taken at another computer of the practice ("reception",
// user "Ирина") ageSeconds ago: never this process's, judged only by its age.
inline TCardLockOwner OtherWorkplace(qint64 ageSeconds)
{
    TCardLockOwner other = CurrentLockOwner();
    other.host = QStringLiteral("reception");
    other.machine = QStringLiteral("0000other");
    other.user = QStringLiteral("Ирина");
    other.since = QDateTime::currentDateTimeUtc().addSecs(-ageSeconds);
    return other;
}
