// The label stock under the print: where each label of a run lies, which line of which label
// a printed line falls on, and the lines that run past the labels' right edge.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "preview/escp.h"

namespace preview {

// One label of the run. Its stock is `lines` long (height plus skip) and follows the label
// before it; its copy begins at `firstLine` of the stream and takes `printedLines` lines,
// more than its stock when a label holds more lines than its height and skip.
struct LabelOutline {
  int number = 0;
  int firstLine = 0;
  int lines = 0;
  int printedLines = 0;
};

// The most lines from one label to the next: the tallest label and the most lines skipped.
// No label of a stream is longer, however few blank lines it has.
constexpr int kMostLinesPerLabel = 15 + 99;

// Where the labels of a stream may begin, its lines taken one by one: the first line, and a
// printed line after blank ones. Kept as line numbers, so it grows with the labels, not with
// the lines.
class BoundaryFinder final : public LineSink {
 public:
  void Add(bool hasCodes);
  void TakeLine(Line&& line) override { Add(line.hasCodes); }
  int Lines() const { return lines_; }
  // The pitch most boundaries keep (a "-" line inside a label begins no new one), or `given`.
  int Pitch(int given) const;
  // Where the label that begins at `start` ends and the next begins.
  int NextStart(int start, int pitch, bool given) const;

 private:
  int CommonPitch() const;
  int GridPitch() const;
  bool Any(int line) const;

  std::vector<int> any_;     // every line where a label may begin
  std::vector<int> strong_;  // those after two or more blank lines: filler, not a "-" line
  int lines_ = 0;
  int blanks_ = 0;
};

// The labels of a stream whose boundaries were found, one by one, in stream order.
class LabelCursor {
 public:
  LabelCursor(const BoundaryFinder& boundaries, int pitch)
      : b_(boundaries), given_(pitch > 0), pitch_(boundaries.Pitch(pitch)) {}
  bool Next(LabelOutline& label);  // false after the last

 private:
  const BoundaryFinder& b_;
  bool given_;
  int pitch_;
  int start_ = 0;
  int number_ = 0;
};

// Labels of a stream whose label boundaries are not known, such as a captured byte stream.
// A label begins at the first line and where a printed line follows blank ones: the pitch
// that most of these boundaries keep is taken, so that a "-" line inside a label does not
// begin a new one. With a pitch > 0 every label is that many lines.
std::vector<LabelOutline> InferLabels(const PageModel& model, int pitch = 0);

// Labels of a stream whose copies are known: where each copy begins in the bytes, the
// number of its label and its stock (height plus skip, from the settings it printed with).
struct CopyStart {
  int number = 0;
  std::size_t offset = 0;
  int lines = 0;
};
std::vector<LabelOutline> LabelsOfCopies(std::string_view bytes, const std::vector<CopyStart>& copies);

// The label a line of the stream belongs to and its line in it (1 = the first).
struct LabelLine {
  int label = 0;
  int line = 0;
};
LabelLine Locate(const std::vector<LabelOutline>& labels, int streamLine);

// Characters that end at `end` points run past a label `width` points wide (rounding aside).
bool RunsPast(double end, double width);

// Lines whose characters end past `width` points, one entry per line, in stream order.
struct Overflow {
  int streamLine = 0;
  LabelLine where;
  double end = 0;  // points from the label's left edge
};
std::vector<Overflow> FindOverflows(const PageModel& model, const std::vector<LabelOutline>& labels,
                                    double width);

// The lines the drawing needs: the stock of every label, or the print where it goes further.
int DrawnLines(const PageModel& model, const std::vector<LabelOutline>& labels);

}  // namespace preview
