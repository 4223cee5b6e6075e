// The printer codes (Epson ESC/P) that the print run and the attribute table write and the
// preview reads: each is Esc and the byte named here, with a parameter byte for some.
#pragma once

#include <cstdint>

#include "pc/control_bytes.h"

namespace pc::escp {

constexpr std::uint8_t kReset = '@';       // the power-on settings
constexpr std::uint8_t kPica = 'P';        // 10 characters per inch
constexpr std::uint8_t kElite = 'M';       // 12 characters per inch
constexpr std::uint8_t kEmphasised = 'E';
constexpr std::uint8_t kItalic = '4';
constexpr std::uint8_t kLeftMargin = 'l';  // then the margin in columns of the pitch in force
// These three take a switch: kOn or kOff (the bytes 1 and 0 do as well).
constexpr std::uint8_t kExpanded = 'W';
constexpr std::uint8_t kNlq = 'x';         // near letter quality
constexpr std::uint8_t kUnderlined = '-';
constexpr std::uint8_t kOn = '1';
constexpr std::uint8_t kOff = '0';
// ESC/P2's character tables: ESC ( t 3 0 n d2 d3 assigns the table d2 d3 to register n,
// ESC t n prints with register n.
constexpr std::uint8_t kExtended = '(';      // ESC ( and a letter, then a two-byte length
constexpr std::uint8_t kCharacterTable = 't';
// Compressed print is a control byte alone, without Esc.
constexpr std::uint8_t kCompressed = control::kSi;

}  // namespace pc::escp
