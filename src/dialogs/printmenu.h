// The print menu on row 25 and the printer ports LPT1 to LPT3.
#pragma once

#include <cstdint>

#include "pc/dos.h"

namespace dialogs {

extern std::uint8_t printerNumber;   // 1..3: the port in use
extern pc::TextOutput printerOutput; // open on "LPT" and printerNumber

// Number of copies to print, 0..999; 0 prints nothing.
std::int16_t PrintMenu();
void AskPrinterNumber();
void OpenPrinterPort(std::uint8_t n);
bool PrinterReady(std::uint8_t n);
// PrinterReady, and when the printer is not ready the notice at the cursor, waiting for a key.
bool CheckPrinter(std::uint8_t n);

}  // namespace dialogs
