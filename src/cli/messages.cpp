/*
 * Turns fatal reports into single lines on standard error. StartBatchMessages keeps the typed file
 * name and installs WriteReport as the sink; each report then goes through LineOf, which joins
 * that name with the report's own fields, until EndBatchMessages takes the sink away.
 */
#include "cli/messages.h"

#include <cstdio>

#include "cli/options.h"
#include "labelfile/lines.h"
#include "pc/codepage.h"
#include "pc/cp437.h"
#include "reports/fatal.h"

namespace cli {

namespace {

// A report carries the DOS name but not the typed one, so the typed name is kept here for LineOf.
std::string typedName;

// A text of the PC's character set as the terminal shows it: control bytes as their glyphs.
std::string HostText(const pc::String& text) {
  std::string out;
  for (char c : text.view()) out += pc::GlyphUtf8(static_cast<std::uint8_t>(c));
  return out;
}

// The report's one line, without the "stikr: " in front.
std::string LineOf(const reports::FatalReport& report) {
  using Kind = reports::FatalReport::Kind;
  switch (report.kind) {
    case Kind::SelectionFailure: return HostText(report.name);
    case Kind::FileNotFound:
      return NamedAsTyped(typedName, report.name) + " not found in current drive/directory/path";
    case Kind::PathTooLong:
      return NamedAsTyped(typedName, report.name) + " - path too long (more than 79 characters)";
    case Kind::CommandError:
      // The line number is the reader's count at this moment, so the report has to be written
      // before more lines are read.
      return typedName + ":" + std::to_string(labelfile::LinesRead()) + ": " + HostText(report.commandLine) + ": " +
             HostText(report.message);
  }
  return HostText(report.name);
}

void WriteReport(const reports::FatalReport& report) { std::fprintf(stderr, "stikr: %s\n", LineOf(report).c_str()); }

}  // namespace

void StartBatchMessages(const std::string& typed) {
  typedName = typed;
  reports::SetFatalReportSink(WriteReport);
}

void EndBatchMessages() { reports::SetFatalReportSink(nullptr); }

std::string NamedAsTyped(const std::string& typed, const pc::String& dosName) {
  std::string dos = HostText(dosName);
  // For the standard stream the DOS name is left out, even though it differs from what was typed.
  if (typed == kStandardStream) return typed;
  return dos == typed ? typed : typed + " (" + dos + ")";
}

}  // namespace cli
