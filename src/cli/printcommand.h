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

// "Printed 200 labels, 400 copies, on LPT1", and for a run that was stopped the labels and
// copies printed and the label to go on with; atOnce: a second signal gave the printer's
// wait up ("stikr: stopped at once; ...").
std::string Summary(const app::BatchResult& result, const std::string& target, int stopSignal, bool atOnce = false);

}  // namespace cli
