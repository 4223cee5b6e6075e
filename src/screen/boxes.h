// Saving and restoring screen rectangles, framed boxes, and the hardware cursor.
#pragma once

#include <array>
#include <cstdint>

#include "pc/shortstring.h"

namespace screen {

using FrameSet = std::array<std::uint8_t, 6>;  // TL, BL, TR, BR, horizontal, vertical
extern FrameSet FrameChars;

// False is possible only with allocate, when the heap lacks room. Without allocate the caller
// supplies the buffer, two bytes for each cell.
bool SaveScreenRect(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
                    bool allocate, std::uint8_t*& buffer);
// Takes the corners given to SaveScreenRect. With dispose the buffer is freed and set to nullptr,
// so only the last restore may ask for it.
void RestoreScreenRect(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
                       bool dispose, std::uint8_t*& buffer);
void DrawBox(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
             std::uint8_t frameAttribute, std::uint8_t headerAttribute, std::uint8_t footerAttribute,
             const pc::String& header, const pc::String& footer);

void SetCursorShape(std::uint8_t startLine, std::uint8_t endLine);
void ShowNormalCursor();
void HideCursor();
// The pair is meant to be handed unchanged to RestoreCursor.
void ReadCursor(std::uint16_t& position, std::uint16_t& shape);
void RestoreCursor(std::uint16_t position, std::uint16_t shape);
// Column comes before row, and neither is checked against the screen or the window.
void GotoAbsolute(std::uint8_t column, std::uint8_t row);
std::uint8_t AbsoluteColumn();
std::uint8_t AbsoluteRow();
std::uint8_t CursorStartLine();
std::uint8_t CursorEndLine();

}  // namespace screen
