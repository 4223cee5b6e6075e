#include "dialogs/printmenu.h"

#include "dialogs/commandbar.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "pc/state.h"
#include "screen/areas.h"
#include "screen/console.h"
#include "screen/keyboard.h"
#include "screen/markup.h"

namespace dialogs {

std::uint8_t printerNumber = 1;
pc::TextOutput printerOutput;

namespace {

pc::InitialState printMenuState(printerNumber, printerOutput);

constexpr std::size_t kMaxPrinterEntry = 79;

const screen::ScanCodeSet kMenuKeys =
    screen::MakeScanCodeSet({screen::scan::Esc, screen::scan::O, screen::scan::P, screen::scan::M});

std::uint8_t Digit(std::uint8_t n) { return static_cast<std::uint8_t>('0' + n); }

// Whether Esc was typed while the readiness check waited on a target that does not answer
// (a scheduler that takes the connection and says nothing): the check is given up.
bool escapeDuringCheck = false;

bool EscapeDuringCheck() {
  if (!escapeDuringCheck) {
    escapeDuringCheck = pc::TakeQueuedKey([](std::uint16_t key) { return (key >> 8) == screen::scan::Esc; });
  }
  return escapeDuringCheck;
}

}  // namespace

std::int16_t PrintMenu() {
  screen::ClearArea(5);
  screen::WriteMarkup(1, 1, "\\! P\\!rint single  \\! M\\!ultiple  \\! O\\!ther printer \\!Esc\\!-exit");
  switch (screen::ReadAcceptedKey(kMenuKeys)) {
    case screen::scan::P:
      return 1;
    case screen::scan::M:
      return ReadNumber("Multiple quantity (0..999): ", " - ILLEGAL ENTRY", 0, 999);
    case screen::scan::O:
      screen::ClearArea(5);
      AskPrinterNumber();
      // Runs even when the number was kept, so the port is then closed and opened anew. The 0
      // returned afterwards means that choosing a printer prints nothing.
      OpenPrinterPort(printerNumber);
      return 0;
    default:
      return 0;
  }
}

void AskPrinterNumber() {
  for (;;) {
    // After a refused entry the line end of the input has emptied the row.
    screen::GotoXY(1, 1);
    screen::Write("Printer # 1 through 3: [");
    screen::WriteNumber(printerNumber);
    screen::Write("] ");
    pc::String entry = screen::ReadLine(kMaxPrinterEntry);
    // An empty entry keeps the number shown in the brackets.
    if (entry.empty()) return;
    if (entry[0] >= '1' && entry[0] <= '3') {
      printerNumber = static_cast<std::uint8_t>(entry[0] - '0');
      return;
    }
    screen::ErrorBeep();
  }
}

void OpenPrinterPort(std::uint8_t n) {
  // The one output record serves each port in turn, so the old port is closed before the record is
  // reused.
  if (printerOutput.open) pc::CloseTextOutput(printerOutput);
  pc::String device = "LPT";
  device += Digit(n);
  int code = pc::OpenTextOutput(printerOutput, device);
  if (code != pc::kDosOk) pc::RunError(code);
}

bool PrinterReady(std::uint8_t n) {
  escapeDuringCheck = false;
  pc::SetPrinterStopCheck(EscapeDuringCheck, 0);
  std::uint8_t status = pc::PrinterStatus(static_cast<std::uint8_t>(n - 1));
  pc::SetPrinterStopCheck(nullptr);
  return pc::PrinterStatusReady(status);
}

bool CheckPrinter(std::uint8_t n) {
  if (PrinterReady(n)) return true;
  // The user gave the check up: no notice to answer.
  if (escapeDuringCheck) return false;
  screen::ErrorBeep();
  pc::String notice = "Printer LPT";
  notice += Digit(n);
  notice += " not ready -- \\!Any key\\!";
  screen::PromptForKey(0, 0, notice);
  return false;
}

}  // namespace dialogs
