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
    return GlobalVar().dataDir() + PathSep + base + extension;
}

QString CategoryFile()
{
    // The list belongs to the base: it lies beside the card folder, which may
    // be on a folder shared by several workplaces.
    const QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return QFileInfo(CardFolder()).path() + PathSep + base + QStringLiteral(".cat");
}

QString LastCategoryFile()
{
    return ProgramFilePath(QStringLiteral(".ini"));
}

QStringList LoadCategories(const QString &file)
{
    QStringList list{NoCategory()};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return list;
    // A list saved by a text editor as UTF-8 (with the mark) reads as such.
    const QString text = Cp1251::decodeText(f.readAll());
    // Looking each name up in the list would take the square of the file's size.
    QSet<QString> seen(list.cbegin(), list.cend());
    for (const QStringView line : QStringView(text).tokenize(u'\n')) {
        QStringView name = line;
        if (name.endsWith(u'\r'))
            name.chop(1);
        // A lone CR also ends a line.
        for (const QStringView part : name.tokenize(u'\r')) {
            const QString s = part.toString();
            if (!s.isEmpty() && !seen.contains(s)) {
                seen.insert(s);
                list.append(s);
            }
        }
    }
    return list;
}

bool SaveCategories(const QStringList &categories, const QString &file)
{
    QStringList list{NoCategory()};
    for (const QString &c : categories)
        if (!c.isEmpty() && !list.contains(c))
            list.append(c);
    QString text;
    for (const QString &c : list)
        text += c + QStringLiteral("\r\n");
    return WriteFileAtomic(file, Cp1251::encode(text));
}

QString LoadLastCategory(const QStringList &categories, const QString &file)
{
    const QString last = IniReadText(file, kSection, kLastKey, QString());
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
