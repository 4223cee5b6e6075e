// Label sheets and label rolls: where the labels of one page lie. The built-in table of
// common sheets, templates written in the configuration file, and the checks that refuse a
// template whose labels leave the page or overlap. Lengths are in points (1/72 in).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace preview {

constexpr double kPointsPerMm = 72.0 / 25.4;

struct SheetTemplate {
  std::string name;   // by size: "a4-3x7"
  std::string alias;  // the product code of the size, or empty
  double pageWidth = 0, pageHeight = 0;
  int columns = 1, rows = 1;
  double labelWidth = 0, labelHeight = 0;
  double top = 0, left = 0;                  // of the first label, from the page's corner
  double columnPitch = 0, rowPitch = 0;      // from one label's corner to the next one's
  double radius = 0;                          // of the labels' corners
  int rotate = 0;  // 90: the labels lie across a page turned a quarter (a roll fed narrow side first)
  int Positions() const { return columns * rows; }
  // The page as the labels read: turned a quarter for rotate 90.
  double FrameWidth() const { return rotate == 90 ? pageHeight : pageWidth; }
  double FrameHeight() const { return rotate == 90 ? pageWidth : pageHeight; }
};

// A label's place in the frame (the page as the labels read), position 1 = top left, row by row.
struct LabelRect {
  double x = 0, y = 0, width = 0, height = 0;
};
LabelRect PositionRect(const SheetTemplate& t, int position);

const std::vector<SheetTemplate>& BuiltInTemplates();

// The template of that name or alias (capitals and small letters alike), or nullptr.
const SheetTemplate* FindTemplate(const std::vector<SheetTemplate>& templates, std::string_view name);

// Empty when the template's labels lie on its page without overlapping; else why not.
std::string TemplateProblem(const SheetTemplate& t);

// A template written as "page=210x297mm grid=3x7 label=63.5x38.1mm top=15.15mm
// left=7.25mm pitch=66.04x38.1mm radius=1.5mm rotate=0": every length in mm or in (a pair
// may give its unit once, after the second number); page may also be a4 or letter;
// radius and rotate may be left out. False with the reason when it is no such text or the
// template is refused.
bool ParseTemplate(std::string_view name, std::string_view text, SheetTemplate& t, std::string& error);

// A length such as "1.5mm", "0.06in" or "-2mm"; false when it is none.
bool ParseLength(std::string_view text, double& points);

// One line of the table that --sheets prints.
std::string DescribeTemplate(const SheetTemplate& t);

}  // namespace preview
