// Small helpers on short strings shared by the label file language, the title box and the pick lists.
#pragma once

#include <cstdint>

#include "pc/shortstring.h"

namespace labelfile {

pc::String UpperCase(const pc::String& s);
void ReplaceChar(pc::String& s, std::uint8_t oldChar, std::uint8_t newChar, std::size_t start);  // start 1-based
bool StartsWith(const pc::String& s, const pc::String& prefix);
pc::String RemoveBlanks(const pc::String& s);
pc::String CharString(std::size_t n, std::uint8_t c);
pc::String PadLeft(const pc::String& s, std::uint8_t c, std::size_t width);
pc::String PadRight(const pc::String& s, std::uint8_t c, std::size_t width);

}  // namespace labelfile
