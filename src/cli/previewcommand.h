// stikr --preview: the print run of the chosen labels, caught instead of printed, drawn true
// to scale on the label stock; stikr --render: a print run captured earlier, drawn the same way.
#pragma once

#include <string>
#include <vector>

#include "app/batch.h"
#include "cli/options.h"
#include "cli/caught_run.h"

namespace cli {

// Draws the print run of a job as the options ask, page by page as it is sent (the PC host
// is the caller's); the exit code.
int DrawPrintRun(const app::BatchJob& job, const Options& options);

// The commands, each with its exit code (the fatal reports end the program on their own).
int RunPreviewCommand(const Options& options);
int RunRenderCommand(const Options& options);

}  // namespace cli
