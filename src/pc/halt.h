// The end of the program: the chain of exit procedures and Halt, which the run-time's errors
// and DOS's Ctrl-C handler (int 23h) both end in.
#pragma once

namespace pc {

using ExitProc = void (*)();
// Procedures run in reverse order of registration at every end of the program.
void AddExitProc(ExitProc proc);
// Ends the program: runs the exit procedures, then the halt hook (by default the process
// exits with the code). Tests install a hook that throws HaltSignal.
[[noreturn]] void Halt(int exitCode);
// The exit code of the Halt under way, for the exit procedures (0 before any Halt).
int ExitCode();
using HaltHook = void (*)(int exitCode);
void SetHaltHook(HaltHook hook);  // nullptr restores the default
struct HaltSignal {
  int exitCode;
};
// Forgets the registered exit procedures (for tests that run the program more than once).
void ResetExitProcs();

}  // namespace pc
