// Display adapter detection and the screen layer's state.
#pragma once

#include <cstdint>

namespace screen {

extern std::uint16_t screenColumns;
extern std::uint16_t screenLastRow;
extern std::uint8_t adapterType;  // 0 MDA, 1 CGA, 2 MCGA, 3 EGA, 4 VGA
extern std::uint8_t activePage;
extern std::uint16_t videoSegment;
extern bool snowFreeRom;

void InitScreenLayer();
void ReadVideoMode();
void DetectAdapter();
void RefreshVideoState();

}  // namespace screen
