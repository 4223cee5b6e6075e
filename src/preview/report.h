// What the preview of a label file and the drawing of a captured print run share: the
// reports on stderr (unknown codes, lines past the edge, copies longer than their stock),
// the drawing written beside the input unless named, and the line that says where it went.
#pragma once

#include <string>
#include <vector>

#include "pc/exitcodes.h"
#include "preview/drawing.h"
#include "preview/escp.h"
#include "preview/stock.h"

namespace preview {

// The most lines from one label to the next: the tallest label and the most lines skipped.
constexpr int kMostLinesPerLabel = 15 + 99;

struct DrawingRequest {
  std::string input;   // the label file or captured stream
  std::string output;  // empty: beside the input, as a PDF
  double widthInches = kDefaultWidthInches;
  int pitch = 0;       // a captured stream: lines per label, 0 = found from the stream
};

// A width as given: inches as a plain decimal ("3", "3.5", ".5"), above 0 and at most 15;
// false for anything else (exponents, hexadecimal, blanks, signs).
bool ParseWidth(const std::string& text, double& inches);

// The input's name with its extension (if any) replaced by ".pdf".
std::string BesideAsPdf(const std::string& input);

// Reports the unknown codes and the lines past the edge on stderr, writes the drawing and
// says on stdout where it went. The exit code: 0, pc::exitcode::kRefused (the drawing
// would overwrite the input) or pc::exitcode::kDiskWriteError.
int DrawAndReport(const PageModel& model, const std::vector<LabelOutline>& labels,
                  const DrawingRequest& request);

// Draws the byte stream in request.input, its labels found from its blank lines (or at
// request.pitch). The exit code.
int RenderCapturedRun(const DrawingRequest& request);

}  // namespace preview
