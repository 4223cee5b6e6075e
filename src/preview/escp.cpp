#include "preview/escp.h"

#include <cstdio>

#include "pc/escp.h"

namespace preview {

namespace {

// The pitch without expanded: the column width the left margin is counted in.
double ColumnCharactersPerInch(const Style& style) {
  if (style.compressed) return style.elite ? 20.0 : 17.125;
  return style.elite ? 12.0 : 10.0;
}

bool Printable(std::uint8_t byte) { return (byte >= 0x20 && byte != pc::control::kDel); }

class Interpreter {
 public:
  explicit Interpreter(std::string_view bytes) : bytes_(bytes) {}

  PageModel Run() {
    while (at_ < bytes_.size()) Step();
    if (lineHasCodes_) EndLine();
    return std::move(model_);
  }

 private:
  std::uint8_t Byte(std::size_t i) const { return static_cast<std::uint8_t>(bytes_[i]); }

  // One byte of the stream: a printable character, a line end, or the start of a code.
  void Step() {
    std::size_t start = at_;
    std::uint8_t byte = Byte(at_++);
    if (Printable(byte)) return Print(start);
    runOpen_ = false;
    if (byte == pc::control::kLf) return EndLine();
    if (byte == pc::control::kCr) return CarriageReturn();
    lineHasCodes_ = true;
    if (byte == pc::control::kEsc) return Escape(start);
    if (byte == pc::escp::kCompressed) {
      style_.compressed = true;
      return;
    }
    AddMark(start, 1);
  }

  void CarriageReturn() {
    x_ = margin_;
    lineStarted_ = false;
  }

  void EndLine() {
    model_.lineHasCodes.push_back(lineHasCodes_);
    lineHasCodes_ = false;
    ++line_;
    CarriageReturn();
  }

  // An Esc code: the byte after Esc says which, and some take a parameter byte.
  void Escape(std::size_t start) {
    if (at_ >= bytes_.size()) return AddMark(start, 1);
    std::uint8_t command = Byte(at_++);
    switch (command) {
      case pc::escp::kReset: return Reset();
      case pc::escp::kPica: style_.elite = false; return;
      case pc::escp::kElite: style_.elite = true; return;
      case pc::escp::kEmphasised: style_.emphasised = true; return;
      case pc::escp::kItalic: style_.italic = true; return;
      case pc::escp::kLeftMargin: return LeftMargin(start);
      case pc::escp::kExpanded: return Switch(start, style_.expanded);
      case pc::escp::kNlq: return Switch(start, style_.nlq);
      case pc::escp::kUnderlined: return Switch(start, style_.underlined);
      default: return AddMark(start, 2);
    }
  }

  void Reset() {
    style_ = {};
    margin_ = 0;
    if (!lineStarted_) x_ = margin_;
  }

  // The margin is a number of columns of the pitch in force; the carriage goes there at once
  // when nothing has been printed on the line yet, else at the next return.
  void LeftMargin(std::size_t start) {
    if (at_ >= bytes_.size()) return AddMark(start, 2);
    std::uint8_t columns = Byte(at_++);
    margin_ = columns * kPointsPerInch / ColumnCharactersPerInch(style_);
    if (!lineStarted_) x_ = margin_;
  }

  // ESC W, ESC x, ESC -: on with 1 or "1", off with 0 or "0".
  void Switch(std::size_t start, bool& mode) {
    if (at_ >= bytes_.size()) return AddMark(start, 2);
    std::uint8_t n = Byte(at_++);
    if (n == 1 || n == pc::escp::kOn) mode = true;
    else if (n == 0 || n == pc::escp::kOff) mode = false;
    else AddMark(start, 3);
  }

  // A printable byte, added to the run of text in the same style at the carriage.
  void Print(std::size_t start) {
    double advance = AdvancePoints(style_);
    std::vector<GlyphRun>& runs = model_.runs;
    if (!runOpen_) runs.push_back(GlyphRun{line_, x_, advance, style_, {}, start});
    runs.back().text += bytes_[start];
    x_ += advance;
    lineStarted_ = true;
    lineHasCodes_ = true;
    runOpen_ = true;
  }

  // Bytes the printer would not take as text or a known code: marked where they came, joined
  // with the mark just before when they follow it.
  void AddMark(std::size_t start, std::size_t count) {
    std::string_view bytes = bytes_.substr(start, count);
    std::vector<Mark>& marks = model_.marks;
    if (!marks.empty() && marks.back().line == line_ && marks.back().x == x_ &&
        marks.back().offset + marks.back().bytes.size() == start) {
      marks.back().bytes += bytes;
      return;
    }
    marks.push_back(Mark{line_, x_, std::string(bytes), start});
  }

  std::string_view bytes_;
  std::size_t at_ = 0;
  PageModel model_;
  Style style_;
  double margin_ = 0;
  double x_ = 0;
  int line_ = 0;
  bool lineStarted_ = false;
  bool lineHasCodes_ = false;
  bool runOpen_ = false;  // the next character joins the last run: nothing came between
};

}  // namespace

double CharactersPerInch(const Style& style) {
  double cpi = ColumnCharactersPerInch(style);
  if (!style.expanded) return cpi;
  if (style.compressed && !style.elite) return 8.5;
  return cpi / 2;
}

double AdvancePoints(const Style& style) { return kPointsPerInch / CharactersPerInch(style); }

PageModel Interpret(std::string_view bytes) { return Interpreter(bytes).Run(); }

std::string HexBytes(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(static_cast<std::uint8_t>(c)));
    if (!text.empty()) text += ' ';
    text += hex;
  }
  return text;
}

}  // namespace preview
