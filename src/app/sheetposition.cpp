/*
 * Asks for a sheet position with a key loop that edits a string of digits and redraws the whole
 * question after each change. Enter turns the string into a number, and the port is told of it
 * just when it lies in range; Esc leaves the port as it was. A port with 0 sheet positions skips
 * the question.
 */
#include "app/sheetposition.h"

#include "dialogs/printmenu.h"
#include "pc/dos.h"
#include "pc/ascii.h"
#include "pc/control_bytes.h"
#include "pc/shortstring.h"
#include "screen/areas.h"
#include "screen/console.h"
#include "screen/keyboard.h"
#include "screen/markup.h"

namespace app {

namespace {

using pc::control::kBs, pc::control::kCr, pc::control::kEsc;
constexpr std::size_t kMostDigits = 4;

void ShowQuestion(int positions, const pc::String& entry) {
  screen::ClearArea(5);
  screen::Write("First free label on the sheet (1-");
  screen::WriteNumber(positions);
  screen::Write("): ");
  screen::Write(entry);
}

int ValueOf(const pc::String& entry) {
  int value = 0;
  for (std::size_t i = 0; i < entry.size(); ++i) value = value * 10 + (entry[i] - '0');
  return value;
}

}  // namespace

bool AskFirstFreePosition() {
  int positions = pc::SheetPositions(dialogs::printerOutput);
  if (positions == 0) return true;
  pc::String entry = pc::Decimal(pc::FirstFreePosition(dialogs::printerOutput));
  bool filledIn = true;  // the first digit typed replaces the position offered
  ShowQuestion(positions, entry);
  for (;;) {
    std::uint8_t ch = screen::ConsoleReadChar();
    if (ch == 0) {
      screen::ConsoleReadChar();  // the scan code of a key without a character
    } else if (ch == kEsc) {
      screen::ClearArea(5);
      return false;
    } else if (ch == kCr) {
      // An entry emptied with Backspace gives 0, so the range check refuses it like any other
      // number that is no position.
      int value = ValueOf(entry);
      if (value >= 1 && value <= positions) {
        pc::StartAtPosition(dialogs::printerOutput, value);
        screen::ClearArea(5);
        return true;
      }
      screen::ErrorBeep();
      entry.clear();
      ShowQuestion(positions, entry);
    } else if (ch == kBs && !entry.empty()) {
      entry.pop_back();
      ShowQuestion(positions, entry);
    } else if (ch >= '0' && ch <= '9' && (filledIn || entry.size() < kMostDigits)) {
      if (filledIn) entry.clear();
      entry.push_back(ch);
      ShowQuestion(positions, entry);
    }
    // A key without a character keeps the offered position replaceable; after another key digits
    // are added to it: with 12 offered, Backspace and then 5 give 15.
    filledIn = filledIn && ch == 0;
  }
}

}  // namespace app
