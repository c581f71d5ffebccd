// rubrica: repertories, case analysis and the patient card file.
#include "common/model/globalvar.h"
#include "common/ui/formsplash.h"
#include "common/ui/placeholderwindow.h"
#include "common/ui/startup.h"

namespace {

QWidget *createWindows()
{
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
    QWidget *mainWindow = nullptr;
    for (const Step &s : steps) {
        SplashProtocol(QStringLiteral("Загрузка форм... ") + QString::fromUtf16(s.protocol));
        auto *w = new TPlaceholderWindow(QString::fromUtf16(s.className), QString::fromUtf16(s.caption), mainWindow);
        if (!mainWindow)
            mainWindow = w;
    }
    return mainWindow;
}

void loadData(QWidget *)
{
    SplashProtocol(QStringLiteral("Загрузка данных..."));
    SplashProtocol(QStringLiteral("Загрузка данных... Пациенты"));
    SplashProtocol(QStringLiteral("Загрузка данных... Ruzuzavidev"));
}

} // namespace

int main(int argc, char **argv)
{
    TProgramStart start;
    start.title = QStringLiteral("Ruzuzavidev");
    start.version = QStringLiteral(" v2.9");
    start.settingsSlots = {SettingsSlot::DataDir, SettingsSlot::Carts, SettingsSlot::Carts2};
    start.probeModules = true;
    start.passwordFile = QStringLiteral("user.sp");
    start.workTimer = true;
    start.setCurrentDirectory = true;
    start.createProtocol = QStringLiteral("Загрузка форм...");
    start.createWindows = createWindows;
    start.loadData = loadData;
    return StartProgram(argc, argv, start);
}
