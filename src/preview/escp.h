// The printer's side of a print run: the ESC/P codes Stikr sends, read back into a page
// model of where each character lands on the stock and how it is styled. Nothing here
// draws; the drawing reads the model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace preview {

constexpr double kPointsPerInch = 72.0;
constexpr double kLinePoints = kPointsPerInch / 6.0;  // 6 lines per inch

// The print mode in force. Pica is the mode with neither elite nor compressed.
struct Style {
  bool elite = false;
  bool compressed = false;
  bool expanded = false;
  bool emphasised = false;
  bool italic = false;
  bool underlined = false;
  bool nlq = false;
  bool operator==(const Style&) const = default;
};

// Characters per inch of a mode: 10 pica, 12 elite, 17.125 compressed, 20 compressed elite;
// expanded halves them, except expanded compressed, which the printer sets at 8.5.
double CharactersPerInch(const Style& style);
double AdvancePoints(const Style& style);  // the width of one character

// Characters printed side by side in one style on one line.
struct GlyphRun {
  int line = 0;          // 0 = the first line of the stream, one per line feed
  double x = 0;          // points from the printer's first column
  double advance = 0;    // points per character
  Style style;
  std::string text;      // the bytes as sent, in the printer's PC character set
  std::size_t offset = 0;  // where the first character stands in the stream
  double End() const { return x + advance * static_cast<double>(text.size()); }
};

// Bytes the printer model does not know: drawn as a mark, never dropped.
struct Mark {
  int line = 0;
  double x = 0;
  std::string bytes;
  std::size_t offset = 0;
};

struct PageModel {
  std::vector<GlyphRun> runs;
  std::vector<Mark> marks;
  // Per line: true when anything but a carriage return came before its line feed (a text
  // line of the print run; its blank and filler lines are bare line feeds).
  std::vector<bool> lineHasCodes;
  int LineCount() const { return static_cast<int>(lineHasCodes.size()); }
};

PageModel Interpret(std::string_view bytes);

// "1B 21 30": the bytes of a mark as they are reported.
std::string HexBytes(std::string_view bytes);

}  // namespace preview
