// The text of a mailing list: the open file's bytes handed to the CSV parser as UTF-8 (or,
// until a field shows otherwise, as they stand), and each field's bytes turned into the PC's
// code page as UTF-8 label text is.
//
// The encoding is a name iconv knows, or found from the file: a UTF-8 or UTF-16 byte-order
// mark, else UTF-8 while the fields are well-formed UTF-8, and Windows-1252 from the first
// field that is not.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "pc/shortstring.h"

namespace labelfile {

// Begins the reading of the open label file as a mailing list in `encoding` (empty: found
// from the file, as above).
void StartCsvText(const std::string& encoding);
// The next piece of the file's text from where it stands: its size, 0 at the end of the file.
std::size_t CsvTextAvailable(const std::uint8_t*& data);
void ConsumeCsvText(std::size_t count);
// Lets go of what StartCsvText took (iconv's descriptors).
void StopCsvText();

// Appends a field's text that has a byte of 80h or above (and no line break) in the code
// page, at most `maxCharacters` characters.
void AppendEncodedFieldText(pc::String& out, const std::uint8_t* bytes, std::size_t size, std::size_t maxCharacters);

// Whether a byte of 80h or above stands in the bytes; eight at a time, as most fields are ASCII.
inline bool HasHighByte(const std::uint8_t* bytes, std::size_t size) {
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    if ((word & 0x8080808080808080ULL) != 0) return true;
  }
  for (; i < size; ++i) {
    if (bytes[i] >= 0x80) return true;
  }
  return false;
}

// Appends a field's text (no line break in it) in the code page, at most `maxCharacters`.
// ASCII is itself in every encoding the fields can have and in the code page.
template <std::size_t N>
void AppendFieldText(pc::ShortString<N>& out, const std::uint8_t* bytes, std::size_t size, std::size_t maxCharacters) {
  if (size == 0) return;  // an empty field may have no bytes at all
  if (!HasHighByte(bytes, size)) {
    out.append(bytes, std::min(size, maxCharacters));
    return;
  }
  pc::String text;
  AppendEncodedFieldText(text, bytes, size, maxCharacters);
  out.append(text.data(), text.size());
}

}  // namespace labelfile
