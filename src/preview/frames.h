// The labels' outlines on a drawing: each label's paper, filled white and edged in grey, 1 point
// shorter than its stock so that neighbours stand apart. On an image they are one path a page.
// In a PDF each row of labels of one height (how many, how tall) is recorded once as a form and
// placed where such a row stands: a page of a run's like labels is then one form's name, and
// the file carries the path of each row once instead of once a label.
#pragma once

#include <cairo.h>

#include <map>
#include <utility>

namespace preview {

constexpr double kLabelGap = 1.0;  // between neighbouring labels' outlines
// A form costs the file about as much as a dozen outlines drawn as paths, and each placing of
// it a little: a row is drawn as paths until this many of its labels have been drawn.
constexpr int kLabelsBeforeForm = 24;

class LabelFrames {
 public:
  // `left` and `right`: the labels' edges on the page; `top`: where the stock of a page's
  // first label begins, where the forms are recorded so that a page's first row is placed
  // with no move; `shared`: as forms, for a PDF.
  LabelFrames(double left, double right, double top, bool shared)
      : left_(left), right_(right), top_(top), shared_(shared) {}
  ~LabelFrames();
  LabelFrames(const LabelFrames&) = delete;
  LabelFrames& operator=(const LabelFrames&) = delete;

  // Draws the outlines of `count` labels of `lines` lines of stock each, one after the other,
  // the first one's stock beginning at `top`.
  void Add(cairo_t* cr, double top, int lines, int count);
  // Ends the outlines of a page: those added as a path are filled and edged.
  void Finish(cairo_t* cr);

 private:
  void AddPaths(cairo_t* cr, double top, int lines, int count) const;
  cairo_surface_t* Form(int lines, int count);

  double left_, right_, top_;
  bool shared_;
  bool pathOpen_ = false;
  struct Row {
    int drawnAsPaths = 0;  // labels
    cairo_surface_t* form = nullptr;
  };
  // By lines and count, the rows met so far: a few hundred at most, as a row is no taller
  // than a page (or one label of the longest stock).
  std::map<std::pair<int, int>, Row> rows_;
};

}  // namespace preview
