#include "app/printrun.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "app/sheetposition.h"
#include "dialogs/commandbar.h"
#include "dialogs/printmenu.h"
#include "labelfile/commands.h"
#include "labelfile/reader.h"
#include "labelfile/text.h"
#include "pc/ascii.h"
#include "pc/codepage.h"
#include "pc/control_bytes.h"
#include "pc/dos.h"
#include "pc/escp.h"
#include "pc/machine.h"
#include "screen/areas.h"
#include "screen/keyboard.h"
#include "screen/markup.h"

namespace app {

namespace {

constexpr std::uint8_t kStatusColumn = 10;
constexpr char kStoppedNotice[] = "Printing stopped before the last label was complete -- \\!Any key\\!";

using MarginCode = std::array<std::uint8_t, 3>;

// The most a port's setting sends after each reset: the selection of the code page's table.
constexpr std::size_t kAfterResetBytes = pc::kPrinterTableSelectionBytes;

// One printed line: reset, what follows the reset, margin, attribute codes, the text, CR LF.
constexpr std::size_t kLineBytes = 2 + kAfterResetBytes + 3 + 20 + labelfile::MaxLineLength + 2;

// Whether Esc has asked the run under way to end.
bool escapeSeen = false;

bool IsEscape(std::uint16_t key) { return (key >> 8) == screen::scan::Esc; }

// The keys already queued: true once one of them was Esc, which is taken out wherever it
// stands; the keys around it stay queued, in order, for the readers after the run (and a
// Ctrl-C among them for DOS's check at the next write). The printer asks this too, while
// a target keeps a write waiting.
bool EscapeTyped() {
  if (!escapeSeen) escapeSeen = pc::TakeQueuedKey(IsEscape);
  return escapeSeen;
}

// The same, after taking in the keys typed since the last look.
bool EscapePressed() {
  std::uint16_t key = 0;
  pc::KeyboardPeek(key);
  return EscapeTyped();
}

// The printer's stop check is the run's for as long as the run lasts, however it ends.
class StopCheckOfTheRun {
 public:
  StopCheckOfTheRun() {
    escapeSeen = false;
    pc::SetPrinterStopCheck(EscapeTyped);
  }
  ~StopCheckOfTheRun() { pc::SetPrinterStopCheck(nullptr); }
  StopCheckOfTheRun(const StopCheckOfTheRun&) = delete;
  StopCheckOfTheRun& operator=(const StopCheckOfTheRun&) = delete;
};

// A blank line, a "-" line or a filler line: line feed first, then carriage return.
bool SendBlankLine(CopySink& sink) {
  const std::uint8_t pair[2] = {pc::control::kLf, pc::control::kCr};
  return sink.Put(pair, 2);
}

// The whole text and more, in one of three fixed sizes: most lines are short.
void CopyText(std::uint8_t* to, const pc::ShortString<160>& text) {
  if (text.size() <= 32) {
    std::memcpy(to, text.data(), 32);
  } else if (text.size() <= 64) {
    std::memcpy(to, text.data(), 64);
  } else {
    std::memcpy(to, text.data(), text.capacity);
  }
}

bool SendTextLine(CopySink& sink, std::string_view afterReset, const MarginCode& margin,
                  const pc::ShortString<20>& codes, const pc::ShortString<160>& text) {
  std::array<std::uint8_t, kLineBytes> aside;
  std::uint8_t* room = sink.Room(kLineBytes);
  std::uint8_t* line = room != nullptr ? room : aside.data();
  std::size_t n = 0;
  line[n++] = pc::control::kEsc;
  line[n++] = pc::escp::kReset;
  if (!afterReset.empty()) {
    std::size_t count = std::min(afterReset.size(), kAfterResetBytes);
    std::memcpy(line + n, afterReset.data(), count);
    n += count;
  }
  std::memcpy(line + n, margin.data(), margin.size());
  n += margin.size();
  // Copied in fixed sizes, counted by their length: what lies past it is written over next
  // or never sent (a copy of a text's own length is slow when short).
  std::memcpy(line + n, codes.data(), codes.capacity);
  n += codes.size();
  CopyText(line + n, text);
  n += text.size();
  line[n++] = pc::control::kCr;
  line[n++] = pc::control::kLf;
  if (room == nullptr) return sink.Put(line, n);
  sink.Taken(n);
  return true;
}

// One write per line: the line reaches the printer as soon as it is complete.
class PrinterOutputSink final : public CopySink {
 public:
  bool Put(const std::uint8_t* bytes, std::size_t count) override {
    return pc::WriteText(dialogs::printerOutput, bytes, count);
  }
};

// Keys typed while the run waited, meant for after it: kept aside while a notice waits for
// a key of its own, then given back in front of the keys typed after that one.
class KeysAside {
 public:
  KeysAside() {
    std::uint16_t key = 0;
    while (count_ < keys_.size() && pc::QueuedKey(key)) keys_[count_++] = pc::KeyboardWaitAndRemove();
  }
  ~KeysAside() {
    std::size_t later = pc::PendingKeys();
    for (std::size_t i = 0; i < count_; ++i) pc::PushKey(keys_[i]);
    for (std::size_t i = 0; i < later; ++i) pc::PushKey(pc::KeyboardWaitAndRemove());
  }
  KeysAside(const KeysAside&) = delete;
  KeysAside& operator=(const KeysAside&) = delete;

 private:
  std::array<std::uint16_t, 64> keys_{};
  std::size_t count_ = 0;
};

// A copy was cut: the label stock may no longer be aligned.
void ShowStoppedNotice() {
  KeysAside typedBefore;
  screen::ClearArea(5);
  screen::ErrorBeep();
  screen::PromptForKey(0, 0, kStoppedNotice);
}

pc::String StatusText(std::int16_t count) {
  pc::String text = "Printing ";
  text += labelfile::PadLeft(pc::Decimal(count), ' ', 3);
  text += " label(s) - \\!Esc\\! to exit";
  return text;
}

// False when a copy was cut.
bool RunCopies(std::int16_t count) {
  screen::WriteMarkup(kStatusColumn, 1, StatusText(count));
  PrinterOutputSink sink;
  StopCheckOfTheRun stopCheck;
  // The keyboard is looked at before each copy: the peek also lets the terminal show the
  // status text, and a copy once begun is finished so the label stock stays aligned,
  // unless the printer keeps it waiting past the moment the Esc is honoured.
  for (std::int16_t copy = 1; copy <= count; ++copy) {
    if (EscapePressed()) break;
    pc::MarkCopyStart(dialogs::printerOutput);
    if (!SendCopy(sink, pc::PrinterTableAfterReset(dialogs::printerNumber))) return false;
  }
  // The run is over only when its bytes have reached the printer: the status text stays
  // until then, and a job that did not arrive ends in the run-time's report instead.
  pc::FlushTextOutput(dialogs::printerOutput);
  return true;
}

}  // namespace

bool SendCopy(CopySink& sink, std::string_view afterReset) {
  const labelfile::LabelBlock& block = labelfile::labelBlock;
  const labelfile::LabelSettings& settings = labelfile::labelSettings;
  const MarginCode margin = {pc::control::kEsc, pc::escp::kLeftMargin, static_cast<std::uint8_t>(settings.leftMargin)};
  std::size_t lines = block.lineCount < block.lines.size() ? block.lineCount : block.lines.size();
  for (std::size_t j = 0; j < lines; ++j) {
    bool sent = labelfile::IsEmptyLineMark(block, j)
                    ? SendBlankLine(sink)
                    : SendTextLine(sink, afterReset, margin, settings.lineAttributeCodes[j], block.lines[j]);
    if (!sent) return false;
  }
  int filler = settings.labelHeight + settings.skipLines - block.lineCount;
  for (int i = 0; i < filler; ++i) {
    if (!SendBlankLine(sink)) return false;
  }
  return true;
}

void PrintLabels(std::int16_t count) {
  if (count > 0) {
    screen::ClearArea(5);
    if (AskFirstFreePosition() && dialogs::CheckPrinter(dialogs::printerNumber) && !RunCopies(count))
      ShowStoppedNotice();
  }
  dialogs::ShowCommandBar();
}

}  // namespace app
