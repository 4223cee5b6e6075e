/*
 * Checks the code page and table settings and applies them to the PC model. The code page goes
 * first, then ports 1 to 3 in turn, and the first bad value ends the work. What was applied before
 * it stays applied.
 */
#include "host/settings/codepage_setting.h"

#include "host/settings/config.h"
#include "host/os/printable_text.h"
#include "pc/ascii.h"
#include "pc/codepage.h"

namespace host {

namespace {

const char kCodePageChoices[] = "437, 850, 852, 858, 860, 863, 865 or 866";

}  // namespace

bool NamesCodePage(std::string_view value) {
  int number = 0;
  return pc::CodePageNamed(value, number);
}

bool NamesTableSetting(std::string_view value) {
  return pc::SameAsciiLetters(value, "send") || pc::SameAsciiLetters(value, "off");
}

bool TakeCodePageSettings(std::string& error) {
  Setting codePage = LookupSetting("CODEPAGE");
  // Stands when the setting is empty, so the default page is selected like a chosen one.
  int number = pc::kDefaultCodePage;
  if (!codePage.value.empty() && !pc::CodePageNamed(codePage.value, number)) {
    error = "STIKR_CODEPAGE is '" + PrintableText(codePage.value) + "'; it must be " + kCodePageChoices;
    return false;
  }
  // A valid page number can still fail here.
  if (!pc::SelectCodePage(number)) {
    error = "code page " + std::to_string(number) + " has no converter on this system (iconv IBM" +
            std::to_string(number) + ")";
    return false;
  }
  for (int port = 1; port <= 3; ++port) {
    std::string key = "LPT" + std::to_string(port) + "_TABLE";
    Setting table = LookupSetting(key);
    if (!table.value.empty() && !NamesTableSetting(table.value)) {
      error = "STIKR_" + key + " is '" + PrintableText(table.value) + "'; it must be send or off";
      return false;
    }
    // An empty value is not "send", so an unset port is switched off.
    pc::SetPrinterTableSent(port, pc::SameAsciiLetters(table.value, "send"));
  }
  return true;
}

}  // namespace host
