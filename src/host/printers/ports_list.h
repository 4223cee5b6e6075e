// `stikr --ports`: the printer ports LPT1..LPT3, where each prints, where that setting comes
// from, and whether the printer is ready now.
#pragma once

#include <cstdint>
#include <cstdio>

namespace host {

// Readiness is the print run's own test (pc::PrinterStatusReady).
void ListPorts(std::FILE* out);

// Why a status byte is not ready, in the words of the printer's panel: "time-out",
// "I/O error", "out of paper", "off-line" or "busy"; "ready" when none of them holds.
const char* StatusWords(std::uint8_t status);

}  // namespace host
