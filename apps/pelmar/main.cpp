// pelmar: the therapeutic handbook reader.
#include "common/model/globalvar.h"
#include "common/ui/startup.h"
#include "common/web/customizedwebbrowser.h"
#include "readers/ui/formmainpelmar.h"

int main(int argc, char **argv)
{
    // This setup matches the encyclopedia reader's, except that the window is built with the web
    // sandbox notice and its pages come from PelmarDb.
    TProgramStart start;
    start.title = QStringLiteral("Терапевтический справочник");
    start.version = QStringLiteral(" v1.2");
    start.settingsSlots = {SettingsSlot::DataDir, SettingsSlot::PelmarDb};
    start.passwordFile = QStringLiteral("");
    start.workTimer = true;
    start.setCurrentDirectory = false;
    start.createWindows = [] {
        auto *w = new TFormMainPelmar;
        // The notice is given the window before it is returned.
        ShowWebSandboxNotice(w);
        return w;
    };
    start.loadData = [](QWidget *w) {
        // The cast relies on w being the TFormMainPelmar built above; the pages load from the
        // PelmarDb slot named in settingsSlots.
        static_cast<TFormMainPelmar *>(w)->LoadPages(GlobalVar().Settings[SettingsSlot::PelmarDb]);
    };
    return StartProgram(argc, argv, start);
}
