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

const QString kSection = QStringLiteral("DESCRIPTION");

// The card keys after INDEX, in the order they are written.
struct CardKey
{
    const char16_t *key;
    QString TCartItem::*field;
};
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

QString siblingPath(const QString &folder, const TCartItem &card, const char16_t *extension)
{
    return filePath(folder, card.baseName() + QString::fromUtf16(extension));
}

void showUpdateError()
{
    ShowError(QStringLiteral("Редактирование файла"),
              QStringLiteral("Ошибка обновления файла данных.\rВозможно, диск защищен от записи."));
}

// The eight keys of a loaded card file, then the receptions.
void readCard(const IniFile &ini, const QString &folder, TCartItem &card, const TReceptionItem &fresh)
{
    for (const CardKey &k : kCardKeys)
        card.*(k.field) = ini.readString(kSection, QString::fromUtf16(k.key));
    // A missing reception file simply fails to open: the card has no receptions.
    const QString dat = siblingPath(folder, card, u".dat");
    if (!ReadReceptionFile(dat, card, fresh) && QFileInfo::exists(dat))
        card.ReceptionsUnreadable = true;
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
    for (const QString &name : names) {
        ini.setPath(filePath(folder, name));
        if (!ini.load())
            continue;  // unreadable: listing it empty would invite overwriting it
        const QString index = ini.readString(kSection, QStringLiteral("INDEX"), QStringLiteral("0"));
        if (CardCategory(index, categories) != category)
            continue;
        auto card = std::make_unique<TCartItem>();
        card->FileName = name;
        readCard(ini, folder, *card, fresh);
        list.push_back(std::move(card));
    }
}

bool LoadCard(TCartItem &card, const QString &folder)
{
    const QString name = card.FileName;
    ClearCard(card);
    card.FileName = name;
    card.ReceptionsUnreadable = false;
    const QString path = filePath(folder, card.FileName);
    IniFile ini;
    ini.setPath(path);
    // A missing file would read as an empty card.
    if (card.FileName.isEmpty() || !QFileInfo(path).isFile() || !ini.load())
        return false;
    TReceptionItem fresh;
    InitReception(nullptr, fresh);
    readCard(ini, folder, card, fresh);
    return true;
}

bool LoadReceptions(TCartItem &card, const QString &folder)
{
    const QString dat = siblingPath(folder, card, u".dat");
    if (!QFileInfo::exists(dat))
        return true;
    card.Receptions.clear();
    card.ExtraHeadLines.clear();
    TReceptionItem fresh;
    InitReception(&card, fresh);
    card.ReceptionsUnreadable = !ReadReceptionFile(dat, card, fresh);
    return !card.ReceptionsUnreadable;
}

bool SaveCardFile(const TCartItem &card, const QString &category, const QString &folder)
{
    const QString path = filePath(folder, card.FileName);
    if (!card.FileName.isEmpty() && IsSymLink(path)) {
        ShowError(QStringLiteral("Редактирование файла"), SymLinkRefusedText(path));
        return false;
    }
    IniFile ini;
    ini.setPath(path);
    // Keep what else the file holds; never replace a file we could not read.
    if (card.FileName.isEmpty() || !ini.load())
        return false;
    ini.writeString(kSection, QStringLiteral("INDEX"), OneLineValue(category));
    for (const CardKey &k : kCardKeys)
        ini.writeString(kSection, QString::fromUtf16(k.key), OneLineValue(card.*(k.field)));
    return ini.save();
}

bool SaveReceptions(const TCartItem &card, const QString &folder)
{
    const QString dat = siblingPath(folder, card, u".dat");
    if (card.ReceptionsUnreadable) {
        ShowError(QString(), ReceptionsUnreadableText(dat));
        return false;
    }
    if (IsSymLink(dat)) {
        ShowError(QString(), SymLinkRefusedText(dat));
        return false;
    }
    if (!card.FileName.isEmpty() && WriteFileAtomic(dat, SerializeReceptions(card)))
        return true;
    ShowError(QString(), QStringLiteral("Ошибка записи файла с приемами: \"") + dat +
                             QStringLiteral("\"."));
    return false;
}

bool SaveCard(TCartItem &card, const QString &category, const QString &folder)
{
    if (!SaveCardFile(card, category, folder))
        return false;
    SaveReceptions(card, folder);
    return true;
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
    if (!SaveCard(card, category, folder))
        showUpdateError();
    return true;
}

bool DeleteCard(const TCartItem &card, const QString &folder)
{
    const QString caption = QStringLiteral("Удаление пациента");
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

QStringList CardRowTexts(const TCartItem &card)
{
    return {card.Num, EscapedToDisplay(card.Fio), EscapedToDisplay(card.AlDiag), EscapedToDisplay(card.GomDiag)};
}
