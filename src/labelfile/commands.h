// Column-1 commands of a label file and the printer attribute table.
#pragma once

#include <array>
#include <cstdint>

#include "pc/shortstring.h"

namespace labelfile {

// The settings a label file's commands change; reset at every opening of a label file.
// Index 0 of the per-line arrays is line position 1.
struct LabelSettings {
  std::int16_t leftMargin = 0;
  std::uint8_t labelHeight = 5;
  std::uint8_t skipLines = 1;
  std::array<std::uint8_t, 15> lineAttributeLetters{};
  std::array<pc::ShortString<20>, 15> lineAttributeCodes{};
  bool marginLocked = false;
};

extern LabelSettings labelSettings;

struct PrinterAttribute {
  std::uint8_t letter;
  const char* name;
  const char* cpi;
  const char* setup;
  pc::ShortString<20> codes;
};

// In the order "HWDNBECSIU".
extern const std::array<PrinterAttribute, 10> PrinterAttributeTable;

void ExecuteColumnCommand(const pc::String& line);
int ParseNumberInRange(const pc::String& text, std::int32_t low, std::int32_t high,
                       std::int32_t& value);
void SetLineAttributes(const pc::String& letters, const pc::String& commandLine);

}  // namespace labelfile
