// The command row: the command bar and the number entry.
#pragma once

#include <cstdint>

#include "pc/shortstring.h"

namespace dialogs {

void ShowCommandBar();
std::int16_t ReadNumber(const pc::String& prompt, const pc::String& illegalMessage, std::int16_t low,
                        std::int16_t high);

}  // namespace dialogs
