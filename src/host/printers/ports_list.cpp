/*
 * Prints a table of the three ports, then a paragraph for each port on label sheets, then the
 * configuration file's path. Both passes look each target up afresh, and a status comes from a
 * temporary printer port that is destroyed once it has answered.
 */
#include "host/printers/ports_list.h"

#include <string>

#include "host/printers/port_targets.h"
#include "host/printers/printer.h"
#include "host/printers/sheet_positions.h"
#include "host/printers/sheet_target.h"
#include "pc/dos.h"

namespace host {

// The first match wins, so the order decides when several bits are set: 0x28 reads as an I/O
// error, not as out of paper. Bits 0x10 and 0x80 count when clear, so 0x00 gives off-line.
const char* StatusWords(std::uint8_t status) {
  if ((status & 0x01) != 0) return "time-out";
  if ((status & 0x08) != 0) return "I/O error";
  if ((status & 0x20) != 0) return "out of paper";
  if ((status & 0x10) == 0) return "off-line";
  if ((status & 0x80) == 0) return "busy";
  return "ready";
}

// A port that prints on label sheets: its template, destination and next free position.
void ListSheetPort(std::FILE* out, int port, const std::string& target) {
  SheetPort sheet;
  std::string error;
  // A port whose target or settings are wrong gets the error text in place of its paragraph, and
  // the other ports are still listed.
  if (!ReadSheetPort(port, target, sheet, error)) {
    std::fprintf(out, "\n%s\n", error.c_str());
    return;
  }
  std::fprintf(out, "\nLPT%d prints on label sheets: template %s%s, %d positions, destination %s,\n", port,
               sheet.parts.templateName.c_str(), sheet.parts.fit ? " (fit)" : "", sheet.positions,
               sheet.parts.destination.c_str());
  std::fprintf(out, "  offset %s, next free position %d\n", sheet.offset.empty() ? "none" : sheet.offset.c_str(),
               RememberedPosition(port, sheet.positions));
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
  for (int port = 1; port <= 3; ++port) {
    PortTarget target = PortTargetFor(port);
    if (IsSheetTarget(target.target)) ListSheetPort(out, port, target.target);
  }
  std::string path = ConfigFilePath();
  std::fprintf(out, "\nConfiguration file: %s\n", path.empty() ? "(none: HOME is not set)" : path.c_str());
}

}  // namespace host
