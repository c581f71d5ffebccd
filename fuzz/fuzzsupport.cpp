/*
 * Sets up the shared process for every harness: one Qt application built on static argc/argv, a
 * message sink that answers without showing anything, and a temporary scratch folder. The scratch
 * folder is made on the first call to scratchDir and deleted by a static object at normal exit.
 * writeFile and checkFailed abort instead of returning errors, so a broken setup ends the run like
 * a crash. splitFiles cuts one fuzz input into a fixed number of files.
 */
#include "fuzzsupport.h"

#include "common/model/messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

class SilentSink : public MessageSink
{
public:
    // The flags are tried from MB_Ok upward, doubling each step, so when several buttons are
    // offered, the one with the lowest flag wins.
    MsgButton show(MsgKind, const QString &, const QString &, MsgButtons buttons) override
    {
        // Confirmations take the first button offered, like the default sink.
        for (int b = MB_Ok; b <= MB_Ignore; b <<= 1)
            if (buttons & b)
                return static_cast<MsgButton>(b);
        // No flag in that range is set, so the answer is Ok.
        return MB_Ok;
    }
};

// The application keeps pointers to these for its whole life.
int g_argc = 1;
// The array is writable because argv entries are char* and the application keeps the pointer.
char g_name[] = "fuzz";
char *g_argv[] = {g_name, nullptr};

QTemporaryDir *scratchDir()
{
    // The local static is built once on the first call. If no temporary folder can be made, the
    // process aborts, because every file-reading harness depends on it.
    static QTemporaryDir *dir = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        auto *d = new QTemporaryDir(base + QStringLiteral("/suite-fuzz-XXXXXX"));
        if (!d->isValid())
            std::abort();
        return d;
    }();
    return dir;
}

// Removes the scratch folder when the fuzzer exits normally.
struct ScratchCleanup
{
    // QTemporaryDir removes its folder when destroyed, which is its default.
    ~ScratchCleanup() { delete scratchDir(); }
};

} // namespace

namespace Fuzz {

void init(bool gui)
{
    // The sink is static so that the pointer handed to SetMessageSink outlives init.
    static SilentSink sink;
    if (gui) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The platform variable is set before the application is built, so no display is needed.
        // The application is never deleted and lives as long as the process.
        new QGuiApplication(g_argc, g_argv);
    } else {
        new QCoreApplication(g_argc, g_argv);
    }
    SetMessageSink(&sink);
    static ScratchCleanup cleanup;
    // The folder is made now, so a failure aborts at start-up and not inside a harness.
    scratchDir();
}

QString scratch()
{
    return scratchDir()->path();
}

QString writeFile(const QString &name, QByteArrayView bytes)
{
    const QString path = scratch() + u'/' + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes.data(), bytes.size()) != bytes.size())
        std::abort();
    return path;
}

QList<QByteArray> splitFiles(QByteArrayView data, int count)
{
    QList<QByteArray> files;
    // With count 2 and input "a SEP b SEP c", one split gives "a" and the last file is "b SEP c".
    // With count 3 and "a SEP b", the result is "a", "b" and an empty file.
    while (files.size() < count - 1) {
        const qsizetype at = data.indexOf(FileSeparator);
        if (at < 0)
            break;
        files.append(data.first(at).toByteArray());
        data = data.sliced(at + FileSeparator.size());
    }
    files.append(data.toByteArray());
    while (files.size() < count)
        files.append(QByteArray());
    return files;
}

} // namespace Fuzz

void Fuzz::checkFailed(int line)
{
    // The line reported is the one where the FUZZ_CHECK was expanded in the harness.
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}
