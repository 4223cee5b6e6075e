// The text console the program writes through: a window on the screen, a cursor, the
// current text attribute, writing with wrap and scroll, line input, the speaker.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "pc/shortstring.h"

namespace screen {

struct ConsoleState {
  std::uint16_t videoMode = 3;   // low byte BIOS mode; bit 8 denseTextFlag (43 or 50 rows)
  std::uint8_t textAttribute = 0x07;
  std::uint8_t windowLeft = 0;   // 0-based screen column and row, inclusive
  std::uint8_t windowTop = 0;
  std::uint8_t windowRight = 79;
  std::uint8_t windowBottom = 24;
  bool snowCheck = false;
  bool operator==(const ConsoleState&) const = default;
};
constexpr std::uint16_t denseTextFlag = 0x100;

extern ConsoleState consoleState;

// Starts the console: a graphics mode is replaced by colour text mode 3, the window is the
// whole screen, the text attribute is the one at the cursor; the cursor stays where it is.
void ConsoleStart();

// The cell at 0-based screen column x and row y of the shown page, where the console writes it.
std::uint8_t* ConsoleCell(int x, int y);

// 1-based screen corners; the cursor goes to the window's top-left cell.
void SetWindow(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom);
// 1-based within the window; a position outside the window is ignored.
void GotoXY(std::uint8_t column, std::uint8_t row);
std::uint8_t WhereX();  // 1-based within the window
std::uint8_t WhereY();
void ClrScr();          // blanks in textAttribute; cursor to the top-left cell
void ClrEol();          // from the cursor to the window's right edge; the cursor stays

// Writes at the cursor in textAttribute, wrapping at the window's right edge and scrolling
// the window at its bottom. BEL sounds the error signal, BS moves back one column, LF moves
// down one row (scrolling on the last), CR returns to the window's first column; every
// other byte is written as its glyph.
void WriteChar(std::uint8_t c);
void Write(std::string_view text);
template <std::size_t N>
void Write(const pc::ShortString<N>& text) {
  Write(text.view());
}
// A text, the attribute the console writes it in, and whether a line end follows it.
struct TextRun {
  std::string_view text;
  std::uint8_t attribute;
  bool lineEnd = false;
};
// Writes the runs one after the other, each as Write (or WriteLn, with its line end) does
// with textAttribute set to the run's attribute, and ends exactly as one such call per run
// would; textAttribute stays as it was. The cursor goes to the BIOS once, not once per run.
void WriteRuns(std::span<const TextRun> runs);
// Ends exactly as ClrScr and then WriteRuns(runs) do, writing each cell of the window once
// where the runs are glyphs that fit their rows.
void ClearAndWriteRuns(std::span<const TextRun> runs);
// Writes every byte as its glyph, control characters included, wrapping and scrolling as
// Write does: for names, whose bytes must show as they are and never move the cursor.
void WriteGlyphs(std::string_view text);
void WriteNumber(long value);  // plain decimal
void WriteLn();                // CR LF
void WriteLn(std::string_view text);
template <std::size_t N>
void WriteLn(const pc::ShortString<N>& text) {
  WriteLn(text.view());
}

// Reads a line with echo from the cursor: printable keys are echoed and kept, Backspace
// removes the last one, Enter ends the line and writes a line end; at most maxLength
// characters are kept (further typing is not echoed). Keys without a character are read
// whole and dropped, as are the other control characters. Reads through ConsoleReadChar.
pc::String ReadLine(std::size_t maxLength = 255);
// ReadLine that Esc gives up: false then, with `line` as typed so far and no line end written.
bool ReadLineOrEsc(pc::String& line, std::size_t maxLength = 255);

// The speaker and the busy wait.
void Sound(std::uint16_t frequency);
void NoSound();
void Delay(unsigned ms);

}  // namespace screen
