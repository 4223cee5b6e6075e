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

class PrinterPorts;

class HeadlessHost final : public pc::Host {
 public:
  HeadlessHost();
  ~HeadlessHost() override;
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  // From now on SIGINT, SIGTERM and SIGHUP are only noted (see StopSignal), so work can end
  // at a point of its choosing. A printer that holds a write up is given up on 0.7 s after
  // the first (see PrintingCopies), at once after a second one (StoppedAtOnce).
  void ObserveStopSignals();
  // The first of those signals that arrived, 0 for none. Cheap enough to ask often.
  int StopSignal() const;
  // A second signal gave a printer's wait up at once: it may hold part of a copy.
  bool StoppedAtOnce() const { return stoppedAtOnce_; }
  // While a run prints (on), a printer that holds a write up gets 1 s after the first stop
  // signal to finish the copy in progress; otherwise (asking whether it is ready, say) the
  // wait ends at the signal.
  void PrintingCopies(bool on);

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
  // What the target of a port (1..3; 0 the output) says of itself: why it was not ready at
  // its last Status(), and what is wrong with a malformed one; empty otherwise.
  std::string NotReadyReason(int port) const;
  std::string Malformed(int port) const;
  // For a port whose target is a bare word that names a CUPS queue: "did you mean
  // cups:NAME?"; empty otherwise.
  std::string QueueQuestion(int port) const;
  // The target of a port (1..3), as the environment or the configuration file names it.
  std::string PortTarget(int port) const;
  // Closes the printer targets and writes what the screen holds to standard error, each line
  // as "stikr: LINE".
  void Restore() override;

 private:
  bool WhilePrinterBlocked();

  bool restored_ = false;
  std::unique_ptr<pc::DosDrive> drive_;
  std::unique_ptr<PrinterPorts> printers_;
  bool stoppedAtOnce_ = false;
  std::uint64_t stopSeenMs_ = 0;  // when a blocked printer first saw the stop signal
};

}  // namespace host
