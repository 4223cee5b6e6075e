#include "app/startlabel.h"

#include <algorithm>

#include "app/batch.h"
#include "labelfile/reader.h"
#include "pc/ascii.h"
#include "pc/fastscan.h"

namespace app {

namespace {

// The text sought, in capitals as the code page has them, and what folds a line's bytes the
// same way: a line is searched where it lies, nothing copied.
class FoldedText final : public labelfile::LineLook {
 public:
  explicit FoldedText(const pc::String& text) {
    for (std::size_t byte = 0; byte < fold_.size(); ++byte) fold_[byte] = pc::UpperAscii(static_cast<std::uint8_t>(byte));
    for (std::uint8_t c : text) needle_ += fold_[c];
    if (!needle_.empty()) forms_ = pc::fastscan::FormsOf(needle_[0], fold_);
  }
  bool Holds(const std::uint8_t* text, std::size_t size) const override {
    const std::uint8_t* end = text + size;
    return pc::fastscan::FindFolded(text, end, needle_.data(), needle_.size(), fold_, forms_) != end ||
           needle_.empty();
  }

 private:
  pc::fastscan::FoldTable fold_{};
  pc::String needle_;
  pc::fastscan::FirstForms forms_;
};

}  // namespace

bool LabelContains(const pc::String& text) {
  const FoldedText wanted(text);
  const labelfile::LabelBlock& block = labelfile::labelBlock;
  std::size_t count = std::min<std::size_t>(block.lineCount, block.lines.size());
  for (std::size_t i = 0; i < count; ++i) {
    const auto& line = block.lines[i];
    // A "-" line prints as an empty line.
    if (line == "-") continue;
    if (wanted.Holds(line.data(), line.size())) return true;
  }
  return false;
}

bool SeekStartLabel(const StartLabel& target, std::uint32_t& labelsRead) {
  labelsRead = 0;
  if (target.number == 0) {
    // Each label is passed over with a look at its printed lines, until one holds the text.
    const FoldedText wanted(target.text);
    while (!labelfile::AtEndOfLabelFile()) {
      labelfile::LookOutcome seen = labelfile::LookThroughNextLabel(wanted, labelsRead);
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
