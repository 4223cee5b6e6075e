// The BIOS printer status bytes that the host's printer targets answer with, and their
// words on the printer's panel.
#pragma once

#include <cstdint>

#include "pc/dos.h"

namespace host::printer_status {

constexpr std::uint8_t kReady = pc::kPrinterReady;  // not busy, selected
constexpr std::uint8_t kBusy = 0x10;                 // selected, busy
constexpr std::uint8_t kOffLine = 0x80;              // not busy, not selected
constexpr std::uint8_t kPaperOut = 0xB0;             // not busy, selected, out of paper
constexpr std::uint8_t kTimeOut = 0x01;
constexpr std::uint8_t kIoError = 0x08;

// Why a status byte is not ready, in the words of the printer's panel: "time-out",
// "I/O error", "out of paper", "off-line" or "busy"; "ready" when none of them holds.
constexpr const char* StatusWords(std::uint8_t status) {
  if ((status & 0x01) != 0) return "time-out";
  if ((status & 0x08) != 0) return "I/O error";
  if ((status & 0x20) != 0) return "out of paper";
  if ((status & 0x10) == 0) return "off-line";
  if ((status & 0x80) == 0) return "busy";
  return "ready";
}

}  // namespace host::printer_status
