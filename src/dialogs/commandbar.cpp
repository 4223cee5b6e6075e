#include "dialogs/commandbar.h"

#include "pc/runtime.h"
#include "screen/areas.h"
#include "screen/console.h"
#include "screen/drawmemo.h"
#include "screen/keyboard.h"
#include "screen/markup.h"

namespace dialogs {

namespace {

constexpr char kCommandBarFirst[] = "\\!F1\\!-help \\! \x19\\!-next \\! P\\!rint \\! M\\!argin ";
constexpr char kCommandBarSecond[] = "\\! H\\!ome \\! N\\!ewFile \\! R\\!uler \\!Esc\\!-exit";

// The bar never changes: drawn over itself, it is left out.
screen::DrawMemo commandBar;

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

}  // namespace

void ShowCommandBar() {
  screen::SelectArea(5);
  commandBar.Draw({}, [] {
    screen::ClrScr();
    screen::WriteMarkup(1, 1, kCommandBarFirst);
    screen::WriteMarkup(0, 0, kCommandBarSecond);
  });
}

std::int16_t ReadNumber(const pc::String& prompt, const pc::String& illegalMessage, std::int16_t low,
                        std::int16_t high) {
  for (;;) {
    screen::ClearArea(5);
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

}  // namespace dialogs
