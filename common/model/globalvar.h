#pragma once

#include <QString>

#include <array>

// The table of paths every program fills at start-up (22 slotList, most left empty).
struct TSettings
{
    static constexpr int SlotCount = 22;
    std::array<QString, SlotCount> Slot;

    const QString &operator[](int i) const { return Slot.at(i); }
    QString &operator[](int i) { return Slot.at(i); }
};

// Slot numbers the programs use.
namespace SettingsSlot {
constexpr int DataDir = 0;
constexpr int HandbookData = 1;
constexpr int Carts = 2;
constexpr int Carts2 = 3;
constexpr int Settings1 = 5;
constexpr int Settings2 = 6;
constexpr int Settings3 = 7;
constexpr int PelmarDb = 12;
constexpr int IcdviewDb = 14;
constexpr int MmpureDb = 16;
} // namespace SettingsSlot

struct TGlobalVar
{
    QString Title;
    QString Version;
    TSettings Settings;
    // The executable's folder, which relative folders of the settings start
    // from (the data folder may be the user's own copy of it).
    QString ProgramDir;

    QString dataDir() const { return Settings[SettingsSlot::DataDir]; }
};

// Written during start-up only; read by every window afterwards.
TGlobalVar &GlobalVar();

// Text of the last failed data-file operation. Only a failure overwrites it.
QString &LastDataError();

// The programs' own path separator.
inline constexpr QChar PathSep = QLatin1Char('/');

// Fills the slots a program uses from its data directory. slotList lists slot numbers.
void FillSettingsSlots(TSettings &settings, const QString &dataDir, std::initializer_list<int> slotList);

// The data directory: the folder of the running executable without trailing separators.
QString DataDirectoryOf(const QString &executablePath);

// The folder that holds the card folder (Carts2) and the category list: key
// CARTS/DATADIR of iniFile, absolute or relative to programDir, so several
// workplaces can keep one base on a shared folder; dataDir when the key is
// missing or blank.
QString CardBaseFolder(const QString &iniFile, const QString &programDir, const QString &dataDir);

// A folder named in a setting: absolute, or relative to programDir;
// backslashes read as slashes, cleaned, no trailing separator. setting must
// not be blank.
QString ProgramRelativePath(const QString &setting, const QString &programDir);
