// Code page 437, the PC's character set: the glyph of every byte, and text of other
// systems (UTF-8) turned into it, one byte per character, with documented stand-ins for the
// characters the code page does not have. Shared by the label file reader and the host
// binding (names), so both turn text into the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// The Unicode code point of the glyph for a byte (0 is drawn as a blank).
char32_t Cp437Glyph(std::uint8_t byte);

// The byte of the upper half (80h..FFh) whose glyph is the code point; false when there is
// none. ASCII and the control-range glyphs are not looked up here.
bool Cp437FromUnicode(char32_t codePoint, std::uint8_t& byte);

// Decodes one well-formed UTF-8 sequence at `at` (no overlong forms, no surrogates, nothing
// past U+10FFFF) and moves `at` past it. False, with `at` unchanged, when the bytes there do
// not form one.
bool DecodeUtf8(std::string_view bytes, std::size_t& at, char32_t& codePoint);

// True when the bytes are well-formed UTF-8 and hold at least one multibyte sequence: text
// that plain ASCII or code page 437 bytes would not give by themselves.
bool IsUtf8Text(std::string_view bytes);

// Appends the code page 437 form of one character: ASCII as it is, its own byte where the
// code page has one, else the stand-in: OE and oe for the ligatures, EUR for the euro sign,
// " and ' for the curly quotes, - for the dashes, ... for the ellipsis, a Latin letter
// without its accent, and ? for everything else.
void AppendCp437(char32_t codePoint, std::string& out);

// UTF-8 decoded strictly, each character as AppendCp437 gives it; every byte that is not
// part of a well-formed sequence becomes ?.
std::string Utf8ToCp437(std::string_view utf8);

// Text of the host (a file name, an argument): transcoded when it is UTF-8 text, otherwise
// taken byte for byte as code page 437.
std::string Cp437FromHostText(std::string_view text);

}  // namespace pc
