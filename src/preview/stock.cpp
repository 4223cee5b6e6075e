#include "preview/stock.h"

#include <algorithm>
#include <map>

namespace preview {

namespace {

constexpr double kTolerance = 1e-6;

// Where a label may begin: the first line, and a printed line after a blank one.
struct Boundaries {
  std::vector<bool> any;     // per line
  std::vector<int> strong;   // after two or more blank lines: filler, not a "-" line
};

// Where a label may begin: after any blank line, and for certain after two or more.
Boundaries FindBoundaries(const PageModel& model) {
  const std::vector<bool>& codes = model.lineHasCodes;
  Boundaries b;
  b.any.assign(codes.size(), false);
  int blanks = 0;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (!codes[i]) {
      ++blanks;
      continue;
    }
    if (i == 0 || blanks > 0) b.any[i] = true;
    if (i == 0 || blanks >= 2) b.strong.push_back(static_cast<int>(i));
    blanks = 0;
  }
  if (!codes.empty()) b.any[0] = true;
  if (b.strong.empty() || b.strong.front() != 0) b.strong.insert(b.strong.begin(), 0);
  return b;
}

// The most common distance between strong boundaries, the longer one on a tie.
int CommonPitch(const std::vector<int>& strong) {
  std::map<int, int> counts;
  for (std::size_t i = 1; i < strong.size(); ++i) ++counts[strong[i] - strong[i - 1]];
  int best = 0, bestCount = 0;
  for (const auto& [pitch, count] : counts) {
    if (count >= bestCount) best = pitch, bestCount = count;
  }
  return best;
}

// Without filler of two lines or more: the shortest pitch that divides the stream and
// meets a boundary at every step.
int GridPitch(const std::vector<bool>& any) {
  int total = static_cast<int>(any.size());
  for (int p = 1; p < total; ++p) {
    if (total % p != 0) continue;
    bool fits = true;
    for (int line = p; line < total && fits; line += p) fits = any[line];
    if (fits) return p;
  }
  return total;
}

// The line where the label after the one at `start` begins: one pitch on when a label may
// begin there, else the next certain beginning, else the next possible one.
int NextStart(const Boundaries& b, int start, int pitch) {
  int total = static_cast<int>(b.any.size());
  if (start + pitch >= total) return total;
  if (b.any[start + pitch]) return start + pitch;
  auto strong = std::upper_bound(b.strong.begin(), b.strong.end(), start);
  if (strong != b.strong.end()) return *strong;
  for (int line = start + 1; line < total; ++line) {
    if (b.any[line]) return line;
  }
  return total;
}

}  // namespace

std::vector<LabelOutline> InferLabels(const PageModel& model, int pitch) {
  std::vector<LabelOutline> labels;
  int total = model.LineCount();
  if (total == 0) return labels;
  Boundaries b = FindBoundaries(model);
  bool given = pitch > 0;
  if (!given) pitch = b.strong.size() >= 2 ? CommonPitch(b.strong) : GridPitch(b.any);
  for (int start = 0; start < total;) {
    int next = given ? std::min(start + pitch, total) : NextStart(b, start, pitch);
    int lines = next - start;
    labels.push_back(LabelOutline{static_cast<int>(labels.size()) + 1, start, lines, lines});
    start = next;
  }
  return labels;
}

std::vector<LabelOutline> LabelsOfCopies(std::string_view bytes, const std::vector<CopyStart>& copies) {
  std::vector<LabelOutline> labels;
  std::size_t counted = 0;
  int line = 0;
  for (const CopyStart& copy : copies) {
    for (; counted < copy.offset && counted < bytes.size(); ++counted) line += bytes[counted] == '\n';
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

std::vector<Overflow> FindOverflows(const PageModel& model, const std::vector<LabelOutline>& labels,
                                    double width) {
  std::vector<Overflow> found;
  for (const GlyphRun& run : model.runs) {
    if (run.End() <= width + kTolerance) continue;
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
  return std::max(stock, model.LineCount());
}

}  // namespace preview
