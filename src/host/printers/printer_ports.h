// The printer ports LPT1..LPT3 of a host, and a target in place of a port: each made at its
// first use, over the target PrinterTargetFor names, with the host's hook for waits.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "host/printers/printer_target.h"

namespace host {

class PrinterPorts {
 public:
  explicit PrinterPorts(WhileBlocked whileBlocked) : whileBlocked_(std::move(whileBlocked)) {}

  // LPTn (n clamped to 1..3), made at the first call.
  PrinterTarget& Port(int port);
  // A target in place of the ports (a file or device path); replaces the one before.
  PrinterTarget& Output(std::string target);
  // The port (1..3) or the output (0) when it has been made; nullptr otherwise.
  const PrinterTarget* Made(int port) const;

  // Whether any target made wants its ticks; each is given the time; each is closed.
  bool WantTicks() const;
  void Tick(std::uint64_t nowMs);
  void CloseAll();

 private:
  WhileBlocked whileBlocked_;
  std::array<std::unique_ptr<PrinterTarget>, 4> targets_;  // LPT1..LPT3, the output
};

}  // namespace host
