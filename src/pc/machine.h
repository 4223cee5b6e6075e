// The PC model: the real-mode memory map, the I/O ports, the interrupt flag and vectors,
// the video BIOS (int 10h) with its adapter personalities, the keyboard BIOS (int 16h) with
// its type-ahead queue, the DOS idle call (int 28h), the speaker and the millisecond wait.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

// ---- Memory: 1 MiB addressed by segment:offset (linear = seg * 16 + off, wrapping at 1 MiB).
// 0040:0000 BIOS data area; B000:0000 monochrome and B800:0000 colour video memory (all
// pages); the ROM area from F000:0000 holds zeros unless a test writes a signature there.
std::uint8_t ReadByte(std::uint16_t segment, std::uint16_t offset);
void WriteByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);
std::uint16_t ReadWord(std::uint16_t segment, std::uint16_t offset);  // little endian
void WriteWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value);
// Direct pointer to the byte at segment:offset; valid for 64 KiB onwards.
std::uint8_t* Linear(std::uint16_t segment, std::uint16_t offset);
// True when the pointer lies in the colour adapter's memory (B800:0000..BFFF:000F).
bool IsColorVideoMemory(const void* address);
// Counts stores into colour video memory made with WriteByte or WriteWord while the display
// was active, that is while the last status port read (3DAh or 3BAh; before any read the
// display counts as active) showed neither horizontal (bit 0) nor vertical (bit 3) retrace.
// Stores through Linear pointers and the BIOS's own stores are not counted; tests of snow
// handling read it.
std::uint64_t SnowyVideoWrites();
void ResetSnowyVideoWrites();

// BIOS data area offsets (segment 0040h).
constexpr std::uint16_t kBiosDataSegment = 0x0040;
constexpr std::uint16_t kBdaVideoMode = 0x49;      // byte
constexpr std::uint16_t kBdaColumns = 0x4A;        // word
constexpr std::uint16_t kBdaPageSize = 0x4C;       // word
constexpr std::uint16_t kBdaPageOffset = 0x4E;     // word: byte offset of the shown page
constexpr std::uint16_t kBdaCursorSlots = 0x50;    // 8 words: column low, row high (0-based)
constexpr std::uint16_t kBdaCursorType = 0x60;     // word: start line high, end line low
constexpr std::uint16_t kBdaActivePage = 0x62;     // byte
constexpr std::uint16_t kBdaCrtcPort = 0x63;       // word: 3B4h or 3D4h
constexpr std::uint16_t kBdaRowsMinusOne = 0x84;   // byte (EGA/VGA)

// ---- Ports.
std::uint8_t InPort(std::uint16_t port);
void OutPort(std::uint16_t port, std::uint8_t value);
void IoDelay();  // the short delay after a port write
// 3DAh (and 3BAh) status: bit 0 display enable off (any retrace), bit 3 vertical retrace.
// Successive reads step through active display, horizontal retrace and vertical retrace,
// so every waiting loop ends. CRT controller: index 3B4h/3D4h, data 3B5h/3D5h; registers
// 0Ah/0Bh cursor start/end, 0Ch/0Dh start address, 0Eh/0Fh cursor location.
std::uint8_t CrtcRegister(std::uint8_t index);

// ---- Interrupt flag (cli/sti) and vectors.
void DisableInterrupts();
void EnableInterrupts();
bool InterruptsEnabled();
using InterruptHandler = void (*)();
InterruptHandler GetVector(std::uint8_t number);      // DOS function 35h
void SetVector(std::uint8_t number, InterruptHandler handler);  // DOS function 25h
// Raises an interrupt through its vector (used for 1Bh and 23h). A null vector does nothing.
void RaiseInterrupt(std::uint8_t number);

// ---- Registers for BIOS calls.
struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, es = 0;
  std::uint8_t al() const { return ax & 0xFF; }
  std::uint8_t ah() const { return ax >> 8; }
  std::uint8_t bl() const { return bx & 0xFF; }
  std::uint8_t bh() const { return bx >> 8; }
  std::uint8_t cl() const { return cx & 0xFF; }
  std::uint8_t ch() const { return cx >> 8; }
  std::uint8_t dl() const { return dx & 0xFF; }
  std::uint8_t dh() const { return dx >> 8; }
  void setAl(std::uint8_t v) { ax = (ax & 0xFF00) | v; }
  void setAh(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0x00FF) | (v << 8)); }
  void setBl(std::uint8_t v) { bx = (bx & 0xFF00) | v; }
  void setBh(std::uint8_t v) { bx = static_cast<std::uint16_t>((bx & 0x00FF) | (v << 8)); }
  void setCl(std::uint8_t v) { cx = (cx & 0xFF00) | v; }
  void setCh(std::uint8_t v) { cx = static_cast<std::uint16_t>((cx & 0x00FF) | (v << 8)); }
  void setDl(std::uint8_t v) { dx = (dx & 0xFF00) | v; }
  void setDh(std::uint8_t v) { dx = static_cast<std::uint16_t>((dx & 0x00FF) | (v << 8)); }
};

// ---- Video BIOS (int 10h). Answers 01h set cursor shape, 02h set cursor position,
// 03h read cursor position and shape, 06h/07h scroll window, 08h read character and
// attribute at cursor, 09h write character and attribute, 0Eh teletype, 0Fh read mode,
// 12h BL=10h (EGA information) and BL=32h (MCGA/VGA), 1Ch (VGA state), each only as the
// configured adapter's BIOS does; a function it does not know leaves the registers alone.
void Int10(Registers& regs);

enum class Adapter : std::uint8_t { MDA, CGA, MCGA, EGA, VGA };

struct VideoConfig {
  Adapter adapter = Adapter::VGA;  // the adapter whose BIOS answers
  bool monoMonitor = false;        // EGA/VGA: the monitor on the enhanced adapter is monochrome
  std::uint8_t mode = 3;           // mode of the active display (7 monochrome, 0..3 CGA text)
  std::uint8_t rows = 25;          // 25, 28 (VGA), 43 (EGA, VGA), 50 (VGA)
  std::uint8_t columns = 80;
  std::uint8_t page = 0;           // the shown page
  std::uint16_t cursorType = 0x0607;  // word at 0040:0060
  std::uint8_t attributeAtCursor = 0x07;
  std::uint8_t cursorColumn = 0;   // 0-based cursor of the shown page (the other pages: 0, 0)
  std::uint8_t cursorRow = 0;
};
// Resets video memory (blanks in attribute 07h), the BIOS data area's video fields, the
// CRT controller and the cursor to the configuration. The default is a VGA in mode 3, 80x25.
void ConfigureVideo(const VideoConfig& config);
const VideoConfig& CurrentVideoConfig();

// What the host draws: the shown page of the active display.
struct DisplaySnapshot {
  const std::uint8_t* cells;  // character, attribute pairs, row by row
  int columns;
  int rows;
  bool monochrome;            // mode 7
  std::uint16_t cursorLocation;  // CRTC 0Eh/0Fh, counted in cells from the start of video memory
  std::uint16_t startAddress;    // CRTC 0Ch/0Dh (cells) of the shown page
  std::uint8_t cursorStart;      // CRTC 0Ah (bit 5 set: hidden)
  std::uint8_t cursorEnd;        // CRTC 0Bh
};
DisplaySnapshot Display();

// ---- Keyboard BIOS (int 16h) over an in-order type-ahead queue that never drops a key.
// A key code is the scan code in the high byte and the character in the low byte.
void PushKey(std::uint16_t keyCode);        // from the host (or a test)
std::uint16_t KeyboardWaitAndRemove();      // function 00h: presents, then waits in the host
bool KeyboardPeek(std::uint16_t& keyCode);  // function 01h: polls the host, never blocks
bool QueuedKey(std::uint16_t& keyCode);     // the front of the queue; the host is not asked
// Takes the first queued key for which `matches` is true out of the queue, wherever it
// stands; the others keep their order. The host is not asked. True when one was taken.
bool TakeQueuedKey(bool (*matches)(std::uint16_t keyCode));
std::size_t PendingKeys();
void ClearKeys();                           // for tests only
// The host's Ctrl-Break: a key code of 0 goes into the queue (no key is dropped) and
// interrupt 1Bh is raised.
void CtrlBreak();

// ---- DOS idle call (int 28h).
void DosIdle();
// Long work that never waits for a key (reading a label file) calls this often: every few
// milliseconds the host shows the screen and takes in keys and signals, so the program
// stays answerable and keys typed meanwhile keep the moments they were typed.
void KeepAlive();

// ---- Speaker and time.
void SpeakerOn(std::uint16_t frequency);
void SpeakerOff();
bool SpeakerIsOn();
void DelayMs(unsigned ms);  // a busy wait: presents the screen first
// Number of error signals sounded so far: a tone that starts after at least 30 ms of silence
// (host time), or after a keystroke was read since the last tone,
// begins a new one, so the five short tones of the error beep ring the bell once.
std::uint64_t BellCount();

// Resets memory, ports, vectors, queue and speaker state to power-on (for tests).
void ResetMachine();

}  // namespace pc
