// The Linux machine behind the PC model: the terminal as its screen and keyboard, its
// clock, the current directory tree as its drive and the printer ports, with the signals
// of the terminal (suspend, resize, interrupt, hang-up) handled between keys.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "host/printers/printer_ports.h"
#include "pc/dos.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace host {

// The terminal's parts, known to the host's own file only.
class CursesScreen;
class KeyReader;

class LinuxHost final : public pc::Host {
 public:
  // Takes over the controlling terminal. Returns nullptr and a message when there is no
  // terminal, curses does not know it, or it is smaller than 80 x 25.
  static std::unique_ptr<LinuxHost> Open(std::string& error);
  ~LinuxHost() override;
  LinuxHost(const LinuxHost&) = delete;
  LinuxHost& operator=(const LinuxHost&) = delete;

  // The display the PC model shows: a VGA in mode 3 on a terminal with colours, a
  // monochrome adapter in mode 7 on one without.
  pc::VideoConfig VideoConfiguration() const;
  // Takes over a drive another host has used, with the files it holds open.
  void AdoptDrive(std::unique_ptr<pc::DosDrive> drive);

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
  explicit LinuxHost(std::unique_ptr<CursesScreen> screen);
  void Show();
  void PushKeys();
  void HandleSignals();
  void TickPrinters();
  int WaitLimitMs() const;
  bool WhilePrinterBlocked();

  std::unique_ptr<CursesScreen> screen_;
  std::unique_ptr<KeyReader> keys_;
  bool restored_ = false;
  bool bellDue_ = false;  // the bell waits for the screen that follows the tones
  int pushed_ = 0;  // keys pushed since the wait began
  std::uint64_t lastPresentMs_ = 0;
  std::uint64_t lastTickMs_ = 0;
  std::uint64_t lastAskedMs_ = 0;  // the terminal was last read
  bool inputSignalled_ = false;    // SIGIO tells when the terminal has input

  std::unique_ptr<pc::DosDrive> drive_;
  PrinterPorts printers_{[this] { return WhilePrinterBlocked(); }};
};

}  // namespace host
