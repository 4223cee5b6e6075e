// The BIOS printer status bytes that the host's printer targets answer with, and the
// run-time error of a failed job.
#pragma once

#include <cstdint>

#include "pc/exitcodes.h"

namespace host::printer_status {

constexpr std::uint8_t kReady = 0x90;     // not busy, selected
constexpr std::uint8_t kOffLine = 0x80;   // not busy, not selected
constexpr std::uint8_t kPaperOut = 0xB0;  // not busy, selected, out of paper
constexpr std::uint8_t kTimeOut = 0x01;
constexpr std::uint8_t kIoError = 0x08;
// The run-time error code of a job the target did not take.
constexpr int kDeviceWriteError = pc::exitcode::kDeviceWriteFault;

}  // namespace host::printer_status
