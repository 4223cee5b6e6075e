// The whole-program harness itself, on small fake programs that use the PC model as the
// real one does: key script and screens at each wait, every way a run can end, files,
// command line, environment, clock and printer bytes.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "support/harness.h"

namespace {

using stikrtest::EndedBy;
using stikrtest::Key;
using stikrtest::ProgramRun;
using stikrtest::RunResult;

void Teletype(const std::string& text) {
  for (char c : text) {
    pc::Registers regs;
    regs.ax = static_cast<std::uint16_t>(0x0E00 | static_cast<std::uint8_t>(c));
    pc::Int10(regs);
  }
}

// Echoes each key's character until Esc; q halts with 7; b beeps; returns the key count.
int EchoProgram() {
  Teletype("ready");
  for (int count = 0;; ++count) {
    std::uint16_t key = pc::KeyboardWaitAndRemove();
    std::uint8_t c = key & 0xFF;
    if (key == stikrtest::Esc) return count;
    if (c == 'q') pc::Halt(7);
    if (c == 'b') {
      pc::SpeakerOn(110);
      pc::DelayMs(5);
      pc::SpeakerOff();
    }
    Teletype(std::string(1, static_cast<char>(c)));
  }
}

TEST(ProgramRun, RecordsTheScreenAtEveryKeyWaitAndTheReturnedCode) {
  RunResult r = ProgramRun().Entry(EchoProgram).Keys({Key('a'), Key('b'), stikrtest::Esc}).Run();
  ASSERT_EQ(r.endedBy, EndedBy::Returned) << r.Describe();
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_FALSE(r.halted);
  ASSERT_EQ(r.screens.size(), 3u);
  EXPECT_EQ(r.screens[0].Trimmed(1), "ready");
  EXPECT_EQ(r.screens[1].Trimmed(1), "readya");
  EXPECT_EQ(r.screens[2].Trimmed(1), "readyab");
  EXPECT_EQ(r.screens[2].cursorColumn, 8);
  EXPECT_EQ(r.final.Trimmed(1), "readyab");
  EXPECT_EQ(r.bells, 1u);
  EXPECT_EQ(r.keyWaits, 3u);
}

TEST(ProgramRun, AHaltEndsTheRunWithItsCode) {
  RunResult r = ProgramRun().Entry(EchoProgram).Keys({Key('x'), Key('q'), Key('z')}).Run();
  EXPECT_EQ(r.endedBy, EndedBy::Halt) << r.Describe();
  EXPECT_TRUE(r.halted);
  EXPECT_EQ(r.exitCode, 7);
  EXPECT_EQ(r.final.Trimmed(1), "readyx");
}

TEST(ProgramRun, AnExhaustedScriptEndsTheRunAtTheWait) {
  RunResult r = ProgramRun().Entry(EchoProgram).Type("hi").Run();
  EXPECT_EQ(r.endedBy, EndedBy::ScriptExhausted) << r.Describe();
  EXPECT_EQ(r.exitCode, -1);
  ASSERT_EQ(r.screens.size(), 3u);  // the wait that found no key is recorded too
  EXPECT_EQ(r.screens.back().Trimmed(1), "readyhi");
}

int counter = 0;
int CountingProgram() { return ++counter; }

TEST(ProgramRun, EveryRunStartsFromTheProgramsInitialGlobals) {
  counter = 41;  // as a unit test in this process might leave a program global
  EXPECT_EQ(ProgramRun().Entry(CountingProgram).Run().exitCode, 1);
  EXPECT_EQ(ProgramRun().Entry(CountingProgram).Run().exitCode, 1);
  EXPECT_EQ(counter, 41);
  counter = 0;
}

int CrashingProgram() {
  Teletype("going down");
  std::abort();
}

TEST(ProgramRun, ACrashIsReportedWithTheSignal) {
  RunResult r = ProgramRun().Entry(CrashingProgram).Run();
  EXPECT_EQ(r.endedBy, EndedBy::Crashed);
  EXPECT_NE(r.detail.find("signal " + std::to_string(SIGABRT)), std::string::npos) << r.detail;
}

int HangingProgram() {
  for (;;) pc::DosIdle();
}

TEST(ProgramRun, AHangIsKilledAtTheTimeout) {
  RunResult r = ProgramRun().Entry(HangingProgram).TimeoutSeconds(1).Run();
  EXPECT_EQ(r.endedBy, EndedBy::Timeout);
}

// Reads the file named by its argument, prints each line on LPT2 with the date and PATH,
// and shows the first line.
int FileProgram() {
  pc::TextFile file;
  if (pc::OpenTextFile(file, pc::ParamStr(1)) != 0) pc::Halt(2);
  std::string text;
  for (int c = pc::ReadTextByte(file); c >= 0; c = pc::ReadTextByte(file)) text += static_cast<char>(c);
  pc::CloseTextFile(file);
  std::uint16_t year;
  std::uint8_t month, day, dayOfWeek;
  pc::GetDate(year, month, day, dayOfWeek);
  pc::TextOutput printer;
  pc::OpenTextOutput(printer, "LPT2");
  std::string out = text + std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day) + " " +
                    pc::GetEnv("PATH").str() + " " + pc::ParamStr(0).str();
  pc::WriteText(printer, reinterpret_cast<const std::uint8_t*>(out.data()), out.size());
  pc::CloseTextOutput(printer);
  Teletype(text.substr(0, text.find('\r')));
  return pc::ParamCount();
}

TEST(ProgramRun, GivesTheProgramItsFilesArgumentsEnvironmentClockAndPrinter) {
  ProgramRun run;
  run.File("LABELS/A.LBL", "Ann\r\nMain St\r\n")
      .Dir("BIN")
      .Cwd("LABELS")
      .Args({"A.LBL", "extra"})
      .Env("PATH", run.HostPath("BIN"))
      .Clock({.year = 1994, .month = 3, .day = 15});
  RunResult r = run.Entry(FileProgram).Run();
  ASSERT_EQ(r.endedBy, EndedBy::Returned) << r.Describe();
  EXPECT_EQ(r.exitCode, 2);  // two arguments
  EXPECT_EQ(r.final.Trimmed(1), "Ann");
  EXPECT_EQ(r.printed[2], "Ann\r\nMain St\r\n1994-3-15 C:\\BIN C:\\STIKR.EXE");
  EXPECT_EQ(r.printed[1], "");
  EXPECT_TRUE(r.screens.empty());
}

TEST(ProgramRun, AMissingFileHaltsInTheProgram) {
  RunResult r = ProgramRun().Entry(FileProgram).Args({"NONE.LBL"}).Run();
  EXPECT_EQ(r.endedBy, EndedBy::Halt);
  EXPECT_EQ(r.exitCode, 2);
}

int RunawayPrinterProgram() {
  pc::TextOutput printer;
  pc::OpenTextOutput(printer, "LPT1");
  std::string block(4096, 'x');
  for (;;) pc::WriteText(printer, reinterpret_cast<const std::uint8_t*>(block.data()), block.size());
}

TEST(ProgramRun, ARunawayPrinterCannotFillTheDisk) {
  RunResult r = ProgramRun().Entry(RunawayPrinterProgram).Run();
  // The size limit makes the printer's writes fail: a disk write error, not a dead child.
  EXPECT_EQ(r.endedBy, EndedBy::Halt) << r.Describe();
  EXPECT_EQ(r.exitCode, 101);
  EXPECT_LE(r.printed[1].size(), 64u << 20);
}

int MonochromeProgram() {
  Teletype("mono");
  return pc::ReadByte(pc::kBiosDataSegment, pc::kBdaVideoMode);
}

TEST(ProgramRun, RunsOnTheChosenDisplay) {
  pc::VideoConfig mda;
  mda.adapter = pc::Adapter::MDA;
  mda.mode = 7;
  RunResult r = ProgramRun().Entry(MonochromeProgram).Video(mda).Run();
  EXPECT_EQ(r.exitCode, 7);
  EXPECT_EQ(r.final.Trimmed(1), "mono");
}

}  // namespace
