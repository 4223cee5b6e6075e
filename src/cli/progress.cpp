/*
 * Draws one status line on standard error and redraws it in place while a run goes on. Start notes
 * the time, Update weighs the clock against it and against the last drawing before it writes, and
 * Clear wipes the line only if an Update drew it. Start must come before the first Update, as the
 * elapsed time is counted from it.
 */
#include "cli/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/os/clock.h"
#include "host/os/write_all.h"

namespace cli {

namespace {

constexpr std::uint64_t kShowAfterMs = 1000;
constexpr std::uint64_t kRedrawEveryMs = 100;
constexpr int kDefaultWidth = 80;
constexpr int kBarCells = 20;

int TerminalWidth() {
  winsize ws{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return kDefaultWidth;
}

void WriteErr(const std::string& text) { host::WriteAll(STDERR_FILENO, text); }

std::string Elapsed(std::uint64_t ms) {
  std::uint64_t seconds = ms / 1000;
  std::string text = std::to_string(seconds / 60) + ":";
  std::uint64_t s = seconds % 60;
  if (s < 10) text += '0';
  return text + std::to_string(s);
}

}  // namespace

std::string ProgressLine(const ProgressFigures& f, std::uint64_t elapsedMs, int width) {
  // Multiplied before dividing, so 3 copies of 8 give 3 * 20 / 8 = 7 filled cells and 13 empty
  // ones. Copies done must not pass copies chosen, or the unsigned subtraction below would wrap.
  std::uint64_t filled = f.copiesChosen == 0 ? 0 : f.copiesDone * kBarCells / f.copiesChosen;
  std::string bar = "[" + std::string(filled, '#') + std::string(kBarCells - filled, '-') + "] ";
  std::string line = bar + std::to_string(f.labelsDone) + "/" + std::to_string(f.labelsChosen) + " labels, " +
                     std::to_string(f.copiesDone) + "/" + std::to_string(f.copiesChosen) + " copies, " +
                     Elapsed(elapsedMs);
  // The last column stays free, so the line never wraps.
  std::size_t room = static_cast<std::size_t>(std::max(width - 1, 1));
  if (line.size() > room) line.resize(room);
  return line;
}

ProgressBar::ProgressBar(bool enabled) : enabled_(enabled && isatty(STDERR_FILENO) == 1) {}

void ProgressBar::Start() { startMs_ = lastDrawMs_ = host::CoarseMonotonicMilliseconds(); }

void ProgressBar::Update(const ProgressFigures& figures) {
  if (!enabled_) return;
  std::uint64_t now = host::CoarseMonotonicMilliseconds();
  // The redraw limit counts only once a line is shown, so the first drawing waits for the full
  // second alone.
  if (now - startMs_ < kShowAfterMs || (shown_ && now - lastDrawMs_ < kRedrawEveryMs)) return;
  lastDrawMs_ = now;
  shown_ = true;
  WriteErr("\r" + ProgressLine(figures, now - startMs_, TerminalWidth()) + "\x1b[K");
}

void ProgressBar::Clear() {
  if (!shown_) return;
  shown_ = false;
  WriteErr("\r\x1b[K");
}

}  // namespace cli
