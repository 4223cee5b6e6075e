// The signals the terminal host answers. The handlers only count and wake the waiting loop
// through a pipe; the loop acts on what it takes from here.
#pragma once

#include <termios.h>

#include <string>

namespace host {

struct PendingSignals {
  int interrupts = 0;       // SIGINT: each one is a Ctrl-Break
  int terminateSignal = 0;  // SIGTERM, SIGHUP or another that ends a program (the first one
                            // that came), 0 for none
  bool resized = false;     // SIGWINCH
  bool suspend = false;     // SIGTSTP (Ctrl+Z): give the terminal back, then stop
};

// Installs the handlers (SIGINT, SIGWINCH, SIGTSTP, and every signal whose default is to end
// the program) and ignores SIGPIPE, so that a printer command that goes away gives a write
// error instead of ending the program. Must run before curses starts, so that curses keeps
// its hands off these signals. The signals of a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT, SIGTRAP, SIGSYS) cannot wait for the loop: their handler puts the terminal back
// as SetCrashRestore says, then lets the signal take its course.
bool InstallSignalHandlers();
// What a crash does to the terminal on `fd`: writes `bytes` (the modes the program switched
// on, switched off) and sets `modes` back. Copied; safe to call again with new values.
void SetCrashRestore(int fd, const struct termios& modes, const std::string& bytes);
// Forgets it, once the terminal has been given back the ordinary way.
void ClearCrashRestore();
// The descriptor that becomes readable when a signal arrived (-1 before installing).
int SignalWakeDescriptor();
// What arrived since the last call; empties the wake-up pipe.
PendingSignals TakePendingSignals();
// Has the kernel signal (SIGIO) whenever input arrives on `fd`; false where it cannot.
bool WatchInput(int fd);
// Whether input may have arrived since the last call (always true until watched), so the
// checks made before every printed line need not ask the terminal each time.
bool TakeInputArrived();
// Stops the process as job control does (returns at once when nobody could continue it,
// as in an orphaned process group), and catches SIGTSTP again after it continued.
void SuspendProcess();

}  // namespace host
