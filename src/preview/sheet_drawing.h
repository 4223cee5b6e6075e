// A print run laid out on label sheets: each copy's ESC/P bytes, read by the preview's
// interpreter, drawn in the printer's fonts at the next free position of the template, new
// pages as needed, as one PDF (or one PNG per page). The alignment page of a template too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "preview/sheet_templates.h"
#include "preview/stock.h"

namespace preview {

// The first line's top and every line's start lie this far inside the label's top-left
// corner, so that ink never touches its edge; the text must end this far inside the others.
constexpr double kSheetInsetMm = 2.0;
constexpr double kSheetInset = kSheetInsetMm * kPointsPerMm;

struct SheetRun {
  const SheetTemplate* sheet = nullptr;
  std::string_view bytes;
  std::vector<CopyStart> copies;  // where each label's copy begins (the first at 0), its number or 0
  int start = 1;                  // the first free position of the first page
  double offsetX = 0, offsetY = 0;  // points, everything printed moves by this
  bool fit = false;                 // a label's text too big for it is shrunk evenly to fit
  bool outlines = false;            // every position's outline and number, as a preview
};

struct SheetOutcome {
  int pages = 0;
  int nextPosition = 1;           // the first free position after the run
  std::vector<std::string> cuts;  // the lines that do not fit, named ("sheet 1, position 5, line 3 ...")
};

// The pages the run takes and where the next one begins, without drawing anything.
SheetOutcome PlanSheets(const SheetRun& run);

enum class SheetFormat { Pdf, Png };

// Draws the run: a PDF into `document`, or PNG images, one per page, into `pages`. False
// with the reason when the fonts are missing.
bool DrawSheets(const SheetRun& run, std::string& document, SheetOutcome& outcome, std::string& error);
bool DrawSheetImages(const SheetRun& run, std::vector<std::string>& pages, SheetOutcome& outcome,
                     std::string& error);

// Every position's outline and number, a 10 mm and a 1 in ruler and the offset in force.
bool DrawAlignmentPage(const SheetTemplate& sheet, double offsetX, double offsetY, std::string& document,
                       std::string& error);

}  // namespace preview
