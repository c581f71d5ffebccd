#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The patient base file (".dbp"): the whole card folder in one file, to carry
// it to another computer or keep it as a backup. Little-endian, names and
// contents as stored (Windows-1251):
//   count     4 bytes, signed: N
//   directory N entries: 4 zero bytes, the file name, one zero byte,
//             4 bytes: the offset of the file's data block from the start
//   blocks    N blocks in the same order: 4 zero bytes, the contents
// The contents carry no length: they run from offset + 4 to the next zero
// byte or the end of the file. Hence no file with a zero byte is exported.
//
// The format cannot tell a cut last block by itself, so the archives written
// here end with one more entry, BaseCheckName: a text (no zero byte, so any
// reader of the format takes it as an ordinary file) with the name, size and
// SHA-256 of every other entry. It is verified before an import changes
// anything; an archive without it is read with the structural checks alone.

// The most entries an archive may announce.
constexpr qint32 MaxBaseEntries = 100000;

enum class BaseFormat {
    Ok,
    BadCount,      // the count is missing or outside 1 to MaxBaseEntries
    BadDirectory,  // the directory ends before its N entries do
    BadOffset,     // an offset outside the data area
    TooMuchData,   // the entries' contents add up to more than the file holds
    EmptyEntry,    // an entry without contents (never exported: a damaged archive)
    BrokenEntry,   // an entry's contents end before its block does (a zero byte)
    BadCheck,      // the check entry does not match the other entries
};

// The name of the check entry: no card name, and no file the card store lists.
extern const QString BaseCheckName;

struct BaseEntry
{
    QByteArrayView name;  // as stored, into the archive's bytes
    qint64 offset = 0;
    QByteArrayView contents;
};

struct BaseArchive
{
    BaseFormat format = BaseFormat::BadCount;
    qint32 count = 0;
    // Filled only when format is Ok; views into the bytes given. A verified
    // check entry is not among them.
    std::vector<BaseEntry> entries;
    bool checked = false;     // the archive carried its check entry and it matched
    QByteArrayView badEntry;  // the entry at fault (EmptyEntry, BrokenEntry, BadCheck)
};

// Reads and checks an archive held in memory: the whole directory, every
// offset, and that the contents to be written add up to no more than the file
// itself (so entries pointing at one long block cannot multiply the output).
// Every entry must fill its block exactly (the blocks lie end to end), and
// the check entry, when the archive ends with one, must match.
// Never reads outside bytes; memory and time are bounded by its size.
BaseArchive ReadBaseArchive(QByteArrayView bytes);
// The entries point into bytes: a temporary array would leave them dangling.
BaseArchive ReadBaseArchive(QByteArray &&bytes) = delete;

// The archive of these files (name, contents) in the order given; withCheck
// appends the check entry, as ExportBase does.
QByteArray WriteBaseArchive(const std::vector<std::pair<QByteArray, QByteArray>> &files, bool withCheck = false);

// Whether an entry name may become a file of the card folder: a plain file
// name of this system, never a path, ".", ".." or a name it cannot hold.
bool IsPlainFileName(const QString &name);

// The options of an import, held by the main window for the run.
struct BaseImportOptions
{
    bool DeleteAllFirst = false;  // replace the whole base by the archive
    bool OverwriteSame = true;    // an entry replaces a card file of the same name
};

enum class BaseResult {
    Done,
    NothingToExport,  // the card folder is empty
    CannotCreate,     // the target cannot be written
    CannotReadFile,   // a card file is empty, unreadable or cannot be carried
    CannotOpen,       // the archive cannot be read
    BadFormat,        // the archive fails the check: nothing was changed
    WriteFailed,      // a card file or the new base could not be written
    Stopped,          // the progress callback asked to stop: nothing was written
};

// Told after each card file packed (done of total); false stops the work
// before anything is written. Called on the caller's thread.
using BaseProgress = std::function<bool(int done, int total)>;

struct BaseExportResult
{
    BaseResult result = BaseResult::Done;
    int files = 0;
    QString failedName;  // the card file that stopped the export
};

struct BaseImportResult
{
    BaseResult result = BaseResult::Done;
    BaseFormat format = BaseFormat::Ok;
    int written = 0;     // files written
    int kept = 0;        // existing files left unchanged (OverwriteSame off)
    QStringList refused; // entry names that are not plain file names
    QString backup;      // DeleteAllFirst: where the replaced base now lies
    bool ok() const { return result == BaseResult::Done; }
};

// Packs every entry of the card folder, in byte order of the names, into
// target, written atomically: on any failure no new target exists and a file
// of that name stays as it was. Shows its messages (a warning for an empty
// folder, errors, "Завершено успешно.").
// announceDone false leaves out the closing "Завершено успешно." (a backup
// made on the way is no command of the user's).
BaseExportResult ExportBase(const QString &folder, const QString &target, bool announceDone = true,
                            const BaseProgress &progress = {});

// Unpacks source into the card folder. The archive is read whole and checked
// first; a damaged one changes nothing. With DeleteAllFirst the new base is
// unpacked beside the card folder and put in its place only once complete;
// the old one is kept beside it as "<folder>.backup-yyyy-MM-dd-HHmmss".
// Shows its messages; ok() when the import ran to the end (reload the cards).
BaseImportResult ImportBase(const QString &folder, const QString &source, const BaseImportOptions &options);

// Dated backups of the base: one archive a day, "base-yyyy-MM-dd.dbp", in a
// backup folder ("Backups" beside the card folder unless one is named).
constexpr int DefaultBackupKeep = 30;

struct BaseBackupResult
{
    BaseResult result = BaseResult::Done;
    QString archive;      // the day's archive
    QStringList removed;  // older archives deleted past the limit
    bool ok() const { return result == BaseResult::Done; }
};

// "base-yyyy-MM-dd.dbp".
QString BackupFileName(const QDate &day);
// The backup folder of a card folder: "Backups" beside it.
QString DefaultBackupFolder(const QString &cardFolder);

// Writes the day's archive of the card folder into backupFolder (made, 0700,
// when missing; its parent must exist), replacing an archive of the same day,
// then deletes the oldest dated archives of that folder beyond keep (at
// least the one just written is kept). Nothing is deleted when the archive
// could not be written; other files of the folder are never touched. Shows
// errors and the empty folder's warning, no success message.
BaseBackupResult BackupBase(const QString &cardFolder, const QString &backupFolder, int keep, const QDate &day,
                            const BaseProgress &progress = {});

// Where a workplace keeps its backups: keys BACKUPDIR (absolute, or relative
// to the program folder like DATADIR; DefaultBackupFolder(cardFolder) when
// blank or missing) and BACKUPKEEP (a positive number, else
// DefaultBackupKeep) of section CARTS of iniFile.
struct BaseBackupSettings
{
    QString folder;
    int keep = DefaultBackupKeep;
};
BaseBackupSettings ReadBackupSettings(const QString &iniFile, const QString &programDir, const QString &cardFolder);
