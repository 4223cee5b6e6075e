#include "app/view.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "app/state.h"
#include "dialogs/areas.h"
#include "labelfile/commands.h"
#include "labelfile/reader.h"
#include "screen/console.h"
#include "screen/markup.h"

namespace app {

namespace {

// Rows of the view stop at column 79: a character in column 80 would wrap the console's
// one-row areas.
constexpr std::size_t kShownColumns = 79;
constexpr std::size_t kBorderMiddle = 77;

using Border = std::array<std::uint8_t, kBorderMiddle>;

// Character k (1-based) of the ruler stands over text column k + 1.
constexpr Border MakeRuler() {
  Border ruler{};
  for (std::size_t k = 1; k <= kBorderMiddle; ++k) {
    std::size_t column = k + 1;
    std::uint8_t c = '-';
    if (column % 10 == 0) c = static_cast<std::uint8_t>('0' + column / 10);
    else if (column % 10 == 5) c = 250;
    ruler[k - 1] = c;
  }
  return ruler;
}

constexpr Border MakeLine() {
  Border line{};
  line.fill(196);
  return line;
}

constexpr Border kRuler = MakeRuler();
constexpr Border kHorizontalLine = MakeLine();

std::string_view Shown(const std::uint8_t* text, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(text), std::min(size, kShownColumns));
}

void WriteBorder(std::uint8_t left, std::uint8_t right) {
  const Border& middle = rulerOn ? kRuler : kHorizontalLine;
  screen::WriteChar(left);
  screen::Write(std::string_view(reinterpret_cast<const char*>(middle.data()), middle.size()));
  screen::WriteChar(right);
}

void WriteFieldName(std::string_view name) {
  screen::ReverseVideoOn();
  screen::Write(name);
  screen::ReverseVideoOff();
  screen::Write(" ");
}

}  // namespace

void RedrawView() {
  DrawStatusHeader();
  DrawLabelArea();
  dialogs::ShowCommandBar();
}

void DrawStatusHeader() {
  const labelfile::LabelSettings& settings = labelfile::labelSettings;
  dialogs::ClearArea(6);
  screen::Write("File: ");
  screen::Write(Shown(labelFileName.data(), labelFileName.size()).substr(0, kShownColumns - 6));
  dialogs::ClearArea(3);
  WriteFieldName("Lbl#");
  screen::WriteNumber(labelfile::labelNumber);
  screen::Write("    ");
  WriteFieldName("Margin");
  screen::WriteNumber(settings.leftMargin);
  screen::Write("    ");
  WriteFieldName("Lines/Skip");
  screen::WriteNumber(settings.labelHeight);
  screen::Write("/");
  screen::WriteNumber(settings.skipLines);
  screen::Write("    ");
  WriteFieldName("Attr");
  std::size_t letters = std::min<std::size_t>(labelfile::labelBlock.lineCount, settings.lineAttributeLetters.size());
  screen::Write(std::string_view(reinterpret_cast<const char*>(settings.lineAttributeLetters.data()), letters));
}

void DrawLabelArea() {
  const labelfile::LabelBlock& block = labelfile::labelBlock;
  dialogs::ClearArea(2);
  screen::Write(Shown(block.comment.data(), block.comment.size()));
  dialogs::ClearArea(4);
  WriteBorder(218, 191);
  screen::WriteLn();
  std::size_t count = std::min<std::size_t>(block.lineCount, block.lines.size());
  for (std::size_t i = 0; i < count; ++i) {
    const auto& line = block.lines[i];
    if (!(line == "-")) screen::Write(Shown(line.data(), line.size()));
    screen::WriteLn();
  }
  WriteBorder(192, 217);
}

void EnterMargin() {
  std::int16_t value = dialogs::ReadNumber("New left Margin (0..255): ", " - ILLEGAL ENTRY", 0, 255);
  labelfile::labelSettings.leftMargin = value;
  labelfile::labelSettings.marginLocked = true;
  DrawStatusHeader();
  dialogs::ShowCommandBar();
}

}  // namespace app
