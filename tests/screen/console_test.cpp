// The console: window, cursor, writing with wrap and scroll, control characters, line input.
#include "screen/console.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "pc/machine.h"
#include "screen/keyboard.h"
#include "support/scripted_host.h"

namespace {

using namespace screen;

// Cells of the shown page, 1-based.
std::uint8_t CharAt(int column, int row) {
  // A cell is two bytes, character first, so column 11 of row 6 on an 80-column screen is at (5 *
  // 80 + 10) * 2 = 820. The snapshot is taken anew per call, so a read sees writes made just
  // before it.
  pc::DisplaySnapshot d = pc::Display();
  return d.cells[((row - 1) * d.columns + column - 1) * 2];
}
// The attribute byte directly follows its character, hence the same offset plus one.
std::uint8_t AttrAt(int column, int row) {
  pc::DisplaySnapshot d = pc::Display();
  return d.cells[((row - 1) * d.columns + column - 1) * 2 + 1];
}
// Both ends are included. The default range suits an 80-column screen; with 40 columns it would
// run on into the next row.
std::string RowText(int row, int from = 1, int to = 80) {
  std::string s;
  for (int c = from; c <= to; ++c) s.push_back(static_cast<char>(CharAt(c, row)));
  return s;
}
// resize also cuts text longer than width, so the result is exactly width characters; Pad("", 10)
// is ten spaces.
std::string Pad(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

// The cursor as the CRT controller shows it, 1-based absolute column and row.
std::pair<int, int> ShownCursor() {
  // Both controller values count cells, not bytes. Taking off the page's start leaves the index
  // within the page: cell 410 at 80 columns gives 410 % 80 + 1 = 11 and 410 / 80 + 1 = 6.
  pc::DisplaySnapshot d = pc::Display();
  int cell = d.cursorLocation - d.startAddress;
  return {cell % d.columns + 1, cell / d.columns + 1};
}

// Fills the whole screen with a marker so that writes outside a window show.
void FillScreen(std::uint8_t ch = '#', std::uint8_t attr = 0x1E) {
  // Goes straight to B800h:0, past the console, so the cursor and text attribute stay as they
  // were. It therefore marks page 0 of a colour text mode and does not suit monochrome or page 1
  // tests.
  pc::DisplaySnapshot d = pc::Display();
  std::uint8_t* cells = pc::Linear(0xB800, 0);
  for (int i = 0; i < d.columns * d.rows; ++i) {
    cells[2 * i] = ch;
    cells[2 * i + 1] = attr;
  }
}

class ConsoleTest : public stikrtest::PcTest {
 protected:
  void SetUp() override {
    // The machine has to be set up before ConsoleStart, which takes the window size from its video
    // mode. The attribute is fixed last so that the expected colours do not depend on what
    // start-up chose.
    stikrtest::PcTest::SetUp();
    ConsoleStart();
    consoleState.textAttribute = 0x07;
  }
  // Keys are queued ahead of the read, so a test must push the whole entry, with its Enter, before
  // it calls ReadLine.
  void Type(std::initializer_list<std::uint16_t> keys) {
    for (std::uint16_t k : keys) pc::PushKey(k);
  }
  void TypeText(const std::string& text) {
    for (char c : text) pc::PushKey(stikrtest::Key(c));
  }
};

// Two window edges are spoiled first, otherwise values left by SetUp would let the test pass
// without ConsoleStart doing its work. The stored edges count from 0, so 80 by 25 gives 79 and 24.
TEST_F(ConsoleTest, StartsWithTheWholeScreenAsWindow) {
  consoleState.windowLeft = 5;
  consoleState.windowBottom = 3;
  ConsoleStart();
  EXPECT_EQ(consoleState.windowLeft, 0);
  EXPECT_EQ(consoleState.windowTop, 0);
  EXPECT_EQ(consoleState.windowRight, 79);
  EXPECT_EQ(consoleState.windowBottom, 24);
  // The high byte is masked off because it can carry the dense text flag.
  EXPECT_EQ(consoleState.videoMode & 0xFF, 3);
}

TEST_F(ConsoleTest, StartOnADenseScreenTakesAllRows) {
  pc::VideoConfig config;
  config.rows = 50;
  pc::ConfigureVideo(config);
  ConsoleStart();
  EXPECT_EQ(consoleState.windowBottom, 49);
}

TEST_F(ConsoleTest, StartReplacesAGraphicsModeByColourTextMode3) {
  for (std::uint8_t mode : {0x04, 0x06, 0x0D, 0x12, 0x13}) {
    pc::VideoConfig config;
    config.mode = mode;
    pc::ConfigureVideo(config);
    ConsoleStart();
    // BIOS function 0Fh returns the mode in AL. Asking the machine as well as consoleState catches
    // a start that changes its own record but not the real mode. Bit 7 is masked, as it can hold
    // the "do not clear" flag of a mode set.
    pc::Registers regs;
    regs.setAh(0x0F);
    pc::Int10(regs);
    EXPECT_EQ(regs.al() & 0x7F, 3) << "mode " << int(mode);
    EXPECT_EQ(consoleState.videoMode, 3) << "mode " << int(mode);
  }
}

TEST_F(ConsoleTest, StartKeepsATextMode) {
  for (std::uint8_t mode : {0, 1, 2, 3}) {
    pc::VideoConfig config;
    config.adapter = pc::Adapter::CGA;
    config.mode = mode;
    // Modes 0 and 1 are the 40-column ones, so the right edge must come out as 39 for them and 79
    // for modes 2 and 3.
    config.columns = mode < 2 ? 40 : 80;
    pc::ConfigureVideo(config);
    ConsoleStart();
    EXPECT_EQ(consoleState.videoMode, mode);
    EXPECT_EQ(consoleState.windowRight, config.columns - 1);
  }
  // Mode 7 belongs to the monochrome adapter, so it needs its own configuration outside the loop.
  pc::VideoConfig mda;
  mda.adapter = pc::Adapter::MDA;
  mda.mode = 7;
  pc::ConfigureVideo(mda);
  ConsoleStart();
  EXPECT_EQ(consoleState.videoMode, 7);
}

TEST_F(ConsoleTest, WritesAtTheCursorInTheTextAttributeAndMovesTheCursor) {
  GotoXY(5, 3);
  consoleState.textAttribute = 0x4E;
  Write("Hello");
  EXPECT_EQ(RowText(3, 5, 9), "Hello");
  for (int c = 5; c <= 9; ++c) EXPECT_EQ(AttrAt(c, 3), 0x4E);
  // The cell after the text must keep its old attribute: a write colours just the cells it fills.
  // The cursor is then checked both as the console reports it and as the hardware shows it.
  EXPECT_EQ(AttrAt(10, 3), 0x07);
  EXPECT_EQ(WhereX(), 10);
  EXPECT_EQ(WhereY(), 3);
  EXPECT_EQ(ShownCursor(), std::make_pair(10, 3));
}

// Window positions are 1-based, so absolute = corner + position - 1: (3, 2) in a window at (11, 6)
// is 11 + 3 - 1 = 13 and 6 + 2 - 1 = 7. SetWindow itself homes the cursor to the corner.
TEST_F(ConsoleTest, CursorPositionsCountFromTheWindowCorner) {
  SetWindow(11, 6, 30, 10);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  EXPECT_EQ(ShownCursor(), std::make_pair(11, 6));
  GotoXY(3, 2);
  EXPECT_EQ(ShownCursor(), std::make_pair(13, 7));
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 2);
  Write("x");
  EXPECT_EQ(CharAt(13, 7), 'x');
}

TEST_F(ConsoleTest, PositionsOutsideTheWindowAreIgnored) {
  SetWindow(11, 6, 30, 10);
  GotoXY(4, 4);
  // The window is 20 columns by 5 rows, so 21 and 6 are one too far and 0 is one too low. A bad
  // position leaves the cursor at (4, 4); it is not clamped to the nearest edge.
  for (auto [column, row] : {std::pair{0, 1}, {1, 0}, {21, 1}, {1, 6}, {255, 255}}) {
    GotoXY(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row));
    EXPECT_EQ(WhereX(), 4) << column << "," << row;
    EXPECT_EQ(WhereY(), 4) << column << "," << row;
  }
  GotoXY(20, 5);  // the window's last cell is inside
  EXPECT_EQ(ShownCursor(), std::make_pair(30, 10));
}

TEST_F(ConsoleTest, AnInvalidWindowIsIgnored) {
  SetWindow(11, 6, 30, 10);
  // Each entry breaks one rule: left 0, top 0, right before left, bottom before top, right past
  // 80, bottom past 25. The former window must survive, stored 0-based as 10, 5, 29, 9.
  for (auto w : {std::array<int, 4>{0, 1, 80, 25}, {1, 0, 80, 25}, {10, 1, 9, 25}, {1, 10, 80, 9},
                 {1, 1, 81, 25}, {1, 1, 80, 26}}) {
    SetWindow(static_cast<std::uint8_t>(w[0]), static_cast<std::uint8_t>(w[1]), static_cast<std::uint8_t>(w[2]),
              static_cast<std::uint8_t>(w[3]));
    EXPECT_EQ(consoleState.windowLeft, 10);
    EXPECT_EQ(consoleState.windowTop, 5);
    EXPECT_EQ(consoleState.windowRight, 29);
    EXPECT_EQ(consoleState.windowBottom, 9);
  }
}

TEST_F(ConsoleTest, TextWrapsAtTheWindowsRightEdgeAndStaysInside) {
  FillScreen();
  SetWindow(11, 6, 20, 8);
  consoleState.textAttribute = 0x70;
  Write("abcdefghijKLMNO");
  // Ten columns take "abcdefghij" and the other five characters go to row 7, leaving the cursor in
  // column 6. The compared range has one extra cell on either side to show a write past the edge.
  EXPECT_EQ(RowText(6, 10, 21), "#abcdefghij#");
  EXPECT_EQ(RowText(7, 10, 21), "#KLMNO######");
  EXPECT_EQ(RowText(5), std::string(80, '#'));
  EXPECT_EQ(WhereX(), 6);
  EXPECT_EQ(WhereY(), 2);
}

// The wrap happens as soon as the last column is filled, not when the next character arrives. Code
// that fills a bottom row completely therefore scrolls the window.
TEST_F(ConsoleTest, FillingTheLastColumnMovesTheCursorToTheNextRow) {
  SetWindow(1, 1, 10, 3);
  Write("0123456789");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 2);
}

TEST_F(ConsoleTest, ALineEndOnTheLastRowScrollsOnlyTheWindow) {
  FillScreen();
  SetWindow(11, 6, 20, 8);
  consoleState.textAttribute = 0x1F;
  WriteLn("one");
  WriteLn("two");
  Write("three");
  // Text is written over the marker; a line end does not clear the rest of its row.
  EXPECT_EQ(RowText(6, 11, 20), "one#######");
  EXPECT_EQ(RowText(8, 11, 20), "three#####");
  // The cursor is on the window's last row here, so this line end moves the rows up by one. The
  // new bottom row is blank in the current text attribute, not in that of the marker.
  WriteLn();
  EXPECT_EQ(RowText(6, 11, 20), "two#######");
  EXPECT_EQ(RowText(7, 11, 20), "three#####");
  EXPECT_EQ(RowText(8, 11, 20), Pad("", 10));
  for (int c = 11; c <= 20; ++c) EXPECT_EQ(AttrAt(c, 8), 0x1F);
  EXPECT_EQ(RowText(6, 1, 10), std::string(10, '#'));
  EXPECT_EQ(RowText(6, 21, 80), std::string(60, '#'));
  EXPECT_EQ(RowText(9), std::string(80, '#'));
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 3);
}

TEST_F(ConsoleTest, AFullWidthWindowScrollsAsOneBlock) {
  FillScreen();
  SetWindow(1, 7, 80, 24);
  for (int i = 1; i <= 19; ++i) WriteLn("line " + std::to_string(i));
  EXPECT_EQ(RowText(6), std::string(80, '#'));
  EXPECT_EQ(RowText(7), "line 3" + std::string(74, '#'));
  EXPECT_EQ(RowText(22), "line 18" + std::string(73, '#'));
  EXPECT_EQ(RowText(23), Pad("line 19", 80));  // written on a row that scrolled in empty
  EXPECT_EQ(RowText(24), Pad("", 80));
  EXPECT_EQ(RowText(25), std::string(80, '#'));
}

// With one row, the first row is also the last, so a line end scrolls the text away and leaves the
// cursor at the start of the emptied row.
TEST_F(ConsoleTest, ALineEndInAOneRowWindowEmptiesTheRow) {
  FillScreen();
  SetWindow(1, 25, 80, 25);
  Write("Prompt: 12");
  WriteLn();
  EXPECT_EQ(RowText(25), Pad("", 80));
  EXPECT_EQ(RowText(24), std::string(80, '#'));
  EXPECT_EQ(ShownCursor(), std::make_pair(1, 25));
}

TEST_F(ConsoleTest, TextLongerThanAOneRowWindowKeepsItsTail) {
  SetWindow(1, 25, 10, 25);
  // The tenth character wraps, which scrolls the single row empty; "AB" then starts again in
  // column 1 and leaves the cursor in column 3.
  Write("0123456789AB");
  EXPECT_EQ(RowText(25, 1, 10), "AB        ");
  EXPECT_EQ(WhereX(), 3);
}

TEST_F(ConsoleTest, ControlCharacters) {
  SetWindow(11, 6, 20, 8);
  // After "abc" the cursor is in column 4; BS takes it to column 3 without erasing, and X replaces
  // the c.
  Write("abc\bX");  // BS moves back one column
  EXPECT_EQ(RowText(6, 11, 14), "abX ");
  GotoXY(1, 1);
  Write("\b\b");  // not past the window's first column
  EXPECT_EQ(WhereX(), 1);
  GotoXY(5, 1);
  // LF changes just the row and CR just the column, so a full line end needs both.
  Write("\n");  // LF keeps the column
  EXPECT_EQ(WhereX(), 5);
  EXPECT_EQ(WhereY(), 2);
  Write("\r");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 2);
}

TEST_F(ConsoleTest, BelRingsOnceAndWritesNothing) {
  GotoXY(1, 1);
  std::uint64_t bells = pc::BellCount();
  Write("a\ab");
  // The count is compared with its value before the write, and "a" and "b" must end up side by
  // side because BEL takes no cell.
  EXPECT_EQ(pc::BellCount(), bells + 1);
  EXPECT_FALSE(pc::SpeakerIsOn());
  EXPECT_EQ(RowText(1, 1, 3), "ab ");
}

// A label line of BELs used to hold the program 50 ms a byte at every redraw.
TEST_F(ConsoleTest, ALineOfBelsTakesNoTimeAndRingsOnce) {
  GotoXY(1, 1);
  std::uint64_t bells = pc::BellCount();
  std::uint64_t before = Host().nowMs;
  // The bell rings once for the whole Write call, not once for each BEL, and the host's clock must
  // stand still meanwhile.
  Write(std::string(160, '\a'));
  EXPECT_EQ(Host().nowMs, before);
  EXPECT_EQ(pc::BellCount(), bells + 1);
}

TEST_F(ConsoleTest, OtherBytesAreWrittenAsGlyphs) {
  GotoXY(1, 1);
  // Built from a list because the last byte is a zero, which would end a string literal. Tab, form
  // feed and Esc take one cell each here, so ten bytes leave the cursor in column 11.
  std::string glyphs = {'\x01', '\x09', '\x0B', '\x0C', '\x1A', '\x1B', '\x7F', '\xC4', '\xFF', '\0'};
  Write(glyphs);
  EXPECT_EQ(RowText(1, 1, 10), glyphs);
  EXPECT_EQ(WhereX(), 11);
}

TEST_F(ConsoleTest, WriteGlyphsShowsEveryByteAndWrapsLikeWrite) {
  SetWindow(11, 6, 20, 8);
  std::uint64_t bells = pc::BellCount();
  // CR, LF, BEL and BS take a cell like other bytes here, unlike in Write. Ten fill row 6, and the
  // last two, "bl", go to row 7, so the cursor ends in column 3.
  std::string name = "cr\rZZ\n\a\b.lbl";  // 12 bytes: wraps after the tenth
  WriteGlyphs(name);
  EXPECT_EQ(pc::BellCount(), bells);
  EXPECT_EQ(RowText(6, 11, 20), name.substr(0, 10));
  EXPECT_EQ(RowText(7, 11, 13), name.substr(10) + " ");
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 2);
}

// Long runs are scanned for control characters several bytes at a time: a CR, LF or BS
// anywhere in a long text, among glyphs below 20h and above 7Fh, still acts.
TEST_F(ConsoleTest, ControlCharactersDeepInALongTextAct) {
  GotoXY(1, 1);
  // The 22 leading glyphs stay on row 1; CR goes back so that "xy" replaces "01", and LF drops to
  // row 2 in column 3. Twenty z's reach column 22, 01h lands in column 23, and BS lets Q replace
  // it. The literal is split after \xC4 because the escape would otherwise take the following A to
  // F as hex digits.
  std::string text = "0123456789\x1B\xC4" "ABCDEFGHIJ\rxy\n" + std::string(20, 'z') + "\x01\bQ";
  Write(text);
  EXPECT_EQ(RowText(1, 1, 23), "xy23456789\x1B\xC4" "ABCDEFGHIJ ");
  EXPECT_EQ(RowText(2, 1, 24), "  " + std::string(20, 'z') + "Q ");
  EXPECT_EQ(WhereX(), 24);
  EXPECT_EQ(WhereY(), 2);
}

TEST_F(ConsoleTest, ClrScrBlanksOnlyTheWindowAndHomesTheCursor) {
  FillScreen();
  SetWindow(11, 6, 20, 8);
  GotoXY(4, 3);
  consoleState.textAttribute = 0x17;
  ClrScr();
  // Rows 5 to 9 and columns 10 to 21 are the window with a frame one cell wide, so clearing one
  // row or column too many shows up as a missing marker.
  for (int row = 5; row <= 9; ++row) {
    std::string expected = row >= 6 && row <= 8 ? "#" + Pad("", 10) + "#" : std::string(12, '#');
    EXPECT_EQ(RowText(row, 10, 21), expected) << "row " << row;
  }
  EXPECT_EQ(AttrAt(11, 6), 0x17);
  EXPECT_EQ(AttrAt(20, 8), 0x17);
  EXPECT_EQ(AttrAt(21, 8), 0x1E);
  EXPECT_EQ(ShownCursor(), std::make_pair(11, 6));
}

TEST_F(ConsoleTest, ClrEolClearsToTheRightEdgeAndLeavesTheCursor) {
  FillScreen();
  SetWindow(11, 6, 20, 8);
  GotoXY(4, 2);
  ClrEol();
  // The first # is column 10, outside the window; the next three are left of the cursor. Columns
  // 14 to 20 are cleared, the cursor's own cell included.
  EXPECT_EQ(RowText(7, 10, 21), "####       #");
  EXPECT_EQ(RowText(6, 11, 20), std::string(10, '#'));
  EXPECT_EQ(WhereX(), 4);
  EXPECT_EQ(WhereY(), 2);
}

TEST_F(ConsoleTest, WriteNumberIsPlainDecimal) {
  GotoXY(1, 1);
  WriteNumber(0);
  Write(" ");
  WriteNumber(-42);
  Write(" ");
  WriteNumber(65535);
  Write(" ");
  // The lowest 32-bit value is formed by subtraction, since 2147483648 does not fit a 32-bit long
  // before the minus sign is applied.
  WriteNumber(-2147483647L - 1);
  EXPECT_EQ(RowText(1, 1, 25), "0 -42 65535 -2147483648  ");
}

TEST_F(ConsoleTest, WritesGoToTheShownPage) {
  pc::VideoConfig config;
  config.page = 1;
  pc::ConfigureVideo(config);
  ConsoleStart();
  ASSERT_EQ(pc::ReadWord(0x40, pc::kBdaPageOffset), 0x1000);
  GotoXY(1, 1);
  Write("P1");
  // Page 1 starts 1000h bytes in, which is 100h paragraphs, so its first cell is B900h:0. The
  // cursor slots are one word per page, with the row in the high byte and the column in the low,
  // both 0-based: 0002h is column 3 of row 1.
  EXPECT_EQ(pc::ReadByte(0xB900, 0), 'P');
  EXPECT_EQ(pc::ReadByte(0xB900, 2), '1');
  EXPECT_NE(pc::ReadByte(0xB800, 0), 'P');
  EXPECT_EQ(pc::ReadWord(0x40, pc::kBdaCursorSlots + 2), 0x0002);  // page 1's slot
  EXPECT_EQ(ShownCursor(), std::make_pair(3, 1));
}

TEST_F(ConsoleTest, MonochromeWritesGoToB000) {
  pc::VideoConfig config;
  config.adapter = pc::Adapter::MDA;
  config.mode = 7;
  pc::ConfigureVideo(config);
  ConsoleStart();
  GotoXY(2, 2);
  Write("M");
  // Column 2 of row 2 has the 0-based cell index 80 + 1, at two bytes a cell.
  EXPECT_EQ(pc::ReadByte(0xB000, (80 + 1) * 2), 'M');
  EXPECT_EQ(CharAt(2, 2), 'M');
}

TEST_F(ConsoleTest, ACursorLeftOutsideTheWindowIsTakenIntoIt) {
  SetWindow(11, 6, 20, 8);
  // The slot is changed behind the console's back, as other code using the BIOS could do. The next
  // write has to start from the slot but must not write outside the window.
  pc::WriteWord(0x40, pc::kBdaCursorSlots, 0x0000);  // absolute 1,1: left of and above the window
  Write("x");
  EXPECT_EQ(CharAt(11, 6), 'x');
  EXPECT_EQ(CharAt(1, 1), ' ');
}

TEST_F(ConsoleTest, SnowCheckWritesOnlyDuringRetrace) {
  pc::VideoConfig config;
  config.adapter = pc::Adapter::CGA;
  pc::ConfigureVideo(config);
  ConsoleStart();
  consoleState.snowCheck = true;
  SetWindow(11, 6, 20, 8);
  // Counting starts after the set-up, so only the console's own writes are measured. ClrScr,
  // wrapping, scrolling and ClrEol are all run, since a single unsynchronised write among them
  // would make the count nonzero.
  pc::ResetSnowyVideoWrites();
  ClrScr();
  // Each line takes two rows of the ten-column window, "abcdefghij" and "kl", so four lines scroll
  // the three rows repeatedly. The last line's pair and the empty row after it remain.
  for (int i = 0; i < 4; ++i) WriteLn("abcdefghijkl");  // wraps and scrolls
  ClrEol();
  EXPECT_EQ(pc::SnowyVideoWrites(), 0u);
  EXPECT_EQ(RowText(6, 11, 20), "abcdefghij");
  EXPECT_EQ(RowText(7, 11, 20), Pad("kl", 10));
  EXPECT_EQ(RowText(8, 11, 20), Pad("", 10));
}

TEST_F(ConsoleTest, ReadLineEchoesAndEndsWithALineEnd) {
  SetWindow(1, 10, 80, 12);
  Write("Name: ");
  TypeText("Ab 1");
  Type({stikrtest::Enter});
  // The prompt was written before the read and is not part of the result. The closing line end
  // moves to the window's second row, which is row 11 of the screen.
  pc::String line = ReadLine();
  EXPECT_EQ(line.str(), "Ab 1");
  EXPECT_EQ(RowText(10, 1, 12), "Name: Ab 1  ");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 2);
}

// The Enter that ends the entry is echoed as a line end, which scrolls a one-row window, so prompt
// and entry both vanish.
TEST_F(ConsoleTest, ReadLineInTheCommandRowEmptiesIt) {
  SetWindow(1, 25, 80, 25);
  Write("New left Margin (0..255): ");
  TypeText("12");
  Type({stikrtest::Enter});
  EXPECT_EQ(ReadLine().str(), "12");
  EXPECT_EQ(RowText(25), Pad("", 80));
  EXPECT_EQ(ShownCursor(), std::make_pair(1, 25));
}

TEST_F(ConsoleTest, ReadLineBackspaceRemovesTheLastCharacter) {
  SetWindow(1, 10, 80, 12);
  TypeText("abc");
  // Two Backspaces leave "a" and X makes "aX". Three more empty the entry, the last with nothing
  // to remove, and "yz" starts again in the first column.
  Type({stikrtest::Backspace, stikrtest::Backspace});
  TypeText("X");
  Type({stikrtest::Backspace, stikrtest::Backspace, stikrtest::Backspace});  // one too many
  TypeText("yz");
  Type({stikrtest::Enter});
  pc::String line = ReadLine();
  EXPECT_EQ(line.str(), "yz");
  EXPECT_EQ(RowText(10, 1, 5), "yz   ");
}

TEST_F(ConsoleTest, ReadLineBackspaceAfterAWrapErasesOnTheRowAbove) {
  SetWindow(1, 10, 10, 12);
  TypeText("0123456789");  // the echo fills the row, the cursor goes to the next one
  // The cursor stands in column 1 of row 11, where a plain BS in Write would stay. ReadLine has to
  // return to column 10 of row 10 to erase the 9, so that x takes its place.
  Type({stikrtest::Backspace});
  TypeText("x");
  Type({stikrtest::Enter});
  EXPECT_EQ(ReadLine().str(), "012345678x");
  EXPECT_EQ(RowText(10, 1, 10), "012345678x");
}

TEST_F(ConsoleTest, ReadLineDropsKeysWithoutACharacterWhole) {
  SetWindow(1, 10, 80, 12);
  TypeText("1");
  Type({stikrtest::F1, stikrtest::Up, stikrtest::CtrlBreak, stikrtest::Esc});
  TypeText("2");
  Type({stikrtest::Enter});
  // The z lies in the queue behind Enter. ReadLine must stop at Enter and leave it, and it must be
  // the very next character read: a left-over half of a function key would come first.
  TypeText("z");
  EXPECT_EQ(ReadLine().str(), "12");
  EXPECT_EQ(RowText(10, 1, 3), "12 ");
  // Nothing of the dropped keys is left for the next reader.
  EXPECT_EQ(ConsoleReadChar(), 'z');
}

TEST_F(ConsoleTest, ReadLineKeepsAtMostMaxLength) {
  SetWindow(1, 10, 80, 12);
  TypeText("abcdef");
  Type({stikrtest::Backspace});
  TypeText("Z");
  Type({stikrtest::Enter});
  // With room for three, "def" is dropped on arrival. Backspace thus removes the c, not the f, and
  // Z fills the free place to give "abZ".
  EXPECT_EQ(ReadLine(3).str(), "abZ");
  EXPECT_EQ(RowText(10, 1, 6), "abZ   ");
}

TEST_F(ConsoleTest, ReadLineOfAnEmptyEntry) {
  SetWindow(1, 10, 80, 12);
  Type({stikrtest::Enter});
  EXPECT_TRUE(ReadLine().empty());
  EXPECT_EQ(WhereY(), 2);
}

TEST_F(ConsoleTest, ReadLineCutsAtTheLongestShortString) {
  SetWindow(1, 10, 80, 20);
  TypeText(std::string(300, 'q'));
  Type({stikrtest::Enter});
  // The caller's limit of 1000 does not raise the ceiling of 255 characters; the other 45 typed
  // characters are dropped.
  EXPECT_EQ(ReadLine(1000).size(), 255u);
}

TEST_F(ConsoleTest, SoundAndNoSoundDriveTheSpeaker) {
  // Sound returns with the speaker still on, so a caller has to pair it with NoSound.
  Sound(440);
  EXPECT_TRUE(pc::SpeakerIsOn());
  NoSound();
  EXPECT_FALSE(pc::SpeakerIsOn());
}

}  // namespace
