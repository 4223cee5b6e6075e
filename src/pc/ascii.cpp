/*
 * Case follows the code page active at each call, so a reference kept from CapitalTable still
 * shows the old page after another is selected.
 */
#include "pc/ascii.h"

#include "pc/codepage.h"

namespace pc {

std::uint8_t Capital(std::uint8_t byte) { return CaseTable().capitals[byte]; }
std::uint8_t Small(std::uint8_t byte) { return CaseTable().smalls[byte]; }

const std::array<std::uint8_t, 256>& CapitalTable() { return CaseTable().capitals; }

std::string Capitals(std::string_view text) {
  const auto& capitals = CapitalTable();
  std::string out(text);
  // Without the unsigned cast, bytes of 80h and above could become negative indexes.
  for (char& c : out) c = static_cast<char>(capitals[static_cast<std::uint8_t>(c)]);
  return out;
}

ShortString<20> Decimal(long long value) {
  char digits[20];
  std::size_t i = sizeof digits;
  // The magnitude as unsigned, so that the most negative value needs no special case.
  unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  // Fills from the end backwards: 305 stores 5, then 0, then 3; zero still gets its one digit.
  do {
    digits[--i] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  ShortString<20> text;
  if (value < 0) text += '-';
  text += std::string_view(digits + i, sizeof digits - i);
  return text;
}

}  // namespace pc
