// Keyboard input over the BIOS keyboard service, and the Ctrl-Break takeover.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>

namespace screen {

using KeyCode = std::uint16_t;        // scan code high byte, character low byte
using ScanCodeSet = std::bitset<256>; // accepted-key set of a screen

// Scan codes of the keys the program's screens act on.
namespace scan {
constexpr std::uint8_t Esc = 0x01, R = 0x13, O = 0x18, P = 0x19, G = 0x22, H = 0x23, N = 0x31, M = 0x32,
                       Slash = 0x35, Space = 0x39, F1 = 0x3B, F3 = 0x3D, Home = 0x47, Up = 0x48, PgUp = 0x49, Left = 0x4B,
                       Right = 0x4D, End = 0x4F, Down = 0x50, PgDn = 0x51;
}

void ReadScanKey(std::uint8_t& character, std::uint8_t& scanCode);
KeyCode ReadKeyCode();
std::uint8_t ConsoleReadChar();
// Forgets a pending scan code of ConsoleReadChar (for tests that restart the program).
void ResetConsoleReadChar();

void InstallBreakHandler();
void RestoreBreakHandler();

// Builds an accepted-key set from a list of scan codes.
ScanCodeSet MakeScanCodeSet(std::initializer_list<std::uint8_t> codes);
// Reads keys with ReadScanKey until one is in the set; returns its scan code.
std::uint8_t ReadAcceptedKey(const ScanCodeSet& accepted);

}  // namespace screen
