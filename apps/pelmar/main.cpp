// pelmar: the therapeutic handbook reader.
#include "common/model/globalvar.h"
#include "common/ui/placeholderwindow.h"
#include "common/ui/startup.h"

int main(int argc, char **argv)
{
    TProgramStart start;
    start.title = QStringLiteral("Терапевтический справочник");
    start.version = QStringLiteral(" v1.2");
    start.settingsSlots = {SettingsSlot::DataDir, SettingsSlot::PelmarDb};
    start.passwordFile = QStringLiteral("");
    start.workTimer = true;
    start.setCurrentDirectory = false;
    start.createWindows = [] { return new TPlaceholderWindow(QStringLiteral("FormMainPelmar"), QStringLiteral("Терапевтический справочник")); };
    return StartProgram(argc, argv, start);
}
