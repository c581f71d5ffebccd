#pragma once

#include <QString>

// A private per-user folder under the system temp folder (created on first use,
// readable by its owner only), without a trailing separator.
QString TempDirectory();
