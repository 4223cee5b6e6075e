/*
 * Copies text one UTF-8 character at a time, replacing each byte of an unprintable one with a
 * four-character escape.
 */
#include "host/os/printable_text.h"

#include <cstdio>

#include "pc/cp437.h"

namespace host {

namespace {

void AppendEscape(std::uint8_t byte, std::string& out) {
  char escape[5];
  std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(byte));
  out += escape;
}

}  // namespace

std::string PrintableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    auto byte = static_cast<std::uint8_t>(text[at]);
    std::size_t next = at;
    char32_t cp = 0;
    bool printable = false;
    if (byte < 0x80) {
      printable = byte >= 0x20 && byte != 0x7F;
      next = at + 1;
    } else if (pc::DecodeUtf8(text, next, cp)) {
      printable = cp >= 0xA0;  // a whole character, unless it is a C1 control
    } else {
      // Passes over one malformed byte only, so decoding starts again at the byte after it.
      next = at + 1;
    }
    // A rejected character is escaped byte by byte: U+0085, stored as C2 85, becomes \xC2\x85.
    for (; at < next; ++at) {
      if (printable) {
        out += text[at];
      } else {
        AppendEscape(static_cast<std::uint8_t>(text[at]), out);
      }
    }
  }
  return out;
}

}  // namespace host
