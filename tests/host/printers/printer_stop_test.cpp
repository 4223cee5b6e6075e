// The printer ports when the program stops waiting or ends: a wait given up at the program's
// request, a stopped or terminal-reading command, an abnormal end with a job under way,
// two runs into one file, and targets that are never written (blanks, the label file).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/os/open_files.h"
#include "host/printers/printer.h"
#include "pc/dos.h"
#include "printer_fixture.h"

namespace {

using printertest::Exists;
using printertest::FifoReader;
using printertest::GoneWithin;
using printertest::PidIn;
using printertest::Slurp;
using printertest::TempDir;

const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

int WriteText(pc::PrinterDevice& port, const std::string& s) { return port.Write(Bytes(s), s.size()); }

// A host that gives the wait up after it has been called `calls` times.
host::WhileBlocked GiveUpAfter(int calls, int& count) {
  return [calls, &count] { return ++count >= calls; };
}

long ElapsedMs(std::chrono::steady_clock::time_point since) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count());
}

// ---- A wait given up at the program's request.

TEST(PrinterStop, AWriteGivenUpEndsTheCommandBeforeItSeesTheEndOfItsInput) {
  TempDir dir;
  std::string pid = dir / "pid", out = dir / "job";
  int calls = 0;
  // The spooler makes its job only from a complete input: a half job must never appear.
  auto port = host::MakePrinterPort(
      1, "|echo $$ > '" + pid + "'; sleep 1000; cat > '" + out + ".part' && mv '" + out + ".part' '" + out + "'",
      GiveUpAfter(3, calls));
  std::string bytes(64 * 1024, 'x');  // more than the pipe holds
  EXPECT_EQ(WriteText(*port, bytes), pc::kPrinterStopped);
  EXPECT_EQ(calls, 3);
  pid_t spooler = PidIn(pid);
  ASSERT_GT(spooler, 0);
  EXPECT_TRUE(GoneWithin(spooler, 2000)) << "the command was ended";
  usleep(200'000);
  EXPECT_FALSE(Exists(out)) << "the half job was not printed";
  EXPECT_EQ(port->Flush(), 0) << "nothing is left open";
}

TEST(PrinterStop, TheEndOfAJobGivenUpLeavesTheWholeJobToTheTarget) {
  TempDir dir;
  std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  FifoReader reader(fifo);
  int calls = 0;
  auto port = host::MakePrinterPort(1, fifo, GiveUpAfter(2, calls));
  ASSERT_EQ(port->Status(), 0x90);
  std::string bytes(3000, 'f');  // fits in the FIFO: the write does not wait, the drain does
  ASSERT_EQ(WriteText(*port, bytes), 0);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(port->Flush(), 0);
  EXPECT_LT(ElapsedMs(start), 1000);
  EXPECT_EQ(calls, 2);
  reader.Take(SIZE_MAX, false);
  EXPECT_EQ(reader.got, bytes) << "the reader still gets all of it";
}

TEST(PrinterStop, AVerdictGivenUpLeavesTheCommandToFinishItsJob) {
  TempDir dir;
  std::string out = dir / "job";
  int calls = 0;
  auto port = host::MakePrinterPort(1, "|cat > '" + out + ".part'; sleep 0.5; mv '" + out + ".part' '" + out + "'",
                                    GiveUpAfter(1, calls));
  std::string bytes(300, 'v');
  ASSERT_EQ(WriteText(*port, bytes), 0);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(port->Flush(), 0);
  EXPECT_LT(ElapsedMs(start), 400) << "not held up by the command";
  for (int i = 0; i < 300 && !Exists(out); ++i) usleep(10'000);
  EXPECT_EQ(Slurp(out), bytes);
}

// ---- A command that stops (a password prompt on the terminal, a stop from outside) is a
// failed target: ended, and the device write fault; nothing waits for it.

TEST(PrinterStop, AStoppedCommandFailsTheJobAndIsEnded) {
  struct Case {
    const char* what;
    std::size_t bytes;
  } cases[] = {{"stopped before the end of the job", 300}, {"stopped while the write waits", 64 * 1024}};
  for (const Case& c : cases) {
    TempDir dir;
    std::string pid = dir / "pid";
    auto port = host::MakePrinterPort(1, "|echo $$ > '" + pid + "'; kill -STOP $$; cat > /dev/null",
                                      [] { return false; });
    auto start = std::chrono::steady_clock::now();
    int code = WriteText(*port, std::string(c.bytes, 's'));
    if (code == 0) code = port->Flush();
    EXPECT_EQ(code, 160) << c.what;
    EXPECT_LT(ElapsedMs(start), 3000) << c.what;
    pid_t command = PidIn(pid);
    ASSERT_GT(command, 0) << c.what;
    EXPECT_TRUE(GoneWithin(command, 2000)) << c.what;
  }
}

TEST(PrinterStop, TheCommandHasASessionOfItsOwnWithoutTheTerminal) {
  TempDir dir;
  std::string out = dir / "ids";
  // The session number is field 6 of /proc/PID/stat.
  auto port = host::MakePrinterPort(1, "|cat > /dev/null; echo $$ $(cut -d' ' -f6 /proc/$$/stat) > '" + out + "'");
  ASSERT_EQ(WriteText(*port, "x"), 0);
  ASSERT_EQ(port->Flush(), 0);
  std::istringstream ids(Slurp(out));
  long self = 0, session = 0;
  ids >> self >> session;
  ASSERT_GT(self, 0);
  EXPECT_EQ(session, self) << "its own session: it cannot read the terminal, no key signals it";
  EXPECT_NE(session, static_cast<long>(getsid(0)));
}

// ---- An abnormal end of the program.

TEST(PrinterCancel, AJobUnderWayIsCancelledAndNothingWaits) {
  TempDir dir;
  std::string pid = dir / "pid", out = dir / "job";
  auto port = host::MakePrinterPort(
      1, "|echo $$ > '" + pid + "'; cat > '" + out + ".part' && mv '" + out + ".part' '" + out + "'");
  ASSERT_EQ(WriteText(*port, "half a label"), 0);
  pid_t spooler = PidIn(pid);
  ASSERT_GT(spooler, 0);
  auto start = std::chrono::steady_clock::now();
  port->Cancel();
  EXPECT_LT(ElapsedMs(start), 500);
  EXPECT_TRUE(GoneWithin(spooler, 2000));
  usleep(200'000);
  EXPECT_FALSE(Exists(out)) << "the half job was cancelled, not printed";
}

TEST(PrinterCancel, AFinishedJobIsLeftAlone) {
  TempDir dir;
  std::string out = dir / "job";
  auto port = host::MakePrinterPort(1, "|cat > '" + out + "'");
  ASSERT_EQ(WriteText(*port, "whole"), 0);
  ASSERT_EQ(port->Flush(), 0);
  port->Cancel();
  EXPECT_EQ(Slurp(out), "whole");
}

// ---- Two runs into one file follow one another.

TEST(PrinterLock, ASecondRunIntoOneFileWaitsUntilTheFirstHasEnded) {
  TempDir dir;
  std::string out = dir / "lpt1.prn";
  auto first = host::MakePrinterPort(1, out);
  ASSERT_EQ(WriteText(*first, "A1 "), 0);
  int waits = 0;
  auto second = host::MakePrinterPort(1, out, [&] {
    if (++waits == 3) {
      // The first run goes on meanwhile, and ends.
      EXPECT_EQ(WriteText(*first, "A2 "), 0);
      EXPECT_EQ(first->Flush(), 0);
    }
    return false;
  });
  ASSERT_EQ(second->Status(), 0x90) << "a file in use is ready: the run waits its turn";
  ASSERT_EQ(WriteText(*second, "B1 "), 0);
  EXPECT_EQ(waits, 3);
  ASSERT_EQ(WriteText(*second, "B2 "), 0);
  // Now the second run holds the file: another process cannot take it.
  int fd = open(out.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(second->Flush(), 0);
  EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << "the end of the job lets it go";
  close(fd);
  EXPECT_EQ(Slurp(out), "A1 A2 B1 B2 ");
}

TEST(PrinterLock, TheWaitForTheFileCanBeGivenUp) {
  TempDir dir;
  std::string out = dir / "lpt1.prn";
  auto first = host::MakePrinterPort(1, out);
  ASSERT_EQ(WriteText(*first, "A"), 0);
  int calls = 0;
  auto second = host::MakePrinterPort(1, out, GiveUpAfter(2, calls));
  EXPECT_EQ(WriteText(*second, "B"), pc::kPrinterStopped);
  ASSERT_EQ(first->Flush(), 0);
  EXPECT_EQ(Slurp(out), "A");
  EXPECT_EQ(WriteText(*second, "B"), 0) << "the next run gets the file";
  EXPECT_EQ(Slurp(out), "AB");
}

// ---- Targets that are never written.

TEST(PrinterRefused, ATargetOfOnlyBlanksIsNotReadyAndMakesNoFile) {
  TempDir dir;
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir / "");
  for (std::string blanks : {"   ", " ", "\t", " \t "}) {
    auto port = host::MakePrinterPort(1, blanks);
    EXPECT_EQ(port->Status(), 0x01) << "[" << blanks << "]";
    EXPECT_EQ(WriteText(*port, "x"), 160) << "[" << blanks << "]";
    EXPECT_EQ(port->Flush(), 0);
    EXPECT_FALSE(Exists(dir / blanks)) << "[" << blanks << "]";
  }
  std::filesystem::current_path(old);
}

TEST(PrinterRefused, TheLabelFileItselfIsNotReadyUnderAnyName) {
  TempDir dir;
  std::string label = dir / "LABELS.LBL";
  std::ofstream(label) << "Ann\r\n";
  std::filesystem::create_hard_link(label, dir / "hard.lbl");
  std::filesystem::create_symlink(label, dir / "soft.lbl");
  std::filesystem::create_directory(dir / "sub");
  int reading = open(label.c_str(), O_RDONLY);
  ASSERT_GE(reading, 0);
  host::NoteOpenForReading(reading);
  for (std::string target : {label, dir / "hard.lbl", dir / "soft.lbl", dir / "sub/../LABELS.LBL"}) {
    auto port = host::MakePrinterPort(1, target);
    EXPECT_EQ(port->Status(), 0x01) << target;
    EXPECT_EQ(WriteText(*port, "\x1B@"), 101) << target;
  }
  EXPECT_EQ(Slurp(label), "Ann\r\n");
  EXPECT_EQ(host::MakePrinterPort(1, dir / "other.prn")->Status(), 0x90);
  host::ForgetOpenForReading(reading);
  close(reading);
  EXPECT_EQ(host::MakePrinterPort(1, label)->Status(), 0x90) << "no longer the file being read";
}

}  // namespace
