// The character set of the label files, as the user chooses it: STIKR_CHARSET (or CHARSET in
// the configuration file) is "auto" (or unset or empty), "cp437" or "utf-8" ("utf8" too), in
// any case.
#pragma once

#include <string>
#include <string_view>

#include "pc/cp437.h"

namespace host {

// The setting a value names; false for a value that names none.
bool ParseCharset(std::string_view value, pc::TextCharset& charset);

}  // namespace host
