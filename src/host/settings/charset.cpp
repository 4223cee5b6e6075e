/*
 * Matches charset names without regard to case, and tests other encodings by asking iconv itself.
 */
#include "host/settings/charset.h"

#include <iconv.h>

#include "host/settings/config.h"
#include "pc/ascii.h"

namespace host {

bool ParseCharset(std::string_view value, pc::TextCharset& charset) {
  if (value.empty() || pc::SameAsciiLetters(value, "auto")) {
    charset = pc::TextCharset::Auto;
  } else if (pc::SameAsciiLetters(value, "cp437")) {
    charset = pc::TextCharset::Cp437;
  } else if (pc::SameAsciiLetters(value, "utf-8") || pc::SameAsciiLetters(value, "utf8")) {
    charset = pc::TextCharset::Utf8;
  } else {
    // The caller's charset keeps its earlier value here.
    return false;
  }
  return true;
}

bool IconvKnows(std::string_view name) {
  if (name.empty()) return false;
  // The copy supplies the terminating NUL that a string_view may lack; iconv_open signals failure
  // with -1, not null.
  iconv_t conversion = iconv_open("UTF-8", std::string(name).c_str());
  if (conversion == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(conversion);
  return true;
}

}  // namespace host
