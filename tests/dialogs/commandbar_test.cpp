// The command bar and the number entry.
#include "dialogs/commandbar.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/machine.h"
#include "pc/runtime.h"
#include "screen/area_fixture.h"
#include "screen/console.h"
#include "screen/keyboard.h"

namespace {

using namespace dialogs;
using namespace areatest;

// The screen is first filled with '#' in attribute 0x1E, so a cell of row 25 that the bar leaves
// alone gives itself away by its character and its colour.
TEST_F(AreasTest, CommandBar) {
  FillScreen('#', 0x1E);
  ShowCommandBar();
  EXPECT_EQ(RowText(25, 1, 61), "F1-help  \x19-next  Print  Margin  Home  NewFile  Ruler Esc-exit");
  EXPECT_EQ(RowText(25, 62, 80), std::string(19, ' '));
  // Highlighted: F1, the arrow and the letters each with the blank before them, Esc.
  std::string expected = "RRNNNNNNRRNNNNNNRRNNNNNRRNNNNNNRRNNNNRRNNNNNNNRRNNNNNRRRNNNNN" + std::string(19, 'N');
  std::string attrs;
  // Each cell becomes one letter: R for reverse 0x70, N for normal 0x07. The '?' for other
  // attributes matches nothing in the expected string, so a leftover 0x1E cell fails at its own
  // column.
  for (int c = 1; c <= 80; ++c) attrs.push_back(AttrAt(c, 25) == 0x70 ? 'R' : AttrAt(c, 25) == 0x07 ? 'N' : '?');
  EXPECT_EQ(attrs, expected);
  // Row 24 still holds the '#' fill, so neither the drawing nor a scroll has touched the row above
  // the bar.
  EXPECT_EQ(Trimmed(24), std::string(80, '#'));
  EXPECT_EQ(screen::consoleState.textAttribute, 0x07);
  // windowTop counts rows from 0, so 24 stands for row 25.
  EXPECT_EQ(screen::consoleState.windowTop, 24);  // row 25 stays the window
}

// One typed line and its outcome. Accepted cases use value and ignore refusal, refused ones the
// other way round, which is why the unused member is just "" or 0 in the table. The name becomes
// part of the test's name, so it must be unique and made of letters and digits.
struct NumberCase {
  const char* name;
  const char* typed;
  bool accepted;
  std::int16_t value;
  const char* refusal;  // the message after the entry, when refused
};

class ReadNumberTable : public AreasTest, public testing::WithParamInterface<NumberCase> {};

constexpr char kPrompt[] = "New left Margin (0..255): ";
constexpr char kIllegal[] = " - ILLEGAL ENTRY";

TEST_P(ReadNumberTable, AcceptsOnlyAWholeNumberInRange) {
  const NumberCase& c = GetParam();
  // Bells are compared with this starting count, so the test does not depend on what rang earlier.
  std::uint64_t bells = pc::BellCount();
  TypeLine(c.typed);
  if (c.accepted) {
    EXPECT_EQ(ReadNumber(kPrompt, kIllegal, 0, 255), c.value);
    EXPECT_EQ(pc::BellCount(), bells);
    EXPECT_EQ(Trimmed(25), "");  // the line end emptied row 25
    return;
  }
  // The refusal waits for a key; with the script empty the wait ends the test there.
  EXPECT_THROW(ReadNumber(kPrompt, kIllegal, 0, 255), stikrtest::ScriptExhausted);
  EXPECT_EQ(pc::BellCount(), bells + 1);
  // The row starts with the typed text and not with the prompt: a refusal shows the entry again
  // from column 1, followed by the reason and the request for a key.
  EXPECT_EQ(Trimmed(25), std::string(c.typed) + c.refusal + " - any key to continue...");
}

// Two refusals are told apart. Text that is no whole number, or that does not fit 32 bits, is an
// illegal entry, so 2147483648 is illegal while 2147483647 is merely out of range. The wrap cases
// would pass as 0 or 5 if the value were cut to 16 bits before the range check, and $FFFFFFFF must
// be refused for its range too.
INSTANTIATE_TEST_SUITE_P(
    Entries, ReadNumberTable,
    testing::Values(NumberCase{"Plain", "12", true, 12, ""}, NumberCase{"LeadingBlank", " 12", true, 12, ""},
                    NumberCase{"Plus", "+7", true, 7, ""}, NumberCase{"MinusZero", "-0", true, 0, ""},
                    NumberCase{"Low", "0", true, 0, ""}, NumberCase{"High", "255", true, 255, ""},
                    NumberCase{"Hex", "$FF", true, 255, ""}, NumberCase{"HexLower", "$0a", true, 10, ""},
                    NumberCase{"TrailingBlank", "12 ", false, 0, kIllegal},
                    NumberCase{"InnerBlank", "1 2", false, 0, kIllegal},
                    NumberCase{"Letters", "abc", false, 0, kIllegal},
                    NumberCase{"DigitLetter", "1O", false, 0, kIllegal},
                    NumberCase{"Empty", "", false, 0, kIllegal},
                    NumberCase{"OnlyBlanks", "  ", false, 0, kIllegal},
                    NumberCase{"SignOnly", "-", false, 0, kIllegal},
                    NumberCase{"DollarOnly", "$", false, 0, kIllegal},
                    NumberCase{"TooLong", "2147483648", false, 0, kIllegal},
                    NumberCase{"MinusOne", "-1", false, 0, " - OUT OF RANGE"},
                    NumberCase{"JustAbove", "256", false, 0, " - OUT OF RANGE"},
                    // 65541 would be 5 if cut to 16 bits: it is out of range.
                    NumberCase{"SixteenBitWrap", "65541", false, 0, " - OUT OF RANGE"},
                    NumberCase{"NegativeWrap", "-65536", false, 0, " - OUT OF RANGE"},
                    NumberCase{"HexWrap", "$10005", false, 0, " - OUT OF RANGE"},
                    NumberCase{"HexNegative", "$FFFFFFFF", false, 0, " - OUT OF RANGE"},
                    NumberCase{"Largest", "2147483647", false, 0, " - OUT OF RANGE"}),
    [](const testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

TEST_F(AreasTest, ReadNumberShowsThePromptAndEchoesTheTyping) {
  // No line end is typed, so the script runs out in the middle of the entry and row 25 still shows
  // the prompt and its echo.
  TypeText("3");
  EXPECT_THROW(ReadNumber(kPrompt, kIllegal, 0, 255), stikrtest::ScriptExhausted);
  EXPECT_EQ(Trimmed(25), std::string(kPrompt) + "3");
}

// Every refusal takes one key before the prompt returns. Were the q not taken, it would land in
// front of 42 and spoil that entry.
TEST_F(AreasTest, ReadNumberAsksAgainAfterARefusalUntilAValidNumber) {
  TypeLine("300");
  pc::PushKey(stikrtest::F1);  // a key without a character continues once, both halves read
  TypeLine("x");
  pc::PushKey(stikrtest::Key('q'));
  TypeLine("42");
  // This key stays behind as a marker: if it is the next character read after the call, the
  // entries and the refusals have used up exactly their own keys.
  pc::PushKey(stikrtest::Key('z'));
  std::uint64_t bells = pc::BellCount();
  EXPECT_EQ(ReadNumber(kPrompt, kIllegal, 0, 255), 42);
  EXPECT_EQ(pc::BellCount(), bells + 2);
  EXPECT_EQ(screen::ConsoleReadChar(), 'z');  // nothing of F1 was left pending
}

// The upper bound itself is accepted and the number after it refused. The range message comes from
// ReadNumber, as the caller passes only the text for an illegal entry.
TEST_F(AreasTest, ReadNumberQuantityRange) {
  TypeLine("999");
  EXPECT_EQ(ReadNumber("Quantity: ", kIllegal, 0, 999), 999);
  TypeLine("1000");
  EXPECT_THROW(ReadNumber("Quantity: ", kIllegal, 0, 999), stikrtest::ScriptExhausted);
  EXPECT_EQ(Trimmed(25), "1000 - OUT OF RANGE - any key to continue...");
}

// The bounds here are the ends of the 16-bit result, so both must come back without a change of
// sign.
TEST_F(AreasTest, ReadNumberNegativeBounds) {
  TypeLine("-32768");
  EXPECT_EQ(ReadNumber("n: ", kIllegal, -32768, 32767), -32768);
  TypeLine("32767");
  EXPECT_EQ(ReadNumber("n: ", kIllegal, -32768, 32767), 32767);
}

}  // namespace
