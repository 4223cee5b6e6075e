// A scripted PC whose video state the screen layer has read, with the cells of the shown page
// at hand by screen column and row (1-based).
#pragma once

#include <cstdint>

#include "pc/machine.h"
#include "screen/display.h"
#include "support/scripted_host.h"

namespace stikrtest {

class VideoFixture : public PcTest {
 protected:
  void UseVideo(pc::VideoConfig config) {
    pc::ConfigureVideo(config);
    screen::RefreshVideoState();
  }
  std::uint8_t CharAt(int column, int row) { return CellByte(column, row, 0); }
  std::uint8_t AttrAt(int column, int row) { return CellByte(column, row, 1); }

 private:
  static std::uint8_t CellByte(int column, int row, int which) {
    return pc::ReadByte(screen::videoSegment,
                        static_cast<std::uint16_t>(((row - 1) * screen::screenColumns + column - 1) * 2 + which));
  }
};

}  // namespace stikrtest
