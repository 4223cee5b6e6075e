// STIKR_CODEPAGE and STIKR_LPTn_TABLE handed to the PC model, and the refusals of other values.
#include "host/settings/codepage_setting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/settings/config.h"
#include "pc/codepage.h"
#include "pc/state.h"

namespace {

// Points XDG_CONFIG_HOME at a directory that should not exist, so that the user's own
// configuration file supplies no values. ResetConfig follows because a loaded configuration is
// kept and would hide the change.
class CodePageSetting : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", "/nonexistent-stikr-config", 1);
    host::ResetConfig();
  }
  // The environment, the loaded configuration and the PC model's state all outlive a test, so each
  // is cleared here for the next one.
  void TearDown() override {
    for (const char* name : {"STIKR_CODEPAGE", "STIKR_LPT1_TABLE", "STIKR_LPT2_TABLE", "STIKR_LPT3_TABLE"}) unsetenv(name);
    unsetenv("XDG_CONFIG_HOME");
    host::ResetConfig();
    pc::ResetProgramState();
  }
};

TEST_F(CodePageSetting, TheChosenCodePageAndTablesReachThePc) {
  std::string error;
  ASSERT_TRUE(host::TakeCodePageSettings(error)) << error;
  EXPECT_EQ(pc::ActiveCodePage(), 437);
  EXPECT_EQ(pc::PrinterTableAfterReset(1), "");
  setenv("STIKR_CODEPAGE", "866", 1);
  // Capitals are accepted, and port 3 gets the selection for 866, the code page taken in the same
  // call.
  setenv("STIKR_LPT3_TABLE", "SEND", 1);
  setenv("STIKR_LPT1_TABLE", "off", 1);
  ASSERT_TRUE(host::TakeCodePageSettings(error)) << error;
  EXPECT_EQ(pc::ActiveCodePage(), 866);
  EXPECT_EQ(pc::PrinterTableAfterReset(1), "");
  EXPECT_EQ(pc::PrinterTableAfterReset(3), pc::PrinterTableSelection(866));
}

// The escape byte in the second row comes back as the four printable characters \x1B, while the
// [2J after it stays as written.
TEST_F(CodePageSetting, OtherValuesAreRefusedWithTheirBytesShownSafely) {
  struct Case {
    const char* variable;
    const char* value;
    const char* error;
  } cases[] = {
      {"STIKR_CODEPAGE", "1252", "STIKR_CODEPAGE is '1252'; it must be 437, 850, 852, 858, 860, 863, 865 or 866"},
      {"STIKR_CODEPAGE", "8\x1B[2J", "STIKR_CODEPAGE is '8\\x1B[2J'; it must be 437, 850, 852, 858, 860, 863, 865 or 866"},
      {"STIKR_LPT2_TABLE", "yes", "STIKR_LPT2_TABLE is 'yes'; it must be send or off"},
  };
  for (const Case& c : cases) {
    setenv(c.variable, c.value, 1);
    std::string error;
    EXPECT_FALSE(host::TakeCodePageSettings(error)) << c.value;
    EXPECT_EQ(error, c.error);
    // Without this a bad STIKR_CODEPAGE would still be set when the STIKR_LPT2_TABLE row runs.
    unsetenv(c.variable);
  }
  EXPECT_EQ(pc::ActiveCodePage(), 437);
}

}  // namespace
