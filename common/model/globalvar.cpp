/*
 * Holds the programs' process-wide state and builds their data paths. GlobalVar and LastDataError
 * hand out function-local statics, created on the first call. FillSettingsSlots writes fixed file
 * and folder names under the data directory into the chosen slots of a TSettings table.
 * DataDirectoryOf and ProgramRelativePath turn an executable path or a setting into a folder
 * without trailing separators. CardBaseFolder reads its folder from an ini file through
 * IniReadText and falls back to the data directory.
 */
#include "globalvar.h"

#include "inifile.h"

#include <QDir>

#include <QFileInfo>

TGlobalVar &GlobalVar()
{
    static TGlobalVar instance;
    return instance;
}

QString &LastDataError()
{
    static QString text;
    return text;
}

void FillSettingsSlots(TSettings &settings, const QString &dataDir, std::initializer_list<int> slotList)
{
    // Slots not listed keep their old text. An unknown number lands in default and is skipped, so
    // it never reaches the range check of Slot.at.
    for (int slot : slotList) {
        switch (slot) {
        case SettingsSlot::DataDir: settings[slot] = dataDir; break;
        case SettingsSlot::HandbookData: settings[slot] = dataDir + QStringLiteral("/Data"); break;
        case SettingsSlot::Carts: settings[slot] = dataDir + QStringLiteral("/Carts"); break;
        case SettingsSlot::Carts2: settings[slot] = dataDir + QStringLiteral("/Carts2"); break;
        case SettingsSlot::Settings1: settings[slot] = dataDir + QStringLiteral("/settings.ini"); break;
        case SettingsSlot::Settings2: settings[slot] = dataDir + QStringLiteral("/settings2.ini"); break;
        case SettingsSlot::Settings3: settings[slot] = dataDir + QStringLiteral("/settings3.ini"); break;
        case SettingsSlot::PelmarDb: settings[slot] = dataDir + QStringLiteral("/pelmardb.dat"); break;
        case SettingsSlot::IcdviewDb: settings[slot] = dataDir + QStringLiteral("/icdviewdb.dat"); break;
        case SettingsSlot::MmpureDb: settings[slot] = dataDir + QStringLiteral("/mmpuredb.dat"); break;
        default: break;
        }
    }
}

QString DataDirectoryOf(const QString &executablePath)
{
    QString dir = QFileInfo(executablePath).absolutePath();
    // The size test keeps a lone "/" (the root) from being chopped down to an empty string.
    while (dir.size() > 1 && dir.endsWith(PathSep))
        dir.chop(1);
    return dir;
}

QString CardBaseFolder(const QString &iniFile, const QString &programDir, const QString &dataDir)
{
    const QString setting =
        IniReadText(iniFile, QStringLiteral("CARTS"), QStringLiteral("DATADIR"), QString()).trimmed();
    // A key of blanks only is trimmed to empty and counts as missing, so it also gives dataDir.
    if (setting.isEmpty())
        return dataDir;
    return ProgramRelativePath(setting, programDir);
}

QString ProgramRelativePath(const QString &setting, const QString &programDir)
{
    // Settings written on the other system separate with backslashes.
    QString path = setting.trimmed();
    path.replace(u'\\', u'/');
    // absoluteFilePath leaves an absolute setting as it is and joins a relative one to programDir;
    // cleanPath then folds "." and "..". For example, programDir "/opt/app" with setting "..\base"
    // becomes "../base", then "/opt/app/../base", then "/opt/base".
    QString dir = QDir::cleanPath(QDir(programDir).absoluteFilePath(path));
    while (dir.size() > 1 && dir.endsWith(PathSep))
        dir.chop(1);
    return dir;
}
