/*
 * Feeds "@" command lines and number texts to the parser and checks either the settings that
 * result or the exit code and report of a fatal end. The settings are one global, labelSettings,
 * so the table-driven tests put it back to its defaults before each case. A bad command halts the
 * program, so such calls run inside ExitCodeOf, which gives the halt code back for comparison. The
 * last two tests go beneath the commands, to the attribute table and the number parser.
 */
#include "labelfile/commands.h"

#include <gtest/gtest.h>

#include <string>

#include "labelfile/label_fixture.h"
#include "labelfile/reader.h"

namespace {

using labelfile::labelSettings;
using labeltest::LabelTest;

class ColumnCommandTest : public LabelTest {};

// A row states all three fields, so a command that also changes a neighbouring field fails. Fields
// the command leaves alone show the defaults: margin 0, height 5, skip 1.
struct SettingCase {
  const char* line;
  std::int16_t margin;
  std::uint8_t height;
  std::uint8_t skip;
};

// Blanks and control characters drop out before the number is read, so "@ M 1 0" is M with 10. A
// run of "@" at the start counts as one, and "$" starts a hexadecimal number: "$FF" is 255.
TEST_F(ColumnCommandTest, CommandsSetTheirFieldWhateverTheBlanksCaseAndLeadingSigns) {
  // The last row's literal is split before the 3 because "\x1F3" would be read as one hexadecimal
  // escape.
  const SettingCase cases[] = {
      {"@m 10", 10, 5, 1},      {"@M10", 10, 5, 1},        {"@@M10", 10, 5, 1},
      {"@ M 1 0", 10, 5, 1},    {"@@@ m\t1\t0 ", 10, 5, 1}, {"@M+7", 7, 5, 1},
      {"@M-0", 0, 5, 1},        {"@M$FF", 255, 5, 1},      {"@m$ff", 255, 5, 1},
      {"@M   255", 255, 5, 1},  {"@M0", 0, 5, 1},          {"@L1", 0, 1, 1},
      {"@l 15", 0, 15, 1},      {"@L$F", 0, 15, 1},        {"@S0", 0, 5, 0},
      {"@s 99", 0, 5, 99},      {"@S+0", 0, 5, 0},         {"@\x01L\x1F" "3", 0, 3, 1},
  };
  for (const SettingCase& c : cases) {
    SCOPED_TRACE(c.line);
    labelSettings = labelfile::LabelSettings{};
    labelfile::ExecuteColumnCommand(c.line);
    EXPECT_EQ(labelSettings.leftMargin, c.margin);
    EXPECT_EQ(labelSettings.labelHeight, c.height);
    EXPECT_EQ(labelSettings.skipLines, c.skip);
  }
}

struct ErrorCase {
  const char* line;
  int exitCode;
  const char* message;
};

const char kAttributeMessage[] = "Legal chars after \"@A\" are HWDNBECSIU";

// The rows also fix the order of the checks. A missing parameter is found before the letter is
// judged, so "@X" gives 5 but "@X1" gives 4. A blank ends the run of leading "@", so in "@ @M10"
// the second "@" is taken as the command letter. "$FFFFFFFF" is a valid number, -1, and fails on
// range, while 2147483648 does not fit 32 signed bits and counts as illegal characters.
TEST_F(ColumnCommandTest, BadCommandsEndTheProgramWithTheirMessageAndExitCode) {
  const ErrorCase cases[] = {
      {"@L", 5, "Missing parameters"},
      {"@", 5, "Missing parameters"},
      {"@@@  \t", 5, "Missing parameters"},
      {"@X", 5, "Missing parameters"},
      {"@A", 5, "Missing parameters"},
      {"@X1", 4, "Legal @cmds are A, L, M, S"},
      {"@ @M10", 4, "Legal @cmds are A, L, M, S"},
      {"@L0", 3, "Range is 1 through 15"},
      {"@L16", 3, "Range is 1 through 15"},
      {"@L-1", 3, "Range is 1 through 15"},
      {"@S100", 3, "Range is 0 through 99"},
      {"@M256", 3, "Range is 0 through 255"},
      {"@M-1", 3, "Range is 0 through 255"},
      {"@M$FFFFFFFF", 3, "Range is 0 through 255"},
      {"@L1O", 4, "Illegal char(s) - use only digits 0..9"},
      {"@M$", 4, "Illegal char(s) - use only digits 0..9"},
      {"@M+", 4, "Illegal char(s) - use only digits 0..9"},
      {"@M1-", 4, "Illegal char(s) - use only digits 0..9"},
      {"@M$G", 4, "Illegal char(s) - use only digits 0..9"},
      {"@S2147483648", 4, "Illegal char(s) - use only digits 0..9"},
      {"@AX", 4, kAttributeMessage},
      {"@AH X", 4, kAttributeMessage},
      {"@ahbz", 4, kAttributeMessage},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.line);
    labelSettings = labelfile::LabelSettings{};
    int code = ExitCodeOf([&] { labelfile::ExecuteColumnCommand(c.line); });
    EXPECT_EQ(code, c.exitCode);
    // The whole row is compared, so remains of a longer message from the case before would fail
    // too.
    EXPECT_EQ(Row(8), std::string(c.message));
  }
}

TEST_F(ColumnCommandTest, TheReportShowsTheLineAsWrittenAndClosesTheFile) {
  // Without its blanks the bad line is L with 20, above the limit of 15, hence exit code 3. The
  // report must still quote it with blanks and both "@" signs.
  std::string name = PutFile("BAD.LBL", "Ann\r\n@@ l 2 0\r\nBob\r\n");
  labelfile::labelFileName = name;
  labelfile::OpenLabelFile(pc::String(name));
  int code = ExitCodeOf([] { labelfile::ReadNextLabel(); });
  EXPECT_EQ(code, 3);
  EXPECT_FALSE(labelfile::labelFile.open);
  // Apart from the two report rows, everything from row 4 down must be blank; rows 1 to 3 are not
  // checked.
  for (int row = 4; row <= 25; ++row) {
    if (row == 7 || row == 8) continue;
    EXPECT_EQ(Row(row), "") << "row " << row;
  }
  EXPECT_EQ(Row(7), name + " - ERROR in cmd \"@@ l 2 0\"");
  EXPECT_EQ(Row(8), "Range is 1 through 15");
}

// Under the lock the parameter is not even parsed: "@Mabc" and "@M999" would otherwise be fatal.
// The check for a missing parameter comes before the lock, so a bare "@M" still ends with 5.
TEST_F(ColumnCommandTest, ALockedMarginIgnoresMarginParametersButNotAMissingOne) {
  labelSettings.marginLocked = true;
  labelSettings.leftMargin = 12;
  for (const char* line : {"@M999", "@Mabc", "@m 3", "@M-1"}) {
    SCOPED_TRACE(line);
    labelfile::ExecuteColumnCommand(line);
    EXPECT_EQ(labelSettings.leftMargin, 12);
  }
  EXPECT_EQ(ExitCodeOf([] { labelfile::ExecuteColumnCommand("@M"); }), 5);
  EXPECT_EQ(Row(8), "Missing parameters");
}

TEST_F(ColumnCommandTest, TheLockLeavesTheOtherCommandsAlone) {
  labelSettings.marginLocked = true;
  labelfile::ExecuteColumnCommand("@L3");
  labelfile::ExecuteColumnCommand("@S7");
  EXPECT_EQ(labelSettings.labelHeight, 3);
  EXPECT_EQ(labelSettings.skipLines, 7);
  EXPECT_EQ(ExitCodeOf([] { labelfile::ExecuteColumnCommand("@L99"); }), 3);
}

std::string Codes(const pc::ShortString<20>& codes) { return codes.str(); }

// The first command fills all fifteen positions, so the second shows which ones it touches. Blanks
// do not take up a position: "h b" sets the first and second, stored as capitals, and the other
// thirteen keep their 'I'.
TEST_F(ColumnCommandTest, AttributeLettersSetTheirPositionsAndLeaveTheRest) {
  labelfile::ExecuteColumnCommand(pc::String("@A" + std::string(15, 'I')));
  labelfile::ExecuteColumnCommand("@a h b");
  EXPECT_EQ(labelSettings.lineAttributeLetters[0], 'H');
  EXPECT_EQ(labelSettings.lineAttributeLetters[1], 'B');
  EXPECT_EQ(Codes(labelSettings.lineAttributeCodes[0]), "\x1B\x57\x31\x1B\x45");
  EXPECT_EQ(Codes(labelSettings.lineAttributeCodes[1]), "\x1B\x50\x1B\x45");
  for (std::size_t i = 2; i < 15; ++i) {
    EXPECT_EQ(labelSettings.lineAttributeLetters[i], 'I') << i;
    EXPECT_EQ(Codes(labelSettings.lineAttributeCodes[i]), "\x1B\x34\x1B\x45") << i;
  }
}

TEST_F(ColumnCommandTest, LettersAfterTheFifteenthAreIgnoredEvenWhenInvalid) {
  // X and Y are the 16th and 17th letters. X is fatal within the first fifteen, so getting past
  // this call shows that the surplus is never examined.
  labelfile::ExecuteColumnCommand("@AHWDNBECSIUHWDNBXY");
  const char expected[] = "HWDNBECSIUHWDNB";
  for (std::size_t i = 0; i < 15; ++i) {
    EXPECT_EQ(labelSettings.lineAttributeLetters[i], static_cast<std::uint8_t>(expected[i])) << i;
    // The command spells the table's ten letters in table order and then starts again, so index
    // 12, a 'D', must match entry 2.
    EXPECT_EQ(labelSettings.lineAttributeCodes[i], labelfile::PrinterAttributeTable[i % 10].codes) << i;
  }
}

TEST(PrinterAttributeTable, HoldsTheTenLettersInOrderWithTheirSequences) {
  struct Entry {
    char letter;
    const char* name;
    const char* cpi;
    const char* setup;
    std::string codes;
  };
  const Entry expected[] = {
      {'H', "Huge", "5", "Expanded + Emphasized", "\x1B\x57\x31\x1B\x45"},
      {'W', "Wide", "8.5", "Expanded + Compressed", "\x1B\x57\x31\x0F"},
      {'D', "Draft", "10", "Pica (power-on default)", "\x1B\x50"},
      {'N', "NLQ", "10", "Near Letter Quality", "\x1B\x78\x31"},
      {'B', "Bold", "10", "Pica + Emphasized", "\x1B\x50\x1B\x45"},
      {'E', "Elite", "12", "Elite", "\x1B\x4D"},
      {'C', "Compress", "17.125", "Compressed", "\x0F"},
      {'S', "Small", "20", "Compressed + Elite", "\x0F\x1B\x4D"},
      {'I', "Italic", "10", "Italic + Emphasized", "\x1B\x34\x1B\x45"},
      {'U', "UnderLin", "10", "Underlined + Emphasized", "\x1B\x2D\x31\x1B\x45"},
  };
  // The loop below indexes ten entries, so another size has to stop the test here.
  ASSERT_EQ(labelfile::PrinterAttributeTable.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) {
    const labelfile::PrinterAttribute& a = labelfile::PrinterAttributeTable[i];
    SCOPED_TRACE(expected[i].letter);
    EXPECT_EQ(a.letter, static_cast<std::uint8_t>(expected[i].letter));
    EXPECT_STREQ(a.name, expected[i].name);
    EXPECT_STREQ(a.cpi, expected[i].cpi);
    EXPECT_STREQ(a.setup, expected[i].setup);
    EXPECT_EQ(a.codes.str(), expected[i].codes);
  }
}

struct NumberCase {
  std::string text;
  std::int32_t low, high;
  int code;
  std::int32_t value;  // when code is 0
};

// A positive result is the 1-based place where parsing stopped: 2 for "1O", and one past the end
// for a lone "+". Leading blanks are skipped, but a trailing one is an error. 2147483648 fails at
// 10, the digit that overflows. 65541 would become 5 if cut to 16 bits, so its -1 shows that the
// range is tested on the full value.
TEST(ParseNumberInRange, GivesZeroAndTheValueMinusOneOrTheOffendingPosition) {
  const NumberCase cases[] = {
      {"12", 0, 255, 0, 12},
      {"  12", 0, 255, 0, 12},
      {"+7", 0, 255, 0, 7},
      {"-5", -10, 10, 0, -5},
      {"$ff", 0, 255, 0, 255},
      {"$FFFFFFFF", -1, 0, 0, -1},
      {"2147483647", 0, 2147483647, 0, 2147483647},
      {"256", 0, 255, -1, 0},
      {"-1", 0, 255, -1, 0},
      {"65541", 0, 255, -1, 0},
      {"1O", 0, 255, 2, 0},
      {"x", 0, 255, 1, 0},
      {"+", 0, 255, 2, 0},
      {"$", 0, 255, 2, 0},
      {"12 ", 0, 255, 3, 0},
      {"2147483648", 0, 255, 10, 0},
      // Only the first 79 characters count.
      {std::string(78, ' ') + "7x", 0, 255, 0, 7},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    // No case expects -999, so finding it afterwards proves that a failed parse left the output
    // untouched.
    std::int32_t value = -999;
    EXPECT_EQ(labelfile::ParseNumberInRange(pc::String(c.text), c.low, c.high, value), c.code);
    EXPECT_EQ(value, c.code == 0 ? c.value : -999);
  }
}

}  // namespace
