#include "startup.h"

#include "common/model/datamodules.h"
#include "common/model/globalvar.h"
#include "common/model/messages.h"
#include "common/model/quitsignals.h"
#include "common/model/safewrite.h"
#include "common/model/userdata.h"
#include "common/model/worktimer.h"
#include "common/ui/filedialogs.h"
#include "common/ui/formsplash.h"
#include "common/ui/messageboxsink.h"
#include "common/ui/passwordgate.h"
#include "common/ui/singleinstance.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTranslator>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QLocale>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>

#include <sys/stat.h>

namespace {

MessageBoxSink g_boxSink;

// Under the test harness the program leaves as soon as its message loop runs.
bool smokeTest()
{
    return qEnvironmentVariableIsSet("SUITE_SMOKE_TEST");
}

// Ends at once, without saving or closing windows; what registered with
// std::at_quick_exit (the locks on the cards being edited) is let go first.
[[noreturn]] void endNow(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::quick_exit(code);
}

int startProgram(QApplication &app, const TProgramStart &start);

// What the smoke test reads to see Qt's texts in Russian: the standard
// buttons and a text field's context menu, as any window would show them.
QString qtTextsSample()
{
    QStringList texts;
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save
                         | QDialogButtonBox::Yes | QDialogButtonBox::No);
    for (const QAbstractButton *b : box.buttons())
        texts << b->text();
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    for (const QAction *a : menu->actions()) {
        if (!a->isSeparator())
            texts << a->text().section(u'\t', 0, 0);
    }
    return texts.join(u'|');
}

} // namespace

int LoadQtTranslations(const QString &folder)
{
    // Those the programs show: widgets and dialogs, the sound player's errors,
    // the web view's context menu.
    static const char *const catalogues[] = {"qtbase", "qtmultimedia", "qtwebengine"};
    int loaded = 0;
    for (const char *name : catalogues) {
        auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
        if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), QString::fromLatin1(name), QStringLiteral("_"),
                             folder)
            && QCoreApplication::installTranslator(translator.get())) {
            translator.release();
            ++loaded;
        }
    }
    return loaded;
}

void ApplyRussianLocale()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

QString GenitiveMonthName(int month)
{
    static const char16_t *const names[12] = {u"января", u"февраля", u"марта", u"апреля", u"мая", u"июня",
                                              u"июля", u"августа", u"сентября", u"октября", u"ноября", u"декабря"};
    return (month >= 1 && month <= 12) ? QString::fromUtf16(names[month - 1]) : QString();
}

int StartProgram(int &argc, char **argv, const TProgramStart &start)
{
    // Before anything creates a file; explicit modes where patients' files are
    // created, the mask for everything else (lock files, caches, documents).
    if (start.privateFiles)
        ::umask(077);
    // QRandomGenerator::global() is seeded by the system at first use.
    QApplication app(argc, argv);
    // Under the test harness messages go to stderr instead of modal boxes.
    if (!smokeTest())
        SetMessageSink(&g_boxSink);
    ApplyRussianLocale();
    LoadQtTranslations(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    KeepQtDialogStateInMemory();
    // A failure the start-up does not name still ends in a clear message.
    try {
        return startProgram(app, start);
    } catch (const std::bad_alloc &) {
        ShowError(QString(), QStringLiteral("Недостаточно памяти для запуска программы."));
    } catch (const std::exception &e) {
        ShowError(QString(), QStringLiteral("Ошибка запуска программы: ") + QString::fromLocal8Bit(e.what()));
    }
    endNow(1);
}

namespace {

int startProgram(QApplication &app, const TProgramStart &start)
{
    const QString exe = QCoreApplication::applicationFilePath();
    std::unique_ptr<QLockFile> instance(CheckSingleInstance(exe));
    if (!instance) {
        if (start.handOver && HandOverToRunningCopy(exe, QCoreApplication::arguments().mid(1)))
            endNow(0);
        ShowError(exe, QStringLiteral("Программа уже запущена."));
        endNow(0);
    }

    // The application name only: a display name would be appended to every
    // window caption by the platform (" — МКБ"), and captions are the
    // programs' own texts.
    QApplication::setApplicationName(start.title);
    TGlobalVar &gv = GlobalVar();
    gv.Title = start.title;
    gv.Version = start.version;

    // An installed program folder that cannot be written is mirrored in the
    // user's own folder; a writable one (portable use) is used as it stands.
    const QString programDir = DataDirectoryOf(exe);
    gv.ProgramDir = programDir;
    QString mirrorError;
    const QString dataDir = ChooseDataFolder(programDir, IsFolderWritable(programDir), PerUserDataFolder(), &mirrorError);
    for (int slot : start.settingsSlots)
        FillSettingsSlots(gv.Settings, dataDir, {slot});
    QString missingBase;
    if (start.cardBaseSetting) {
        const QString ini = dataDir + u'/' + QFileInfo(exe).completeBaseName() + QStringLiteral(".ini");
        const QString base = CardBaseFolder(ini, programDir, dataDir);
        for (int slot : start.cardFolderSlots) {
            FillSettingsSlots(gv.Settings, base, {slot});
            // A base elsewhere that is not there (a share not mounted) is said at once.
            if (base != dataDir && missingBase.isEmpty() && !QFileInfo(gv.Settings[slot]).isDir())
                missingBase = QStringLiteral("Папка базы пациентов не найдена: \"") + QDir::toNativeSeparators(gv.Settings[slot])
                              + QStringLiteral("\".\nПроверьте, доступна ли эта папка, и ключ DATADIR раздела [CARTS] в файле \"")
                              + QDir::toNativeSeparators(ini) + QStringLiteral("\".");
        }
    }
    if (start.probeModules)
        ProbeDataModules(dataDir);

    auto *splash = new TFormSplash(start.title, dataDir + QStringLiteral("/LOGOTIP.jpg"));
    SetCurrentSplash(splash);
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();

    if (!start.passwordFile.isEmpty() && !RunPasswordGate(dataDir + u'/' + start.passwordFile)) {
        splash->hide();
        SetCurrentSplash(nullptr);
        delete splash;
        endNow(0);
    }

    SplashProtocol(start.createProtocol);
    QWidget *mainWindow = start.createWindows ? start.createWindows() : nullptr;
    if (!mainWindow) {
        ShowError(QString(), QStringLiteral("Не удалось создать главное окно программы."));
        endNow(1);
    }
    mainWindow->setWindowTitle(start.title + start.captionSeparator + start.version);
    if (start.loadData)
        start.loadData(mainWindow);

    splash->hide();
    SetCurrentSplash(nullptr);
    delete splash;

    TWorkTimer workTimer;
    if (start.workTimer) {
        QObject::connect(&workTimer, &TWorkTimer::expired, [] {
            ShowError(QString(), QStringLiteral("Сеанс программы превысил 8 часов и требуется перезапуск."));
            endNow(0);
        });
        workTimer.start();
    }
    if (start.setCurrentDirectory)
        QDir::setCurrent(dataDir);

    mainWindow->show();
    if (start.handOver) {
        const auto handOver = start.handOver;
        ListenForHandOver(exe, mainWindow, [mainWindow, handOver](const QStringList &args) {
            mainWindow->setWindowState(mainWindow->windowState() & ~Qt::WindowMinimized);
            mainWindow->show();
            mainWindow->raise();
            mainWindow->activateWindow();
            handOver(mainWindow, args);
        });
    }
    if (start.privateFiles) {
        QStringList cardFolders;
        for (int slot : start.cardFolderSlots)
            cardFolders << gv.Settings[slot];
        QStringList privateFiles;
        if (!start.passwordFile.isEmpty())
            privateFiles << dataDir + u'/' + start.passwordFile;
        const QStringList open = PathsOpenToOthers(dataDir, cardFolders, privateFiles);
        if (!open.isEmpty())
            QTimer::singleShot(0, &app, [open] { ShowWarning(OpenToOthersText(open)); });
    }
    if (!missingBase.isEmpty())
        QTimer::singleShot(0, &app, [missingBase] { ShowError(QString(), missingBase); });
    if (!mirrorError.isEmpty()) {
        QTimer::singleShot(0, &app, [mirrorError] {
            ShowError(QString(), QStringLiteral("Не удалось подготовить папку данных пользователя \"") + PerUserDataFolder()
                                     + QStringLiteral("\": ") + mirrorError
                                     + QStringLiteral(".\nПрограмма работает с папкой программы, изменения могут не сохраниться."));
        });
    }
    const QStringList files = QCoreApplication::arguments().mid(1);
    if (start.openFiles && !files.isEmpty() && !smokeTest()) {
        QTimer::singleShot(0, &app, [open = start.openFiles, mainWindow, files] { open(mainWindow, files); });
    }
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    if (smokeTest()) {
        QTimer::singleShot(0, &app, [&app, mainWindow] {
            std::printf("event loop reached\ncaption: %s\nqt texts: %s\n", mainWindow->windowTitle().toUtf8().constData(),
                        qtTextsSample().toUtf8().constData());
            app.quit();
        });
    }
    QuitOnTerminationSignals();
    const int code = app.exec();
    delete mainWindow;
    return code;
}

} // namespace
