/*
 * Pads, compares and rewrites short strings byte by byte. ReplaceChar edits its argument in place;
 * the others leave their arguments unchanged and return the result.
 */
#include "labelfile/text.h"
#include "pc/ascii.h"

namespace labelfile {

pc::String UpperCase(const pc::String& s) {
  pc::String result(s);
  for (std::size_t i = 0; i < result.size(); ++i) {
    result[i] = pc::UpperAscii(result[i]);
  }
  return result;
}

void ReplaceChar(pc::String& s, std::uint8_t oldChar, std::uint8_t newChar, std::size_t start) {
  // Position 0 would be the length, not a character: start at the first one.
  for (std::size_t i = start == 0 ? 0 : start - 1; i < s.size(); ++i) {
    if (s[i] == oldChar) s[i] = newChar;
  }
}

bool StartsWith(const pc::String& s, const pc::String& prefix) { return s.view().starts_with(prefix.view()); }

pc::String RemoveBlanks(const pc::String& s) {
  pc::String result;
  for (std::uint8_t c : s) {
    // Drops tabs and other control bytes along with blanks, wherever they stand; bytes from 80h up
    // stay because c is unsigned.
    if (c > 0x20) result.push_back(c);
  }
  return result;
}

pc::String CharString(std::size_t n, std::uint8_t c) {
  pc::String result;
  result.append(n, c);
  return result;
}

pc::String PadLeft(const pc::String& s, std::uint8_t c, std::size_t width) {
  // Text already wide enough is returned uncut, and the unsigned subtraction below cannot wrap.
  if (s.size() >= width) return s;
  pc::String result = CharString(width - s.size(), c);
  result += s;
  return result;
}

pc::String PadRight(const pc::String& s, std::uint8_t c, std::size_t width) {
  pc::String result = s;
  if (result.size() < width) result.append(width - result.size(), c);
  return result;
}

}  // namespace labelfile
