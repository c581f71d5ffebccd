/*
 * Reads and writes the category list shared by a base and the category last selected at one
 * workplace. LoadCategories decodes the file into a list headed by NoCategory, skipping empty and
 * repeated names, and can stamp the bytes it read. SaveCategories compares that stamp with the
 * disk before writing the whole list atomically, then stamps what it wrote. ChangeCategories joins
 * the two for a caller holding the lock named by CategoryLockPath: a fresh read, one add or
 * remove, and a write only when something changed. The last category is a single key in the
 * workplace's own ini file.
 */
#include "categories.h"

#include "cardfile/model/cardstore.h"

#include "common/model/cp1251.h"
#include "common/model/globalvar.h"
#include "common/model/inifile.h"
#include "common/model/safewrite.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {
const QString kSection = QStringLiteral("CARTS");
const QString kLastKey = QStringLiteral("CATLAST");
} // namespace

QString NoCategory()
{
    return QStringLiteral("<нет>");
}

QString ProgramFilePath(const QString &extension)
{
    const QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    // completeBaseName drops only the last suffix: an executable "rubrica" gives "<data
    // directory>/rubrica.ini" for ".ini".
    return GlobalVar().dataDir() + PathSep + base + extension;
}

QString CategoryFile()
{
    // The list belongs to the base: it lies beside the card folder, which may
    // be on a folder shared by several workplaces.
    const QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    // A card folder "/base/Carts2" gives "/base/rubrica.cat" for an executable "rubrica".
    return QFileInfo(CardFolder()).path() + PathSep + base + QStringLiteral(".cat");
}

QString LastCategoryFile()
{
    return ProgramFilePath(QStringLiteral(".ini"));
}

QStringList LoadCategories(const QString &file, TFileStamp *stamp)
{
    QStringList list{NoCategory()};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        // A missing file gets the absent stamp, while one that exists but cannot be opened gets an
        // empty stamp, which ChangeCategories treats as unknown and never writes over.
        if (stamp)
            *stamp = f.exists() ? TFileStamp() : StampAbsent();
        return list;
    }
    const QByteArray bytes = f.readAll();
    if (stamp) {
        TStampHash hash;
        hash.add(bytes);
        *stamp = f.error() == QFileDevice::NoError ? StampOpenFile(f, hash.value()) : TFileStamp();
    }
    // A list saved by a text editor as UTF-8 (with the mark) reads as such.
    const QString text = Cp1251::decodeText(bytes);
    // Looking each name up in the list would take the square of the file's size.
    QSet<QString> seen(list.cbegin(), list.cend());
    for (const QStringView line : QStringView(text).tokenize(u'\n')) {
        QStringView name = line;
        if (name.endsWith(u'\r'))
            name.chop(1);
        // A lone CR also ends a line.
        for (const QStringView part : name.tokenize(u'\r')) {
            const QString s = part.toString();
            // "<нет>" is in seen from the start, so a "<нет>" line in the file is skipped like any
            // repeated name.
            if (!s.isEmpty() && !seen.contains(s)) {
                seen.insert(s);
                list.append(s);
            }
        }
    }
    return list;
}

SaveResult SaveCategories(const QStringList &categories, const QString &file, TFileStamp *stamp)
{
    // The stamp is checked before anything is built or written; on Changed both the file and the
    // stamp stay as they were.
    if (stamp && CheckStamp(file, *stamp) != StampCheck::Same)
        return SaveResult::Changed;
    QStringList list{NoCategory()};
    for (const QString &c : categories)
        if (!c.isEmpty() && !list.contains(c))
            list.append(c);
    QString text;
    for (const QString &c : list)
        text += c + QStringLiteral("\r\n");
    const QByteArray out = Cp1251::encode(text);
    if (!WriteFileAtomic(file, out))
        return SaveResult::Failed;
    if (stamp)
        *stamp = StampWritten(file, out);
    return SaveResult::Saved;
}

QString CategoryLockPath(const QString &file)
{
    const QFileInfo info(file);
    // "/base/rubrica.cat" gives "/base/Locks/rubrica.cat.lock".
    return info.path() + QStringLiteral("/Locks/") + info.fileName() + QStringLiteral(".lock");
}

SaveResult ChangeCategories(CategoryChange change, const QString &name, QStringList *merged, const QString &file)
{
    TFileStamp stamp;
    QStringList list = LoadCategories(file, &stamp);
    const bool present = list.contains(name);
    bool dirty = false;
    // An empty or already present name, or removing one that is absent or "<нет>", leaves dirty
    // false: Saved without a write, while *merged still gets the fresh list.
    if (change == CategoryChange::Add && !present && !name.isEmpty()) {
        list.append(name);
        dirty = true;
    } else if (change == CategoryChange::Remove && present && name != NoCategory()) {
        list.removeAll(name);
        dirty = true;
    }
    *merged = list;
    if (!dirty)
        return SaveResult::Saved;
    // An unreadable list would be replaced by what little was read of it.
    if (!stamp.known())
        return SaveResult::Failed;
    return SaveCategories(list, file, &stamp);
}

QString LoadLastCategory(const QStringList &categories, const QString &file)
{
    const QString last = IniReadText(file, kSection, kLastKey, QString());
    // An empty key or a category no longer in the list falls back to "<нет>".
    return !last.isEmpty() && categories.contains(last) ? last : NoCategory();
}

bool SaveLastCategory(const QString &category, const QString &file)
{
    return IniWriteText(file, kSection, kLastKey, category);
}

QString CardCategory(const QString &index, const QStringList &categories)
{
    return categories.contains(index) ? index : NoCategory();
}
