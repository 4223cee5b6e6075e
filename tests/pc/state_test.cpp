// One reset for the program's state: every module's registered variables go back to the
// values they started with, and the entry's wiring stays.
#include "pc/state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "support/scripted_host.h"

namespace {

int counter = 7;
std::string name = "start";
struct Settings {
  int width = 80;
  bool on = true;
} settings;
std::vector<int> list{1, 2};
pc::InitialState testState(counter, name, settings, list);

int resets = 0;
const pc::StateReset countingReset([] { ++resets; });

class StateTest : public stikrtest::PcTest {};

TEST_F(StateTest, EveryRegisteredVariableGoesBackToItsStartValue) {
  counter = 1;
  name = "changed";
  settings = {40, false};
  list.clear();
  pc::ResetProgramState();
  EXPECT_EQ(counter, 7);
  EXPECT_EQ(name, "start");
  EXPECT_EQ(settings.width, 80);
  EXPECT_TRUE(settings.on);
  EXPECT_EQ(list, (std::vector<int>{1, 2}));
}

TEST_F(StateTest, EachRegisteredResetRunsOncePerReset) {
  int before = resets;
  pc::ResetProgramState();
  pc::ResetProgramState();
  EXPECT_EQ(resets, before + 2);
}

bool exitProcRan = false;

TEST_F(StateTest, ThePcComesBackAsAtPowerOnAndTheWiringStays) {
  pc::PushKey(0x1E61);
  pc::WriteByte(0xB800, 0, 'X');
  exitProcRan = false;
  pc::AddExitProc([] { exitProcRan = true; });
  pc::ResetProgramState();
  EXPECT_EQ(pc::PendingKeys(), 0u);
  EXPECT_EQ(pc::ReadByte(0xB800, 0), ' ');  // the video mode set afresh
  EXPECT_EQ(&pc::CurrentHost(), &Host());
  EXPECT_EQ(pc::ParamStr(0).str(), "C:\\STIKR.EXE");
  EXPECT_EQ(HaltCode([] { pc::Halt(9); }), 9);  // still the tests' halt hook
  EXPECT_FALSE(exitProcRan);
}

}  // namespace
