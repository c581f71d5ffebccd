// icdview: the disease classification reader.
#include "common/model/globalvar.h"
#include "common/ui/startup.h"
#include "readers/ui/formmainicdview.h"

// Each form below is a QWidget, so loadData must cast w back to the type that createWindows built.
int main(int argc, char **argv)
{
    TProgramStart start;
    start.title = QStringLiteral("МКБ");
    start.version = QStringLiteral(" v1.0");
    start.settingsSlots = {SettingsSlot::DataDir, SettingsSlot::IcdviewDb};
    start.passwordFile = QStringLiteral("");
    start.workTimer = false;
    start.setCurrentDirectory = false;
    // The new window is given the data directory from GlobalVar as its program folder before it is
    // returned.
    start.createWindows = [] {
        auto *w = new TFormMainIcdview;
        w->setProgramFolder(GlobalVar().dataDir());
        return w;
    };
    start.loadData = [](QWidget *w) {
        // The classification path comes from the IcdviewDb settings slot, which is listed in
        // settingsSlots above.
        static_cast<TFormMainIcdview *>(w)->LoadClassification(GlobalVar().Settings[SettingsSlot::IcdviewDb]);
    };
    return StartProgram(argc, argv, start);
}
