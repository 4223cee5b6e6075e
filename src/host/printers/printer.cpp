#include "host/printers/printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "host/os/clock.h"
#include "host/printers/cups_target.h"
#include "host/printers/pipe_command.h"
#include "host/os/open_files.h"
#include "host/printers/status.h"
#include "host/printers/sheet_target.h"
#include "host/printers/socket_target.h"
#include "pc/codepage.h"
#include "pc/exitcodes.h"

namespace host {

namespace {

namespace status = printer_status;

constexpr std::uint64_t kIdleCloseMs = 2000;

constexpr unsigned kBlockedPollMs = 50;
// A driver without a poll of its own answers "writable" at once; it is asked again after this.
constexpr unsigned kRetryMs = 20;

// Refused: a target of only blanks, never opened.
enum class Kind { File, Device, Pipe, Refused };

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

bool OnlyBlanks(const std::string& target) {
  return target.find_first_not_of(" \t") == std::string::npos;
}

// Why a device could not be opened.
std::string DeviceOpenReason(int error) {
  switch (error) {
    case EBUSY:
    case EAGAIN: return "busy";
    case EACCES:
    case EPERM: return "no permission";
    case ENOENT:
    case ENXIO:
    case ENODEV: return "missing";
    default: return std::strerror(error);
  }
}

PrinterDriver DriverOf(const std::string& realPath) {
  if (realPath.rfind("/dev/usb/lp", 0) == 0) return PrinterDriver::Usb;
  if (realPath.rfind("/dev/lp", 0) == 0) return PrinterDriver::Parallel;
  return PrinterDriver::None;
}

// A port printing to a device, a file or a pipe, as its target names; it refuses blank targets.
class PrinterPort final : public PrinterTarget {
 public:
  PrinterPort(std::string target, WhileBlocked whileBlocked, FileWrite fileWrite)
      : fileWrite_(fileWrite), whileBlocked_(std::move(whileBlocked)) {
    if (OnlyBlanks(target)) {
      kind_ = Kind::Refused;
      return;
    }
    if (target[0] == '|') {
      kind_ = Kind::Pipe;
      commandText_ = target.substr(1);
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
    if (kind_ == Kind::Refused) return Answer(status::kTimeOut, "no target");
    if (kind_ == Kind::Pipe) return Answer(status::kReady);
    if (fd_ < 0) {
      int fd = open(path_.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0 && kind_ == Kind::File) return MissingFileStatus(errno);
      if (fd < 0) return Answer(DeviceStatusToBios({errno}), DeviceOpenReason(errno));
      if (!Adopt(fd)) return Answer(status::kTimeOut, "the label file itself");
    }
    std::uint8_t answer = kind_ == Kind::File ? status::kReady : DeviceStatusToBios(AskDriver());
    if (!pc::PrinterStatusReady(answer)) CloseTarget(false);
    return Answer(answer, status::StatusWords(answer));
  }

  int Write(const std::uint8_t* bytes, std::size_t count) override {
    if (kind_ == Kind::Refused) return pc::exitcode::kDeviceWriteFault;
    if (fd_ < 0 && !OpenTarget()) return ErrorCode();
    wroteSinceTick_ = true;
    int code = LockForTheRun();
    std::size_t left = count;
    if (code == 0) code = WriteAll(bytes, left);
    if (code != 0) untaken_ = left + Lost(code, kind_ == Kind::Pipe);
    if (code == pc::kPrinterStopped) {
      CancelJob();
    } else if (code != 0) {
      if (command_.Stopped()) command_.End();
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
    if (code != 0) untaken_ = Lost(code, false);
    if (code == pc::kPrinterStopped) {
      CloseTarget(false);
      return code;
    }
    if (!CloseDescriptor() && code == 0) code = ErrorCode();
    if (kind_ == Kind::Pipe) {
      // A command that went away failing is a failed job, not just a closed output.
      int verdict = command_.Verdict(whileBlocked_);
      if (code == 0 || (code == pc::kPrinterClosed && verdict != 0)) code = verdict;
    }
    return code;
  }

  bool WantsTicks() const override { return fd_ >= 0; }

  std::uint64_t Untaken() const override { return untaken_; }

  void Tick(std::uint64_t nowMs) override {
    command_.ReapEnded();
    if (fd_ < 0) return;
    if (wroteSinceTick_) {
      wroteSinceTick_ = false;
      lastWriteMs_ = nowMs;
    } else if (nowMs >= lastWriteMs_ + kIdleCloseMs) {
      CloseTarget(true);
    }
  }

  void Close() override {
    CloseTarget(false);
    command_.FinishAll();
  }

  // Commands that have their whole job are left to finish it on their own.
  void Cancel() override {
    CancelJob();
    command_.ForgetEarlier();
  }

 private:
  int ErrorCode() const { return kind_ == Kind::File ? pc::exitcode::kDiskWriteError : pc::exitcode::kDeviceWriteFault; }

  // A missing file counts as ready when its directory lets it be made; nothing is created
  // just to answer.
  std::uint8_t MissingFileStatus(int error) {
    if (error == EACCES || error == EPERM || error == EROFS) return Answer(status::kTimeOut, "read-only");
    if (error != ENOENT) return Answer(status::kTimeOut, std::strerror(error));
    std::size_t slash = path_.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash);
    if (access(dir.c_str(), W_OK | X_OK) == 0) return Answer(status::kReady);
    return Answer(status::kTimeOut, errno == ENOENT || errno == ENOTDIR ? "directory missing" : "directory read-only");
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
    jobBytes_ = 0;
    untaken_ = 0;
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
      SleepMilliseconds(kBlockedPollMs);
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
  // `count` is left at what was not written.
  int WriteAll(const std::uint8_t* bytes, std::size_t& count) {
    std::optional<SigpipeGuard> guard;
    if (!regular_) guard.emplace();
    int round = 0;
    while (count > 0) {
      ssize_t n = write(fd_, bytes, count);
      if (n > 0) {
        bytes += n;
        count -= static_cast<std::size_t>(n);
        jobBytes_ += static_cast<std::uint64_t>(n);
        round = 0;
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (int code = WaitForRoom(round++); code != 0) return code;
      } else if (n < 0 && errno == EPIPE) {
        return ReaderGone();
      } else {
        return ErrorCode();  // an error, or a target that takes nothing
      }
    }
    return 0;
  }

  // Of what was written, what a job that ended with `code` loses: a print command that is
  // being cancelled all of it, a reader gone what was left unread. A reader left to read on at its own pace
  // (a FIFO, a command given the end of its input) still gets everything.
  std::uint64_t Lost(int code, bool cancelling) const {
    if (code == pc::kPrinterStopped) return cancelling ? jobBytes_ : 0;
    return Unread();
  }

  // What a pipe or FIFO holds that its reader has not read yet.
  std::uint64_t Unread() const {
    int unread = 0;
    if (fd_ < 0 || !fifo_ || ioctl(fd_, FIONREAD, &unread) != 0) return 0;
    return static_cast<std::uint64_t>(unread);
  }

  // The reader went away before it took everything: a print command that failed is a
  // failed job (its verdict), any other reader a closed output.
  int ReaderGone() {
    if (kind_ != Kind::Pipe) return pc::kPrinterClosed;
    int verdict = command_.Verdict(whileBlocked_);
    return verdict != 0 ? verdict : pc::kPrinterClosed;
  }

  // The target takes no bytes for now: keep the screen and the keyboard alive meanwhile.
  int WaitForRoom(int round) {
    if (command_.Stopped()) return pc::exitcode::kDeviceWriteFault;
    if (whileBlocked_ && whileBlocked_()) return pc::kPrinterStopped;
    pollfd p{fd_, POLLOUT, 0};
    if (poll(&p, 1, static_cast<int>(kBlockedPollMs)) != 0 && round > 0) SleepMilliseconds(kRetryMs);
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
      if (poll(&p, 1, 0) > 0) return pc::kPrinterClosed;  // POLLERR: no reader left
      if (command_.Stopped()) return ErrorCode();
      if (whileBlocked_ && whileBlocked_()) return pc::kPrinterStopped;
      poll(&p, 1, pause);
      pause = std::min(pause * 2, static_cast<int>(kBlockedPollMs));
    }
  }

  // The print command, with the target's descriptor as its standard input.
  bool StartCommand() {
    int fd = command_.Start(commandText_);
    if (fd < 0) return false;
    fd_ = fd;
    regular_ = false;
    fifo_ = true;
    jobBytes_ = 0;
    untaken_ = 0;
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
    command_.Leave(waitForCommand);
  }

  // A job given up half-way: a print command is ended before it sees the end of its input,
  // so it cannot print the half it has; what a device or a file took stays there.
  void CancelJob() {
    command_.End();
    CloseTarget(false);
  }

  Kind kind_ = Kind::File;
  PrinterDriver driver_ = PrinterDriver::None;
  std::string path_;
  std::string commandText_;
  int fd_ = -1;
  bool regular_ = false;
  bool fifo_ = false;
  bool locked_ = false;
  PipeCommand command_;
  FileWrite fileWrite_;
  bool emptied_ = false;
  bool wroteSinceTick_ = false;
  std::uint64_t lastWriteMs_ = 0;
  std::uint64_t jobBytes_ = 0;  // written into the target since it was opened
  std::uint64_t untaken_ = 0;   // see Untaken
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
    case EAGAIN: return status::kBusy;
    case EIO: return status::kIoError;
    default: return status::kTimeOut;
  }
  if (probe.driver == PrinterDriver::None) return status::kReady;
  if (probe.statusError == ENOTTY || probe.statusError == EINVAL) return status::kReady;
  if (probe.statusError != 0) return status::kIoError;
  return probe.driver == PrinterDriver::Usb ? UsbStatusToBios(probe.driverStatus)
                                            : ParallelStatusToBios(probe.driverStatus);
}

std::unique_ptr<PrinterTarget> MakePrinterPort(int port, std::string target, WhileBlocked whileBlocked,
                                               FileWrite fileWrite) {
  if (IsSheetTarget(target)) {
    // The program draws the sheets in the code page's glyphs: a printer's table selection
    // (LPTn_TABLE=send) would only be bytes for the drawing to misread.
    pc::SetPrinterTableSent(port, false);
    return MakeSheetTarget(port, target);
  }
  if (IsCupsTarget(target)) return MakeCupsTarget(target, std::move(whileBlocked));
  if (IsSocketTarget(target)) return MakeSocketTarget(target, std::move(whileBlocked));
  return std::make_unique<PrinterPort>(std::move(target), std::move(whileBlocked), fileWrite);
}

}  // namespace host
