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

// Whether iconv can turn text of the encoding `name` (such as WINDOWS-1252 or UTF-16LE)
// into UTF-8: the names a mailing list's encoding may have.
bool IconvKnows(std::string_view name);

}  // namespace host
