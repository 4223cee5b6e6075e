// The bytes of a screen update as Stikr's own writer makes them from terminfo strings (here
// those of an xterm): only what changed, placed once, in its style, with the cheapest of
// writing again, moving and clearing to the end of the row.
#include "host/terminal/cell_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::CellStyle;
using host::CellWriter;

constexpr int kRows = 3;
constexpr int kColumns = 10;

host::TerminalStrings Xterm() {
  host::TerminalStrings s;
  s.cup = "\x1b[%i%p1%d;%p2%dH";
  s.clear = "\x1b[H\x1b[2J";
  s.el = "\x1b[K";
  s.bce = true;
  s.sgr0 = "\x1b(B\x1b[m";
  s.bold = "\x1b[1m";
  s.blink = "\x1b[5m";
  s.rev = "\x1b[7m";
  s.smul = "\x1b[4m";
  s.setaf = "\x1b[3%p1%dm";
  s.setab = "\x1b[4%p1%dm";
  s.smacs = "\x1b(0";
  s.rmacs = "\x1b(B";
  return s;
}

host::GlyphTable Ascii() {
  host::GlyphTable g;
  for (int b = 0; b < 256; ++b) g.text[static_cast<std::size_t>(b)] = std::string(1, static_cast<char>(b));
  g.text[0xC4] = "q";  // a line-drawing character, sent in the line-drawing set
  g.alternate[0xC4] = true;
  return g;
}

// Attribute 07h grey on black, 70h reverse, 0Fh bold, 01h blue on black.
std::array<CellStyle, 256> Styles() {
  std::array<CellStyle, 256> styles;
  for (CellStyle& s : styles) s = CellStyle{7, 0};
  styles[0x70] = CellStyle{7, 0, false, false, true};
  styles[0x0F] = CellStyle{7, 0, true};
  styles[0x01] = CellStyle{4, 0};
  return styles;
}

struct Page {
  std::vector<std::uint8_t> cells = std::vector<std::uint8_t>(kRows * kColumns * 2);
  Page() {
    for (int i = 0; i < kRows * kColumns; ++i) {
      cells[static_cast<std::size_t>(i * 2)] = ' ';
      cells[static_cast<std::size_t>(i * 2 + 1)] = 0x07;
    }
  }
  Page& Put(int row, int column, const std::string& text, std::uint8_t attribute = 0x07) {
    for (std::size_t k = 0; k < text.size(); ++k) {
      std::size_t i = static_cast<std::size_t>(row * kColumns + column) + k;
      cells[i * 2] = static_cast<std::uint8_t>(text[k]);
      cells[i * 2 + 1] = attribute;
    }
    return *this;
  }
};

// The writer after a first full drawing of `before`; the bytes of the update to `after`.
std::string UpdateBytes(const Page& before, const Page& after, host::TerminalStrings strings = Xterm()) {
  CellWriter writer(strings, Ascii(), Styles());
  std::string first;
  writer.Update(first, before.cells.data(), kRows, kColumns, true);
  std::string update;
  writer.Update(update, after.cells.data(), kRows, kColumns, false);
  return update;
}

TEST(CellWriter, AnUpdateSendsWhatChangedAndHowCheaply) {
  Page base;
  base.Put(0, 0, "Ann Smith").Put(1, 0, "1 Road");
  struct Case {
    const char* name;
    Page after;
    std::string bytes;
    host::TerminalStrings strings = Xterm();
  };
  host::TerminalStrings noBce = Xterm();
  noBce.bce = false;
  host::TerminalStrings scrolls = Xterm();
  scrolls.lastCellSafe = false;
  const Case cases[] = {
      {"nothing changed", Page(base), ""},
      {"one cell", Page(base).Put(0, 4, "Z"), "\x1b[1;5HZ"},
      {"two changes a few cells apart are joined", Page(base).Put(0, 0, "B").Put(0, 3, "-"), "\x1b[1;1HBnn-"},
      {"far apart they are placed each", Page(base).Put(0, 0, "B").Put(0, 8, "X"), "\x1b[1;1HB\x1b[1;9HX"},
      {"the rest of a row blanked is one clear", Page(base).Put(0, 3, "      "), "\x1b[1;5H\x1b[K"},
      {"not where the terminal clears in its own background", Page(base).Put(0, 3, "      "),
       "\x1b[1;5H     ", noBce},
      {"a colour alone", Page(base).Put(2, 0, "x", 0x01), "\x1b[3;1H\x1b[34mx"},
      {"an attribute switched off resets and sets the rest",
       Page(base).Put(2, 0, "a", 0x0F).Put(2, 1, "b", 0x07), "\x1b[3;1H\x1b[1ma\x1b(B\x1b[m\x1b[37m\x1b[40mb"},
      {"line drawing in its set", Page(base).Put(2, 2, "\xC4\xC4"), "\x1b[3;3H\x1b(0qq"},
      {"the last cell of a terminal that would scroll stays", Page(base).Put(2, 8, "yz"), "\x1b[3;9Hy", scrolls},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UpdateBytes(base, c.after, c.strings), c.bytes);
  }
}

// Each update leaves the writer knowing what the terminal shows: an update that is written
// over the last one sends only the difference, and after Forget everything again.
TEST(CellWriter, TheWriterRemembersWhatItSent) {
  CellWriter writer(Xterm(), Ascii(), Styles());
  Page a, b;
  a.Put(0, 0, "Ann");
  b.Put(0, 0, "Bob");
  std::string out;
  writer.Update(out, a.cells.data(), kRows, kColumns, true);
  EXPECT_EQ(out.rfind("\x1b[H\x1b[2J", 0), std::string::npos) << "the style comes before the clear";
  EXPECT_NE(out.find("\x1b[H\x1b[2J"), std::string::npos);
  out.clear();
  writer.Update(out, b.cells.data(), kRows, kColumns, false);
  EXPECT_EQ(out, "\x1b[1;1HBob");
  out.clear();
  writer.Update(out, b.cells.data(), kRows, kColumns, false);
  EXPECT_EQ(out, "");
  writer.Forget();
  writer.Update(out, b.cells.data(), kRows, kColumns, false);
  EXPECT_NE(out.find("Bob"), std::string::npos);
  EXPECT_GE(out.size(), static_cast<std::size_t>(kRows * kColumns));
}

TEST(CellWriter, PaddingInTheTerminalsStringsIsWorkedOut) {
  host::TerminalStrings strings = Xterm();
  strings.el = "\x1b[K$<5>";
  strings.cup = "\x1b[%i%p1%d;%p2%dH$<2>";
  Page base;
  base.Put(1, 0, "1 Road");
  std::string bytes = UpdateBytes(base, Page(), strings);
  EXPECT_EQ(bytes.find("$<"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\x1b[2;1H"), std::string::npos) << bytes;
}

}  // namespace
