// The PC's glyphs on a terminal that is not spoken to in UTF-8: the ASCII stand-ins, and
// where code page 437's line drawing has the glyph, which of its bytes it is (the terminal's
// own line-drawing set is named by those).
#pragma once

#include <cstdint>

namespace host {

// The byte of code page 437 with the same glyph as the byte in the active code page; 0 when
// 437 has none (00h has the blank's glyph, like 20h, and stays 00h).
std::uint8_t AsCp437(std::uint8_t byte);

// The nearest printable ASCII character to the glyph of a byte of the active code page:
// letters without their accents, arrows as ^ v < >, lines as - = |, corners and crossings as
// +, shades and blocks as #, "?" for what has no stand-in (Cyrillic letters).
char AsciiStandIn(std::uint8_t byte);

}  // namespace host
