// The Linux machine behind the PC model without a screen or a keyboard, for the work done
// from the command line alone (printing with --print): the real drive, printer ports and
// clock; nothing is drawn, and nobody types.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "pc/dos.h"
#include "pc/host.h"

namespace host {

class HeadlessHost final : public pc::Host {
 public:
  HeadlessHost() = default;
  ~HeadlessHost() override;
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  // From now on SIGINT, SIGTERM and SIGHUP are only noted (see StopSignal), so work can end
  // at a point of its choosing. A second one while a printer holds a write up ends the
  // program at once.
  void ObserveStopSignals();
  // The first of those signals that arrived, 0 for none. Cheap enough to ask often.
  int StopSignal() const;

  // Hands the drive, with the files it holds open, to the host that comes next.
  std::unique_ptr<pc::DosDrive> TakeDrive();
  // What the program wrote on the screen since the host began, as lines of text (a fatal
  // report or a run-time error); empty when it wrote nothing.
  std::string ScreenText() const;

  void Present() override {}
  // Nobody can type here: a wait for a key ends the program.
  void WaitForKey() override;
  void PollKeys() override {}
  void Idle() override {}
  void Bell() override {}
  void SleepMs(unsigned ms) override;
  std::uint64_t MonotonicMs() override;
  pc::DateTime LocalNow() override;
  pc::DosDrive& Drive() override;
  pc::PrinterDevice& Printer(int port) override;
  // A printer target in place of a port (a file or a device path, as STIKR_LPTn names one),
  // closed with the ports; a file is made anew by the run (FileWrite::Anew).
  pc::PrinterDevice& Output(std::string target);
  // Closes the printer targets and writes what the screen holds to standard error, each line
  // as "stikr: LINE".
  void Restore() override;

 private:
  bool WhilePrinterBlocked();  // never gives up the wait: a second signal ends the program

  bool restored_ = false;
  std::unique_ptr<pc::DosDrive> drive_;
  std::array<std::unique_ptr<pc::PrinterDevice>, 4> printers_;  // LPT1..LPT3, the output
};

}  // namespace host
