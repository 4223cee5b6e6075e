// The scripted PC fixture of the screen layer and the layers above it.
#pragma once

#include "screen/console.h"
#include "screen/keyboard.h"
#include "support/scripted_host.h"

namespace stikrtest {

// PcTest plus the console state and the console's pending key byte reset, for tests of
// the screen layer and above.
class ScriptedPcFixture : public PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    screen::consoleState = screen::ConsoleState{};
    screen::ResetConsoleReadChar();
  }
};

}  // namespace stikrtest
