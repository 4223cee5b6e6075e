// The printer ports over real targets: files, devices (/dev/full, a pseudo-terminal), a FIFO,
// a pipe to a command; and what each does when the target is busy, slow, full or gone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host/printers/port_targets.h"
#include "host/printers/printer.h"
#include "printer_fixture.h"

namespace {

using printertest::Exists;
using printertest::FifoReader;
using printertest::Slurp;
using printertest::TempDir;


std::vector<std::uint8_t> AllBytes() {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
  return bytes;
}

std::string AsString(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST(PrinterStatusMapping, ParallelPortRegister) {
  struct Case {
    std::uint8_t reg;
    std::uint8_t bios;
  } cases[] = {
      {0xD8, 0x90},  // idle, selected, no error, no ack: ready
      {0xDF, 0x90},  // the low bits are not status bits
      {0x98, 0xD0},  // acknowledge pulse: bit 6 set, still ready under mask B9h
      {0x58, 0x10},  // busy
      {0xF8, 0xB0},  // paper out
      {0xC8, 0x80},  // off-line: select clear
      {0xD0, 0x98},  // error line active
      {0x00, 0x48},
      {0xFF, 0xB0},
  };
  for (const Case& c : cases) EXPECT_EQ(host::ParallelStatusToBios(c.reg), c.bios) << int(c.reg);
}

TEST(PrinterStatusMapping, UsbPortStatus) {
  struct Case {
    std::uint8_t port;
    std::uint8_t bios;
  } cases[] = {
      {0x18, 0x90},  // selected, no error: ready
      {0x10, 0x98},  // error
      {0x38, 0xB0},  // paper empty
      {0x08, 0x80},  // not selected
      {0x00, 0x88},
      {0xFF, 0xB0},  // bits outside 08h, 10h and 20h do not count
      {0xC7, 0x88},
  };
  for (const Case& c : cases) EXPECT_EQ(host::UsbStatusToBios(c.port), c.bios) << int(c.port);
}

TEST(PrinterStatusMapping, WhatOpeningAndAskingADeviceGave) {
  using host::PrinterDriver;
  // Not busy, no acknowledge pulse, on-line, no error (the lines that are active low read 1).
  constexpr std::uint8_t kIdle = LP_PBUSY | LP_PACK | LP_PSELECD | LP_PERRORP;
  struct Case {
    const char* what;
    host::DeviceProbe probe;
    std::uint8_t bios;
  } cases[] = {
      {"held by another program", {EBUSY, PrinterDriver::Usb, 0, 0}, 0x10},
      {"driver asks to come back later", {EAGAIN, PrinterDriver::Parallel, 0, 0}, 0x10},
      {"no such device", {ENOENT, PrinterDriver::Usb, 0, 0}, 0x01},
      {"device file without a device", {ENXIO, PrinterDriver::Parallel, 0, 0}, 0x01},
      {"unplugged", {ENODEV, PrinterDriver::Usb, 0, 0}, 0x01},
      {"not allowed", {EACCES, PrinterDriver::None, 0, 0}, 0x01},
      {"failing hardware", {EIO, PrinterDriver::Parallel, 0, 0}, 0x08},
      {"plain character device", {0, PrinterDriver::None, 0, 0}, 0x90},
      {"parallel port idle", {0, PrinterDriver::Parallel, 0, kIdle}, 0x90},
      {"parallel port busy", {0, PrinterDriver::Parallel, 0, kIdle & ~LP_PBUSY}, 0x10},
      {"parallel port out of paper", {0, PrinterDriver::Parallel, 0, kIdle | LP_POUTPA}, 0xB0},
      {"parallel port off-line", {0, PrinterDriver::Parallel, 0, kIdle & ~LP_PSELECD}, 0x80},
      {"parallel port error line", {0, PrinterDriver::Parallel, 0, kIdle & ~LP_PERRORP}, 0x98},
      {"parallel port acknowledging", {0, PrinterDriver::Parallel, 0, kIdle & ~LP_PACK}, 0xD0},
      {"USB printer ready", {0, PrinterDriver::Usb, 0, 0x18}, 0x90},
      {"USB printer paper empty", {0, PrinterDriver::Usb, 0, 0x38}, 0xB0},
      {"driver without the status call", {0, PrinterDriver::Usb, ENOTTY, 0}, 0x90},
      {"status call failing", {0, PrinterDriver::Usb, EIO, 0x18}, 0x08},
      {"device gone after opening", {0, PrinterDriver::Usb, ENODEV, 0x18}, 0x08},
  };
  for (const Case& c : cases) EXPECT_EQ(host::DeviceStatusToBios(c.probe), c.bios) << c.what;
}

TEST(PrinterPort, FileReceivesExactBytesAppendedAtOnce) {
  TempDir dir;
  std::string out = dir / "lpt1.prn";
  std::ofstream(out) << "before:";
  auto port = host::MakePrinterPort(1, out);
  std::vector<std::uint8_t> bytes = AllBytes();
  ASSERT_EQ(port->Write(bytes.data(), bytes.size()), 0);
  EXPECT_EQ(Slurp(out), "before:" + AsString(bytes));  // no buffering in between
  ASSERT_EQ(port->Write(bytes.data(), 3), 0);
  EXPECT_EQ(Slurp(out), "before:" + AsString(bytes) + std::string("\0\1\2", 3));
  port->Close();
  ASSERT_EQ(port->Write(bytes.data() + 250, 6), 0);  // opened again, still appending
  port->Close();
  EXPECT_EQ(Slurp(out).size(), 7u + 256 + 3 + 6);
}

TEST(PrinterPort, StatusOfTargets) {
  TempDir dir;
  std::ofstream(dir / "existing") << "";
  std::filesystem::create_directory(dir / "a-directory");
  ASSERT_EQ(mkfifo((dir / "fifo-nobody-reads").c_str(), 0600), 0);
  struct Case {
    std::string target;
    std::uint8_t status;
  } cases[] = {
      {dir / "existing", 0x90},
      {dir / "new-file", 0x90},
      {dir / "no-such-dir/file", 0x01},
      {dir / "a-directory", 0x01},
      {dir / "fifo-nobody-reads", 0x01},
      {"/dev/stikr-no-such-printer", 0x01},
      {"/dev/usb/lp7", 0x01},
      {"/dev/null", 0x90},
      {"|cat > /dev/null", 0x90},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::MakePrinterPort(1, c.target)->Status(), c.status) << c.target;
  }
  EXPECT_FALSE(Exists(dir / "new-file"));  // asking creates nothing
}

TEST(PrinterPort, PipeToCommandEndsItsJobAfterTwoIdleSeconds) {
  TempDir dir;
  std::string out = dir / "job";
  std::string done = dir / "done";
  auto port = host::MakePrinterPort(2, "|cat >> '" + out + "'; echo end >> '" + done + "'");
  std::vector<std::uint8_t> bytes = AllBytes();
  ASSERT_EQ(port->Write(bytes.data(), bytes.size()), 0);
  port->Tick(10'000);  // the first tick after a write marks its time
  ASSERT_EQ(port->Write(bytes.data(), 10), 0);
  port->Tick(11'000);
  port->Tick(12'999);
  EXPECT_FALSE(Exists(done));  // still one open job
  port->Tick(13'000);
  ASSERT_TRUE(Exists(done));
  EXPECT_EQ(Slurp(out), AsString(bytes) + AsString(bytes).substr(0, 10));
  EXPECT_EQ(Slurp(done), "end\n");

  ASSERT_EQ(port->Write(bytes.data(), 1), 0);  // a new print run starts a new job
  port->Close();
  EXPECT_EQ(Slurp(done), "end\nend\n");
  EXPECT_EQ(Slurp(out).size(), 256u + 10 + 1);
}

TEST(PrinterPort, IdleCloseFreesADevice) {
  TempDir dir;
  std::string out = dir / "file";
  auto port = host::MakePrinterPort(1, out);
  std::uint8_t byte = 'x';
  ASSERT_EQ(port->Write(&byte, 1), 0);
  port->Tick(5'000);
  port->Tick(7'000);
  // Closed: the target may go away in between and is made again at the next write.
  std::filesystem::remove(out);
  ASSERT_EQ(port->Write(&byte, 1), 0);
  EXPECT_EQ(Slurp(out), "x");
}

TEST(PrinterPort, FailedWritesReportTheRunTimeError) {
  TempDir dir;
  std::uint8_t bytes[64] = {};
  EXPECT_EQ(host::MakePrinterPort(1, "/dev/full")->Write(bytes, sizeof bytes), 160);
  EXPECT_EQ(host::MakePrinterPort(1, dir / "no-such-dir/file")->Write(bytes, sizeof bytes), 101);
  auto missing = host::MakePrinterPort(1, "/dev/stikr-no-such-printer");
  EXPECT_EQ(missing->Write(bytes, sizeof bytes), 160);
}

TEST(PrinterPort, CommandThatEndedFailsTheWriteWithoutKillingTheProgram) {
  auto port = host::MakePrinterPort(3, "|exit 0");
  std::vector<std::uint8_t> bytes(1 << 20, 'x');  // more than a pipe holds
  EXPECT_EQ(port->Write(bytes.data(), bytes.size()), 160);
  // The next write starts the command again, and fails the same way.
  EXPECT_EQ(port->Write(bytes.data(), bytes.size()), 160);
}

TEST(PrinterTarget, EnvironmentVariableNamesTheTarget) {
  const char* old = std::getenv("STIKR_LPT2");
  std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("STIKR_LPT2", "|lp -d labels -o raw", 1);
  EXPECT_EQ(host::PrinterTargetFor(2), "|lp -d labels -o raw");
  EXPECT_EQ(host::PortTargetFor(2).source, host::SettingSource::Environment);
  setenv("STIKR_LPT2", "", 1);  // empty counts as unset
  std::string fallback = host::PrinterTargetFor(2);
  EXPECT_TRUE(fallback == "/dev/usb/lp1" || fallback == "/dev/lp1") << fallback;
  EXPECT_EQ(host::PortTargetFor(2).source, host::SettingSource::Default);
  if (saved) {
    setenv("STIKR_LPT2", saved->c_str(), 1);
  } else {
    unsetenv("STIKR_LPT2");
  }
}

// ---- The end of a job: every byte reached the target, or the run-time error.

struct JobCase {
  const char* what;
  std::string command;  // after "|"; OUT stands for the job's output file
  std::size_t bytes;
  int code;             // of the write, or else of the end of the job
  bool arrives;         // OUT holds every byte right after the end of the job
};

std::string WithOut(std::string command, const std::string& out) {
  for (std::size_t at = command.find("OUT"); at != std::string::npos; at = command.find("OUT", at)) {
    command.replace(at, 3, "'" + out + "'");
    at += out.size() + 2;
  }
  return command;
}

void PrintTo(const JobCase& c, std::ostream* os) { *os << c.what; }

class PrinterJobEnd : public ::testing::TestWithParam<JobCase> {};

TEST_P(PrinterJobEnd, CommandVerdict) {
  const JobCase& c = GetParam();
  TempDir dir;
  std::string out = dir / "out.prn";
  auto port = host::MakePrinterPort(1, "|" + WithOut(c.command, out));
  std::string bytes;
  for (std::size_t i = 0; i < c.bytes; ++i) bytes += static_cast<char>('A' + i % 26);
  int code = port->Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (code == 0) code = port->Flush();
  EXPECT_EQ(code, c.code);
  if (c.arrives) {
    EXPECT_EQ(Slurp(out), bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, PrinterJobEnd,
    ::testing::Values(
        JobCase{"Delivered", "cat > OUT", 3000, 0, true},
        // The output appears only when the command has its whole input: the job ended.
        JobCase{"JobEndsWithTheRun", "cat > OUT.part && mv OUT.part OUT", 3000, 0, true},
        JobCase{"ExitsAtOnce", "true", 300, 160, false},
        JobCase{"ExitsAtOnceWithAFailure", "exit 3", 300, 160, false},
        JobCase{"ReadsEverythingThenFails", "cat > /dev/null; exit 3", 3000, 160, false},
        JobCase{"ReadsTenBytesThenEnds", "head -c 10 > /dev/null", 3000, 160, false},
        JobCase{"KilledBySignal", "cat > /dev/null; kill -9 $$", 300, 160, false},
        JobCase{"NoSuchCommand", "stikr-no-such-spooler-command", 300, 160, false},
        JobCase{"MoreThanThePipeHoldsToACommandThatEnded", "true", 1 << 20, 160, false}),
    [](const ::testing::TestParamInfo<JobCase>& info) { return std::string(info.param.what); });

TEST(PrinterPort, EndOfJobWithNothingWrittenStartsNoCommandAndEachJobIsOneRun) {
  TempDir dir;
  std::string runs = dir / "runs";
  auto port = host::MakePrinterPort(1, "|cat > /dev/null; echo run >> '" + runs + "'");
  EXPECT_EQ(port->Flush(), 0);
  EXPECT_FALSE(Exists(runs));
  std::uint8_t byte = 'x';
  for (int job = 1; job <= 3; ++job) {
    ASSERT_EQ(port->Write(&byte, 1), 0);
    ASSERT_EQ(port->Write(&byte, 1), 0);
    ASSERT_EQ(port->Flush(), 0);
    EXPECT_EQ(Slurp(runs).size(), 4u * static_cast<std::size_t>(job)) << "one command run per job";
  }
}

TEST(PrinterPort, SlowCommandHoldsTheWriteWhileTheHostStaysAwake) {
  TempDir dir;
  std::string out = dir / "slow.prn";
  int blocked = 0;
  auto port = host::MakePrinterPort(1, "|sleep 0.3; cat > '" + out + "'", [&] {
    ++blocked;
    return false;
  });
  std::string bytes;
  for (int i = 0; i < 64 * 1024; ++i) bytes += static_cast<char>(i * 7);
  ASSERT_EQ(port->Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
  EXPECT_GE(blocked, 2) << "the host is called while the command does not read";
  ASSERT_EQ(port->Flush(), 0);
  EXPECT_EQ(Slurp(out), bytes);
}

// ---- A FIFO: the reader is the test itself, reading while the port waits.

struct FifoCase {
  const char* what;
  std::size_t readLimit;  // what the reader takes before it goes away (SIZE_MAX: all)
  int code;
};

void PrintTo(const FifoCase& c, std::ostream* os) { *os << c.what; }

class PrinterFifo : public ::testing::TestWithParam<FifoCase> {};

TEST_P(PrinterFifo, ReaderTakesOrLeaves) {
  const FifoCase& c = GetParam();
  TempDir dir;
  std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  FifoReader reader(fifo);
  auto port = host::MakePrinterPort(1, fifo, [&] {
    reader.Take(c.readLimit, true);
    return false;
  });
  ASSERT_EQ(port->Status(), 0x90);
  if (c.readLimit == 0) reader.Stop();  // gone between the status and the first byte
  std::string bytes(20'000, 'f');
  int code = port->Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (code == 0) code = port->Flush();
  EXPECT_EQ(code, c.code);  // and never a death by SIGPIPE
  if (c.code == 0) {
    EXPECT_EQ(reader.got, bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Readers, PrinterFifo,
    ::testing::Values(FifoCase{"ReadsEverything", SIZE_MAX, 0},
                      FifoCase{"GoneBeforeTheFirstByte", 0, 160},
                      FifoCase{"GoneAfterTenBytes", 10, 160},
                      FifoCase{"GoneAfterMostOfIt", 19'990, 160}),
    [](const ::testing::TestParamInfo<FifoCase>& info) { return std::string(info.param.what); });

TEST(PrinterPort, FifoWithoutReaderFailsAtOnceInsteadOfWaiting) {
  TempDir dir;
  std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto port = host::MakePrinterPort(1, fifo);
  std::uint8_t byte = 'x';
  EXPECT_EQ(port->Write(&byte, 1), 160);
}

// ---- A pseudo-terminal as a printer device: a real character device that can be slow (its
// other end is read only while the port waits) or held exclusively (busy).

class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    path_ = ptsname(master_);
    slave_ = open(path_.c_str(), O_RDWR | O_NOCTTY);
    termios modes{};
    if (slave_ < 0 || tcgetattr(slave_, &modes) != 0) return;
    cfmakeraw(&modes);  // bytes pass unchanged
    tcsetattr(slave_, TCSANOW, &modes);
  }
  ~Pty() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  bool ok() const { return slave_ >= 0; }
  const std::string& path() const { return path_; }
  int slave() const { return slave_; }
  // Reads what the device received, waiting up to waitMs for the first byte.
  void Read(int waitMs) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0) return;
    char buffer[4096];
    for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
  }
  std::string got;

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

TEST(PrinterPort, SlowCharacterDeviceGetsEveryByteInOrder) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  int blocked = 0;
  auto port = host::MakePrinterPort(1, pty.path(), [&] {
    ++blocked;
    pty.Read(0);  // the printer takes bytes only while the program waits
    return false;
  });
  EXPECT_EQ(port->Status(), 0x90);
  std::string bytes;
  for (int i = 0; i < 256 * 1024; ++i) bytes += static_cast<char>((i * 31) & 0xFF);
  ASSERT_EQ(port->Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
  EXPECT_GT(blocked, 0) << "the device was full and the host was kept awake";
  ASSERT_EQ(port->Flush(), 0);
  while (pty.got.size() < bytes.size()) {
    std::size_t before = pty.got.size();
    pty.Read(1000);
    if (pty.got.size() == before) break;
  }
  EXPECT_TRUE(pty.got == bytes) << pty.got.size() << " of " << bytes.size() << " bytes arrived";
}

// Status of the port as asked by an ordinary user: a process that may not override the
// terminal's exclusive mode (root may). Nothing when root cannot become one.
std::optional<std::uint8_t> StatusAsOrdinaryUser(const std::string& target) {
  if (geteuid() != 0) return host::MakePrinterPort(1, target)->Status();
  pid_t pid = fork();
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(255);
    _exit(host::MakePrinterPort(1, target)->Status());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return std::nullopt;
  return static_cast<std::uint8_t>(WEXITSTATUS(status));
}

TEST(PrinterPort, DeviceHeldExclusivelyIsBusy) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  ASSERT_EQ(chmod(pty.path().c_str(), 0666), 0);
  std::optional<std::uint8_t> free = StatusAsOrdinaryUser(pty.path());
  if (!free) GTEST_SKIP() << "cannot ask as an ordinary user here";
  EXPECT_EQ(*free, 0x90);
  ASSERT_EQ(ioctl(pty.slave(), TIOCEXCL), 0);  // the device opens for nobody else now
  EXPECT_EQ(StatusAsOrdinaryUser(pty.path()), std::optional<std::uint8_t>(0x10));
  ASSERT_EQ(ioctl(pty.slave(), TIOCNXCL), 0);
  EXPECT_EQ(StatusAsOrdinaryUser(pty.path()), std::optional<std::uint8_t>(0x90));
}

// ---- A file beyond the file size limit: the disk write error, not a death by SIGXFSZ.

TEST(PrinterPort, FileSizeLimitGivesTheDiskWriteError) {
  TempDir dir;
  std::string out = dir / "limited.prn";
  pid_t pid = fork();
  if (pid == 0) {
    rlimit limit{1000, 1000};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(254);
    std::vector<std::uint8_t> bytes(600, 'x');
    auto port = host::MakePrinterPort(1, out);
    if (port->Write(bytes.data(), bytes.size()) != 0) _exit(253);  // within the limit
    _exit(port->Write(bytes.data(), bytes.size()));
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 101);
  EXPECT_EQ(Slurp(out).size(), 1000u) << "what fitted is there";
}

}  // namespace
