/*
 * Keeps up to four printer targets in one array, the ports in slots 0 to 2 and the output in slot
 * 3; ticks and closing pass over slots not yet made.
 */
#include "host/printers/printer_ports.h"

#include <algorithm>

#include "host/printers/port_targets.h"
#include "host/printers/printer.h"

namespace host {

PrinterTarget& PrinterPorts::Port(int port) {
  port = std::clamp(port, 1, 3);
  auto& target = targets_[static_cast<std::size_t>(port - 1)];
  if (!target) target = MakePrinterPort(port, PrinterTargetFor(port), whileBlocked_);
  return *target;
}

PrinterTarget& PrinterPorts::Output(std::string target) {
  auto& output = targets_[3];
  // The assignment destroys the output before it, so a reference from an earlier call must not be
  // used after this.
  output = MakePrinterPort(0, std::move(target), whileBlocked_, FileWrite::Anew);
  return *output;
}

const PrinterTarget* PrinterPorts::Made(int port) const {
  // Port 0 is tested before the clamp, which would turn it into LPT1.
  return targets_[port == 0 ? 3 : static_cast<std::size_t>(std::clamp(port, 1, 3) - 1)].get();
}

bool PrinterPorts::WantTicks() const {
  return std::any_of(targets_.begin(), targets_.end(), [](const auto& t) { return t && t->WantsTicks(); });
}

void PrinterPorts::Tick(std::uint64_t nowMs) {
  for (auto& target : targets_) {
    if (target) target->Tick(nowMs);
  }
}

void PrinterPorts::CloseAll() {
  for (auto& target : targets_) {
    if (target) target->Close();
  }
}

}  // namespace host
