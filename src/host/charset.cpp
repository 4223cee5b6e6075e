#include "host/charset.h"

#include "host/config.h"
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

bool ReadCharsetSetting(pc::TextCharset& charset, std::string& error) {
  charset = pc::TextCharset::Auto;
  // The file's value was checked when the file was read; the environment's is checked here.
  Setting setting = LookupSetting("CHARSET");
  if (ParseCharset(setting.value, charset)) return true;
  error = "STIKR_CHARSET is '" + setting.value + "'; it must be auto, cp437 or utf-8";
  return false;
}

}  // namespace host
