#include "host/printers/ports_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/printers/cups_target.h"
#include "host/printers/port_targets.h"
#include "host/printers/printer.h"
#include "host/printers/sheet_positions.h"
#include "host/printers/sheet_target.h"
#include "host/printers/status.h"
#include "host/printers/socket_target.h"
#include "pc/ascii.h"
#include "pc/exitcodes.h"

namespace host {

namespace {

bool IsBareWord(const std::string& target) {
  return !target.empty() && target.find_first_not_of(" \t") != std::string::npos && target[0] != '|' &&
         target.find('/') == std::string::npos && !IsCupsTarget(target) && !IsSocketTarget(target);
}

struct PortRow {
  std::string port, from, status, target;
  bool ready = false;
};

// One port's row: its target asked as a print run asks it.
PortRow AskPort(int port) {
  PortTarget target = PortTargetFor(port);
  auto printer = MakePrinterPort(port, target.target);
  PortRow row{"LPT" + std::to_string(port), SettingSourceName(target.source), "", pc::EscapedControls(target.target)};
  std::string malformed = printer->Malformed();
  if (!malformed.empty()) {
    row.status = "malformed (" + pc::EscapedControls(malformed) + ")";
    return row;
  }
  std::uint8_t status = printer->Status();
  row.ready = pc::PrinterStatusReady(status);
  row.status = ReadinessWords(*printer, status);
  if (std::string note = BareWordNote(target.target); !note.empty()) {
    row.status += row.ready ? " (" + note + ")" : "; " + note;
  }
  return row;
}

}  // namespace

std::string ReadinessWords(const PrinterTarget& target, std::uint8_t status) {
  if (pc::PrinterStatusReady(status)) return "ready";
  std::string reason = target.NotReadyReason();
  if (reason.empty()) reason = printer_status::StatusWords(status);
  return "not ready (" + pc::EscapedControls(reason) + ")";
}

std::string DidYouMeanQueue(const std::string& target) {
  if (!IsBareWord(target) || !CupsQueueExists(target)) return "";
  return "did you mean cups:" + pc::EscapedControls(target) + "?";
}

std::string BareWordNote(const std::string& target) {
  if (!IsBareWord(target)) return "";
  std::string question = DidYouMeanQueue(target);
  return "a file in the current directory" + (question.empty() ? "" : "; " + question);
}

// A port that prints on label sheets: its template, destination and next free position.
void ListSheetPort(std::FILE* out, int port, const std::string& target) {
  SheetPort sheet;
  std::string error;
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

int ListPorts(std::FILE* out, int only) {
  std::vector<PortRow> rows;
  for (int port = 1; port <= 3; ++port) {
    if (only == 0 || only == port) rows.push_back(AskPort(port));
  }
  std::size_t width = 6;
  for (const PortRow& row : rows) width = std::max(width, row.status.size());
  const int w = static_cast<int>(width);
  std::fprintf(out, "%-5s %-19s %-*s %s\n", "Port", "From", w, "Status", "Target");
  for (const PortRow& row : rows) {
    std::fprintf(out, "%-5s %-19s %-*s %s\n", row.port.c_str(), row.from.c_str(), w, row.status.c_str(),
                 row.target.c_str());
  }
  for (int port = 1; port <= 3; ++port) {
    PortTarget target = PortTargetFor(port);
    if ((only == 0 || only == port) && IsSheetTarget(target.target)) ListSheetPort(out, port, target.target);
  }
  std::string path = ConfigFilePath();
  std::fprintf(out, "\nConfiguration file: %s\n",
               path.empty() ? "(none: HOME is not set)" : pc::EscapedControls(path).c_str());
  if (only != 0 && !rows.front().ready) return pc::exitcode::kPrinterNotReady;
  return pc::exitcode::kSuccess;
}

}  // namespace host
