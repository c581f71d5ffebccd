// rubrica: repertories, case analysis and the patient card file.
#include "common/model/globalvar.h"
#include "common/ui/formsplash.h"
#include "common/ui/placeholderwindow.h"
#include "common/ui/startup.h"
#include "repertory/ui/formrepertorize.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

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
        if (QStringView(s.className) == u"FormRepertorize") {
            new TFormRepertorize(mainWindow);
            continue;
        }
        auto *w = new TPlaceholderWindow(QString::fromUtf16(s.className), QString::fromUtf16(s.caption), mainWindow);
        if (!mainWindow)
            mainWindow = w;
    }
    // Until the card file's main window exists: a way into the repertorization in free mode.
    if (auto *main = qobject_cast<TPlaceholderWindow *>(mainWindow)) {
        auto *central = new QWidget(main);
        auto *layout = new QVBoxLayout(central);
        layout->addStretch();
        layout->addWidget(new QLabel(main->windowTitle(), central), 0, Qt::AlignCenter);
        auto *rep = new QPushButton(QStringLiteral("Реперторизация"), central);
        rep->setObjectName(QStringLiteral("ACT_REP"));
        QObject::connect(rep, &QPushButton::clicked, main, [] {
            FormRepertorize()->SetMode(0);
            FormRepertorize()->exec();
        });
        layout->addWidget(rep, 0, Qt::AlignCenter);
        layout->addStretch();
        main->setCentralWidget(central);
    }
    return mainWindow;
}

void loadData(QWidget *)
{
    SplashProtocol(QStringLiteral("Загрузка данных..."));
    SplashProtocol(QStringLiteral("Загрузка данных... Пациенты"));
    SplashProtocol(QStringLiteral("Загрузка данных... Ruzuzavidev"));
    // The analysis data loads here first once its window exists.
    FormRepertorize()->LoadAll(SplashProtocol);
}

} // namespace

int main(int argc, char **argv)
{
    TProgramStart start;
    start.title = QStringLiteral("Ruzuzavidev");
    start.version = QStringLiteral(" v2.9");
    // The caption is the title, a blank and the version: "Ruzuzavidev  v2.9".
    start.captionSeparator = QStringLiteral(" ");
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
