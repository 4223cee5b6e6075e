// Code page 437, the PC's character set: the glyph of every byte, and text of other
// systems (UTF-8) turned into it, one byte per character, with documented stand-ins for the
// characters the code page does not have: Œ OE, € EUR, the curly quotes " and ', the
// dashes -, … ..., any other Latin letter without its accents, anything else "?". Shared by
// the label file reader and the host binding (names), so screen, paper and names agree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/shortstring.h"

namespace pc {

// How label text is read: line by line UTF-8 where it is well-formed (Auto), every byte as
// code page 437, or strict UTF-8.
enum class TextCharset { Auto, Cp437, Utf8 };
void SetTextCharset(TextCharset charset);
TextCharset GetTextCharset();

// The Unicode code point of the glyph for a byte (0 is drawn as a blank).
char32_t Cp437Glyph(std::uint8_t byte);
// The same glyph as UTF-8 (every glyph lies in the Basic Multilingual Plane).
std::string Cp437Utf8(std::uint8_t byte);

// The byte of the upper half (80h..FFh) whose glyph is the code point; false when there is
// none. ASCII and the control-range glyphs are not looked up here.
bool Cp437FromUnicode(char32_t codePoint, std::uint8_t& byte);

// The code page text of one character: ASCII as itself, else its byte, its stand-in or "?".
// One to three characters. The glyphs of the control range (☺, ⌂) are "?": those bytes
// would reach the printer as control codes.
std::string_view Cp437Text(char32_t codePoint);

// Appends Cp437Text(codePoint).
void AppendCp437(char32_t codePoint, std::string& out);

// Strict UTF-8, a byte at a time: overlong forms, surrogates and code points above 10FFFFh
// are malformed, and a malformed sequence ends at the first byte that cannot continue it.
class Utf8Decoder {
 public:
  enum class Step {
    Pending,          // the byte began or continued a sequence
    Character,        // the byte completed Character()
    Malformed,        // the byte is malformed on its own
    MalformedBefore,  // the Taken() bytes before this one are malformed; feed this one again
  };
  // Takes the next byte of the text and tells what it completed.
  Step Feed(std::uint8_t byte);
  bool Pending() const { return needed_ != 0; }
  char32_t Character() const { return codePoint_; }
  std::size_t Taken() const { return taken_; }  // bytes of the sequence so far

 private:
  char32_t codePoint_ = 0;
  std::uint8_t needed_ = 0;  // continuation bytes still to come
  std::uint8_t taken_ = 0;
  std::uint8_t low_ = 0x80, high_ = 0xBF;
};

// Decodes one well-formed UTF-8 sequence at `at` and moves `at` past it. False, with `at`
// unchanged, when the bytes there do not form one.
bool DecodeUtf8(std::string_view bytes, std::size_t& at, char32_t& codePoint);

// What a look over some UTF-8 text found: whether all of it is well-formed and whether it
// holds a character of more than one byte. Fed in pieces; Finish() at the end of the text.
class Utf8Scan {
 public:
  void Feed(const std::uint8_t* bytes, std::size_t count);
  void Finish();
  bool Malformed() const { return malformed_; }
  bool Multibyte() const { return multibyte_; }

 private:
  Utf8Decoder decoder_;
  bool malformed_ = false;
  bool multibyte_ = false;
};

// True when the bytes are well-formed UTF-8 and hold at least one multibyte sequence: text
// that plain ASCII or code page 437 bytes would not give by themselves.
bool IsUtf8Text(std::string_view bytes);

// Appends the code page form of UTF-8 text to `out` (which cuts it at its size): at most
// `maxCharacters` characters of the text, each byte that is not part of a well-formed
// sequence one "?". A combining accent after an ASCII letter makes the accented letter when
// the code page has it and is dropped otherwise, as the letter's accent would be.
void AppendUtf8AsCp437(String& out, const std::uint8_t* text, std::size_t size,
                       std::size_t maxCharacters);

// UTF-8 decoded strictly, as AppendUtf8AsCp437 does it, without a limit.
std::string Utf8ToCp437(std::string_view utf8);

// Text of the host (a file name, an argument): transcoded when it is UTF-8 text, otherwise
// taken byte for byte as code page 437.
std::string Cp437FromHostText(std::string_view text);

}  // namespace pc
