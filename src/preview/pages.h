// The drawing's pages, made as the stream is read: a page holds as many whole labels as fit
// in 11 inches (a taller label, up to the longest stock, a page of its own), with the lines
// printed on its stretch of stock. A page is handed on as soon as its last line has been
// read, so the memory held is a page's, however long the run.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "preview/escp.h"
#include "preview/stock.h"

namespace preview {

constexpr double kPageLimit = 11 * kPointsPerInch;  // the labels of one page, at most
constexpr int kPageLines = static_cast<int>(kPageLimit / kLinePoints);

// A label and the line of the stock where its outline begins.
struct PlacedLabel {
  LabelOutline outline;
  int stockLine = 0;
};

// Lines [first, last) of the stream: the labels whose stock begins there and what is
// printed there (lines with nothing on them are left out).
struct Page {
  int number = 1;
  int first = 0;
  int last = 0;
  std::vector<PlacedLabel> labels;
  std::vector<Line> lines;
};

class PageSink {
 public:
  virtual void TakePage(Page&& page) = 0;

 protected:
  ~PageSink() = default;
};

// What the drawing shows in red, told as it is found, with the label and line it is on.
class Findings {
 public:
  virtual void UnknownCode(const Mark& mark, LabelLine where) = 0;
  virtual void PastTheEdge(LabelLine where, double end) = 0;
  virtual void LongCopy(const LabelOutline& label) = 0;  // more lines than its stock

 protected:
  ~Findings() = default;
};

// Labels are added in stream order, each before the first of its lines is taken.
class PageAssembler final : public LineSink {
 public:
  PageAssembler(PageSink& pages, Findings& findings, double width)
      : pages_(pages), findings_(findings), width_(width) {}
  // A label that begins at `firstLine` of the stream, its stock `lines` long after the last.
  void AddLabel(int number, int firstLine, int lines);
  void TakeLine(Line&& line) override;
  // The end of the stream, `lines` long: the last pages are handed on.
  void Finish(int lines);
  std::size_t LabelsAdded() const { return labelsAdded_; }

 private:
  struct Span {
    int first = 0;
    int last = 0;
    bool hasLabels = false;
  };
  void EndCopy(int nextLine);
  void Flush();
  void HandOn(const Span& span);

  PageSink& pages_;
  Findings& findings_;
  double width_;
  std::deque<PlacedLabel> labels_;  // added, not yet on a page handed on
  std::deque<Line> lines_;          // taken, not yet on a page handed on
  std::deque<Span> closed_;         // pages whose labels are all known
  Span open_;                       // the page labels are still added to
  LabelOutline current_;            // the last label added: the one lines are reported in
  bool anyLabel_ = false;
  int stockLines_ = 0;
  int linesTaken_ = 0;
  int pageNumber_ = 0;
  std::size_t labelsAdded_ = 0;
};

}  // namespace preview
