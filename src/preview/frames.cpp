#include "preview/frames.h"

#include "preview/escp.h"
#include "preview/ink.h"

namespace preview {

namespace {

constexpr double kRadius = 4;
constexpr double kEdgeWidth = 0.5;

// Fills the outlines of the path with the labels' paper and edges them.
void PaperAndEdge(cairo_t* cr) {
  SetColour(cr, kLabelPaper);
  cairo_fill_preserve(cr);
  SetColour(cr, kLabelEdge);
  cairo_set_line_width(cr, kEdgeWidth);
  cairo_stroke(cr);
}

}  // namespace

LabelFrames::~LabelFrames() {
  for (auto& entry : rows_) {
    if (entry.second.form) cairo_surface_destroy(entry.second.form);
  }
}

void LabelFrames::Add(cairo_t* cr, double top, int lines, int count) {
  cairo_surface_t* form = shared_ ? Form(lines, count) : nullptr;
  if (!form) {
    if (!pathOpen_) cairo_new_path(cr);
    pathOpen_ = true;
    return AddPaths(cr, top, lines, count);
  }
  cairo_set_source_surface(cr, form, 0, top - top_);
  cairo_paint(cr);
}

void LabelFrames::Finish(cairo_t* cr) {
  if (pathOpen_) PaperAndEdge(cr);
  pathOpen_ = false;
}

void LabelFrames::AddPaths(cairo_t* cr, double top, int lines, int count) const {
  double pitch = lines * kLinePoints;
  for (int i = 0; i < count; ++i) {
    double y = top + i * pitch + kLabelGap / 2;
    AddRoundedRect(cr, left_, y, right_, y + pitch - kLabelGap, kRadius);
  }
}

// The form of a row of `count` outlines of `lines` lines, or null while it is still drawn as
// paths.
cairo_surface_t* LabelFrames::Form(int lines, int count) {
  Row& row = rows_[{lines, count}];
  if (row.form) return row.form;
  if (row.drawnAsPaths < kLabelsBeforeForm) {
    row.drawnAsPaths += count;
    return nullptr;
  }
  double height = count * lines * kLinePoints;
  cairo_rectangle_t extents = {left_ - kEdgeWidth, top_, right_ - left_ + 2 * kEdgeWidth, height};
  row.form = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
  cairo_t* cr = cairo_create(row.form);
  AddPaths(cr, top_, lines, count);
  PaperAndEdge(cr);
  cairo_destroy(cr);
  return row.form;
}

}  // namespace preview
