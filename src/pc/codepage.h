// The PC's code page: which character each byte is, on the screen, in names and on paper.
// Code page 437 unless another is chosen (850, 852, 858, 860, 863, 865, 866). The upper
// half comes from glibc's converters (IBM437, IBM850, ...); the control range and 7Fh are the
// character generator's own glyphs (☺ ♥ ♪ ⌂), the same in every code page, as on a VGA.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pc {

constexpr int kDefaultCodePage = 437;

// The code pages the PC can run in, the default first.
std::span<const int> KnownCodePages();
bool IsKnownCodePage(int number);

// The code page a setting names: its number in decimal ("850"); false for any other text.
bool CodePageNamed(std::string_view text, int& number);

// Runs the PC in the code page from now on; false (and no change) for one it does not know
// or that the system's converters lack.
bool SelectCodePage(int number);
int ActiveCodePage();

// The Unicode code point of the glyph for a byte (0 is drawn as a blank).
char32_t Glyph(std::uint8_t byte);
// The same glyph as UTF-8 (every glyph lies in the Basic Multilingual Plane).
std::string GlyphUtf8(std::uint8_t byte);

// The glyph of a byte in a code page that need not be the active one; 0 for a code page that
// the converters lack.
char32_t GlyphIn(int codePage, std::uint8_t byte);

// The byte of the upper half (80h..FFh) whose glyph is the code point; false when there is
// none. ASCII and the control-range glyphs are not looked up here.
bool UpperHalfByte(char32_t codePoint, std::uint8_t& byte);

// The code page text of one character: ASCII as itself, else its byte, else a stand-in (the
// letter without its accents, Œ OE, € EUR, the curly quotes " and ', the dashes -, … ...),
// else "?". One to three characters. The glyphs of the control range (☺, ⌂) are "?": those
// bytes would reach the printer as control codes.
std::string_view CharacterText(char32_t codePoint);

// The plain ASCII text of a character whatever the code page: ASCII as itself, a Latin letter
// without its accents, the punctuation's stand-ins; empty for anything else.
std::string_view AsciiText(char32_t codePoint);

// The code page's byte for an ASCII letter with a combining accent; 0 when it lacks it.
std::uint8_t ComposedByte(std::uint8_t letter, char32_t accent);

// The code page's case table (used through pc/ascii.h's Capital and Small): the capital of
// each small letter and the small letter of each capital where the code page has both; every
// other byte as it is.
struct CaseTables {
  std::array<std::uint8_t, 256> capitals;
  std::array<std::uint8_t, 256> smalls;
};
const CaseTables& CaseTable();

// The ESC/P2 bytes that make a printer's character table the code page's: ESC ( t 3 0 1 d2 d3
// assigns it to table 1, ESC t 1 selects that table; kPrinterTableSelectionBytes of them.
constexpr std::size_t kPrinterTableSelectionBytes = 11;
std::string_view PrinterTableSelection(int codePage);

// Whether each reset (ESC @) of printer port 1..3 is followed by the selection of the active
// code page's table (the LPTn_TABLE setting); off unless set.
void SetPrinterTableSent(int port, bool sent);
// The bytes to send after each ESC @ on the port: the selection, or nothing.
std::string_view PrinterTableAfterReset(int port);

}  // namespace pc
