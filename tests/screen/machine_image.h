// Everything a drawing through the console can leave behind: all of video memory (monochrome
// and colour, every page), the BIOS data area, the CRT controller's registers (cursor
// location and shape, start address), the console state and the markup's saved attribute.
// Two ways of drawing the same thing must leave equal images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "screen/console.h"
#include "screen/markup.h"

namespace stikrtest {

struct MachineImage {
  std::vector<std::uint8_t> video;
  std::vector<std::uint8_t> bios;
  std::vector<std::uint8_t> crtc;
  screen::ConsoleState console;
  std::uint8_t savedAttribute = 0;

  static MachineImage Capture() {
    MachineImage m;
    const std::uint8_t* video = pc::Linear(0xB000, 0);
    m.video.assign(video, video + 0x10000);
    const std::uint8_t* bios = pc::Linear(pc::kBiosDataSegment, 0);
    m.bios.assign(bios, bios + 0x100);
    for (int i = 0; i < 0x20; ++i) m.crtc.push_back(pc::CrtcRegister(static_cast<std::uint8_t>(i)));
    m.console = screen::consoleState;
    m.savedAttribute = screen::savedAttribute;
    return m;
  }
};

inline std::string FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) return "byte " + std::to_string(i) + ": " + std::to_string(a[i]) + " against " + std::to_string(b[i]);
  }
  return a.size() == b.size() ? "none" : "sizes differ";
}

// Expects two images to be equal, naming the first byte that differs.
#define EXPECT_SAME_MACHINE(a, b)                                                     \
  do {                                                                                \
    EXPECT_TRUE((a).video == (b).video) << stikrtest::FirstDifference((a).video, (b).video); \
    EXPECT_TRUE((a).bios == (b).bios) << stikrtest::FirstDifference((a).bios, (b).bios);     \
    EXPECT_TRUE((a).crtc == (b).crtc) << stikrtest::FirstDifference((a).crtc, (b).crtc);     \
    EXPECT_TRUE((a).console == (b).console);                                          \
    EXPECT_EQ((a).savedAttribute, (b).savedAttribute);                                \
  } while (false)

}  // namespace stikrtest
