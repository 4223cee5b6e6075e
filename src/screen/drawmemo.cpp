#include "screen/drawmemo.h"

#include <cstring>

#include "pc/control_bytes.h"
#include "pc/fastscan.h"
#include "pc/machine.h"
#include "screen/markup.h"

namespace screen {

namespace {

// Starts at 1 so that a memo's 0 never counts as current.
unsigned currentGeneration = 1;
std::uint64_t leftOut = 0;

// The BIOS data area's video fields: mode to palette (49h..66h), rows to EGA switches (84h..8Ah).
constexpr std::uint16_t kVideoFields = 0x49, kVideoFieldsEnd = 0x67;
constexpr std::uint16_t kEgaFields = 0x84, kEgaFieldsEnd = 0x8B;
constexpr std::uint8_t kFirstCrtcRegister = 0x0A;

// The rows of the window of `state`, as pointers into video memory and their byte counts.
template <typename Visit>
void ForEachWindowRow(const ConsoleState& state, Visit visit) {
  auto bytes = static_cast<std::size_t>(state.windowRight - state.windowLeft + 1) * 2;
  for (int y = state.windowTop; y <= state.windowBottom; ++y) visit(ConsoleCell(state.windowLeft, y), bytes);
}

std::uint8_t ShownPage() { return pc::ReadByte(pc::kBiosDataSegment, pc::kBdaActivePage) & 7; }

}  // namespace

bool DrawMemo::StateIs(const State& state) {
  // Compared where it lies: a copy built byte by byte and read back in words would stall.
  if (!(consoleState == state.console) || savedAttribute != state.savedAttribute) return false;
  const std::uint8_t* bda = pc::Linear(pc::kBiosDataSegment, 0);
  constexpr std::size_t kVideoBytes = kVideoFieldsEnd - kVideoFields;
  if (!pc::fastscan::SameBytes(bda + kVideoFields, state.bios.data(), kVideoBytes) ||
      !pc::fastscan::SameBytes(bda + kEgaFields, state.bios.data() + kVideoBytes, kEgaFieldsEnd - kEgaFields)) {
    return false;
  }
  for (std::size_t i = 0; i < state.crtc.size(); ++i) {
    if (pc::CrtcRegister(static_cast<std::uint8_t>(kFirstCrtcRegister + i)) != state.crtc[i]) return false;
  }
  return true;
}

DrawMemo::State DrawMemo::Current() {
  State state;
  state.console = consoleState;
  state.savedAttribute = savedAttribute;
  const std::uint8_t* bda = pc::Linear(pc::kBiosDataSegment, 0);
  std::memcpy(state.bios.data(), bda + kVideoFields, kVideoFieldsEnd - kVideoFields);
  std::memcpy(state.bios.data() + (kVideoFieldsEnd - kVideoFields), bda + kEgaFields, kEgaFieldsEnd - kEgaFields);
  for (std::size_t i = 0; i < state.crtc.size(); ++i) {
    state.crtc[i] = pc::CrtcRegister(static_cast<std::uint8_t>(kFirstCrtcRegister + i));
  }
  return state;
}

void DrawMemo::ReadCells(const ConsoleState& window, std::vector<std::uint8_t>& cells) {
  cells.clear();
  ForEachWindowRow(window, [&cells](const std::uint8_t* row, std::size_t bytes) { cells.insert(cells.end(), row, row + bytes); });
}

bool DrawMemo::CellsAre(const ConsoleState& window, const std::vector<std::uint8_t>& cells) {
  std::size_t at = 0;
  bool same = true;
  ForEachWindowRow(window, [&](const std::uint8_t* row, std::size_t bytes) {
    same = same && at + bytes <= cells.size() && pc::fastscan::SameBytes(row, cells.data() + at, bytes);
    at += bytes;
  });
  return same && at == cells.size();
}

std::uint16_t DrawMemo::CursorSlot(const State& state, std::uint8_t page) {
  std::size_t at = pc::kBdaCursorSlots + 2 * page - kVideoFields;
  return static_cast<std::uint16_t>(state.bios[at] | (state.bios[at + 1] << 8));
}

bool DrawMemo::Replay(std::string_view text) {
  if (generation_ != currentGeneration || text.size() != text_.size() ||
      !pc::fastscan::SameBytes(reinterpret_cast<const std::uint8_t*>(text.data()), reinterpret_cast<const std::uint8_t*>(text_.data()), text.size())) {
    return false;
  }
  if (!StateIs(before_) || !CellsAre(before_.console, cells_)) return false;
  consoleState = after_.console;
  savedAttribute = after_.savedAttribute;
  // What is left is the cursor. The console moves it only through the BIOS, which sets the
  // cursor slot and the CRT controller together: one move to where the drawing left it ends
  // as the drawing did.
  if (movesCursor_) {
    pc::Registers regs;
    regs.setAh(0x02);
    regs.setBh(ShownPage());
    regs.dx = CursorSlot(after_, ShownPage());
    pc::Int10(regs);
  }
  ++leftOut;
  return true;
}

void DrawMemo::Begin(std::string_view text) {
  drawingText_.assign(text);
  drawingBefore_ = Current();
  ReadCells(drawingBefore_.console, drawingCells_);
}

void DrawMemo::End() {
  // Only a drawing that left its cells as it found them is kept: replaying it writes nothing.
  if (drawingText_.find(static_cast<char>(pc::control::kBel)) != std::string::npos || !CellsAre(drawingBefore_.console, drawingCells_)) return;
  text_.swap(drawingText_);
  before_ = drawingBefore_;
  after_ = Current();
  movesCursor_ = after_.bios != before_.bios || after_.crtc != before_.crtc;
  cells_.swap(drawingCells_);
  generation_ = currentGeneration;
}

void ForgetDrawings() { ++currentGeneration; }

std::uint64_t LeftOutDrawings() { return leftOut; }

}  // namespace screen
