#include "preview/escp.h"

#include <algorithm>
#include <cstdio>

#include "pc/escp.h"

namespace preview {

namespace {

constexpr std::size_t kLongestCode = 3;      // ESC W 1
constexpr std::size_t kIncomplete = SIZE_MAX;  // a code the next piece of the stream finishes

// The pitch without expanded: the column width the left margin is counted in.
double ColumnCharactersPerInch(const Style& style) {
  if (style.compressed) return style.elite ? 20.0 : 17.125;
  return style.elite ? 12.0 : 10.0;
}

bool Printable(std::uint8_t byte) { return (byte >= 0x20 && byte != pc::control::kDel); }

std::uint8_t ByteAt(std::string_view bytes, std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); }

// Keeps every line of the stream, for Interpret.
class WholeModel final : public LineSink {
 public:
  explicit WholeModel(PageModel& model) : model_(model) {}
  void TakeLine(Line&& line) override {
    model_.lineHasCodes.resize(static_cast<std::size_t>(line.number), false);
    model_.lineHasCodes.push_back(line.hasCodes);
    std::move(line.runs.begin(), line.runs.end(), std::back_inserter(model_.runs));
    std::move(line.marks.begin(), line.marks.end(), std::back_inserter(model_.marks));
  }

 private:
  PageModel& model_;
};

}  // namespace

// A piece of the stream: a code the last piece began is finished first.
void Interpreter::Feed(std::string_view bytes) {
  std::size_t at = 0;
  if (!pending_.empty()) {
    std::size_t held = pending_.size();
    std::size_t taken = std::min(bytes.size(), kLongestCode - held);
    pending_.append(bytes.substr(0, taken));
    std::size_t used = Step(pending_, 0, false);
    if (used == kIncomplete) {
      if (taken == bytes.size()) return;
      used = Step(pending_, 0, true);  // cannot happen: no code is longer
    }
    offset_ += used;
    at = used - held;
    pending_.clear();
  }
  offset_ -= at;  // offset_ is that of bytes[0] while the piece is read
  while (at < bytes.size()) {
    std::size_t next = Step(bytes, at, false);
    if (next == kIncomplete) {
      pending_.assign(bytes.substr(at));
      offset_ += at;
      return;
    }
    at = next;
  }
  offset_ += bytes.size();
}

void Interpreter::Finish() {
  if (!pending_.empty()) {
    std::string held;
    held.swap(pending_);
    for (std::size_t at = 0; at < held.size();) at = Step(held, at, true);
    offset_ += held.size();
  }
  if (line_.hasCodes || !line_.runs.empty() || !line_.marks.empty()) EndLine();
}

// One byte, or one code of the printer; the place after it, or kIncomplete.
std::size_t Interpreter::Step(std::string_view bytes, std::size_t at, bool last) {
  std::uint8_t byte = ByteAt(bytes, at);
  if (Printable(byte)) {
    Print(bytes[at], offset_ + at);
    return at + 1;
  }
  runOpen_ = false;
  if (byte == pc::control::kLf) {
    EndLine();
    return at + 1;
  }
  if (byte == pc::control::kCr) {
    CarriageReturn();
    return at + 1;
  }
  line_.hasCodes = true;
  if (byte == pc::control::kEsc) return Escape(bytes, at, last);
  if (byte == pc::escp::kCompressed) style_.compressed = true;
  else AddMark(bytes.substr(at, 1), offset_ + at);
  return at + 1;
}

void Interpreter::CarriageReturn() {
  x_ = margin_;
  lineStarted_ = false;
}

void Interpreter::EndLine() {
  int number = line_.number;
  sink_.TakeLine(std::move(line_));
  line_ = Line{};
  line_.number = number + 1;
  CarriageReturn();
}

// An Esc code: the byte after Esc says which, and some take a parameter byte.
std::size_t Interpreter::Escape(std::string_view bytes, std::size_t at, bool last) {
  if (at + 1 >= bytes.size()) {
    if (!last) return kIncomplete;
    AddMark(bytes.substr(at, 1), offset_ + at);
    return at + 1;
  }
  switch (ByteAt(bytes, at + 1)) {
    case pc::escp::kReset: Reset(); break;
    case pc::escp::kPica: style_.elite = false; break;
    case pc::escp::kElite: style_.elite = true; break;
    case pc::escp::kEmphasised: style_.emphasised = true; break;
    case pc::escp::kItalic: style_.italic = true; break;
    case pc::escp::kLeftMargin: return LeftMargin(bytes, at, last);
    case pc::escp::kExpanded: return Switch(bytes, at, last, style_.expanded);
    case pc::escp::kNlq: return Switch(bytes, at, last, style_.nlq);
    case pc::escp::kUnderlined: return Switch(bytes, at, last, style_.underlined);
    case pc::escp::kCharacterTable: return TableCode(bytes, at, last, 3);
    case pc::escp::kExtended: return ExtendedCode(bytes, at, last);
    default: AddMark(bytes.substr(at, 2), offset_ + at); break;
  }
  return at + 2;
}

void Interpreter::Reset() {
  style_ = {};
  margin_ = 0;
  if (!lineStarted_) x_ = margin_;
}

// The margin is a number of columns of the pitch in force; the carriage goes there at once
// when nothing has been printed on the line yet, else at the next return.
std::size_t Interpreter::LeftMargin(std::string_view bytes, std::size_t at, bool last) {
  if (at + 2 >= bytes.size()) {
    if (!last) return kIncomplete;
    AddMark(bytes.substr(at, 2), offset_ + at);
    return at + 2;
  }
  margin_ = ByteAt(bytes, at + 2) * kPointsPerInch / ColumnCharactersPerInch(style_);
  if (!lineStarted_) x_ = margin_;
  return at + 3;
}

// ESC t n, and the table assignment of ESC ( t: the printer's character tables. The drawing
// is in the chosen code page already, so they change nothing that is drawn; `length` bytes
// from the Esc are taken.
std::size_t Interpreter::TableCode(std::string_view bytes, std::size_t at, bool last, std::size_t length) {
  if (at + length > bytes.size()) {
    if (!last) return kIncomplete;
    AddMark(bytes.substr(at), offset_ + at);
    return bytes.size();
  }
  return at + length;
}

// ESC ( and a letter, then the length of what follows in two bytes, low first. Only the table
// assignment (ESC ( t) is known; any other is a mark, as an unknown code is.
std::size_t Interpreter::ExtendedCode(std::string_view bytes, std::size_t at, bool last) {
  if (at + 5 > bytes.size()) {
    if (!last) return kIncomplete;
    AddMark(bytes.substr(at), offset_ + at);
    return bytes.size();
  }
  if (ByteAt(bytes, at + 2) != pc::escp::kCharacterTable) {
    AddMark(bytes.substr(at, 2), offset_ + at);
    return at + 2;
  }
  std::size_t length = ByteAt(bytes, at + 3) | static_cast<std::size_t>(ByteAt(bytes, at + 4)) << 8;
  return TableCode(bytes, at, last, 5 + length);
}

// ESC W, ESC x, ESC -: on with 1 or "1", off with 0 or "0".
std::size_t Interpreter::Switch(std::string_view bytes, std::size_t at, bool last, bool& mode) {
  if (at + 2 >= bytes.size()) {
    if (!last) return kIncomplete;
    AddMark(bytes.substr(at, 2), offset_ + at);
    return at + 2;
  }
  std::uint8_t n = ByteAt(bytes, at + 2);
  if (n == 1 || n == pc::escp::kOn) mode = true;
  else if (n == 0 || n == pc::escp::kOff) mode = false;
  else AddMark(bytes.substr(at, 3), offset_ + at);
  return at + 3;
}

// A printable byte, added to the run of text in the same style at the carriage.
void Interpreter::Print(char byte, std::size_t offset) {
  double advance = AdvancePoints(style_);
  if (x_ < kCarriagePoints) {
    std::vector<GlyphRun>& runs = line_.runs;
    if (!runOpen_) runs.push_back(GlyphRun{line_.number, x_, advance, style_, {}, offset});
    runs.back().text += byte;
    runOpen_ = true;
  }
  x_ += advance;
  line_.end = std::max(line_.end, x_);
  lineStarted_ = true;
  line_.hasCodes = true;
}

// Bytes the printer would not take as text or a known code: marked where they came, joined
// with the mark just before when they follow it (past the carriage, all in one).
void Interpreter::AddMark(std::string_view bytes, std::size_t offset) {
  runOpen_ = false;
  std::vector<Mark>& marks = line_.marks;
  if (!marks.empty()) {
    Mark& last = marks.back();
    bool beside = last.x == x_ && last.offset + last.length == offset;
    bool pastTheCarriage = last.x >= kCarriagePoints && x_ >= kCarriagePoints;
    if (beside || pastTheCarriage) {
      std::size_t room = kMarkBytesKept - std::min(kMarkBytesKept, last.bytes.size());
      last.bytes += bytes.substr(0, room);
      last.length = offset + bytes.size() - last.offset;
      return;
    }
  }
  marks.push_back(Mark{line_.number, x_, std::string(bytes.substr(0, kMarkBytesKept)), offset, bytes.size()});
}

double CharactersPerInch(const Style& style) {
  double cpi = ColumnCharactersPerInch(style);
  if (!style.expanded) return cpi;
  // Plain halving would give 17.125 / 2 = 8.5625.
  if (style.compressed && !style.elite) return 8.5;
  return cpi / 2;
}

double AdvancePoints(const Style& style) { return kPointsPerInch / CharactersPerInch(style); }

PageModel Interpret(std::string_view bytes) {
  PageModel model;
  WholeModel whole(model);
  Interpreter printer(whole);
  printer.Feed(bytes);
  printer.Finish();
  return model;
}

std::string HexBytes(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    char hex[4];
    // Without the step through uint8_t, a signed char of 0xFF would widen to FFFFFFFF and be cut
    // to three digits.
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(static_cast<std::uint8_t>(c)));
    if (!text.empty()) text += ' ';
    text += hex;
  }
  return text;
}

std::string HexBytes(const Mark& mark) {
  if (mark.length <= mark.bytes.size()) return HexBytes(mark.bytes);
  return HexBytes(mark.bytes) + " ... (" + std::to_string(mark.length) + " bytes)";
}

}  // namespace preview
