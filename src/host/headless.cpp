/*
 * Stands in for screen, keyboard and signals when the program runs from the command line alone.
 * The signal handler only notes what arrived: callers ask StopSignal, while a blocked printer
 * write calls WhilePrinterBlocked, which halts at the second signal. The drive and the printer
 * ports are made at first use. Restore works once, called directly or by the destructor, closing
 * the printers before it writes the screen's text to standard error.
 */
#include "host/headless.h"

#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "host/drive/drive.h"
#include "host/os/clock.h"
#include "host/os/write_all.h"
#include "host/printers/port_targets.h"
#include "host/printers/printer.h"
#include "host/terminal/looks.h"
#include "pc/exitcodes.h"
#include "pc/machine.h"
#include "pc/runtime.h"

namespace host {

namespace {


// A handler may write this type without a torn read, and volatile makes each check load it afresh.
// SIGTERM followed by SIGINT leaves 15 here and a count of 2.
volatile std::sig_atomic_t stopSignal = 0;
volatile std::sig_atomic_t stopSignals = 0;

extern "C" void OnStopSignal(int signo) {
  if (stopSignal == 0) stopSignal = signo;
  stopSignals = stopSignals + 1;
}

bool Utf8Locale() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

void WriteToStderr(const std::string& text) { WriteAll(STDERR_FILENO, text); }

// A row of the shown page without its trailing blanks.
std::string RowText(const pc::DisplaySnapshot& d, int row, bool utf8) {
  // A cell takes two bytes, the character first, so row 3 of an 80-column page starts at byte 480.
  const std::uint8_t* cells = d.cells + static_cast<std::ptrdiff_t>(row) * d.columns * 2;
  // Ends at -1 for a blank row, which gives the empty string that ScreenText tests for.
  int last = d.columns - 1;
  while (last >= 0 && (cells[last * 2] == ' ' || cells[last * 2] == 0)) --last;
  std::string text;
  for (int c = 0; c <= last; ++c) text += GlyphText(cells[c * 2], utf8);
  return text;
}

// Every line of the text with "stikr: " in front, as every message on stderr has it; the empty
// lines between a report's parts are left out.
std::string Prefixed(const std::string& text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    // Without a further newline find gives npos; min turns it into the text's end, and the last
    // piece is still taken. "a\n\nb" becomes "stikr: a\nstikr: b\n".
    std::size_t end = std::min(text.find('\n', at), text.size());
    if (end > at) out += "stikr: " + text.substr(at, end - at) + "\n";
    at = end + 1;
  }
  return out;
}

}  // namespace

HeadlessHost::~HeadlessHost() {
  if (!restored_) Restore();
}

void HeadlessHost::ObserveStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART resumes an interrupted write, so the first signal does not break off a copy with
  // EINTR.
  action.sa_flags = SA_RESTART;
  for (int signo : {SIGINT, SIGTERM, SIGHUP}) sigaction(signo, &action, nullptr);
  // A reader that goes away makes the write fail instead of ending the program unreported.
  std::signal(SIGPIPE, SIG_IGN);
}

int HeadlessHost::StopSignal() const { return stopSignal; }

std::unique_ptr<pc::DosDrive> HeadlessHost::TakeDrive() {
  // Makes the drive if nothing has used it yet. The move leaves drive_ null, so a later Drive()
  // would make a new one.
  Drive();
  return std::move(drive_);
}

std::string HeadlessHost::ScreenText() const {
  pc::DisplaySnapshot d = pc::Display();
  bool utf8 = Utf8Locale();
  std::string text;
  int pendingEmpty = 0;
  bool started = false;
  for (int r = 0; r < d.rows; ++r) {
    std::string row = RowText(d, r, utf8);
    if (row.empty()) {
      // Blank rows are only counted, and written once a row with text follows; leading and
      // trailing ones vanish. Rows "", "A", "", "B", "" give "A\n\nB\n".
      pendingEmpty += started ? 1 : 0;
      continue;
    }
    text.append(static_cast<std::size_t>(pendingEmpty), '\n');
    pendingEmpty = 0;
    started = true;
    text += row + "\n";
  }
  return text;
}

void HeadlessHost::WaitForKey() {
  WriteToStderr("stikr: a key was wanted, but there is no keyboard here\n");
  pc::Halt(pc::exitcode::kRefused);
}

void HeadlessHost::SleepMs(unsigned ms) { SleepMilliseconds(ms); }

std::uint64_t HeadlessHost::MonotonicMs() { return MonotonicMilliseconds(); }

pc::DateTime HeadlessHost::LocalNow() { return LocalDateTime(); }

pc::DosDrive& HeadlessHost::Drive() {
  if (!drive_) drive_ = MakeCurrentDrive();
  return *drive_;
}

pc::PrinterDevice& HeadlessHost::Printer(int port) {
  // Port 0 becomes 1 and port 9 becomes 3, which keeps the index within 0 to 2 and leaves slot 3
  // to Output.
  port = std::clamp(port, 1, 3);
  auto& printer = printers_[static_cast<std::size_t>(port - 1)];
  if (!printer) printer = MakePrinterPort(port, PrinterTargetFor(port), [this] { return WhilePrinterBlocked(); });
  return *printer;
}

pc::PrinterDevice& HeadlessHost::Output(std::string target) {
  auto& output = printers_[3];
  // The new output is made before the assignment destroys the previous one; references returned
  // earlier end there.
  output = MakePrinterPort(0, std::move(target), [this] { return WhilePrinterBlocked(); }, FileWrite::Anew);
  return *output;
}

// The first signal lets the copy in progress finish; a second one means now, even when the
// printer takes nothing more.
bool HeadlessHost::WhilePrinterBlocked() {
  if (stopSignals < 2) return false;
  WriteToStderr("stikr: stopped at once; the printer may hold part of a copy\n");
  pc::Halt(pc::exitcode::kSignalBase + stopSignal);
}

void HeadlessHost::Restore() {
  if (restored_) return;
  // Set first, so a call that comes back here while a printer closes returns at once.
  restored_ = true;
  for (auto& printer : printers_) {
    if (printer) printer->Close();
  }
  WriteToStderr(Prefixed(ScreenText()));
}

}  // namespace host
