// The program: start-up, the key loop and shutdown.
#pragma once

namespace app {

// Runs the program on the command line set with pc::SetCommandLine. Returns 0 when the user
// quits; every other end goes through pc::Halt.
int Main();

}  // namespace app
