#include "host/settings/background.h"

#include <cctype>
#include <cstddef>

namespace host {

namespace {

// a in any case equals b in small letters.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return true;
}

}  // namespace

Background BackgroundNamed(const char* name) {
  if (name != nullptr && SameLetters(name, "terminal")) return Background::Terminal;
  return Background::Black;
}

bool IsBackgroundName(std::string_view name) { return SameLetters(name, "black") || SameLetters(name, "terminal"); }

}  // namespace host
