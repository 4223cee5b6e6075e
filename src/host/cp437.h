// Code page 437 as the PC's character generator draws it: every byte, the control range
// and 7Fh included, is a visible glyph, so nothing from video memory can ever reach the
// terminal as a control character.
#pragma once

#include <cstdint>

namespace host {

// The Unicode code point of the glyph for a byte (0 is drawn as a blank).
char32_t Cp437Glyph(std::uint8_t byte);

// The nearest printable ASCII character to the glyph of a byte, for a terminal that is not
// spoken to in UTF-8: letters without their accents, arrows as ^ v < >, lines as - = |,
// corners and crossings as +, shades and blocks as #.
char Cp437AsciiStandIn(std::uint8_t byte);

// The byte whose glyph is the code point, for typed characters outside ASCII; false when
// the upper half of the code page has no such glyph.
bool Cp437FromUnicode(char32_t codePoint, std::uint8_t& byte);

}  // namespace host
