// The print run: the label in hand sent to the printer a number of times with ESC/P codes.
#pragma once

#include <cstdint>

namespace app {

// Prints count copies (0..999; nothing for 0 or less) and always ends with the command bar.
// Esc ends the run after the copy in progress; other keys typed meanwhile are kept, in order,
// for the readers that come after the run. The run ends when the printer has everything that
// was sent; a printer that did not take it all ends the program with the run-time's report.
// A printer that keeps the run waiting does not hold up an Esc for long: when the copy under
// way cannot be finished in time it is cut, and a notice says so before the command bar.
void PrintLabels(std::int16_t count);

}  // namespace app
