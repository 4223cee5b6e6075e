// Printer targets that are CUPS queues: "cups:QUEUE", or "cups:" for the default
// destination. Each print run is one raw job.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/printers/printer_target.h"

namespace host {

bool IsCupsTarget(std::string_view target);

// What the scheduler told about a queue.
struct CupsQueueState {
  bool known = false;     // the scheduler answered and has the queue
  int printerState = 3;   // 3 idle, 4 processing, 5 stopped
  bool accepting = true;  // printer-is-accepting-jobs
  std::string reasons;    // printer-state-reasons, ","-separated
  enum class Reach { Answered, NoScheduler, NoAnswer };
  Reach reach = Reach::Answered;  // whether the scheduler was there and answered
  std::string message;    // printer-state-message, as the scheduler has it for a stopped queue
};
// The BIOS status byte for it: a queue that is stopped or refuses jobs is off-line; one out
// of (or jammed with) media is out of paper; one whose printer reports itself off-line, or
// that is not known or not reached, does not answer (time-out).
std::uint8_t CupsStateToBios(const CupsQueueState& state);
// Why it is not ready: "no scheduler", "the scheduler does not answer", "no such queue", "stopped" (with the message),
// "not accepting jobs", "off-line", "media empty", "media jam"; empty when it is ready.
std::string CupsNotReadyReason(const CupsQueueState& state);

struct CupsLibrary;
// Where a target finds libcups: nullptr and the reason when it cannot be had.
using CupsLoader = const CupsLibrary* (*)(std::string& error);

// The target, with libcups loaded at its first use (by `load`, the system's by default).
// Every call to the scheduler gives up after 5 s without an answer, and sooner when
// whileBlocked asks for it.
std::unique_ptr<PrinterTarget> MakeCupsTarget(std::string_view target, WhileBlocked whileBlocked = {});
std::unique_ptr<PrinterTarget> MakeCupsTarget(std::string_view target, CupsLoader load,
                                              WhileBlocked whileBlocked = {});
// The same with documents of another format (a label sheet's "application/pdf").
std::unique_ptr<PrinterTarget> MakeCupsTarget(std::string_view target, CupsLoader load, std::string format,
                                              WhileBlocked whileBlocked = {});

// Cuts every connection to the scheduler that is open, so that a call waiting on one ends
// at once (a stop signal's handler calls it; it is async-signal-safe).
void CutSchedulerConnections() noexcept;

// Whether the scheduler has a queue of this name (false when it cannot be asked).
bool CupsQueueExists(const std::string& queue);

}  // namespace host
