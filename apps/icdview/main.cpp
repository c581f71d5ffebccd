// icdview: the disease classification reader.
#include "common/model/globalvar.h"
#include "common/ui/placeholderwindow.h"
#include "common/ui/startup.h"

int main(int argc, char **argv)
{
    TProgramStart start;
    start.title = QStringLiteral("МКБ");
    start.version = QStringLiteral(" v1.0");
    start.settingsSlots = {SettingsSlot::DataDir, SettingsSlot::IcdviewDb};
    start.passwordFile = QStringLiteral("");
    start.workTimer = false;
    start.setCurrentDirectory = false;
    start.createWindows = [] { return new TPlaceholderWindow(QStringLiteral("FormMainIcdview"), QStringLiteral("МКБ")); };
    return StartProgram(argc, argv, start);
}
