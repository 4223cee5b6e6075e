// What the preview of a label file and the drawing of a captured print run share: the
// reports on stderr (unknown codes, lines past the edge, copies longer than their stock),
// the drawing written beside the input unless named, and the line that says where it went.
#pragma once

#include <string>

#include "pc/exitcodes.h"
#include "preview/drawing.h"
#include "preview/escp.h"
#include "preview/pages.h"
#include "preview/stock.h"

namespace preview {

struct DrawingRequest {
  std::string input;   // the label file or captured stream
  std::string output;  // empty: beside the input, as a PDF
  double widthInches = kDefaultWidthInches;
  int pitch = 0;       // a captured stream: lines per label, 0 = found from the stream
  int page = 0;        // > 0: that page of the drawing alone
};

// A width as given: inches as a plain decimal ("3", "3.5", ".5"), above 0 and at most 15;
// false for anything else (exponents, hexadecimal, blanks, signs).
bool ParseWidth(const std::string& text, double& inches);

// The input's name with its extension (if any) replaced by ".pdf".
std::string BesideAsPdf(const std::string& input);

// The findings named on stderr as they are found.
class ReportedFindings final : public Findings {
 public:
  void UnknownCode(const Mark& mark, LabelLine where) override;
  void PastTheEdge(LabelLine where, double end) override;
  void LongCopy(const LabelOutline& label) override;
  double width = 0;
};

// One drawing of a run: its file chosen and opened by Start, its pages made from the lines
// and labels given to Pages(), finished and named on stdout by Finish.
class RunDrawing {
 public:
  explicit RunDrawing(const DrawingRequest& request);
  // 0, or the exit code once the reason is on stderr: pc::exitcode::kRefused when the
  // drawing would replace the input or a file it did not draw, kDiskWriteError when its
  // file cannot be written.
  int Start();
  const std::string& Output() const { return output_; }
  PageAssembler& Pages() { return pages_; }
  // The end of a stream of `lines` lines: the exit code, 0 once "Drew ..." is on stdout
  // (kRefused: the page asked for is not in the drawing).
  int Finish(int lines);

 private:
  DrawingRequest request_;
  std::string output_;
  ReportedFindings findings_;
  DrawingFile file_;
  PageAssembler pages_;
};

// Draws the byte stream in request.input, its labels found from its blank lines (or at
// request.pitch). The exit code.
int RenderCapturedRun(const DrawingRequest& request);

// "stikr: the drawing would overwrite NAME: ..." on stderr; the exit code.
int RefuseToOverwrite(const std::string& input);

}  // namespace preview
