// The run-time: Val, the command line, the exit chain and Halt, the run-time error report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/runtime.h"
#include "support/scripted_host.h"

namespace {

// Tests that halt without a hook of their own need this fixture, whose hook lets HaltCode hand the
// exit code back. Val and RunErrorText are plain functions, so their tests do without it.
class RuntimeTest : public stikrtest::PcTest {};

// ---- Val.

struct ValCase {
  const char* text;
  // A missing character is reported one past the end: "$" has length 1 and gives 2, "" gives 1,
  // and two blanks give 3.
  int code;            // 0, or the 1-based position of the offending character
  std::int32_t value;  // when code is 0
};

class ValTable : public testing::TestWithParam<ValCase> {};

TEST_P(ValTable, ConvertsOrNamesTheOffendingPosition) {
  const ValCase& c = GetParam();
  // Starts at a value no case expects, so a failed conversion has to store 0 rather than leave the
  // variable alone.
  std::int32_t value = 12345;
  int code = pc::Val(c.text, value);
  EXPECT_EQ(code, c.code) << '"' << c.text << '"';
  EXPECT_EQ(value, c.code == 0 ? c.value : 0) << '"' << c.text << '"';
}

// Decimal overflow is reported at the digit that causes it: nine 9s still fit, so "99999999999"
// fails at 10. The limit applies to the digits before the sign, so "-2147483648" is refused
// although an int32 could hold it. Hex fills all 32 bits, which makes "$FFFFFFFF" -1, and leading
// zeros do not count towards the length. Blanks are skipped in front but offend behind, and a sign
// goes before the "$", not after it.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ValTable,
    testing::Values(ValCase{"12", 0, 12}, ValCase{" 12", 0, 12}, ValCase{"   7", 0, 7},
                    ValCase{"12 ", 3, 0}, ValCase{"1 2", 2, 0}, ValCase{"abc", 1, 0}, ValCase{"1O", 2, 0},
                    ValCase{"", 1, 0}, ValCase{"  ", 3, 0}, ValCase{"+7", 0, 7}, ValCase{"-0", 0, 0},
                    ValCase{"-1", 0, -1}, ValCase{"$FF", 0, 255}, ValCase{"$ff", 0, 255}, ValCase{"$0a", 0, 10},
                    ValCase{"2147483647", 0, 2147483647}, ValCase{"-2147483647", 0, -2147483647},
                    ValCase{"2147483648", 10, 0}, ValCase{"-2147483648", 11, 0},
                    ValCase{"99999999999", 10, 0}, ValCase{"0000000000002147483647", 0, 2147483647},
                    ValCase{"$FFFFFFFF", 0, -1}, ValCase{"$80000000", 0, INT32_MIN},
                    ValCase{"$7FFFFFFF", 0, INT32_MAX}, ValCase{"$100000000", 10, 0},
                    ValCase{"$000000001", 0, 1}, ValCase{"65541", 0, 65541}, ValCase{"65536", 0, 65536},
                    ValCase{"$", 2, 0}, ValCase{"-", 2, 0}, ValCase{"+", 2, 0}, ValCase{" -", 3, 0},
                    ValCase{"+$1", 0, 1}, ValCase{"-$FF", 0, -255}, ValCase{"$-1", 2, 0},
                    ValCase{"--1", 2, 0}, ValCase{"+-1", 2, 0}, ValCase{"$G", 2, 0}, ValCase{"$1G", 3, 0},
                    ValCase{"1$", 2, 0}, ValCase{"\t1", 1, 0}, ValCase{"1\t", 2, 0}, ValCase{"12.0", 3, 0},
                    ValCase{"1e3", 2, 0}, ValCase{"0x10", 2, 0}));

TEST(ValBytes, CharactersAboveAsciiAndNulAreOffending) {
  std::int32_t value = 0;
  // The literal is split because "\02" would be read as one octal escape, and the length 3 keeps
  // the NUL from ending the view.
  EXPECT_EQ(pc::Val(std::string_view("1\0" "2", 3), value), 2);
  // Bytes from 80h up are negative where char is signed, so they must be refused on either side of
  // the digit range.
  EXPECT_EQ(pc::Val("\xB2", value), 1);
  EXPECT_EQ(pc::Val("4\xFF", value), 2);
}

// ---- Command line.

TEST_F(RuntimeTest, CommandLineArgumentsAreCutTo255Characters) {
  // 300 characters, so that 45 have to be dropped.
  std::string longArg(300, 'x');
  const char* argv[] = {"C:\\STIKR.EXE", "LABELS.LBL", longArg.c_str()};
  pc::SetCommandLine(3, argv);
  // The program's own name is argument 0 and is not counted: three entries give 2.
  EXPECT_EQ(pc::ParamCount(), 2);
  EXPECT_EQ(pc::ParamStr(0), "C:\\STIKR.EXE");
  EXPECT_EQ(pc::ParamStr(1), "LABELS.LBL");
  EXPECT_EQ(pc::ParamStr(2).size(), 255u);
  // An index outside 0 to ParamCount yields an empty string, not an error.
  EXPECT_EQ(pc::ParamStr(3), "");
  EXPECT_EQ(pc::ParamStr(-1), "");
  // A second call replaces the earlier command line instead of adding to it.
  pc::SetCommandLine(1, argv);
  EXPECT_EQ(pc::ParamCount(), 0);
}

// ---- Exit procedures and Halt.

std::vector<std::string> calls;
// The procedures share one log, so a test that checks it clears it first.
void ProcA() { calls.push_back("A"); }
void ProcB() { calls.push_back("B"); }
void ProcC() { calls.push_back("C"); }
// Halts again while the chain is already running, with a code that differs from the one that
// started it.
void HaltingProc() {
  calls.push_back("H");
  pc::Halt(9);
}
// Logs the code and then throws, because control must leave Halt for HaltCode to return the code
// to the test.
void RecordingHook(int code) {
  calls.push_back("hook " + std::to_string(code));
  throw pc::HaltSignal{code};
}

TEST_F(RuntimeTest, HaltRunsTheExitProceduresInReverseOrderThenTheHook) {
  calls.clear();
  pc::SetHaltHook(RecordingHook);
  pc::AddExitProc(ProcA);
  pc::AddExitProc(ProcB);
  pc::AddExitProc(ProcC);
  EXPECT_EQ(HaltCode([] { pc::Halt(3); }), 3);
  // The last procedure added runs first, and the hook comes after the whole chain.
  EXPECT_EQ(calls, (std::vector<std::string>{"C", "B", "A", "hook 3"}));
  // They ran once: a second Halt only reaches the hook.
  calls.clear();
  EXPECT_EQ(HaltCode([] { pc::Halt(4); }), 4);
  EXPECT_EQ(calls, (std::vector<std::string>{"hook 4"}));
}

// The chain is A, H, B. Halt(1) runs B, then H, whose own Halt(9) carries on with A and calls the
// hook with 9, so the hook never sees the 1. This works because a procedure has left the chain
// before it is called; otherwise H would call itself without end.
TEST_F(RuntimeTest, AnExitProcedureThatHaltsDoesNotRunTwice) {
  calls.clear();
  pc::SetHaltHook(RecordingHook);
  pc::AddExitProc(ProcA);
  pc::AddExitProc(HaltingProc);
  pc::AddExitProc(ProcB);
  EXPECT_EQ(HaltCode([] { pc::Halt(1); }), 9);
  EXPECT_EQ(calls, (std::vector<std::string>{"B", "H", "A", "hook 9"}));
}

TEST_F(RuntimeTest, ResetExitProcsForgetsTheChain) {
  calls.clear();
  pc::AddExitProc(ProcA);
  pc::ResetExitProcs();
  // No hook is set here, so the fixture's own one returns the code.
  EXPECT_EQ(HaltCode([] { pc::Halt(0); }), 0);
  EXPECT_TRUE(calls.empty());
}

// A plain TEST, so it selects the default hook and empties the chain itself, whatever earlier
// tests left behind.
TEST(RuntimeDeathTest, DefaultHookEndsTheProcessWithTheCode) {
  pc::SetHaltHook(nullptr);
  pc::ResetExitProcs();
  // The statement runs in a child process, so the exit does not end the test program.
  EXPECT_EXIT(pc::Halt(27), testing::ExitedWithCode(27), "");
  // The text on stderr shows that the chain runs before the process ends.
  EXPECT_EXIT(
      {
        pc::AddExitProc([] { std::fputs("exit proc ran", stderr); });
        pc::Halt(255);
      },
      testing::ExitedWithCode(255), "exit proc ran");
}

// ---- Run-time errors.

TEST_F(RuntimeTest, RunErrorWritesTheReportAtTheCursorAndHalts) {
  pc::Registers regs;
  // Function 02h sets the cursor, with the row in DH and the column in DL, both counted from 0.
  regs.setAh(0x02);
  regs.dx = 0x0A05;  // row 11, column 6
  pc::Int10(regs);
  // Puts a character in the cursor's own cell, which the report must not overwrite.
  pc::WriteByte(0xB800, (10 * 80 + 5) * 2, 'x');
  EXPECT_EQ(HaltCode([] { pc::RunError(101); }), 101);
  stikrtest::Screen s = stikrtest::Screen::Capture();
  EXPECT_EQ(s.Trimmed(11), "     x");  // the line end comes first
  EXPECT_EQ(s.Trimmed(12), "Runtime error 101: Disk write error");
  // The report ends its line too, which takes the cursor from row 12 to 13.
  EXPECT_EQ(s.cursorRow, 13);
  EXPECT_EQ(s.cursorColumn, 1);
}

TEST_F(RuntimeTest, RunErrorOnTheLastRowScrollsTheReportIntoView) {
  pc::Registers regs;
  regs.setAh(0x02);
  // Row 18h is 24, the last of 25. The leading line end scrolls once and the closing one again, so
  // the text written on row 25 ends up on row 24.
  regs.dx = 0x1800;
  pc::Int10(regs);
  pc::WriteByte(0xB800, 0, 'T');
  EXPECT_EQ(HaltCode([] { pc::RunError(160); }), 160);
  stikrtest::Screen s = stikrtest::Screen::Capture();
  EXPECT_EQ(s.Trimmed(24), "Runtime error 160: Device write fault");
  EXPECT_EQ(s.Trimmed(25), "");
  EXPECT_NE(s.Char(1, 1), 'T');  // scrolled
}

TEST_F(RuntimeTest, RunErrorRunsTheExitChain) {
  calls.clear();
  pc::AddExitProc(ProcA);
  EXPECT_EQ(HaltCode([] { pc::RunError(100); }), 100);
  EXPECT_EQ(calls, (std::vector<std::string>{"A"}));
}

TEST(RunErrorText, NamesTheErrorsTheProgramCanMeet) {
  // The 7 stands for codes without a text of their own, which share one fallback.
  const std::pair<int, const char*> cases[] = {
      {100, "Disk read error"},   {101, "Disk write error"},        {102, "File not assigned"},
      {103, "File not open"},     {104, "File not open for input"}, {105, "File not open for output"},
      {106, "Invalid numeric format"}, {160, "Device write fault"}, {161, "Device read fault"},
      {162, "Hardware failure"},  {203, "Heap overflow error"},     {7, "Unknown error"}};
  for (const auto& [code, text] : cases) EXPECT_STREQ(pc::RunErrorText(code), text) << code;
}

}  // namespace
