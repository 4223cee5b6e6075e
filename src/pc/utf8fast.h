// UTF-8 text into the code page at the cost of its bytes: runs of ASCII are found sixteen
// bytes at a time and copied whole, and each other character is decoded where it stands. It
// gives way to the plain decoder of pc/cp437.h (AppendUtf8AsCodePage, Utf8Scan), which it must
// agree with, wherever that has more to do: a malformed sequence, a combining accent.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pc/fastscan.h"
#include "pc/shortstring.h"

namespace pc {

// Whether [from, to) is well-formed UTF-8, as Utf8Scan finds it.
bool WellFormedUtf8(const std::uint8_t* from, const std::uint8_t* to);

// The length of the well-formed UTF-8 sequence at `at` (a byte of 80h or above) and its code
// point; 0 where it is malformed.
std::size_t Utf8SequenceAt(const std::uint8_t* at, const std::uint8_t* to, char32_t& codePoint);
// The code page text of a character of 80h or above, as AppendUtf8AsCodePage gives it; empty
// for a combining accent, which belongs to the character before it.
std::string_view Utf8CharacterText(char32_t codePoint);

// Appends to `out` the code page form of at most `maxCharacters` characters of the UTF-8 text
// [from, to), as AppendUtf8AsCodePage does into a string of 255 that is then cut to N, and checks
// that the rest of the text is well-formed too. False, with `out` in any state, where the text
// is malformed or holds a combining accent. `bang` is set when a character's text brought a "!".
template <std::size_t N>
bool AppendUtf8Fast(ShortString<N>& out, const std::uint8_t* from, const std::uint8_t* to,
                    std::size_t maxCharacters, bool& bang) {
  std::size_t characters = 0;
  while (from < to && characters < maxCharacters && !out.full()) {
    const std::uint8_t* high = fastscan::FirstHighByte(from, to);
    std::size_t run = std::min(static_cast<std::size_t>(high - from), maxCharacters - characters);
    out.append(from, run);  // the short string cuts what does not fit
    characters += run;
    from += run;
    if (from != high || from == to || characters == maxCharacters || out.full()) break;
    char32_t codePoint = 0;
    std::size_t length = Utf8SequenceAt(from, to, codePoint);
    std::string_view text = length == 0 ? std::string_view() : Utf8CharacterText(codePoint);
    if (text.empty()) return false;
    bang |= text.find('!') != std::string_view::npos;
    out += text;
    ++characters;
    from += length;
  }
  // A combining accent after the last character kept would still change it.
  if (from < to && *from >= 0x80) {
    char32_t codePoint = 0;
    if (Utf8SequenceAt(from, to, codePoint) != 0 && Utf8CharacterText(codePoint).empty()) return false;
  }
  return WellFormedUtf8(from, to);
}

}  // namespace pc
