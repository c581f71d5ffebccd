#include "patientbase.h"

#include "common/model/cp1251.h"
#include "common/model/delutil.h"
#include "common/model/fileutil.h"
#include "common/model/globalvar.h"
#include "common/model/inifile.h"
#include "common/model/messages.h"
#include "common/model/randomutil.h"
#include "common/model/safewrite.h"
#include "common/model/systemerror.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

const QString BaseCheckName = QStringLiteral("dbp-check.sha256");

namespace {

const QString kDone = QStringLiteral("Завершено успешно.");
const QByteArray kCheckHead = QByteArrayLiteral("DBP-SHA256\r\n");

bool isCheckName(const QString &name)
{
    return name.compare(BaseCheckName, Qt::CaseInsensitive) == 0;
}

// One line of the check entry: SHA-256, size and name of an entry.
QByteArray checkLine(QByteArrayView name, QByteArrayView contents)
{
    return QCryptographicHash::hash(contents, QCryptographicHash::Sha256).toHex() + ' '
        + QByteArray::number(contents.size()) + ' ' + name.toByteArray() + "\r\n";
}

// Whether stored is the check text of entries; else the entry it fails on
// (the check entry itself when every listed entry matches but more is there).
bool checkMatches(QByteArrayView stored, const std::vector<BaseEntry> &entries, size_t *bad)
{
    qsizetype pos = 0;
    *bad = entries.size();
    if (!stored.startsWith(kCheckHead))
        return false;
    pos = kCheckHead.size();
    for (size_t i = 0; i < entries.size(); ++i) {
        const QByteArray line = checkLine(entries[i].name, entries[i].contents);
        const QByteArrayView rest = stored.sliced(pos);
        if (!rest.startsWith(line)) {
            // A check that stops inside a line was cut, not the entry.
            if (!QByteArrayView(line).startsWith(rest))
                *bad = i;
            return false;
        }
        pos += line.size();
    }
    return pos == stored.size();
}

QString quoted(const QString &s)
{
    return u'"' + s + u'"';
}

// "Ошибка создания файла:" with the path in quotes and a full stop.
void showCannotCreate(const QString &path)
{
    ShowError(QString(), QStringLiteral("Ошибка создания файла:") + quoted(path) + u'.');
}

void showCannotRead(const QString &path)
{
    ShowError(QString(), QStringLiteral("Ошибка чтения файла:") + quoted(path) + u'.');
}

void showFormatError(const QString &path, const QString &details = QString())
{
    ShowError(QString(), QStringLiteral("Ошибка в формате файла:") + quoted(path) + u'.'
                             + (details.isEmpty() ? QString() : u'\n' + details));
}

// A card file that cannot be exported: a plain box with the program's name.
void showCardUnreadable(const QString &name)
{
    CurrentMessageSink()->show(MsgKind::Error, QCoreApplication::applicationName(),
                               QStringLiteral("Ошибка чтения файла: ") + quoted(name) + QStringLiteral(" или файл пустой!"),
                               MB_Ok);
}

qint32 readLe32(const char *p)
{
    return qFromLittleEndian<qint32>(p);
}

void appendLe32(QByteArray &out, qint32 v)
{
    char b[4];
    qToLittleEndian<qint32>(v, b);
    out.append(b, 4);
}

std::filesystem::path fsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// A name as it may appear in a message: control characters would break the box.
QString shownName(const QString &name)
{
    QString out = name;
    for (QChar &c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u'?';
    return out;
}

void showRefused(const QStringList &refused)
{
    constexpr int kShown = 20;
    QString text = QStringLiteral("Не импортированы записи с недопустимыми именами файлов:");
    for (int i = 0; i < refused.size() && i < kShown; ++i)
        text += u'\n' + quoted(shownName(refused[i]));
    if (refused.size() > kShown)
        text += QStringLiteral("\nи еще %1.").arg(refused.size() - kShown);
    ShowWarning(text);
}

// A sibling of the card folder that no one else uses: ".<name>.<tag><digits>".
QString siblingFolder(const QString &card, const QString &tag)
{
    const QFileInfo info(card);
    QString path;
    do
        path = info.absolutePath() + QStringLiteral("/.") + info.fileName() + u'.' + tag + RandomDigits(9);
    while (QFileInfo::exists(path) || QFileInfo(path).isSymLink());
    return path;
}

// "<card>.backup-yyyy-MM-dd-HHmmss" beside the card folder, numbered on when
// a backup of the same second exists.
QString backupFolder(const QString &card)
{
    const QString stem = card + QStringLiteral(".backup-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString path = stem;
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = stem + u'-' + QString::number(n);
    return path;
}

// Writes a file of the folder being built aside; the folder as a whole is put
// in place only once complete, so no temporary file per card is needed.
bool writeAside(const QString &path, QByteArrayView data, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, PrivateFilePermissions) || f.write(data.data(), data.size()) != data.size()
        || !f.flush()) {
        *error = FileErrorText(f);
        return false;
    }
#ifdef Q_OS_WIN
    const bool synced = _commit(f.handle()) == 0;
#elif defined(Q_OS_LINUX)
    const bool synced = true;  // the whole folder is synced at once before the swap
#else
    const bool synced = ::fsync(f.handle()) == 0;
#endif
    if (!synced) {
        *error = SystemErrorText(errno);
        return false;
    }
    f.close();
    return true;
}

// Puts what was written into the folder on the disk before it replaces the
// old base, and afterwards the swap itself.
bool syncFolder(const QString &path, QString *error)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    Q_UNUSED(error);
    return true;
#else
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        *error = SystemErrorText(errno);
        return false;
    }
#ifdef Q_OS_LINUX
    const bool ok = ::syncfs(fd) == 0;
#else
    const bool ok = ::fsync(fd) == 0;
#endif
    if (!ok)
        *error = SystemErrorText(errno);
    ::close(fd);
    return ok;
#endif
}

} // namespace

BaseArchive ReadBaseArchive(QByteArrayView bytes)
{
    BaseArchive out;
    const char *data = bytes.data();
    const qint64 size = bytes.size();
    if (size < 4)
        return out;
    out.count = readLe32(data);
    if (out.count < 1 || out.count > MaxBaseEntries)
        return out;
    // Every entry takes at least 9 bytes: a count the file cannot hold
    // reserves nothing beyond what the file could.
    std::vector<BaseEntry> entries;
    entries.reserve(size_t(std::min<qint64>(out.count, (size - 4) / 9)));
    qint64 pos = 4;
    for (qint32 i = 0; i < out.count; ++i) {
        if (size - pos < 4) {
            out.format = BaseFormat::BadDirectory;
            return out;
        }
        pos += 4;
        const void *zero = std::memchr(data + pos, 0, size_t(size - pos));
        if (!zero) {
            out.format = BaseFormat::BadDirectory;
            return out;
        }
        const qint64 end = static_cast<const char *>(zero) - data;
        BaseEntry e;
        e.name = bytes.sliced(pos, end - pos);
        pos = end + 1;
        if (size - pos < 4) {
            out.format = BaseFormat::BadDirectory;
            return out;
        }
        e.offset = readLe32(data + pos);
        pos += 4;
        entries.push_back(e);
    }
    // A block lies after the directory and holds at least its 4 zero bytes.
    const qint64 dataStart = pos;
    qint64 total = 0;
    for (BaseEntry &e : entries) {
        if (e.offset < dataStart || e.offset > size - 4) {
            out.format = BaseFormat::BadOffset;
            return out;
        }
        const qint64 from = e.offset + 4;
        // Scanning stops once the contents outgrow the file, so this loop too
        // reads at most about twice the file.
        const qint64 limit = std::min(size - from, size - total + 1);
        const void *zero = std::memchr(data + from, 0, size_t(limit));
        const qint64 length = zero ? static_cast<const char *>(zero) - (data + from) : limit;
        total += length;
        if (total > size) {
            out.format = BaseFormat::TooMuchData;
            return out;
        }
        e.contents = bytes.sliced(from, length);
    }
    // The blocks lie end to end: each one's contents run up to the next block
    // (or the end of the file). Contents ending early held a zero byte, or
    // the data was zero-filled; no writer of the format makes either.
    std::vector<qint64> starts;
    starts.reserve(entries.size());
    for (const BaseEntry &e : entries)
        starts.push_back(e.offset);
    std::sort(starts.begin(), starts.end());
    for (const BaseEntry &e : entries) {
        const auto next = std::upper_bound(starts.begin(), starts.end(), e.offset);
        const qint64 end = next == starts.end() ? size : *next;
        if (e.contents.isEmpty() || e.offset + 4 + e.contents.size() != end) {
            out.format = e.contents.isEmpty() ? BaseFormat::EmptyEntry : BaseFormat::BrokenEntry;
            out.badEntry = e.name;
            return out;
        }
    }
    // Our own check entry comes last; it must list exactly the others.
    if (Cp1251::decode(entries.back().name.data(), entries.back().name.size()) == BaseCheckName) {
        const BaseEntry check = entries.back();
        entries.pop_back();
        size_t bad = 0;
        if (!checkMatches(check.contents, entries, &bad)) {
            out.format = BaseFormat::BadCheck;
            out.badEntry = bad < entries.size() ? entries[bad].name : check.name;
            return out;
        }
        out.checked = true;
    }
    out.format = BaseFormat::Ok;
    out.entries = std::move(entries);
    return out;
}

QByteArray WriteBaseArchive(const std::vector<std::pair<QByteArray, QByteArray>> &given, bool withCheck)
{
    std::vector<std::pair<QByteArray, QByteArray>> checked;
    if (withCheck) {
        QByteArray text = kCheckHead;
        for (const auto &[name, contents] : given)
            text += checkLine(name, contents);
        checked = given;
        checked.emplace_back(Cp1251::encode(BaseCheckName), text);
    }
    const auto &files = withCheck ? checked : given;
    qint64 total = 4;
    for (const auto &[name, contents] : files)
        total += name.size() + 9 + 4 + contents.size();
    QByteArray out;
    out.reserve(total);
    appendLe32(out, qint32(files.size()));
    qint64 offset = 4;
    for (const auto &[name, contents] : files)
        offset += name.size() + 9;
    for (const auto &[name, contents] : files) {
        appendLe32(out, 0);
        out.append(name);
        out.append('\0');
        appendLe32(out, qint32(offset));
        offset += 4 + contents.size();
    }
    for (const auto &[name, contents] : files) {
        appendLe32(out, 0);
        out.append(contents);
    }
    return out;
}

bool IsPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(QChar(0)) || QDir::isAbsolutePath(name))
        return false;
#ifdef Q_OS_WIN
    for (QChar c : name)
        if (c.unicode() < 0x20 || QStringView(u"<>:\"|?*").contains(c))
            return false;
    if (name.endsWith(u'.') || name.endsWith(u' '))
        return false;
    // Device names stay devices whatever the extension.
    static const QStringList devices{
        QStringLiteral("CON"),  QStringLiteral("PRN"),  QStringLiteral("AUX"),  QStringLiteral("NUL"),
        QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4"),
        QStringLiteral("COM5"), QStringLiteral("COM6"), QStringLiteral("COM7"), QStringLiteral("COM8"),
        QStringLiteral("COM9"), QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3"),
        QStringLiteral("LPT4"), QStringLiteral("LPT5"), QStringLiteral("LPT6"), QStringLiteral("LPT7"),
        QStringLiteral("LPT8"), QStringLiteral("LPT9")};
    if (devices.contains(name.section(u'.', 0, 0).trimmed(), Qt::CaseInsensitive))
        return false;
    return name.size() <= 255;
#else
    // The longest name the common file systems hold.
    return QFile::encodeName(name).size() <= 255;
#endif
}

BaseExportResult ExportBase(const QString &folder, const QString &target, bool announceDone, const BaseProgress &progress)
{
    BaseExportResult out;
    const QString dir = StripTrailingBackslashes(folder);
    struct Item
    {
        QString name;
        QByteArray encoded;
    };
    std::vector<Item> items;
    for (const QString &name : ListFiles(dir, QStringLiteral("*"))) {
        // A target kept in the card folder (or linked into it) is not packed into itself.
        if (IsSameFile(dir + u'/' + name, target))
            continue;
        // A check entry left in the folder by an older import is no card file.
        if (isCheckName(name))
            continue;
        items.push_back({name, Cp1251::encode(name)});
    }
    if (items.empty()) {
        ShowWarning(QStringLiteral("Нет данных для экспорта."));
        out.result = BaseResult::NothingToExport;
        return out;
    }
    // With the check entry the count must stay readable.
    if (QFileInfo(target).isDir() || IsWriteProtected(target) || qint64(items.size()) + 1 > MaxBaseEntries) {
        showCannotCreate(target);
        out.result = BaseResult::CannotCreate;
        return out;
    }
    // Byte order of the stored names: the same folder always gives the same file.
    std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.encoded < b.encoded; });

    // The directory's size depends on the names alone; the contents are
    // appended as they are read and the offsets filled in behind them.
    const QByteArray checkName = Cp1251::encode(BaseCheckName);
    qint64 dirSize = 4 + checkName.size() + 9;
    for (const Item &it : items)
        dirSize += it.encoded.size() + 9;
    QByteArray archive;
    appendLe32(archive, qint32(items.size() + 1));
    for (const Item &it : items) {
        appendLe32(archive, 0);
        archive.append(it.encoded);
        archive.append('\0');
        appendLe32(archive, 0);
    }
    appendLe32(archive, 0);
    archive.append(checkName);
    archive.append('\0');
    appendLe32(archive, 0);
    Q_ASSERT(archive.size() == dirSize);
    QByteArray check = kCheckHead;
    qint64 dirPos = 4;
    for (const Item &it : items) {
        const auto fail = [&] {
            showCardUnreadable(it.name);
            out.result = BaseResult::CannotReadFile;
            out.failedName = it.name;
            return out;
        };
        // A name outside the code page would come back as another name.
        if (Cp1251::decode(it.encoded) != it.name)
            return fail();
        QFile f(dir + u'/' + it.name);
        if (!QFileInfo(f.fileName()).isFile() || !f.open(QIODevice::ReadOnly))
            return fail();
        const qint64 offset = archive.size();
        if (offset > std::numeric_limits<qint32>::max())
            return fail();
        appendLe32(archive, 0);
        const QByteArray contents = f.readAll();
        // Empty contents or a zero byte would not come back whole.
        if (f.error() != QFileDevice::NoError || contents.isEmpty() || contents.contains('\0'))
            return fail();
        archive.append(contents);
        check += checkLine(it.encoded, contents);
        dirPos += 4 + it.encoded.size() + 1;
        qToLittleEndian<qint32>(qint32(offset), archive.data() + dirPos);
        dirPos += 4;
        ++out.files;
        if (progress && !progress(out.files, int(items.size()))) {
            out.result = BaseResult::Stopped;
            return out;
        }
    }
    const qint64 checkOffset = archive.size();
    if (checkOffset > std::numeric_limits<qint32>::max()) {
        showCannotCreate(target);
        out.result = BaseResult::CannotCreate;
        return out;
    }
    appendLe32(archive, 0);
    archive.append(check);
    dirPos += 4 + checkName.size() + 1;
    qToLittleEndian<qint32>(qint32(checkOffset), archive.data() + dirPos);
    QString error;
    if (!WriteFileAtomic(target, archive, &error)) {
        ShowError(QString(), QStringLiteral("Ошибка создания файла:") + quoted(target) + u'.'
                                 + (error.isEmpty() ? QString() : u'\n' + error));
        out.result = BaseResult::CannotCreate;
        return out;
    }
    if (announceDone)
        ShowInfo(kDone);
    return out;
}

BaseImportResult ImportBase(const QString &folder, const QString &source, const BaseImportOptions &options)
{
    BaseImportResult out;
    QByteArray bytes;
    {
        // Read only: an archive on a write-protected medium imports as well.
        QFile f(source);
        if (!QFileInfo(source).isFile() || !f.open(QIODevice::ReadOnly)) {
            showCannotRead(source);
            out.result = BaseResult::CannotOpen;
            return out;
        }
        bytes = f.readAll();
        if (f.error() != QFileDevice::NoError) {
            showCannotRead(source);
            out.result = BaseResult::CannotOpen;
            return out;
        }
    }
    const BaseArchive archive = ReadBaseArchive(bytes);
    out.format = archive.format;
    if (archive.format != BaseFormat::Ok) {
        const QString entry = quoted(shownName(Cp1251::decode(archive.badEntry.data(), archive.badEntry.size())));
        QString details;
        switch (archive.format) {
        case BaseFormat::EmptyEntry:
            details = QStringLiteral("Запись ") + entry + QStringLiteral(" пуста: файл поврежден.");
            break;
        case BaseFormat::BrokenEntry:
            details = QStringLiteral("Запись ") + entry + QStringLiteral(" повреждена (нулевые байты в данных).");
            break;
        case BaseFormat::BadCheck:
            details = QStringLiteral("Запись ") + entry
                + QStringLiteral(" не совпадает с контрольной суммой: файл поврежден или обрезан.");
            break;
        default:
            break;
        }
        if (!details.isEmpty())
            details += QStringLiteral("\nБаза пациентов не изменена.");
        showFormatError(source, details);
        if (archive.format == BaseFormat::BadCount)
            ShowInfo(QStringLiteral("Не найдено записей о пациентах!"));
        out.result = BaseResult::BadFormat;
        return out;
    }

    const QString cardDir = StripTrailingBackslashes(folder);
    const QFileInfo cardInfo(cardDir);
    // A card folder reached through a link is replaced where it really lies.
    const QString card = cardInfo.exists() ? cardInfo.canonicalFilePath() : cardInfo.absoluteFilePath();

    if (!options.DeleteAllFirst) {
        if (!CreatePrivateFolder(card)) {
            showCannotCreate(card);
            out.result = BaseResult::WriteFailed;
            return out;
        }
        // A card file that is a link would be written wherever it points:
        // refused before anything changes.
        for (const BaseEntry &e : archive.entries) {
            const QString name = Cp1251::decode(e.name.data(), e.name.size());
            const QString path = card + u'/' + name;
            if (options.OverwriteSame && !e.contents.isEmpty() && IsPlainFileName(name) && IsSymLink(path)) {
                ShowError(QString(), SymLinkRefusedText(path));
                out.result = BaseResult::WriteFailed;
                return out;
            }
        }
        for (const BaseEntry &e : archive.entries) {
            const QString name = Cp1251::decode(e.name.data(), e.name.size());
            const QString path = card + u'/' + name;
            // A stale check entry of an archive made from an older import.
            if (isCheckName(name))
                continue;
            if (!IsPlainFileName(name) || QFileInfo(path).isDir()) {
                out.refused << name;
                continue;
            }
            if (!options.OverwriteSame && (QFileInfo::exists(path) || QFileInfo(path).isSymLink())) {
                ++out.kept;
                continue;
            }
            QString error;
            if (!WriteFileAtomic(path, e.contents.toByteArray(), &error)) {
                ShowError(QString(), QStringLiteral("Ошибка создания файла:") + quoted(path) + u'.' + u'\n' + error);
                out.result = BaseResult::WriteFailed;
                return out;
            }
            ++out.written;
        }
        if (!out.refused.isEmpty())
            showRefused(out.refused);
        ShowInfo(kDone);
        return out;
    }

    // Replacing the base: build the new folder beside the old one, then swap.
    const QString aside = siblingFolder(card, QStringLiteral("new"));
    if (!QDir().mkdir(aside, PrivateFolderPermissions)) {
        showCannotCreate(aside);
        out.result = BaseResult::WriteFailed;
        return out;
    }
    const auto abandon = [&](const QString &message) {
        ShowError(QString(), message);
        ADeleteDirReq(aside);
        out.result = BaseResult::WriteFailed;
        return out;
    };
    QSet<QString> written;
    for (const BaseEntry &e : archive.entries) {
        const QString name = Cp1251::decode(e.name.data(), e.name.size());
        if (isCheckName(name))
            continue;
        if (!IsPlainFileName(name)) {
            out.refused << name;
            continue;
        }
        const QString path = aside + u'/' + name;
        if (written.contains(name)) {
            if (!options.OverwriteSame) {
                ++out.kept;
                continue;
            }
            QFile::remove(path);
        }
        QString error;
        if (!writeAside(path, e.contents, &error))
            return abandon(QStringLiteral("Ошибка создания файла:") + quoted(card + u'/' + name) + u'.' + u'\n' + error);
        written.insert(name);
        ++out.written;
    }
    // The archive itself may lie in the card folder: it goes along.
    const QFileInfo sourceInfo(source);
    if (sourceInfo.canonicalPath() == card && !written.contains(sourceInfo.fileName())) {
        QString error;
        if (!writeAside(aside + u'/' + sourceInfo.fileName(), bytes, &error))
            return abandon(QStringLiteral("Ошибка создания файла:") + quoted(source) + u'.' + u'\n' + error);
    }

    {
        QString error;
        if (!syncFolder(aside, &error))
            return abandon(QStringLiteral("Ошибка создания файла:") + quoted(card) + u'.' + u'\n' + error);
    }
    std::error_code ec;
    const bool hadOld = QFileInfo(card).isDir();
    QString old;
    if (hadOld) {
        QFile::setPermissions(aside, QFileInfo(card).permissions());
        // The old base is kept, never wiped: a wrong archive costs nothing.
        old = backupFolder(card);
        std::filesystem::rename(fsPath(card), fsPath(old), ec);
        if (ec)
            return abandon(QString::fromLocal8Bit(ec.message()));
    }
    std::filesystem::rename(fsPath(aside), fsPath(card), ec);
    if (ec) {
        const QString message = QString::fromLocal8Bit(ec.message());
        if (hadOld) {
            std::error_code back;
            std::filesystem::rename(fsPath(old), fsPath(card), back);
        }
        return abandon(message);
    }
    // Patients' data, now out of the program's sight: private to its owner.
    if (hadOld)
        QFile::setPermissions(old, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QString ignored;
    syncFolder(QFileInfo(card).absolutePath(), &ignored);
    if (!out.refused.isEmpty())
        showRefused(out.refused);
    out.backup = old;
    ShowInfo(hadOld ? kDone + QStringLiteral("\nПрежняя база пациентов сохранена в папке ") + quoted(QDir::toNativeSeparators(old)) + u'.'
                    : kDone);
    return out;
}

QString BackupFileName(const QDate &day)
{
    return QStringLiteral("base-") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".dbp");
}

QString DefaultBackupFolder(const QString &cardFolder)
{
    return QFileInfo(StripTrailingBackslashes(cardFolder)).absolutePath() + QStringLiteral("/Backups");
}

BaseBackupResult BackupBase(const QString &cardFolder, const QString &backupFolder, int keep, const QDate &day,
                            const BaseProgress &progress)
{
    BaseBackupResult out;
    const QString folder = StripTrailingBackslashes(backupFolder);
    out.archive = folder + u'/' + BackupFileName(day);
    // Backups kept inside the card folder would be packed into every later one.
    // The folder may not exist yet: its parent's real path and its name.
    const QFileInfo target(folder);
    const QString cards = QFileInfo(StripTrailingBackslashes(cardFolder)).canonicalFilePath();
    const QString into = QFileInfo(target.absolutePath()).canonicalFilePath() + u'/' + target.fileName();
    if (!cards.isEmpty() && (into == cards || into.startsWith(cards + u'/'))) {
        showCannotCreate(out.archive);
        out.result = BaseResult::CannotCreate;
        return out;
    }
    if (!QFileInfo(folder).isDir() && !CreatePrivateFolder(folder)) {
        showCannotCreate(out.archive);
        out.result = BaseResult::CannotCreate;
        return out;
    }
    const BaseExportResult exported = ExportBase(cardFolder, out.archive, false, progress);
    out.result = exported.result;
    if (!out.ok())
        return out;

    // Only names this function writes are ever deleted; the newest by date stay.
    static const QRegularExpression dated(QStringLiteral("^base-\\d{4}-\\d{2}-\\d{2}\\.dbp$"));
    QStringList older;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("base-*.dbp")}, QDir::Files | QDir::Hidden))
        if (dated.match(name).hasMatch() && name != BackupFileName(day))
            older << name;
    std::sort(older.begin(), older.end(), std::greater<>());
    for (qsizetype i = qMax(keep, 1) - 1; i < older.size(); ++i) {
        const QString path = folder + u'/' + older[i];
        if (QFile::remove(path))
            out.removed << path;
    }
    return out;
}

BaseBackupSettings ReadBackupSettings(const QString &iniFile, const QString &programDir, const QString &cardFolder)
{
    BaseBackupSettings out;
    const QString section = QStringLiteral("CARTS");
    const QString folder = IniReadText(iniFile, section, QStringLiteral("BACKUPDIR"), QString());
    out.folder = folder.trimmed().isEmpty() ? DefaultBackupFolder(cardFolder) : ProgramRelativePath(folder, programDir);
    bool ok = false;
    const int keep = IniReadText(iniFile, section, QStringLiteral("BACKUPKEEP"), QString()).trimmed().toInt(&ok);
    if (ok && keep > 0)
        out.keep = keep;
    return out;
}
