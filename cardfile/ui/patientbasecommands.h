#pragma once

#include "cardfile/model/patientbase.h"

#include <QDate>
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
// Before unpacking, the base as it stands is backed up as at exit but always
// (that day's archive replaced, unless it is the archive being imported: it
// is kept, and the base goes beside it as "base-yyyy-MM-dd-HHmmss.dbp",
// which the limit never deletes); when that fails the practitioner is asked
// whether to import without it ("Нет" by default), and "Отмена" in the
// progress window cancels the import.
// True when the import ran to the end: reload the current category.
bool RunImportBase(QWidget *parent, const QString &cardFolder, bool &deleteAllFirst, bool &overwriteSame,
                   QString &lastBaseFile, const QString &chosen = QString());

// The day's backup of the base on the way out of the program. Skipped when
// that day's archive is already in the backup folder (the first exit of the
// day writes it) and, silently, when the base holds nothing. Written through
// BackupBase with the settings of CurrentBackupSettings, under a modal
// progress window once it takes a moment; "Отмена" or a termination signal
// abandons it (nothing is written, the older archives stay). A failure is
// said once; the exit goes on either way.
enum class BackupOutcome { Written, Skipped, Failed, Stopped };
BackupOutcome RunExitBackup(QWidget *parent, const QString &cardFolder, const QDate &day);

// The backup settings of this workplace's "<program>.ini" for that card folder.
BaseBackupSettings CurrentBackupSettings(const QString &cardFolder);

// Seams for tests: the file dialogs (caption, start path -> chosen path, empty
// when cancelled) and the import dialog's modal run (QDialog::exec by default).
using BaseFileDialog = std::function<QString(QWidget *parent, const QString &caption, const QString &start)>;
BaseFileDialog &BaseOpenFileDialog();
BaseFileDialog &BaseSaveFileDialog();
std::function<int(TFormImportBase &)> &ImportBaseDialogExec();
