#include "host/printers/ports_list.h"

#include <string>

#include "host/printers/port_targets.h"
#include "host/printers/printer.h"
#include "pc/dos.h"

namespace host {

const char* StatusWords(std::uint8_t status) {
  if ((status & 0x01) != 0) return "time-out";
  if ((status & 0x08) != 0) return "I/O error";
  if ((status & 0x20) != 0) return "out of paper";
  if ((status & 0x10) == 0) return "off-line";
  if ((status & 0x80) == 0) return "busy";
  return "ready";
}

void ListPorts(std::FILE* out) {
  std::fprintf(out, "%-5s %-19s %-23s %s\n", "Port", "From", "Status", "Target");
  for (int port = 1; port <= 3; ++port) {
    PortTarget target = PortTargetFor(port);
    std::uint8_t status = MakePrinterPort(port, target.target)->Status();
    std::string words = pc::PrinterStatusReady(status) ? "ready" : std::string("not ready (") + StatusWords(status) + ")";
    std::fprintf(out, "LPT%-2d %-19s %-23s %s\n", port, SettingSourceName(target.source),
                 words.c_str(), target.target.c_str());
  }
  std::string path = ConfigFilePath();
  std::fprintf(out, "\nConfiguration file: %s\n", path.empty() ? "(none: HOME is not set)" : path.c_str());
}

}  // namespace host
