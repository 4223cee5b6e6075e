// The drawing of a print run with cairo: the label stock at its true size, each label's
// outline and number, the characters where the printer puts them, in their print modes,
// lines past the labels' right edge in red with a bar at the edge, and unknown printer
// codes as red marks. A PDF (a page holds as many whole labels as fit in 11 inches) or a
// PNG of the whole run at 144 pixels an inch.
#pragma once

#include <string>
#include <vector>

#include "preview/escp.h"
#include "preview/stock.h"

namespace preview {

constexpr double kDefaultWidthInches = 3.5;
constexpr double kGutterPoints = 24;  // paper around the stock, where the label numbers stand
constexpr double kPngPixelsPerPoint = 2;

struct Drawing {
  const PageModel& model;
  const std::vector<LabelOutline>& labels;
  double width = kDefaultWidthInches * kPointsPerInch;  // of the stock, in points
};

enum class Format { Pdf, Png };
Format FormatOf(const std::string& path);  // PNG when the name ends in .png, in any case

// False, with the reason, when the font is missing or the file cannot be written.
bool WriteDrawing(const Drawing& drawing, const std::string& path, std::string& error);

}  // namespace preview
