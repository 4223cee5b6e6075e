// The labels a run without the screen prints, chosen by their numbers: "7", "3-9", "12-"
// (to the end), "-4" (from the first), and lists of these such as "1,5,9-11".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct LabelRange {
  std::uint32_t first = 1;
  std::uint32_t last = UINT32_MAX;  // UINT32_MAX: to the end of the file
};

class LabelSelection {
 public:
  // Every label of the file.
  LabelSelection() : ranges_{LabelRange{}} {}

  // Parses a label list; false with a message saying what is wrong with it.
  static bool Parse(std::string_view text, LabelSelection& selection, std::string& error);

  bool Contains(std::uint32_t number) const;
  // The highest number the list names (0 when it names none, as "12-" names 12).
  std::uint32_t HighestNamed() const { return highestNamed_; }
  // Of a file of `total` labels: how many are chosen, and the last one chosen (0 for none).
  std::uint32_t CountOf(std::uint32_t total) const;
  std::uint32_t LastOf(std::uint32_t total) const;

 private:
  std::vector<LabelRange> ranges_;  // sorted, neither overlapping nor touching
  std::uint32_t highestNamed_ = 0;
};

}  // namespace app
