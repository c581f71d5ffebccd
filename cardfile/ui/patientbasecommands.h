#pragma once

#include <QString>

#include <functional>

class QWidget;
class TFormImportBase;

// The main window's two commands for the patient base file (".dbp"). The
// window keeps the options and the last path for the run and passes them in.

// Export: asks for the target ("Сохранить бд пациентов как", starting at
// lastBaseFile), remembers it and packs the card folder into it.
void RunExportBase(QWidget *parent, const QString &cardFolder, QString &lastBaseFile);

// Import: asks for the archive ("Открыть файл бд пациентов") unless chosen is
// given (an archive opened from the desktop), remembers it, shows "Импорт бд
// пациентов" with the kept options (kept again on "Начать") and unpacks.
// True when the import ran to the end: reload the current category.
bool RunImportBase(QWidget *parent, const QString &cardFolder, bool &deleteAllFirst, bool &overwriteSame,
                   QString &lastBaseFile, const QString &chosen = QString());

// Seams for tests: the file dialogs (caption, start path -> chosen path, empty
// when cancelled) and the import dialog's modal run (QDialog::exec by default).
using BaseFileDialog = std::function<QString(QWidget *parent, const QString &caption, const QString &start)>;
BaseFileDialog &BaseOpenFileDialog();
BaseFileDialog &BaseSaveFileDialog();
std::function<int(TFormImportBase &)> &ImportBaseDialogExec();
