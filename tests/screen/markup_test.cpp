// Markup strings, the key prompt, reverse video, blink and the error signal.
#include "screen/markup.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/machine.h"
#include "screen/console.h"
#include "screen/keyboard.h"
#include "support/scripted_host.h"

namespace {

using namespace screen;

// Reads colour text memory directly, two bytes a cell and 80 cells a row. Column and row count
// from 1 on the screen, not in the window: column 1 of row 3 is offset (2 * 80 + 0) * 2 = 320.
std::uint8_t CharAt(int column, int row) { return pc::ReadByte(0xB800, static_cast<std::uint16_t>(((row - 1) * 80 + column - 1) * 2)); }
// The attribute is the byte after the character: column 18 of row 25 is at (24 * 80 + 17) * 2 + 1
// = 3875.
std::uint8_t AttrAt(int column, int row) {
  return pc::ReadByte(0xB800, static_cast<std::uint16_t>(((row - 1) * 80 + column - 1) * 2 + 1));
}
// Both ends are included, and a range with to below from gives an empty string. The "Empty" markup
// case relies on that when it asks RowAttrs for columns 1 to 0.
std::string RowText(int row, int from, int to) {
  std::string s;
  for (int c = from; c <= to; ++c) s.push_back(static_cast<char>(CharAt(c, row)));
  return s;
}
// 'R' for a cell in reverse video (70h), 'N' for the normal attribute (07h), '?' otherwise.
std::string RowAttrs(int row, int from, int to) {
  std::string s;
  for (int c = from; c <= to; ++c) {
    std::uint8_t a = AttrAt(c, row);
    s.push_back(a == 0x70 ? 'R' : a == 0x07 ? 'N' : '?');
  }
  return s;
}

class MarkupTest : public stikrtest::PcTest {
 protected:
  void SetUp() override {
    stikrtest::PcTest::SetUp();
    ConsoleStart();
    // Set after ConsoleStart, so the tests begin at 07h whatever the start left there; RowAttrs
    // knows only 07h and 70h by name.
    consoleState.textAttribute = 0x07;
  }
};

struct MarkupCase {
  const char* name;
  const char* markup;
  const char* text;   // what row 1 shows from column 1
  const char* attrs;  // R reverse, N normal, per cell of text
};

class WriteMarkupTable : public MarkupTest, public testing::WithParamInterface<MarkupCase> {};

TEST_P(WriteMarkupTable, WritesTheTextWithItsHighlights) {
  const MarkupCase& c = GetParam();
  // The window starts at screen row 3, so a write at window position 1,1 must show up in row 3. A
  // write that ignored the window would land in row 1.
  SetWindow(1, 3, 80, 5);
  WriteMarkup(1, 1, c.markup);
  int n = static_cast<int>(std::string(c.text).size());
  // One cell more than the text is read and must be blank, so a stray toggle or backslash written
  // at the end is caught.
  EXPECT_EQ(RowText(3, 1, n + 1), std::string(c.text) + " ");
  EXPECT_EQ(RowAttrs(3, 1, n), c.attrs);
  EXPECT_EQ(consoleState.textAttribute, 0x07);  // the caller's attribute is back
  EXPECT_EQ(WhereX(), n + 1);                   // just after the last character
  EXPECT_EQ(WhereY(), 1);
}

// In the C++ strings each backslash is doubled. "BackslashBeforeEscape" is really a\\!b\!c: the
// first backslash is shown, the second forms a toggle with the '!', so b is reversed, and the last
// toggle ends it before c. That gives a\bc with NNRN.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteMarkupTable,
    testing::Values(
        MarkupCase{"EscToExit", "\\!Esc\\! to exit", "Esc to exit", "RRRNNNNNNNN"},
        MarkupCase{"OddTogglesEndHighlighted", "a\\!b\\!c\\!d", "abcd", "NRNR"},
        MarkupCase{"TrailingBackslash", "end\\", "end\\", "NNNN"},
        MarkupCase{"DosPath", "C:\\DOS\\LABELS", "C:\\DOS\\LABELS", "NNNNNNNNNNNNN"},
        MarkupCase{"BackslashBeforeEscape", "a\\\\!b\\!c", "a\\bc", "NNRN"},
        MarkupCase{"BackslashBeforeBackslashAtEnd", "x\\\\", "x\\\\", "NNN"},
        MarkupCase{"EmptyHighlight", "\\!\\!ab", "ab", "NN"},
        MarkupCase{"PrintMenu", "\\! P\\!rint single  \\! M\\!ultiple", " Print single   Multiple",
                   "RRNNNNNNNNNNNNNRRNNNNNNN"},
        MarkupCase{"NotReady", " not ready -- \\!Any key\\!", " not ready -- Any key",
                   "NNNNNNNNNNNNNNRRRRRRR"},
        MarkupCase{"Empty", "", "", ""}),
    [](const testing::TestParamInfo<MarkupCase>& info) { return info.param.name; });

TEST_F(MarkupTest, TheCallersAttributeIsBackWhateverItWas) {
  consoleState.textAttribute = 0x1F;
  WriteMarkup(1, 1, "\\!on");
  // 1Fh is colour 15 on 1. The swap keeps three bits of each, so 7 becomes the background and 1
  // the foreground: 71h.
  EXPECT_EQ(AttrAt(1, 1), 0x71);
  EXPECT_EQ(consoleState.textAttribute, 0x1F);
  EXPECT_EQ(savedAttribute, 0x1F);
}

TEST_F(MarkupTest, LineBreakGoesToTheNextRowsFirstColumn) {
  SetWindow(11, 3, 30, 6);
  // Window column 5 is screen column 11 + 4 = 15. The break returns to the window's first column,
  // 11, and not to the column where the markup began.
  WriteMarkup(5, 1, "ab\\@cd");
  EXPECT_EQ(RowText(3, 15, 16), "ab");
  EXPECT_EQ(RowText(4, 11, 12), "cd");
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 2);
}

TEST_F(MarkupTest, LineBreakOnTheLastRowScrollsTheWindow) {
  SetWindow(11, 3, 30, 6);
  WriteMarkup(1, 1, "top");
  // The window has four rows, screen rows 3 to 6, so row 4 is the last. The break scrolls
  // everything up by one: 'a' goes from screen row 6 to 5, and "top" leaves row 3.
  WriteMarkup(1, 4, "a\\@b");
  EXPECT_EQ(RowText(5, 11, 11), "a");  // moved up from the last row
  EXPECT_EQ(RowText(6, 11, 12), "b ");
  EXPECT_EQ(RowText(3, 11, 13), "   ");  // "top" scrolled out
  EXPECT_EQ(WhereY(), 4);
}

TEST_F(MarkupTest, ColumnAndRowZeroWriteAtTheCursor) {
  SetWindow(1, 25, 80, 25);
  WriteMarkup(12, 1, "first ");
  // "first " fills columns 12 to 17, so the cursor stands at 18, where the highlighted word must
  // begin.
  WriteMarkup(0, 0, "\\!second\\!");
  EXPECT_EQ(RowText(25, 12, 23), "first second");
  EXPECT_EQ(AttrAt(18, 25), 0x70);
  SetWindow(1, 3, 80, 10);
  // The cursor's row differs from the row given next. Window row 2 is screen row 4, while taking
  // the cursor's row would write to screen row 6.
  GotoXY(7, 4);
  WriteMarkup(0, 2, "r");  // column from the cursor, row given
  EXPECT_EQ(CharAt(7, 4), 'r');
  WriteMarkup(3, 0, "c");  // row from the cursor
  EXPECT_EQ(CharAt(3, 4), 'c');
}

// The window has a single row, so row 2 does not exist. The cursor must stay where it was, not
// move to the nearest valid place.
TEST_F(MarkupTest, APositionOutsideTheWindowWritesAtTheCursor) {
  SetWindow(1, 25, 80, 25);
  GotoXY(5, 1);
  WriteMarkup(1, 2, "here");
  EXPECT_EQ(RowText(25, 5, 8), "here");
}

TEST_F(MarkupTest, ControlCharactersActAsInConsoleOutput) {
  SetWindow(1, 3, 80, 5);
  // The carriage return goes back to column 1, so X replaces the 'a' and the 'b' stays.
  WriteMarkup(1, 1, "ab\rX");
  EXPECT_EQ(RowText(3, 1, 2), "Xb");
}

TEST_F(MarkupTest, PromptForKeyReturnsTheCharacterAndClearsThePrompt) {
  SetWindow(1, 25, 80, 25);
  WriteMarkup(1, 1, "keep");
  pc::PushKey(stikrtest::Key('y'));
  EXPECT_EQ(PromptForKey(3, 1, "\\!Quit?\\! (y/n)"), 'y');
  // The prompt starts in column 3, so it overwrites "ep" of "keep". Clearing runs from there to
  // the right and does not bring the old text back.
  EXPECT_EQ(RowText(25, 1, 20), "ke                  ");
  EXPECT_EQ(AttrAt(3, 25), 0x07);  // cleared in the restored attribute
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 1);
}

// A key without a character is reported by its scan code, so F1 gives 3Bh; Ctrl-Break gives 3, as
// ConsoleReadChar does.
struct PromptKeyCase {
  const char* name;
  std::uint16_t key;
  std::uint8_t result;
};

class PromptForKeyTable : public MarkupTest, public testing::WithParamInterface<PromptKeyCase> {};

TEST_P(PromptForKeyTable, ReadsTheWholeKey) {
  SetWindow(1, 25, 80, 25);
  pc::PushKey(GetParam().key);
  // The second key is the check. If the prompt read only the 0 of F1, the next console read would
  // return the held 3Bh instead of 'z'.
  pc::PushKey(stikrtest::Key('z'));
  EXPECT_EQ(PromptForKey(1, 1, "Any key"), GetParam().result);
  EXPECT_EQ(ConsoleReadChar(), 'z');  // nothing of the key is left over
}

INSTANTIATE_TEST_SUITE_P(Keys, PromptForKeyTable,
                         testing::Values(PromptKeyCase{"F1", stikrtest::F1, 0x3B},
                                         PromptKeyCase{"CtrlBreak", stikrtest::CtrlBreak, 3},
                                         PromptKeyCase{"Esc", stikrtest::Esc, 27},
                                         PromptKeyCase{"Letter", stikrtest::Key('M'), 'M'},
                                         PromptKeyCase{"Down", stikrtest::Down, 0x50}),
                         [](const testing::TestParamInfo<PromptKeyCase>& info) { return info.param.name; });

// With 0,0 the prompt's start is known only from the cursor, which the prompt itself then moves.
// Clearing must go back to column 4: 3 letters stay and 37 of the 40 columns are blank.
TEST_F(MarkupTest, PromptForKeyAtTheCursorClearsFromThePromptsStart) {
  SetWindow(1, 25, 40, 25);
  WriteMarkup(1, 1, "abcdef");
  GotoXY(4, 1);
  pc::PushKey(stikrtest::Key('k'));
  EXPECT_EQ(PromptForKey(0, 0, "prompt text"), 'k');
  EXPECT_EQ(RowText(25, 1, 40), "abc" + std::string(37, ' '));
  EXPECT_EQ(WhereX(), 4);
}

struct ReverseCase {
  std::uint8_t before, after;
};

// The lower three bits of foreground and background change places, and the intensity and blink
// bits are dropped: 4Eh has 6 on 4 in those bits, so it becomes 64h.
class ReverseVideoTable : public MarkupTest, public testing::WithParamInterface<ReverseCase> {};

TEST_P(ReverseVideoTable, SwapsForegroundAndBackground) {
  consoleState.textAttribute = GetParam().before;
  ReverseVideoOn();
  EXPECT_EQ(consoleState.textAttribute, GetParam().after);
  ReverseVideoOff();
  // A second swap would not do here, since 64h would turn into 46h. The intensity of 4Eh comes
  // back only from the saved attribute.
  EXPECT_EQ(consoleState.textAttribute, GetParam().before);
}

INSTANTIATE_TEST_SUITE_P(Attributes, ReverseVideoTable,
                         testing::Values(ReverseCase{0x07, 0x70}, ReverseCase{0x70, 0x07}, ReverseCase{0x1F, 0x71},
                                         ReverseCase{0x4E, 0x64}, ReverseCase{0x8F, 0x70},  // blink dropped
                                         ReverseCase{0xFF, 0x77}, ReverseCase{0x00, 0x00}));

TEST_F(MarkupTest, ToggleBlinkFlipsBitSeven) {
  consoleState.textAttribute = 0x1E;
  ToggleBlink();
  EXPECT_EQ(consoleState.textAttribute, 0x9E);
  ToggleBlink();
  EXPECT_EQ(consoleState.textAttribute, 0x1E);
}

TEST_F(MarkupTest, ErrorBeepIsOneSignalAndEndsInSilence) {
  std::uint64_t bells = pc::BellCount();
  ErrorBeep();
  EXPECT_EQ(pc::BellCount(), bells + 1);
  EXPECT_FALSE(pc::SpeakerIsOn());
}

// Gaps lie only between the tones, with none after the last: 5 * 5 + 4 * 10 = 65 ms of virtual
// time. The host must still count it as one bell.
TEST_F(MarkupTest, ErrorBeepTakesFiveTonesAndFourGaps) {
  std::uint64_t before = Host().nowMs;
  ErrorBeep();
  EXPECT_EQ(Host().nowMs - before, 5 * 5 + 4 * 10u);
  EXPECT_EQ(Host().bells, 1u);
}

TEST_F(MarkupTest, PlayToneLastsItsDurationAndEndsInSilence) {
  std::uint64_t before = Host().nowMs;
  PlayTone(440, 20);
  EXPECT_EQ(Host().nowMs - before, 20u);
  EXPECT_FALSE(pc::SpeakerIsOn());
}

}  // namespace
