// ASCII text that every layer and the host share: DOS names and the label file language
// know only the 26 ASCII letters' case, the two wildcards, and plain decimal numbers.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/shortstring.h"

namespace pc {

constexpr std::uint8_t UpperAscii(std::uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}
constexpr char UpperAscii(char c) { return static_cast<char>(UpperAscii(static_cast<std::uint8_t>(c))); }

// The same text but for the case of its ASCII letters.
constexpr bool SameAsciiLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

// Whether a name or file specification holds a '*' or a '?'.
constexpr bool HasWildcards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// The decimal digits of the value, after a '-' when it is negative.
ShortString<20> Decimal(long long value);

}  // namespace pc
