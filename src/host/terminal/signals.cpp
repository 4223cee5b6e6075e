#include "host/terminal/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>

namespace host {

namespace {

volatile std::sig_atomic_t interruptCount = 0;
volatile std::sig_atomic_t terminateSignal = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t suspendRequested = 0;
volatile std::sig_atomic_t anyArrived = 0;    // any of the above since the last take
volatile std::sig_atomic_t inputArrived = 1;  // SIGIO: the terminal has input (at first: maybe)
int wakePipe[2] = {-1, -1};
bool installed = false;

// The loop ends the program on all but the first three, with the terminal given back.
constexpr int kHandled[] = {SIGINT,    SIGWINCH, SIGTSTP,   SIGTERM, SIGHUP,  SIGQUIT,
                            SIGUSR1,   SIGUSR2,  SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU,
                            SIGXFSZ,   SIGSTKFLT, SIGPWR};
constexpr int kCrashes[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// What the crash handler writes and sets; filled outside any handler, read inside one.
struct CrashRestore {
  volatile std::sig_atomic_t armed = 0;
  int fd = -1;
  termios modes{};
  std::array<char, 512> bytes{};
  std::size_t length = 0;
};
CrashRestore crashRestore;
std::array<struct sigaction, 65> previousAction{};  // what ran before ours, by signal

void Wake() {
  if (wakePipe[1] < 0) return;
  char byte = 1;
  // A full pipe already wakes the loop; nothing to do about a failed write.
  [[maybe_unused]] ssize_t ignored = write(wakePipe[1], &byte, 1);
}

extern "C" void OnSignal(int signo) {
  int savedErrno = errno;
  switch (signo) {
    case SIGINT: interruptCount = interruptCount + 1; break;
    case SIGWINCH: resized = 1; break;
    case SIGTSTP: suspendRequested = 1; break;
    default:
      if (terminateSignal == 0) terminateSignal = signo;
      break;
  }
  anyArrived = 1;
  Wake();
  errno = savedErrno;
}

extern "C" void OnInput(int) { inputArrived = 1; }

// Only async-signal-safe calls: write, tcsetattr and tcflush.
extern "C" void OnCrash(int signo) {
  if (crashRestore.armed != 0) {
    crashRestore.armed = 0;
    [[maybe_unused]] ssize_t ignored = write(crashRestore.fd, crashRestore.bytes.data(), crashRestore.length);
    tcsetattr(crashRestore.fd, TCSANOW, &crashRestore.modes);
    tcflush(crashRestore.fd, TCIFLUSH);  // keys typed for the program are not the shell's
  }
  // The handler that was there before (the default, or a sanitizer's report) takes over: a
  // fault strikes again when this returns, a signal sent from outside is delivered then.
  sigaction(signo, &previousAction[static_cast<std::size_t>(signo)], nullptr);
  raise(signo);
}

void InstallCrashHandlers() {
  struct sigaction action {};
  action.sa_handler = OnCrash;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_NODEFER;
  for (int signo : kCrashes) sigaction(signo, &action, &previousAction[static_cast<std::size_t>(signo)]);
}

bool MakePipe() {
  if (pipe(wakePipe) != 0) return false;
  for (int fd : wakePipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  return true;
}

}  // namespace

bool InstallSignalHandlers() {
  if (installed) return true;
  if (!MakePipe()) return false;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signo : kHandled) sigaction(signo, &action, nullptr);
  action.sa_handler = OnInput;
  sigaction(SIGIO, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  InstallCrashHandlers();
  installed = true;
  return true;
}

void SetCrashRestore(int fd, const termios& modes, const std::string& bytes) {
  crashRestore.armed = 0;
  crashRestore.fd = fd;
  crashRestore.modes = modes;
  crashRestore.length = std::min(bytes.size(), crashRestore.bytes.size());
  std::copy_n(bytes.begin(), crashRestore.length, crashRestore.bytes.begin());
  crashRestore.armed = 1;
}

void ClearCrashRestore() { crashRestore.armed = 0; }

int SignalWakeDescriptor() { return wakePipe[0]; }

PendingSignals TakePendingSignals() {
  // Called before every printed line: nothing to take costs no system call.
  if (anyArrived == 0) return {};
  anyArrived = 0;
  if (wakePipe[0] >= 0) {
    char buffer[64];
    while (read(wakePipe[0], buffer, sizeof buffer) > 0) {
    }
  }
  // The handlers only ever raise these values; block the signals while taking them.
  sigset_t all, old;
  sigemptyset(&all);
  for (int signo : kHandled) sigaddset(&all, signo);
  sigprocmask(SIG_BLOCK, &all, &old);
  PendingSignals pending;
  pending.interrupts = interruptCount;
  pending.terminateSignal = terminateSignal;
  pending.resized = resized != 0;
  pending.suspend = suspendRequested != 0;
  interruptCount = 0;
  resized = 0;
  suspendRequested = 0;
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return pending;
}

bool WatchInput(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETOWN, getpid()) != 0 || fcntl(fd, F_SETFL, flags | O_ASYNC) != 0) {
    return false;
  }
  inputArrived = 1;  // what came before the watch began
  return true;
}

bool TakeInputArrived() {
  if (inputArrived == 0) return false;
  inputArrived = 0;
  return true;
}

void SuspendProcess() {
  struct sigaction stop {}, caught {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &caught);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &caught, nullptr);
}

}  // namespace host
