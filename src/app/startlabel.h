// Starting the program at a chosen label: by its number, or the first label whose printed
// lines contain a text. The reader steps there without showing the labels it passes, so
// the label in hand, its number and the settings are those that stepping there leaves.
#pragma once

#include <cstdint>

#include "labelfile/reader.h"
#include "pc/fastscan.h"
#include "pc/shortstring.h"

namespace app {

struct StartLabel {
  std::uint32_t number = 0;  // the label of this number (1 the first), when not 0
  pc::String text;           // else the first label with a printed line containing it, any case
};

// A text sought in the printed lines of labels, letters in either case: folded once, and
// looked for in each line where it lies.
class TextSought final : public labelfile::LineLook {
 public:
  explicit TextSought(const pc::String& text);
  bool Holds(const std::uint8_t* text, std::size_t size) const override;

 private:
  pc::String needle_;
  pc::fastscan::FirstForms forms_;
};

// Reads on from the start of the open label file up to the chosen label; true when it is
// the label in hand, false when the file ended first. `labelsRead` counts the labels passed.
bool SeekStartLabel(const StartLabel& target, std::uint32_t& labelsRead);

// Whether a printed line of the label in hand contains the text, letters in either case.
bool LabelContains(const pc::String& text);

}  // namespace app
