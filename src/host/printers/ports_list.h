// `stikr --ports`: the printer ports LPT1..LPT3, where each prints, where that setting comes
// from, and whether the printer is ready now, with the reason when it is not.
#pragma once

#include <cstdio>
#include <string>

#include "host/printers/printer_target.h"

namespace host {

// Lists every port (only = 0) or port `only` alone. Readiness is the print run's own test
// (pc::PrinterStatusReady). Returns the exit code: 0, or for one port 8 when it is not ready.
int ListPorts(std::FILE* out, int only = 0);

// "ready", or "not ready (REASON)" from the target's last Status().
std::string ReadinessWords(const PrinterTarget& target, std::uint8_t status);

// A target of one plain word (no '/', no scheme, not a command) is a file in the current
// directory; what to say of it: "a file in the current directory", and, when the scheduler
// has a queue of that name, "; did you mean cups:NAME?". Empty for any other target.
std::string BareWordNote(const std::string& target);
// Only the question, for a bare word that names a CUPS queue; empty otherwise.
std::string DidYouMeanQueue(const std::string& target);

}  // namespace host
