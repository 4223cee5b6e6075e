// The signals the terminal host answers. The handlers only count and wake the waiting loop
// through a pipe; the loop acts on what it takes from here.
#pragma once

namespace host {

struct PendingSignals {
  int interrupts = 0;       // SIGINT: each one is a Ctrl-Break
  int terminateSignal = 0;  // SIGTERM or SIGHUP (the first one that came), 0 for none
  bool resized = false;     // SIGWINCH
  bool suspend = false;     // SIGTSTP (Ctrl+Z): give the terminal back, then stop
};

// Installs the handlers (SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP) and ignores SIGPIPE, so that a
// printer command that goes away gives a write error instead of ending the program. Must run
// before curses starts, so that curses keeps its hands off these signals.
bool InstallSignalHandlers();
// The descriptor that becomes readable when a signal arrived (-1 before installing).
int SignalWakeDescriptor();
// What arrived since the last call; empties the wake-up pipe.
PendingSignals TakePendingSignals();
// Stops the process as job control does (returns at once when nobody could continue it,
// as in an orphaned process group), and catches SIGTSTP again after it continued.
void SuspendProcess();

}  // namespace host
