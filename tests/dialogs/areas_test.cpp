// The screen areas, the command bar, the number entry and the fatal reports.
#include "dialogs/areas.h"

#include <gtest/gtest.h>

#include <string>

#include "app/state.h"
#include "labelfile/reader.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "screen/console.h"
#include "screen/keyboard.h"
#include "support/scripted_host.h"

namespace {

using namespace dialogs;

// Checks the dialogs by reading the text screen back from video memory at segment 0xB800, where
// each cell is a character byte followed by an attribute byte. Helpers take columns and rows
// counted from 1, and tests usually fill the screen with a known pattern first, so that a stray
// change shows. Keys are queued before the call that reads them; when the queue runs dry, the wait
// throws ScriptExhausted, which lets a test stop inside a dialog and look at the screen. Reports
// that end the program run inside HaltCode, which hands back their exit code.
std::uint8_t CharAt(int column, int row) {
  return pc::ReadByte(0xB800, static_cast<std::uint16_t>(((row - 1) * 80 + column - 1) * 2));
}
// The attribute sits one byte after its character: column 80 of row 25 is at (24 * 80 + 79) * 2 +
// 1 = 3999, the last byte of the page.
std::uint8_t AttrAt(int column, int row) {
  return pc::ReadByte(0xB800, static_cast<std::uint16_t>(((row - 1) * 80 + column - 1) * 2 + 1));
}
std::string RowText(int row, int from = 1, int to = 80) {
  std::string s;
  for (int c = from; c <= to; ++c) s.push_back(static_cast<char>(CharAt(c, row)));
  return s;
}
std::string Trimmed(int row) {
  std::string s = RowText(row);
  // On a blank row the search returns npos, and npos + 1 wraps to 0, so the whole string is erased
  // and the result is empty.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}
void FillScreen(std::uint8_t ch, std::uint8_t attr) {
  for (int i = 0; i < 80 * 25; ++i) {
    pc::WriteByte(0xB800, static_cast<std::uint16_t>(2 * i), ch);
    pc::WriteByte(0xB800, static_cast<std::uint16_t>(2 * i + 1), attr);
  }
}
// The cursor and the start of the page are both counted in cells, so their difference is the cell
// on the visible page. Cell 240 with 80 columns gives column 240 % 80 + 1 = 1 and row 240 / 80 + 1
// = 4.
std::pair<int, int> ShownCursor() {
  pc::DisplaySnapshot d = pc::Display();
  int cell = d.cursorLocation - d.startAddress;
  return {cell % d.columns + 1, cell / d.columns + 1};
}

class AreasTest : public stikrtest::ScriptedPcFixture {
 protected:
  void SetUp() override {
    stikrtest::ScriptedPcFixture::SetUp();
    screen::ConsoleStart();
    // Set after the console has started, so that each test begins with 0x07 whatever the start
    // left there.
    screen::consoleState.textAttribute = 0x07;
  }
  // Leaves the entry unfinished, as no Enter follows; TypeLine completes it.
  void TypeText(const std::string& text) {
    for (char c : text) pc::PushKey(stikrtest::Key(c));
  }
  void TypeLine(const std::string& text) {
    TypeText(text);
    pc::PushKey(stikrtest::Enter);
  }
};

// Edges are counted from 1 and belong to the area, so top 6 with bottom 6 is a single row.
struct AreaCase {
  int area;
  int left, top, right, bottom;
};

class AreaTable : public AreasTest, public testing::WithParamInterface<AreaCase> {};

// The fill attribute 0x1E and the current attribute 0x17 differ, so the test sees both that blanks
// were written and which attribute they took. All areas are 80 columns wide, so the row alone
// decides whether a cell is inside.
TEST_P(AreaTable, ClearAreaBlanksExactlyItsRectangle) {
  const AreaCase& c = GetParam();
  FillScreen('#', 0x1E);
  screen::consoleState.textAttribute = 0x17;
  ClearArea(c.area);
  for (int row = 1; row <= 25; ++row) {
    bool inside = row >= c.top && row <= c.bottom;
    EXPECT_EQ(RowText(row), std::string(80, inside ? ' ' : '#')) << "area " << c.area << " row " << row;
    EXPECT_EQ(AttrAt(1, row), inside ? 0x17 : 0x1E);
  }
  EXPECT_EQ(ShownCursor(), std::make_pair(c.left, c.top));
}

TEST_P(AreaTable, SelectAreaMakesItTheWindowAndChangesNothingOnScreen) {
  const AreaCase& c = GetParam();
  FillScreen('#', 0x1E);
  SelectArea(c.area);
  // The console keeps window edges counted from 0, while the area table counts from 1: area 4,
  // rows 7 to 24, becomes window rows 6 to 23.
  EXPECT_EQ(screen::consoleState.windowLeft, c.left - 1);
  EXPECT_EQ(screen::consoleState.windowTop, c.top - 1);
  EXPECT_EQ(screen::consoleState.windowRight, c.right - 1);
  EXPECT_EQ(screen::consoleState.windowBottom, c.bottom - 1);
  EXPECT_EQ(ShownCursor(), std::make_pair(c.left, c.top));
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowText(row), std::string(80, '#'));
  // Area numbers start at 1 and the array at 0, hence the shift by one.
  EXPECT_EQ(screenAreas[c.area - 1].top, c.top);
  EXPECT_EQ(screenAreas[c.area - 1].bottom, c.bottom);
}

INSTANTIATE_TEST_SUITE_P(Areas, AreaTable,
                         testing::Values(AreaCase{1, 1, 4, 80, 25}, AreaCase{2, 1, 6, 80, 6}, AreaCase{3, 1, 5, 80, 5},
                                         AreaCase{4, 1, 7, 80, 24}, AreaCase{5, 1, 25, 80, 25},
                                         AreaCase{6, 1, 4, 80, 4}, AreaCase{7, 1, 5, 80, 25}));

// 0 and 8 lie just outside the areas 1 to 7. Area 4 is selected first so that its window, rows 6
// to 23 counted from 0, shows whether either call moved anything.
TEST_F(AreasTest, AnAreaNumberOutsideTheTableChangesNothing) {
  SelectArea(4);
  ClearArea(0);
  ClearArea(8);
  EXPECT_EQ(screen::consoleState.windowTop, 6);
  EXPECT_EQ(screen::consoleState.windowBottom, 23);
}

TEST_F(AreasTest, CommandBar) {
  FillScreen('#', 0x1E);
  ShowCommandBar();
  EXPECT_EQ(RowText(25, 1, 61), "F1-help  \x19-next  Print  Margin  Home  NewFile  Ruler Esc-exit");
  EXPECT_EQ(RowText(25, 62, 80), std::string(19, ' '));
  // Highlighted: F1, the arrow and the letters each with the blank before them, Esc.
  std::string expected = "RRNNNNNNRRNNNNNNRRNNNNNRRNNNNNNRRNNNNRRNNNNNNNRRNNNNNRRRNNNNN" + std::string(19, 'N');
  std::string attrs;
  // Each attribute becomes one letter, R for 0x70 and N for 0x07, so a failure shows the column at
  // fault; any other attribute gives a question mark and cannot match.
  for (int c = 1; c <= 80; ++c) attrs.push_back(AttrAt(c, 25) == 0x70 ? 'R' : AttrAt(c, 25) == 0x07 ? 'N' : '?');
  EXPECT_EQ(attrs, expected);
  // The bar fills row 25 to its last column, and that must not scroll the screen: row 24 still
  // holds the fill.
  EXPECT_EQ(Trimmed(24), std::string(80, '#'));
  EXPECT_EQ(screen::consoleState.textAttribute, 0x07);
  EXPECT_EQ(screen::consoleState.windowTop, 24);  // row 25 stays the window
}

// For a refused entry the value is not looked at, and for an accepted one the refusal is not.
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
  // The bell counter keeps running, so tests compare it with its value before the call.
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
  // The typed text is repeated in front of the refusal and the prompt is gone, as in "256 - OUT OF
  // RANGE - any key to continue...".
  EXPECT_EQ(Trimmed(25), std::string(c.typed) + c.refusal + " - any key to continue...");
}

// An entry must first read as a 32-bit number and only then is held against the range, which
// decides the message: 2147483648 does not fit and is illegal, while 2147483647 fits and is out of
// range. Blanks may lead but not trail. The wrap cases have low 16 bits that would pass: $10005 is
// 65541, which would cut to 5, and -65536 would cut to 0.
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

// Without Enter the script runs out in the middle of the entry, so the prompt and the echoed digit
// are still on row 25.
TEST_F(AreasTest, ReadNumberShowsThePromptAndEchoesTheTyping) {
  TypeText("3");
  EXPECT_THROW(ReadNumber(kPrompt, kIllegal, 0, 255), stikrtest::ScriptExhausted);
  EXPECT_EQ(Trimmed(25), std::string(kPrompt) + "3");
}

// 300 is out of range and x is illegal, so the bell rings twice; F1 and q each dismiss one
// refusal, and 42 is returned. The z queued last must still be there afterwards, which proves that
// no key was read beyond Enter.
TEST_F(AreasTest, ReadNumberAsksAgainAfterARefusalUntilAValidNumber) {
  TypeLine("300");
  pc::PushKey(stikrtest::F1);  // a key without a character continues once, both halves read
  TypeLine("x");
  pc::PushKey(stikrtest::Key('q'));
  TypeLine("42");
  pc::PushKey(stikrtest::Key('z'));
  std::uint64_t bells = pc::BellCount();
  EXPECT_EQ(ReadNumber(kPrompt, kIllegal, 0, 255), 42);
  EXPECT_EQ(pc::BellCount(), bells + 2);
  EXPECT_EQ(screen::ConsoleReadChar(), 'z');  // nothing of F1 was left pending
}

// The upper bound itself is accepted and the next number is refused.
TEST_F(AreasTest, ReadNumberQuantityRange) {
  TypeLine("999");
  EXPECT_EQ(ReadNumber("Quantity: ", kIllegal, 0, 999), 999);
  TypeLine("1000");
  EXPECT_THROW(ReadNumber("Quantity: ", kIllegal, 0, 999), stikrtest::ScriptExhausted);
  EXPECT_EQ(Trimmed(25), "1000 - OUT OF RANGE - any key to continue...");
}

// These bounds are the ends of the 16-bit result type, and both must come back unchanged.
TEST_F(AreasTest, ReadNumberNegativeBounds) {
  TypeLine("-32768");
  EXPECT_EQ(ReadNumber("n: ", kIllegal, -32768, 32767), -32768);
  TypeLine("32767");
  EXPECT_EQ(ReadNumber("n: ", kIllegal, -32768, 32767), 32767);
}

// The title box in rows 1 to 3 and something everywhere else.
void PrepareReportScreen() {
  FillScreen('#', 0x07);
  for (int c = 1; c <= 80; ++c) {
    // Only the character bytes of row 1 change; rows 2 and 3 keep the fill and stand for the rest
    // of the box.
    pc::WriteByte(0xB800, static_cast<std::uint16_t>((c - 1) * 2), 'T');
  }
}


// A report must leave rows 1 to 3 alone, clear everything from row 4 down and start its text on
// row 7. Rows 7 and 8 are compared without their trailing blanks, so an empty string means a blank
// row.
void ExpectReportScreen(const std::string& row7, const std::string& row8) {
  EXPECT_EQ(RowText(1), std::string(80, 'T'));
  EXPECT_EQ(RowText(2), std::string(80, '#'));
  EXPECT_EQ(RowText(3), std::string(80, '#'));
  for (int row : {4, 5, 6}) EXPECT_EQ(Trimmed(row), "") << "row " << row;
  EXPECT_EQ(Trimmed(7), row7);
  EXPECT_EQ(Trimmed(8), row8);
  for (int row = 9; row <= 25; ++row) EXPECT_EQ(Trimmed(row), "") << "row " << row;
}

TEST_F(AreasTest, FileNotFoundReport) {
  PrepareReportScreen();
  std::uint64_t bells = pc::BellCount();
  int code = HaltCode([] { ReportFileNotFound("C:\\LABELS\\MISSING.LBL"); });
  EXPECT_EQ(code, 2);
  EXPECT_EQ(pc::BellCount(), bells + 1);
  ExpectReportScreen("C:\\LABELS\\MISSING.LBL not found in current drive/directory/path", "");
  EXPECT_EQ(ShownCursor(), std::make_pair(1, 8));  // the line end follows the report
}

TEST_F(AreasTest, FileNotFoundReportCutsTheNameTo79Characters) {
  PrepareReportScreen();
  // Static, so that the lambda can use it without capturing anything; the same holds for the long
  // line in the wrapping test below.
  static const std::string name(100, 'N');
  int code = HaltCode([] { ReportFileNotFound(pc::String(std::string_view(name))); });
  EXPECT_EQ(code, 2);
  // 79 characters of the name and the blank after it fill row 7 exactly, so the rest of the
  // sentence starts at column 1 of row 8.
  EXPECT_EQ(RowText(7, 1, 80), std::string(79, 'N') + " ");
  EXPECT_EQ(Trimmed(8), "not found in current drive/directory/path");
}

TEST_F(AreasTest, SelectionFailureReport) {
  PrepareReportScreen();
  std::uint64_t bells = pc::BellCount();
  int code = HaltCode([] { ReportSelectionFailure("No file selected"); });
  // This report has an exit code of its own, 27, and shows the message without adding to it.
  EXPECT_EQ(code, 27);
  EXPECT_EQ(pc::BellCount(), bells + 1);
  ExpectReportScreen("No file selected", "");
}

TEST_F(AreasTest, CommandErrorReport) {
  PrepareReportScreen();
  File("WORK/STIKR.LBL", "@L20\r\n");
  app::labelFileName = "C:\\WORK\\STIKR.LBL";
  ASSERT_EQ(pc::OpenTextFile(labelfile::labelFile, app::labelFileName), 0);
  // The file has to be open beforehand, or the check at the end that the report closed it would
  // prove nothing.
  ASSERT_TRUE(labelfile::labelFile.open);
  std::uint64_t bells = pc::BellCount();
  int code = HaltCode([] { ReportCommandError(3, "Range is 1 through 15", "@L20"); });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(pc::BellCount(), bells + 1);
  ExpectReportScreen("C:\\WORK\\STIKR.LBL - ERROR in cmd \"@L20\"", "Range is 1 through 15");
  EXPECT_FALSE(labelfile::labelFile.open);
}

// The doubled @, the inner blank and the trailing blank must all survive. The closing quote comes
// after the trailing blank, so trimming the row cannot hide its loss. No label file is opened
// here, and the report has to cope with that.
TEST_F(AreasTest, CommandErrorReportShowsTheLineAsWritten) {
  PrepareReportScreen();
  app::labelFileName = "C:\\A.LBL";
  int code = HaltCode([] { ReportCommandError(5, "Missing parameters", "@@ l "); });
  EXPECT_EQ(code, 5);
  ExpectReportScreen("C:\\A.LBL - ERROR in cmd \"@@ l \"", "Missing parameters");
}

TEST_F(AreasTest, CommandErrorReportWithALongLineWraps) {
  PrepareReportScreen();
  app::labelFileName = "C:\\A.LBL";
  static const std::string line = "@A" + std::string(158, 'X');
  int code = HaltCode([] { ReportCommandError(4, "Legal @cmds are A, L, M, S", pc::String(std::string_view(line))); });
  EXPECT_EQ(code, 4);
  // The text before the command is 25 characters, the command 160 and the closing quote 1, 186 in
  // all. That fills rows 7 and 8 and leaves 26 characters on row 9, so the message moves down to
  // row 10.
  std::string all = "C:\\A.LBL - ERROR in cmd \"" + line + "\"";
  EXPECT_EQ(RowText(7), all.substr(0, 80));
  EXPECT_EQ(RowText(8), all.substr(80, 80));
  EXPECT_EQ(Trimmed(9), all.substr(160));
  EXPECT_EQ(Trimmed(10), "Legal @cmds are A, L, M, S");
}

}  // namespace
