#pragma once

// Ends the running event loops (as closing the last window does) on SIGTERM,
// SIGINT and SIGHUP, so that what a program lets go of on the way out (card
// locks, the single-instance lock) is let go of when the session ends or the
// process is told to stop. A second such signal ends the process at once.
// Call once, just before the main event loop: a signal before that ends the
// process as it always did.
void QuitOnTerminationSignals();

// Whether such a signal has come: long work on the way out (the exit backup)
// stops at once instead of holding the process.
bool TerminationSignalled();
