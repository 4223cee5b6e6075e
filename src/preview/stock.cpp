/*
 * Splits a printed stream into labels and says which label a line belongs to. When only the lines
 * are known, BoundaryFinder collects the places where print resumes after blank lines and
 * LabelCursor steps through them; when the copies' byte offsets are known, LabelsOfCopies counts
 * newlines instead. Both give outlines in stream order, which Locate needs for its search.
 */
#include "preview/stock.h"

#include <algorithm>
#include <map>

namespace preview {

namespace {

constexpr double kTolerance = 1e-6;

// The most common distance between strong boundaries, the longer one on a tie.
int CommonPitchOf(const std::vector<int>& strong) {
  std::map<int, int> counts;
  for (std::size_t i = 1; i < strong.size(); ++i) ++counts[strong[i] - strong[i - 1]];
  int best = 0, bestCount = 0;
  for (const auto& [pitch, count] : counts) {
    // The map runs from short to long, so >= lets the longer distance win a tie: starts at 0, 6,
    // 12, 20, 28 give 6 twice and 8 twice, and the result is 8.
    if (count >= bestCount) best = pitch, bestCount = count;
  }
  return best;
}

}  // namespace

// Takes the next printed line, noting where a label may start after blank lines.
void BoundaryFinder::Add(bool hasCodes) {
  int line = lines_++;
  if (!hasCodes) {
    ++blanks_;
    return;
  }
  // One blank line makes a possible start, two or more a strong one. Both lists grow in line
  // order, which the binary searches rely on.
  if (line == 0 || blanks_ > 0) any_.push_back(line);
  if (line == 0 || blanks_ >= 2) strong_.push_back(line);
  blanks_ = 0;
}

bool BoundaryFinder::Any(int line) const {
  return line == 0 ? lines_ > 0 : std::binary_search(any_.begin(), any_.end(), line);
}

int BoundaryFinder::CommonPitch() const {
  if (strong_.empty() || strong_.front() != 0) {
    std::vector<int> strong{0};
    strong.insert(strong.end(), strong_.begin(), strong_.end());
    return CommonPitchOf(strong);
  }
  return CommonPitchOf(strong_);
}

// Without filler of two lines or more: the shortest pitch that divides the stream and
// meets a boundary at every step.
int BoundaryFinder::GridPitch() const {
  // With 12 lines and starts at 4 and 8, pitches 1, 2 and 3 each miss at their first step and 4
  // fits. If none fits, the whole stream is one label.
  for (int p = 1; p < lines_; ++p) {
    if (lines_ % p != 0) continue;
    bool fits = true;
    for (int line = p; line < lines_ && fits; line += p) fits = Any(line);
    if (fits) return p;
  }
  return lines_;
}

int BoundaryFinder::Pitch(int given) const {
  if (given > 0) return given;
  std::size_t strong = strong_.size() + (strong_.empty() || strong_.front() != 0 ? 1 : 0);
  return strong >= 2 ? CommonPitch() : GridPitch();
}

int BoundaryFinder::NextStart(int start, int pitch, bool given) const {
  int next = start + pitch;
  // A given pitch is followed without looking at the boundaries; a found one only where it meets a
  // boundary or the end.
  if (given || next >= lines_ || Any(next)) return std::min(next, lines_);
  // Otherwise the search goes back to just after start, so the label may come out shorter or
  // longer than the pitch.
  auto strong = std::upper_bound(strong_.begin(), strong_.end(), start);
  if (strong != strong_.end()) return *strong;
  auto any = std::upper_bound(any_.begin(), any_.end(), start);
  return any != any_.end() ? *any : lines_;
}

bool LabelCursor::Next(LabelOutline& label) {
  if (start_ >= b_.Lines()) return false;
  // The cap keeps a long stretch without boundaries from becoming one huge label.
  int next = std::min(b_.NextStart(start_, pitch_, given_), start_ + kMostLinesPerLabel);
  int lines = next - start_;
  label = LabelOutline{++number_, start_, lines, lines};
  start_ = next;
  return true;
}

std::vector<LabelOutline> InferLabels(const PageModel& model, int pitch) {
  BoundaryFinder boundaries;
  // All lines go in before the cursor is used, because the steps depend on the total.
  for (bool hasCodes : model.lineHasCodes) boundaries.Add(hasCodes);
  LabelCursor cursor(boundaries, pitch);
  std::vector<LabelOutline> labels;
  for (LabelOutline label; cursor.Next(label);) labels.push_back(label);
  return labels;
}

// Where each copy starts and how many lines it printed, from the copies' byte offsets.
std::vector<LabelOutline> LabelsOfCopies(std::string_view bytes, const std::vector<CopyStart>& copies) {
  std::vector<LabelOutline> labels;
  std::size_t counted = 0;
  int line = 0;
  for (const CopyStart& copy : copies) {
    // Counting carries on from the last copy, so offsets must not decrease; one past the end stops
    // at the end.
    for (; counted < copy.offset && counted < bytes.size(); ++counted) line += bytes[counted] == '\n';
    // A copy's printed lines are known only once the next one starts; the last copy takes what
    // remains.
    if (!labels.empty()) labels.back().printedLines = line - labels.back().firstLine;
    labels.push_back(LabelOutline{copy.number, line, copy.lines, 0});
  }
  for (; counted < bytes.size(); ++counted) line += bytes[counted] == '\n';
  if (!labels.empty()) labels.back().printedLines = line - labels.back().firstLine;
  return labels;
}

LabelLine Locate(const std::vector<LabelOutline>& labels, int streamLine) {
  auto after = std::upper_bound(labels.begin(), labels.end(), streamLine,
                                [](int line, const LabelOutline& l) { return line < l.firstLine; });
  if (after == labels.begin()) return {0, streamLine + 1};
  const LabelOutline& label = *(after - 1);
  return {label.number, streamLine - label.firstLine + 1};
}

bool RunsPast(double end, double width) { return end > width + kTolerance; }

// The lines whose text runs past the label's width, one entry a printed line.
std::vector<Overflow> FindOverflows(const PageModel& model, const std::vector<LabelOutline>& labels,
                                    double width) {
  std::vector<Overflow> found;
  for (const GlyphRun& run : model.runs) {
    if (!RunsPast(run.End(), width)) continue;
    // Runs of one line must be adjacent for this to merge them; the furthest end is kept.
    if (!found.empty() && found.back().streamLine == run.line) {
      found.back().end = std::max(found.back().end, run.End());
      continue;
    }
    found.push_back(Overflow{run.line, Locate(labels, run.line), run.End()});
  }
  return found;
}

int DrawnLines(const PageModel& model, const std::vector<LabelOutline>& labels) {
  int stock = 0;
  for (const LabelOutline& label : labels) stock += label.lines;
  // The stock can reach past the last printed line, and the print past the stock; the drawing has
  // to hold both.
  return std::max(stock, model.LineCount());
}

}  // namespace preview
