// mmpure: the materia medica encyclopedia reader.
#include "common/model/globalvar.h"
#include "common/ui/placeholderwindow.h"
#include "common/ui/startup.h"

int main(int argc, char **argv)
{
    TProgramStart start;
    start.title = QStringLiteral("Энциклопедия гомеопатических препаратов");
    start.version = QStringLiteral(" v1.0");
    start.settingsSlots = {SettingsSlot::DataDir, SettingsSlot::MmpureDb};
    start.passwordFile = QStringLiteral("");
    start.workTimer = true;
    start.setCurrentDirectory = false;
    start.createWindows = [] { return new TPlaceholderWindow(QStringLiteral("FormMainVesterEncyc"), QStringLiteral("Энциклопедия гомеопатических препаратов")); };
    return StartProgram(argc, argv, start);
}
