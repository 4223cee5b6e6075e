/*
 * Describes where labels lie on a page: a built-in table, a parser for templates written as text,
 * and the checks on them. ParseTemplate splits the text into fields, ParseField sends each to the
 * parser for its kind of value, and TemplateProblem judges the whole once every field is in.
 * Lengths become points as they are read, so everything after parsing works in one unit.
 * PositionRect turns a position number into a rectangle, and the fit check uses it too.
 */
#include "preview/sheet_templates.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "pc/ascii.h"
#include "preview/escp.h"

namespace preview {

namespace {

constexpr double kIn = kPointsPerInch;
constexpr double kMm = kPointsPerMm;
constexpr double kTolerance = 0.01;  // points: the makers' figures are rounded to 0.01 mm

constexpr double kLetterWidth = 8.5 * kIn, kLetterHeight = 11 * kIn;
constexpr double kA4Width = 210 * kMm, kA4Height = 297 * kMm;

// Sheets from the makers' datasheets; rolls one label to a page.
const std::vector<SheetTemplate> kBuiltIn = {
    {"letter-3x10", "5160", kLetterWidth, kLetterHeight, 3, 10, 2.625 * kIn, 1 * kIn, 0.5 * kIn, 0.1875 * kIn,
     2.75 * kIn, 1 * kIn, 0.0625 * kIn, 0},
    {"letter-2x10", "5161", kLetterWidth, kLetterHeight, 2, 10, 4 * kIn, 1 * kIn, 0.5 * kIn, 0.15625 * kIn,
     4.1875 * kIn, 1 * kIn, 0.0625 * kIn, 0},
    {"letter-2x5", "5163", kLetterWidth, kLetterHeight, 2, 5, 4 * kIn, 2 * kIn, 0.5 * kIn, 0.15625 * kIn,
     4.1875 * kIn, 2 * kIn, 0.0625 * kIn, 0},
    {"a4-3x7", "L7160", kA4Width, kA4Height, 3, 7, 63.5 * kMm, 38.1 * kMm, 15.15 * kMm, 7.25 * kMm, 66.04 * kMm,
     38.1 * kMm, 1.5 * kMm, 0},
    {"a4-3x8", "L7159", kA4Width, kA4Height, 3, 8, 63.5 * kMm, 33.9 * kMm, 12.9 * kMm, 7.25 * kMm, 66.04 * kMm,
     33.9 * kMm, 1.5 * kMm, 0},
    {"a4-2x7", "L7163", kA4Width, kA4Height, 2, 7, 99.1 * kMm, 38.1 * kMm, 15.15 * kMm, 4.65 * kMm, 101.6 * kMm,
     38.1 * kMm, 1.5 * kMm, 0},
    {"roll-4x6in", "", 101.6 * kMm, 152.4 * kMm, 1, 1, 101.6 * kMm, 152.4 * kMm, 0, 0, 101.6 * kMm, 152.4 * kMm, 0,
     0},
    {"roll-89x28mm", "", 28 * kMm, 89 * kMm, 1, 1, 89 * kMm, 28 * kMm, 0, 0, 89 * kMm, 28 * kMm, 2 * kMm, 90},
};

using pc::SameAsciiLetters;

// "12.5" with the unit given apart; false when it is no number.
bool ParseNumber(std::string_view text, double& value) {
  // strtod needs a terminating zero, which a view into a longer text does not have.
  std::string copy(text);
  char* end = nullptr;
  value = std::strtod(copy.c_str(), &end);
  // The whole text must be used up, so "12.5x" is refused. Empty text needs its own test, as there
  // the end also equals the start.
  return !copy.empty() && end == copy.c_str() + copy.size();
}

// The points of the unit that ends the text (taken off it), 0 when it ends in none.
double UnitOf(std::string_view& text) {
  // Shortens the caller's view: "63.5mm" becomes "63.5" and the points in a millimetre are
  // returned. Only small letters match.
  if (text.ends_with("mm")) {
    text.remove_suffix(2);
    return kMm;
  }
  if (text.ends_with("in")) {
    text.remove_suffix(2);
    return kIn;
  }
  return 0;
}

// "63.5x38.1mm" or "2.625inx1in".
bool ParsePair(std::string_view text, double& a, double& b) {
  std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  std::string_view first = text.substr(0, x), second = text.substr(x + 1);
  // The second length is read first because it may lend its unit: in "63.5x38.1mm" both are
  // millimetres. The reverse does not hold, so "1inx2" is refused.
  double secondUnit = UnitOf(second);
  double firstUnit = UnitOf(first);
  if (firstUnit == 0) firstUnit = secondUnit;
  if (firstUnit == 0 || secondUnit == 0 || !ParseNumber(first, a) || !ParseNumber(second, b)) return false;
  a *= firstUnit;
  b *= secondUnit;
  return true;
}

// At most three digits, so neither the number nor columns times rows can overflow an int. "007"
// gives 7; "0" is refused.
bool ParseCount(std::string_view text, int& n) {
  if (text.empty() || text.size() > 3) return false;
  n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return n > 0;
}

// Columns come first: "3x7" is 3 across and 7 down. A second x ends up in the row count and is
// refused there.
bool ParseGrid(std::string_view text, int& columns, int& rows) {
  std::size_t x = text.find('x');
  return x != std::string_view::npos && ParseCount(text.substr(0, x), columns) &&
         ParseCount(text.substr(x + 1), rows);
}

// "a4", "letter" or a pair of lengths.
bool ParsePage(std::string_view text, SheetTemplate& t) {
  if (SameAsciiLetters(text, "a4")) {
    t.pageWidth = kA4Width, t.pageHeight = kA4Height;
    return true;
  }
  if (SameAsciiLetters(text, "letter")) {
    t.pageWidth = kLetterWidth, t.pageHeight = kLetterHeight;
    return true;
  }
  return ParsePair(text, t.pageWidth, t.pageHeight);
}

// Sets one field from "key=value"; false when the key or its value is not one.
bool ParseField(std::string_view key, std::string_view value, SheetTemplate& t) {
  if (key == "page") return ParsePage(value, t);
  if (key == "grid") return ParseGrid(value, t.columns, t.rows);
  if (key == "label") return ParsePair(value, t.labelWidth, t.labelHeight);
  if (key == "pitch") return ParsePair(value, t.columnPitch, t.rowPitch);
  if (key == "top") return ParseLength(value, t.top);
  if (key == "left") return ParseLength(value, t.left);
  // A negative radius is refused here, as TemplateProblem only checks for one that is too large.
  if (key == "radius") return ParseLength(value, t.radius) && t.radius >= 0;
  if (key == "rotate") {
    if (value != "0" && value != "90") return false;
    t.rotate = value == "0" ? 0 : 90;
    return true;
  }
  return false;
}

std::string Figure(double points) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", points / kMm);
  return text;
}

}  // namespace

// Row by row: on a4-3x7, position 5 has index 4, so column 1 and row 1, which puts it at 7.25 +
// 66.04 = 73.29 mm across and 15.15 + 38.1 = 53.25 mm down. Needs at least one column, since the
// index is divided by it.
LabelRect PositionRect(const SheetTemplate& t, int position) {
  int index = position - 1;
  int column = index % t.columns, row = index / t.columns;
  return {t.left + column * t.columnPitch, t.top + row * t.rowPitch, t.labelWidth, t.labelHeight};
}

const std::vector<SheetTemplate>& BuiltInTemplates() { return kBuiltIn; }

// The first match wins. The pointer leads into the caller's vector and is good only while that
// vector is unchanged.
const SheetTemplate* FindTemplate(const std::vector<SheetTemplate>& templates, std::string_view name) {
  for (const SheetTemplate& t : templates) {
    if (SameAsciiLetters(t.name, name) || (!t.alias.empty() && SameAsciiLetters(t.alias, name))) return &t;
  }
  return nullptr;
}

// The order matters: the counts are checked before PositionRect divides by the columns.
std::string TemplateProblem(const SheetTemplate& t) {
  // Written as a negated test so that a value that is not a number is refused too.
  if (!(t.pageWidth > 0 && t.pageHeight > 0 && t.labelWidth > 0 && t.labelHeight > 0))
    return "its page and labels need a width and a height above 0";
  if (t.columns < 1 || t.rows < 1) return "it needs at least one column and one row";
  // With a single column or row the pitch is never stepped, so it is not held against the label's
  // size.
  if ((t.columns > 1 && t.columnPitch + kTolerance < t.labelWidth) ||
      (t.rows > 1 && t.rowPitch + kTolerance < t.labelHeight))
    return "its labels overlap: the pitch is less than the label";
  // The last position lies furthest right and furthest down, so if it and the top left corner are
  // inside the page, all are.
  LabelRect last = PositionRect(t, t.Positions());
  // Measured against the frame, not the paper: the 89 mm label of the 28 mm wide roll fits because
  // rotate 90 swaps the sides.
  if (t.left < -kTolerance || t.top < -kTolerance || last.x + last.width > t.FrameWidth() + kTolerance ||
      last.y + last.height > t.FrameHeight() + kTolerance)
    return "its labels do not fit its page";
  if (t.radius * 2 > t.labelWidth + kTolerance || t.radius * 2 > t.labelHeight + kTolerance)
    return "its corner radius is more than half the label";
  return {};
}

// The unit is required even for zero: "0mm" is a length, "0" is not. On failure points is left as
// it was.
bool ParseLength(std::string_view text, double& points) {
  double unit = UnitOf(text);
  double value = 0;
  if (unit == 0 || !ParseNumber(text, value)) return false;
  points = value * unit;
  return true;
}

bool ParseTemplate(std::string_view name, std::string_view text, SheetTemplate& t, std::string& error) {
  // Starts from the defaults, so nothing of the caller's earlier template remains and the optional
  // radius and rotate are 0.
  t = SheetTemplate{};
  t.name = name;
  std::map<std::string, bool> given;
  while (!text.empty()) {
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    // With no blank left the search gives npos, and the field is the rest of the text.
    std::string_view field = text.substr(0, text.find_first_of(" \t"));
    text.remove_prefix(field.size());
    std::size_t equals = field.find('=');
    std::string_view key = field.substr(0, equals);
    if (equals == std::string_view::npos || !ParseField(key, field.substr(equals + 1), t)) {
      error = "template " + std::string(name) + ": '" + std::string(field) + "' is not one of its fields";
      return false;
    }
    // A key given twice is accepted, and the later value stands.
    given[std::string(key)] = true;
  }
  for (const char* needed : {"page", "grid", "label", "top", "left", "pitch"}) {
    if (!given[needed]) {
      error = "template " + std::string(name) + " has no " + needed + "=";
      return false;
    }
  }
  // Waits for all fields because they may come in any order and the checks compare them with each
  // other.
  std::string problem = TemplateProblem(t);
  if (!problem.empty()) error = "template " + std::string(name) + " is refused: " + problem;
  return problem.empty();
}

std::string DescribeTemplate(const SheetTemplate& t) {
  std::string named = t.name + (t.alias.empty() ? "" : " (" + t.alias + ")");
  char text[256];
  // A line too long for the buffer is cut short, not written past its end.
  std::snprintf(text, sizeof text, "%-22s %4d labels  page %sx%s mm  %dx%d of %sx%s mm  top %s left %s  "
                "pitch %sx%s mm  radius %s mm%s",
                named.c_str(), t.Positions(), Figure(t.pageWidth).c_str(), Figure(t.pageHeight).c_str(), t.columns,
                t.rows, Figure(t.labelWidth).c_str(), Figure(t.labelHeight).c_str(), Figure(t.top).c_str(),
                Figure(t.left).c_str(), Figure(t.columnPitch).c_str(), Figure(t.rowPitch).c_str(),
                Figure(t.radius).c_str(), t.rotate == 90 ? "  rotate 90" : "");
  return text;
}

}  // namespace preview
