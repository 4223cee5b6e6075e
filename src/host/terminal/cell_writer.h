// The bytes of one screen update, made by Stikr itself from the terminal's terminfo strings:
// the cells that changed since the last update, each run of them placed once and written in
// its style, and the cursor. The whole update is one string, sent to the terminal in one write.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/looks.h"

namespace host {

// What the writer needs of the terminal's description (empty where it has none).
struct TerminalStrings {
  std::string cup;                        // cursor_address, row and column from 0
  std::string clear;                      // clear_screen
  std::string el;                         // clr_eol
  bool bce = false;                       // what is cleared takes the background in force
  std::string sgr0, bold, blink, rev, smul;
  std::string setaf, setab;               // one colour number each
  std::string smacs, rmacs;               // the line-drawing set on and off
  bool lastCellSafe = true;               // xenl: the bottom right cell is written without a scroll
};

// How a byte of the page is sent: its text, and whether in the line-drawing set.
struct GlyphTable {
  std::array<std::string, 256> text;
  std::bitset<256> alternate;
};

class CellWriter {
 public:
  CellWriter(TerminalStrings strings, GlyphTable glyphs, std::array<CellStyle, 256> styles);

  // Nothing the terminal shows is known any more (a resize, a return from the shell): the
  // next update writes every cell.
  void Forget();
  // Appends to `out` what brings the terminal from what it shows to `cells` (character and
  // attribute of each of rows x columns cells, row by row). With `clear` the screen is
  // cleared in the normal attribute first and every cell written.
  void Update(std::string& out, const std::uint8_t* cells, int rows, int columns, bool clear);
  // Appends a string of the terminal's description, its padding worked out.
  static void Append(std::string& out, const std::string& cap);
  // Appends the move of the cursor to a cell; nothing when it is there already.
  void MoveTo(std::string& out, int row, int column);

 private:
  struct Place {
    int row = -1;
    int column = -1;  // -1: where the cursor is is not known
  };
  void WriteRow(std::string& out, const std::uint8_t* cells, int row, int columns, int stop, bool all);
  void WriteCell(std::string& out, std::uint8_t character, std::uint8_t attribute);
  bool ClearsToEnd(std::string& out, const std::uint8_t* cells, int row, int column, int width, int stop);
  void SwitchStyle(std::string& out, const CellStyle& style, bool alternate);

  TerminalStrings strings_;
  GlyphTable glyphs_;
  std::array<CellStyle, 256> styles_;
  std::vector<std::uint16_t> shown_;  // character and attribute of each cell on the terminal
  int shownRows_ = 0;
  int shownColumns_ = 0;
  Place cursor_;
  bool styleKnown_ = false;
  CellStyle style_;
  bool alternate_ = false;
};

}  // namespace host
