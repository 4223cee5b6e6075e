// Print run cost: 999 copies of a 15-line label sent to a file target through the program's
// print run, against writing the same bytes straight to a file with one write per line.
// Prints both times and their ratio; exits 1 when the ratio is above the allowed 1.5 or the
// two files differ.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/printrun.h"
#include "dialogs/printmenu.h"
#include "host/drive.h"
#include "host/printer.h"
#include "labelfile/commands.h"
#include "labelfile/reader.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "screen/console.h"

namespace {

// Times two ways of writing the same label copies and checks that they leave equal files.
// SetUpLabel fills the global label block and settings, and ExpectedLines derives the reference
// bytes from those same globals, so it has to run after SetUpLabel. The print run reaches its file
// through the BenchHost installed with pc::SetHost, while DirectWrite goes straight to the system
// calls. main alternates the two in each round, then compares the fastest times and the files left
// by the last round.
constexpr int kCopies = 999;
constexpr int kLines = 15;
constexpr int kRounds = 7;
constexpr double kAllowedRatio = 1.5;

using Clock = std::chrono::steady_clock;

// A host with nothing behind the screen and the keyboard; LPT1 is a file.
class BenchHost final : public pc::Host {
 public:
  BenchHost(const std::string& dir, const std::string& target)
      : drive_(host::MakeLinuxDrive(dir, dir)), printer_(host::MakePrinterPort(1, target)) {}
  void Present() override {}
  // No key can arrive in this bench, so a wait would never end; the exception stops the run
  // instead.
  void WaitForKey() override { throw std::runtime_error("the print run waited for a key"); }
  void PollKeys() override {}
  void Idle() override {}
  void Bell() override {}
  void SleepMs(unsigned) override {}
  std::uint64_t MonotonicMs() override {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
  }
  pc::DateTime LocalNow() override { return {}; }
  pc::DosDrive& Drive() override { return *drive_; }
  // The port number is ignored: whichever port is asked for, the bytes land in the one target
  // file.
  pc::PrinterDevice& Printer(int) override { return *printer_; }
  void Restore() override {}

 private:
  std::unique_ptr<pc::DosDrive> drive_;
  std::unique_ptr<pc::PrinterDevice> printer_;
};

void SetUpLabel() {
  labelfile::labelBlock = {};
  for (int j = 0; j < kLines; ++j) {
    std::string text = "Line " + std::to_string(j + 1) + " of a fifteen-line benchmark label, 12 Sample Road";
    labelfile::labelBlock.lines[j] = text;
  }
  labelfile::labelBlock.lineCount = kLines;
  labelfile::labelSettings.leftMargin = 12;
  labelfile::labelSettings.labelHeight = 15;
  // With 15 lines on a label of height 15, the 2 skipped lines are the only filler: 15 + 2 - 15 =
  // 2 per copy.
  labelfile::labelSettings.skipLines = 2;
  for (auto& codes : labelfile::labelSettings.lineAttributeCodes) codes = "\x1B" "P";
}

// The same bytes as the print run, one write per printed, blank or filler line.
std::vector<std::string> ExpectedLines() {
  std::vector<std::string> lines;
  const auto& s = labelfile::labelSettings;
  for (int j = 0; j < kLines; ++j) {
    std::string line = "\x1B@\x1Bl";
    // The margin goes out as one raw byte of value 12, not as the digits 1 and 2.
    line += static_cast<char>(s.leftMargin);
    line += s.lineAttributeCodes[j].str();
    line += labelfile::labelBlock.lines[j].str();
    line += "\r\n";
    lines.push_back(line);
  }
  // Filler is LF CR, the reverse of the CR LF that ends a text line; the files are compared byte
  // by byte, so the order matters.
  for (int i = 0; i < s.labelHeight + s.skipLines - kLines; ++i) lines.push_back("\n\r");
  return lines;
}

double DirectWrite(const std::string& path, const std::vector<std::string>& lines) {
  // The file is opened for appending without truncation, so removing it first keeps one round's
  // bytes from piling onto the last. It happens before the clock starts.
  std::filesystem::remove(path);
  auto start = Clock::now();
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  for (int copy = 0; copy < kCopies; ++copy) {
    for (const std::string& line : lines) {
      // A short write counts as a failure too, since the rest of the line would be lost. One round
      // makes 999 * 17 = 16983 of these calls.
      if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        throw std::runtime_error("write failed");
      }
    }
  }
  close(fd);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double PrintRun(const std::string& path) {
  std::filesystem::remove(path);
  auto start = Clock::now();
  dialogs::OpenPrinterPort(1);
  app::PrintLabels(kCopies);
  // Closing belongs to the timed span, as it does in DirectWrite, so both times cover open, write
  // and close.
  pc::CloseTextOutput(dialogs::printerOutput);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main() {
  // The process id keeps benches running at the same time apart; each removes its whole directory
  // at the end.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("stikr-print-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string printed = (dir / "lpt1.prn").string();
  std::string direct = (dir / "direct.prn").string();

  BenchHost bench(dir.string(), printed);
  pc::SetHost(&bench);
  pc::ResetMachine();
  pc::ConfigureVideo(pc::VideoConfig{});
  screen::ConsoleStart();
  SetUpLabel();
  std::vector<std::string> lines = ExpectedLines();

  std::vector<double> runTimes, directTimes;
  for (int round = 0; round < kRounds; ++round) {
    directTimes.push_back(DirectWrite(direct, lines));
    runTimes.push_back(PrintRun(printed));
  }
  bool same = Contents(printed) == Contents(direct);
  // Other load on the machine can only add time, so the fastest round is the closest to the true
  // cost.
  double run = *std::min_element(runTimes.begin(), runTimes.end());
  double base = *std::min_element(directTimes.begin(), directTimes.end());
  double ratio = run / base;
  std::printf("print run: %d copies of %d lines, %zu bytes\n", kCopies, kLines, Contents(printed).size());
  std::printf("print run      %8.2f ms (best of %d)\n", run, kRounds);
  std::printf("direct writes  %8.2f ms (best of %d)\n", base, kRounds);
  std::printf("ratio          %8.2f (allowed %.2f)\n", ratio, kAllowedRatio);
  std::printf("bytes %s\n", same ? "identical" : "DIFFER");
  // The host is a local object, so it is detached before it goes out of scope.
  pc::SetHost(nullptr);
  std::filesystem::remove_all(dir);
  return same && ratio <= kAllowedRatio ? 0 : 1;
}
