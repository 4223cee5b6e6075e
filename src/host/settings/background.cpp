/*
 * Turns a background name into its value, with black for null or unknown names, and separately
 * tells whether a name is known.
 */
#include "host/settings/background.h"

#include "pc/ascii.h"

namespace host {

Background BackgroundNamed(const char* name) {
  if (name != nullptr && pc::SameAsciiLetters(name, "terminal")) return Background::Terminal;
  return Background::Black;
}

bool IsBackgroundName(std::string_view name) {
  return pc::SameAsciiLetters(name, "black") || pc::SameAsciiLetters(name, "terminal");
}

}  // namespace host
