// stikr --print: the chosen labels of a file printed without the screen, with the progress
// on a terminal, a summary line and an exit code for each end.
#pragma once

#include <cstdint>
#include <string>

#include "app/batch.h"
#include "cli/options.h"
#include "pc/exitcodes.h"

namespace cli {

// Runs the command and returns its exit code (the fatal reports end the program on their own).
int RunPrintCommand(const Options& options);

// The list names a label past the file's last (or the file holds none): the message on
// stderr, and the exit code.
int ReportNoSuchLabel(const Options& options, const app::BatchResult& result);
// The label file changed while it was read a second time: says so and what was printed to
// `target` (empty for a drawing, which is then not made).
int ReportChangedFile(const Options& options, const app::BatchResult& result, const std::string& target);

// "Printed 200 labels, 400 copies, on LPT1", and for a run that was stopped the labels and
// copies printed and the label to go on with.
std::string Summary(const app::BatchResult& result, const std::string& target, int stopSignal);

}  // namespace cli
