#include "host/settings/charset.h"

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
    return false;
  }
  return true;
}

}  // namespace host
