// The label file reader: opening, stepping label by label, reloading, closing.
#pragma once

#include <array>
#include <cstdint>

#include "pc/shortstring.h"

namespace labelfile {

constexpr int MaxLabelLines = 15;
constexpr int MaxLineLength = 160;

// The label in hand. lines[0] is line position 1.
struct LabelBlock {
  std::array<pc::ShortString<160>, 15> lines{};
  std::uint8_t lineCount = 0;
  pc::ShortString<160> comment;
};

extern LabelBlock labelBlock;
extern std::uint16_t labelNumber;

void OpenLabelFile(const pc::String& name);
void ReadNextLabel();
void ReloadLabelFile();
bool AtEndOfLabelFile();
void CloseLabelFile();

}  // namespace labelfile
