/*
 * Turns the attribute and character bytes of a display snapshot into terminal styles, glyph text
 * and finished lines. ScreenAsText first asks RowsToKeep how many rows matter, then
 * LastVisibleColumn how far each row reaches, and writes the cells up to there through StyleFor,
 * Sgr and GlyphText. Both limits judge blankness by the resulting style, so callers must pass the
 * same colours and background throughout. Glyphs without UTF-8 go from the active code page to 437
 * and from there to ASCII.
 */
#include "host/terminal/looks.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "pc/ascii.h"
#include "pc/codepage.h"

namespace host {

namespace {

// The ASCII stand-ins of code page 437's glyphs of 00h..1Fh and of 7Fh..FFh.
constexpr char kLowStandIns[] = " oo*****#o#*****><|!PS-|^v><L-^v";
constexpr char kHighStandIns[] =
    "^"
    "CueaaaaceeeiiiAA"   // 80h
    "EaAooouuyOUcLYPf"   // 90h
    "aiounNao?--//!<>"   // A0h
    "###|++++++|+++++"   // B0h
    "++++-++++++++=++"   // C0h
    "+++++++++++#####"   // D0h
    "aBGpSsutFOOd8fen"   // E0h
    "=+><||/~o..vn2# ";  // F0h
// The extra 1 is the terminating null: 32 entries for 00h..1Fh and 129 for 7Fh..FFh, so the
// indexing in Cp437StandIn stays within both strings.
static_assert(sizeof kLowStandIns == 0x20 + 1 && sizeof kHighStandIns == 0x81 + 1);

char Cp437StandIn(std::uint8_t byte) {
  if (byte < 0x20) return kLowStandIns[byte];
  if (byte < 0x7F) return static_cast<char>(byte);
  return kHighStandIns[byte - 0x7F];
}

struct GlyphByte {
  char32_t glyph;
  std::uint8_t byte;
};

// Code page 437's upper half and 7Fh by glyph.
const std::array<GlyphByte, 129>& Cp437ByGlyph() {
  // Built on the first call and sorted by glyph, because AsCp437 searches it by halves.
  static const std::array<GlyphByte, 129> table = [] {
    std::array<GlyphByte, 129> t{};
    for (int b = 0x7F; b < 0x100; ++b) t[b - 0x7F] = {pc::GlyphIn(437, static_cast<std::uint8_t>(b)), static_cast<std::uint8_t>(b)};
    std::sort(t.begin(), t.end(), [](GlyphByte a, GlyphByte b) { return a.glyph < b.glyph; });
    return t;
  }();
  return table;
}

// The SGR sequence that sets a style from the normal one.
std::string Sgr(const CellStyle& s) {
  // The leading 0 resets whatever was set before, so each sequence stands on its own. A bright
  // foreground such as 12 becomes ";94".
  std::string out = "\x1b[0";
  if (s.bold) out += ";1";
  if (s.underline) out += ";4";
  if (s.blink) out += ";5";
  if (s.reverse) out += ";7";
  if (s.foreground >= 0) {
    out += s.foreground < 8 ? ";3" + std::to_string(s.foreground)
                            : ";9" + std::to_string(s.foreground - 8);
  }
  if (s.background >= 0) out += ";4" + std::to_string(s.background);
  return out + "m";
}

bool IsBlankCharacter(std::uint8_t c) { return c == 0x00 || c == 0x20 || c == 0xFF; }

// A cell that looks like nothing on the terminal's own screen.
bool IsPlainBlank(std::uint8_t character, const CellStyle& s) {
  // Black (0) and no colour (-1) both count as an empty background. Blink and bold do not matter,
  // as a blank has nothing to show them on.
  bool blankGlyph = IsBlankCharacter(character) || s.invisible;
  return blankGlyph && !s.reverse && !s.underline && s.background <= 0;
}

// A cell is two bytes, character then attribute: on 80 columns, row 1, column 2 has its character
// at (80 + 2) * 2 = 164 and its attribute at 165.
std::uint8_t CellCharacter(const pc::DisplaySnapshot& d, int row, int column) {
  return d.cells[(row * d.columns + column) * 2];
}
std::uint8_t CellAttribute(const pc::DisplaySnapshot& d, int row, int column) {
  return d.cells[(row * d.columns + column) * 2 + 1];
}

int LastVisibleColumn(const pc::DisplaySnapshot& d, int row, int colours, Background background) {
  for (int c = d.columns - 1; c >= 0; --c) {
    CellStyle s = StyleFor(CellAttribute(d, row, c), d.monochrome, colours, background);
    if (!IsPlainBlank(CellCharacter(d, row, c), s)) return c;
  }
  // -1 marks an empty row: RowsToKeep does not count it, and the cell loop of ScreenAsText does
  // not run.
  return -1;
}


}  // namespace

std::uint8_t AsCp437(std::uint8_t byte) {
  // The control range and ASCII are the same in every code page.
  if (byte < 0x7F || pc::ActiveCodePage() == 437) return byte;
  char32_t glyph = pc::Glyph(byte);
  const auto& table = Cp437ByGlyph();
  auto it = std::lower_bound(table.begin(), table.end(), glyph, [](GlyphByte e, char32_t g) { return e.glyph < g; });
  // lower_bound gives the first glyph that is not smaller, which may be a different one, hence the
  // comparison.
  return it != table.end() && it->glyph == glyph ? it->byte : 0;
}

char AsciiStandIn(std::uint8_t byte) {
  // 0 from AsCp437 means "no such glyph" except for byte 0 itself, which must be let through here.
  if (std::uint8_t same = AsCp437(byte); same != 0 || byte == 0) return Cp437StandIn(same);
  std::string_view text = pc::AsciiText(pc::Glyph(byte));
  // Only the first character is used, since a cell has room for just one.
  return text.empty() ? '?' : text[0];
}

int AnsiColour(int pcColour) {
  // Swaps bits 0 and 2: 1 becomes 4, 6 becomes 3. The mask drops the brightness bit, which
  // StyleFor handles itself.
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[pcColour & 7];
}

CellStyle StyleFor(std::uint8_t attribute, bool monochrome, int colours, Background screen) {
  CellStyle s;
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  s.blink = (attribute & 0x80) != 0;
  if (monochrome) {
    int f = foreground & 7;
    // 70h is reverse; any other attribute whose low three bits are 0, such as 00h or 08h, is
    // invisible. 09h gives underline and bold together.
    if (f == 0 && background == 7) {
      s.reverse = true;
    } else if (f == 0) {
      s.invisible = true;
    } else {
      s.underline = f == 1;
      s.bold = (foreground & 8) != 0;
    }
    return s;
  }
  if (colours == 0) {  // a colour page on a terminal without colours
    s.reverse = background != 0;
    s.bold = (foreground & 8) != 0;
    return s;
  }
  // The mask leaves out the blink bit, so 87h also keeps the terminal's own colours, with blink
  // already set above.
  if (screen == Background::Terminal && (attribute & 0x7F) == kNormalAttribute)
    return s;
  s.background = AnsiColour(background);
  s.foreground = AnsiColour(foreground);
  if (foreground & 8) {
    // Foreground 12 maps to 1; with 16 colours it becomes 9, with 8 it stays 1 and turns bold.
    if (colours >= 16) s.foreground += 8;
    else s.bold = true;
  }
  return s;
}

std::string GlyphText(std::uint8_t byte, bool utf8) {
  if (utf8) return pc::GlyphUtf8(byte);
  return std::string(1, AsciiStandIn(byte));
}

int RowsToKeep(const pc::DisplaySnapshot& d, int colours, Background background) {
  int keep = 0;
  for (int r = 0; r < d.rows; ++r) {
    if (LastVisibleColumn(d, r, colours, background) >= 0) keep = r + 1;
  }
  int cursor = static_cast<int>(d.cursorLocation) - static_cast<int>(d.startAddress);
  // The cursor's row index equals the number of rows above it: offset 405 on 80 columns is row 5,
  // so at least rows 0 to 4 are kept. A cursor outside the page does not count.
  if (cursor >= 0 && cursor < d.rows * d.columns) keep = std::max(keep, cursor / d.columns);
  return keep;
}

std::string ScreenAsText(const pc::DisplaySnapshot& d, int colours, bool utf8,
                         Background background) {
  std::string out;
  int rows = RowsToKeep(d, colours, background);
  for (int r = 0; r < rows; ++r) {
    int last = LastVisibleColumn(d, r, colours, background);
    CellStyle current;
    bool styled = false;
    for (int c = 0; c <= last; ++c) {
      CellStyle s = StyleFor(CellAttribute(d, r, c), d.monochrome, colours, background);
      // A sequence is written only where the style changes; `styled` makes sure the first cell
      // gets one even if its style equals the default.
      if (!styled || !(s == current)) {
        out += Sgr(s);
        current = s;
        styled = true;
      }
      // Sgr has no code for invisible, so the character itself is replaced by a blank.
      out += s.invisible ? std::string(" ") : GlyphText(CellCharacter(d, r, c), utf8);
    }
    // Reset before the line break, so that no background or reverse runs on into the next line.
    if (styled) out += "\x1b[0m";
    out += "\r\n";
  }
  return out;
}

std::string TooSmallNotice(int columns, int rows) {
  return "Stikr needs a terminal of at least " + std::to_string(kMinColumns) + " x " +
         std::to_string(kMinRows) + ". This one is " + std::to_string(columns) + " x " +
         std::to_string(rows) + ".";
}

// Breaks text into lines of at most width, at blanks where there are any.
std::vector<std::string> WrapWords(const std::string& text, int width) {
  std::vector<std::string> lines;
  // At least 1, or a width of zero would never advance `at`.
  auto limit = static_cast<std::size_t>(std::max(width, 1));
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at == text.size()) break;
    std::size_t end = std::min(at + limit, text.size());
    // A blank right after the limit means the last word just fits. Otherwise "ab cde" at width 4
    // stops inside "cde", goes back to the blank at 2 and gives "ab", then "cde".
    if (end < text.size() && text[end] != ' ') {
      std::size_t blank = text.rfind(' ', end);
      if (blank != std::string::npos && blank > at) end = blank;  // else: a word cut hard
    }
    std::size_t last = end;
    while (last > at && text[last - 1] == ' ') --last;
    lines.push_back(text.substr(at, last - at));
    at = end;
  }
  return lines;
}

}  // namespace host
