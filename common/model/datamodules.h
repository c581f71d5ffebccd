#pragma once

#include <QString>

#include <array>

// The optional reference modules of rubrica, indexed by module number.
struct DataModule
{
    const char16_t *file;
    const char16_t *title;
};

inline constexpr int DataModuleCount = 16;
extern const std::array<DataModule, DataModuleCount> DataModules;

// Presence flags, probed once at start-up.
std::array<bool, DataModuleCount> &ModulePresent();

// Sets every flag from whether dataDir/<file> exists.
void ProbeDataModules(const QString &dataDir);
