#include "screen/console.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "pc/ascii.h"
#include "pc/control_bytes.h"
#include "pc/fastscan.h"
#include "pc/machine.h"
#include "pc/state.h"
#include "screen/keyboard.h"

namespace screen {

ConsoleState consoleState;

namespace {

pc::InitialState consoleReset(consoleState);

using pc::kBiosDataSegment;

constexpr std::uint16_t kCgaStatusPort = 0x3DA;

bool IsTextMode(std::uint8_t mode) { return mode <= 3 || mode == 7; }

std::uint8_t BiosMode() { return pc::ReadByte(kBiosDataSegment, pc::kBdaVideoMode) & 0x7F; }
std::uint8_t ShownPage() { return pc::ReadByte(kBiosDataSegment, pc::kBdaActivePage); }

std::uint16_t ScreenWidth() {
  std::uint16_t columns = pc::ReadWord(kBiosDataSegment, pc::kBdaColumns);
  return columns == 0 ? 80 : columns;
}

// Rows on screen: the EGA/VGA BIOS keeps rows - 1 at 0040:0084; older adapters leave it
// unset, and then the screen has 25 rows.
std::uint16_t ScreenRows() {
  std::uint8_t lastRow = pc::ReadByte(kBiosDataSegment, pc::kBdaRowsMinusOne);
  return (lastRow >= 24 && lastRow < 60) ? lastRow + 1 : 25;
}

std::uint16_t CursorSlot(std::uint8_t page) {
  return pc::ReadWord(kBiosDataSegment, static_cast<std::uint16_t>(pc::kBdaCursorSlots + 2 * (page & 7)));
}

// One console operation's view of the screen: the shown page, the cursor (absolute,
// 0-based), read once at the start; the cursor goes back to the BIOS once at the end.
struct Console {
  std::uint16_t segment;
  std::uint8_t* cells;   // segment:0000, for the direct path
  std::uint16_t stride;  // bytes per screen row
  std::uint8_t page;
  // Whole ints, not bytes: the two halves of a byte pair written apart and read back as one
  // word would stall the processor on every console call.
  int x, y;
  int startX, startY;
  bool snow;
};

// The shown page's video memory: the monochrome adapter's, or the colour page's.
std::uint16_t ShownSegment(bool mono) {
  if (mono) return 0xB000;
  return static_cast<std::uint16_t>(0xB800 + pc::ReadWord(kBiosDataSegment, pc::kBdaPageOffset) / 16);
}

// The console as output finds it: the shown page of video memory, and the cursor kept within
// the window.
Console Open() {
  Console c{};
  bool mono = BiosMode() == 7;
  c.page = ShownPage();
  c.segment = ShownSegment(mono);
  c.cells = pc::Linear(c.segment, 0);
  c.stride = static_cast<std::uint16_t>(ScreenWidth() * 2);
  c.snow = consoleState.snowCheck && !mono;
  std::uint16_t slot = CursorSlot(c.page);
  // Output is clipped to the window: a cursor left outside it is taken to the nearest cell.
  c.x = std::clamp<std::uint8_t>(slot & 0xFF, consoleState.windowLeft, consoleState.windowRight);
  c.y = std::clamp<std::uint8_t>(slot >> 8, consoleState.windowTop, consoleState.windowBottom);
  c.startX = static_cast<std::uint8_t>(slot & 0xFF);
  c.startY = static_cast<std::uint8_t>(slot >> 8);
  return c;
}

void MoveBiosCursor(std::uint8_t page, std::uint8_t x, std::uint8_t y) {
  pc::Registers regs;
  regs.setAh(0x02);
  regs.setBh(page);
  regs.setDh(y);
  regs.setDl(x);
  pc::Int10(regs);
}

void Close(const Console& c) {
  if (c.x != c.startX || c.y != c.startY) MoveBiosCursor(c.page, c.x, c.y);
}

std::uint16_t OffsetOf(const Console& c, std::uint8_t x, std::uint8_t y) {
  return static_cast<std::uint16_t>(y * c.stride + x * 2);
}

// Stores `count` cells from `cell` on, cell i being cellAt(i) (character low, attribute
// high, as video memory holds it). Whole 16-bit stores let the compiler write wide runs.
template <typename CellAt>
void StoreCells(std::uint8_t* cell, std::size_t count, CellAt cellAt) {
  static_assert(std::endian::native == std::endian::little, "cells are stored as x86 words");
  for (std::size_t i = 0; i < count; ++i) {
    std::uint16_t word = cellAt(i);
    std::memcpy(cell + 2 * i, &word, 2);
  }
}

// Whether a text of n glyphs can go to the cells through the interleave of pc/fastscan.h:
// it has four glyphs at least and does not lie in the cells written.
bool InterleavesApart(const std::uint8_t* cell, const std::uint8_t* text, std::size_t n) {
  return n >= 4 && !(text < cell + 2 * n && cell < text + n);
}

// Glyphs in one attribute as cells: many at a time, or else cell by cell.
void StoreGlyphs(std::uint8_t* cell, const std::uint8_t* text, std::size_t n, std::uint8_t attribute) {
  if (InterleavesApart(cell, text, n)) {
    pc::fastscan::InterleaveGlyphs(cell, text, n, attribute);  // control bytes are glyphs here
    return;
  }
  auto high = static_cast<std::uint16_t>(attribute << 8);
  StoreCells(cell, n, [text, high](std::size_t i) { return static_cast<std::uint16_t>(high | text[i]); });
}

// StoreGlyphs for a text that must hold glyphs alone: false, with its cells perhaps partly
// stored, when a byte below 20h stands in it.
bool StoreGlyphsOfText(std::uint8_t* cell, const std::uint8_t* text, std::size_t n, std::uint8_t attribute) {
  if (InterleavesApart(cell, text, n)) return pc::fastscan::InterleaveGlyphs(cell, text, n, attribute);
  if (!pc::fastscan::NoByteBelowBlank(text, n)) return false;
  StoreGlyphs(cell, text, n, attribute);
  return true;
}

// On a CGA without a snow-free ROM each access to video memory waits for a retrace.
void WaitForRetrace() {
  while (pc::InPort(kCgaStatusPort) & 0x01) {
  }
  while (!(pc::InPort(kCgaStatusPort) & 0x01)) {
  }
}

// Writes count cells of ch in attr from (x, y).
void FillCells(const Console& c, std::uint8_t x, std::uint8_t y, std::size_t count, std::uint8_t ch,
               std::uint8_t attr) {
  std::uint16_t offset = OffsetOf(c, x, y);
  auto word = static_cast<std::uint16_t>(ch | (attr << 8));  // a cell as video memory holds it
  if (!c.snow) {
    pc::fastscan::FillWords(c.cells + offset, count, word);
    return;
  }
  for (std::size_t i = 0; i < count; ++i, offset += 2) {
    WaitForRetrace();
    pc::WriteWord(c.segment, offset, word);
  }
}

// Copies `count` cells within the page; on a CGA that snows, one word at a time in the retrace.
void MoveCells(const Console& c, std::uint16_t from, std::uint16_t to, std::size_t count) {
  if (!c.snow) {
    std::memmove(c.cells + to, c.cells + from, count * 2);
    return;
  }
  for (std::size_t i = 0; i < count; ++i, from += 2, to += 2) {
    WaitForRetrace();
    std::uint16_t word = pc::ReadWord(c.segment, from);
    WaitForRetrace();
    pc::WriteWord(c.segment, to, word);
  }
}

// The window's rows top..bottom as runs of cells, visit(column, row, count) for each: one
// run when the window is as wide as the screen, whose rows follow each other in memory.
template <typename Visit>
void ForEachRowRun(const Console& c, int top, int bottom, Visit visit) {
  const ConsoleState& s = consoleState;
  std::size_t width = static_cast<std::size_t>(s.windowRight - s.windowLeft + 1);
  if (top > bottom) return;
  if (width * 2 == c.stride) {
    visit(s.windowLeft, static_cast<std::uint8_t>(top), width * static_cast<std::size_t>(bottom - top + 1));
    return;
  }
  for (int row = top; row <= bottom; ++row) visit(s.windowLeft, static_cast<std::uint8_t>(row), width);
}

void ScrollUp(const Console& c) {
  const ConsoleState& s = consoleState;
  ForEachRowRun(c, s.windowTop, s.windowBottom - 1, [&c](std::uint8_t x, std::uint8_t y, std::size_t count) {
    MoveCells(c, OffsetOf(c, x, static_cast<std::uint8_t>(y + 1)), OffsetOf(c, x, y), count);
  });
  FillCells(c, s.windowLeft, s.windowBottom, static_cast<std::size_t>(s.windowRight - s.windowLeft + 1), ' ',
            s.textAttribute);
}

void LineFeed(Console& c) {
  if (c.y < consoleState.windowBottom) {
    ++c.y;
  } else {
    ScrollUp(c);
  }
}

void PutGlyph(Console& c, std::uint8_t ch) {
  FillCells(c, c.x, c.y, 1, ch, consoleState.textAttribute);
  if (c.x < consoleState.windowRight) {
    ++c.x;
  } else {
    c.x = consoleState.windowLeft;
    LineFeed(c);
  }
}

// A bell in written text rings without holding up the writing: a label line of BELs would
// otherwise stop the program 50 ms a byte. Tones this close together ring the bell once.
void Bell() {
  Sound(800);
  NoSound();
}

constexpr std::uint32_t kControlMask = (1u << pc::control::kBel) | (1u << pc::control::kBs) | (1u << pc::control::kLf) | (1u << pc::control::kCr);
bool IsControl(std::uint8_t ch) { return ch < 32 && ((kControlMask >> ch) & 1u) != 0; }

// A run of glyphs: as many as fit go into the cursor's row at once.
void PutGlyphs(Console& c, const std::uint8_t* text, std::size_t count) {
  while (count > 0) {
    std::size_t room = static_cast<std::size_t>(consoleState.windowRight - c.x + 1);
    std::size_t n = std::min(count, room);
    if (c.snow) {
      for (std::size_t i = 0; i < n; ++i) PutGlyph(c, text[i]);
    } else {
      StoreGlyphs(c.cells + OffsetOf(c, static_cast<std::uint8_t>(c.x), static_cast<std::uint8_t>(c.y)), text, n,
                  consoleState.textAttribute);
      if (n < room) {
        c.x = static_cast<std::uint8_t>(c.x + n);
      } else {
        c.x = consoleState.windowLeft;
        LineFeed(c);
      }
    }
    text += n;
    count -= n;
  }
}

// One byte of output: bell, backspace, line feed and carriage return act, every other byte
// is a glyph.
void Put(Console& c, std::uint8_t ch) {
  switch (ch) {
    case pc::control::kBel:
      Bell();
      break;
    case pc::control::kBs:
      if (c.x > consoleState.windowLeft) --c.x;
      break;
    case pc::control::kLf:
      LineFeed(c);
      break;
    case pc::control::kCr:
      c.x = consoleState.windowLeft;
      break;
    default:
      PutGlyph(c, ch);
  }
}

// Backspace during line input: the cell before the cursor, on the row above when the echo
// had wrapped, is blanked and the cursor put on it.
void EraseBack(Console& c) {
  if (c.x > consoleState.windowLeft) {
    --c.x;
  } else if (c.y > consoleState.windowTop) {
    --c.y;
    c.x = consoleState.windowRight;
  } else {
    return;
  }
  FillCells(c, c.x, c.y, 1, ' ', consoleState.textAttribute);
}

void EchoErase() {
  Console c = Open();
  EraseBack(c);
  Close(c);
}

// The end of the run of glyphs from `from`: the first control character the console acts
// on, or `size`. A text without bytes below 20h is one run; in another, eight bytes are
// looked at at once while none of them is below 20h.
std::size_t GlyphRunEnd(const std::uint8_t* bytes, std::size_t from, std::size_t size) {
  if (pc::fastscan::NoByteBelowBlank(bytes + from, size - from)) return size;
  std::size_t i = from;
  for (; i + 8 <= size; i += 8) {
    if (pc::fastscan::HasByteBelowBlank(pc::fastscan::WordOf<std::uint64_t>(bytes + i))) break;
  }
  while (i < size && !IsControl(bytes[i])) ++i;
  return i;
}

// A text as output: its runs of glyphs in one go each, the control bytes between them acted on.
void PutText(Console& c, std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t run = GlyphRunEnd(bytes, i, text.size());
    PutGlyphs(c, bytes + i, run - i);
    if (run < text.size()) Put(c, bytes[run++]);
    i = run;
  }
}

// A text of glyphs alone that ends before the window's right edge goes into the cursor's row
// in one go, as PutText would put it; false, with nothing written, for any other text.
bool PutRowOfGlyphs(Console& c, std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t n = text.size();
  if (c.snow || static_cast<int>(n) > consoleState.windowRight - c.x || !pc::fastscan::NoByteBelowBlank(bytes, n)) return false;
  StoreGlyphs(c.cells + OffsetOf(c, static_cast<std::uint8_t>(c.x), static_cast<std::uint8_t>(c.y)), bytes, n,
              consoleState.textAttribute);
  c.x += static_cast<int>(n);
  return true;
}

// Colour text mode 3, through the BIOS or else the adapter itself.
void SetTextMode3() {
  pc::Registers regs;
  regs.ax = 0x0003;
  pc::Int10(regs);
  if (IsTextMode(BiosMode())) return;
  // A BIOS that does not take the mode call: set the mode through the adapter itself.
  pc::VideoConfig config = pc::CurrentVideoConfig();
  config.mode = 3;
  config.page = 0;
  pc::ConfigureVideo(config);
}

}  // namespace

void ConsoleStart() {
  if (!IsTextMode(BiosMode())) SetTextMode3();
  consoleState.videoMode = BiosMode();
  consoleState.snowCheck = false;
  consoleState.windowLeft = 0;
  consoleState.windowTop = 0;
  consoleState.windowRight = static_cast<std::uint8_t>(std::min<std::uint16_t>(ScreenWidth(), 256) - 1);
  consoleState.windowBottom = static_cast<std::uint8_t>(ScreenRows() - 1);
  pc::Registers regs;
  regs.setAh(0x08);
  regs.setBh(ShownPage());
  pc::Int10(regs);
  consoleState.textAttribute = regs.ah();
}

std::uint8_t* ConsoleCell(int x, int y) {
  return pc::Linear(ShownSegment(BiosMode() == 7), static_cast<std::uint16_t>(y * ScreenWidth() * 2 + x * 2));
}

void SetWindow(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom) {
  if (left < 1 || top < 1 || left > right || top > bottom) return;
  if (right > ScreenWidth() || bottom > ScreenRows()) return;
  consoleState.windowLeft = static_cast<std::uint8_t>(left - 1);
  consoleState.windowTop = static_cast<std::uint8_t>(top - 1);
  consoleState.windowRight = static_cast<std::uint8_t>(right - 1);
  consoleState.windowBottom = static_cast<std::uint8_t>(bottom - 1);
  MoveBiosCursor(ShownPage(), consoleState.windowLeft, consoleState.windowTop);
}

void GotoXY(std::uint8_t column, std::uint8_t row) {
  if (column < 1 || row < 1) return;
  int x = consoleState.windowLeft + column - 1;
  int y = consoleState.windowTop + row - 1;
  if (x > consoleState.windowRight || y > consoleState.windowBottom) return;
  MoveBiosCursor(ShownPage(), static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y));
}

std::uint8_t WhereX() {
  int x = CursorSlot(ShownPage()) & 0xFF;
  x = std::clamp<int>(x, consoleState.windowLeft, consoleState.windowRight);
  return static_cast<std::uint8_t>(x - consoleState.windowLeft + 1);
}

std::uint8_t WhereY() {
  int y = CursorSlot(ShownPage()) >> 8;
  y = std::clamp<int>(y, consoleState.windowTop, consoleState.windowBottom);
  return static_cast<std::uint8_t>(y - consoleState.windowTop + 1);
}

void ClrScr() {
  Console c = Open();
  const ConsoleState& s = consoleState;
  ForEachRowRun(c, s.windowTop, s.windowBottom, [&](std::uint8_t x, std::uint8_t y, std::size_t count) {
    FillCells(c, x, y, count, ' ', s.textAttribute);
  });
  c.x = s.windowLeft;
  c.y = s.windowTop;
  Close(c);
}

void ClrEol() {
  Console c = Open();
  FillCells(c, c.x, c.y, static_cast<std::size_t>(consoleState.windowRight - c.x + 1), ' ',
            consoleState.textAttribute);
  Close(c);
}

void WriteChar(std::uint8_t ch) {
  Console c = Open();
  Put(c, ch);
  Close(c);
}

void Write(std::string_view text) {
  Console c = Open();
  PutText(c, text);
  Close(c);
}

void WriteRuns(std::span<const TextRun> runs) {
  Console c = Open();
  std::uint8_t attribute = consoleState.textAttribute;
  // Where the BIOS has the cursor after each run when every run is a Write of its own: a
  // Write hands the cursor over only when it ends elsewhere than it found it.
  int biosX = c.startX, biosY = c.startY;
  bool moved = false;
  for (const TextRun& run : runs) {
    consoleState.textAttribute = run.attribute;
    if (!PutRowOfGlyphs(c, run.text)) PutText(c, run.text);
    if (run.lineEnd) {
      Put(c, pc::control::kCr);
      Put(c, pc::control::kLf);
    }
    if (c.x != biosX || c.y != biosY) {
      moved = true;
      biosX = c.x;
      biosY = c.y;
    }
  }
  consoleState.textAttribute = attribute;
  if (moved) MoveBiosCursor(c.page, static_cast<std::uint8_t>(c.x), static_cast<std::uint8_t>(c.y));
}

namespace {

// Whether the runs, written from the window's top-left cell, stay on rows of their own: none
// reaches the right edge, their line ends stay above the bottom, and none lies in the shown
// page (which the clear would change under it). Their bytes are looked at as they are stored.
bool RunsFitTheWindow(const Console& c, std::span<const TextRun> runs) {
  const ConsoleState& s = consoleState;
  const std::uint8_t* page = c.cells;
  const std::uint8_t* pageEnd = c.cells + static_cast<std::size_t>(c.stride) * ScreenRows();
  int x = s.windowLeft, y = s.windowTop;
  for (const TextRun& run : runs) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(run.text.data());
    std::size_t n = run.text.size();
    if (n > 0 && bytes < pageEnd && page < bytes + n) return false;
    if (static_cast<int>(n) > s.windowRight - x) return false;
    x += static_cast<int>(n);
    if (run.lineEnd) {
      if (y == s.windowBottom) return false;
      x = s.windowLeft;
      ++y;
    }
  }
  return true;
}

// Writes the runs that fit the window each cell once: a row's runs, then blanks to its end;
// below the last run, blanks. False as soon as a run holds a control character, with the
// window's cells left to be written again.
bool StoreRunsAndBlanks(Console& c, std::span<const TextRun> runs) {
  // The window's edges are taken once: a store into video memory may alias the console state.
  const int left = consoleState.windowLeft, right = consoleState.windowRight, bottom = consoleState.windowBottom;
  const std::uint8_t blank = consoleState.textAttribute;
  int x = left, y = consoleState.windowTop;
  auto blankTo = [&](int last) {
    if (last >= x) FillCells(c, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<std::size_t>(last - x + 1), ' ', blank);
  };
  for (const TextRun& run : runs) {
    std::size_t n = run.text.size();
    if (!StoreGlyphsOfText(c.cells + OffsetOf(c, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)),
                           reinterpret_cast<const std::uint8_t*>(run.text.data()), n, run.attribute)) {
      return false;
    }
    x += static_cast<int>(n);
    if (run.lineEnd) {
      blankTo(right);
      x = left;
      ++y;
    }
  }
  int endX = x, endY = y;
  blankTo(right);
  ForEachRowRun(c, y + 1, bottom, [&](std::uint8_t column, std::uint8_t row, std::size_t count) {
    FillCells(c, column, row, count, ' ', blank);
  });
  c.x = endX;
  c.y = endY;
  return true;
}

}  // namespace

void ClearAndWriteRuns(std::span<const TextRun> runs) {
  Console c = Open();
  if (c.snow || !RunsFitTheWindow(c, runs) || !StoreRunsAndBlanks(c, runs)) {
    // The clear writes every cell of the window again, those just stored among them.
    ClrScr();
    WriteRuns(runs);
    return;
  }
  Close(c);
}

void WriteGlyphs(std::string_view text) {
  Console c = Open();
  PutGlyphs(c, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  Close(c);
}

void WriteNumber(long value) { Write(pc::Decimal(value).view()); }

void WriteLn() { Write("\r\n"); }

void WriteLn(std::string_view text) {
  Console c = Open();
  PutText(c, text);
  Put(c, pc::control::kCr);
  Put(c, pc::control::kLf);
  Close(c);
}

namespace {

// The line entry of ReadLine; with escCancels, Esc gives the entry up (false, no line end).
bool ReadEchoedLine(pc::String& line, std::size_t maxLength, bool escCancels) {
  line.clear();
  maxLength = std::min<std::size_t>(maxLength, pc::String::capacity);
  for (;;) {
    std::uint8_t ch = ConsoleReadChar();
    if (ch == 0) {
      ConsoleReadChar();  // the scan code of a key without a character
    } else if (ch == pc::control::kCr) {
      break;
    } else if (ch == pc::control::kEsc && escCancels) {
      return false;
    } else if (ch == pc::control::kBs) {
      if (!line.empty()) {
        line.pop_back();
        EchoErase();
      }
    } else if (ch >= 0x20 && line.size() < maxLength) {
      line.push_back(ch);
      WriteChar(ch);
    }
  }
  WriteLn();
  return true;
}

}  // namespace

pc::String ReadLine(std::size_t maxLength) {
  pc::String line;
  ReadEchoedLine(line, maxLength, false);
  return line;
}

bool ReadLineOrEsc(pc::String& line, std::size_t maxLength) { return ReadEchoedLine(line, maxLength, true); }

void Sound(std::uint16_t frequency) { pc::SpeakerOn(frequency); }
void NoSound() { pc::SpeakerOff(); }
void Delay(unsigned ms) { pc::DelayMs(ms); }

}  // namespace screen
