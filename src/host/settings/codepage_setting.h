// The PC's code page as the user chooses it: STIKR_CODEPAGE (or CODEPAGE in the configuration
// file) is 437 (the default), 850, 852, 858, 860, 863, 865 or 866; and for each printer port
// STIKR_LPTn_TABLE (or LPTn_TABLE) "send" to select that code page's table on the printer
// after each reset, or "off" (the default). The values are read by config.h.
#pragma once

#include <string_view>

namespace host {

// The code pages one may choose, as the messages list them.
constexpr char kCodePageChoices[] = "437, 850, 852, 858, 860, 863, 865 or 866";

// Whether a value names a code page (one of kCodePageChoices), or a table setting.
bool NamesCodePage(std::string_view value);
bool NamesTableSetting(std::string_view value);

}  // namespace host
