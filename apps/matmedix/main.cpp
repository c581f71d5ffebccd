// matmedix: the materia-medica books and tables the repertory's "ММ" and "Таблицы" open.
#include "common/model/globalvar.h"
#include "common/ui/startup.h"
#include "repertory/ui/formmatmedix.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    TProgramStart start;
    start.title = QStringLiteral("Материа медика");
    start.version = QStringLiteral(" v1.0");
    start.settingsSlots = {SettingsSlot::DataDir};
    start.passwordFile = QString();
    start.workTimer = true;
    start.setCurrentDirectory = false;
    start.createWindows = [] { return new TFormMatMedix; };
    start.loadData = [](QWidget *w) {
        auto *form = static_cast<TFormMatMedix *>(w);
        form->SetDataDir(GlobalVar().dataDir());
        // The module opens once the window shows, so that a message about it
        // stands over the window.
        const QStringList args = QCoreApplication::arguments().mid(1);
        QTimer::singleShot(0, form, [form, args] { form->OpenFromArguments(args); });
    };
    start.handOver = [](QWidget *w, const QStringList &args) { static_cast<TFormMatMedix *>(w)->OpenFromArguments(args); };
    return StartProgram(argc, argv, start);
}
