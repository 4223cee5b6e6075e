// What a printer target calls while it waits, so that the targets can take it without the
// printer ports that choose among them.
#pragma once

#include <functional>

namespace host {

// Called again and again while a write or the end of a job waits for a slow target (a
// spooler that is not reading, a printer that is busy, a file another run holds), so the
// host can keep the screen and the keyboard alive. True when the program asks for the wait
// to be given up (pc::PrinterWaitStopped): a write then returns pc::kPrinterStopped.
using WhileBlocked = std::function<bool()>;

}  // namespace host
