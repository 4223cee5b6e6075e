#include "host/terminal/curses_screen.h"

#define NCURSES_NOMACROS
#include <ncursesw/curses.h>

#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/os/write_all.h"
#include "host/settings/config.h"
#include "host/terminal/cell_writer.h"
#include "host/terminal/line_feeds.h"
#include "host/terminal/looks.h"
#include "host/terminal/signals.h"

namespace host {

struct CursesTerminal {
  SCREEN* screen = nullptr;
};

namespace {

constexpr char kMetaSendsEscapeOn[] = "\x1b[?1036h";
constexpr char kMetaSendsEscapeOff[] = "\x1b[?1036l";

// Line drawing of a terminal that is not spoken to in UTF-8: the terminal's own line-drawing
// set where its description has the character, else the ASCII stand-in (curses' own
// fallbacks are no better than ours, and some, such as "f" for the pound sign, are worse).
chtype AlternateCharacter(std::uint8_t byte) {
  chtype acs = 0;
  switch (AsCp437(byte)) {
    case 0xB3: case 0xBA: acs = ACS_VLINE; break;
    case 0xC4: case 0xCD: acs = ACS_HLINE; break;
    case 0xDA: case 0xC9: case 0xD5: case 0xD6: acs = ACS_ULCORNER; break;
    case 0xBF: case 0xBB: case 0xB7: case 0xB8: acs = ACS_URCORNER; break;
    case 0xC0: case 0xC8: case 0xD3: case 0xD4: acs = ACS_LLCORNER; break;
    case 0xD9: case 0xBC: case 0xBD: case 0xBE: acs = ACS_LRCORNER; break;
    case 0xC3: case 0xCC: case 0xC6: case 0xC7: acs = ACS_LTEE; break;
    case 0xB4: case 0xB9: case 0xB5: case 0xB6: acs = ACS_RTEE; break;
    case 0xC2: case 0xCB: case 0xD1: case 0xD2: acs = ACS_TTEE; break;
    case 0xC1: case 0xCA: case 0xCF: case 0xD0: acs = ACS_BTEE; break;
    case 0xC5: case 0xCE: case 0xD7: case 0xD8: acs = ACS_PLUS; break;
    case 0xB0: case 0xB1: case 0xB2: acs = ACS_CKBOARD; break;
    case 0xDB: acs = ACS_BLOCK; break;
    case 0x18: acs = ACS_UARROW; break;
    case 0x19: acs = ACS_DARROW; break;
    case 0x1A: acs = ACS_RARROW; break;
    case 0x1B: acs = ACS_LARROW; break;
    case 0xF8: acs = ACS_DEGREE; break;
    case 0xF1: acs = ACS_PLMINUS; break;
    case 0x07: case 0xF9: case 0xFA: acs = ACS_BULLET; break;
    case 0xF3: acs = ACS_LEQUAL; break;
    case 0xF2: acs = ACS_GEQUAL; break;
    case 0xE3: acs = ACS_PI; break;
    case 0x9C: acs = ACS_STERLING; break;
    case 0x04: acs = ACS_DIAMOND; break;
    default: break;
  }
  if ((acs & A_ALTCHARSET) != 0) return acs;
  return static_cast<unsigned char>(AsciiStandIn(byte));
}

// The Linux console's description switches no keypad mode on, so its keypad sends plain
// digits, which the PC takes for the digit keys above the letters. In keypad mode the
// console sends the keypad's own codes, whatever Num Lock says.
bool NeedsKeypadMode(const char* term, const std::string& keypadOn) {
  return std::strncmp(term, "linux", 5) == 0 && keypadOn.find("\x1b=") == std::string::npos;
}

// The no-colour convention: NO_COLOR set to anything but the empty string asks for a
// terminal without colours, whatever the terminal could do.
bool WantsColours() {
  const char* noColour = std::getenv("NO_COLOR");
  return noColour == nullptr || *noColour == '\0';
}

}  // namespace

// ---- Starting and ending.

std::unique_ptr<CursesScreen> CursesScreen::Open(std::string& error) {
  std::unique_ptr<CursesScreen> screen(new CursesScreen());
  if (!screen->Start(error)) return nullptr;
  return screen;
}

CursesScreen::CursesScreen() : curses_(std::make_unique<CursesTerminal>()) {}

CursesScreen::~CursesScreen() {
  if (IsOpen()) Close(pc::Display());
  else if (!closed_) RestoreModes();
  if (tty_) std::fclose(tty_);
}

bool CursesScreen::IsOpen() const { return curses_->screen != nullptr && !closed_; }

std::string CursesScreen::Capability(const char* name) const {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

// Opens /dev/tty and curses on it, refusing a terminal without TERM, without cursor
// addressing or smaller than 80 x 25 (with everything put back as it was).
bool CursesScreen::Start(std::string& error) {
  tty_ = std::fopen("/dev/tty", "r+e");
  if (tty_ == nullptr || !isatty(fileno(tty_))) {
    error = "this program needs a terminal (/dev/tty: " + std::string(std::strerror(errno)) + ")";
    return false;
  }
  ttyFd_ = fileno(tty_);
  winsize ws{};
  if (ioctl(ttyFd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 &&
      (ws.ws_col < kMinColumns || ws.ws_row < kMinRows)) {
    error = "the terminal is " + std::to_string(ws.ws_col) + " x " + std::to_string(ws.ws_row) +
            "; Stikr needs at least 80 columns and 25 rows";
    return false;
  }
  haveSavedModes_ = tcgetattr(ttyFd_, &savedModes_) == 0;
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "TERM is not set; cannot drive the terminal";
    return false;
  }
  curses_->screen = newterm(term, tty_, tty_);
  if (curses_->screen == nullptr) {
    error = std::string("cannot drive the terminal type \"") + term + "\"";
    return false;
  }
  set_term(curses_->screen);
  if (Capability("cup").empty()) {
    error = std::string("the terminal type \"") + term + "\" cannot place the cursor";
  } else if (COLS < kMinColumns || LINES < kMinRows) {
    error = "the terminal is " + std::to_string(COLS) + " x " + std::to_string(LINES) +
            "; Stikr needs at least 80 columns and 25 rows";
  }
  if (!error.empty()) {
    endwin();
    delscreen(curses_->screen);
    curses_->screen = nullptr;
    RestoreModes();  // as they were, and no typed-ahead keys left for the shell
    closed_ = true;
    return false;
  }
  SetTerminalModes();
  return true;
}

// The terminal as the program uses it: its character set, colours and capabilities read, and
// raw input with Ctrl+C as a key.
void CursesScreen::SetTerminalModes() {
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  if (WantsColours() && has_colors() && start_color() == OK)
    colours_ = COLORS >= 16 ? 16 : COLORS >= 8 ? 8 : 0;
  if (colours_ > 0) SetBackground(BackgroundNamed(LookupSetting("BACKGROUND").value.c_str()));
  cursorStyleCap_ = Capability("Ss");
  cursorResetCap_ = Capability("Se");
  cursorAddressCap_ = Capability("cup");
  clearToEndCap_ = Capability("ed");
  alternateScreen_ = !Capability("smcup").empty();
  if (NeedsKeypadMode(termname(), Capability("smkx"))) {
    keypadModeOn_ = "\x1b=";
    keypadModeOff_ = "\x1b>";
  }

  cbreak();
  noecho();
  nonl();
  typeahead(-1);  // never cut an update short because keys are waiting
  keypad(stdscr, TRUE);  // application cursor and keypad modes, where the terminal has them
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);

  // Raw input. Ctrl+C arrives as the keystroke 03h, as on the PC, so DOS's Ctrl-C check can
  // stop a print run; SIGINT from outside stays this PC's Ctrl-Break. Ctrl+Z still suspends.
  termios modes{};
  if (tcgetattr(ttyFd_, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | INPCK);
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    modes.c_lflag |= ISIG;
    modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);  // LF moves down only (line_feeds.h)
    modes.c_cc[VQUIT] = _POSIX_VDISABLE;
    modes.c_cc[VINTR] = _POSIX_VDISABLE;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    tcsetattr(ttyFd_, TCSANOW, &modes);
  }
  def_prog_mode();
  lineFeedMoves_ = Capability("cud1") == "\n";
  StartWriter();
  // Until curses has once come back from endwin, it takes itself to be set up by a
  // low-level caller and sends every cursor move at once: an update then costs a write per
  // row. Leaving and coming back once, before anything is drawn, makes each update one write.
  endwin();
  doupdate();
  keypad(stdscr, FALSE);  // as after any return from endwin: the keypad's mode again
  keypad(stdscr, TRUE);
  EnterProgramModes();
}

// The modes of ours that curses does not know of, and what puts the terminal back after a
// crash, when curses can no longer be asked.
void CursesScreen::EnterProgramModes() {
  WriteRaw(kMetaSendsEscapeOn + keypadModeOn_);
  std::string undo = kMetaSendsEscapeOff + keypadModeOff_;
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) undo += Capability(cap);
  if (haveSavedModes_) SetCrashRestore(ttyFd_, savedModes_, undo + cursorResetCap_);
}

void CursesScreen::LeaveProgramModes() {
  ClearCrashRestore();
  ResetCursorStyle();
  WriteRaw(kMetaSendsEscapeOff + keypadModeOff_);
}

// Every cell outside the page, and every cell curses clears, takes the background of the
// normal attribute: the PC's black, or the terminal's own. The normal attribute's colours are
// curses' colour pair 0, the colours curses leaves the terminal in after each update: an
// update then ends without switching to other colours and back. With the terminal's own
// background, pair 0 is the terminal's default colours, so that the PC's black is never
// taken for them.
void CursesScreen::SetBackground(Background background) {
  background_ = background;
  CellStyle normal = StyleFor(kNormalAttribute, false, colours_, background_);
  if (normal.foreground >= 0) {
    assume_default_colors(normal.foreground, normal.background);
  } else {
    use_default_colors();
  }
  wbkgdset(stdscr, ' ' | static_cast<chtype>(COLOR_PAIR(0)));
  werase(stdscr);
}

void CursesScreen::Close(const pc::DisplaySnapshot& last) {
  if (closed_) return;
  if (curses_->screen != nullptr) {
    Draw(last, false);
    closed_ = true;
    LeaveProgramModes();
    endwin();
    LeaveLastScreen(last);
    delscreen(curses_->screen);
    curses_->screen = nullptr;
  }
  closed_ = true;
  RestoreModes();
}

void CursesScreen::RestoreModes() {
  if (haveSavedModes_) tcsetattr(ttyFd_, TCSADRAIN, &savedModes_);
  // Keys typed while the program ended were meant for it: they must not run in the shell.
  if (ttyFd_ >= 0) tcflush(ttyFd_, TCIFLUSH);
}

// As on DOS, the program's last screen stays in view and the shell's prompt follows it.
// Without an alternate screen the last screen is still there, but curses cleared its bottom
// row when it left: it is written again over itself, from the top.
void CursesScreen::LeaveLastScreen(const pc::DisplaySnapshot& display) {
  if (!alternateScreen_) {
    const char* home = cursorAddressCap_.empty() ? nullptr : tiparm(cursorAddressCap_.c_str(), 0, 0);
    if (home == nullptr) return;
    WriteRaw(home);
  }
  WriteRaw(ScreenAsText(display, colours_, utf8_, background_));
  if (!alternateScreen_ && !clearToEndCap_.empty()) WriteRaw(clearToEndCap_);
}

// The cells are written by Stikr's own writer, from the terminal's terminfo strings: each
// update is built whole and goes out in one write, with no help from curses, which keeps the
// terminal's modes, its keypad and the screens that Stikr does not draw itself.
void CursesScreen::StartWriter() {
  TerminalStrings strings;
  strings.cup = cursorAddressCap_;
  strings.clear = Capability("clear");
  strings.el = Capability("el");
  strings.bce = tigetflag("bce") == 1;
  strings.sgr0 = Capability("sgr0");
  strings.bold = Capability("bold");
  strings.blink = Capability("blink");
  strings.rev = Capability("rev");
  strings.smul = Capability("smul");
  strings.setaf = Capability("setaf");
  strings.setab = Capability("setab");
  strings.smacs = Capability("smacs");
  strings.rmacs = Capability("rmacs");
  strings.lastCellSafe = tigetflag("xenl") == 1 || tigetflag("am") != 1;
  GlyphTable glyphs;
  for (int b = 0; b < 256; ++b) {
    auto byte = static_cast<std::uint8_t>(b);
    if (utf8_) {
      glyphs.text[byte] = GlyphText(byte, true);
      continue;
    }
    chtype ch = AlternateCharacter(byte);
    glyphs.text[byte] = std::string(1, static_cast<char>(ch & A_CHARTEXT));
    glyphs.alternate[byte] = (ch & A_ALTCHARSET) != 0;
  }
  writer_ = std::make_unique<CellWriter>(std::move(strings), std::move(glyphs), Styles());
}

std::array<CellStyle, 256> CursesScreen::Styles() const {
  std::array<CellStyle, 256> styles;
  for (int a = 0; a < 256; ++a) styles[static_cast<std::size_t>(a)] = StyleFor(static_cast<std::uint8_t>(a), monochrome_, colours_, background_);
  return styles;
}

// Sends an update: its moves down as line feeds where the terminal takes them so.
void CursesScreen::Send(const std::string& update, const char* after) {
  if (update.empty() && *after == '\0') return;
  WriteRaw((lineFeedMoves_ ? MovesDownAsLineFeeds(update, LINES, COLS) : update) + after);
}

// A terminal that is gone takes nothing more: nothing more to show.
void CursesScreen::WriteRaw(const std::string& bytes) { WriteAll(ttyFd_, bytes); }

// ---- Output.

void CursesScreen::Draw(const pc::DisplaySnapshot& d, bool force) {
  if (!IsOpen()) return;
  if (tooSmall_) {
    DrawTooSmallNotice();
    return;
  }
  if (d.monochrome != monochrome_ || !writer_) {
    monochrome_ = d.monochrome;
    StartWriter();
    force = true;
  }
  std::string update;
  writer_->Update(update, d.cells, std::min(d.rows, LINES), d.columns, force);
  PlaceCursor(d, update);
  Send(update);
}

// The cursor's place and shape, appended to the update.
void CursesScreen::PlaceCursor(const pc::DisplaySnapshot& d, std::string& update) {
  int index = static_cast<int>(d.cursorLocation) - static_cast<int>(d.startAddress);
  int start = d.cursorStart & 0x1F;
  int end = d.cursorEnd & 0x1F;
  bool hidden = (d.cursorStart & 0x20) != 0 || start > end || index < 0 ||
                index >= d.rows * d.columns || index / d.columns >= LINES ||
                index % d.columns >= COLS;
  // Shapes: 0 hidden, 1 underline, 2 block (the cursor reaches into the upper half).
  int shape = hidden ? 0 : start <= end / 2 ? 2 : 1;
  if (!hidden) {
    writer_->MoveTo(update, index / d.columns, index % d.columns);
  } else {
    // Parked in the last cell, so that a terminal that cannot hide it shows it always in
    // the same place, not wherever the last change was written.
    writer_->MoveTo(update, std::min(d.rows, LINES) - 1, std::min(d.columns, COLS) - 1);
  }
  if (shape != cursorVisibility_) {
    int visibility = cursorStyleCap_.empty() ? shape : (shape ? 1 : 0);
    std::string cap = Capability(visibility == 0 ? "civis" : visibility == 2 ? "cvvis" : "cnorm");
    if (cap.empty() && visibility == 2) cap = Capability("cnorm");
    writer_->Append(update, cap);
  }
  if (shape != 0 && shape != cursorStyle_ && !cursorStyleCap_.empty()) {
    const char* style = tiparm(cursorStyleCap_.c_str(), shape == 2 ? 1 : 3);  // blinking, as on the PC
    if (style != nullptr) update += style;
    cursorStyle_ = shape;
  }
  cursorVisibility_ = shape;
}

// The terminal's own cursor style comes back, if the program's shape was ever sent.
void CursesScreen::ResetCursorStyle() {
  if (cursorStyle_ > 0 && !cursorResetCap_.empty()) WriteRaw(cursorResetCap_);
  cursorStyle_ = -1;
}

// Instead of a cut screen: what is needed and what there is, wrapped to the width.
void CursesScreen::DrawTooSmallNotice() {
  // curses knows nothing of what Stikr's writer left on the terminal: the notice goes on a
  // cleared screen.
  std::string clear;
  CellWriter::Append(clear, Capability("clear"));
  WriteRaw(clear);
  werase(stdscr);
  std::string text = TooSmallNotice(COLS, LINES);
  std::vector<std::string> lines = WrapWords(text, COLS);
  for (int row = 0; row < LINES && row < static_cast<int>(lines.size()); ++row)
    mvwaddnstr(stdscr, row, 0, lines[static_cast<std::size_t>(row)].c_str(), COLS);
  curs_set(0);
  cursorVisibility_ = 0;
  clearok(curscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();
  if (writer_) writer_->Forget();
}

void CursesScreen::Resize(const pc::DisplaySnapshot& display) {
  if (!IsOpen()) return;
  winsize ws{};
  if (ioctl(ttyFd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    resizeterm(ws.ws_row, ws.ws_col);
  }
  tooSmall_ = COLS < kMinColumns || LINES < kMinRows;
  werase(stdscr);
  clearok(curscr, TRUE);
  if (writer_) writer_->Forget();
  cursorVisibility_ = -1;
  Draw(display, true);
}

// Ctrl+Z: the shell gets its terminal back while the program is stopped; afterwards the
// screen is drawn anew (the terminal may have changed size meanwhile).
void CursesScreen::Leave() {
  LeaveProgramModes();
  endwin();
  if (haveSavedModes_) tcsetattr(ttyFd_, TCSADRAIN, &savedModes_);
}

void CursesScreen::Return(const pc::DisplaySnapshot& display) {
  reset_prog_mode();
  EnterProgramModes();
  Resize(display);
  keypad(stdscr, FALSE);  // curses left the keypad's application mode: enter it again
  keypad(stdscr, TRUE);
}

// The bell goes out with the screen as it is when it sounds, in the same write.
void CursesScreen::Bell(const pc::DisplaySnapshot& display) {
  if (!IsOpen() || tooSmall_ || !writer_) {
    if (IsOpen()) beep();
    else WriteRaw("\a");
    return;
  }
  std::string update;
  writer_->Update(update, display.cells, std::min(display.rows, LINES), display.columns, false);
  PlaceCursor(display, update);
  Send(update, "\a");
}

}  // namespace host
