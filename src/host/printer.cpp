#include "host/printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace host {

namespace {

constexpr std::uint64_t kIdleCloseMs = 2000;
constexpr int kFileWriteError = 101;
constexpr int kDeviceWriteError = 160;
constexpr std::uint8_t kStatusReady = 0x90;  // not busy, selected
constexpr std::uint8_t kStatusTimeOut = 0x01;
constexpr std::uint8_t kStatusIoError = 0x08;

enum class Kind { File, Device, Pipe };
enum class Driver { None, Parallel, Usb };

// How long closing waits for a print command to finish before leaving it to be reaped later.
constexpr int kReapPolls = 500;
constexpr long kReapPollNs = 10'000'000;

bool Reap(pid_t pid, bool wait) {
  for (int i = 0; i < (wait ? kReapPolls : 1); ++i) {
    pid_t done = waitpid(pid, nullptr, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) return true;
    if (wait) {
      timespec pause{0, kReapPollNs};
      nanosleep(&pause, nullptr);
    }
  }
  return false;
}

// SIGPIPE is held back while writing, so a command that has ended makes the write fail
// (EPIPE) instead of killing the program; the held-back signal is taken away again.
class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigemptyset(&pipeOnly_);
    sigaddset(&pipeOnly_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    sigprocmask(SIG_BLOCK, &pipeOnly_, &old_);
  }
  ~SigpipeGuard() {
    if (!wasPending_) {
      timespec zero{0, 0};
      while (sigtimedwait(&pipeOnly_, nullptr, &zero) == SIGPIPE) {
      }
    }
    sigprocmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;

 private:
  sigset_t pipeOnly_{};
  sigset_t old_{};
  bool wasPending_ = false;
};

constexpr int kBlockedPollMs = 50;

// Waits until the target takes bytes, calling whileBlocked before and during the wait.
void WaitWritable(int fd, const WhileBlocked& whileBlocked) {
  if (!whileBlocked) return;
  pollfd p{fd, POLLOUT, 0};
  while (poll(&p, 1, 0) == 0) {
    whileBlocked();
    if (poll(&p, 1, kBlockedPollMs) != 0) return;
  }
}

// Only a pipe can raise SIGPIPE, and a regular file never makes a write wait: a file is
// written without the guard's and the wait's extra system calls per line.
bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t count, bool isPipe, bool canBlock,
              const WhileBlocked& whileBlocked) {
  std::optional<SigpipeGuard> guard;
  if (isPipe) guard.emplace();
  while (count > 0) {
    if (canBlock) WaitWritable(fd, whileBlocked);
    ssize_t n = write(fd, bytes, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

class PrinterPort final : public pc::PrinterDevice {
 public:
  PrinterPort(std::string target, WhileBlocked whileBlocked) : whileBlocked_(std::move(whileBlocked)) {
    if (!target.empty() && target[0] == '|') {
      kind_ = Kind::Pipe;
      command_ = target.substr(1);
      return;
    }
    path_ = std::move(target);
    char resolved[PATH_MAX];
    std::string real = realpath(path_.c_str(), resolved) != nullptr ? resolved : path_;
    struct stat st {};
    bool isDevice = stat(path_.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode));
    kind_ = isDevice || real.rfind("/dev/", 0) == 0 ? Kind::Device : Kind::File;
    if (real.rfind("/dev/usb/lp", 0) == 0) {
      driver_ = Driver::Usb;
    } else if (real.rfind("/dev/lp", 0) == 0) {
      driver_ = Driver::Parallel;
    }
  }

  ~PrinterPort() override { Close(); }
  PrinterPort(const PrinterPort&) = delete;
  PrinterPort& operator=(const PrinterPort&) = delete;

  std::uint8_t Status() override {
    switch (kind_) {
      case Kind::Pipe: return kStatusReady;
      case Kind::File: return FileStatus();
      case Kind::Device: return DeviceStatus();
    }
    return kStatusTimeOut;
  }

  int Write(const std::uint8_t* bytes, std::size_t count) override {
    if (fd_ < 0 && !OpenTarget()) return ErrorCode();
    wroteSinceTick_ = true;
    if (!WriteAll(fd_, bytes, count, kind_ == Kind::Pipe, kind_ != Kind::File, whileBlocked_)) {
      CloseTarget(false);
      return ErrorCode();
    }
    return 0;
  }

  void Tick(std::uint64_t nowMs) override {
    ReapFinished();
    if (fd_ < 0) return;
    if (wroteSinceTick_) {
      wroteSinceTick_ = false;
      lastWriteMs_ = nowMs;
    } else if (nowMs >= lastWriteMs_ + kIdleCloseMs) {
      CloseTarget(true);
    }
  }

  void Close() override {
    CloseTarget(true);
    for (pid_t pid : lingering_) Reap(pid, true);
    lingering_.clear();
  }

 private:
  int ErrorCode() const { return kind_ == Kind::File ? kFileWriteError : kDeviceWriteError; }

  // A file target is ready when it can be opened for writing; a missing file counts when its
  // directory lets it be made. Nothing is created just to answer.
  std::uint8_t FileStatus() const {
    if (fd_ >= 0) return kStatusReady;
    int fd = open(path_.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      close(fd);
      return kStatusReady;
    }
    if (errno != ENOENT) return kStatusTimeOut;
    std::size_t slash = path_.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash);
    return access(dir.c_str(), W_OK | X_OK) == 0 ? kStatusReady : kStatusTimeOut;
  }

  std::uint8_t DeviceStatus() const {
    int fd = fd_;
    if (fd < 0) fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return kStatusTimeOut;
    std::uint8_t status = kStatusReady;
    if (driver_ != Driver::None) {
      // The USB printer driver answers LPGETSTATUS too, with the USB class's port status
      // byte (bit 3 no error, bit 4 selected, bit 5 paper empty) instead of the parallel
      // port's status register.
      int raw = 0;
      if (ioctl(fd, LPGETSTATUS, &raw) == 0) {
        auto byte = static_cast<std::uint8_t>(raw);
        status = driver_ == Driver::Usb ? UsbStatusToBios(byte) : ParallelStatusToBios(byte);
      } else if (errno != ENOTTY && errno != EINVAL) {
        status = kStatusIoError;
      }
    }
    if (fd != fd_) close(fd);
    return status;
  }

  bool OpenTarget() {
    switch (kind_) {
      case Kind::File:
        fd_ = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        break;
      case Kind::Device: fd_ = open(path_.c_str(), O_WRONLY | O_CLOEXEC); break;
      case Kind::Pipe: fd_ = StartCommand(); break;
    }
    return fd_ >= 0;
  }

  // Runs the command through the shell with the pipe as its standard input. Its output goes
  // to /dev/null so that a spooler's messages cannot garble the screen, and it gets a
  // process group of its own so that keys typed at the terminal do not signal it.
  int StartCommand() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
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
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    std::string shell = "sh";
    std::string flag = "-c";
    char* argv[] = {shell.data(), flag.data(), command_.data(), nullptr};
    pid_t pid = -1;
    int rc = posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(fds[0]);
    if (rc != 0) {
      close(fds[1]);
      return -1;
    }
    child_ = pid;
    return fds[1];
  }

  // Closes the target; a print command is waited for (a while) so that its job is done.
  void CloseTarget(bool waitForCommand) {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    wroteSinceTick_ = false;
    if (child_ > 0 && !Reap(child_, waitForCommand)) lingering_.push_back(child_);
    child_ = -1;
  }

  void ReapFinished() {
    std::erase_if(lingering_, [](pid_t pid) { return Reap(pid, false); });
  }

  Kind kind_ = Kind::File;
  Driver driver_ = Driver::None;
  std::string path_;
  std::string command_;
  int fd_ = -1;
  pid_t child_ = -1;
  std::vector<pid_t> lingering_;
  bool wroteSinceTick_ = false;
  std::uint64_t lastWriteMs_ = 0;
  WhileBlocked whileBlocked_;
};

}  // namespace

std::uint8_t ParallelStatusToBios(std::uint8_t status) {
  return static_cast<std::uint8_t>((status ^ 0x48) & 0xF8);
}

std::uint8_t UsbStatusToBios(std::uint8_t status) {
  return static_cast<std::uint8_t>(0x80 | (status & 0x30) | ((status & 0x08) == 0 ? 0x08 : 0));
}

std::unique_ptr<pc::PrinterDevice> MakePrinterPort(int port, std::string target,
                                                   WhileBlocked whileBlocked) {
  (void)port;
  return std::make_unique<PrinterPort>(std::move(target), std::move(whileBlocked));
}

std::string PrinterTargetFor(int port) {
  std::string name = "STIKR_LPT" + std::to_string(port);
  const char* chosen = std::getenv(name.c_str());
  if (chosen != nullptr && chosen[0] != '\0') return chosen;
  std::string usb = "/dev/usb/lp" + std::to_string(port - 1);
  if (access(usb.c_str(), F_OK) == 0) return usb;
  return "/dev/lp" + std::to_string(port - 1);
}

}  // namespace host
