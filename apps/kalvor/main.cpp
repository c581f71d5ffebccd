// kalvor: the reference handbook.
#include "common/model/globalvar.h"
#include "common/ui/placeholderwindow.h"
#include "common/ui/startup.h"

int main(int argc, char **argv)
{
    TProgramStart start;
    start.title = QStringLiteral("Справочник гомеопата");
    start.version = QStringLiteral(" v3.2");
    start.settingsSlots = {SettingsSlot::DataDir, SettingsSlot::HandbookData, SettingsSlot::Carts, SettingsSlot::Settings1, SettingsSlot::Settings2, SettingsSlot::Settings3};
    start.passwordFile = QStringLiteral("user.sp");
    start.workTimer = true;
    start.setCurrentDirectory = true;
    start.createWindows = [] { return new TPlaceholderWindow(QStringLiteral("FormMain"), QStringLiteral("Справочник гомеопата")); };
    return StartProgram(argc, argv, start);
}
