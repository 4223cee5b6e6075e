#include "app/startlabel.h"

#include <algorithm>

#include "app/batch.h"
#include "labelfile/reader.h"
#include "pc/ascii.h"
#include "pc/fastscan.h"

namespace app {

namespace {

// Each byte folded as the code page's case has it: every letter of the code page.
const pc::fastscan::FoldTable& Fold() { return pc::CapitalTable(); }

}  // namespace

TextSought::TextSought(const pc::String& text) {
  for (std::uint8_t c : text) needle_ += Fold()[c];
  if (!needle_.empty()) forms_ = pc::fastscan::FormsOf(needle_[0], Fold());
}

bool TextSought::Holds(const std::uint8_t* text, std::size_t size) const {
  const std::uint8_t* end = text + size;
  return needle_.empty() ||
         pc::fastscan::FindFolded(text, end, needle_.data(), needle_.size(), Fold(), forms_) != end;
}

bool LabelContains(const pc::String& text) {
  const TextSought wanted(text);
  const labelfile::LabelBlock& block = labelfile::labelBlock;
  std::size_t count = std::min<std::size_t>(block.lineCount, block.lines.size());
  for (std::size_t i = 0; i < count; ++i) {
    const auto& line = block.lines[i];
    // A "-" line prints as an empty line.
    if (labelfile::IsEmptyLineMark(block, i)) continue;
    if (wanted.Holds(line.data(), line.size())) return true;
  }
  return false;
}

bool SeekStartLabel(const StartLabel& target, std::uint32_t& labelsRead) {
  labelsRead = 0;
  if (target.number == 0) {
    // Each label is passed over with a look at its printed lines, until one holds the text.
    const TextSought wanted(target.text);
    while (!labelfile::AtEndOfLabelFile()) {
      labelfile::LookOutcome seen = labelfile::LookThroughNextLabel(wanted);
      if (seen == labelfile::LookOutcome::NoLabel) continue;
      ++labelsRead;
      if (seen == labelfile::LookOutcome::Found) return true;
    }
    return false;
  }
  // The labels before the one wanted by number are passed without being kept.
  while (labelsRead + 1 < target.number && !labelfile::AtEndOfLabelFile()) {
    if (labelfile::PassNextLabel()) ++labelsRead;
  }
  while (!labelfile::AtEndOfLabelFile()) {
    if (!StepToNextLabel()) continue;
    if (++labelsRead == target.number) return true;
  }
  return false;
}

}  // namespace app
