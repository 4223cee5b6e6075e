/*
 * Turns charset names into the program's text charset and asks iconv whether it knows a name.
 * ReadCharsetSetting looks up the CHARSET setting and passes it to ParseCharset, which ignores
 * ASCII case and takes an empty value as auto.
 */
#include "host/charset.h"

#include <iconv.h>

#include "host/config.h"

namespace host {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

bool ParseCharset(std::string_view value, pc::TextCharset& charset) {
  std::string name = Lower(value);
  if (name.empty() || name == "auto") {
    charset = pc::TextCharset::Auto;
  } else if (name == "cp437") {
    charset = pc::TextCharset::Cp437;
  } else if (name == "utf-8" || name == "utf8") {
    charset = pc::TextCharset::Utf8;
  } else {
    return false;
  }
  return true;
}

bool ReadCharsetSetting(pc::TextCharset& charset, std::string& error) {
  // ParseCharset leaves charset alone when it refuses a name, so Auto stands after an error.
  charset = pc::TextCharset::Auto;
  // The file's value was checked when the file was read; the environment's is checked here.
  Setting setting = LookupSetting("CHARSET");
  if (ParseCharset(setting.value, charset)) return true;
  error = "STIKR_CHARSET is '" + setting.value + "'; it must be auto, cp437 or utf-8";
  return false;
}

bool IconvKnows(std::string_view name) {
  if (name.empty()) return false;
  // iconv_open needs a terminated string, which a string_view does not promise; its failure value
  // is -1, not null.
  iconv_t conversion = iconv_open("UTF-8", std::string(name).c_str());
  if (conversion == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(conversion);
  return true;
}

}  // namespace host
