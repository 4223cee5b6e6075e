// Printer faults seen by the whole program: targets that are not there, commands that end or
// fail, a full device; and that a print run ends only when the printer has everything.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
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
}

INSTANTIATE_TEST_SUITE_P(
    Targets, PrinterNotThere,
    ::testing::Values(Absent{"NoSuchUsbPrinter", "/dev/usb/lp7"},
                      Absent{"NoSuchDevice", "/dev/stikr-no-such-printer"},
                      Absent{"DirectoryMissing", "DIR/missing/lpt1.prn"},
                      Absent{"ADirectory", "DIR"},
                      Absent{"FifoNobodyReads", "DIR/fifo"}),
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

class ConfirmingHost : public ScriptedHost {
 public:
  using ScriptedHost::ScriptedHost;
  ConfirmingPrinter ports[3];
  pc::PrinterDevice& Printer(int port) override { return ports[port - 1]; }
};

class RunEnd : public ScriptedPcFixture {
 protected:
  void SetUp() override {
    ScriptedPcFixture::SetUp();
    host_ = std::make_unique<ConfirmingHost>(DriveRoot(), DriveRoot(), Temp().Path());
    pc::SetHost(host_.get());
    screen::ConsoleStart();
    screen::InitScreenLayer();
    ResetGlobals();
    dialogs::OpenPrinterPort(1);
    auto& block = labelfile::labelBlock;
    block.lines[0] = "Ann";
    block.lineCount = 1;
    labelfile::labelSettings.labelHeight = 1;
    labelfile::labelSettings.skipLines = 0;
  }
  void TearDown() override {
    ResetGlobals();
    ScriptedPcFixture::TearDown();
    host_.reset();
  }
  ConfirmingPrinter& Port() { return host_->ports[0]; }
  ConfirmingHost& Doubles() { return *host_; }

 private:
  static void ResetGlobals() {
    dialogs::printerOutput = {};
    dialogs::printerNumber = 1;
    labelfile::labelBlock = {};
    labelfile::labelSettings = {};
  }
  std::unique_ptr<ConfirmingHost> host_;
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

// ---- With a real command behind the port: its output is complete when the run returns.

class RunEndOnACommand : public ScriptedPcFixture {
 protected:
  void SetUp() override {
    ScriptedPcFixture::SetUp();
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
    ScriptedPcFixture::TearDown();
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
