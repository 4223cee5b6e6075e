// The looks of the terminal that need no terminal: attribute mapping and the
// last screen left behind at exit.
#include "host/terminal/looks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <regex>
#include <string>
#include <vector>

namespace {

using host::CellStyle;
using host::StyleFor;

TEST(TerminalStyle, PcColoursSwapRedAndBlueAgainstAnsi) {
  // PC: 0 black 1 blue 2 green 3 cyan 4 red 5 magenta 6 brown 7 grey.
  const int expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int pc = 0; pc < 8; ++pc) EXPECT_EQ(host::AnsiColour(pc), expected[pc]) << pc;
}

TEST(TerminalStyle, ColourAttributes) {
  struct Case {
    std::uint8_t attribute;
    int colours;
    int foreground, background;
    bool bold, blink;
  };
  const Case cases[] = {
      {0x07, 8, 7, 0, false, false},   // grey on black
      {0x1E, 8, 3, 4, true, false},    // yellow on blue: bright brown, bold on 8 colours
      {0x1E, 16, 11, 4, false, false}, // a real bright colour where the terminal has one
      {0x4F, 8, 7, 1, true, false},    // white on red
      {0x4F, 256, 15, 1, false, false},
      {0x70, 8, 0, 7, false, false},   // black on grey
      {0x87, 8, 7, 0, false, true},    // blinking
      {0xF1, 8, 4, 7, false, true},    // blinking blue on grey: bit 7 is blink, not bright
      {0x2C, 8, 1, 2, true, false},    // light red on green
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.attribute) << " colours " << std::dec << c.colours);
    CellStyle s = StyleFor(c.attribute, false, c.colours);
    EXPECT_EQ(s.foreground, c.foreground);
    EXPECT_EQ(s.background, c.background);
    EXPECT_EQ(s.bold, c.bold);
    EXPECT_EQ(s.blink, c.blink);
    EXPECT_FALSE(s.reverse);
  }
}

TEST(TerminalStyle, MonochromeAttributesLookAsOnTheMonochromeAdapter) {
  struct Case {
    std::uint8_t attribute;
    bool bold, underline, reverse, blink, invisible;
  };
  const Case cases[] = {
      {0x07, false, false, false, false, false},
      {0x0F, true, false, false, false, false},
      {0x01, false, true, false, false, false},
      {0x09, true, true, false, false, false},
      {0x70, false, false, true, false, false},
      {0xF0, false, false, true, true, false},
      {0x87, false, false, false, true, false},
      {0x00, false, false, false, false, true},
  };
  for (int colours : {0, 8}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << int(c.attribute));
      CellStyle s = StyleFor(c.attribute, true, colours);
      EXPECT_EQ(s.bold, c.bold);
      EXPECT_EQ(s.underline, c.underline);
      EXPECT_EQ(s.reverse, c.reverse);
      EXPECT_EQ(s.blink, c.blink);
      EXPECT_EQ(s.invisible, c.invisible);
      EXPECT_EQ(s.foreground, -1);  // the program's own mapping decides; no colours
    }
  }
}

// With the terminal's background, only the normal attribute (blinking or not) gives up its
// colours; every other one keeps them, black backgrounds included.
TEST(TerminalStyle, TheTerminalsBackgroundTakesOnlyTheNormalAttribute) {
  struct Case {
    std::uint8_t attribute;
    int foreground, background;
    bool blink;
  };
  const Case cases[] = {
      {0x07, -1, -1, false}, {0x87, -1, -1, true}, {0x0F, 15, 0, false},
      {0x70, 0, 7, false},   {0x00, 0, 0, false},  {0x17, 7, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.attribute));
    CellStyle s = StyleFor(c.attribute, false, 16, host::Background::Terminal);
    EXPECT_EQ(s.foreground, c.foreground);
    EXPECT_EQ(s.background, c.background);
    EXPECT_EQ(s.blink, c.blink);
    EXPECT_FALSE(s.bold);
    EXPECT_EQ(StyleFor(c.attribute, false, 16, host::Background::Black),
              StyleFor(c.attribute, false, 16));
  }
  // Monochrome and colourless looks do not change.
  for (int colours : {0, 8}) {
    for (std::uint8_t attribute : {0x07, 0x70, 0x0F}) {
      EXPECT_EQ(StyleFor(attribute, true, colours, host::Background::Terminal),
                StyleFor(attribute, true, colours));
    }
  }
  EXPECT_EQ(StyleFor(0x07, false, 0, host::Background::Terminal), StyleFor(0x07, false, 0));
}

TEST(TerminalStyle, BackgroundSettingNames) {
  struct Case {
    const char* name;
    host::Background background;
  };
  const Case cases[] = {
      {nullptr, host::Background::Black},      {"", host::Background::Black},
      {"black", host::Background::Black},      {"terminal", host::Background::Terminal},
      {"Terminal", host::Background::Terminal}, {"TERMINAL", host::Background::Terminal},
      {"terminals", host::Background::Black},  {"termina", host::Background::Black},
      {"white", host::Background::Black},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(unset)");
    EXPECT_EQ(host::BackgroundNamed(c.name), c.background);
  }
}

// An 80 x 25 page of blanks in grey on black.
struct Page {
  std::vector<std::uint8_t> cells = std::vector<std::uint8_t>(80 * 25 * 2);
  bool monochrome = false;
  int cursorRow = 0, cursorColumn = 0;
  Page() {
    for (std::size_t i = 0; i < cells.size(); i += 2) {
      cells[i] = ' ';
      cells[i + 1] = 0x07;
    }
  }
  void Put(int row, int column, const std::string& text, std::uint8_t attribute = 0x07) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      std::size_t at = (static_cast<std::size_t>(row - 1) * 80 + column - 1 + i) * 2;
      cells[at] = static_cast<std::uint8_t>(text[i]);
      cells[at + 1] = attribute;
    }
  }
  pc::DisplaySnapshot Snapshot() const {
    pc::DisplaySnapshot d{};
    d.cells = cells.data();
    d.columns = 80;
    d.rows = 25;
    d.monochrome = monochrome;
    d.startAddress = 0x800;  // page 1, to be sure the cursor is counted from the page
    d.cursorLocation = static_cast<std::uint16_t>(0x800 + (cursorRow - 1) * 80 + cursorColumn - 1);
    d.cursorStart = 6;
    d.cursorEnd = 7;
    return d;
  }
};

std::string WithoutSgr(const std::string& text) {
  return std::regex_replace(text, std::regex("\x1b\\[[0-9;]*m"), "");
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  EXPECT_EQ(start, text.size()) << "text after the last line end";
  return lines;
}

TEST(LastScreen, ControlBytesOfThePageAreShownAsGlyphs) {
  Page page;
  page.Put(1, 1, std::string("A\x1b\x07\x0d\x0a\x08\x7f\x00" "B", 9));
  page.cursorRow = 2;
  std::string text = host::ScreenAsText(page.Snapshot(), 8, true);
  std::string plain = WithoutSgr(text);
  for (std::size_t i = 0; i < plain.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(plain[i]);
    bool lineEnd = plain.compare(i, 2, "\r\n") == 0 || (i > 0 && plain.compare(i - 1, 2, "\r\n") == 0);
    EXPECT_TRUE(c >= 0x20 || lineEnd) << "control byte " << int(c) << " at " << i;
  }
  EXPECT_EQ(Lines(plain).at(0), "A\u2190\u2022\u266A\u25D9\u25D8\u2302 B");
}

TEST(LastScreen, KeepsRowsUpToTheLastTextOrTheCursor) {
  struct Case {
    const char* name;
    int lastTextRow;
    int cursorRow;
    std::size_t lines;
  };
  // After the confirmed quit rows 5 to 25 are empty and the cursor is at row 5: the shell
  // prompt comes at row 5. After a fatal report written from row 7 the cursor is below it.
  const Case cases[] = {
      {"quit", 4, 5, 4},
      {"fatal report", 8, 9, 8},
      {"cursor above text", 10, 3, 10},
      {"cursor on the last row", 25, 25, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page;
    page.Put(1, 1, "title");
    page.Put(c.lastTextRow, 3, "text");
    page.cursorRow = c.cursorRow;
    page.cursorColumn = 1;
    EXPECT_EQ(host::RowsToKeep(page.Snapshot(), 8), static_cast<int>(c.lines));
    std::vector<std::string> lines = Lines(WithoutSgr(host::ScreenAsText(page.Snapshot(), 8, true)));
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(lines[0], "title");
    EXPECT_EQ(lines[static_cast<std::size_t>(c.lastTextRow - 1)], "  text");
  }
}

TEST(LastScreen, HighlightsAreKeptAndPlainBlanksDropped) {
  Page page;
  page.Put(25, 1, "F1", 0x70);
  page.Put(25, 3, "-help ", 0x07);
  page.Put(25, 9, " ", 0x70);  // a highlighted blank is part of the picture
  page.cursorRow = 1;
  std::string row = Lines(host::ScreenAsText(page.Snapshot(), 8, true)).at(24);
  EXPECT_EQ(WithoutSgr(row), "F1-help  ");
  EXPECT_EQ(row, "\x1b[0;30;47mF1\x1b[0;37;40m-help \x1b[0;30;47m \x1b[0m");

  page.monochrome = true;
  row = Lines(host::ScreenAsText(page.Snapshot(), 0, true)).at(24);
  EXPECT_EQ(row, "\x1b[0;7mF1\x1b[0m-help \x1b[0;7m \x1b[0m");
}

TEST(LastScreen, WithoutUtf8TheGlyphsHaveAsciiStandIns) {
  Page page;
  page.Put(1, 1, "\xc9\xcd\xbb \xb3 \xdb\x1a\x01");
  std::string plain = WithoutSgr(host::ScreenAsText(page.Snapshot(), 8, false));
  EXPECT_EQ(Lines(plain).at(0), "+=+ | #>o");
}

TEST(TerminalGlyphs, WithoutUtf8EveryGlyphHasAPrintableAsciiStandIn) {
  for (int b = 0; b < 256; ++b) {
    std::string text = host::GlyphText(static_cast<std::uint8_t>(b), false);
    ASSERT_EQ(text.size(), 1u) << "byte " << b;
    EXPECT_TRUE(text[0] >= 0x20 && text[0] <= 0x7E) << "byte " << b;
    if (b >= 0x20 && b <= 0x7E) {
      EXPECT_EQ(text[0], b);
    }
  }
  struct StandIn {
    std::uint8_t byte;
    char ascii;
  };
  // Letters keep their letter, lines their direction, arrows their point.
  const StandIn standIns[] = {
      {0x80, 'C'}, {0x81, 'u'}, {0x82, 'e'}, {0x84, 'a'}, {0x8E, 'A'}, {0x90, 'E'},
      {0x94, 'o'}, {0x99, 'O'}, {0x9A, 'U'}, {0xA4, 'n'}, {0xA5, 'N'}, {0x98, 'y'},
      {0x9B, 'c'}, {0x9C, 'L'}, {0x9D, 'Y'}, {0xE1, 'B'}, {0xE0, 'a'}, {0xE6, 'u'},
      {0xC4, '-'}, {0xCD, '='}, {0xB3, '|'}, {0xBA, '|'}, {0xDA, '+'}, {0xC9, '+'},
      {0xBC, '+'}, {0xCE, '+'}, {0xB0, '#'}, {0xDB, '#'}, {0xDF, '#'}, {0xFE, '#'},
      {0x18, '^'}, {0x19, 'v'}, {0x1A, '>'}, {0x1B, '<'}, {0x10, '>'}, {0x11, '<'},
      {0x1E, '^'}, {0x1F, 'v'}, {0xAE, '<'}, {0xAF, '>'}, {0xF2, '>'}, {0xF3, '<'},
      {0xF1, '+'}, {0xF8, 'o'}, {0xFA, '.'}, {0xF9, '.'}, {0xFD, '2'}, {0xA8, '?'},
      {0xAD, '!'}, {0x01, 'o'}, {0x07, '*'}, {0x00, ' '}, {0xFF, ' '}, {0x7F, '^'},
  };
  for (const StandIn& s : standIns) {
    EXPECT_EQ(host::GlyphText(s.byte, false), std::string(1, s.ascii)) << std::hex << int(s.byte);
  }
}

TEST(TooSmallTerminal, TheNoticeSaysWhatIsNeededAndWhatThereIs) {
  EXPECT_EQ(host::TooSmallNotice(79, 25),
            "Stikr needs a terminal of at least 80 x 25. This one is 79 x 25.");
  EXPECT_EQ(host::TooSmallNotice(120, 24),
            "Stikr needs a terminal of at least 80 x 25. This one is 120 x 24.");
}

TEST(TooSmallTerminal, TheNoticeIsWrappedAtBlanksToTheWidth) {
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> lines;
  };
  const std::string notice = host::TooSmallNotice(20, 8);
  const Case cases[] = {
      {notice, 80, {notice}},
      {notice, 20, {"Stikr needs a", "terminal of at least", "80 x 25. This one is", "20 x 8."}},
      {"one two", 7, {"one two"}},
      {"one two", 6, {"one", "two"}},
      {"  one   two  ", 5, {"one", "two"}},
      {"overlong word", 4, {"over", "long", "word"}},
      {"ab", 0, {"a", "b"}},
      {"", 10, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + std::to_string(c.width));
    std::vector<std::string> lines = host::WrapWords(c.text, c.width);
    EXPECT_EQ(lines, c.lines);
    for (const std::string& line : lines) EXPECT_LE(line.size(), static_cast<std::size_t>(std::max(c.width, 1)));
  }
}

}  // namespace

namespace {

// With the terminal's background the last screen's normal text is left in the terminal's
// own colours, the other attributes in theirs.
TEST(LastScreen, NormalTextInTheTerminalsColoursWithItsBackground) {
  Page page;
  page.Put(1, 1, "Ann");
  page.Put(1, 5, "Bob", 0x70);
  page.cursorRow = 2;
  std::string row = Lines(host::ScreenAsText(page.Snapshot(), 8, true, host::Background::Terminal)).at(0);
  EXPECT_EQ(row, "\x1b[0mAnn \x1b[0;30;47mBob\x1b[0m");
  row = Lines(host::ScreenAsText(page.Snapshot(), 8, true)).at(0);
  EXPECT_EQ(row, "\x1b[0;37;40mAnn \x1b[0;30;47mBob\x1b[0m");
}

}  // namespace
