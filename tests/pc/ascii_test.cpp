// The ASCII text every layer and the host share.
#include "pc/ascii.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Both overloads are checked, the one for bytes and the one for char, where codes from 128 up may
// be negative. They must agree on all 256 codes.
TEST(UpperAscii, ChangesOnlyTheTwentySixLowerCaseLetters) {
  for (int c = 0; c < 256; ++c) {
    auto byte = static_cast<std::uint8_t>(c);
    std::uint8_t expected = c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : byte;
    EXPECT_EQ(pc::UpperAscii(byte), expected) << c;
    EXPECT_EQ(pc::UpperAscii(static_cast<char>(byte)), static_cast<char>(expected)) << c;
  }
}

// The directory part does not matter, a trailing dot is no wildcard, and an empty name has none.
TEST(HasWildcards, AStarOrAQuestionMarkAnywhere) {
  const std::pair<const char*, bool> cases[] = {
      {"*.LBL", true}, {"A?.X", true}, {"C:\\LBL\\*", true}, {"C:\\LBL\\MY.LBL", false}, {"", false},
      {"NAME.", false},
  };
  for (auto [text, wild] : cases) EXPECT_EQ(pc::HasWildcards(text), wild) << text;
}

// The smallest long long has no positive counterpart, so simply negating it before taking the
// digits would overflow.
TEST(Decimal, PlainDigitsWithASignWhenNegative) {
  const std::pair<long long, const char*> cases[] = {
      {0, "0"},           {7, "7"},   {-42, "-42"}, {65535, "65535"}, {-2147483648LL, "-2147483648"},
      {LLONG_MAX, "9223372036854775807"}, {LLONG_MIN, "-9223372036854775808"},
  };
  for (auto [value, text] : cases) EXPECT_EQ(pc::Decimal(value).str(), text) << value;
}

}  // namespace
