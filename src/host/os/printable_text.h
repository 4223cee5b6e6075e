// Text from outside (a file, a name) made safe to write to a terminal: what is not a printable
// character of well-formed UTF-8 (control bytes, DEL, the C1 controls, malformed bytes) is
// shown as \xNN, so nothing written can move the cursor, ring or change the terminal's modes.
#pragma once

#include <string>
#include <string_view>

namespace host {

std::string PrintableText(std::string_view text);

}  // namespace host
