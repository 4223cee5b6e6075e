// What the parts of the PC model share among themselves (not for the program).
#pragma once

#include <cstdint>

namespace pc::detail {

// Makes the CRT controller behind index port 3B4h or 3D4h the active display's, and resets
// both register files to zero.
void ResetCrtc(std::uint16_t activeIndexPort);
// Sets a register of the active CRT controller as the BIOS does, without going through ports.
void SetCrtcRegister(std::uint8_t index, std::uint8_t value);
// Resets the status port cycle and the snow counter.
void ResetStatusPort();
// The teletype's BEL: one error signal (counted and rung on the host).
void SignalBell();
// Fills video memory of both adapters with blanks in attribute 07h.
void BlankVideoMemory();

}  // namespace pc::detail
