/*
 * Turns SIGTERM, SIGINT and SIGHUP into an exit of the Qt event loop through a socket pair. The
 * handler writes the signal number into one end, and a QSocketNotifier on the other end calls
 * QCoreApplication::exit. On other platforms both functions do nothing.
 */
#include "quitsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_signalled = 0;

// Only async-signal-safe calls here: the event loop does the rest.
extern "C" void onTerminationSignal(int sig)
{
    if (g_signalled) {
        // Resetting to SIG_DFL before raising makes the signal take its default action instead of
        // coming back here.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    g_signalled = 1;
    const char byte = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[0], &byte, 1);
}

} // namespace

void QuitOnTerminationSignals()
{
    // A second call, or a socketpair that fails, leaves the handlers as they were.
    if (g_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        char sig = 0;
        if (::read(g_pipe[1], &sig, 1) != 1)
            return;
        // Disabled after the first byte, so later bytes never call exit again.
        notifier->setEnabled(false);
        // The usual status of a process ended by that signal.
        QCoreApplication::exit(128 + sig);
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

bool TerminationSignalled()
{
    return g_signalled != 0;
}

#else

void QuitOnTerminationSignals()
{
}

bool TerminationSignalled()
{
    return false;
}

#endif
