/*
 * Runs a table of byte strings through host::PrintableText and compares whole results: control and
 * malformed bytes must become uppercase \xNN escapes, while valid text passes unchanged.
 */
#include "host/os/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PrintableText, ControlsDelC1AndMalformedBytesBecomeEscapes) {
  struct Case {
    // A std::string with its own length, so the case with an embedded NUL keeps all three bytes.
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain /tmp/x 'a=b'", "plain /tmp/x 'a=b'"},
      {"\x1B[2J\x07\r\n\t", "\\x1B[2J\\x07\\x0D\\x0A\\x09"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x7F", "\\x7F"},
      {"M\xC3\xBCller \xE2\x82\xAC", "M\xC3\xBCller \xE2\x82\xAC"},  // UTF-8 stays
      {"\xC2\x9B" "31m", "\\xC2\\x9B31m"},                             // C1 CSI
      {"\xFF\xC3(", "\\xFF\\xC3("},                                    // malformed
      {"\xE2\x82", "\\xE2\\x82"},                                      // cut short
  };
  for (const Case& c : cases) EXPECT_EQ(host::PrintableText(c.text), c.shown) << c.shown;
}

}  // namespace
