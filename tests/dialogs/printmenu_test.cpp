// The print menu, the printer question, the ports and the readiness test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/printer_double.h"
#include "dialogs/commandbar.h"
#include "dialogs/printmenu.h"
#include "screen/areas.h"
#include "screen/console.h"
#include "screen/display.h"

namespace {

using namespace stikrtest;

class PrintMenuTest : public PrinterPortFixture {};

// One visit to the menu: the keys, the number of labels it returns, the port it leaves and the
// bells it rings. The count is 0 for Esc, for a quantity of 0 and for a change of printer.
struct MenuCase {
  const char* name;
  std::vector<std::uint16_t> keys;
  int count;
  int port;   // printerNumber afterwards
  unsigned bells;
};

class PrintMenuKeysTest : public PrintMenuTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(PrintMenuKeysTest, CountPortAndBells) {
  const MenuCase& c = GetParam();
  Doubles().Script(c.keys);
  std::int16_t count = dialogs::PrintMenu();
  EXPECT_EQ(count, c.count);
  EXPECT_EQ(dialogs::printerNumber, c.port);
  EXPECT_EQ(Doubles().bells, c.bells);
  EXPECT_EQ(Doubles().ScriptLeft(), 0u) << "every key was read";
  EXPECT_EQ(pc::PendingKeys(), 0u) << "nothing left for a later prompt";
}

// Joins groups of keys into one script, because Keys yields a whole list that cannot stand among
// single key codes. The groups m, "25" and Enter become four codes in that order.
std::vector<std::uint16_t> Seq(std::initializer_list<std::vector<std::uint16_t>> parts) {
  std::vector<std::uint16_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The two questions refuse differently. A refused quantity waits for a key before it asks again,
// hence the z after 1000 and the F3 after ten. A refused printer number rings and asks at once, so
// the next key is already the new answer. Only its first character counts: "2abc" selects port 2,
// a blank before the 2 is refused, and an empty answer keeps the port.
INSTANTIATE_TEST_SUITE_P(
    Keys, PrintMenuKeysTest,
    ::testing::Values(
        MenuCase{"PrintSingle", {Key('P')}, 1, 1, 0}, MenuCase{"SmallP", {Key('p')}, 1, 1, 0},
        MenuCase{"CtrlP", {Ctrl('p')}, 1, 1, 0}, MenuCase{"AltP", {Alt('p')}, 1, 1, 0},
        MenuCase{"Esc", {Esc}, 0, 1, 0},
        MenuCase{"OtherKeysDroppedSilently", {Key('x'), Enter, F1, Space, CtrlBreak, Key('p')}, 1, 1, 0},
        MenuCase{"MultipleTwentyFive", Seq({{Key('m')}, Keys("25"), {Enter}}), 25, 1, 0},
        MenuCase{"MultipleZero", Seq({{Key('M')}, Keys("0"), {Enter}}), 0, 1, 0},
        MenuCase{"MultipleThousandRefused", Seq({{Key('m')}, Keys("1000"), {Enter, Key('z')}, Keys("999"), {Enter}}),
                 999, 1, 1},
        MenuCase{"MultipleNotANumber", Seq({{Key('m')}, Keys("ten"), {Enter, F3}, Keys("10"), {Enter}}), 10, 1, 1},
        MenuCase{"OtherPrinterEmptyKeepsPort", {Key('o'), Enter}, 0, 1, 0},
        MenuCase{"OtherPrinterThree", {Key('O'), Key('3'), Enter}, 0, 3, 0},
        MenuCase{"OtherPrinterTwoAndMore", Seq({{Key('o')}, Keys("2abc"), {Enter}}), 0, 2, 0},
        MenuCase{"OtherPrinterFourRefused", {Key('o'), Key('4'), Enter, Key('3'), Enter}, 0, 3, 1},
        MenuCase{"OtherPrinterLeadingBlankRefused", {Key('o'), Space, Key('2'), Enter, Key('2'), Enter}, 0, 2, 1},
        MenuCase{"OtherPrinterZeroAndLetterRefused", {Key('o'), Key('0'), Enter, Key('a'), Enter, Enter}, 0, 1, 2}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

TEST_F(PrintMenuTest, MenuLineAndItsHighlights) {
  Doubles().Script({Esc});
  Screen atWait;
  // The line is captured while the menu waits for its key, as that is when the user sees it.
  Doubles().OnKeyWait([&] { atWait = Screen::Capture(); });
  dialogs::PrintMenu();
  EXPECT_EQ(atWait.Trimmed(25), " Print single   Multiple   Other printer Esc-exit");
  EXPECT_EQ(atWait.Highlighted(25), (std::vector<std::string>{" P", " M", " O", "Esc"}));
}

TEST_F(PrintMenuTest, PrinterQuestionShowsThePortAndIsAskedAgainFromTheStart) {
  // Only the number changes here; the port opened by the fixture is still LPT1. The [2] in the
  // question therefore comes from printerNumber.
  dialogs::printerNumber = 2;
  std::vector<std::string> rows;
  Doubles().OnKeyWait([&] { rows.push_back(Screen::Capture().Trimmed(25)); });
  Doubles().Script({Key('o'), Key('9'), Enter, Key('1'), Enter});
  EXPECT_EQ(dialogs::PrintMenu(), 0);
  // One row per key: the menu, the empty question, the question with the 9, the question asked
  // again, and the question with the 1. The assertion stops the test before a missing row is
  // indexed.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1], "Printer # 1 through 3: [2]");
  EXPECT_EQ(rows[2], "Printer # 1 through 3: [2] 9");
  EXPECT_EQ(rows[3], "Printer # 1 through 3: [2]") << "the refused entry is gone, the question starts again";
  EXPECT_EQ(dialogs::printerNumber, 1);
}

TEST_F(PrintMenuTest, QuantityQuestionReplacesTheMenuLine) {
  std::vector<std::string> rows;
  Doubles().OnKeyWait([&] { rows.push_back(Screen::Capture().Trimmed(25)); });
  Doubles().Script({Key('m'), Key('5'), Enter});
  EXPECT_EQ(dialogs::PrintMenu(), 5);
  // The three waits are for the menu, the empty question and the question after the 5 was typed.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], "Multiple quantity (0..999):");
}

TEST_F(PrintMenuTest, ChoosingThePortManyTimesClosesBeforeEachOpening) {
  for (int i = 0; i < 20; ++i) {
    // The ports go round 1, 2, 3, 1 and so on; the last round has i = 19, and 19 % 3 = 1 gives
    // port 2. The first round picks LPT1 while it is already open, and that counts as a close and
    // a new opening too.
    char digit = static_cast<char>('1' + i % 3);
    Doubles().Script({Key('o'), Key(digit), Enter});
    EXPECT_EQ(dialogs::PrintMenu(), 0);
  }
  EXPECT_EQ(dialogs::printerNumber, 2);
  EXPECT_TRUE(dialogs::printerOutput.open);
  EXPECT_EQ(dialogs::printerOutput.port, 2);
  int closes = Port(1).closes + Port(2).closes + Port(3).closes;
  EXPECT_EQ(closes, 20) << "the stream open at start and each later one was closed before the next";
  const std::uint8_t byte = 'Z';
  // A byte sent through the stream shows where it really leads, beyond what its own port member
  // says.
  pc::WriteText(dialogs::printerOutput, &byte, 1);
  EXPECT_EQ(Port(2).bytes, "Z");
  EXPECT_EQ(Port(1).bytes + Port(3).bytes, "");
}

struct StatusCase {
  std::uint8_t status;
  bool ready;
};

class PrinterReadyTest : public PrintMenuTest, public ::testing::WithParamInterface<StatusCase> {};

// Bits 7 and 4 must be set and bits 5, 3 and 0 clear; the others are ignored. 0xD6 & 0xB9 gives
// 0x90, which is ready, while 0xB0 & 0xB9 stays 0xB0 because of bit 5, which is not.
TEST_P(PrinterReadyTest, MaskB9MustGive90) {
  Port(2).status = GetParam().status;
  // Port 1 gets the same byte with bit 4 turned over. When port 2 is ready, port 1 is not, so a
  // reading of the wrong port gives the wrong answer.
  Port(1).status = static_cast<std::uint8_t>(GetParam().status ^ 0x10);
  EXPECT_EQ(dialogs::PrinterReady(2), GetParam().ready);
  EXPECT_EQ(Port(2).statusReads, 1) << "port n is BIOS printer n - 1";
}

INSTANTIATE_TEST_SUITE_P(
    StatusBytes, PrinterReadyTest,
    ::testing::Values(StatusCase{0x90, true}, StatusCase{0xD0, true}, StatusCase{0xD6, true},
                      StatusCase{0x96, true},   // acknowledge and bits 2, 1 do not count
                      StatusCase{0x10, false},  // busy
                      StatusCase{0x80, false},  // off-line
                      StatusCase{0xB0, false},  // out of paper
                      StatusCase{0x98, false},  // error
                      StatusCase{0x91, false},  // time-out
                      StatusCase{0x01, false}, StatusCase{0x00, false}, StatusCase{0xFF, false}));

// The double's default status 0x90 means ready, so the check must pass without a notice, a key or
// a bell.
TEST_F(PrintMenuTest, CheckPrinterReadyAsksNothing) {
  EXPECT_TRUE(dialogs::CheckPrinter(1));
  EXPECT_EQ(Doubles().keyWaits, 0u);
  EXPECT_EQ(Doubles().bells, 0u);
}

TEST_F(PrintMenuTest, CheckPrinterNotReadyNoticeBeepsWaitsAndClears) {
  Port(3).status = 0xB0;
  screen::SelectArea(5);
  Screen atWait;
  Doubles().OnKeyWait([&] { atWait = Screen::Capture(); });
  // F10 has no character and is read in two halves; the pending count at the end shows that both
  // were taken.
  Doubles().Script({F10});
  EXPECT_FALSE(dialogs::CheckPrinter(3));
  EXPECT_EQ(atWait.Trimmed(25), "Printer LPT3 not ready -- Any key");
  EXPECT_EQ(atWait.Highlighted(25), std::vector<std::string>{"Any key"});
  EXPECT_EQ(Doubles().bells, 1u);
  EXPECT_EQ(Screen::Capture().Trimmed(25), "");
  EXPECT_EQ(pc::PendingKeys(), 0u);
}

TEST_F(PrintMenuTest, FileTargetThatCannotBeOpenedIsNotReady) {
  // The fixture's own host, with real printer ports over host targets.
  pc::SetHost(&Host());
  // The directory does not exist, so the file for port 1 cannot be created, whereas port 2 gets a
  // file directly in the temporary directory. The ports are thus judged by their target, with no
  // status byte set by the test.
  Host().SetPrinterTarget(1, Temp() / "no/such/dir/lpt1.prn");
  Host().SetPrinterTarget(2, Temp() / "lpt2.prn");
  EXPECT_FALSE(dialogs::PrinterReady(1));
  EXPECT_TRUE(dialogs::PrinterReady(2));
}

}  // namespace
