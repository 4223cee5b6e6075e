// The progress of a long print run on a terminal: a bar with the labels done of those
// chosen, the copies and the time taken, on one line of standard error that is redrawn in
// place and cleared at the end.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

struct ProgressFigures {
  std::uint32_t labelsDone = 0, labelsChosen = 0;
  std::uint64_t copiesDone = 0, copiesChosen = 0;
};

// The line drawn for the figures after `elapsedMs`, at most `width` columns wide.
std::string ProgressLine(const ProgressFigures& figures, std::uint64_t elapsedMs, int width);

class ProgressBar {
 public:
  // Shown only when `enabled` and standard error is a terminal.
  explicit ProgressBar(bool enabled);
  void Start();
  // Draws the figures once the run has taken a second, at most ten times a second.
  void Update(const ProgressFigures& figures);
  // Takes the bar away, when it was drawn.
  void Clear();

 private:
  bool enabled_;
  bool shown_ = false;
  std::uint64_t startMs_ = 0;
  std::uint64_t lastDrawMs_ = 0;
};

}  // namespace cli
