#include "screen/keyboard.h"

#include "pc/machine.h"
#include "pc/runtime.h"
#include "pc/state.h"

namespace screen {

namespace {

constexpr std::uint8_t kCtrlBreakVector = 0x1B;

// ConsoleReadChar's one byte of state: the scan code of a key without a character.
bool scanCodePending = false;
std::uint8_t pendingScanCode = 0;

pc::InterruptHandler keptBreakVector = nullptr;
bool breakHandlerInstalled = false;
pc::InitialState keyboardState(scanCodePending, pendingScanCode, keptBreakVector, breakHandlerInstalled);

// Ctrl-Break does nothing: the program is never ended by it.
void BreakHandler() {}

}  // namespace

void ReadScanKey(std::uint8_t& character, std::uint8_t& scanCode) {
  KeyCode key = pc::KeyboardWaitAndRemove();
  character = static_cast<std::uint8_t>(key & 0xFF);
  scanCode = static_cast<std::uint8_t>(key >> 8);
}

KeyCode ReadKeyCode() {
  std::uint16_t waiting = 0;
  do {
    pc::DosIdle();
  } while (!pc::KeyboardPeek(waiting));
  return pc::KeyboardWaitAndRemove();
}

std::uint8_t ConsoleReadChar() {
  if (scanCodePending) {
    scanCodePending = false;
    return pendingScanCode;
  }
  KeyCode key = pc::KeyboardWaitAndRemove();
  auto character = static_cast<std::uint8_t>(key & 0xFF);
  auto scanCode = static_cast<std::uint8_t>(key >> 8);
  if (character != 0) return character;
  if (scanCode == 0) return 3;  // Ctrl-Break's empty key code reads as Ctrl-C
  scanCodePending = true;
  pendingScanCode = scanCode;
  return 0;
}

void ResetConsoleReadChar() {
  scanCodePending = false;
  pendingScanCode = 0;
}

void InstallBreakHandler() {
  pc::InterruptHandler current = pc::GetVector(kCtrlBreakVector);
  // Installing twice must not keep our own handler as the one to give back.
  if (current != &BreakHandler) keptBreakVector = current;
  pc::SetVector(kCtrlBreakVector, &BreakHandler);
  breakHandlerInstalled = true;
  pc::AddExitProc(&RestoreBreakHandler);
}

void RestoreBreakHandler() {
  if (!breakHandlerInstalled) return;
  pc::SetVector(kCtrlBreakVector, keptBreakVector);
  breakHandlerInstalled = false;
}

ScanCodeSet MakeScanCodeSet(std::initializer_list<std::uint8_t> codes) {
  ScanCodeSet set;
  for (std::uint8_t code : codes) set.set(code);
  return set;
}

std::uint8_t ReadAcceptedKey(const ScanCodeSet& accepted) {
  for (;;) {
    std::uint8_t character = 0, scanCode = 0;
    ReadScanKey(character, scanCode);
    if (accepted.test(scanCode)) return scanCode;
  }
}

}  // namespace screen
