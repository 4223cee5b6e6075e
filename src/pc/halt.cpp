// The end of the program: the chain of exit procedures and Halt.
#include "pc/halt.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pc/state.h"

namespace pc {

namespace {

std::vector<ExitProc> exitProcs;
HaltHook haltHook = nullptr;
int haltCode = 0;
InitialState haltState(exitProcs, haltCode);  // the halt hook is the entry's

[[noreturn]] void DefaultHalt(int exitCode) {
  std::fflush(nullptr);
  std::exit(exitCode & 0xFF);
}

}  // namespace

void AddExitProc(ExitProc proc) {
  if (proc != nullptr) exitProcs.push_back(proc);
}

int ExitCode() { return haltCode; }

void Halt(int exitCode) {
  haltCode = exitCode;
  // Each procedure leaves the chain before it runs, so one that halts again does not run twice.
  while (!exitProcs.empty()) {
    ExitProc proc = exitProcs.back();
    exitProcs.pop_back();
    proc();
  }
  if (haltHook != nullptr) haltHook(exitCode);
  DefaultHalt(exitCode);
}

void SetHaltHook(HaltHook hook) { haltHook = hook; }

void ResetExitProcs() {
  exitProcs.clear();
  haltCode = 0;
}

}  // namespace pc
