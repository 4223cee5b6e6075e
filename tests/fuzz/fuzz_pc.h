// What the fuzz targets share: the scripted PC they run on, set up once, and the check that
// ends a run as a finding.
#pragma once

#include <cstdlib>
#include <memory>

#include "support/scripted_host.h"

namespace fuzzpc {

inline stikrtest::ScriptedPc& Pc() {
  static std::unique_ptr<stikrtest::ScriptedPc> pc = stikrtest::SetUpPc();
  return *pc;
}

inline void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace fuzzpc
