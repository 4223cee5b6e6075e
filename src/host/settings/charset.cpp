#include "host/settings/charset.h"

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

}  // namespace host
