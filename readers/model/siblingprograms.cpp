/*
 * Keeps a fixed table of launcher rows, each pairing a caption with a program file name, and turns
 * a row number into the caption, a path in a given folder, or a detached process. Every function
 * checks the row against Count first, so a row outside 0 to Count-1 gives an empty string or
 * false. start builds on programPath, which builds on programName.
 */
#include "siblingprograms.h"

#include <QFileInfo>
#include <QProcess>

namespace SiblingPrograms {

namespace {
struct Row
{
    const char16_t *caption;
    const char *program;
};
// The array is sized by Count, so a row added here also means raising Count in the header, or the
// code stops compiling.
constexpr Row Rows[Count] = {
    {u"Вестер - Кожные заболевания", "vester"},
    {u"Пелмаровский - Терапевтический справочник", "pelmar"},
    {u"Ивренко - Стандарты диагностики", "ivrenko"},
};
} // namespace

QString caption(int row)
{
    return row >= 0 && row < Count ? QString::fromUtf16(Rows[row].caption) : QString();
}

QString programName(int row)
{
    return row >= 0 && row < Count ? QString::fromLatin1(Rows[row].program) : QString();
}

QString programPath(const QString &folder, int row)
{
    if (row < 0 || row >= Count)
        return {};
    return folder + u'/' + programName(row);
}

bool start(const QString &folder, int row)
{
    const QString path = programPath(folder, row);
    if (path.isEmpty())
        return false;
    const QFileInfo fi(path);
    if (!fi.isFile() || !fi.isExecutable())
        return false;
    return QProcess::startDetached(path, {});
}

} // namespace SiblingPrograms
