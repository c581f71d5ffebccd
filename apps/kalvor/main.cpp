// kalvor: the reference handbook.
#include "common/model/globalvar.h"
#include "common/ui/formsplash.h"
#include "common/ui/startup.h"
#include "common/web/customizedwebbrowser.h"
#include "handbook/ui/formmain.h"

int main(int argc, char **argv)
{
    // This is the only window setup here that also sets privateFiles and a card folder slot,
    // Carts.
    TProgramStart start;
    start.title = QStringLiteral("Справочник гомеопата");
    start.version = QStringLiteral(" v3.2");
    start.settingsSlots = {SettingsSlot::DataDir, SettingsSlot::HandbookData, SettingsSlot::Carts, SettingsSlot::Settings1, SettingsSlot::Settings2, SettingsSlot::Settings3};
    start.passwordFile = QStringLiteral("user.sp");
    start.privateFiles = true;
    start.cardFolderSlots = {SettingsSlot::Carts};
    start.workTimer = true;
    start.setCurrentDirectory = true;
    // The sandbox notice is tied to the new window before StartProgram receives it.
    start.createWindows = [] {
        auto *w = new TFormMain;
        ShowWebSandboxNotice(w);
        return w;
    };
    start.loadData = [](QWidget *w) {
        // The splash line is posted before loading, so it stays on screen while the handbook data
        // loads.
        SplashProtocol(QStringLiteral("Загрузка данных..."));
        // The handbook data loads from the data directory itself, not from the HandbookData slot
        // listed above; the cast holds only because createWindows builds a TFormMain.
        static_cast<TFormMain *>(w)->LoadHandbookData(GlobalVar().dataDir());
    };
    return StartProgram(argc, argv, start);
}
