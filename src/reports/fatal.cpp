/*
 * Turns a fatal error into a last message and the end of the program. A report that has a kind in
 * FatalReport first offers its parts to the sink through Sunk; when one is set, the screen stays
 * untouched and pc::Halt follows at once. Otherwise the text goes to the console window that
 * ClearForReport leaves selected, so that call must come before the writes.
 */
#include "reports/fatal.h"

#include "pc/exitcodes.h"
#include "pc/runtime.h"
#include "pc/state.h"
#include "screen/areas.h"
#include "screen/console.h"
#include "screen/markup.h"

namespace reports {

namespace {

FatalReportSink reportSink = nullptr;
const pc::InitialState reportState(reportSink);

// True when the sink took the report (which then only ends the program).
bool Sunk(FatalReport::Kind kind, int exitCode, const pc::String& name, const pc::String& message = {},
          const pc::String& commandLine = {}) {
  if (reportSink == nullptr) return false;
  // The report holds references, and the defaulted strings are temporaries of the caller's
  // expression, so a sink must copy whatever it keeps after returning.
  reportSink(FatalReport{kind, exitCode, name, message, commandLine});
  return true;
}

// Rows 4 to 25 emptied, the report written from row 7; the title box stays.
void ClearForReport() {
  screen::ClearArea(1);
  // Rows 7 to 24 are already blank; this call selects them as the window and puts the cursor at
  // their top left. In the other order the text would start in row 4.
  screen::ClearArea(4);
}

}  // namespace

// Null sends later reports to the screen again.
void SetFatalReportSink(FatalReportSink sink) { reportSink = sink; }

void ReportSelectionFailure(const pc::String& message) {
  if (Sunk(FatalReport::Kind::SelectionFailure, pc::exitcode::kNoFileSelected, message)) {
    pc::Halt(pc::exitcode::kNoFileSelected);
  }
  screen::ErrorBeep();
  ClearForReport();
  screen::WriteLn(pc::ShortString<79>(message));
  pc::Halt(pc::exitcode::kNoFileSelected);
}

void ReportFileNotFound(const pc::String& name) {
  if (Sunk(FatalReport::Kind::FileNotFound, pc::exitcode::kFileNotFound, name)) pc::Halt(pc::exitcode::kFileNotFound);
  screen::ErrorBeep();
  ClearForReport();
  // Written as glyphs, so a control byte in the name is shown and cannot ring the bell or move the
  // cursor.
  screen::WriteGlyphs(pc::ShortString<79>(name).view());
  screen::WriteLn(" not found in current drive/directory/path");
  pc::Halt(pc::exitcode::kFileNotFound);
}

void ReportPathTooLong(const pc::String& name) {
  if (Sunk(FatalReport::Kind::PathTooLong, pc::exitcode::kFileNotFound, name)) pc::Halt(pc::exitcode::kFileNotFound);
  screen::ErrorBeep();
  ClearForReport();
  screen::WriteGlyphs(name.view());
  screen::WriteLn(" - path too long (more than 79 characters)");
  pc::Halt(pc::exitcode::kFileNotFound);
}

void ReportCommandError(int exitCode, const pc::String& message, const pc::String& fileName,
                        const pc::String& commandLine) {
  if (Sunk(FatalReport::Kind::CommandError, exitCode, fileName, message, commandLine)) pc::Halt(exitCode);
  screen::ErrorBeep();
  screen::ClearArea(5);
  ClearForReport();
  screen::WriteGlyphs(fileName.view());
  screen::Write(" - ERROR in cmd \"");
  screen::Write(commandLine);
  screen::WriteLn("\"");
  screen::WriteLn(message);
  pc::Halt(exitCode);
}

void ReportMailingListError(int exitCode, const pc::String& fileName, const pc::String& message,
                            const pc::String& detail) {
  screen::ErrorBeep();
  screen::ClearArea(5);
  ClearForReport();
  screen::WriteGlyphs(fileName.view());
  screen::WriteLn(" - ERROR in the mailing list");
  screen::WriteLn(message);
  if (!detail.empty()) screen::WriteLn(detail);
  pc::Halt(exitCode);
}

}  // namespace reports
