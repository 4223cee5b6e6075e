#include "host/terminal.h"

#define NCURSES_NOMACROS
#include <ncursesw/curses.h>

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>

#include "host/clock.h"
#include "host/cp437.h"
#include "host/drive.h"
#include "host/printer.h"
#include "host/signals.h"
#include "pc/runtime.h"

namespace host {

namespace {

constexpr int kLoneEscMs = 25;          // a lone Esc is delivered this soon
constexpr int kSequenceGapMs = 100;     // more patience once a sequence has begun
constexpr int kPresentEveryMs = 30;     // while the program works and only peeks at keys
constexpr int kPrinterTickMs = 500;
constexpr char kMetaSendsEscapeOn[] = "\x1b[?1036h";
constexpr char kMetaSendsEscapeOff[] = "\x1b[?1036l";

std::string Utf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// Line drawing of a terminal that is not spoken to in UTF-8: the terminal's own line-drawing
// set where its description has the character, else the ASCII stand-in (curses' own
// fallbacks are no better than ours, and some, such as "f" for the pound sign, are worse).
chtype AlternateCharacter(std::uint8_t byte) {
  chtype acs = 0;
  switch (byte) {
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
  return static_cast<unsigned char>(Cp437AsciiStandIn(byte));
}

std::string Sgr(const CellStyle& s) {
  std::string out = "\x1b[0";
  if (s.bold) out += ";1";
  if (s.underline) out += ";4";
  if (s.blink) out += ";5";
  if (s.reverse) out += ";7";
  if (s.foreground >= 0) {
    out += s.foreground < 8 ? ";3" + std::to_string(s.foreground)
                            : ";9" + std::to_string(s.foreground - 8);
  }
  if (s.background >= 0) out += ";4" + std::to_string(s.background);
  return out + "m";
}

bool IsBlankCharacter(std::uint8_t c) { return c == 0x00 || c == 0x20 || c == 0xFF; }

// A cell that looks like nothing on the terminal's own screen.
bool IsPlainBlank(std::uint8_t character, const CellStyle& s) {
  bool blankGlyph = IsBlankCharacter(character) || s.invisible;
  return blankGlyph && !s.reverse && !s.underline && s.background <= 0;
}

std::uint8_t CellCharacter(const pc::DisplaySnapshot& d, int row, int column) {
  return d.cells[(row * d.columns + column) * 2];
}
std::uint8_t CellAttribute(const pc::DisplaySnapshot& d, int row, int column) {
  return d.cells[(row * d.columns + column) * 2 + 1];
}

int LastVisibleColumn(const pc::DisplaySnapshot& d, int row, int colours) {
  for (int c = d.columns - 1; c >= 0; --c) {
    CellStyle s = StyleFor(CellAttribute(d, row, c), d.monochrome, colours);
    if (!IsPlainBlank(CellCharacter(d, row, c), s)) return c;
  }
  return -1;
}

std::string Capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

std::uint64_t NowMs() { return MonotonicMilliseconds(); }

// The no-colour convention: NO_COLOR set to anything but the empty string asks for a
// terminal without colours, whatever the terminal could do.
bool WantsColours() {
  const char* noColour = std::getenv("NO_COLOR");
  return noColour == nullptr || *noColour == '\0';
}

// How keys arrive from this terminal: its Backspace and Shift+Tab, and outside UTF-8 the
// characters of the locale's 8-bit character set.
DecoderOptions DecoderOptionsFor(const std::string& backspace, const std::string& backTab,
                                 bool utf8) {
  DecoderOptions options = OptionsForKeys(backspace, backTab);
  options.utf8 = utf8;
  if (!utf8) {
    for (int b = 0x80; b < 0x100; ++b) {
      wint_t wide = btowc(b);
      options.upperHalf[static_cast<std::size_t>(b - 0x80)] =
          wide == WEOF ? 0 : static_cast<char32_t>(wide);
    }
  }
  return options;
}

}  // namespace

// ---- Looks.

int AnsiColour(int pcColour) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[pcColour & 7];
}

CellStyle StyleFor(std::uint8_t attribute, bool monochrome, int colours) {
  CellStyle s;
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  s.blink = (attribute & 0x80) != 0;
  if (monochrome) {
    int f = foreground & 7;
    if (f == 0 && background == 7) {
      s.reverse = true;
    } else if (f == 0) {
      s.invisible = true;
    } else {
      s.underline = f == 1;
      s.bold = (foreground & 8) != 0;
    }
    return s;
  }
  if (colours == 0) {  // a colour page on a terminal without colours
    s.reverse = background != 0;
    s.bold = (foreground & 8) != 0;
    return s;
  }
  s.background = AnsiColour(background);
  s.foreground = AnsiColour(foreground);
  if (foreground & 8) {
    if (colours >= 16) s.foreground += 8;
    else s.bold = true;
  }
  return s;
}

std::string GlyphText(std::uint8_t byte, bool utf8) {
  if (utf8) return Utf8(Cp437Glyph(byte));
  return std::string(1, Cp437AsciiStandIn(byte));
}

int RowsToKeep(const pc::DisplaySnapshot& d, int colours) {
  int keep = 0;
  for (int r = 0; r < d.rows; ++r) {
    if (LastVisibleColumn(d, r, colours) >= 0) keep = r + 1;
  }
  int cursor = static_cast<int>(d.cursorLocation) - static_cast<int>(d.startAddress);
  if (cursor >= 0 && cursor < d.rows * d.columns) keep = std::max(keep, cursor / d.columns);
  return keep;
}

std::string ScreenAsText(const pc::DisplaySnapshot& d, int colours, bool utf8) {
  std::string out;
  int rows = RowsToKeep(d, colours);
  for (int r = 0; r < rows; ++r) {
    int last = LastVisibleColumn(d, r, colours);
    CellStyle current;
    bool styled = false;
    for (int c = 0; c <= last; ++c) {
      CellStyle s = StyleFor(CellAttribute(d, r, c), d.monochrome, colours);
      if (!styled || !(s == current)) {
        out += Sgr(s);
        current = s;
        styled = true;
      }
      out += s.invisible ? std::string(" ") : GlyphText(CellCharacter(d, r, c), utf8);
    }
    if (styled) out += "\x1b[0m";
    out += "\r\n";
  }
  return out;
}

std::string TooSmallNotice(int columns, int rows) {
  return "Stikr needs a terminal of at least " + std::to_string(kMinColumns) + " x " +
         std::to_string(kMinRows) + ". This one is " + std::to_string(columns) + " x " +
         std::to_string(rows) + ".";
}

std::vector<std::string> WrapWords(const std::string& text, int width) {
  std::vector<std::string> lines;
  auto limit = static_cast<std::size_t>(std::max(width, 1));
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at == text.size()) break;
    std::size_t end = std::min(at + limit, text.size());
    if (end < text.size() && text[end] != ' ') {
      std::size_t blank = text.rfind(' ', end);
      if (blank != std::string::npos && blank > at) end = blank;  // else: a word cut hard
    }
    std::size_t last = end;
    while (last > at && text[last - 1] == ' ') --last;
    lines.push_back(text.substr(at, last - at));
    at = end;
  }
  return lines;
}

// ---- Starting and ending.

std::unique_ptr<TerminalHost> TerminalHost::Open(std::string& error) {
  std::unique_ptr<TerminalHost> host(new TerminalHost());
  if (!host->Start(error)) return nullptr;
  return host;
}

TerminalHost::~TerminalHost() {
  if (!restored_) Restore();
  if (tty_) std::fclose(tty_);
}

bool TerminalHost::Start(std::string& error) {
  if (!InstallSignalHandlers()) {
    error = std::string("cannot set up signal handling: ") + std::strerror(errno);
    return false;
  }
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
  screen_ = newterm(term, tty_, tty_);
  if (screen_ == nullptr) {
    error = std::string("cannot drive the terminal type \"") + term + "\"";
    return false;
  }
  set_term(screen_);
  if (Capability("cup").empty()) {
    error = std::string("the terminal type \"") + term + "\" cannot place the cursor";
  } else if (COLS < kMinColumns || LINES < kMinRows) {
    error = "the terminal is " + std::to_string(COLS) + " x " + std::to_string(LINES) +
            "; Stikr needs at least 80 columns and 25 rows";
  }
  if (!error.empty()) {
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    Restore();  // the modes as they were, and no typed-ahead keys left for the shell
    return false;
  }
  SetTerminalModes();
  return true;
}

void TerminalHost::SetTerminalModes() {
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  if (WantsColours() && has_colors() && start_color() == OK)
    colours_ = COLORS >= 16 ? 16 : COLORS >= 8 ? 8 : 0;
  cursorStyleCap_ = Capability("Ss");
  cursorResetCap_ = Capability("Se");
  cursorAddressCap_ = Capability("cup");
  clearToEndCap_ = Capability("ed");
  alternateScreen_ = !Capability("smcup").empty();
  decoderOptions_ = DecoderOptionsFor(Capability("kbs"), Capability("kcbt"), utf8_);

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
    modes.c_cc[VQUIT] = _POSIX_VDISABLE;
    modes.c_cc[VINTR] = _POSIX_VDISABLE;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    tcsetattr(ttyFd_, TCSANOW, &modes);
  }
  def_prog_mode();
  WriteRaw(kMetaSendsEscapeOn);
  lastPresentMs_ = lastTickMs_ = NowMs();
}

void TerminalHost::Restore() {
  if (restored_) return;
  for (auto& printer : printers_) {
    if (printer) printer->Close();
  }
  if (screen_ != nullptr) {
    Draw(false);
    restored_ = true;
    pc::DisplaySnapshot last = pc::Display();
    ResetCursorStyle();
    WriteRaw(kMetaSendsEscapeOff);
    endwin();
    LeaveLastScreen(last);
    delscreen(screen_);
    screen_ = nullptr;
  }
  restored_ = true;
  if (haveSavedModes_) tcsetattr(ttyFd_, TCSADRAIN, &savedModes_);
  // Keys typed while the program ended were meant for it: they must not run in the shell.
  if (ttyFd_ >= 0) tcflush(ttyFd_, TCIFLUSH);
}

// As on DOS, the program's last screen stays in view and the shell's prompt follows it.
// Without an alternate screen the last screen is still there, but curses cleared its bottom
// row when it left: it is written again over itself, from the top.
void TerminalHost::LeaveLastScreen(const pc::DisplaySnapshot& display) {
  if (!alternateScreen_) {
    const char* home = cursorAddressCap_.empty() ? nullptr : tiparm(cursorAddressCap_.c_str(), 0, 0);
    if (home == nullptr) return;
    WriteRaw(home);
  }
  WriteRaw(ScreenAsText(display, colours_, utf8_));
  if (!alternateScreen_ && !clearToEndCap_.empty()) WriteRaw(clearToEndCap_);
}

pc::VideoConfig TerminalHost::VideoConfiguration() const {
  pc::VideoConfig config;
  if (colours_ == 0) {
    config.adapter = pc::Adapter::MDA;
    config.mode = 7;
    config.cursorType = 0x0B0C;
  }
  return config;
}

void TerminalHost::WriteRaw(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(ttyFd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone; nothing more to show
    done += static_cast<std::size_t>(n);
  }
}

// ---- Output.

void TerminalHost::Present() {
  if (restored_) return;
  Draw(false);
}

void TerminalHost::Draw(bool force) {
  if (screen_ == nullptr || restored_) return;
  lastPresentMs_ = NowMs();
  if (tooSmall_) {
    DrawTooSmallNotice();
    return;
  }
  pc::DisplaySnapshot d = pc::Display();
  if (d.rows != shownRows_ || d.columns != shownColumns_ || d.monochrome != monochrome_ ||
      shown_.empty()) {
    shown_.assign(static_cast<std::size_t>(d.rows * d.columns), 0);
    shownRows_ = d.rows;
    shownColumns_ = d.columns;
    monochrome_ = d.monochrome;
    force = true;
  }
  int rows = std::min(d.rows, LINES);
  int columns = std::min(d.columns, COLS);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      std::size_t i = static_cast<std::size_t>(r * d.columns + c);
      auto cell = static_cast<std::uint16_t>(d.cells[i * 2] | d.cells[i * 2 + 1] << 8);
      if (!force && shown_[i] == cell) continue;
      DrawCell(r, c, d.cells[i * 2], d.cells[i * 2 + 1]);
      shown_[i] = cell;
    }
  }
  PlaceCursor(d);
}

void TerminalHost::DrawCell(int row, int column, std::uint8_t character, std::uint8_t attribute) {
  CellStyle s = StyleFor(attribute, monochrome_, colours_);
  attr_t attrs = A_NORMAL;
  if (s.bold) attrs |= A_BOLD;
  if (s.blink) attrs |= A_BLINK;
  if (s.reverse) attrs |= A_REVERSE;
  if (s.underline) attrs |= A_UNDERLINE;
  int pair = colours_ > 0 && s.foreground >= 0 ? ColourPair(s) : 0;
  if (!utf8_) {
    chtype ch = s.invisible ? ' ' : AlternateCharacter(character);
    mvwaddch(stdscr, row, column, ch | attrs | static_cast<chtype>(COLOR_PAIR(pair)));
    return;
  }
  wchar_t text[2] = {s.invisible ? L' ' : static_cast<wchar_t>(Cp437Glyph(character)), L'\0'};
  cchar_t cell{};
  setcchar(&cell, text, attrs, static_cast<short>(pair), nullptr);
  // The bottom right cell reports an error because the cursor cannot move on; it is drawn.
  mvwadd_wch(stdscr, row, column, &cell);
}

int TerminalHost::ColourPair(const CellStyle& s) {
  short& pair = pairs_[static_cast<std::size_t>(s.foreground)][static_cast<std::size_t>(s.background)];
  if (pair == 0 && nextPair_ < COLOR_PAIRS && nextPair_ < 256) {
    if (init_pair(nextPair_, static_cast<short>(s.foreground), static_cast<short>(s.background)) == OK)
      pair = nextPair_++;
  }
  return pair;
}

void TerminalHost::PlaceCursor(const pc::DisplaySnapshot& d) {
  int index = static_cast<int>(d.cursorLocation) - static_cast<int>(d.startAddress);
  int start = d.cursorStart & 0x1F;
  int end = d.cursorEnd & 0x1F;
  bool hidden = (d.cursorStart & 0x20) != 0 || start > end || index < 0 ||
                index >= d.rows * d.columns || index / d.columns >= LINES ||
                index % d.columns >= COLS;
  // Shapes: 0 hidden, 1 underline, 2 block (the cursor reaches into the upper half).
  int shape = hidden ? 0 : start <= end / 2 ? 2 : 1;
  if (!hidden) {
    wmove(stdscr, index / d.columns, index % d.columns);
  } else {
    // Parked in the last cell, so that a terminal that cannot hide it shows it always in
    // the same place, not wherever the last change was written.
    wmove(stdscr, std::min(d.rows, LINES) - 1, std::min(d.columns, COLS) - 1);
  }
  if (shape != cursorVisibility_) {
    int visibility = cursorStyleCap_.empty() ? shape : (shape ? 1 : 0);
    if (curs_set(visibility) == ERR && visibility == 2) curs_set(1);
  }
  wnoutrefresh(stdscr);
  doupdate();
  if (shape != 0 && shape != cursorStyle_ && !cursorStyleCap_.empty()) {
    const char* style = tiparm(cursorStyleCap_.c_str(), shape == 2 ? 1 : 3);  // blinking, as on the PC
    if (style != nullptr) WriteRaw(style);
    cursorStyle_ = shape;
  }
  cursorVisibility_ = shape;
}

// The terminal's own cursor style comes back, if the program's shape was ever sent.
void TerminalHost::ResetCursorStyle() {
  if (cursorStyle_ > 0 && !cursorResetCap_.empty()) WriteRaw(cursorResetCap_);
  cursorStyle_ = -1;
}

// Instead of a cut screen: what is needed and what there is, wrapped to the width.
void TerminalHost::DrawTooSmallNotice() {
  werase(stdscr);
  std::string text = TooSmallNotice(COLS, LINES);
  std::vector<std::string> lines = WrapWords(text, COLS);
  for (int row = 0; row < LINES && row < static_cast<int>(lines.size()); ++row)
    mvwaddnstr(stdscr, row, 0, lines[static_cast<std::size_t>(row)].c_str(), COLS);
  curs_set(0);
  cursorVisibility_ = 0;
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalHost::Resize() {
  winsize ws{};
  if (ioctl(ttyFd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    resizeterm(ws.ws_row, ws.ws_col);
  }
  tooSmall_ = COLS < kMinColumns || LINES < kMinRows;
  werase(stdscr);
  clearok(curscr, TRUE);
  shown_.clear();
  cursorVisibility_ = -1;
  Draw(true);
}

// Ctrl+Z: the shell gets its terminal back while the program is stopped; afterwards the
// screen is drawn anew (the terminal may have changed size meanwhile).
void TerminalHost::Suspend() {
  ResetCursorStyle();
  WriteRaw(kMetaSendsEscapeOff);
  endwin();
  if (haveSavedModes_) tcsetattr(ttyFd_, TCSADRAIN, &savedModes_);
  SuspendProcess();
  reset_prog_mode();
  WriteRaw(kMetaSendsEscapeOn);
  Resize();
  keypad(stdscr, FALSE);  // curses left the keypad's application mode: enter it again
  keypad(stdscr, TRUE);
}

void TerminalHost::Bell() {
  if (screen_ != nullptr && !restored_) {
    beep();
  } else {
    WriteRaw("\a");
  }
}

// ---- Input.

void TerminalHost::ReadInput(int timeoutMs) {
  pollfd fds[2] = {{ttyFd_, POLLIN, 0}, {SignalWakeDescriptor(), POLLIN, 0}};
  int ready = poll(fds, 2, timeoutMs);
  if (ready <= 0) return;
  if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) return;
  char buffer[512];
  ssize_t n = read(ttyFd_, buffer, sizeof buffer);
  if (n > 0) {
    pending_.append(buffer, static_cast<std::size_t>(n));
    lastByteMs_ = NowMs();
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    hangup_ = true;  // the terminal went away
  }
}

// How long to wait for the rest of what is pending before taking it as it stands.
std::uint64_t TerminalHost::SequenceGapMs() const {
  return static_cast<std::uint64_t>(pending_.size() == 1 ? kLoneEscMs : kSequenceGapMs);
}

void TerminalHost::DecodePending() {
  if (pending_.empty()) return;
  bool timedOut = NowMs() - lastByteMs_ >= SequenceGapMs();
  std::size_t consumed = 0;
  std::vector<std::uint16_t> keys = DecodeKeys(pending_, timedOut, consumed, decoderOptions_);
  pending_.erase(0, consumed);
  for (std::uint16_t key : keys) {
    pc::PushKey(key);
    ++pushed_;
  }
}

// How long to wait for input: no longer than until an incomplete sequence times out.
int TerminalHost::InputTimeoutMs(int idleMs) {
  if (pending_.empty()) return idleMs;
  std::uint64_t deadline = lastByteMs_ + SequenceGapMs();
  std::uint64_t now = NowMs();
  int left = deadline > now ? static_cast<int>(deadline - now) : 0;
  return std::min(idleMs, left);
}

void TerminalHost::HandleSignals() {
  PendingSignals signals = TakePendingSignals();
  if (signals.suspend && screen_ != nullptr && !restored_) Suspend();
  if (signals.resized && screen_ != nullptr && !restored_) Resize();
  for (int i = 0; i < signals.interrupts; ++i) {
    pc::CtrlBreak();
    ++pushed_;
  }
  int end = signals.terminateSignal != 0 ? signals.terminateSignal : hangup_ ? SIGHUP : 0;
  if (end != 0) pc::Halt(128 + end);
}

void TerminalHost::WaitForKey() {
  Present();
  pushed_ = 0;
  for (;;) {
    HandleSignals();
    DecodePending();
    if (pushed_ > 0) return;
    ReadInput(InputTimeoutMs(kPrinterTickMs));
    TickPrinters();
  }
}

void TerminalHost::PollKeys() {
  if (NowMs() - lastPresentMs_ >= static_cast<std::uint64_t>(kPresentEveryMs)) Present();
  HandleSignals();
  ReadInput(0);
  DecodePending();
  TickPrinters();
}

void TerminalHost::Idle() {
  Present();
  HandleSignals();
  DecodePending();
  if (pc::PendingKeys() == 0) ReadInput(InputTimeoutMs(20));
  DecodePending();
  TickPrinters();
}

// ---- Time, drive and printers.

void TerminalHost::SleepMs(unsigned ms) {
  timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

std::uint64_t TerminalHost::MonotonicMs() { return MonotonicMilliseconds(); }

pc::DateTime TerminalHost::LocalNow() { return LocalDateTime(); }

pc::DosDrive& TerminalHost::Drive() {
  if (!drive_) {
    char buffer[4096];
    const char* cwd = getcwd(buffer, sizeof buffer);
    drive_ = MakeLinuxDrive("/", cwd != nullptr ? cwd : "/");
  }
  return *drive_;
}

pc::PrinterDevice& TerminalHost::Printer(int port) {
  port = std::clamp(port, 1, 3);
  auto& printer = printers_[static_cast<std::size_t>(port - 1)];
  if (!printer) printer = MakePrinterPort(port, PrinterTargetFor(port), [this] { WhilePrinterBlocked(); });
  return *printer;
}

// A write waits on a slow target: show the screen (the print status) and take in the keys
// typed meanwhile, so the Ctrl-C check sees them at the next write.
// A Ctrl-C typed meanwhile is DOS's Ctrl-C check come early: a target that takes nothing
// would otherwise hold it back for good.
void TerminalHost::WhilePrinterBlocked() {
  Present();
  HandleSignals();
  ReadInput(0);
  DecodePending();
  pc::CheckQueuedCtrlC();
}

void TerminalHost::TickPrinters() {
  std::uint64_t now = NowMs();
  if (now - lastTickMs_ < static_cast<std::uint64_t>(kPrinterTickMs)) return;
  lastTickMs_ = now;
  for (auto& printer : printers_) {
    if (printer) printer->Tick(now);
  }
}

}  // namespace host
