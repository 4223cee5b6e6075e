// Text of other systems (UTF-8) turned into the PC's code page (pc/codepage.h), one byte per
// character, with its stand-ins for the characters the code page does not have. Shared by
// the label file reader and the host binding (names), so screen, paper and names agree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/shortstring.h"

namespace pc {

// How label text is read: line by line UTF-8 where it is well-formed (Auto), every byte as
// the PC's code page (Cp437, named for the default), or strict UTF-8.
enum class TextCharset { Auto, Cp437, Utf8 };
void SetTextCharset(TextCharset charset);
TextCharset GetTextCharset();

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
// that plain ASCII or code page bytes would not give by themselves.
bool IsUtf8Text(std::string_view bytes);

// Appends the code page form of UTF-8 text to `out` (which cuts it at its size): at most
// `maxCharacters` characters of the text, each byte that is not part of a well-formed
// sequence one "?". A combining accent after an ASCII letter makes the accented letter when
// the code page has it and is dropped otherwise, as the letter's accent would be.
void AppendUtf8AsCodePage(String& out, const std::uint8_t* text, std::size_t size,
                       std::size_t maxCharacters);

// UTF-8 decoded strictly, as AppendUtf8AsCodePage does it, without a limit.
std::string Utf8ToCodePage(std::string_view utf8);

// Text of the host (a file name, an argument): transcoded when it is UTF-8 text, otherwise
// taken byte for byte as the code page.
std::string CodePageFromHostText(std::string_view text);

}  // namespace pc
