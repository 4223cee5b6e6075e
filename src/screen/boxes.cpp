/*
 * Copies screen rectangles between video memory and a buffer, draws frames with centred texts in
 * their edges, and reads, moves and shapes the hardware cursor. Coordinates count from 1 on the
 * whole screen, not in the console's window. Cell addresses and cursor slots come from
 * videoSegment, screenColumns and activePage, which must describe the current screen before a
 * call. A save and its restore belong together, as do ReadCursor and RestoreCursor.
 */
#include "screen/boxes.h"

#include <algorithm>

#include "pc/machine.h"
#include "pc/runtime.h"
#include "pc/state.h"
#include "screen/console.h"
#include "screen/display.h"
#include "screen/fastwrite.h"

namespace screen {

// The order matters: DrawBox pairs entries 0 and 2 for the top line, 1 and 3 for the bottom one,
// and takes 5 for the sides.
FrameSet FrameChars = {0xC9, 0xC8, 0xBB, 0xBC, 0xCD, 0xBA};

namespace {

pc::InitialState boxesState(FrameChars);

constexpr std::uint16_t kBdaSeg = pc::kBiosDataSegment;

// A cell is two bytes, character and attribute: on 80 columns, row 2, column 3 lies at (80 + 2) *
// 2 = 164. No page offset is added here.
std::uint8_t* CellAddress(std::uint8_t row, std::uint8_t column) {
  return pc::Linear(videoSegment,
                    static_cast<std::uint16_t>(((row - 1) * screenColumns + (column - 1)) * 2));
}

std::size_t RectBytes(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom) {
  return static_cast<std::size_t>(bottom - top + 1) * (right - left + 1) * 2;
}

std::uint16_t CursorSlot() {
  return static_cast<std::uint16_t>(pc::kBdaCursorSlots + 2 * activePage);
}

std::uint16_t BiosCursorShape() {
  pc::Registers regs;
  regs.setAh(0x03);
  regs.setBh(activePage);
  pc::Int10(regs);
  return regs.cx;
}

// A frame line: the left corner, inner copies of the horizontal line, the right corner.
pc::String FrameLine(std::uint8_t leftCorner, std::uint8_t rightCorner, int inner) {
  pc::ShortString<81> line;
  line.push_back(leftCorner);
  // A box one column wide gives inner = -1, which counts as 0; both corners are still written.
  line.append(static_cast<std::size_t>(std::max(inner, 0)), FrameChars[4]);
  line.push_back(rightCorner);
  return line;
}

void WriteHeader(const pc::String& text, std::uint8_t row, std::uint8_t left, int width,
                 std::uint8_t attribute) {
  if (text.empty()) return;
  pc::String cut = text;
  // Leaves the two corners free. A text of 7 in a width of 20 then starts (20 - 7) / 2 = 6 cells
  // from the left, the odd cell falling on the right.
  cut.truncate(static_cast<std::size_t>(std::max(width - 2, 0)));
  if (cut.empty()) return;
  int column = left + (width - static_cast<int>(cut.size())) / 2;
  WriteCells(cut, row, static_cast<std::uint8_t>(column), attribute);
}

}  // namespace

bool SaveScreenRect(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
                    bool allocate, std::uint8_t*& buffer) {
  int w = right - left + 1;
  if (allocate) {
    std::size_t size = RectBytes(left, top, right, bottom);
    // buffer is assigned only once the block is there, so a failure leaves the caller's pointer as
    // it was.
    if (size > pc::MaxAvail()) return false;
    void* block = pc::HeapAllocate(size);
    if (block == nullptr) return false;
    buffer = static_cast<std::uint8_t*>(block);
  }
  for (int row = top; row <= bottom; ++row) {
    CopyCells(CellAddress(static_cast<std::uint8_t>(row), left), buffer + (row - top) * w * 2,
              static_cast<std::uint16_t>(w));
  }
  return true;
}

void RestoreScreenRect(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
                       bool dispose, std::uint8_t*& buffer) {
  int w = right - left + 1;
  for (int row = top; row <= bottom; ++row) {
    CopyCells(buffer + (row - top) * w * 2, CellAddress(static_cast<std::uint8_t>(row), left),
              static_cast<std::uint16_t>(w));
  }
  if (dispose) {
    // The size is worked out again from the rectangle, so it matches the block only if the corners
    // are those it was saved with.
    pc::HeapFree(buffer, RectBytes(left, top, right, bottom));
    buffer = nullptr;
  }
}

void DrawBox(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
             std::uint8_t frameAttribute, std::uint8_t headerAttribute, std::uint8_t footerAttribute,
             const pc::String& header, const pc::String& footer) {
  int w = right - left + 1;
  int inner = w - 2;
  WriteCells(FrameLine(FrameChars[0], FrameChars[2], inner), top, left, frameAttribute);
  pc::String side;
  side.push_back(FrameChars[5]);
  for (int row = top + 1; row <= bottom - 1; ++row) {
    WriteCells(side, static_cast<std::uint8_t>(row), left, frameAttribute);
    WriteCells(side, static_cast<std::uint8_t>(row), right, frameAttribute);
  }
  WriteCells(FrameLine(FrameChars[1], FrameChars[3], inner), bottom, left, frameAttribute);
  // Header and footer overwrite part of the horizontal lines, so they come after both; the inside
  // of the box is not touched.
  WriteHeader(header, top, left, w, headerAttribute);
  WriteHeader(footer, bottom, left, w, footerAttribute);
}

void SetCursorShape(std::uint8_t startLine, std::uint8_t endLine) {
  pc::Registers regs;
  regs.setAh(0x01);
  regs.setCh(startLine);
  regs.setCl(endLine);
  pc::Int10(regs);
}

void ShowNormalCursor() {
  ReadVideoMode();
  DetectAdapter();
  // The flag is tested before the mode, so it decides even in mode 7, the monochrome text mode;
  // the mode itself is compared in the low byte alone.
  if (consoleState.videoMode & denseTextFlag) {
    SetCursorShape(0x05, 0x07);
  } else if ((consoleState.videoMode & 0xFF) == 7) {
    SetCursorShape(0x0B, 0x0C);
  } else {
    SetCursorShape(0x06, 0x07);
  }
}

// Bit 5 of the start line (20h) turns the cursor off.
void HideCursor() { SetCursorShape(0x20, 0x00); }

void ReadCursor(std::uint16_t& position, std::uint16_t& shape) {
  // Row in the high byte, column in the low, both from 1: row 5, column 10 is 050Ah. RestoreCursor
  // unpacks the same layout.
  position = static_cast<std::uint16_t>((AbsoluteRow() << 8) | AbsoluteColumn());
  shape = BiosCursorShape();
}

void RestoreCursor(std::uint16_t position, std::uint16_t shape) {
  SetCursorShape(static_cast<std::uint8_t>(shape >> 8), static_cast<std::uint8_t>(shape & 0xFF));
  GotoAbsolute(static_cast<std::uint8_t>(position & 0xFF), static_cast<std::uint8_t>(position >> 8));
}

void GotoAbsolute(std::uint8_t column, std::uint8_t row) {
  // The BIOS slot is what AbsoluteRow, AbsoluteColumn and the console read back; the port writes
  // below move the visible cursor. Without both, the two would disagree.
  pc::WriteWord(kBdaSeg, CursorSlot(),
                static_cast<std::uint16_t>(((row - 1) << 8) | ((column - 1) & 0xFF)));
  // Counted in cells, so the page offset in bytes is halved: row 2, column 3 on 80 columns with
  // offset 4096 gives 82 + 2048 = 2130, sent as 08h and 52h.
  std::uint16_t location = static_cast<std::uint16_t>(
      (row - 1) * screenColumns + (column - 1) + pc::ReadWord(kBdaSeg, pc::kBdaPageOffset) / 2);
  std::uint16_t port = pc::ReadWord(kBdaSeg, pc::kBdaCrtcPort);
  const std::uint8_t values[2][2] = {{0x0E, static_cast<std::uint8_t>(location >> 8)},
                                     {0x0F, static_cast<std::uint8_t>(location & 0xFF)}};
  for (int i = 0; i < 2; ++i) {
    // The register number must go out first; it selects where the value sent to port + 1 lands.
    pc::OutPort(port, values[i][0]);
    pc::IoDelay();
    pc::OutPort(static_cast<std::uint16_t>(port + 1), values[i][1]);
    pc::IoDelay();
  }
}

std::uint8_t AbsoluteColumn() {
  return static_cast<std::uint8_t>((pc::ReadWord(kBdaSeg, CursorSlot()) & 0xFF) + 1);
}

std::uint8_t AbsoluteRow() {
  return static_cast<std::uint8_t>((pc::ReadWord(kBdaSeg, CursorSlot()) >> 8) + 1);
}

std::uint8_t CursorStartLine() { return static_cast<std::uint8_t>(BiosCursorShape() >> 8); }

std::uint8_t CursorEndLine() { return static_cast<std::uint8_t>(BiosCursorShape() & 0xFF); }

}  // namespace screen
