#include "systemerror.h"

#include <QCoreApplication>
#include <QFileDevice>
#include <QHash>

#include <cerrno>
#include <cstring>

namespace {

struct Reason
{
    int errnum;
    const char16_t *text;
};

// The reasons a practitioner meets with files; one wording per reason.
const Reason kReasons[] = {
    {ENOENT, u"файл или папка не найдены"},
    {EACCES, u"доступ запрещён"},
    {EPERM, u"операция не разрешена"},
    {ENOSPC, u"на диске нет места"},
#ifdef EDQUOT
    {EDQUOT, u"превышена дисковая квота"},
#endif
    {EROFS, u"файловая система доступна только для чтения"},
    {EISDIR, u"это папка, а не файл"},
    {ENOTDIR, u"часть пути не является папкой"},
    {EEXIST, u"файл уже существует"},
    {EIO, u"ошибка ввода-вывода"},
    {ENAMETOOLONG, u"слишком длинное имя файла"},
};

// The system's wordings of the reasons (the C library's English ones, Qt's
// own, and Qt's translations of both when its catalogue is loaded) mapped to
// ours. Built per call: errors are rare and the catalogue may change.
QHash<QString, QString> knownWordings()
{
    QHash<QString, QString> t;
    const auto add = [&t](const QString &english, const QString &ours) {
        t.insert(english, ours);
        t.insert(QCoreApplication::translate("QIODevice", english.toUtf8().constData()), ours);
    };
    for (const Reason &r : kReasons)
        add(QString::fromLocal8Bit(std::strerror(r.errnum)), QString::fromUtf16(r.text));
    add(QStringLiteral("file to open is a directory"), SystemErrorText(EISDIR));
    return t;
}

} // namespace

QString SystemErrorText(int errnum)
{
    for (const Reason &r : kReasons) {
        if (r.errnum == errnum)
            return QString::fromUtf16(r.text);
    }
    return QString::fromLocal8Bit(std::strerror(errnum));
}

QString RussianSystemReason(const QString &reason)
{
    const QHash<QString, QString> table = knownWordings();
    const auto it = table.constFind(reason);
    if (it != table.constEnd())
        return *it;
    // Wordings like "Cannot open x: No such file or directory" keep their
    // beginning and get the reason translated.
    const qsizetype colon = reason.lastIndexOf(QStringLiteral(": "));
    if (colon > 0) {
        const auto tail = table.constFind(reason.mid(colon + 2));
        if (tail != table.constEnd())
            return reason.left(colon + 2) + *tail;
    }
    return reason;
}

QString FileErrorText(const QFileDevice &file)
{
    return RussianSystemReason(file.errorString());
}
