#include "app/view.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <span>
#include <string_view>

#include "app/session_flags.h"
#include "dialogs/commandbar.h"
#include "labelfile/commands.h"
#include "labelfile/reader.h"
#include "pc/ascii.h"
#include "screen/areas.h"
#include "screen/console.h"
#include "screen/drawmemo.h"
#include "screen/markup.h"

namespace app {

namespace {

// Rows of the view stop at column 79: a character in column 80 would wrap the console's
// one-row areas.
constexpr std::size_t kShownColumns = 79;
constexpr std::size_t kBorderMiddle = 77;

// The file row and the comment row mostly stay as they are from label to label; drawn over
// themselves, they are left out.
screen::DrawMemo fileRowDrawing;
screen::DrawMemo commentDrawing;

using Border = std::array<std::uint8_t, kBorderMiddle + 2>;

// Character k (1..77) of the middle stands over text column k + 1: the ruler marks every
// tenth column with its tens digit and every fifth with a middle dot.
constexpr Border MakeBorder(std::uint8_t left, std::uint8_t right, bool ruler) {
  Border border{};
  border[0] = left;
  for (std::size_t k = 1; k <= kBorderMiddle; ++k) {
    std::size_t column = k + 1;
    std::uint8_t c = 196;
    if (ruler) {
      c = '-';
      if (column % 10 == 0) c = static_cast<std::uint8_t>('0' + column / 10);
      else if (column % 10 == 5) c = 250;
    }
    border[k] = c;
  }
  border[kBorderMiddle + 1] = right;
  return border;
}

constexpr Border kTop = MakeBorder(218, 191, false);
constexpr Border kBottom = MakeBorder(192, 217, false);
constexpr Border kRuledTop = MakeBorder(218, 191, true);
constexpr Border kRuledBottom = MakeBorder(192, 217, true);

std::string_view Bytes(const std::uint8_t* text, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(text), size);
}

template <std::size_t N>
std::string_view Shown(const pc::ShortString<N>& text) {
  return Bytes(text.data(), std::min(text.size(), kShownColumns));
}

std::string_view Bytes(const Border& border) { return Bytes(border.data(), border.size()); }

// The status header's text: its runs point into it, so it is never moved or grown past its
// room (four fields of at most 11 characters each, at most 15 attribute letters).
class HeaderText {
 public:
  HeaderText() {
    // The field names in reverse video: the attribute ReverseVideoOn gives, and the saved
    // attribute left as writing them through it leaves it.
    screen::ReverseVideoOn();
    reverse_ = screen::consoleState.textAttribute;
    screen::ReverseVideoOff();
    normal_ = screen::consoleState.textAttribute;
  }
  template <std::size_t N>
  void Name(const char (&name)[N]) {
    std::size_t start = size_;
    Append(name);
    Run(start, reverse_);
  }
  // A field's value: a blank, the number and, unless it is the last field, four blanks.
  void Value(long value, long second = -1) {
    std::size_t start = size_;
    Append(" ");
    Number(value);
    if (second >= 0) {
      Append("/");
      Number(second);
    }
    Append("    ");
    Run(start, normal_);
  }
  void Letters(std::string_view letters) {
    std::size_t start = size_;
    Append(" ");
    Append(letters);
    Run(start, normal_);
  }
  std::span<const screen::TextRun> Runs() const { return std::span(runs_.data(), count_); }

 private:
  // The names and blanks are literals: copies of a size known here, with no call.
  template <std::size_t N>
  void Append(const char (&text)[N]) {
    constexpr std::size_t n = N - 1;
    if (size_ + n > chars_.size()) return;
    std::memcpy(chars_.data() + size_, text, n);
    size_ += n;
  }
  void Append(std::string_view text) {
    std::size_t n = std::min(text.size(), chars_.size() - size_);
    std::memcpy(chars_.data() + size_, text.data(), n);
    size_ += n;
  }
  void Number(long value) {  // plain decimal
    size_ = static_cast<std::size_t>(std::to_chars(chars_.data() + size_, chars_.data() + chars_.size(), value).ptr -
                                     chars_.data());
  }
  void Run(std::size_t start, std::uint8_t attribute) {
    runs_[count_++] = {std::string_view(chars_.data() + start, size_ - start), attribute};
  }

  std::array<char, 96> chars_;
  std::size_t size_ = 0;
  std::array<screen::TextRun, 9> runs_;
  std::size_t count_ = 0;
  std::uint8_t reverse_, normal_;
};

}  // namespace

void RedrawView() {
  DrawStatusHeader();
  DrawLabelArea();
  dialogs::ShowCommandBar();
}

// Draws the status rows: the file's name, then the label number, margin and other settings.
void DrawStatusHeader() {
  const labelfile::LabelSettings& settings = labelfile::labelSettings;
  // Made again only when the file in use changes: the row is the same from label to label.
  static pc::ShortString<kShownColumns> fileRow;
  static pc::ShortString<79> fileRowName;
  if (fileRow.empty() || !(fileRowName == labelfile::labelFileName)) {
    fileRowName = labelfile::labelFileName;
    fileRow = "File: ";
    fileRow += labelfile::labelFileName;
  }
  screen::SelectArea(6);
  fileRowDrawing.Draw(fileRow.view(), [] {
    screen::ClrScr();
    screen::WriteGlyphs(fileRow.view());
  });
  // Reverse video on and off leaves the text attribute as it was: the header's runs can be
  // made before the row is cleared.
  HeaderText header;
  header.Name("Lbl#");
  header.Value(labelfile::labelNumber);
  header.Name("Margin");
  header.Value(settings.leftMargin);
  header.Name("Lines/Skip");
  header.Value(settings.labelHeight, settings.skipLines);
  header.Name("Attr");
  std::size_t count = std::min<std::size_t>(labelfile::labelBlock.lineCount, settings.lineAttributeLetters.size());
  header.Letters(Bytes(settings.lineAttributeLetters.data(), count));
  screen::SelectArea(3);
  screen::ClearAndWriteRuns(header.Runs());
}

// Draws the label's comment and its lines between the borders, ruled when the ruler is on.
void DrawLabelArea() {
  const labelfile::LabelBlock& block = labelfile::labelBlock;
  std::string_view comment = Shown(block.comment);
  screen::SelectArea(2);
  commentDrawing.Draw(comment, [comment] {
    screen::ClrScr();
    screen::Write(comment);
  });
  screen::SelectArea(4);
  // The borders and the lines, each ended by a line end but the bottom border: one write of
  // runs, which ends as one write for each of them.
  std::uint8_t attribute = screen::consoleState.textAttribute;
  std::array<screen::TextRun, labelfile::MaxLabelLines + 2> runs;
  std::size_t n = 0;
  runs[n++] = {Bytes(rulerOn ? kRuledTop : kTop), attribute, true};
  std::size_t count = std::min<std::size_t>(block.lineCount, block.lines.size());
  for (std::size_t i = 0; i < count; ++i) {
    const auto& line = block.lines[i];
    // "-" is the way to put an empty line into a label.
    runs[n++] = {labelfile::IsEmptyLineMark(block, i) ? std::string_view() : Shown(line), attribute, true};
  }
  runs[n++] = {Bytes(rulerOn ? kRuledBottom : kBottom), attribute, false};
  screen::ClearAndWriteRuns(std::span(runs.data(), n));
}

void EnterMargin() {
  std::int16_t value = dialogs::ReadNumber("New left Margin (0..255): ", " - ILLEGAL ENTRY", 0, 255);
  labelfile::labelSettings.leftMargin = value;
  labelfile::labelSettings.marginLocked = true;
  DrawStatusHeader();
  dialogs::ShowCommandBar();
}

void ShowEachLabelRead() { labelfile::SetLabelReadHook(RedrawView); }

}  // namespace app
