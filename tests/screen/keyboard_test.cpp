// The three keyboard readers, the accepted-key loop and the Ctrl-Break takeover.
#include "screen/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"
#include "pc/runtime.h"
#include "support/scripted_host.h"

namespace {

using namespace screen;

// Type puts keys straight into the keyboard queue, so a reader finds them there and has no wait.
// Tests that measure waiting use Script instead.
class KeyboardTest : public stikrtest::PcTest {
 protected:
  void SetUp() override {
    stikrtest::PcTest::SetUp();
  }
  void Type(std::initializer_list<std::uint16_t> keys) {
    for (std::uint16_t k : keys) pc::PushKey(k);
  }
};

// One key code word and the two bytes it splits into: the character is the low byte and the scan
// code the high byte. For example 0x4737 gives 0x37, which is '7', and scan code 0x47.
struct ScanCase {
  const char* name;
  std::uint16_t key;
  std::uint8_t character;
  std::uint8_t scanCode;
};

class ReadScanKeyTable : public KeyboardTest, public testing::WithParamInterface<ScanCase> {};

TEST_P(ReadScanKeyTable, SplitsTheKeyCode) {
  const ScanCase& c = GetParam();
  pc::PushKey(c.key);
  // Both start at 0xEE, which no row expects. Starting from 0 would let the Ctrl-Break row pass
  // even if nothing were written.
  std::uint8_t character = 0xEE, scanCode = 0xEE;
  ReadScanKey(character, scanCode);
  EXPECT_EQ(character, c.character);
  EXPECT_EQ(scanCode, c.scanCode);
  EXPECT_EQ(pc::PendingKeys(), 0u);
}

// The character varies with the shift keys while the scan code stays: Ctrl-P gives 0x10 (P is
// letter 16) and Alt-P gives 0, so with Alt only the scan code tells the key. The names become
// part of the test names, which is why they hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Keys, ReadScanKeyTable,
    testing::Values(ScanCase{"p", stikrtest::Key('p'), 'p', scan::P},
                    ScanCase{"P", stikrtest::Key('P'), 'P', scan::P},
                    ScanCase{"CtrlP", stikrtest::Ctrl('p'), 0x10, scan::P},
                    ScanCase{"AltP", stikrtest::Alt('p'), 0, scan::P},
                    ScanCase{"Esc", stikrtest::Esc, 0x1B, scan::Esc},
                    ScanCase{"F1", stikrtest::F1, 0, scan::F1},
                    ScanCase{"Space", stikrtest::Space, ' ', scan::Space},
                    // Keypad keys with Num Lock on: digits, but the cursor keys' scan codes.
                    ScanCase{"Keypad7", 0x4737, '7', scan::Home}, ScanCase{"Keypad8", 0x4838, '8', scan::Up},
                    ScanCase{"Keypad9", 0x4939, '9', scan::PgUp}, ScanCase{"Keypad2", 0x5032, '2', scan::Down},
                    ScanCase{"Keypad3", 0x5133, '3', scan::PgDn},
                    ScanCase{"CtrlBreak", stikrtest::CtrlBreak, 0, 0}),
    [](const testing::TestParamInfo<ScanCase>& info) { return info.param.name; });

TEST_F(KeyboardTest, LettersKeepTheirScanCodeWithShiftCtrlAndAlt) {
  for (char letter : {'r', 'o', 'h', 'n', 'm'}) {
    // Subtracting 32 gives the ASCII capital: 'r' is 114 and 'R' is 82.
    Type({stikrtest::Key(letter), stikrtest::Key(static_cast<char>(letter - 32)), stikrtest::Ctrl(letter),
          stikrtest::Alt(letter)});
    std::vector<std::uint8_t> codes;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t character = 0, scanCode = 0;
      ReadScanKey(character, scanCode);
      codes.push_back(scanCode);
    }
    // The four codes are compared with the first of them, so the test needs no table of expected
    // values.
    EXPECT_EQ(codes, std::vector<std::uint8_t>(4, codes[0])) << letter;
  }
}

// The code 0 of Ctrl-Break is a key like the others and no sign of an empty queue: the Down behind
// it must still be read.
TEST_F(KeyboardTest, ReadKeyCodeReturnsTheWholeCodeUnchanged) {
  Type({stikrtest::F1, stikrtest::Key('a'), stikrtest::CtrlBreak, stikrtest::Down});
  EXPECT_EQ(ReadKeyCode(), stikrtest::F1);
  EXPECT_EQ(ReadKeyCode(), stikrtest::Key('a'));
  EXPECT_EQ(ReadKeyCode(), 0);
  EXPECT_EQ(ReadKeyCode(), stikrtest::Down);
}

TEST_F(KeyboardTest, ReadKeyCodeGivesIdleTimeWhileItWaits) {
  // The key comes from the script, so the queue is empty when the reader starts and exactly one
  // wait is counted.
  Script({stikrtest::F1});
  std::uint64_t before = Host().nowMs;
  EXPECT_EQ(ReadKeyCode(), stikrtest::F1);
  EXPECT_EQ(Host().keyWaits, 1u);
  // The host's idle call takes virtual time; the key itself takes keyWaitMs.
  EXPECT_GT(Host().nowMs - before, Host().keyWaitMs);
}

TEST_F(KeyboardTest, ReadScanKeyAndConsoleReadCharWaitInsideTheKeyboardService) {
  Script({stikrtest::Key('a'), stikrtest::Key('b')});
  std::uint64_t before = Host().nowMs;
  std::uint8_t character = 0, scanCode = 0;
  ReadScanKey(character, scanCode);
  EXPECT_EQ(character, 'a');
  EXPECT_EQ(ConsoleReadChar(), 'b');
  EXPECT_EQ(Host().keyWaits, 2u);
  // An exact equality here, where ReadKeyCode is tested with "greater than": one idle call would
  // add virtual time and break it.
  EXPECT_EQ(Host().nowMs - before, 2 * Host().keyWaitMs);  // no idle calls
}

// The readers share one queue and none may read ahead into a private buffer, or the next reader
// would miss a key. ReadKeyCode returns both bytes, so the mask keeps the character.
TEST_F(KeyboardTest, TypeAheadIsReadInOrderByWhicheverReaderComesNext) {
  Type({stikrtest::Key('a'), stikrtest::Key('b'), stikrtest::Key('c'), stikrtest::Key('d')});
  std::uint8_t character = 0, scanCode = 0;
  ReadScanKey(character, scanCode);
  EXPECT_EQ(character, 'a');
  EXPECT_EQ(ReadKeyCode() & 0xFF, 'b');
  EXPECT_EQ(ConsoleReadChar(), 'c');
  ReadScanKey(character, scanCode);
  EXPECT_EQ(character, 'd');
}

// The 0 announces that a scan code follows. The second call returns that code without taking 'x'
// from the queue, which the third call then finds.
TEST_F(KeyboardTest, ConsoleReadCharGivesAKeyWithoutCharacterInTwoCalls) {
  Type({stikrtest::F1, stikrtest::Key('x')});
  EXPECT_EQ(ConsoleReadChar(), 0);
  EXPECT_EQ(ConsoleReadChar(), scan::F1);
  EXPECT_EQ(ConsoleReadChar(), 'x');
}

// Ctrl-Break has the key code 0, yet it must come out as the single character 3 and not as a 0
// with a scan code to follow.
TEST_F(KeyboardTest, CtrlBreakReadsAsCtrlC) {
  Type({stikrtest::CtrlBreak, stikrtest::Key('x')});
  EXPECT_EQ(ConsoleReadChar(), 3);
  EXPECT_EQ(ConsoleReadChar(), 'x');  // nothing pending after it
}

// The first call takes F1 off the queue and holds back its scan code. The two other readers then
// take 'a' and 'b', and the held code must outlast them.
TEST_F(KeyboardTest, ThePendingScanCodeWaitsForTheNextConsoleReadOnly) {
  Type({stikrtest::F1, stikrtest::Key('a'), stikrtest::Key('b')});
  EXPECT_EQ(ConsoleReadChar(), 0);
  // The other readers neither see nor clear it.
  std::uint8_t character = 0, scanCode = 0;
  ReadScanKey(character, scanCode);
  EXPECT_EQ(character, 'a');
  EXPECT_EQ(ReadKeyCode(), stikrtest::Key('b'));
  // It comes at once, without a key in the queue (an empty script would throw).
  ASSERT_EQ(pc::PendingKeys(), 0u);
  EXPECT_EQ(ConsoleReadChar(), scan::F1);
}

// Nothing is queued or scripted, so the wait ends in an exception instead of hanging the test.
TEST_F(KeyboardTest, AnEmptyQueueMakesConsoleReadCharWait) {
  EXPECT_THROW(ConsoleReadChar(), stikrtest::ScriptExhausted);
}

TEST_F(KeyboardTest, ResetForgetsThePendingScanCode) {
  Type({stikrtest::F1, stikrtest::Key('q')});
  EXPECT_EQ(ConsoleReadChar(), 0);
  // Without the reset the next call would return F1's scan code, and 'q' would come one call late.
  ResetConsoleReadChar();
  EXPECT_EQ(ConsoleReadChar(), 'q');
}

TEST_F(KeyboardTest, AcceptedKeyLoopDropsOtherKeysSilently) {
  ScanCodeSet accepted = MakeScanCodeSet({scan::Esc, scan::Space, scan::F1});
  EXPECT_EQ(accepted.count(), 3u);
  // The first three keys are dropped: Ctrl-Break has scan code 0, which is not in the set. F1 ends
  // the loop, so 'y' must stay queued.
  Type({stikrtest::Key('x'), stikrtest::CtrlBreak, stikrtest::Down, stikrtest::F1, stikrtest::Key('y')});
  std::uint64_t bells = pc::BellCount();
  EXPECT_EQ(ReadAcceptedKey(accepted), scan::F1);
  EXPECT_EQ(pc::BellCount(), bells);
  EXPECT_EQ(pc::PendingKeys(), 1u);  // the key after it is still there
  // Esc goes in behind the 'y' left over, so this second call has to drop one key before it
  // accepts one.
  Type({stikrtest::Esc});
  EXPECT_EQ(ReadAcceptedKey(accepted), scan::Esc);
}

TEST_F(KeyboardTest, AcceptedKeyLoopTakesTheScanCodeWhateverTheCharacter) {
  ScanCodeSet accepted = MakeScanCodeSet({scan::P});
  for (std::uint16_t key : {stikrtest::Key('p'), stikrtest::Key('P'), stikrtest::Ctrl('p'), stikrtest::Alt('p')}) {
    pc::PushKey(key);
    EXPECT_EQ(ReadAcceptedKey(accepted), scan::P);
  }
}

// The vector takes a plain function, which can carry no state, so the count lives outside it. The
// test that reads it sets it to 0 first.
int previousHandlerCalls = 0;
void PreviousHandler() { ++previousHandlerCalls; }

TEST_F(KeyboardTest, BreakHandlerSwallowsCtrlBreakAndIsGivenBackAtHalt) {
  previousHandlerCalls = 0;
  pc::SetVector(0x1B, &PreviousHandler);
  InstallBreakHandler();
  EXPECT_NE(pc::GetVector(0x1B), &PreviousHandler);
  EXPECT_NE(pc::GetVector(0x1B), nullptr);
  // The break is raised both as the bare interrupt and as the key press. Neither may be passed on
  // to the previous handler.
  pc::RaiseInterrupt(0x1B);
  pc::CtrlBreak();
  EXPECT_EQ(previousHandlerCalls, 0);
  // The program keeps running; the break arrives as a key code of 0.
  EXPECT_EQ(ReadKeyCode(), 0);
  // Halt leaves by throwing HaltSignal. Catching it here lets the test look at the vector after
  // the program's end.
  try {
    pc::Halt(0);
  } catch (const pc::HaltSignal&) {
  }
  EXPECT_EQ(pc::GetVector(0x1B), &PreviousHandler);
}

// The second install finds the program's own handler in the vector. If it saved that as the
// previous one, the restore would put back the wrong handler.
TEST_F(KeyboardTest, InstallingTwiceStillGivesBackTheOriginalVector) {
  pc::SetVector(0x1B, &PreviousHandler);
  InstallBreakHandler();
  InstallBreakHandler();
  RestoreBreakHandler();
  EXPECT_EQ(pc::GetVector(0x1B), &PreviousHandler);
  RestoreBreakHandler();  // a second restore changes nothing
  EXPECT_EQ(pc::GetVector(0x1B), &PreviousHandler);
}

}  // namespace
