// What every printer port's target is: a printer device of the PC model that can also say
// why it is not ready, and the host's hook for a target that keeps a write waiting.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "pc/dos.h"

namespace host {

// Called again and again while a write or the end of a job waits for a slow target (a
// spooler that is not reading, a printer that is busy, a file another run holds), so the
// host can keep the screen and the keyboard alive. True when the program asks for the wait
// to be given up (pc::PrinterWaitStopped): a write then returns pc::kPrinterStopped.
using WhileBlocked = std::function<bool()>;

// A port's target: a printer device that can also say why it is not ready.
class PrinterTarget : public pc::PrinterDevice {
 public:
  // Why the last Status() was not ready, in a few words ("refused", "stopped: paper jam");
  // empty after a ready one.
  const std::string& NotReadyReason() const { return reason_; }
  // What is wrong with a target that can never work as it is written (a socket target
  // without a host, say); empty for a well-formed one.
  virtual std::string Malformed() const { return {}; }

 protected:
  // Returns status, keeping the reason when it is not ready.
  std::uint8_t Answer(std::uint8_t status, std::string reason = {});

 private:
  std::string reason_;
};

}  // namespace host
