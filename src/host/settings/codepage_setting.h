// The PC's code page as the user chooses it: STIKR_CODEPAGE (or CODEPAGE in the configuration
// file) is 437 (the default), 850, 852, 858, 860, 863, 865 or 866; and for each printer port
// STIKR_LPTn_TABLE (or LPTn_TABLE) "send" to select that code page's table on the printer
// after each reset, or "off" (the default).
#pragma once

#include <string>
#include <string_view>

namespace host {

// Whether a value names a code page, or a table setting.
bool NamesCodePage(std::string_view value);
bool NamesTableSetting(std::string_view value);

// Hands the chosen code page and the ports' table settings to the PC model; false with a
// message for a value of the environment that names none (the file's were checked as it was read).
bool TakeCodePageSettings(std::string& error);

}  // namespace host
