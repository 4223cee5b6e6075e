/*
 * Turns asynchronous signals into plain values that the main loop collects when it is ready. The
 * handler records each signal in shared variables and writes a byte to a pipe, whose read end the
 * loop can poll beside its input. TakePendingSignals drains that pipe and hands the values over.
 * Until InstallSignalHandlers has made the pipe, both ends are -1.
 */
#include "host/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace host {

namespace {

volatile std::sig_atomic_t interruptCount = 0;
volatile std::sig_atomic_t terminateSignal = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t suspendRequested = 0;
int wakePipe[2] = {-1, -1};
bool installed = false;

constexpr int kHandled[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP};

void Wake() {
  if (wakePipe[1] < 0) return;
  char byte = 1;
  // A full pipe already wakes the loop; nothing to do about a failed write.
  [[maybe_unused]] ssize_t ignored = write(wakePipe[1], &byte, 1);
}

extern "C" void OnSignal(int signo) {
  // The write in Wake may change errno under the interrupted code, which may be about to test it.
  int savedErrno = errno;
  switch (signo) {
    case SIGINT: interruptCount = interruptCount + 1; break;
    case SIGWINCH: resized = 1; break;
    case SIGTSTP: suspendRequested = 1; break;
    default:
      if (terminateSignal == 0) terminateSignal = signo;
      break;
  }
  Wake();
  errno = savedErrno;
}

bool MakePipe() {
  if (pipe(wakePipe) != 0) return false;
  for (int fd : wakePipe) {
    // Non-blocking at both ends: the handler must not hang on a full pipe, and the draining read
    // must end on an empty one.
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
  std::signal(SIGPIPE, SIG_IGN);
  installed = true;
  return true;
}

int SignalWakeDescriptor() { return wakePipe[0]; }

PendingSignals TakePendingSignals() {
  // Drained before the values are taken: a signal landing in between leaves its byte, costing at
  // most one spurious wake-up, never a lost one.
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
  // terminateSignal is not cleared, so every later call reports it again.
  interruptCount = 0;
  resized = 0;
  suspendRequested = 0;
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return pending;
}

void SuspendProcess() {
  struct sigaction stop {}, caught {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &caught);
  // With the default action in place this stops the process, and the handler returns only after it
  // continues.
  raise(SIGTSTP);
  sigaction(SIGTSTP, &caught, nullptr);
}

}  // namespace host
