/*
 * Checks how a name becomes a pc::TextCharset, first through the parser alone, then through
 * STIKR_CHARSET in the process environment, where a refused value also yields a message. The
 * second test steps through unset, good and bad values in turn and leaves the variable unset.
 */
#include "host/settings/charset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "host/settings/config.h"

namespace {

TEST(CharsetSetting, NamesInAnyCase) {
  struct Named {
    const char* value;
    std::optional<pc::TextCharset> charset;
  };
  const Named named[] = {
      {"", pc::TextCharset::Auto},        {"auto", pc::TextCharset::Auto},   {"AUTO", pc::TextCharset::Auto},
      {"cp437", pc::TextCharset::Cp437},  {"CP437", pc::TextCharset::Cp437}, {"utf-8", pc::TextCharset::Utf8},
      {"UTF-8", pc::TextCharset::Utf8},   {"utf8", pc::TextCharset::Utf8},   {"latin1", std::nullopt},
      {"437", std::nullopt},              {"utf-8 ", std::nullopt},          {"u", std::nullopt},
  };
  for (const Named& n : named) {
    // Starts as Cp437, so a row that expects Auto or Utf8 passes only if the parser stored its
    // result.
    pc::TextCharset charset = pc::TextCharset::Cp437;
    bool known = host::ParseCharset(n.value, charset);
    EXPECT_EQ(known, n.charset.has_value()) << n.value;
    if (n.charset) {
      EXPECT_EQ(charset, *n.charset) << n.value;
    }
  }
}

TEST(CharsetSetting, TheEnvironmentChooses) {
  pc::TextCharset charset = pc::TextCharset::Cp437;
  std::string error;
  unsetenv("STIKR_CHARSET");
  EXPECT_TRUE(host::ReadCharsetSetting(charset, error));
  // The variable held Cp437 before the call, so an unset setting is written as Auto, not left
  // alone.
  EXPECT_EQ(charset, pc::TextCharset::Auto);
  setenv("STIKR_CHARSET", "cp437", 1);
  EXPECT_TRUE(host::ReadCharsetSetting(charset, error));
  EXPECT_EQ(charset, pc::TextCharset::Cp437);
  setenv("STIKR_CHARSET", "ebcdic", 1);
  EXPECT_FALSE(host::ReadCharsetSetting(charset, error));
  EXPECT_EQ(error, "STIKR_CHARSET is 'ebcdic'; it must be auto, cp437 or utf-8");
  unsetenv("STIKR_CHARSET");
}

}  // namespace
