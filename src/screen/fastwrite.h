// Writing cells straight into video memory, copying cells, and colour mapping.
#pragma once

#include <array>
#include <cstdint>

#include "pc/shortstring.h"

namespace screen {

extern const std::array<std::uint8_t, 16> MonoAttributeMap;

void WriteCells(const pc::String& text, std::uint8_t row, std::uint8_t column, std::uint8_t attribute);
void WriteCellsInWindow(const pc::String& text, std::uint8_t row, std::uint8_t column,
                        std::uint8_t attribute);
// Copies count 16-bit cells; either side may be video memory (pc::Linear) or heap memory.
void CopyCells(const std::uint8_t* source, std::uint8_t* destination, std::uint16_t count);
std::uint8_t AdaptAttribute(std::uint8_t attribute);

}  // namespace screen
