/*
 * Decodes and checks UTF-8 one sequence at a time, a length of 0 marking a malformed one; the
 * validator skips ASCII runs and steps on by the decoder's lengths.
 */
#include "pc/utf8fast.h"

#include "pc/codepage.h"

namespace pc {

namespace {

bool Continues(std::uint8_t byte, std::uint8_t low = 0x80, std::uint8_t high = 0xBF) {
  return byte >= low && byte <= high;
}

}  // namespace

// The first continuation byte's range rules out overlong forms, surrogates and code points
// past 10FFFFh.
std::size_t Utf8SequenceAt(const std::uint8_t* at, const std::uint8_t* to, char32_t& codePoint) {
  std::uint8_t lead = at[0];
  std::size_t left = static_cast<std::size_t>(to - at);
  if (lead >= 0xC2 && lead <= 0xDF) {
    // `left` is tested before at[1] is read, so a sequence cut short by `to` counts as malformed.
    if (left < 2 || !Continues(at[1])) return 0;
    codePoint = static_cast<char32_t>((lead & 0x1F) << 6 | (at[1] & 0x3F));
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    // E0h 9Fh BFh would give 7FFh, which fits two bytes; EDh A0h 80h would give the surrogate
    // D800h.
    std::uint8_t low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    if (left < 3 || !Continues(at[1], low, high) || !Continues(at[2])) return 0;
    codePoint = static_cast<char32_t>((lead & 0x0F) << 12 | (at[1] & 0x3F) << 6 | (at[2] & 0x3F));
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    std::uint8_t low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    if (left < 4 || !Continues(at[1], low, high) || !Continues(at[2]) || !Continues(at[3])) return 0;
    codePoint = static_cast<char32_t>((lead & 0x07) << 18 | (at[1] & 0x3F) << 12 | (at[2] & 0x3F) << 6 |
                                      (at[3] & 0x3F));
    return 4;
  }
  // Stray continuation bytes, C0h, C1h and F5h upwards end here, with codePoint untouched.
  return 0;
}

std::string_view Utf8CharacterText(char32_t codePoint) {
  // The empty text makes AppendUtf8Fast give up.
  if (codePoint >= 0x0300 && codePoint <= 0x036F) return {};
  return CharacterText(codePoint);
}

bool WellFormedUtf8(const std::uint8_t* from, const std::uint8_t* to) {
  for (;;) {
    from = fastscan::FirstHighByte(from, to);
    if (from == to) return true;
    char32_t codePoint = 0;
    std::size_t length = Utf8SequenceAt(from, to, codePoint);
    if (length == 0) return false;
    // The length never exceeds the bytes left, so `from` cannot jump over `to`.
    from += length;
  }
}

}  // namespace pc
