// The drawing of a print run with cairo: the label stock at its true size, each label's
// outline and number, the characters where the printer puts them, in their print modes,
// lines past the labels' right edge in red with a bar at the edge, and unknown printer
// codes as red marks. A PDF of all the pages, or a PNG of each page at 144 pixels an inch
// (NAME-1.png, NAME-2.png, ... when there is more than one). Pages are drawn and written
// as they come.
#pragma once

#include <memory>
#include <string>

#include "preview/escp.h"
#include "preview/pages.h"

namespace preview {

constexpr double kDefaultWidthInches = 3.5;
constexpr double kGutterPoints = 24;  // paper around the stock, where the label numbers stand
constexpr double kPngPixelsPerPoint = 2;

enum class Format { Pdf, Png };
Format FormatOf(const std::string& path);  // PNG when the name ends in .png, in any case

// "a-2.png" for page 2 of "a.png".
std::string PageFileName(const std::string& path, int page);

class DrawingFile final : public PageSink {
 public:
  // `width` of the stock in points; `onlyPage` > 0 draws that page alone.
  DrawingFile(const std::string& path, double width, int onlyPage);
  ~DrawingFile();
  // Opens the file; false with the reason (the fonts are loaded for the first page).
  bool Start(std::string& error);
  void TakePage(Page&& page) override;
  // Finishes the drawing and puts it in place; false with the reason. `written` names what
  // was written ("a.pdf", or "a-1.png to a-3.png").
  bool Finish(std::string& error, std::string& written);
  std::size_t LabelsDrawn() const { return labelsDrawn_; }
  bool NoSuchPage() const;  // after Finish: the page asked for is past the last

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
  std::size_t labelsDrawn_ = 0;
};

}  // namespace preview
