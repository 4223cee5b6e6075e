#include "app/startlabel.h"

#include <algorithm>

#include "app/batch.h"
#include "labelfile/reader.h"
#include "labelfile/text.h"

namespace app {

bool LabelContains(const pc::String& text) {
  const labelfile::LabelBlock& block = labelfile::labelBlock;
  const pc::String wanted = labelfile::UpperCase(text);
  std::size_t count = std::min<std::size_t>(block.lineCount, block.lines.size());
  for (std::size_t i = 0; i < count; ++i) {
    const auto& line = block.lines[i];
    // A "-" line prints as an empty line.
    if (labelfile::IsEmptyLineMark(block, i)) continue;
    if (labelfile::UpperCase(line).find(wanted.view()) != pc::String::npos) return true;
  }
  return false;
}

bool SeekStartLabel(const StartLabel& target, std::uint32_t& labelsRead) {
  labelsRead = 0;
  // The labels before the one wanted by number are passed without being kept.
  while (target.number != 0 && labelsRead + 1 < target.number && !labelfile::AtEndOfLabelFile()) {
    if (labelfile::PassNextLabel()) ++labelsRead;
  }
  while (!labelfile::AtEndOfLabelFile()) {
    if (!StepToNextLabel()) continue;
    ++labelsRead;
    if (target.number != 0 ? labelsRead == target.number : LabelContains(target.text)) return true;
  }
  return false;
}

}  // namespace app
