// Text as a spreadsheet's "Unicode text" holds it: UTF-16LE after its byte-order mark.
#pragma once

#include <string>

#include "pc/cp437.h"

namespace stikrtest {

// UTF-8 text (of the Basic Multilingual Plane) as UTF-16LE with a byte-order mark.
inline std::string Utf16Le(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  std::size_t at = 0;
  char32_t c;
  while (at < utf8.size() && pc::DecodeUtf8(utf8, at, c)) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

}  // namespace stikrtest
