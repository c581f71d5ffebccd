#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// What differs between the five programs' start-ups.
struct TProgramStart
{
    QString title;
    QString version;             // begins with a blank, e.g. " v2.9"
    QString captionSeparator;    // between title and version in the main caption
    QList<int> settingsSlots;    // TSettings slots the program fills
    bool probeModules = false;   // rubrica's optional data modules
    QString passwordFile;        // empty: no password gate
    bool workTimer = false;
    bool setCurrentDirectory = false;
    // The program keeps patients' data or the password: every file and folder
    // it creates is its owner's alone (umask 077), and folders open to other
    // accounts are named in a warning once the main window shows.
    bool privateFiles = false;
    QList<int> cardFolderSlots;  // TSettings slots of the card folders checked then
    // The card folders lie in the folder named by CARTS/DATADIR of
    // "<program>.ini" (a base shared by several workplaces) instead of the
    // data folder.
    bool cardBaseSetting = false;
    // Protocol line written before the windows are created.
    QString createProtocol = QStringLiteral("Загрузка программы...");
    // Creates the windows in their order, announcing each with SplashProtocol
    // where the program does; returns the main window.
    std::function<QWidget *()> createWindows;
    // Loads the reference data after the main caption is set, while the splash narrates.
    std::function<void(QWidget *mainWindow)> loadData;
    // Files named on the command line (a document opened from the desktop),
    // handed over once the main window shows; empty: they are ignored.
    std::function<void(QWidget *mainWindow, const QStringList &files)> openFiles;
    // A program that takes a second start's work: the second start hands its
    // arguments (without the program's name) to the running copy instead of
    // being refused; the running copy brings its window forward and calls this.
    std::function<void(QWidget *mainWindow, const QStringList &args)> handOver;
};

// The program's entry point: runs the fixed start-up order and the message loop.
int StartProgram(int &argc, char **argv, const TProgramStart &start);

// Loads Qt's own Russian catalogues (standard dialogs, message-box buttons,
// text-field context menus, print dialogs) from folder; returns how many
// were found. Missing ones leave those texts in English and say nothing.
int LoadQtTranslations(const QString &folder);

// Applies the Russian locale for dates whatever the machine's locale.
void ApplyRussianLocale();

// The genitive month names rubrica uses in long dates, January first.
QString GenitiveMonthName(int month);
