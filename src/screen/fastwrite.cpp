#include "screen/fastwrite.h"

#include <cstdint>
#include <cstring>

#include "pc/machine.h"
#include "screen/console.h"
#include "screen/display.h"

namespace screen {

const std::array<std::uint8_t, 16> MonoAttributeMap = {0, 1, 7, 7, 7, 7, 7, 7,
                                                        7, 7, 7, 7, 7, 7, 15, 15};

namespace {

constexpr std::uint16_t kStatusPort = 0x3DA;
constexpr std::uint8_t kHorizontalRetrace = 0x01;  // display enable off
constexpr std::uint8_t kVerticalRetrace = 0x08;

std::uint16_t CellOffset(std::uint8_t row, std::uint8_t column) {
  return static_cast<std::uint16_t>(((row - 1) * screenColumns + (column - 1)) * 2);
}

// Waits for a moment when a store to CGA memory does not disturb the picture: at once in a
// vertical retrace, else at the start of a fresh horizontal retrace.
void WaitForWriteWindow() {
  for (;;) {
    std::uint8_t status = pc::InPort(kStatusPort);
    if (status & kVerticalRetrace) return;
    if (status & kHorizontalRetrace) continue;  // this retrace may end before the store
    while (!(pc::InPort(kStatusPort) & kHorizontalRetrace)) {
    }
    return;
  }
}

void WaitForHorizontalRetrace() {
  while (pc::InPort(kStatusPort) & kHorizontalRetrace) {
  }
  while (!(pc::InPort(kStatusPort) & kHorizontalRetrace)) {
  }
}

// One cell; a store into video memory goes through the model's memory bus, as the
// processor's store would, so that the moment of the store is the one the display sees.
void MoveCell(const std::uint8_t* source, std::uint8_t* destination, std::uint16_t index) {
  std::uint8_t* target = destination + 2 * index;
  if (!pc::IsColorVideoMemory(target)) {
    std::memcpy(target, source + 2 * index, 2);
    return;
  }
  auto linear = static_cast<std::uint32_t>(target - pc::Linear(0, 0));
  std::uint16_t cell = static_cast<std::uint16_t>(source[2 * index] | (source[2 * index + 1] << 8));
  pc::WriteWord(static_cast<std::uint16_t>(linear >> 4), static_cast<std::uint16_t>(linear & 0x0F), cell);
}

}  // namespace

void WriteCells(const pc::String& text, std::uint8_t row, std::uint8_t column,
                std::uint8_t attribute) {
  std::uint16_t offset = CellOffset(row, column);
  bool snow = consoleState.snowCheck && (videoSegment >> 8) == 0xB8;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint16_t cell = static_cast<std::uint16_t>((attribute << 8) | text[i]);
    if (snow) {
      pc::DisableInterrupts();
      WaitForWriteWindow();
      pc::WriteWord(videoSegment, offset, cell);
      pc::EnableInterrupts();
    } else {
      pc::WriteWord(videoSegment, offset, cell);
    }
    offset = static_cast<std::uint16_t>(offset + 2);
  }
}

void WriteCellsInWindow(const pc::String& text, std::uint8_t row, std::uint8_t column,
                        std::uint8_t attribute) {
  WriteCells(text, static_cast<std::uint8_t>(row + consoleState.windowTop),
             static_cast<std::uint8_t>(column + consoleState.windowLeft), AdaptAttribute(attribute));
}

void CopyCells(const std::uint8_t* source, std::uint8_t* destination, std::uint16_t count) {
  if (count == 0) return;
  bool snow = consoleState.snowCheck &&
              (pc::IsColorVideoMemory(source) || pc::IsColorVideoMemory(destination));
  if (!snow) {
    std::memmove(destination, source, static_cast<std::size_t>(count) * 2);
    return;
  }
  // Cell by cell, each during its own retrace; from the end when the destination lies above
  // the source so that an overlapping range is not overwritten before it is read.
  bool downwards = reinterpret_cast<std::uintptr_t>(source) <
                   reinterpret_cast<std::uintptr_t>(destination);
  for (std::uint16_t k = 0; k < count; ++k) {
    std::uint16_t index = downwards ? static_cast<std::uint16_t>(count - 1 - k) : k;
    pc::DisableInterrupts();
    WaitForHorizontalRetrace();
    MoveCell(source, destination, index);
    pc::EnableInterrupts();
  }
}

std::uint8_t AdaptAttribute(std::uint8_t attribute) {
  std::uint8_t f = attribute & 0x0F;
  std::uint8_t b = attribute >> 4;
  std::uint8_t mode = consoleState.videoMode & 0xFF;
  if (mode == 0 || mode == 2 || mode == 7) {
    f = MonoAttributeMap[f];
    b = MonoAttributeMap[b];
  }
  if (mode == 7) {
    b &= 7;
    if (f != 0 || b != 0) {
      if (f == 0 || b == 7) {
        f = 0;
        b = 7;
      } else {
        b = 0;
      }
    }
    if (attribute & 0x80) b |= 0x08;
  }
  return static_cast<std::uint8_t>((b << 4) | f);
}

}  // namespace screen
