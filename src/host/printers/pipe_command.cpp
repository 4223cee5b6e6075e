#include "host/printers/pipe_command.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "host/os/clock.h"
#include "pc/exitcodes.h"

extern char** environ;

namespace host {

namespace {

// What a slow command has not read yet is a few labels at most, so a run that Esc ended is
// not held up long by bytes still on their way.
constexpr int kPipeBytes = 4096;
// How long the end of a job waits for the print command's verdict (and closing at exit for
// a command to finish) before leaving it to be reaped later.
constexpr std::uint64_t kCommandEndMs = 5000;
constexpr unsigned kLongestPauseMs = 50;

enum class Wait { Ended, TimedOut, GivenUp };

// Waits up to limitMs for the command to end or stop; Ended with its wait status when it
// did. One that somebody else reaped counts as ended well: nothing is known against it.
Wait WaitForExit(pid_t pid, int& status, std::uint64_t limitMs, const WhileBlocked& whileBlocked) {
  const std::uint64_t start = MonotonicMilliseconds();
  unsigned pause = 1;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG | WUNTRACED);
    if (done == pid) return Wait::Ended;
    if (done < 0 && errno != EINTR) {
      status = 0;
      return Wait::Ended;
    }
    if (MonotonicMilliseconds() - start >= limitMs) return Wait::TimedOut;
    if (whileBlocked && whileBlocked()) return Wait::GivenUp;
    SleepMilliseconds(pause);
    pause = std::min(pause * 2, kLongestPauseMs);
  }
}

bool Reaped(pid_t pid) {
  int status = 0;
  pid_t done = waitpid(pid, &status, WNOHANG);
  return done == pid || (done < 0 && errno != EINTR);
}

// Ends a print command and everything it started (its session's process group), stopped
// or not.
void EndGroup(pid_t pid) {
  kill(-pid, SIGTERM);
  kill(-pid, SIGCONT);
}

// posix_spawn of /bin/sh -c command with `input` as its standard input; -1 when it fails.
pid_t Spawn(const std::string& command, int input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigset_t none;
  sigfillset(&defaults);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
  std::string shell = "sh";
  std::string flag = "-c";
  std::string text = command;
  char* argv[] = {shell.data(), flag.data(), text.data(), nullptr};
  pid_t pid = -1;
  int rc = posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return rc == 0 ? pid : -1;
}

}  // namespace

int PipeCommand::Start(const std::string& command) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  fcntl(fds[1], F_SETPIPE_SZ, kPipeBytes);
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  pid_t pid = Spawn(command, fds[0]);
  close(fds[0]);
  if (pid < 0) {
    close(fds[1]);
    return -1;
  }
  pid_ = pid;
  return fds[1];
}

bool PipeCommand::Stopped() const {
  if (pid_ <= 0) return false;
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid_), &info, WSTOPPED | WNOHANG | WNOWAIT) != 0) return false;
  return info.si_pid == pid_ && info.si_code == CLD_STOPPED;
}

void PipeCommand::End() {
  if (pid_ > 0) EndGroup(pid_);
}

int PipeCommand::Verdict(const WhileBlocked& whileBlocked) {
  pid_t pid = pid_;
  pid_ = -1;
  if (pid <= 0) return 0;
  int status = 0;
  if (WaitForExit(pid, status, kCommandEndMs, whileBlocked) != Wait::Ended) {
    // Still busy with bytes it has all read: it is left to finish.
    earlier_.push_back(pid);
    return 0;
  }
  if (WIFSTOPPED(status)) {
    EndGroup(pid);
    earlier_.push_back(pid);
    return pc::exitcode::kDeviceWriteFault;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : pc::exitcode::kDeviceWriteFault;
}

void PipeCommand::Leave(bool waitFor) {
  if (pid_ <= 0) return;
  pid_t pid = pid_;
  pid_ = -1;
  int status = 0;
  if (!waitFor || WaitForExit(pid, status, kCommandEndMs, {}) != Wait::Ended) earlier_.push_back(pid);
}

void PipeCommand::ReapEnded() { std::erase_if(earlier_, Reaped); }

// The commands still finishing get 5 s in all, not each, then are left to finish alone.
void PipeCommand::FinishAll() {
  const std::uint64_t end = MonotonicMilliseconds() + kCommandEndMs;
  for (pid_t pid : earlier_) {
    int status = 0;
    std::uint64_t now = MonotonicMilliseconds();
    if (WaitForExit(pid, status, now < end ? end - now : 0, {}) == Wait::Ended && WIFSTOPPED(status)) {
      EndGroup(pid);
    }
  }
  earlier_.clear();
}

}  // namespace host
