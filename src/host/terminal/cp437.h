// Code page 437 as the PC's character generator draws it: every byte, the control range
// and 7Fh included, is a visible glyph, so nothing from video memory can ever reach the
// terminal as a control character.
#pragma once

#include <cstdint>

#include "pc/cp437.h"

namespace host {

// The glyphs and the typed characters of the upper half, as the PC model has them.
using pc::Cp437FromUnicode;
using pc::Cp437Glyph;

// The nearest printable ASCII character to the glyph of a byte, for a terminal that is not
// spoken to in UTF-8: letters without their accents, arrows as ^ v < >, lines as - = |,
// corners and crossings as +, shades and blocks as #.
char Cp437AsciiStandIn(std::uint8_t byte);

}  // namespace host
