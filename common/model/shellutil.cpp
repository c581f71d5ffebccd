/*
 * Opens files and web addresses with the desktop and starts programs. Every kind of opening goes
 * through one replaceable opener; when no opener is set, QDesktopServices opens the URL.
 * OpenDocument sorts its argument into an address or a file, turns each failure into a numeric
 * code whose text ShellErrorText gives, and shows an error box whenever that text is not empty.
 * OpenWithDesktop and OpenWebAddress open without a box, and RunProgram either detaches the
 * program or waits for it.
 */
#include "shellutil.h"

#include "messages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

// A function-local static shared by all openers; it stays empty, meaning the desktop, until
// SetDocumentOpener sets it.
std::function<bool(const QUrl &)> &opener()
{
    static std::function<bool(const QUrl &)> f;
    return f;
}

// Web and mail addresses go to their application; everything else is a file.
bool isAddress(const QString &target)
{
    static const char *const schemes[] = {"http://", "https://", "mailto:", "ftp://"};
    for (const char *s : schemes)
        if (target.startsWith(QLatin1String(s), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

QString ShellErrorText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("The operating system is out of memory or resources.");
    case 2: return QStringLiteral("The specified file was not found.");
    case 3: return QStringLiteral("The specified path was not found.");
    case 5: return QStringLiteral("The operating system denied access to the specified file.");
    case 8: return QStringLiteral("There was not enough memory to complete the operation.");
    case 11: return QStringLiteral("The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).");
    case 26: return QStringLiteral("A sharing violation occurred.");
    case 27: return QStringLiteral("The filename association is incomplete or invalid.");
    case 28: return QStringLiteral("The DDE transaction could not be completed because the request timed out.");
    case 29: return QStringLiteral("The DDE transaction failed.");
    case 30:
        return QStringLiteral(
            "The DDE transaction could not be completed because other DDE transactions were being processed.");
    case 31: return QStringLiteral("There is no application associated with the given filename extension.");
    case 32: return QStringLiteral("The specified dynamic-link library was not found.");
    // ShellOpenOk and unknown codes give an empty text, for which OpenDocument shows no box.
    default: return QString();
    }
}

void SetDocumentOpener(std::function<bool(const QUrl &)> f)
{
    opener() = std::move(f);
}

bool OpenWithDesktop(const QString &path)
{
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    return opener() ? opener()(url) : QDesktopServices::openUrl(url);
}

bool OpenWebAddress(const QUrl &url)
{
    return opener() ? opener()(url) : QDesktopServices::openUrl(url);
}

int OpenDocument(QObject *, const QString &pathOrAddress)
{
    int code = ShellOpenOk;
    QUrl url;
    if (isAddress(pathOrAddress)) {
        // StrictMode makes a malformed address invalid, and it is reported as code 2.
        url = QUrl(pathOrAddress, QUrl::StrictMode);
        if (!url.isValid())
            code = 2;
    } else {
        const QFileInfo info(pathOrAddress);
        // A missing "/tmp/x.txt" in an existing /tmp gives 2, a missing "/nodir/x.txt" gives 3,
        // and an empty path always gives 3.
        if (pathOrAddress.isEmpty() || !info.exists())
            code = info.dir().exists() && !pathOrAddress.isEmpty() ? 2 : 3;
        else if (!info.isReadable())
            code = 5;
        else
            url = QUrl::fromLocalFile(info.absoluteFilePath());
    }
    if (code == ShellOpenOk) {
        // Any refusal by the opener becomes 31, whatever its cause.
        const bool opened = opener() ? opener()(url) : QDesktopServices::openUrl(url);
        if (!opened)
            code = 31;
    }
    const QString reason = ShellErrorText(code);
    // Every failure code set above (2, 3, 5, 31) has a text, so each failure shows a box.
    if (!reason.isEmpty())
        ShowError(QStringLiteral("Запуск"), pathOrAddress + u'\r' + reason);
    return code;
}

bool RunProgram(const QString &programPath, const QString &argumentText, bool, bool wait)
{
    if (programPath.isEmpty())
        return false;
    // splitCommand honours quotes: the text a "b c" gives two arguments, and no shell expands
    // them.
    const QStringList args = QProcess::splitCommand(argumentText);
    // Detached, the result only says whether the program started.
    if (!wait)
        return QProcess::startDetached(programPath, args);
    QProcess process;
    // The child's output goes to this process's own standard output and error.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(programPath, args);
    // Both waits have no timeout. Once the program has started, true is returned whatever its exit
    // status.
    if (!process.waitForStarted(-1))
        return false;
    process.waitForFinished(-1);
    return true;
}
