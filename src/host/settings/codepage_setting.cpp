#include "host/settings/codepage_setting.h"

#include "pc/ascii.h"
#include "pc/codepage.h"

namespace host {

bool NamesCodePage(std::string_view value) {
  int number = 0;
  return pc::CodePageNamed(value, number);
}

bool NamesTableSetting(std::string_view value) {
  return pc::SameAsciiLetters(value, "send") || pc::SameAsciiLetters(value, "off");
}

}  // namespace host
