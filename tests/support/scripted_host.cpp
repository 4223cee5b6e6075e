/*
 * Stands in for the person, clock, disk and printers around the program under test. When the
 * program waits for a key, the host runs the wait callback, moves its virtual clock on and pushes
 * the next script entries into the PC's key queue. Drive and printer devices are made on first
 * use. Screen contents are copied from the displayed page and then searched by 1-based column and
 * row. ScriptedPc resets the program's state, installs a host and detaches it again when
 * destroyed; the gtest fixture works through it.
 */
#include "support/scripted_host.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "host/drive/drive.h"
#include "host/printers/printer.h"
#include "host/settings/charset.h"
#include "host/settings/codepage_setting.h"
#include "host/settings/config.h"
#include "pc/state.h"

namespace stikrtest {

namespace fs = std::filesystem;

// ---- Key codes.

namespace {

// US layout: the characters of each key, unshifted and shifted, by scan code.
struct KeyRow {
  std::uint8_t firstScan;
  const char* plain;
  const char* shifted;
};
// Scan codes run consecutively along a row, so a character's index in its string is added to
// firstScan: 'e' has index 2 in the row at 0x10, giving 0x12. Both strings of a row must keep the
// same key order.
constexpr KeyRow kRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

}  // namespace

std::uint8_t ScanCodeOf(char c) {
  switch (c) {
    case ' ': return 0x39;
    case '\r': return 0x1C;
    case '\t': return 0x0F;
    case '\b': return 0x0E;
    case 27: return 0x01;
    default: break;
  }
  for (const KeyRow& row : kRows) {
    // strchr also matches the terminating zero, so without the c != 0 test a NUL character would
    // get a bogus scan code.
    if (const char* p = std::strchr(row.plain, c); p != nullptr && c != 0)
      return static_cast<std::uint8_t>(row.firstScan + (p - row.plain));
    if (const char* p = std::strchr(row.shifted, c); p != nullptr && c != 0)
      return static_cast<std::uint8_t>(row.firstScan + (p - row.shifted));
  }
  return 0;
}

std::uint16_t Key(char c) {
  std::uint8_t scan = ScanCodeOf(c);
  if (scan == 0) throw std::invalid_argument(std::string("no US key types character ") + std::to_string(int(c)));
  return MakeKey(scan, static_cast<std::uint8_t>(c));
}

std::uint16_t Ctrl(char c) {
  char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  if (lower < 'a' || lower > 'z') throw std::invalid_argument("Ctrl takes a letter");
  // Letters map to 1 to 26 whichever case is given: Ctrl('C') is character 3 with scan code 0x2E.
  return MakeKey(ScanCodeOf(lower), static_cast<std::uint8_t>(lower - 'a' + 1));
}

std::uint16_t Alt(char c) {
  char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  // Alt with the digit row has its own codes, not the plain keys' scan codes: '1' gives 0x78, '9'
  // gives 0x80, and '0' follows at 0x81.
  if (lower >= '1' && lower <= '9') return MakeKey(static_cast<std::uint8_t>(0x78 + (lower - '1')), 0);
  if (lower == '0') return MakeKey(0x81, 0);
  if (lower < 'a' || lower > 'z') throw std::invalid_argument("Alt takes a letter or digit");
  return MakeKey(ScanCodeOf(lower), 0);
}

std::vector<std::uint16_t> Keys(std::string_view text) {
  std::vector<std::uint16_t> keys;
  for (char c : text) keys.push_back(Key(c));
  return keys;
}

// ---- Screen.

Screen Screen::Capture() {
  pc::DisplaySnapshot d = pc::Display();
  Screen s;
  s.columns = d.columns;
  s.rows = d.rows;
  s.cells.assign(d.cells, d.cells + d.columns * d.rows * 2);
  // Both values count character cells, so the difference is the cursor's offset in the shown page:
  // with 80 columns, cell 85 is column 6, row 2. A cursor before the page start is reported as 0,
  // 0.
  int cell = static_cast<int>(d.cursorLocation) - static_cast<int>(d.startAddress);
  s.cursorColumn = cell >= 0 ? cell % d.columns + 1 : 0;
  s.cursorRow = cell >= 0 ? cell / d.columns + 1 : 0;
  s.cursorStart = d.cursorStart;
  s.cursorEnd = d.cursorEnd;
  s.cursorHidden = (d.cursorStart & 0x20) != 0;
  return s;
}

std::uint8_t Screen::Char(int column, int row) const {
  // Two bytes per cell, character first: column 1 of row 2 on an 80-column screen is byte 160.
  // Only the end of the whole buffer is checked by at(), so a column past the right edge reads
  // from the next row.
  return cells.at(static_cast<std::size_t>(((row - 1) * columns + column - 1) * 2));
}

std::uint8_t Screen::Attr(int column, int row) const {
  return cells.at(static_cast<std::size_t>(((row - 1) * columns + column - 1) * 2 + 1));
}

std::string Screen::Row(int row) const { return Text(1, row, columns); }

std::string Screen::Text(int column, int row, int length) const {
  std::string s;
  // Stops at the right edge, so a length that is too long gives a shorter string instead of
  // wrapping into the next row.
  for (int c = column; c < column + length && c <= columns; ++c) s += static_cast<char>(Char(c, row));
  return s;
}

std::string Screen::Trimmed(int row) const {
  std::string s = Row(row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool Screen::Contains(std::string_view text) const {
  for (int r = 1; r <= rows; ++r) {
    if (Row(r).find(text) != std::string::npos) return true;
  }
  return false;
}

std::string Screen::Dump() const {
  std::string s;
  for (int r = 1; r <= rows; ++r) {
    if (r < 10) s += ' ';
    s += std::to_string(r);
    s += '|';
    s += Trimmed(r);
    s += '\n';
  }
  return s;
}

std::vector<Screen::Run> Screen::AttrRuns(int row, std::uint8_t attribute) const {
  std::vector<Run> runs;
  for (int c = 1; c <= columns; ++c) {
    if (Attr(c, row) != attribute) continue;
    // The last run grows only if it ends right before c: a run at column 5 with text "ab" takes in
    // column 7, while a match at column 8 starts a new run.
    if (!runs.empty() && runs.back().column + static_cast<int>(runs.back().text.size()) == c) {
      runs.back().text += static_cast<char>(Char(c, row));
    } else {
      runs.push_back(Run{c, std::string(1, static_cast<char>(Char(c, row)))});
    }
  }
  return runs;
}

std::vector<Screen::Run> Screen::ReverseRuns(int row, std::uint8_t normal) const {
  // Swaps the three-bit foreground and background colours; the intensity and blink bits are
  // dropped from the result.
  auto reverse = static_cast<std::uint8_t>(((normal & 7) << 4) | ((normal >> 4) & 7));
  return AttrRuns(row, reverse);
}

std::vector<std::string> Screen::Highlighted(int row, std::uint8_t normal) const {
  std::vector<std::string> texts;
  for (const Run& run : ReverseRuns(row, normal)) texts.push_back(run.text);
  return texts;
}

// ---- ScriptedHost.

ScriptedHost::ScriptedHost(std::string driveRoot, std::string cwd, std::string printerDir)
    : root_(std::move(driveRoot)), cwd_(std::move(cwd)), printerDir_(std::move(printerDir)) {
  // Ports are numbered from 1 and the arrays from 0, hence the port - 1 here and in the other port
  // methods.
  for (int port = 1; port <= 3; ++port)
    targets_[port - 1] = (fs::path(printerDir_) / ("lpt" + std::to_string(port) + ".prn")).string();
}

ScriptedHost::~ScriptedHost() { ClosePrinters(); }

void ScriptedHost::ClosePrinters() {
  for (auto& printer : printers_) {
    if (printer) printer->Close();
  }
}

void ScriptedHost::Script(std::initializer_list<ScriptKey> keys) {
  script_.insert(script_.end(), keys.begin(), keys.end());
}

void ScriptedHost::Script(const std::vector<std::uint16_t>& keys) {
  for (std::uint16_t k : keys) script_.emplace_back(k);
}

void ScriptedHost::SetPrinterTarget(int port, std::string target) {
  targets_[port - 1] = std::move(target);
  // Dropping the device makes the next Printer(port) call build one for the new target.
  printers_[port - 1].reset();
}

std::string ScriptedHost::PrinterTarget(int port) const { return targets_[port - 1]; }

void ScriptedHost::Present() { ++presents; }

void ScriptedHost::DeliverAtWait() {
  ++keyWaits;
  emptyPolls_ = 0;
  // Runs before the empty-script check, so the wait that ends the run is still counted and its
  // screen can be captured.
  if (onKeyWait_) onKeyWait_();
  if (script_.empty()) throw ScriptExhausted{};
  nowMs += keyWaitMs;
  pc::PushKey(script_.front().key);
  script_.pop_front();
  // With a script of a, Ahead(b), c, this wait queues a and b and leaves c for the next one.
  while (!script_.empty() && script_.front().ahead) {
    pc::PushKey(script_.front().key);
    script_.pop_front();
  }
}

void ScriptedHost::WaitForKey() { DeliverAtWait(); }

// A poll right after the idle call is the polling wait of a key reader; any other poll
// (a check for a key while working) gets only what is already queued. Ten million polls in
// a row on an empty queue also count as a wait, so a loop that polls without the idle call
// cannot spin for ever.
void ScriptedHost::PollKeys() {
  constexpr std::uint64_t kSpinningPolls = 10'000'000;
  bool idle = idleBeforePoll_;
  // Cleared on every poll, even when keys are queued, so one idle call marks only the poll that
  // directly follows it.
  idleBeforePoll_ = false;
  if (pc::PendingKeys() != 0) {
    emptyPolls_ = 0;
    return;
  }
  if (idle || ++emptyPolls_ >= kSpinningPolls) DeliverAtWait();
}

void ScriptedHost::Idle() {
  idleBeforePoll_ = true;
  // Moves virtual time on, so a loop that idles until a deadline on this clock still gets there.
  nowMs += 1;
}

void ScriptedHost::Bell() { ++bells; }

void ScriptedHost::SleepMs(unsigned ms) {
  nowMs += ms;
  // Opened printers are told the new virtual time, as no real time passes for them.
  for (auto& printer : printers_) {
    if (printer) printer->Tick(nowMs);
  }
}

pc::DosDrive& ScriptedHost::Drive() {
  // The root and current directory are used once, at the first access; later calls return the same
  // drive.
  if (!drive_) drive_ = host::MakeLinuxDrive(root_, cwd_);
  return *drive_;
}

pc::PrinterDevice& ScriptedHost::Printer(int port) {
  auto& printer = printers_[port - 1];
  if (!printer) printer = host::MakePrinterPort(port, targets_[port - 1]);
  return *printer;
}

// ---- Fixtures.

void ThrowHaltSignal(int exitCode) { throw pc::HaltSignal{exitCode}; }

void TakeCodePageOfEnvironment() {
  std::string error;
  host::TakeCodePageSettings(error);
}

pc::TextCharset CharsetOfEnvironment() {
  pc::TextCharset charset = pc::TextCharset::Auto;
  std::string error;
  // On failure the result is Auto, whatever the call may have left in charset.
  return host::ReadCharsetSetting(charset, error) ? charset : pc::TextCharset::Auto;
}

ScriptedPc::ScriptedPc() {
  // No host is installed while the state is reset; the new one goes in only after its drive
  // directory exists.
  pc::SetHost(nullptr);
  pc::ResetProgramState();
  const char* argv[] = {"C:\\STIKR.EXE"};
  pc::SetCommandLine(1, argv);
  fs::create_directories(DriveRoot());
  // Printer files go to the temporary directory itself, one level above C:, so the program does
  // not see them on its drive.
  host_ = std::make_unique<ScriptedHost>(DriveRoot(), DriveRoot(), temp_.Path());
  pc::SetHost(host_.get());
  pc::SetHaltHook(ThrowHaltSignal);
}

ScriptedPc::~ScriptedPc() {
  // The global host pointer must be cleared before host_ is destroyed. Members go in reverse
  // order, so the host closes its printers while temp_ still exists.
  pc::SetHost(nullptr);
  pc::SetHaltHook(nullptr);
  pc::ResetExitProcs();
}

std::unique_ptr<ScriptedPc> SetUpPc() { return std::make_unique<ScriptedPc>(); }

void PcTest::File(std::string_view relative, std::string_view bytes) const {
  Temp().Write("c/" + std::string(relative), bytes);
}

// Only a halt is caught; ScriptExhausted and other exceptions pass through to the test.
int PcTest::HaltCode(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const pc::HaltSignal& halt) {
    return halt.exitCode;
  }
  return -1;
}

std::string PcTest::Printed(int port) const {
  // A port that has no target file yet reads as an empty string.
  std::ifstream in(pc_->Host().PrinterTarget(port), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace stikrtest
