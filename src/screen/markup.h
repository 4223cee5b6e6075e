// Markup strings ("\!" toggles reverse video, "\@" breaks the line), the key prompt,
// reverse video, blink and the error signal.
#pragma once

#include <cstdint>

#include "pc/shortstring.h"

namespace screen {

extern std::uint8_t savedAttribute;

void WriteMarkup(std::uint8_t column, std::uint8_t row, const pc::String& text);
std::uint8_t PromptForKey(std::uint8_t column, std::uint8_t row, const pc::String& text);
void ReverseVideoOn();
void ReverseVideoOff();
void ToggleBlink();
void PlayTone(std::uint16_t frequency, std::uint16_t duration);
void ErrorBeep();

}  // namespace screen
