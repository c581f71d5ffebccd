#pragma once

#include <QString>

// Runs the access-password dialog for the given password file. True when the
// practitioner is admitted; anything else ends the program without a message.
bool RunPasswordGate(const QString &passwordFile);
