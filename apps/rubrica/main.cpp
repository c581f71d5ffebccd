// rubrica: repertories, case analysis and the patient card file.
#include "analysis/model/analysisdata.h"
#include "analysis/ui/formanalyse.h"
#include "cardfile/ui/formmainrep.h"
#include "common/model/globalvar.h"
#include "common/ui/formdialog.h"
#include "common/ui/formsplash.h"
#include "common/ui/formwait.h"
#include "common/ui/placeholderwindow.h"
#include "common/ui/startup.h"
#include "repertory/ui/formcoupling.h"
#include "repertory/ui/formrepertorize.h"

namespace {

QWidget *createWindows()
{
    // The protocol is appended to the splash text, the className picks the branch below, and the
    // caption is used only when a placeholder window is made.
    struct Step
    {
        const char16_t *protocol;
        const char16_t *className;
        const char16_t *caption;
    };
    // Created in this order; the first is the main window.
    static const Step steps[] = {
        {u"Главная форма", u"FormMainRep", u"Ruzuzavidev"},
        {u"Реперторизация", u"FormRepertorize", u"Реперторизация"},
        {u"Анализ", u"FormAnalyse", u"Анализ"},
        {u"Прогресс", u"FormWait", u"Прогресс"},
        {u"Сопряжение", u"FormCoupling", u"Сопряжение препарата"},
        {u"Диалог", u"FormDialog", u"Диалог"},
        {u"Первичная реакция", u"FormAnalyse1do", u"Первичная реакция"},
        {u"Дневник", u"FormAnalyseDaily", u"Дневник наблюдения"},
        {u"Контроль", u"FormAnalyseCtrl", u"Контроль"},
        {u"Поиск пациента", u"FormSearchPatient", u"Поиск пациента"},
        {u"Поиск симптома", u"FormQuesSearch", u"Поиск симптома"},
        {u"Цо", u"FormSimpleQues", u" Целенаправленный опрос"},
    };
    // This stays null until the FormMainRep step, which comes first in steps, so every later
    // window gets the main window as its parent. Moving that step would pass nullptr to the others
    // and break the cast in the FormSearchPatient branch.
    QWidget *mainWindow = nullptr;
    for (const Step &s : steps) {
        // For the "Анализ" step the splash shows "Загрузка форм... Анализ".
        SplashProtocol(QStringLiteral("Загрузка форм... ") + QString::fromUtf16(s.protocol));
        // The view wraps the static UTF-16 literal without copying it, so it can be compared
        // against the literals below.
        const QStringView name(s.className);
        if (name == u"FormMainRep") {
            mainWindow = new TFormMainRep;
            continue;
        }
        if (name == u"FormRepertorize") {
            new TFormRepertorize(mainWindow);
            continue;
        }
        if (name == u"FormWait") {
            CreateFormWait(mainWindow);
            continue;
        }
        if (name == u"FormAnalyse") {
            // The analysis window is built on the AnalysisData() object, and the later data
            // loading relies on that.
            new TFormAnalyse(AnalysisData(), mainWindow);
            continue;
        }
        // This step must come after FormRepertorize, because the coupling window attaches to the
        // window that FormRepertorize() returns.
        if (name == u"FormCoupling") {
            (new TFormCoupling(mainWindow))->AttachTo(FormRepertorize());
            continue;
        }
        if (name == u"FormDialog") {
            CreateFormDialog(mainWindow);
            continue;
        }
        // The questioning editor and its search open on demand, one per use.
        if (name == u"FormSimpleQues" || name == u"FormQuesSearch")
            continue;
        if (name == u"FormSearchPatient") {
            // No window is created for this step; the main window's SearchDialog is called
            // instead.
            static_cast<TFormMainRep *>(mainWindow)->SearchDialog();
            continue;
        }
        // Any class name that has no branch here, namely FormAnalyse1do, FormAnalyseDaily and
        // FormAnalyseCtrl, gets a placeholder that shows its class name and caption.
        new TPlaceholderWindow(QString::fromUtf16(s.className), QString::fromUtf16(s.caption), mainWindow);
    }
    return mainWindow;
}

void loadData(QWidget *mainWindow)
{
    // LoadAll receives SplashProtocol, so it can post its own steps on the splash.
    SplashProtocol(QStringLiteral("Загрузка данных..."));
    // Categories, the last category and its cards, then the repertories (the
    // analysis data loads before them once its window exists).
    static_cast<TFormMainRep *>(mainWindow)->LoadAll(SplashProtocol);
}

} // namespace

int main(int argc, char **argv)
{
    TProgramStart start;
    start.title = QStringLiteral("Ruzuzavidev");
    start.version = QStringLiteral(" v2.9");
    // The caption is the title, a blank and the version: "Ruzuzavidev  v2.9".
    start.captionSeparator = QStringLiteral(" ");
    // The settings slots include both card folders, but only Carts2 is named as a card folder
    // slot.
    start.settingsSlots = {SettingsSlot::DataDir, SettingsSlot::Carts, SettingsSlot::Carts2};
    start.probeModules = true;
    start.passwordFile = QStringLiteral("user.sp");
    start.privateFiles = true;
    start.cardFolderSlots = {SettingsSlot::Carts2};
    start.cardBaseSetting = true;
    start.workTimer = true;
    start.setCurrentDirectory = true;
    // This is the same text that each step's splash line starts with.
    start.createProtocol = QStringLiteral("Загрузка форм...");
    start.createWindows = createWindows;
    start.loadData = loadData;
    // Only the first file is opened, and the list must not be empty, since constFirst on an empty
    // list is undefined.
    start.openFiles = [](QWidget *mainWindow, const QStringList &files) {
        static_cast<TFormMainRep *>(mainWindow)->OpenFileArgument(files.constFirst());
    };
    return StartProgram(argc, argv, start);
}
