// mmpure: the materia medica encyclopedia reader.
#include "common/model/globalvar.h"
#include "common/ui/startup.h"
#include "readers/ui/formmainvesterencyc.h"

int main(int argc, char **argv)
{
    // The reader keeps no password file and does not change the current directory; its entries
    // come from the MmpureDb settings slot.
    TProgramStart start;
    start.title = QStringLiteral("Энциклопедия гомеопатических препаратов");
    start.version = QStringLiteral(" v1.0");
    start.settingsSlots = {SettingsSlot::DataDir, SettingsSlot::MmpureDb};
    start.passwordFile = QStringLiteral("");
    start.workTimer = true;
    start.setCurrentDirectory = false;
    start.createWindows = [] { return new TFormMainVesterEncyc; };
    start.loadData = [](QWidget *w) {
        // The cast holds only because createWindows returns a TFormMainVesterEncyc.
        static_cast<TFormMainVesterEncyc *>(w)->LoadEntries(GlobalVar().Settings[SettingsSlot::MmpureDb]);
    };
    return StartProgram(argc, argv, start);
}
