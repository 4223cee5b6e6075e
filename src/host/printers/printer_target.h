// What every printer port's target is: a printer device of the PC model that can also say
// why it is not ready.
#pragma once

#include <cstdint>
#include <string>

#include "host/printers/while_blocked.h"
#include "pc/dos.h"

namespace host {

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
