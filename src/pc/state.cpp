#include "pc/state.h"

#include <utility>
#include <vector>

namespace pc {

namespace {

// Made on first use: the modules register during static initialisation, in any order.
std::vector<std::function<void()>>& Resets() {
  static std::vector<std::function<void()>> resets;
  return resets;
}

}  // namespace

StateReset::StateReset(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

void ResetProgramState() {
  for (const std::function<void()>& reset : Resets()) reset();
}

}  // namespace pc
