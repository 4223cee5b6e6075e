// How the PC's screen looks on a terminal, without the terminal: the colours and styles of
// the text attributes, the glyphs, the notice of a terminal too small, and the text of the
// last screen left behind at exit.
#pragma once

#include <cstdint>
#include <string_view>
#include <string>
#include <vector>

#include "host/settings/background.h"
#include "pc/machine.h"

namespace host {

constexpr int kMinColumns = 80;
constexpr int kMinRows = 25;
// The PC's normal text attribute: grey on black.
constexpr std::uint8_t kNormalAttribute = 0x07;

// How one PC text attribute looks on the terminal.
struct CellStyle {
  int foreground = -1;  // terminal colour number, -1 without colours
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  bool invisible = false;
  bool operator==(const CellStyle&) const = default;
};

// The terminal's colour number of a PC colour 0..7 (the PC counts blue, green, red; ANSI
// red, green, blue).
int AnsiColour(int pcColour);

// `colours` is what the terminal has: 0 none, 8, 16 or more. Colour attributes keep their
// colours (bright foregrounds as bold when only 8 exist); monochrome ones (mode 7) look as
// the monochrome adapter shows them: normal, bright, underlined, reverse, invisible. With
// Background::Terminal the normal attribute has no colours of its own (-1).
CellStyle StyleFor(std::uint8_t attribute, bool monochrome, int colours,
                   Background background = Background::Black);

// The byte of code page 437 with the same glyph as the byte in the active code page; 0 when
// 437 has none (00h has the blank's glyph, like 20h, and stays 00h). The terminal's own
// line-drawing set is named by 437's bytes.
std::uint8_t AsCp437(std::uint8_t byte);

// The nearest printable ASCII character to the glyph of a byte of the active code page, for
// a terminal that is not spoken to in UTF-8: letters without their accents, arrows as
// ^ v < >, lines as - = |, corners and crossings as +, shades and blocks as #, "?" for what
// has no stand-in (Cyrillic letters).
char AsciiStandIn(std::uint8_t byte);

// The text of a glyph: UTF-8 when the terminal takes it, else an ASCII stand-in.
std::string GlyphText(std::uint8_t byte, bool utf8);

// The screen as lines of text with SGR attributes, for the terminal's own screen after
// curses has left: the rows up to the last written one or the one above the cursor, with
// plain blanks at the ends of lines dropped. No control character of the page gets through.
std::string ScreenAsText(const pc::DisplaySnapshot& display, int colours, bool utf8,
                         Background background = Background::Black);

// Rows to keep of the last screen: up to the last row that is not blank, and at least up
// to the row above the cursor (where the shell's prompt comes).
int RowsToKeep(const pc::DisplaySnapshot& display, int colours,
               Background background = Background::Black);

// The notice shown while the terminal is smaller than the screen, and the words of a text
// as lines of at most `width` characters (a word longer than that is cut).
std::string TooSmallNotice(int columns, int rows);
std::vector<std::string> WrapWords(const std::string& text, int width);

}  // namespace host
