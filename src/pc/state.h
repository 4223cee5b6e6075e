// Program-wide state, put back as at program start in one call.
//
// Each module that keeps program-wide state says so once, beside the definitions:
//   const pc::InitialState readerState(labelBlock, labelNumber);
// which keeps the variables' initial values and registers the module's one reset;
//   const pc::StateReset machineReset(ResetMachine);
// registers a reset function instead. ResetProgramState runs the resets of every module
// linked in; a reset only puts its own module's variables back, so their order does not
// matter. The entry's wiring (the host, the halt hook, the command line) is not reset: whoever
// resets sets it up again.
#pragma once

#include <functional>
#include <tuple>

namespace pc {

void ResetProgramState();

class StateReset {
 public:
  explicit StateReset(std::function<void()> reset);
  StateReset(const StateReset&) = delete;
  StateReset& operator=(const StateReset&) = delete;
};

template <typename... T>
class InitialState {
 public:
  explicit InitialState(T&... variables)
      : variables_(variables...), initial_(variables...), reset_([this] { Reset(); }) {}
  void Reset() { variables_ = initial_; }

 private:
  std::tuple<T&...> variables_;
  const std::tuple<T...> initial_;
  StateReset reset_;
};

}  // namespace pc
