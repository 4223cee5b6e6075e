// Where the printer ports LPT1..LPT3 print: the environment, the configuration file, or the
// printer devices.
#pragma once

#include <string>

#include "host/settings/config.h"

namespace host {

struct PortTarget {
  std::string target;  // as MakePrinterPort takes it
  SettingSource source = SettingSource::Default;
};

// STIKR_LPTn when set, else LPTn in the configuration file, else /dev/usb/lp(n-1) when it
// exists, else /dev/lp(n-1).
PortTarget PortTargetFor(int port);

// Its target alone, as MakePrinterPort takes it (which never writes a target of only
// blanks, nor a file the program has open for reading, such as the label file itself: they
// read as not ready).
std::string PrinterTargetFor(int port);

}  // namespace host
