// The fatal reports: each sounds the error signal, writes its text under the title box and
// ends the program through pc::Halt with its exit code.
#pragma once

#include "pc/shortstring.h"

namespace reports {

// What a fatal report says, in its parts.
struct FatalReport {
  enum class Kind { SelectionFailure, FileNotFound, PathTooLong, CommandError };
  Kind kind;
  int exitCode;
  const pc::String& name;         // the file named (the message of a selection failure)
  const pc::String& message;      // a command error's message, else empty
  const pc::String& commandLine;  // a command error's line as the file has it, else empty
};
// Work without the screen writes the reports in a form of its own: while a sink is set, the
// reports hand it their parts instead of writing them on the screen, and end as before.
using FatalReportSink = void (*)(const FatalReport& report);
void SetFatalReportSink(FatalReportSink sink);

[[noreturn]] void ReportSelectionFailure(const pc::String& message);
[[noreturn]] void ReportFileNotFound(const pc::String& name);
// A label file's full path longer than the 79 characters a name may have: exit code 2, as
// for a file that is not found, but the report says why.
[[noreturn]] void ReportPathTooLong(const pc::String& name);
// A bad command in the label file `fileName`; the caller has closed the file.
[[noreturn]] void ReportCommandError(int exitCode, const pc::String& message, const pc::String& fileName,
                                     const pc::String& commandLine);

// A mailing list that cannot be read as labels: the file, what is wrong (with its line),
// and a line of detail (may be empty).
[[noreturn]] void ReportMailingListError(int exitCode, const pc::String& fileName, const pc::String& message,
                                         const pc::String& detail);

}  // namespace reports
