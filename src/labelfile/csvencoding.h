// The text of a mailing list: the open file's bytes handed to the CSV parser as UTF-8 (or,
// until a field shows otherwise, as they stand), and each field's bytes turned into the PC's
// code page as UTF-8 label text is.
//
// The encoding is a name iconv knows, or found from the file: a UTF-8 or UTF-16 byte-order
// mark, else UTF-8 while the fields are well-formed UTF-8, and Windows-1252 from the first
// field that is not.
#pragma once

#include <cstddef>
#include <cstdint>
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

// Appends a field's text (no line break in it) in the code page, at most `maxCharacters`.
void AppendFieldText(pc::String& out, const std::uint8_t* bytes, std::size_t size, std::size_t maxCharacters);

}  // namespace labelfile
