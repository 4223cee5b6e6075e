// The screen's background as the user chooses it: STIKR_BACKGROUND (or BACKGROUND in the
// configuration file) is "black" or "terminal", in any case.
#pragma once

#include <cstdint>
#include <string_view>

namespace host {

// Where the terminal has colours, the background of the screen: the PC's black everywhere,
// as a VGA shows it, or the normal attribute (grey on black) in the terminal's own default
// colours, every other attribute keeping its own.
enum class Background : std::uint8_t { Black, Terminal };

// The background a setting names ("black" or "terminal", any case); the default for none
// or an unknown one.
Background BackgroundNamed(const char* name);
// Whether a value names a background ("black" or "terminal", any case).
bool IsBackgroundName(std::string_view name);

}  // namespace host
