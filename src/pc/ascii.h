// Letters and numbers that every layer and the host share, and the one home of case:
// - the 26 ASCII letters' case, for what is ASCII by its nature (the label file language's
//   words, device and setting names, file extensions of the host);
// - the code page's case, for text of the PC (DOS names, label text searched): every letter
//   of the chosen code page, ü with Ü, ł with Ł; accents still count (é is no e);
// and the two wildcards and plain decimal numbers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/shortstring.h"

namespace pc {

constexpr std::uint8_t UpperAscii(std::uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}
constexpr char UpperAscii(char c) { return static_cast<char>(UpperAscii(static_cast<std::uint8_t>(c))); }
constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The capital of a byte of the PC's code page (itself when it is no small letter with one).
std::uint8_t Capital(std::uint8_t byte);
inline char Capital(char c) { return static_cast<char>(Capital(static_cast<std::uint8_t>(c))); }
// The small letter of a capital of the code page (itself otherwise).
std::uint8_t Small(std::uint8_t byte);
// The capital of every byte, for folding a whole text with one look-up per byte.
const std::array<std::uint8_t, 256>& CapitalTable();
// The text with every letter in capitals.
std::string Capitals(std::string_view text);
template <std::size_t N>
ShortString<N> Capitals(const ShortString<N>& text) {
  const auto& capitals = CapitalTable();
  ShortString<N> out(text);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = capitals[out[i]];
  return out;
}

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
