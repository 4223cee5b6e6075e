#include "dialogs/areas.h"

#include "app/state.h"
#include "labelfile/reader.h"
#include "pc/runtime.h"
#include "screen/console.h"
#include "screen/keyboard.h"
#include "screen/markup.h"

namespace dialogs {

const ScreenArea screenAreas[7] = {
    {1, 4, 80, 25},  // 1: everything under the title box
    {1, 6, 80, 6},   // 2: the comment row
    {1, 5, 80, 5},   // 3: the status header
    {1, 7, 80, 24},  // 4: the label area, help pages and report texts
    {1, 25, 80, 25}, // 5: the command row
    {1, 4, 80, 4},   // 6: the file row
    {1, 5, 80, 25},  // 7: the end-of-file notice and shutdown
};

namespace {

constexpr char kCommandBarFirst[] = "\\!F1\\!-help \\! \x19\\!-next \\! P\\!rint \\! M\\!argin ";
constexpr char kCommandBarSecond[] = "\\! H\\!ome \\! N\\!ewFile \\! R\\!uler \\!Esc\\!-exit";

constexpr int kSelectionFailureExit = 27;
constexpr int kFileNotFoundExit = 2;

// Waits for one keystroke, a key without a character read whole.
void WaitForAnyKey() {
  if (screen::ConsoleReadChar() == 0) screen::ConsoleReadChar();
}

void Refuse(const pc::String& entry, std::string_view message) {
  screen::ErrorBeep();
  screen::Write(entry);
  screen::Write(message);
  screen::Write(" - any key to continue...");
  WaitForAnyKey();
}

// Rows 4 to 25 emptied, the report written from row 7; the title box stays.
void ClearForReport() {
  ClearArea(1);
  ClearArea(4);
}

}  // namespace

void SelectArea(int n) {
  if (n < 1 || n > 7) return;
  const ScreenArea& area = screenAreas[n - 1];
  screen::SetWindow(area.left, area.top, area.right, area.bottom);
}

void ClearArea(int n) {
  if (n < 1 || n > 7) return;
  SelectArea(n);
  screen::ClrScr();
}

void ShowCommandBar() {
  ClearArea(5);
  screen::WriteMarkup(1, 1, kCommandBarFirst);
  screen::WriteMarkup(0, 0, kCommandBarSecond);
}

std::int16_t ReadNumber(const pc::String& prompt, const pc::String& illegalMessage, std::int16_t low,
                        std::int16_t high) {
  for (;;) {
    ClearArea(5);
    screen::Write(prompt);
    pc::String entry = screen::ReadLine();
    std::int32_t value = 0;
    // The whole 32-bit value is compared: a number is never cut to 16 bits before the check.
    if (pc::Val(entry.view(), value) != 0) {
      Refuse(entry, illegalMessage.view());
    } else if (value < low || value > high) {
      Refuse(entry, " - OUT OF RANGE");
    } else {
      return static_cast<std::int16_t>(value);
    }
  }
}

void ReportSelectionFailure(const pc::String& message) {
  screen::ErrorBeep();
  ClearForReport();
  screen::WriteLn(pc::ShortString<79>(message));
  pc::Halt(kSelectionFailureExit);
}

void ReportFileNotFound(const pc::String& name) {
  screen::ErrorBeep();
  ClearForReport();
  screen::WriteGlyphs(pc::ShortString<79>(name).view());
  screen::WriteLn(" not found in current drive/directory/path");
  pc::Halt(kFileNotFoundExit);
}

void ReportPathTooLong(const pc::String& name) {
  screen::ErrorBeep();
  ClearForReport();
  screen::WriteGlyphs(name.view());
  screen::WriteLn(" - path too long (more than 79 characters)");
  pc::Halt(kFileNotFoundExit);
}

void ReportCommandError(int exitCode, const pc::String& message, const pc::String& commandLine) {
  screen::ErrorBeep();
  ClearArea(5);
  labelfile::CloseLabelFile();
  ClearForReport();
  screen::WriteGlyphs(app::labelFileName.view());
  screen::Write(" - ERROR in cmd \"");
  screen::Write(commandLine);
  screen::WriteLn("\"");
  screen::WriteLn(message);
  pc::Halt(exitCode);
}

}  // namespace dialogs
