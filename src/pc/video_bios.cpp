// The video BIOS (int 10h) with the personalities of the MDA, CGA, MCGA, EGA and VGA BIOSes,
// the video setup of the BIOS data area, and the snapshot the host draws.
#include <algorithm>

#include "pc/machine.h"
#include "pc/machine_detail.h"

namespace pc {

namespace {

VideoConfig config{};

constexpr std::uint16_t kBda = kBiosDataSegment;
constexpr std::uint16_t kBdaCharHeight = 0x85;  // word (EGA/VGA): scan lines per character
constexpr std::uint8_t kCursorStart = 0x0A, kCursorEnd = 0x0B, kStartHigh = 0x0C, kStartLow = 0x0D,
                       kLocationHigh = 0x0E, kLocationLow = 0x0F;

bool Enhanced() { return config.adapter == Adapter::EGA || config.adapter == Adapter::VGA; }
bool MonoMode() { return (config.mode & 0x7F) == 7; }
std::uint16_t VideoBase() { return MonoMode() ? 0xB000 : 0xB800; }
std::uint16_t Columns() { return ReadWord(kBda, kBdaColumns); }
int Rows() { return config.rows; }
std::uint8_t ShownPage() { return ReadByte(kBda, kBdaActivePage) & 7; }
std::uint16_t PageOffset(std::uint8_t page) {
  return static_cast<std::uint16_t>(page * ReadWord(kBda, kBdaPageSize));
}
std::uint16_t SlotOffset(std::uint8_t page) { return static_cast<std::uint16_t>(kBdaCursorSlots + 2 * (page & 7)); }

// Character and attribute bytes of a cell; BIOS stores do not count as the program's writes.
std::uint8_t* Cell(std::uint8_t page, int row, int column) {
  return Linear(VideoBase(), static_cast<std::uint16_t>(PageOffset(page) + (row * Columns() + column) * 2));
}

void SetCrtcWord(std::uint8_t highIndex, std::uint16_t value) {
  detail::SetCrtcRegister(highIndex, static_cast<std::uint8_t>(value >> 8));
  detail::SetCrtcRegister(static_cast<std::uint8_t>(highIndex + 1), static_cast<std::uint8_t>(value & 0xFF));
}

void SetCursorPosition(std::uint8_t page, std::uint8_t row, std::uint8_t column) {
  WriteWord(kBda, SlotOffset(page), static_cast<std::uint16_t>((row << 8) | column));
  if (page != ShownPage()) return;
  SetCrtcWord(kLocationHigh, static_cast<std::uint16_t>(PageOffset(page) / 2 + row * Columns() + column));
}

void SetCursorShape(std::uint16_t shape) {
  WriteWord(kBda, kBdaCursorType, shape);
  detail::SetCrtcRegister(kCursorStart, static_cast<std::uint8_t>(shape >> 8));
  detail::SetCrtcRegister(kCursorEnd, static_cast<std::uint8_t>(shape & 0xFF));
}

// Moves the rows top..bottom, columns left..right of the shown page up (or down) by `lines`,
// filling the freed rows with blanks in `attribute`; 0 lines or more than the height clears.
void Scroll(bool up, Registers& regs) {
  int top = regs.ch(), left = regs.cl();
  int bottom = std::min<int>(regs.dh(), Rows() - 1), right = std::min<int>(regs.dl(), Columns() - 1);
  if (top > bottom || left > right) return;
  int height = bottom - top + 1, width = right - left + 1;
  int lines = regs.al() == 0 || regs.al() > height ? height : regs.al();
  std::uint8_t page = ShownPage();
  for (int i = 0; i < height; ++i) {
    int row = up ? top + i : bottom - i;
    int from = up ? row + lines : row - lines;
    bool fill = up ? from > bottom : from < top;
    std::uint8_t* dest = Cell(page, row, left);
    for (int c = 0; c < width; ++c) {
      if (fill) {
        dest[2 * c] = ' ';
        dest[2 * c + 1] = regs.bh();
      } else {
        const std::uint8_t* src = Cell(page, from, left);
        dest[2 * c] = src[2 * c];
        dest[2 * c + 1] = src[2 * c + 1];
      }
    }
  }
}

void ScrollShownPageUpOne(std::uint8_t attribute) {
  Registers regs;
  regs.ax = 0x0601;
  regs.setBh(attribute);
  regs.cx = 0;
  regs.setDh(static_cast<std::uint8_t>(Rows() - 1));
  regs.setDl(static_cast<std::uint8_t>(Columns() - 1));
  Scroll(true, regs);
}

// Int 10h function 09h: the character AL in attribute BL, CX times from the cursor on page BH.
void WriteRepeated(const Registers& regs) {
  std::uint8_t page = regs.bh() & 7;
  std::uint16_t slot = ReadWord(kBda, SlotOffset(page));
  int start = (slot >> 8) * Columns() + (slot & 0xFF);
  int cells = std::min<int>(regs.cx, Rows() * Columns() - start);
  for (int i = 0; i < cells; ++i) {
    std::uint8_t* cell = Cell(page, 0, start + i);
    cell[0] = regs.al();
    cell[1] = regs.bl();
  }
}

// Teletype output on the shown page: BEL, BS, LF and CR act, everything else is written
// in the attribute already in the cell; the page scrolls at its bottom.
void Teletype(std::uint8_t c) {
  std::uint8_t page = ShownPage();
  std::uint16_t slot = ReadWord(kBda, SlotOffset(page));
  int row = slot >> 8, column = slot & 0xFF;
  switch (c) {
    case 0x07:
      detail::SignalBell();
      return;
    case 0x08:
      if (column > 0) --column;
      break;
    case 0x0D:
      column = 0;
      break;
    case 0x0A:
      ++row;
      break;
    default:
      Cell(page, row, column)[0] = c;
      if (++column >= Columns()) {
        column = 0;
        ++row;
      }
      break;
  }
  if (row >= Rows()) {
    ScrollShownPageUpOne(Cell(page, Rows() - 1, std::min<int>(column, Columns() - 1))[1]);
    row = Rows() - 1;
  }
  SetCursorPosition(page, static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column));
}

void ReadMode(Registers& regs) {
  regs.setAl(static_cast<std::uint8_t>(ReadByte(kBda, kBdaVideoMode) | (config.mode & 0x80)));
  regs.setAh(static_cast<std::uint8_t>(Columns() & 0xFF));
  regs.setBh(ReadByte(kBda, kBdaActivePage));
}

// Function 12h: alternate select. BL=10h EGA information (EGA and VGA), BL=32h video
// addressing (MCGA and VGA); every other subfunction or adapter leaves the registers alone.
void AlternateSelect(Registers& regs) {
  if (regs.bl() == 0x10 && Enhanced()) {
    regs.setBh(config.monoMonitor ? 1 : 0);
    regs.setBl(3);  // 256 KiB
    regs.setCh(0);  // feature bits
    regs.setCl(config.monoMonitor ? 0x0B : 0x09);  // switch settings
  } else if (regs.bl() == 0x32 && (config.adapter == Adapter::MCGA || config.adapter == Adapter::VGA)) {
    regs.setAl(0x12);
  }
}

// Function 1Ch: save/restore video state (VGA only); 00h tells the buffer size.
void VideoState(Registers& regs) {
  if (config.adapter != Adapter::VGA || regs.al() > 2) return;
  if (regs.al() == 0) regs.bx = 0x000D;  // 64-byte blocks for all states
  regs.setAl(0x1C);
}

std::uint16_t PageSizeBytes() {
  int bytes = config.rows * config.columns * 2;
  return static_cast<std::uint16_t>((bytes + 0xFF) & ~0xFF);
}

std::uint16_t CharHeight() {
  if (config.rows >= 43) return 8;
  if (config.adapter == Adapter::VGA && config.rows == 25) return 16;
  return 14;
}

// The video fields of the BIOS data area as a mode set leaves them.
void SetVideoBiosData() {
  WriteByte(kBda, kBdaVideoMode, config.mode & 0x7F);
  WriteWord(kBda, kBdaColumns, config.columns);
  WriteWord(kBda, kBdaPageSize, PageSizeBytes());
  WriteByte(kBda, kBdaActivePage, config.page & 7);
  WriteWord(kBda, kBdaPageOffset, PageOffset(config.page & 7));
  for (std::uint8_t page = 0; page < 8; ++page) WriteWord(kBda, SlotOffset(page), 0);
  WriteWord(kBda, kBdaCrtcPort, MonoMode() ? 0x3B4 : 0x3D4);
  WriteByte(kBda, kBdaRowsMinusOne, Enhanced() ? static_cast<std::uint8_t>(config.rows - 1) : 0);
  WriteWord(kBda, kBdaCharHeight, Enhanced() ? CharHeight() : 0);
}

}  // namespace

// The video BIOS interrupt: the AH functions the program calls.
void Int10(Registers& regs) {
  switch (regs.ah()) {
    case 0x01:
      SetCursorShape(regs.cx);
      break;
    case 0x02:
      SetCursorPosition(regs.bh() & 7, regs.dh(), regs.dl());
      break;
    case 0x03:
      regs.cx = ReadWord(kBda, kBdaCursorType);
      regs.dx = ReadWord(kBda, SlotOffset(regs.bh()));
      break;
    case 0x06:
    case 0x07:
      Scroll(regs.ah() == 0x06, regs);
      break;
    case 0x08: {
      std::uint16_t slot = ReadWord(kBda, SlotOffset(regs.bh()));
      const std::uint8_t* cell = Cell(regs.bh() & 7, slot >> 8, slot & 0xFF);
      regs.ax = static_cast<std::uint16_t>(cell[0] | (cell[1] << 8));
      break;
    }
    case 0x09:
      WriteRepeated(regs);
      break;
    case 0x0E:
      Teletype(regs.al());
      break;
    case 0x0F:
      ReadMode(regs);
      break;
    case 0x12:
      AlternateSelect(regs);
      break;
    case 0x1C:
      VideoState(regs);
      break;
    default:
      break;  // unknown to every BIOS modelled here: registers stay as they were
  }
}

// Starts the video adapter in the wanted mode, its memory blank and its BIOS data set.
void ConfigureVideo(const VideoConfig& wanted) {
  config = wanted;
  if (config.adapter == Adapter::MDA) config.mode = static_cast<std::uint8_t>(7 | (config.mode & 0x80));
  config.page &= 7;
  detail::ResetCrtc(MonoMode() ? 0x3B4 : 0x3D4);
  detail::BlankVideoMemory();
  SetVideoBiosData();
  SetCursorShape(config.cursorType);
  SetCrtcWord(kStartHigh, static_cast<std::uint16_t>(PageOffset(config.page) / 2));
  SetCursorPosition(config.page, config.cursorRow, config.cursorColumn);
  Cell(config.page, config.cursorRow, config.cursorColumn)[1] = config.attributeAtCursor;
}

const VideoConfig& CurrentVideoConfig() { return config; }

// What the display shows now: its cells from the start address, its size and its cursor.
DisplaySnapshot Display() {
  DisplaySnapshot shot{};
  std::uint16_t start = static_cast<std::uint16_t>((CrtcRegister(kStartHigh) << 8) | CrtcRegister(kStartLow));
  shot.cells = Linear(VideoBase(), static_cast<std::uint16_t>(start * 2));
  shot.columns = config.columns;
  shot.rows = config.rows;
  shot.monochrome = MonoMode();
  shot.cursorLocation = static_cast<std::uint16_t>((CrtcRegister(kLocationHigh) << 8) | CrtcRegister(kLocationLow));
  shot.startAddress = start;
  shot.cursorStart = CrtcRegister(kCursorStart);
  shot.cursorEnd = CrtcRegister(kCursorEnd);
  return shot;
}

}  // namespace pc
