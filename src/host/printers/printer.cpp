#include "host/printers/printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <vector>

#include "host/os/clock.h"
#include "host/os/open_files.h"
#include "host/printers/cups_target.h"
#include "host/printers/sheet_target.h"
#include "host/printers/socket_target.h"
#include "pc/codepage.h"
#include "pc/exitcodes.h"

extern char** environ;

namespace host {

namespace {

constexpr std::uint64_t kIdleCloseMs = 2000;
constexpr int kFileWriteError = pc::exitcode::kDiskWriteError;
constexpr int kDeviceWriteError = pc::exitcode::kDeviceWriteFault;
constexpr std::uint8_t kStatusReady = pc::kPrinterReady;
constexpr std::uint8_t kStatusBusy = 0x10;    // selected, busy
constexpr std::uint8_t kStatusTimeOut = 0x01;
constexpr std::uint8_t kStatusIoError = 0x08;

// What a slow command has not read yet is a few labels at most, so a run that Esc ended is
// not held up long by bytes still on their way.
constexpr int kPipeBytes = 4096;
// How long the end of a job waits for the print command's verdict (and closing at exit for
// a command to finish) before leaving it to be reaped later.
constexpr std::uint64_t kCommandEndMs = 5000;
constexpr int kBlockedPollMs = 50;
// A driver without a poll of its own answers "writable" at once; it is asked again after this.
constexpr int kRetryMs = 20;

// Refused: a target of only blanks, never opened.
enum class Kind { File, Device, Pipe, Refused };

void PauseMs(int ms) { SleepMilliseconds(static_cast<unsigned>(ms)); }

// SIGPIPE is held back while writing, so a reader that has gone makes the write fail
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

// Past the file size limit (ulimit -f) a write to a file must fail (a disk write error),
// not kill the program with SIGXFSZ before the terminal is given back.
void IgnoreFileSizeSignal() {
  struct sigaction current {};
  if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
    std::signal(SIGXFSZ, SIG_IGN);
  }
}

enum class Wait { Ended, TimedOut, GivenUp };

// Waits up to limitMs for the command to end or stop; Ended with its wait status when it
// did. One that somebody else reaped counts as ended well: nothing is known against it.
Wait WaitForExit(pid_t pid, int& status, std::uint64_t limitMs, const WhileBlocked& whileBlocked) {
  const std::uint64_t start = MonotonicMilliseconds();
  int pause = 1;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG | WUNTRACED);
    if (done == pid) return Wait::Ended;
    if (done < 0 && errno != EINTR) {
      status = 0;
      return Wait::Ended;
    }
    if (MonotonicMilliseconds() - start >= limitMs) return Wait::TimedOut;
    if (whileBlocked && whileBlocked()) return Wait::GivenUp;
    PauseMs(pause);
    pause = std::min(pause * 2, kBlockedPollMs);
  }
}

bool Reaped(pid_t pid) {
  int status = 0;
  pid_t done = waitpid(pid, &status, WNOHANG);
  return done == pid || (done < 0 && errno != EINTR);
}

// Ends a print command and everything it started (its session's process group), stopped
// or not.
void EndCommand(pid_t pid) {
  kill(-pid, SIGTERM);
  kill(-pid, SIGCONT);
}

// A command stopped (reading the terminal, or stopped from outside) takes nothing more.
bool Stopped(pid_t pid) {
  if (pid <= 0) return false;
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WNOHANG | WNOWAIT) != 0) return false;
  return info.si_pid == pid && info.si_code == CLD_STOPPED;
}

bool OnlyBlanks(const std::string& target) {
  return target.find_first_not_of(" \t") == std::string::npos;
}

PrinterDriver DriverOf(const std::string& realPath) {
  if (realPath.rfind("/dev/usb/lp", 0) == 0) return PrinterDriver::Usb;
  if (realPath.rfind("/dev/lp", 0) == 0) return PrinterDriver::Parallel;
  return PrinterDriver::None;
}

class PrinterPort final : public pc::PrinterDevice {
 public:
  PrinterPort(std::string target, WhileBlocked whileBlocked, FileWrite fileWrite)
      : fileWrite_(fileWrite), whileBlocked_(std::move(whileBlocked)) {
    if (OnlyBlanks(target)) {
      kind_ = Kind::Refused;
      return;
    }
    if (target[0] == '|') {
      kind_ = Kind::Pipe;
      command_ = target.substr(1);
      return;
    }
    path_ = std::move(target);
    char resolved[PATH_MAX];
    std::string real = realpath(path_.c_str(), resolved) != nullptr ? resolved : path_;
    struct stat st {};
    bool special = stat(path_.c_str(), &st) == 0 &&
                   (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode));
    kind_ = special || real.rfind("/dev/", 0) == 0 ? Kind::Device : Kind::File;
    driver_ = DriverOf(real);
  }

  ~PrinterPort() override { Close(); }
  PrinterPort(const PrinterPort&) = delete;
  PrinterPort& operator=(const PrinterPort&) = delete;

  // A file or device that answers is kept open for the run that follows, so that nobody
  // takes it in between (a USB printer opens once) and a reading FIFO sees no end.
  std::uint8_t Status() override {
    if (kind_ == Kind::Refused) return kStatusTimeOut;
    if (kind_ == Kind::Pipe) return kStatusReady;
    if (fd_ < 0) {
      int fd = open(path_.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) return kind_ == Kind::File ? MissingFileStatus(errno) : DeviceStatusToBios({errno});
      if (!Adopt(fd)) return kStatusTimeOut;
    }
    std::uint8_t status = kind_ == Kind::File ? kStatusReady : DeviceStatusToBios(AskDriver());
    if (!pc::PrinterStatusReady(status)) CloseTarget(false);
    return status;
  }

  int Write(const std::uint8_t* bytes, std::size_t count) override {
    if (kind_ == Kind::Refused) return kDeviceWriteError;
    if (fd_ < 0 && !OpenTarget()) return ErrorCode();
    wroteSinceTick_ = true;
    int code = LockForTheRun();
    if (code == 0) code = WriteAll(bytes, count);
    if (code == pc::kPrinterStopped) {
      CancelJob();
    } else if (code != 0) {
      if (Stopped(child_)) EndCommand(child_);
      CloseTarget(false);
    }
    return code;
  }

  // The end of a job: a pipe or FIFO is read empty, the target closed, and a print command
  // gets the end of its input and is waited for; its exit status is its verdict. When the
  // program gives the wait up, what was sent is whole: the target is left to take it.
  int Flush() override {
    if (fd_ < 0) return 0;
    int code = fifo_ ? Drain() : 0;
    if (code == pc::kPrinterStopped) {
      CloseTarget(false);
      return 0;
    }
    if (!CloseDescriptor() && code == 0) code = ErrorCode();
    if (kind_ == Kind::Pipe) {
      int verdict = CommandVerdict();
      if (code == 0) code = verdict;
    }
    return code;
  }

  bool WantsTicks() const override { return fd_ >= 0; }

  void Tick(std::uint64_t nowMs) override {
    std::erase_if(lingering_, Reaped);
    if (fd_ < 0) return;
    if (wroteSinceTick_) {
      wroteSinceTick_ = false;
      lastWriteMs_ = nowMs;
    } else if (nowMs >= lastWriteMs_ + kIdleCloseMs) {
      CloseTarget(true);
    }
  }

  // The commands still finishing get 5 s in all, not each, then are left to finish alone.
  void Close() override {
    CloseTarget(false);
    const std::uint64_t end = MonotonicMilliseconds() + kCommandEndMs;
    for (pid_t pid : lingering_) {
      int status = 0;
      std::uint64_t now = MonotonicMilliseconds();
      if (WaitForExit(pid, status, now < end ? end - now : 0, {}) == Wait::Ended && WIFSTOPPED(status)) {
        EndCommand(pid);
      }
    }
    lingering_.clear();
  }

  // Commands that have their whole job are left to finish it on their own.
  void Cancel() override {
    CancelJob();
    lingering_.clear();
  }

 private:
  int ErrorCode() const { return kind_ == Kind::File ? kFileWriteError : kDeviceWriteError; }

  // A missing file counts as ready when its directory lets it be made; nothing is created
  // just to answer.
  std::uint8_t MissingFileStatus(int error) const {
    if (error != ENOENT) return kStatusTimeOut;
    std::size_t slash = path_.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash);
    return access(dir.c_str(), W_OK | X_OK) == 0 ? kStatusReady : kStatusTimeOut;
  }

  // The USB printer driver answers LPGETSTATUS too, with the USB class's port status byte
  // instead of the parallel port's status register.
  DeviceProbe AskDriver() const {
    DeviceProbe probe;
    probe.driver = driver_;
    if (driver_ == PrinterDriver::None) return probe;
    int raw = 0;
    if (ioctl(fd_, LPGETSTATUS, &raw) == 0) {
      probe.driverStatus = static_cast<std::uint8_t>(raw);
    } else {
      probe.statusError = errno;
    }
    return probe;
  }

  // False (and the descriptor closed) for the label file itself, whatever its name here.
  bool Adopt(int fd) {
    if (IsOpenForReading(fd)) {
      close(fd);
      return false;
    }
    fd_ = fd;
    struct stat st {};
    bool known = fstat(fd, &st) == 0;
    regular_ = known && S_ISREG(st.st_mode);
    fifo_ = known && S_ISFIFO(st.st_mode);
    locked_ = false;
    wroteSinceTick_ = true;  // the idle time counts from the next tick
    if (regular_) IgnoreFileSizeSignal();
    return true;
  }

  // Never blocks: a FIFO without a reader fails at once, a busy device answers later.
  bool OpenTarget() {
    if (kind_ == Kind::Pipe) return StartCommand();
    int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | (kind_ == Kind::File ? O_CREAT : 0);
    int fd = open(path_.c_str(), flags, 0666);
    return fd >= 0 && Adopt(fd);
  }

  // Two runs into one file follow one another: each holds the file from its first byte to
  // the end of its job. A file system without locks is printed on unlocked.
  int LockForTheRun() {
    if (!regular_ || locked_) return 0;
    for (;;) {
      if (flock(fd_, LOCK_EX | LOCK_NB) == 0) break;
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) break;
      if (whileBlocked_ && whileBlocked_()) return pc::kPrinterStopped;
      PauseMs(kBlockedPollMs);
    }
    locked_ = true;
    // Emptied once: a target opened again later in the same run keeps what it took.
    if (fileWrite_ == FileWrite::Anew && !emptied_) {
      if (ftruncate(fd_, 0) != 0) return ErrorCode();
      emptied_ = true;
    }
    return 0;
  }

  // A regular file is written without the guard's extra system calls per line; it never
  // makes a write wait.
  int WriteAll(const std::uint8_t* bytes, std::size_t count) {
    std::optional<SigpipeGuard> guard;
    if (!regular_) guard.emplace();
    int round = 0;
    while (count > 0) {
      ssize_t n = write(fd_, bytes, count);
      if (n > 0) {
        bytes += n;
        count -= static_cast<std::size_t>(n);
        round = 0;
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (int code = WaitForRoom(round++); code != 0) return code;
      } else {
        return ErrorCode();  // an error, or a target that takes nothing
      }
    }
    return 0;
  }

  // The target takes no bytes for now: keep the screen and the keyboard alive meanwhile.
  int WaitForRoom(int round) {
    if (Stopped(child_)) return kDeviceWriteError;
    if (whileBlocked_ && whileBlocked_()) return pc::kPrinterStopped;
    pollfd p{fd_, POLLOUT, 0};
    if (poll(&p, 1, kBlockedPollMs) != 0 && round > 0) PauseMs(kRetryMs);
    return 0;
  }

  // Waits until the reader has taken every byte written: 0, the error code when it went
  // away or stopped first, or kPrinterStopped when the program gave the wait up.
  int Drain() {
    int pause = 1;
    for (;;) {
      int unread = 0;
      if (ioctl(fd_, FIONREAD, &unread) != 0 || unread == 0) return 0;
      pollfd p{fd_, 0, 0};
      if (poll(&p, 1, 0) > 0 || Stopped(child_)) return ErrorCode();  // POLLERR: no reader left
      if (whileBlocked_ && whileBlocked_()) return pc::kPrinterStopped;
      poll(&p, 1, pause);
      pause = std::min(pause * 2, kBlockedPollMs);
    }
  }

  int CommandVerdict() {
    pid_t pid = child_;
    child_ = -1;
    if (pid <= 0) return 0;
    int status = 0;
    if (WaitForExit(pid, status, kCommandEndMs, whileBlocked_) != Wait::Ended) {
      // Still busy with bytes it has all read: it is left to finish.
      lingering_.push_back(pid);
      return 0;
    }
    if (WIFSTOPPED(status)) {
      EndCommand(pid);
      lingering_.push_back(pid);
      return kDeviceWriteError;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : kDeviceWriteError;
  }

  // Runs the command through the shell with the pipe as its standard input. Its output goes
  // to /dev/null so that a spooler's messages cannot garble the screen. It gets a session of
  // its own: it has no controlling terminal, so a password prompt fails instead of stopping
  // it, keys typed at the terminal do not signal it, and its process group can be ended.
  bool StartCommand() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    fcntl(fds[1], F_SETPIPE_SZ, kPipeBytes);
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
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
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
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
      return false;
    }
    child_ = pid;
    fd_ = fds[1];
    regular_ = false;
    fifo_ = true;
    return true;
  }

  bool CloseDescriptor() {
    int fd = fd_;
    fd_ = -1;
    wroteSinceTick_ = false;
    locked_ = false;
    return close(fd) == 0 || errno == EINTR;
  }

  // Closes the target without a verdict (idle, a failed write, the end of the program); a
  // print command is waited for (a while) so that its job is done.
  void CloseTarget(bool waitForCommand) {
    if (fd_ >= 0) CloseDescriptor();
    if (child_ <= 0) return;
    pid_t pid = child_;
    child_ = -1;
    int status = 0;
    if (!waitForCommand || WaitForExit(pid, status, kCommandEndMs, {}) != Wait::Ended) lingering_.push_back(pid);
  }

  // A job given up half-way: a print command is ended before it sees the end of its input,
  // so it cannot print the half it has; what a device or a file took stays there.
  void CancelJob() {
    if (child_ > 0) EndCommand(child_);
    CloseTarget(false);
  }

  Kind kind_ = Kind::File;
  PrinterDriver driver_ = PrinterDriver::None;
  std::string path_;
  std::string command_;
  int fd_ = -1;
  bool regular_ = false;
  bool fifo_ = false;
  bool locked_ = false;
  FileWrite fileWrite_;
  bool emptied_ = false;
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

// A printer held by another program (a USB printer opens only once) is busy; one that is
// not there or may not be opened does not answer (time-out); a driver without a status of
// its own (a plain character device, a FIFO) is ready once it opens.
std::uint8_t DeviceStatusToBios(const DeviceProbe& probe) {
  switch (probe.openError) {
    case 0: break;
    case EBUSY:
    case EAGAIN: return kStatusBusy;
    case EIO: return kStatusIoError;
    default: return kStatusTimeOut;
  }
  if (probe.driver == PrinterDriver::None) return kStatusReady;
  if (probe.statusError == ENOTTY || probe.statusError == EINVAL) return kStatusReady;
  if (probe.statusError != 0) return kStatusIoError;
  return probe.driver == PrinterDriver::Usb ? UsbStatusToBios(probe.driverStatus)
                                            : ParallelStatusToBios(probe.driverStatus);
}

std::unique_ptr<pc::PrinterDevice> MakePrinterPort(int port, std::string target,
                                                   WhileBlocked whileBlocked, FileWrite fileWrite) {
  if (IsSheetTarget(target)) {
    // The program draws the sheets in the code page's glyphs: a printer's table selection
    // (LPTn_TABLE=send) would only be bytes for the drawing to misread.
    pc::SetPrinterTableSent(port, false);
    return MakeSheetTarget(port, target);
  }
  if (IsCupsTarget(target)) return MakeCupsTarget(target);
  if (IsSocketTarget(target)) return MakeSocketTarget(target, std::move(whileBlocked));
  return std::make_unique<PrinterPort>(std::move(target), std::move(whileBlocked), fileWrite);
}

}  // namespace host
