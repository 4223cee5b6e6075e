// Printer faults seen by the whole program: targets that are not there, commands that end or
// fail, a full device; and that a print run ends only when the printer has everything.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dialogs/printer_double.h"
#include "app/printrun.h"
#include "dialogs/printmenu.h"
#include "labelfile/commands.h"
#include "labelfile/reader.h"
#include "support/harness.h"

namespace {

using namespace stikrtest;

const std::string kBar = "F1-help  \x19-next  Print  Margin  Home  NewFile  Ruler Esc-exit";
const std::string kLabelFile = "Ann\r\nRoad\r\n";
// The label above with the file's defaults: margin 0, Draft, height 5, skip 1.
const std::string kCopy = "\x1B@\x1Bl" + std::string(1, '\0') + "\x1BP" "Ann\r\n" "\x1B@\x1Bl" +
                          std::string(1, '\0') + "\x1BP" "Road\r\n" "\n\r\n\r\n\r\n\r";

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Times(const std::string& s, int n) {
  std::string all;
  for (int i = 0; i < n; ++i) all += s;
  return all;
}

// ---- Targets that take the job and then lose it: the run-time's report, never a copy
// counted as printed.

struct LostJob {
  const char* what;
  std::string target;
};

void PrintTo(const LostJob& c, std::ostream* os) { *os << c.what; }

class PrinterLosesTheJob : public ::testing::TestWithParam<LostJob> {};

TEST_P(PrinterLosesTheJob, RunTimeReportAndExitCode160) {
  ProgramRun run;
  run.File("STIKR.LBL", kLabelFile).Printer(1, GetParam().target);
  run.Keys({Key('p'), Key('p'), Esc, Key('y')});
  RunResult r = run.Run();
  EXPECT_EQ(r.endedBy, EndedBy::Halt) << r.Describe();
  EXPECT_EQ(r.exitCode, 160);
  EXPECT_TRUE(r.final.Contains("Runtime error 160: Device write fault")) << r.Describe();
  EXPECT_FALSE(r.final.Contains("F1-help")) << "the run never came back to the command bar";
}

INSTANTIATE_TEST_SUITE_P(
    Targets, PrinterLosesTheJob,
    ::testing::Values(LostJob{"CommandEndsAtOnce", "|true"},
                      LostJob{"CommandFailsAtOnce", "|exit 3"},
                      LostJob{"CommandReadsTenBytes", "|head -c 10 >/dev/null"},
                      LostJob{"CommandReadsAllAndFails", "|cat >/dev/null; exit 3"},
                      LostJob{"CommandNotFound", "|stikr-no-such-spooler"},
                      LostJob{"DeviceFull", "/dev/full"}),
    [](const ::testing::TestParamInfo<LostJob>& info) { return std::string(info.param.what); });

// ---- Targets that are not there: the not-ready notice, nothing sent, and the program goes
// on (here: prints on LPT2 instead).

struct Absent {
  const char* what;
  std::string target;  // DIR stands for a directory of the run
};

void PrintTo(const Absent& c, std::ostream* os) { *os << c.what; }

class PrinterNotThere : public ::testing::TestWithParam<Absent> {};

TEST_P(PrinterNotThere, NoticeThenAnotherPortPrints) {
  ProgramRun run;
  std::string dir = run.Temp() / "targets";
  run.Temp().MakeDir("targets");
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  std::string target = GetParam().target;
  if (target.rfind("DIR", 0) == 0) target = dir + target.substr(3);
  if (target.rfind("DRIVE", 0) == 0) target = run.HostPath(target.substr(6));
  run.File("STIKR.LBL", kLabelFile).Printer(1, target);
  run.Keys({Key('p'), Key('p'), F5, Key('p'), Key('o'), Key('2'), Enter, Key('p'), Key('p'), Esc, Key('y')});
  RunResult r = run.Run();
  EXPECT_EQ(r.endedBy, EndedBy::Returned) << r.Describe();
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_GE(r.screens.size(), 3u) << r.Describe();
  EXPECT_EQ(r.screens[2].Trimmed(25), "Printer LPT1 not ready -- Any key") << r.screens[2].Dump();
  EXPECT_EQ(r.screens[3].Trimmed(25), kBar);
  EXPECT_EQ(r.printed[2], kCopy);
  EXPECT_FALSE(run.Temp().Exists("targets/missing")) << "asking made nothing";
  if (target.find_first_not_of(' ') == std::string::npos) {
    EXPECT_FALSE(std::filesystem::exists(target)) << "no file named by blanks";
  }
  EXPECT_EQ(ReadWhole(run.HostPath("STIKR.LBL")), kLabelFile) << "the label file is never written";
}

INSTANTIATE_TEST_SUITE_P(
    Targets, PrinterNotThere,
    ::testing::Values(Absent{"NoSuchUsbPrinter", "/dev/usb/lp7"},
                      Absent{"NoSuchDevice", "/dev/stikr-no-such-printer"},
                      Absent{"DirectoryMissing", "DIR/missing/lpt1.prn"},
                      Absent{"ADirectory", "DIR"},
                      Absent{"FifoNobodyReads", "DIR/fifo"},
                      Absent{"OnlyBlanks", "   "},
                      Absent{"TheLabelFileItself", "DRIVE/STIKR.LBL"},
                      Absent{"TheLabelFileByAnotherPath", "DRIVE/./STIKR.LBL"}),
    [](const ::testing::TestParamInfo<Absent>& info) { return std::string(info.param.what); });

// ---- The end of the run: the printer is asked to confirm everything, while the status text
// is still on the screen; only then does the command bar come back.

class ConfirmingPrinter : public PrinterDouble {
 public:
  int confirmCode = 0;
  int confirms = 0;
  std::size_t writesAtConfirm = 0;
  std::string row25AtConfirm;
  int Flush() override {
    ++confirms;
    writesAtConfirm = writes.size();
    row25AtConfirm = Screen::Capture().Trimmed(25);
    return confirmCode;
  }
};

// A print run on a PC with printer doubles: the screen layer started, LPT1 open, the label
// in hand empty until the test's fixture sets one.
template <class PortDouble>
class RunOnDoubles : public PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    host_ = std::make_unique<DoublesHost<PortDouble>>(DriveRoot(), DriveRoot(), Temp().Path());
    pc::SetHost(host_.get());
    screen::ConsoleStart();
    screen::InitScreenLayer();
    dialogs::OpenPrinterPort(1);
  }
  void TearDown() override {
    PcTest::TearDown();
    host_.reset();
  }
  // The label in hand: these lines, as high as they are, no skip.
  static void HoldLabel(std::initializer_list<const char*> lines) {
    auto& block = labelfile::labelBlock;
    for (const char* line : lines) block.lines[block.lineCount++] = line;
    labelfile::labelSettings.labelHeight = block.lineCount;
    labelfile::labelSettings.skipLines = 0;
  }
  PortDouble& Port() { return host_->ports[0]; }
  DoublesHost<PortDouble>& Doubles() { return *host_; }

 private:
  std::unique_ptr<DoublesHost<PortDouble>> host_;
};

class RunEnd : public RunOnDoubles<ConfirmingPrinter> {
 protected:
  void SetUp() override {
    RunOnDoubles::SetUp();
    HoldLabel({"Ann"});
  }
};

TEST_F(RunEnd, StatusStaysUntilThePrinterConfirmedEveryCopy) {
  app::PrintLabels(4);
  EXPECT_EQ(Port().confirms, 1);
  EXPECT_EQ(Port().writesAtConfirm, 4u) << "asked after the last copy";
  EXPECT_EQ(Port().row25AtConfirm, std::string(9, ' ') + "Printing   4 label(s) - Esc to exit");
  EXPECT_EQ(Screen::Capture().Trimmed(25), kBar);
}

TEST_F(RunEnd, RunEndedByEscConfirmsTheCopiesSent) {
  Port().actionAfterWrite = 2;
  Port().action = [] { pc::PushKey(Esc); };
  app::PrintLabels(5);
  EXPECT_EQ(Port().confirms, 1);
  EXPECT_EQ(Port().writesAtConfirm, 2u);
}

TEST_F(RunEnd, NothingSentNothingToConfirm) {
  struct Case {
    const char* what;
    std::uint8_t status;
    std::int16_t count;
  } cases[] = {{"no copies", 0x90, 0}, {"not ready", 0x88, 3}};
  for (const Case& c : cases) {
    Port().status = c.status;
    Doubles().Script({F5});
    app::PrintLabels(c.count);
    EXPECT_EQ(Port().confirms, 0) << c.what;
    EXPECT_EQ(Port().bytes, "") << c.what;
  }
}

TEST_F(RunEnd, PrinterThatDidNotGetEverythingEndsInTheRunTimeReport) {
  for (int code : {160, 101}) {
    Port().confirmCode = code;
    EXPECT_EQ(HaltCode([] { app::PrintLabels(2); }), code);
    std::string report = "Runtime error " + std::to_string(code) + ": " + pc::RunErrorText(code);
    EXPECT_TRUE(Screen::Capture().Contains(report)) << Screen::Capture().Dump();
    EXPECT_FALSE(Screen::Capture().Contains("F1-help"));
  }
}

// ---- A printer that takes nothing for a while: Esc and Ctrl-C are honoured all the same,
// within the stop grace, whatever keys were typed before them.

constexpr std::uint64_t kPollMs = 50;

// From write `stallAt` on (or at the end of the job), the printer waits as the host's ports
// do: every 50 ms of the host's time it asks the PC whether to give up. It takes the bytes
// after `takesAfterMs` of waiting (never when negative). `typed` are keys the user presses
// `typeAfterMs` into the wait.
class StallingPrinter : public PrinterDouble {
 public:
  stikrtest::ScriptedHost* host = nullptr;
  int stallAt = 0;  // 1-based write; 0 never
  bool stallAtTheEnd = false;
  long takesAfterMs = -1;
  std::uint64_t typeAfterMs = 100;
  std::vector<std::uint16_t> typed;
  std::uint64_t typedAtMs = 0;
  std::uint64_t gaveUpAtMs = 0;
  int flushes = 0;

  int Write(const std::uint8_t* data, std::size_t count) override {
    if (static_cast<int>(writes.size()) + 1 == stallAt && Stall()) return pc::kPrinterStopped;
    return PrinterDouble::Write(data, count);
  }
  int Flush() override {
    ++flushes;
    if (stallAtTheEnd) Stall();
    return 0;
  }

 private:
  // True when the wait was given up.
  bool Stall() {
    for (std::uint64_t waited = 0;; waited += kPollMs) {
      if (waited == typeAfterMs) {
        for (std::uint16_t key : typed) pc::PushKey(key);
        typedAtMs = host->nowMs;
      }
      if (takesAfterMs >= 0 && waited >= static_cast<std::uint64_t>(takesAfterMs)) return false;
      if (pc::PrinterWaitStopped()) {
        gaveUpAtMs = host->nowMs;
        return true;
      }
      if (waited > 60'000) throw std::runtime_error("the wait was never given up");
      host->nowMs += kPollMs;
    }
  }
};

class StalledRun : public RunOnDoubles<StallingPrinter> {
 protected:
  void SetUp() override {
    RunOnDoubles::SetUp();
    for (StallingPrinter& port : Doubles().ports) port.host = &Doubles();
    HoldLabel({"Ann", "Road"});
  }
  std::uint64_t HonouredAfterMs() { return Port().gaveUpAtMs - Port().typedAtMs; }
};

const std::string kStopped = "Printing stopped before the last label was complete -- Any key";

TEST_F(StalledRun, EscWhileALineWaitsCutsTheCopyAndSaysSo) {
  Port().stallAt = 3;  // the first line of copy 2
  Port().typed = {Esc};
  Screen atNotice;
  Doubles().OnKeyWait([&] { atNotice = Screen::Capture(); });
  Doubles().Script({F5});
  std::uint64_t bellsBefore = Doubles().bells;
  app::PrintLabels(5);
  EXPECT_EQ(Port().writes.size(), 2u) << "copy 1 whole, copy 2 not begun on the printer";
  EXPECT_EQ(HonouredAfterMs(), pc::kPrinterStopGraceMs);
  EXPECT_EQ(atNotice.Trimmed(25), kStopped) << atNotice.Dump();
  EXPECT_EQ(atNotice.Highlighted(25), std::vector<std::string>{"Any key"});
  EXPECT_EQ(Doubles().bells, bellsBefore + 1);
  EXPECT_EQ(Port().flushes, 0) << "the job was cancelled, not ended";
  EXPECT_EQ(Screen::Capture().Trimmed(25), kBar);
  EXPECT_EQ(pc::PendingKeys(), 0u);
}

TEST_F(StalledRun, EscBehindOtherKeysIsHonouredAndTheKeysStayInOrder) {
  Port().stallAt = 2;
  Port().typed = {Key('x'), F1, Esc, Key('y')};
  Doubles().Script({F5, Ahead(Key('z'))});
  app::PrintLabels(5);
  EXPECT_EQ(HonouredAfterMs(), pc::kPrinterStopGraceMs);
  EXPECT_EQ(Port().writes.size(), 1u);
  // The notice waits for a key of its own; the keys typed before stay, in order, in front
  // of those typed later.
  EXPECT_EQ(Doubles().ScriptLeft(), 0u) << "the notice waited for a key";
  std::vector<std::uint16_t> left;
  std::uint16_t key = 0;
  while (pc::QueuedKey(key)) left.push_back(pc::KeyboardWaitAndRemove());
  EXPECT_EQ(left, (std::vector<std::uint16_t>{Key('x'), F1, Key('y'), Key('z')}));
}

TEST_F(StalledRun, APrinterThatTakesTheLineWithinTheGraceFinishesTheCopy) {
  Port().stallAt = 3;
  Port().typed = {Esc};
  Port().takesAfterMs = 100 + static_cast<long>(pc::kPrinterStopGraceMs) - 2 * kPollMs;
  app::PrintLabels(5);
  EXPECT_EQ(Port().writes.size(), 4u) << "copy 2 finished, no copy 3";
  EXPECT_EQ(Port().flushes, 1);
  EXPECT_EQ(Screen::Capture().Trimmed(25), kBar) << "no notice: every copy sent is whole";
}

TEST_F(StalledRun, EscWhileTheEndOfTheJobWaitsEndsTheRunWithoutANotice) {
  Port().stallAtTheEnd = true;
  Port().typed = {Key('x'), Esc};
  app::PrintLabels(1);
  EXPECT_EQ(HonouredAfterMs(), pc::kPrinterStopGraceMs);
  EXPECT_EQ(Port().writes.size(), 2u);
  EXPECT_EQ(Screen::Capture().Trimmed(25), kBar);
  ASSERT_EQ(pc::PendingKeys(), 1u);
  EXPECT_EQ(pc::KeyboardWaitAndRemove(), Key('x'));
}

TEST_F(StalledRun, CtrlCBehindOtherKeysEndsTheProgramAtOnce) {
  struct Case {
    const char* what;
    int stallAt;
    bool atTheEnd;
  } cases[] = {{"a line waits", 2, false}, {"the end of the job waits", 0, true}};
  for (const Case& c : cases) {
    Port().stallAt = c.stallAt;
    Port().stallAtTheEnd = c.atTheEnd;
    Port().typed = {Key('x'), Esc, Ctrl('c')};
    Port().writes.clear();
    EXPECT_EQ(HaltCode([] { app::PrintLabels(3); }), 255) << c.what;
    EXPECT_EQ(Doubles().nowMs, Port().typedAtMs) << c.what << ": honoured at the first look";
    pc::ClearKeys();
  }
}

TEST_F(StalledRun, TheStopCheckLastsOnlyAsLongAsTheRun) {
  Port().stallAt = 3;
  Port().typed = {Esc};
  Doubles().Script({F5});
  app::PrintLabels(5);
  pc::PushKey(Esc);
  EXPECT_FALSE(pc::PrinterWaitStopped()) << "outside a run an Esc is an ordinary key";
  EXPECT_EQ(pc::PendingKeys(), 1u);
}

// ---- The end of the program: a job under way is cancelled at an abnormal end only.

class CountingPrinter : public PrinterDouble {
 public:
  int cancels = 0;
  void Cancel() override { ++cancels; }
};

class ProgramEnd : public PcTest {};

TEST_F(ProgramEnd, AbnormalEndsCancelThePrintersNormalEndsCloseThem) {
  struct Case {
    int exitCode;
    bool cancels;
  } cases[] = {{0, false}, {2, false}, {5, false}, {27, false},
               {100, true}, {160, true}, {129, true}, {143, true}, {255, true}};
  for (const Case& c : cases) {
    DoublesHost<CountingPrinter> doubles(DriveRoot(), DriveRoot(), Temp().Path());
    pc::SetHost(&doubles);
    pc::ResetExitProcs();
    pc::ResetDosExitProc();
    pc::TextOutput output;
    ASSERT_EQ(pc::OpenTextOutput(output, "LPT1"), pc::kDosOk);
    EXPECT_EQ(HaltCode([&] { pc::Halt(c.exitCode); }), c.exitCode);
    for (const CountingPrinter& port : doubles.ports) {
      EXPECT_EQ(port.cancels, c.cancels ? 1 : 0) << c.exitCode;
      EXPECT_EQ(port.closes, c.cancels ? 0 : 1) << c.exitCode;
    }
    pc::SetHost(&Host());
  }
}

// ---- With a real command behind the port: its output is complete when the run returns.

class RunEndOnACommand : public PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    screen::ConsoleStart();
    screen::InitScreenLayer();
    dialogs::printerOutput = {};
    dialogs::printerNumber = 1;
    dialogs::OpenPrinterPort(1);
    labelfile::labelBlock = {};
    labelfile::labelSettings = {};
    labelfile::labelBlock.lines[0] = "Ann";
    labelfile::labelBlock.lines[1] = "Road";
    labelfile::labelBlock.lineCount = 2;
    labelfile::labelSettings.lineAttributeCodes[0] = "\x1BP";
    labelfile::labelSettings.lineAttributeCodes[1] = "\x1BP";
  }
  void TearDown() override {
    dialogs::printerOutput = {};
    labelfile::labelBlock = {};
    labelfile::labelSettings = {};
    PcTest::TearDown();
  }
};

TEST_F(RunEndOnACommand, EachRunIsOneFinishedJob) {
  // The command writes its output only once it has read its whole input.
  std::string out = Temp() / "job";
  Host().SetPrinterTarget(1, "|cat > '" + out + ".part' && mv '" + out + ".part' '" + out + "'");
  app::PrintLabels(3);
  EXPECT_EQ(Temp().Read("job"), Times(kCopy, 3));
  app::PrintLabels(2);
  EXPECT_EQ(Temp().Read("job"), Times(kCopy, 2)) << "the second run is a job of its own";
}

}  // namespace
