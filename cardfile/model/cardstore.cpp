/*
 * Reads, saves, creates, deletes and moves patient cards. Each card is an ini file with a
 * DESCRIPTION section in the card folder, with a reception file (.dat) and a history file (.rtf)
 * beside it under the same base name. A read stamps the bytes it parsed. SaveCardFile,
 * SaveReceptions, SaveCard and ChangeReceptions compare the file on disk with that stamp and
 * return Changed rather than write over another workplace's edit. Writes go through
 * WriteFileAtomic and restamp the card from the bytes written. kCardKeys drives both the reading
 * and the writing of the fields, and MoveCards holds each card's TCardLock around its one write.
 */
#include "cardstore.h"

#include "cardfile/model/cardlock.h"
#include "cardfile/model/categories.h"
#include "cardfile/model/receptionfile.h"

#include "common/model/delutil.h"
#include "common/model/globalvar.h"
#include "common/model/inifile.h"
#include "common/model/messages.h"
#include "common/model/randomutil.h"
#include "common/model/safewrite.h"
#include "common/model/textutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The one section that holds every card key, INDEX (the category) included.
const QString kSection = QStringLiteral("DESCRIPTION");

// The card keys after INDEX, in the order they are written.
struct CardKey
{
    const char16_t *key;
    // A pointer to member, so a single loop can read or write any field through its entry.
    QString TCartItem::*field;
};
// UnsavedCardText pairs its labels with these entries by position, so an entry added here needs a
// label there at the same place.
constexpr CardKey kCardKeys[] = {
    {u"NUM", &TCartItem::Num},           {u"DATEOFCREATE", &TCartItem::DateOfCreate},
    {u"FIO", &TCartItem::Fio},           {u"DATEOFBIRTH", &TCartItem::DateOfBirth},
    {u"HOMEADDR", &TCartItem::HomeAddr}, {u"WORKADDR", &TCartItem::WorkAddr},
    {u"ALDIAG", &TCartItem::AlDiag},     {u"GOMDIAG", &TCartItem::GomDiag},
};

QString filePath(const QString &folder, const QString &name)
{
    return folder + PathSep + name;
}

// The file beside the card file that shares its base name, such as its .dat or .rtf.
QString siblingPath(const QString &folder, const TCartItem &card, const char16_t *extension)
{
    return filePath(folder, card.baseName() + QString::fromUtf16(extension));
}

// Reads a card file for parsing (an empty ini when it does not exist) and
// stamps what was read. False when it exists but cannot be read or is
// larger than any card file.
bool readCardFile(const QString &path, IniFile &ini, TFileStamp &stamp, QFile &f, QByteArray &bytes)
{
    // Closed and reset first, so one QFile and buffer can serve every card of LoadCards' loop.
    f.close();
    f.setFileName(path);
    bytes.clear();
    if (!f.open(QIODevice::ReadOnly)) {
        if (f.exists())
            return false;
        // A missing file reads as an empty ini with an Absent stamp, so a save can still write the
        // file fresh.
        ini.parse(QByteArray());
        stamp = StampAbsent();
        return true;
    }
    if (f.size() > IniFile::MaxFileSize)
        return false;
    // Asked for its size, not the limit: a read of the limit would take that
    // much memory for each of the thousands of cards a folder lists.
    const qint64 size = f.size();
    // One byte past the size shows a file that grew after size() was asked. For example, with a
    // size of 200, a 201-byte result sends the loop on in 64 KiB reads, each capped so the total
    // stops at MaxFileSize + 1, which the check below rejects.
    bytes = f.read(size + 1);
    while (bytes.size() > size && bytes.size() <= IniFile::MaxFileSize) {
        const QByteArray more = f.read(qMin<qint64>(64 << 10, IniFile::MaxFileSize + 1 - bytes.size()));
        if (more.isEmpty())
            break;
        bytes += more;  // grew meanwhile: read on to the limit
    }
    if (f.error() != QFileDevice::NoError || bytes.size() > IniFile::MaxFileSize)
        return false;
    // The stamp is hashed from exactly the bytes parsed, so a later CheckStampOfRead compares the
    // same content that was merged.
    TStampHash hash;
    hash.add(bytes);
    stamp = StampOpenFile(f, hash.value());
    ini.parse(bytes);
    return true;
}

void readCardFields(TCartItem &card, const IniFile &ini)
{
    // Every field is overwritten, so a key missing from the file replaces the old value with what
    // readString gives for a missing key.
    for (const CardKey &k : kCardKeys)
        card.*(k.field) = ini.readString(kSection, QString::fromUtf16(k.key));
}

// Hands the receptions read into fresh over to card (owners set).
void adoptReceptions(TCartItem &card, TCartItem &fresh)
{
    // Ownership moves and Owner is repointed, because the items now belong to card and no longer
    // to fresh.
    card.Receptions = std::move(fresh.Receptions);
    for (auto &r : card.Receptions)
        r->Owner = &card;
    card.ExtraHeadLines = fresh.ExtraHeadLines;
    // Cleared here; ReloadCard sets the flag again afterwards from its own read result.
    card.ReceptionsUnreadable = false;
    card.ReceptionsStamp = fresh.ReceptionsStamp;
}

// Reads the reception file into a card holding nothing but the name.
// Absent stamp when the file does not exist; false when it cannot be read.
bool readFreshReceptions(const QString &dat, TCartItem &fresh)
{
    // A reception file that is not there counts as an empty list with an Absent stamp, not as
    // unreadable.
    if (!QFileInfo::exists(dat)) {
        fresh.ReceptionsStamp = StampAbsent();
        return true;
    }
    TReceptionItem blank;
    InitReception(&fresh, blank);
    return ReadReceptionFile(dat, fresh, blank, &fresh.ReceptionsStamp);
}

void showReceptionsWriteError(const QString &dat)
{
    ShowError(QString(), QStringLiteral("Ошибка записи файла с приемами: \"") + dat + QStringLiteral("\"."));
}

void showUpdateError()
{
    ShowError(QStringLiteral("Редактирование файла"),
              QStringLiteral("Ошибка обновления файла данных.\rВозможно, диск защищен от записи."));
}

} // namespace

QString ReceptionsUnreadableText(const QString &path)
{
    return QStringLiteral("Ошибка чтения файла с приемами: \"") + path +
           QStringLiteral("\".\rПриемы этого пациента не сохраняются, файл остается без изменений.");
}

QString ReceptionFilePath(const TCartItem &card, const QString &folder)
{
    return siblingPath(folder, card, u".dat");
}

QString CardFolder()
{
    // A non-empty Carts2 setting overrides the default folder "Carts2" under the data directory.
    const QString slot = GlobalVar().Settings[SettingsSlot::Carts2];
    return slot.isEmpty() ? GlobalVar().dataDir() + QStringLiteral("/Carts2") : slot;
}

bool CreateCardFolder(const QString &folder)
{
    return CreatePrivateFolder(folder);
}

void LoadCards(CardList &list, const QString &category, const QStringList &categories, const QString &folder)
{
    list.clear();
    // Fresh receptions are copies of one template: asking the clock for every
    // block would cost more than reading the files.
    TReceptionItem fresh;
    InitReception(nullptr, fresh);
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
    IniFile ini;
    QFile f;
    QByteArray bytes;
    TFileStamp stamp;
    for (const QString &name : names) {
        // Unreadable: listing it empty would invite overwriting it. Gone
        // since the folder was listed: nothing to list.
        if (!readCardFile(filePath(folder, name), ini, stamp, f, bytes) || stamp.state != TFileStamp::Present)
            continue;
        // INDEX defaults to "0" when missing; a card is listed only when its category resolves to
        // the one asked for.
        const QString index = ini.readString(kSection, QStringLiteral("INDEX"), QStringLiteral("0"));
        if (CardCategory(index, categories) != category)
            continue;
        auto card = std::make_unique<TCartItem>();
        card->FileName = name;
        card->CardStamp = stamp;
        readCardFields(*card, ini);
        // A missing reception file simply fails to open: the card has no receptions.
        const QString dat = siblingPath(folder, *card, u".dat");
        // An existing file that fails to read is flagged unreadable, and writeReceptions then
        // refuses to save over it.
        if (!ReadReceptionFile(dat, *card, fresh, &card->ReceptionsStamp)) {
            if (QFileInfo::exists(dat))
                card->ReceptionsUnreadable = true;
            else
                card->ReceptionsStamp = StampAbsent();
        }
        list.push_back(std::move(card));
    }
}

bool LoadCard(TCartItem &card, const QString &folder)
{
    const QString name = card.FileName;
    // FileName is put back after ClearCard, because ReloadCard finds the file by it.
    ClearCard(card);
    card.FileName = name;
    return ReloadCard(card, folder);
}

bool LoadReceptions(TCartItem &card, const QString &folder)
{
    const QString dat = siblingPath(folder, card, u".dat");
    // With no reception file, the card's receptions and stamp are left as they are and the call
    // reports success.
    if (!QFileInfo::exists(dat))
        return true;
    card.Receptions.clear();
    card.ExtraHeadLines.clear();
    TReceptionItem fresh;
    InitReception(&card, fresh);
    card.ReceptionsUnreadable = !ReadReceptionFile(dat, card, fresh, &card.ReceptionsStamp);
    return !card.ReceptionsUnreadable;
}

bool ReloadCard(TCartItem &card, const QString &folder, QString *index)
{
    IniFile ini;
    QFile f;
    QByteArray bytes;
    TFileStamp stamp;
    // Fails on an empty name, an unreadable file or a file gone since; the card is untouched then,
    // since nothing is assigned before this check.
    if (card.FileName.isEmpty() || !readCardFile(filePath(folder, card.FileName), ini, stamp, f, bytes)
        || stamp.state != TFileStamp::Present)
        return false;
    TCartItem fresh;
    fresh.FileName = card.FileName;
    // Even when the receptions are unreadable, the card takes what fresh holds and is flagged, so
    // later saves refuse to write the reception file.
    const bool readable = readFreshReceptions(siblingPath(folder, card, u".dat"), fresh);
    readCardFields(card, ini);
    if (index)
        *index = ini.readString(kSection, QStringLiteral("INDEX"), QStringLiteral("0"));
    card.CardStamp = stamp;
    adoptReceptions(card, fresh);
    // Must come after adoptReceptions, which clears the flag.
    card.ReceptionsUnreadable = !readable;
    return true;
}

bool CardChangedOnDisk(const TCartItem &card, const QString &folder)
{
    // Anything but Same for either file counts as changed, an unreadable file included.
    return CheckStamp(filePath(folder, card.FileName), card.CardStamp) != StampCheck::Same
           || CheckStamp(siblingPath(folder, card, u".dat"), card.ReceptionsStamp) != StampCheck::Same;
}

SaveResult SaveCardFile(TCartItem &card, const QString &category, const QString &folder)
{
    const QString path = filePath(folder, card.FileName);
    // A symbolic link in place of the card file is refused and not written through.
    if (!card.FileName.isEmpty() && IsSymLink(path)) {
        ShowError(QStringLiteral("Редактирование файла"), SymLinkRefusedText(path));
        return SaveResult::Failed;
    }
    IniFile ini;
    ini.setPath(path);
    QFile f;
    QByteArray bytes;
    TFileStamp onDisk;
    // Keep what else the file holds; never replace a file we could not read.
    if (card.FileName.isEmpty() || !readCardFile(path, ini, onDisk, f, bytes))
        return SaveResult::Failed;
    // The bytes just read for the merge are the ones compared: no second read.
    const StampCheck check = onDisk.state == TFileStamp::Absent
                                 ? (card.CardStamp.state == TFileStamp::Present ? StampCheck::Changed : StampCheck::Same)
                                 : CheckStampOfRead(f, bytes, card.CardStamp);
    // Closed before WriteFileAtomic replaces the file.
    f.close();
    if (check != StampCheck::Same)
        return SaveResult::Changed;
    // ini still holds the parsed file, so any keys and sections the card file has beyond these are
    // written back unchanged.
    ini.writeString(kSection, QStringLiteral("INDEX"), OneLineValue(category));
    for (const CardKey &k : kCardKeys)
        ini.writeString(kSection, QString::fromUtf16(k.key), OneLineValue(card.*(k.field)));
    const QByteArray out = ini.serialize();
    if (!WriteFileAtomic(path, out))
        return SaveResult::Failed;
    // Restamped from the written bytes, so the next save compares against this write.
    card.CardStamp = StampWritten(path, out);
    return SaveResult::Saved;
}

namespace {

// check is false only from SaveCard, which has already compared the reception file before writing
// the card file.
SaveResult writeReceptions(TCartItem &card, const QString &folder, bool check)
{
    const QString dat = siblingPath(folder, card, u".dat");
    // A reception file that could not be read is never replaced by the possibly partial list held
    // in memory.
    if (card.ReceptionsUnreadable) {
        ShowError(QString(), ReceptionsUnreadableText(dat));
        return SaveResult::Failed;
    }
    if (IsSymLink(dat)) {
        ShowError(QString(), SymLinkRefusedText(dat));
        return SaveResult::Failed;
    }
    if (check) {
        switch (CheckStamp(dat, card.ReceptionsStamp)) {
        case StampCheck::Same: break;
        case StampCheck::Changed: return SaveResult::Changed;
        case StampCheck::Unreadable: showReceptionsWriteError(dat); return SaveResult::Failed;
        }
    }
    const QByteArray out = SerializeReceptions(card);
    if (card.FileName.isEmpty() || !WriteFileAtomic(dat, out)) {
        showReceptionsWriteError(dat);
        return SaveResult::Failed;
    }
    card.ReceptionsStamp = StampWritten(dat, out);
    return SaveResult::Saved;
}

} // namespace

SaveResult SaveReceptions(TCartItem &card, const QString &folder)
{
    return writeReceptions(card, folder, true);
}

SaveResult SaveCard(TCartItem &card, const QString &category, const QString &folder)
{
    // Both files are checked before either is written: never half a save.
    const QString dat = siblingPath(folder, card, u".dat");
    // An unreadable reception file is not compared here; writeReceptions refuses it later with its
    // own message.
    if (!card.ReceptionsUnreadable && CheckStamp(dat, card.ReceptionsStamp) == StampCheck::Changed)
        return SaveResult::Changed;
    // Stops with the card file's result when that save did not succeed, before the reception file
    // is touched.
    if (const SaveResult r = SaveCardFile(card, category, folder); !r)
        return r;
    if (writeReceptions(card, folder, false).changed())
        return SaveResult::Changed;
    return SaveResult::Saved;
}

// Reads the current reception file into a separate card, lets change edit it, and writes it back.
// When change returns false, nothing is written: the card takes the fresh receptions and Changed
// is returned.
SaveResult ChangeReceptions(TCartItem &card, const std::function<bool(TCartItem &fresh)> &change,
                            const QString &folder)
{
    const QString dat = siblingPath(folder, card, u".dat");
    if (card.FileName.isEmpty())
        return SaveResult::Failed;
    if (IsSymLink(dat)) {
        ShowError(QString(), SymLinkRefusedText(dat));
        return SaveResult::Failed;
    }
    TCartItem fresh;
    fresh.FileName = card.FileName;
    if (!readFreshReceptions(dat, fresh)) {
        ShowError(QString(), ReceptionsUnreadableText(dat));
        return SaveResult::Failed;
    }
    if (!change(fresh)) {
        adoptReceptions(card, fresh);
        return SaveResult::Changed;
    }
    // Read a moment ago under the card's lock; a program that takes no lock
    // may still have written since.
    if (CheckStamp(dat, fresh.ReceptionsStamp) != StampCheck::Same)
        return SaveResult::Changed;
    const QByteArray out = SerializeReceptions(fresh);
    if (!WriteFileAtomic(dat, out)) {
        showReceptionsWriteError(dat);
        return SaveResult::Failed;
    }
    fresh.ReceptionsStamp = StampWritten(dat, out);
    adoptReceptions(card, fresh);
    return SaveResult::Saved;
}

int FindSameReception(const TCartItem &card, const TReceptionItem &reception)
{
    // Receptions match when their serialized blocks are identical, that is, when every field that
    // is written matches; the first match's index is returned.
    const QByteArray block = SerializeReception(reception);
    for (int i = 0; i < card.Count(); ++i)
        if (SerializeReception(*card.Receptions[size_t(i)]) == block)
            return i;
    return -1;
}

QString NewCardName(const QString &folder)
{
    return NewCardName(folder, [] { return RandomDigits(9); });
}

QString NewCardName(const QString &folder, const std::function<QString()> &draw)
{
    QString base;
    // 9^9 names: a free one turns up at once unless the folder is absurdly full.
    for (int attempt = 0; attempt < 100000; ++attempt) {
        base = draw();
        const QString stem = filePath(folder, base);
        if (!QFileInfo::exists(stem + QStringLiteral(".ini")) && !QFileInfo::exists(stem + QStringLiteral(".dat")) &&
            !QFileInfo::exists(stem + QStringLiteral(".rtf")))
            break;
    }
    return base + QStringLiteral(".ini");
}

bool CreateCard(TCartItem &card, const QString &category, const QString &folder)
{
    QString name;
    // Up to 100 names are drawn. The loop stops early on a write-protected path, or when the
    // create fails although no file of that name exists.
    for (int attempt = 0; attempt < 100 && name.isEmpty(); ++attempt) {
        const QString candidate = NewCardName(folder);
        const QString path = filePath(folder, candidate);
        if (IsWriteProtected(path))
            break;
        // Created exclusively, so a name taken meanwhile is drawn again, never reused.
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, PrivateFilePermissions))
            name = candidate;
        else if (!QFileInfo::exists(path))
            break;
    }
    if (name.isEmpty()) {
        ShowError(QStringLiteral("Добавление пациента"),
                  QStringLiteral("Ошибка создания файла данных.\rВозможно, диск защищен от записи."));
        return false;
    }
    card.FileName = name;
    // The empty file just made is the one read; no reception file was there.
    card.CardStamp = ReadStamp(filePath(folder, name));
    card.ReceptionsStamp = StampAbsent();
    // A failed first save still returns true: the empty card file exists and is kept, with the
    // error shown.
    if (!SaveCard(card, category, folder))
        showUpdateError();
    return true;
}

bool DeleteCard(const TCartItem &card, const QString &folder)
{
    const QString caption = QStringLiteral("Удаление пациента");
    // Deleted in the order card, history, receptions; a failure stops there and returns false, and
    // the files already deleted stay gone.
    if (!AShadeDeleteFile(filePath(folder, card.FileName))) {
        ShowError(caption, QStringLiteral("Ошибка удаления файла с данными.\rВозможно, на диске стоит защита от записи."));
        return false;
    }
    const QString rtf = siblingPath(folder, card, u".rtf");
    if (QFileInfo::exists(rtf) && !AShadeDeleteFile(rtf)) {
        ShowError(caption, QStringLiteral("Ошибка удаления файла с историей болезни.\rВозможно, на диске стоит защита от "
                                          "записи или файл открыт для редактирования."));
        return false;
    }
    const QString dat = siblingPath(folder, card, u".dat");
    if (QFileInfo::exists(dat) && !AShadeDeleteFile(dat)) {
        ShowError(caption, QStringLiteral("Ошибка удаления файла с приемами.\rВозможно, на диске стоит защита от записи "
                                          "или файл открыт для редактирования."));
        return false;
    }
    return true;
}

bool MoveCard(const TCartItem &card, const QString &category, const QString &folder)
{
    const QString path = filePath(folder, card.FileName);
    // Never create a card file that is not there any more.
    if (card.FileName.isEmpty() || !QFileInfo(path).isFile())
        return false;
    // Rewrites only INDEX, leaving the card's other keys as they are; the card's stamp is neither
    // checked nor updated.
    return IniWriteText(path, kSection, QStringLiteral("INDEX"), OneLineValue(category));
}

int MoveCards(const std::vector<const TCartItem *> &cards, const QString &category, const QString &folder)
{
    int moved = 0;
    bool failed = false;
    QStringList held;
    for (const TCartItem *card : cards) {
        // Each card under its own lock, for the one short write: a card window
        // open elsewhere would put the old category back when it saves.
        TCardLock lock;
        // The lock is local to each pass, so it goes out of scope before the next card is locked.
        switch (lock.acquire(TCardLock::LockPath(folder, card->FileName))) {
        case CardLockState::Acquired:
            if (MoveCard(*card, category, folder))
                ++moved;
            else
                failed = true;
            break;
        case CardLockState::Held:
        case CardLockState::Breakable:
            // Not asked about card by card: an old lock is broken from the card window.
            held << EscapedToDisplay(card->Fio) + QStringLiteral(" (") + lock.owner().host + QStringLiteral(", ") +
                        lock.owner().user + u')';
            break;
        case CardLockState::Failed: failed = true; break;
        }
    }
    // One error and one warning cover the whole batch, not each card.
    if (failed)
        showUpdateError();
    if (!held.isEmpty())
        ShowWarning(CardsNotMovedText(held));
    return moved;
}

QString CardsNotMovedText(const QStringList &held)
{
    return QStringLiteral("Не перемещены карты, открытые для изменения на другом рабочем месте:\r") +
           held.join(u'\r');
}

QString UnsavedCardText(const TCartItem &mine, const TCartItem &current)
{
    // Labels in the order of kCardKeys, which the loop below pairs by index.
    static const char16_t *const labels[] = {u"Номер", u"Начата", u"ФИО", u"Дата рождения", u"Домашний адрес",
                                             u"Место работы", u"Аллопатический диагноз", u"Гомеопатический диагноз"};
    QString text;
    for (size_t i = 0; i < std::size(kCardKeys); ++i)
        text += QString::fromUtf16(labels[i]) + QStringLiteral(": ") + EscapedToDisplay(mine.*(kCardKeys[i].field))
                + u'\n';
    // Only receptions of mine that current lacks are listed, each with the text fields it has
    // filled in.
    for (const auto &r : mine.Receptions) {
        if (FindSameReception(current, *r) >= 0)
            continue;
        text += QStringLiteral("\n") + (r->Planned ? QStringLiteral("Запись на прием ") : QStringLiteral("Прием "))
                + r->Date + u' ' + r->Time + u'\n';
        for (const ReceptionTextField &f : ReceptionTextFields)
            if (const QString &value = (*r).*(f.field); !value.isEmpty())
                text += QString::fromLatin1(f.key) + QStringLiteral(": ") + EscapedToDisplay(value) + u'\n';
    }
    return text;
}

QStringList CardRowTexts(const TCartItem &card)
{
    // Num is shown as stored; the other columns go through EscapedToDisplay.
    return {card.Num, EscapedToDisplay(card.Fio), EscapedToDisplay(card.AlDiag), EscapedToDisplay(card.GomDiag)};
}
