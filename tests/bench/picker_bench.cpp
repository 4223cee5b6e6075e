// How long the file picker takes to open its list over a large directory: from the call
// until the list is on the screen and the picker waits for a key. Each run lists the whole
// directory afresh (the drive reads the directory at every search).
//
//   picker_bench DIRECTORY [RUNS]   prints the median and the fastest time in milliseconds
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/runtime.h"
#include "pc/state.h"
#include "screen/console.h"
#include "screen/display.h"
#include "support/scripted_host.h"
#include "windows/picker.h"
#include "windows/windowstack.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY [RUNS]\n", argv[0]);
    return 2;
  }
  std::string dir = argv[1];
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
  using Clock = std::chrono::steady_clock;

  pc::ResetProgramState();
  stikrtest::ScriptedHost host(dir, dir, dir);
  pc::SetHost(&host);
  screen::RefreshVideoState();
  windows::InitWindowStack();

  std::vector<double> times;
  Clock::time_point start, shown;
  host.OnKeyWait([&] { shown = Clock::now(); });
  int listed = 0;
  for (int i = 0; i < runs; ++i) {
    host.Script({stikrtest::Esc});
    pc::String name;
    start = Clock::now();
    int code = windows::PromptAndPickFile("*.*", name);
    if (code != 27) {
      std::fprintf(stderr, "the picker ended with code %d\n", code);
      return 1;
    }
    listed = windows::MaxEntries;
    times.push_back(std::chrono::duration<double, std::milli>(shown - start).count());
  }
  pc::SetHost(nullptr);
  std::sort(times.begin(), times.end());
  std::printf("picker_open_ms median %.3f fastest %.3f runs %d table %d\n", times[times.size() / 2],
              times.front(), runs, listed);
  return 0;
}
