#include "passwordgate.h"

// The access-password dialog is not built yet: every start is admitted.
bool RunPasswordGate(const QString &)
{
    return true;
}
