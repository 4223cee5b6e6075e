// The real terminal behind the PC model: the shown page of video memory drawn with ncursesw
// on /dev/tty, keys read raw from the same terminal and decoded into PC key codes, the bell,
// the clock, the drive and the printer ports of the Linux machine.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <termios.h>

#include "host/keydecode.h"
#include "pc/dos.h"
#include "pc/host.h"
#include "pc/machine.h"

struct screen;  // ncurses' SCREEN

namespace host {

constexpr int kMinColumns = 80;
constexpr int kMinRows = 25;

// How one PC text attribute looks on the terminal.
struct CellStyle {
  int foreground = -1;  // terminal colour number, -1 without colours
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  bool invisible = false;
  bool operator==(const CellStyle&) const = default;
};

// The terminal's colour number of a PC colour 0..7 (the PC counts blue, green, red; ANSI
// red, green, blue).
int AnsiColour(int pcColour);

// `colours` is what the terminal has: 0 none, 8, 16 or more. Colour attributes keep their
// colours (bright foregrounds as bold when only 8 exist); monochrome ones (mode 7) look as
// the monochrome adapter shows them: normal, bright, underlined, reverse, invisible.
CellStyle StyleFor(std::uint8_t attribute, bool monochrome, int colours);

// The text of a glyph: UTF-8 when the terminal takes it, else an ASCII stand-in.
std::string GlyphText(std::uint8_t byte, bool utf8);

// The screen as lines of text with SGR attributes, for the terminal's own screen after
// curses has left: the rows up to the last written one or the one above the cursor, with
// plain blanks at the ends of lines dropped. No control character of the page gets through.
std::string ScreenAsText(const pc::DisplaySnapshot& display, int colours, bool utf8);

// Rows to keep of the last screen: up to the last row that is not blank, and at least up
// to the row above the cursor (where the shell's prompt comes).
int RowsToKeep(const pc::DisplaySnapshot& display, int colours);

// The notice shown while the terminal is smaller than the screen, and the words of a text
// as lines of at most `width` characters (a word longer than that is cut).
std::string TooSmallNotice(int columns, int rows);
std::vector<std::string> WrapWords(const std::string& text, int width);

class TerminalHost final : public pc::Host {
 public:
  // Takes over the controlling terminal. Returns nullptr and a message when there is no
  // terminal, curses does not know it, or it is smaller than 80 x 25.
  static std::unique_ptr<TerminalHost> Open(std::string& error);
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // The display the PC model shows: a VGA in mode 3 on a terminal with colours, a
  // monochrome adapter in mode 7 on one without.
  pc::VideoConfig VideoConfiguration() const;

  void Present() override;
  void WaitForKey() override;
  void PollKeys() override;
  void Idle() override;
  void Bell() override;
  void SleepMs(unsigned ms) override;
  std::uint64_t MonotonicMs() override;
  pc::DateTime LocalNow() override;
  pc::DosDrive& Drive() override;
  pc::PrinterDevice& Printer(int port) override;
  void Restore() override;

 private:
  TerminalHost() = default;
  bool Start(std::string& error);
  void SetTerminalModes();
  void Draw(bool force);
  void DrawCell(int row, int column, std::uint8_t character, std::uint8_t attribute);
  void PlaceCursor(const pc::DisplaySnapshot& display);
  void DrawTooSmallNotice();
  void ResetCursorStyle();
  int ColourPair(const CellStyle& style);
  void ReadInput(int timeoutMs);
  std::uint64_t SequenceGapMs() const;
  void DecodePending();
  int InputTimeoutMs(int idleMs);
  void HandleSignals();
  void Resize();
  void Suspend();
  void TickPrinters();
  void WhilePrinterBlocked();
  void WriteRaw(const std::string& bytes);
  void LeaveLastScreen(const pc::DisplaySnapshot& display);

  std::FILE* tty_ = nullptr;
  struct termios savedModes_ {};
  bool haveSavedModes_ = false;
  bool hangup_ = false;
  bool monochrome_ = false;
  int ttyFd_ = -1;
  struct screen* screen_ = nullptr;
  bool restored_ = false;
  bool utf8_ = true;
  int colours_ = 0;
  bool tooSmall_ = false;
  bool alternateScreen_ = true;
  std::string cursorStyleCap_;  // Ss (DECSCUSR), empty when unknown
  std::string cursorResetCap_;  // Se
  std::string cursorAddressCap_;  // cup
  std::string clearToEndCap_;     // ed
  DecoderOptions decoderOptions_;

  std::vector<std::uint16_t> shown_;  // character and attribute of each cell on the terminal
  int shownRows_ = 0;
  int shownColumns_ = 0;
  int cursorVisibility_ = -1;  // shape shown: 0 hidden, 1 underline, 2 block
  int cursorStyle_ = -1;       // shape last sent with Ss
  std::array<std::array<short, 8>, 16> pairs_{};  // colour pair of foreground, background
  short nextPair_ = 1;

  std::string pending_;  // bytes read but not yet decoded
  std::uint64_t lastByteMs_ = 0;
  int pushed_ = 0;       // keys pushed since the wait began
  std::uint64_t lastPresentMs_ = 0;
  std::uint64_t lastTickMs_ = 0;

  std::unique_ptr<pc::DosDrive> drive_;
  std::array<std::unique_ptr<pc::PrinterDevice>, 3> printers_;
};

}  // namespace host
