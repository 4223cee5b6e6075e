// stikr --label N FILE and stikr --find TEXT FILE: the label to start the screen at is
// looked for before the screen starts, so that a missing one ends with a message on
// standard error and the terminal untouched.
#pragma once

#include <memory>

#include "cli/options.h"
#include "pc/dos.h"

namespace cli {

// Opens the file and reads up to the chosen label without a screen. Returns 0 with the
// drive holding the open file when the label is in hand, else the exit code of the end
// (its message written).
int SeekLabelOfOptions(const Options& options, std::unique_ptr<pc::DosDrive>& drive);

}  // namespace cli
