// The printer's side of a print run: the ESC/P codes Stikr sends, read back into lines of
// where each character lands on the stock and how it is styled. Nothing here draws; the
// drawing (and anything else that lays the print out, such as a sheet) reads the lines.
//
//   preview::Interpreter printer(sink);   // sink.TakeLine(line) as each line feed comes
//   printer.Feed(block);                  // the stream in pieces of any size
//   printer.Finish();                     // the end: an unfinished code, the last line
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

// Bytes the printer model does not know: drawn as a mark, never dropped. Neighbouring
// unknown bytes make one mark; it keeps its first kMarkBytesKept bytes and counts the rest.
struct Mark {
  int line = 0;
  double x = 0;
  std::string bytes;
  std::size_t offset = 0;
  std::size_t length = 0;  // of the bytes in the stream
};
constexpr std::size_t kMarkBytesKept = 16;

// How far the carriage goes: characters and marks past it are counted in the line's end
// but not kept, so a stream without line feeds takes no more memory than a line of paper.
// Past the widest margin (255 columns of pica, 25.5 inches) and the widest drawing.
constexpr double kCarriagePoints = 32 * kPointsPerInch;

// One line of the stream, as its line feed ends it.
struct Line {
  int number = 0;         // 0 = the first line of the stream
  bool hasCodes = false;  // anything but a carriage return came before its line feed
  double end = 0;         // the furthest any character reaches, kept or not
  std::vector<GlyphRun> runs;
  std::vector<Mark> marks;
};

class LineSink {
 public:
  virtual void TakeLine(Line&& line) = 0;

 protected:
  ~LineSink() = default;
};

// The printer model: bytes in, lines out, in stream order, in bounded memory.
class Interpreter {
 public:
  explicit Interpreter(LineSink& sink) : sink_(sink) {}
  void Feed(std::string_view bytes);
  // The end of the stream: an unfinished code is a mark; a line without its line feed is
  // given when it holds anything.
  void Finish();
  int LinesEnded() const { return line_.number; }  // the number of the line being read
  std::size_t Offset() const { return offset_; }   // bytes fed so far

 private:
  std::size_t Step(std::string_view bytes, std::size_t at, bool last);
  std::size_t Escape(std::string_view bytes, std::size_t at, bool last);
  std::size_t LeftMargin(std::string_view bytes, std::size_t at, bool last);
  std::size_t Switch(std::string_view bytes, std::size_t at, bool last, bool& mode);
  std::size_t TableCode(std::string_view bytes, std::size_t at, bool last, std::size_t length);
  std::size_t ExtendedCode(std::string_view bytes, std::size_t at, bool last);
  void Reset();
  void EndLine();
  void CarriageReturn();
  void Print(char byte, std::size_t offset);
  void AddMark(std::string_view bytes, std::size_t offset);

  LineSink& sink_;
  Line line_;
  std::string pending_;  // the start of a code the next piece finishes
  std::size_t offset_ = 0;  // of bytes[0] in the piece being read
  Style style_;
  double margin_ = 0;
  double x_ = 0;
  bool lineStarted_ = false;
  bool runOpen_ = false;  // the next character joins the last run: nothing came between
};

struct PageModel {
  std::vector<GlyphRun> runs;
  std::vector<Mark> marks;
  // Per line: true when anything but a carriage return came before its line feed (a text
  // line of the print run; its blank and filler lines are bare line feeds).
  std::vector<bool> lineHasCodes;
  int LineCount() const { return static_cast<int>(lineHasCodes.size()); }
};

// A whole stream at once, for a short one.
PageModel Interpret(std::string_view bytes);

// "1B 21 30": the bytes of a mark as they are reported ("00 00 ... (5000 bytes)" for a long one).
std::string HexBytes(std::string_view bytes);
std::string HexBytes(const Mark& mark);

}  // namespace preview
