/*
 * Records a status's reason and drops it when ready, so no stale one remains.
 */
#include "host/printers/printer_target.h"

namespace host {

std::uint8_t PrinterTarget::Answer(std::uint8_t status, std::string reason) {
  reason_ = pc::PrinterStatusReady(status) ? std::string() : std::move(reason);
  return status;
}

}  // namespace host
