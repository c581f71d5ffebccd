// A harness as an ordinary program: replays kept inputs through
// LLVMFuzzerTestOneInput without libFuzzer, so that every input a run once
// found interesting is checked by the normal test run.
//   fuzz_replay_<harness> PATH...
// Each PATH is a file or a folder (every file in it, in name order; a missing
// folder counts as empty). A failing input ends the program as it would end
// the fuzzer, after its path is printed.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
// Present only in sanitizer builds: called before a sanitizer report ends the program.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

// The input being run, written out from a signal handler: no allocation there.
char g_current[4096];

void printCurrent()
{
    if (!g_current[0])
        return;
    const char prefix[] = "\nreplay: failed on ";
    [[maybe_unused]] ssize_t n = ::write(2, prefix, sizeof prefix - 1);
    n = ::write(2, g_current, std::strlen(g_current));
    n = ::write(2, "\n", 1);
}

void onFatalSignal(int sig)
{
    printCurrent();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

QStringList inputsOf(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return {path};
    QStringList files;
    const QDir dir(path);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        files << dir.filePath(name);
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        std::signal(sig, onFatalSignal);
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(printCurrent);

    QElapsedTimer clock;
    clock.start();
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        for (const QString &path : inputsOf(QString::fromLocal8Bit(argv[i]))) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "replay: cannot read %s\n", qPrintable(path));
                return 1;
            }
            const QByteArray bytes = f.readAll();
            // A buffer of exactly the input's size, as the fuzzer passes it, so
            // a sanitizer build sees a read past its end.
            const auto size = size_t(bytes.size());
            std::unique_ptr<uint8_t[]> data(new uint8_t[size ? size : 1]);
            std::memcpy(data.get(), bytes.constData(), size);
            qstrncpy(g_current, QFile::encodeName(path).constData(), sizeof g_current);
            LLVMFuzzerTestOneInput(data.get(), size);
            ++count;
        }
    }
    g_current[0] = 0;
    if (count == 0) {
        std::fprintf(stderr, "replay: no inputs\n");
        return 1;
    }
    std::printf("replay: %d inputs in %lld ms\n", count, static_cast<long long>(clock.elapsed()));
    return 0;
}
