// The seven fixed areas of the program's screen, each a console window.
#pragma once

#include <cstdint>

namespace screen {

struct ScreenArea {
  std::uint8_t left, top, right, bottom;  // 1-based, inclusive
};
extern const ScreenArea screenAreas[7];  // areas 1..7 at indexes 0..6

void SelectArea(int n);
void ClearArea(int n);

}  // namespace screen
