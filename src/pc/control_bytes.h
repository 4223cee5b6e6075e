// The ASCII control bytes that the screen, the keyboard, the label files and the printer
// codes share, by name.
#pragma once

#include <cstdint>

namespace pc::control {

constexpr std::uint8_t kBel = 0x07;  // bell
constexpr std::uint8_t kBs = 0x08;   // backspace
constexpr std::uint8_t kLf = 0x0A;   // line feed
constexpr std::uint8_t kCr = 0x0D;   // carriage return
constexpr std::uint8_t kSi = 0x0F;   // shift in: the printer's compressed print
constexpr std::uint8_t kSub = 0x1A;  // substitute: the end of a DOS text file
constexpr std::uint8_t kEsc = 0x1B;  // escape: a terminal's sequences, the printer's codes
constexpr std::uint8_t kDel = 0x7F;  // delete: printed as nothing

}  // namespace pc::control
