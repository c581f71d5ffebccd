// pelmar: the therapeutic handbook reader.
#include "common/model/globalvar.h"
#include "common/ui/startup.h"
#include "readers/ui/formmainpelmar.h"

int main(int argc, char **argv)
{
    TProgramStart start;
    start.title = QStringLiteral("Терапевтический справочник");
    start.version = QStringLiteral(" v1.2");
    start.settingsSlots = {SettingsSlot::DataDir, SettingsSlot::PelmarDb};
    start.passwordFile = QStringLiteral("");
    start.workTimer = true;
    start.setCurrentDirectory = false;
    start.createWindows = [] { return new TFormMainPelmar; };
    start.loadData = [](QWidget *w) {
        static_cast<TFormMainPelmar *>(w)->LoadPages(GlobalVar().Settings[SettingsSlot::PelmarDb]);
    };
    return StartProgram(argc, argv, start);
}
