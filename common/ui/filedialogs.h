#pragma once

#include <QString>

class QWidget;

// What a file dialog of the suite asks for.
struct TFileRequest
{
    QString caption;
    // Where it opens: a folder, a file in a folder, or a bare file name
    // proposed in the default folder. Empty: the folder last chosen in this
    // run, at first the user's Documents folder.
    QString start;
    QString filter;
    QString defaultSuffix;  // added to a typed name without one (save only)
    bool save = false;
    bool showHidden = false;
};

// Asks for a file; empty when the user cancels. The folder of the chosen file
// is remembered for the rest of the run; selectedFilter, when given, receives
// the filter the user had chosen.
QString AskFileName(QWidget *parent, const TFileRequest &request, QString *selectedFilter = nullptr);

// The folder a dialog without a named start opens in.
QString DefaultDialogFolder();

// Qt's dialogs keep a history of their own in a settings file in the user's
// configuration folder. The suite remembers what it needs for the run itself
// and writes nothing outside its folders, so that file is never written.
// Called at start-up and by every dialog; cheap after the first call.
void KeepQtDialogStateInMemory();
