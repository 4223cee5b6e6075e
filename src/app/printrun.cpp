#include "app/printrun.h"

#include <array>
#include <cstddef>
#include <cstdio>

#include "dialogs/commandbar.h"
#include "dialogs/printmenu.h"
#include "labelfile/commands.h"
#include "labelfile/reader.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "screen/areas.h"
#include "screen/keyboard.h"
#include "screen/markup.h"

namespace app {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::uint8_t kStatusColumn = 10;

using MarginCode = std::array<std::uint8_t, 3>;

// One printed line: reset, margin, attribute codes, the text, CR LF.
constexpr std::size_t kLineBytes = 2 + 3 + 20 + labelfile::MaxLineLength + 2;

// Keys typed while the run prints. They are taken out of the queue so that an Esc behind
// them is seen, and given back in their order when the run ends.
struct HeldKeys {
  std::array<std::uint16_t, 64> keys{};
  std::size_t count = 0;
};

void Send(const std::uint8_t* bytes, std::size_t count) {
  pc::WriteText(dialogs::printerOutput, bytes, count);
}

// A blank line, a "-" line or a filler line: line feed first, then carriage return.
void SendBlankLine() {
  const std::uint8_t pair[2] = {kLf, kCr};
  Send(pair, 2);
}

void SendTextLine(const MarginCode& margin, const pc::ShortString<20>& codes,
                  const pc::ShortString<160>& text) {
  std::array<std::uint8_t, kLineBytes> line;
  std::size_t n = 0;
  line[n++] = kEsc;
  line[n++] = '@';
  for (std::uint8_t b : margin) line[n++] = b;
  for (std::uint8_t b : codes) line[n++] = b;
  for (std::uint8_t b : text) line[n++] = b;
  line[n++] = kCr;
  line[n++] = kLf;
  // One write per line: the line reaches the printer as soon as it is complete.
  Send(line.data(), n);
}

void SendCopy(const MarginCode& margin) {
  const labelfile::LabelBlock& block = labelfile::labelBlock;
  const labelfile::LabelSettings& settings = labelfile::labelSettings;
  std::size_t lines = block.lineCount < block.lines.size() ? block.lineCount : block.lines.size();
  for (std::size_t j = 0; j < lines; ++j) {
    if (block.lines[j] == "-") SendBlankLine();
    else SendTextLine(margin, settings.lineAttributeCodes[j], block.lines[j]);
  }
  int filler = settings.labelHeight + settings.skipLines - block.lineCount;
  for (int i = 0; i < filler; ++i) SendBlankLine();
}

// Looks at the keys typed so far. True when one of them is Esc (which is consumed). A Ctrl-C
// stays at the front of the queue, where DOS's check during the next write finds it.
bool EscapePressed(HeldKeys& held) {
  std::uint16_t key = 0;
  while (pc::KeyboardPeek(key)) {
    if ((key & 0xFF) == kCtrlC) return false;
    if ((key >> 8) == screen::scan::Esc) {
      pc::KeyboardWaitAndRemove();
      return true;
    }
    if (held.count == held.keys.size()) return false;
    held.keys[held.count++] = pc::KeyboardWaitAndRemove();
  }
  return false;
}

// Puts the held keys back in front of whatever is still queued.
void GiveBackKeys(const HeldKeys& held) {
  if (held.count == 0) return;
  std::size_t queued = pc::PendingKeys();
  for (std::size_t i = 0; i < held.count; ++i) pc::PushKey(held.keys[i]);
  for (std::size_t i = 0; i < queued; ++i) pc::PushKey(pc::KeyboardWaitAndRemove());
}

pc::String StatusText(std::int16_t count) {
  char number[8];
  std::snprintf(number, sizeof number, "%3d", static_cast<int>(count));
  pc::String text = "Printing ";
  text += number;
  text += " label(s) - \\!Esc\\! to exit";
  return text;
}

void RunCopies(std::int16_t count) {
  screen::WriteMarkup(kStatusColumn, 1, StatusText(count));
  const MarginCode margin = {kEsc, 'l', static_cast<std::uint8_t>(labelfile::labelSettings.leftMargin)};
  HeldKeys held;
  // The keyboard is looked at before each copy: the peek also lets the terminal show the
  // status text, and a copy once begun is finished so the label stock stays aligned.
  for (std::int16_t copy = 1; copy <= count; ++copy) {
    if (EscapePressed(held)) break;
    SendCopy(margin);
  }
  GiveBackKeys(held);
  // The run is over only when its bytes have reached the printer: the status text stays
  // until then, and a job that did not arrive ends in the run-time's report instead.
  pc::FlushTextOutput(dialogs::printerOutput);
}

}  // namespace

void PrintLabels(std::int16_t count) {
  if (count > 0) {
    screen::ClearArea(5);
    if (dialogs::CheckPrinter(dialogs::printerNumber)) RunCopies(count);
  }
  dialogs::ShowCommandBar();
}

}  // namespace app
