// The printer ports LPT1..LPT3 over host targets: a device, a file, "|command", a CUPS
// queue ("cups:QUEUE") or a network printer's raw port ("socket://HOST[:PORT]").
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/printers/while_blocked.h"
#include "pc/dos.h"

namespace host {

// How a file target takes a run: appended to (a port), or made anew (--output). A file made
// anew is emptied only under the run's lock, once its first byte is ready, so a run that
// prints nothing leaves it as it was and two runs into it do not mix.
enum class FileWrite { Append, Anew };

// port 1..3; target as PrinterTargetFor (port_targets.h) returns it.
std::unique_ptr<pc::PrinterDevice> MakePrinterPort(int port, std::string target,
                                                   WhileBlocked whileBlocked = {},
                                                   FileWrite fileWrite = FileWrite::Append);

// BIOS status byte from the parallel port driver's status register (LPGETSTATUS).
std::uint8_t ParallelStatusToBios(std::uint8_t status);
// BIOS status byte from the USB printer class's port status.
std::uint8_t UsbStatusToBios(std::uint8_t status);

enum class PrinterDriver { None, Parallel, Usb };

// What asking a device target gave: the errno of opening it (0 when it opened) and, for a
// printer driver, the errno of LPGETSTATUS (0 when it answered) with its answer.
struct DeviceProbe {
  int openError = 0;
  PrinterDriver driver = PrinterDriver::None;
  int statusError = 0;
  std::uint8_t driverStatus = 0;
};
// The BIOS status byte of a device target from what asking it gave.
std::uint8_t DeviceStatusToBios(const DeviceProbe& probe);

}  // namespace host
