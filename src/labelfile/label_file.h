// The label file in use and the label in hand: what the reader keeps, and the line, command
// and embedded-command readers under it share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/dos.h"
#include "pc/shortstring.h"

namespace labelfile {

constexpr int MaxLabelLines = 15;
constexpr int MaxLineLength = 160;

// The label in hand. lines[0] is line position 1.
struct LabelBlock {
  std::array<pc::ShortString<160>, 15> lines{};
  std::uint8_t lineCount = 0;
  pc::ShortString<160> comment;
  // Bit i: line i + 1 is a mailing list's field text, where "-" is a dash as it stands.
  std::uint16_t textLines = 0;
};

// Whether line i (0-based) is the "-" that puts an empty line into a label.
inline bool IsEmptyLineMark(const LabelBlock& block, std::size_t i) {
  return block.lines[i] == "-" && ((block.textLines >> i) & 1u) == 0;
}

extern pc::ShortString<79> labelFileName;  // the label file in use; a full path after start-up
extern pc::TextFile labelFile;             // the open label file
extern LabelBlock labelBlock;
extern std::uint16_t labelNumber;

void CloseLabelFile();
// A bad command in the label file: the file is closed and the fatal report names it.
[[noreturn]] void ReportCommandError(int exitCode, const pc::String& message, const pc::String& commandLine);

}  // namespace labelfile
