#include "host/terminal/cell_writer.h"

#define NCURSES_NOMACROS
#include <ncursesw/curses.h>
#include <ncursesw/term.h>  // after it, `width` and `lines` are terminfo's: not used below

#include <utility>

namespace host {

namespace {

// An unchanged cell between two changed ones in a row is written again, not moved over,
// when a few of them cost less than a cursor address (ESC [ r ; c H, six to eight bytes).
constexpr int kBridge = 4;

// tputs's output goes here while a string is expanded.
std::string* expanding = nullptr;

int AppendExpanded(int c) {
  expanding->push_back(static_cast<char>(c));
  return c;
}

// A terminfo string as the terminal takes it: its padding ($<5>) worked out by tputs.
void AppendCap(std::string& out, const char* cap) {
  if (cap == nullptr || *cap == '\0') return;
  expanding = &out;
  tputs(cap, 1, AppendExpanded);
  expanding = nullptr;
}

std::uint16_t Cell(const std::uint8_t* cells, int index) {
  return static_cast<std::uint16_t>(cells[index * 2] | cells[index * 2 + 1] << 8);
}

void AppendParameterized(std::string& out, const std::string& cap, int a) {
  if (!cap.empty()) AppendCap(out, tiparm(cap.c_str(), a));
}

}  // namespace

// Expands the terminal's fixed strings once, so each cell written only copies them.
CellWriter::CellWriter(TerminalStrings strings, GlyphTable glyphs, std::array<CellStyle, 256> styles)
    : strings_(std::move(strings)), glyphs_(std::move(glyphs)), styles_(styles) {
  // The strings without parameters are sent as they are once their padding is worked out.
  for (std::string* cap : {&strings_.clear, &strings_.el, &strings_.sgr0, &strings_.bold, &strings_.blink, &strings_.rev,
                           &strings_.smul, &strings_.smacs, &strings_.rmacs}) {
    std::string expanded;
    AppendCap(expanded, cap->c_str());
    *cap = expanded;
  }
}

void CellWriter::Append(std::string& out, const std::string& cap) { AppendCap(out, cap.c_str()); }

void CellWriter::Forget() {
  shown_.clear();
  cursor_ = Place{};
  styleKnown_ = false;
}

void CellWriter::MoveTo(std::string& out, int row, int column) {
  if (cursor_.row == row && cursor_.column == column) return;
  if (strings_.cup.empty()) return;
  AppendCap(out, tiparm(strings_.cup.c_str(), row, column));
  cursor_ = Place{row, column};
}

// The attributes an update leaves on are switched off only where the next style lacks one:
// a change of colour alone sends the colour alone.
void CellWriter::SwitchStyle(std::string& out, const CellStyle& to, bool alternate) {
  if (styleKnown_ && to == style_ && alternate == alternate_) return;
  const CellStyle& from = style_;
  bool reset = !styleKnown_ || (from.bold && !to.bold) || (from.blink && !to.blink) ||
               (from.reverse && !to.reverse) || (from.underline && !to.underline) ||
               (to.foreground < 0 && from.foreground >= 0) || (to.background < 0 && from.background >= 0);
  if (alternate_ && (!alternate || reset)) {
    out += strings_.rmacs;
    alternate_ = false;
  }
  CellStyle now = reset ? CellStyle{} : from;
  if (reset) out += strings_.sgr0;
  if (to.bold && !now.bold) out += strings_.bold;
  if (to.blink && !now.blink) out += strings_.blink;
  if (to.reverse && !now.reverse) out += strings_.rev;
  if (to.underline && !now.underline) out += strings_.smul;
  if (to.foreground >= 0 && to.foreground != now.foreground) AppendParameterized(out, strings_.setaf, to.foreground);
  if (to.background >= 0 && to.background != now.background) AppendParameterized(out, strings_.setab, to.background);
  if (alternate && !alternate_) out += strings_.smacs;
  style_ = to;
  alternate_ = alternate;
  styleKnown_ = true;
}

// Appends one cell: the style switched if it differs, then the glyph or a blank.
void CellWriter::WriteCell(std::string& out, std::uint8_t character, std::uint8_t attribute) {
  const CellStyle& style = styles_[attribute];
  if (style.invisible) {
    SwitchStyle(out, style, false);
    out += ' ';
  } else {
    SwitchStyle(out, style, glyphs_.alternate[character]);
    out += glyphs_.text[character];
  }
  ++cursor_.column;
}

// Where the rest of a row becomes blanks of one attribute, one clear to its end does what
// writing them does, when the terminal clears in the background in force (or the blanks have
// the terminal's own). True when it was sent; the row's cells are then as shown.
bool CellWriter::ClearsToEnd(std::string& out, const std::uint8_t* cells, int row, int column, int width, int stop) {
  if (strings_.el.empty() || stop != width) return false;
  std::uint16_t first = Cell(cells, row * width + column);
  const CellStyle& style = styles_[first >> 8];
  if ((first & 0xFF) != ' ' || style.reverse || style.underline || (!strings_.bce && style.background >= 0)) {
    return false;
  }
  int changed = 0;
  for (int c = column; c < width; ++c) {
    int i = row * width + c;
    if (Cell(cells, i) != first) return false;
    if (shown_[static_cast<std::size_t>(i)] != first) ++changed;
  }
  if (changed <= static_cast<int>(strings_.el.size())) return false;
  MoveTo(out, row, column);
  SwitchStyle(out, style, false);
  out += strings_.el;
  for (int c = column; c < width; ++c) shown_[static_cast<std::size_t>(row * width + c)] = first;
  return true;
}

// Writes the changed cells of a row (all of them with `all`) up to column `stop`.
void CellWriter::WriteRow(std::string& out, const std::uint8_t* cells, int row, int width, int stop, bool all) {
  for (int c = 0; c < stop; ++c) {
    int i = row * width + c;
    std::uint16_t cell = Cell(cells, i);
    if (!all && shown_[static_cast<std::size_t>(i)] == cell) continue;
    if (!all && ClearsToEnd(out, cells, row, c, width, stop)) return;
    int gap = cursor_.row == row ? c - cursor_.column : -1;
    if (gap > 0 && gap <= kBridge) {
      // Bridged only where the cells between look as the style in force writes them.
      for (int b = cursor_.column; b < c; ++b) {
        std::uint16_t between = Cell(cells, row * width + b);
        const CellStyle& s = styles_[between >> 8];
        auto character = static_cast<std::uint8_t>(between & 0xFF);
        if (!(s == style_) || glyphs_.alternate[character] != alternate_ || s.invisible) {
          gap = -1;
          break;
        }
      }
      if (gap > 0) {
        for (int b = cursor_.column; b < c; ++b) {
          std::uint16_t between = Cell(cells, row * width + b);
          WriteCell(out, static_cast<std::uint8_t>(between & 0xFF), static_cast<std::uint8_t>(between >> 8));
        }
      }
    }
    MoveTo(out, row, c);
    WriteCell(out, static_cast<std::uint8_t>(cell & 0xFF), static_cast<std::uint8_t>(cell >> 8));
    shown_[static_cast<std::size_t>(i)] = cell;
    // At the end of a row the cursor waits to wrap: its place is the terminal's to say.
    if (cursor_.column >= width) cursor_ = Place{};
  }
}

void CellWriter::Update(std::string& out, const std::uint8_t* cells, int height, int width, bool clear) {
  bool all = clear || shownRows_ != height || shownColumns_ != width || shown_.empty();
  if (all) {
    shown_.assign(static_cast<std::size_t>(height * width), 0);
    shownRows_ = height;
    shownColumns_ = width;
    styleKnown_ = false;
  }
  if (clear) {
    SwitchStyle(out, styles_[0x07], false);
    out += strings_.clear;
    cursor_ = Place{};
  }
  for (int r = 0; r < height; ++r) {
    // A terminal that scrolls when its last cell is written keeps that cell as it is.
    int stop = r == height - 1 && !strings_.lastCellSafe ? width - 1 : width;
    WriteRow(out, cells, r, width, stop, all);
  }
}

}  // namespace host
