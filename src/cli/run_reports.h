// The ends of a run without the screen that the print, the drawing and the label sheets'
// commands share: the message on stderr and the exit code.
#pragma once

#include <cstdint>
#include <string>

#include "app/batch.h"
#include "cli/options.h"

namespace cli {

// "1 label", "2 labels".
std::string Counted(std::uint64_t n, const char* one, const char* many);
// Writes the message on stderr; the exit code.
int Fail(int code, const std::string& message);
// "printed 40 labels, 40 copies, on LPT1", with the label that got only some of its copies
// and the next label after an early end.
std::string Printed(const app::BatchResult& result, const std::string& target);

// The list names a label past the file's last (or the file holds none): the message on
// stderr, and the exit code.
int ReportNoSuchLabel(const Options& options, const app::BatchResult& result);
// The label file changed while it was read a second time: says so and what was printed to
// `target` (empty for a drawing, which is then not made).
int ReportChangedFile(const Options& options, const app::BatchResult& result, const std::string& target);

}  // namespace cli
