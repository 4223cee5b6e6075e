// The first free position of each port's label sheet, remembered from one run of the
// program to the next in $XDG_STATE_HOME/stikr/ (else ~/.local/state/stikr/).
#pragma once

#include <string>

namespace host {

// The file that keeps port 1..3's position; empty when neither variable is set.
std::string SheetPositionPath(int port);

// The position after the last run on the port, 1 when none is remembered (or it is no
// position of a sheet of `positions`).
int RememberedPosition(int port, int positions);
// Keeps it for the next run; false when the file cannot be written (it is only a help).
bool RememberPosition(int port, int position);

}  // namespace host
