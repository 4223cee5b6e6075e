/*
 * Asks the video BIOS which text mode and adapter are live and keeps the answers in globals shared
 * with the drawing code. InitScreenLayer checks the ROM signatures, then RefreshVideoState reads
 * the mode, probes the adapter and resets the window to the whole screen. The order matters:
 * detection compares the monitor with the mode just read, and the snow flag needs both the adapter
 * type and the ROM result.
 */
#include "screen/display.h"

#include "pc/machine.h"
#include "pc/state.h"
#include "screen/console.h"
#include "screen/keyboard.h"

namespace screen {

std::uint16_t screenColumns = 80;
std::uint16_t screenLastRow = 24;
std::uint8_t adapterType = 4;
std::uint8_t activePage = 0;
std::uint16_t videoSegment = 0xB800;
bool snowFreeRom = false;

namespace {

pc::InitialState displayState(screenColumns, screenLastRow, adapterType, activePage, videoSegment, snowFreeRom);

constexpr std::uint8_t kMdaType = 0, kCgaType = 1, kMcgaType = 2, kEgaType = 3, kVgaType = 4;

bool RomSignature(std::uint16_t segment, std::uint16_t offset, const char (&text)[7]) {
  for (std::uint16_t i = 0; i < 6; ++i) {
    if (pc::ReadByte(segment, static_cast<std::uint16_t>(offset + i)) != static_cast<std::uint8_t>(text[i]))
      return false;
  }
  return true;
}

std::uint8_t CurrentMode() { return consoleState.videoMode & 0xFF; }

// AL goes in as 0, so 1Ch in it can only come from a BIOS that knows the call.
bool VgaAnswers() {
  pc::Registers regs;
  regs.ax = 0x1C00;
  regs.cx = 0xFFFF;
  pc::Int10(regs);
  return regs.al() == 0x1C;
}

bool McgaAnswers() {
  pc::Registers regs;
  regs.ax = 0x1200;
  regs.bx = 0x0032;
  pc::Int10(regs);
  return regs.al() == 0x12;
}

// The EGA/VGA information call; false when no enhanced BIOS answered. monoMonitor tells
// whether the enhanced adapter drives a monochrome monitor.
bool EnhancedAnswers(bool& monoMonitor) {
  pc::Registers regs;
  regs.ax = 0x1200;
  regs.bx = 0xFF10;
  regs.cx = 0xFFFF;
  pc::Int10(regs);
  // CX and BH went in with values a real answer does not hold; finding them still there means
  // nothing replied.
  if (regs.cx == 0xFFFF || regs.bh() > 1) return false;
  monoMonitor = regs.bh() == 1;
  return true;
}

void TakeRowsFromBios() {
  screenLastRow = pc::ReadByte(pc::kBiosDataSegment, pc::kBdaRowsMinusOne);
  // The BIOS stores the last row's index, so 42 and 49 stand for 43 and 50 rows.
  if (screenLastRow == 42 || screenLastRow == 49) consoleState.videoMode |= denseTextFlag;
}

void RepairCursorType() {
  std::uint16_t type = pc::ReadWord(pc::kBiosDataSegment, pc::kBdaCursorType);
  if (type == 0x0607 && CurrentMode() == 7) {
    pc::WriteWord(pc::kBiosDataSegment, pc::kBdaCursorType, 0x0B0C);
  } else if (type == 0x0067) {
    pc::WriteWord(pc::kBiosDataSegment, pc::kBdaCursorType, 0x0607);
  }
}

}  // namespace

void ReadVideoMode() {
  pc::Registers regs;
  regs.setAh(0x0F);
  pc::Int10(regs);
  std::uint8_t mode = regs.al() & 0x7F;
  consoleState.videoMode = static_cast<std::uint16_t>((consoleState.videoMode & 0xFF00) | mode);
  screenColumns = regs.ah();
  activePage = regs.bh();
  if (mode == 7) {
    videoSegment = 0xB000;
  } else {
    // The page offset is in bytes and a segment counts 16-byte units: an offset of 1000h gives
    // segment B900h.
    videoSegment =
        static_cast<std::uint16_t>(0xB800 + pc::ReadWord(pc::kBiosDataSegment, pc::kBdaPageOffset) / 16);
  }
}

void DetectAdapter() {
  // These hold on the paths that never read the row count; clearing the high byte also drops a
  // dense flag left by an earlier detection.
  screenLastRow = 24;
  consoleState.videoMode &= 0x00FF;
  adapterType = kVgaType;
  if (!VgaAnswers()) {
    adapterType = kMcgaType;
    if (McgaAnswers()) return;
    adapterType = kEgaType;
  }
  bool monoMonitor = false;
  // An enhanced adapter counts as the active one only if its monitor kind matches the mode:
  // monochrome with mode 7, colour with the others.
  if (EnhancedAnswers(monoMonitor) && monoMonitor == (CurrentMode() == 7)) {
    TakeRowsFromBios();
    return;
  }
  // The enhanced adapter, if any, is not the active display.
  if (adapterType == kEgaType) adapterType = CurrentMode() == 7 ? kMdaType : kCgaType;
}

void RefreshVideoState() {
  ReadVideoMode();
  DetectAdapter();
  consoleState.snowCheck = adapterType == kCgaType && !snowFreeRom;
  consoleState.windowLeft = 0;
  consoleState.windowTop = 0;
  consoleState.windowRight = static_cast<std::uint8_t>(screenColumns - 1);
  consoleState.windowBottom = static_cast<std::uint8_t>(screenLastRow);
}

void InitScreenLayer() {
  snowFreeRom = RomSignature(0xF000, 0xFFEA, "COMPAQ");
  if (RomSignature(0xFB00, 0x0000, "Zenith") || RomSignature(0xF800, 0x0009, "(C)ZDS")) snowFreeRom = true;
  RefreshVideoState();
  pc::Registers regs;
  regs.setAh(0x08);
  regs.setBh(activePage);
  pc::Int10(regs);
  // Masks off the blink bit, so a blinking cell under the cursor does not make later text blink.
  consoleState.textAttribute = regs.ah() & 0x7F;
  InstallBreakHandler();
  RepairCursorType();
}

}  // namespace screen
