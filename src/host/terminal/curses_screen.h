// The terminal as a screen: taken over with ncursesw on /dev/tty, the shown page drawn on
// it cell by cell (only the cells that changed), the PC's cursor shape, the bell, leaving
// for a while (Ctrl+Z) and for good with the last screen left in view.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <termios.h>

#include "host/terminal/looks.h"
#include "pc/machine.h"

namespace host {

struct CursesTerminal;  // curses' state of the terminal, kept out of the headers
class CellWriter;

class CursesScreen {
 public:
  // Takes over the controlling terminal. Returns nullptr and a message when there is no
  // terminal, curses does not know it, or it is smaller than 80 x 25; the terminal is then
  // left as it was.
  static std::unique_ptr<CursesScreen> Open(std::string& error);
  ~CursesScreen();
  CursesScreen(const CursesScreen&) = delete;
  CursesScreen& operator=(const CursesScreen&) = delete;

  int Descriptor() const { return ttyFd_; }
  int Colours() const { return colours_; }  // 0 none, 8 or 16
  bool Utf8() const { return utf8_; }
  // A string capability of the terminal's description, empty when it has none.
  std::string Capability(const char* name) const;
  bool IsOpen() const;

  // Brings the terminal up to date with the page: the cells that changed since the last
  // call (all of them when `force`), and the cursor.
  void Draw(const pc::DisplaySnapshot& display, bool force);
  // The terminal has a new size: drawn anew, or the notice that it is too small.
  void Resize(const pc::DisplaySnapshot& display);
  // The bell, with the page as it is then (the update and the bell go out in one write).
  void Bell(const pc::DisplaySnapshot& display);
  // Gives the terminal to the shell for a while (Ctrl+Z), and takes it back.
  void Leave();
  void Return(const pc::DisplaySnapshot& display);
  // Gives the terminal back for good, with `last` left in view; a second call does nothing.
  void Close(const pc::DisplaySnapshot& last);

 private:
  CursesScreen();
  bool Start(std::string& error);
  void SetTerminalModes();
  void SetBackground(Background background);
  void EnterProgramModes();
  void LeaveProgramModes();
  void RestoreModes();
  void StartWriter();
  std::array<CellStyle, 256> Styles() const;
  void Send(const std::string& update, const char* after = "");
  void PlaceCursor(const pc::DisplaySnapshot& display, std::string& update);
  void DrawTooSmallNotice();
  void ResetCursorStyle();
  void WriteRaw(const std::string& bytes);
  void LeaveLastScreen(const pc::DisplaySnapshot& display);

  std::unique_ptr<CursesTerminal> curses_;
  std::FILE* tty_ = nullptr;
  int ttyFd_ = -1;
  bool lineFeedMoves_ = false;  // updates go out with their moves down as line feeds
  std::unique_ptr<CellWriter> writer_;  // the cells' bytes
  struct termios savedModes_ {};
  bool haveSavedModes_ = false;
  bool closed_ = false;
  bool monochrome_ = false;
  bool utf8_ = true;
  int colours_ = 0;
  Background background_ = Background::Black;
  bool tooSmall_ = false;
  bool alternateScreen_ = true;
  std::string cursorStyleCap_;    // Ss (DECSCUSR), empty when unknown
  std::string cursorResetCap_;    // Se
  std::string cursorAddressCap_;  // cup
  std::string clearToEndCap_;     // ed
  std::string keypadModeOn_;      // sent where the description's smkx lacks it
  std::string keypadModeOff_;

  int cursorVisibility_ = -1;  // shape shown: 0 hidden, 1 underline, 2 block
  int cursorStyle_ = -1;       // shape last sent with Ss
};

}  // namespace host
