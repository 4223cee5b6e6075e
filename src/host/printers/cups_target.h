// Printer targets that are CUPS queues: "cups:QUEUE", or "cups:" for the default
// destination. Each print run is one raw job.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pc/dos.h"

namespace host {

bool IsCupsTarget(std::string_view target);

// What the scheduler told about a queue.
struct CupsQueueState {
  bool known = false;     // the scheduler answered and has the queue
  int printerState = 3;   // 3 idle, 4 processing, 5 stopped
  bool accepting = true;  // printer-is-accepting-jobs
  std::string reasons;    // printer-state-reasons, ","-separated
};
// The BIOS status byte for it: a queue that is stopped or refuses jobs is off-line; one out
// of (or jammed with) media is out of paper; one whose printer reports itself off-line, or
// that is not known or not reached, does not answer (time-out).
std::uint8_t CupsStateToBios(const CupsQueueState& state);

struct CupsLibrary;
// Where a target finds libcups: nullptr and the reason when it cannot be had.
using CupsLoader = const CupsLibrary* (*)(std::string& error);

// The target, with libcups loaded at its first use (by `load`, the system's by default).
std::unique_ptr<pc::PrinterDevice> MakeCupsTarget(std::string_view target);
std::unique_ptr<pc::PrinterDevice> MakeCupsTarget(std::string_view target, CupsLoader load);
// The same with documents of another format (a label sheet's "application/pdf").
std::unique_ptr<pc::PrinterDevice> MakeCupsTarget(std::string_view target, CupsLoader load, std::string format);

}  // namespace host
