// Reading the label file line by line, in its character set. A UTF-8 line (well-formed,
// with at least one character of several bytes) is read as the code page bytes of its
// characters; any other line byte for byte. Once a line has bytes of 80h or above that are
// not UTF-8, the rest of the file is read byte for byte: pairs of DOS box characters can
// form UTF-8 by chance. A byte-order mark at the start makes the whole file UTF-8; the
// chosen setting (pc::GetTextCharset) can also take every file byte for byte or as UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>

#include "labelfile/label_file.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/shortstring.h"

namespace labelfile {

using Line = pc::ShortString<MaxLineLength>;

// Begins the reading of a file just opened, in the chosen character set.
void StartLines();

// How the rest of the open file is read: what a return to an earlier place must bring back.
struct LinesMark {
  pc::TextCharset charset = pc::TextCharset::Auto;
  bool atStart = true;  // the byte-order mark is still to be looked for
  std::uint32_t lines = 0;  // begun so far
};
LinesMark MarkLines();
void RestoreLines(const LinesMark& mark);

// What reading a line tells besides its characters.
struct LineStart {
  // The line's first byte as the file has it (0 for an empty line): a line is a comment or a
  // command by what it begins with, not by a character's stand-in ("..." for an ellipsis).
  std::uint8_t first = 0;
  // False when no "!" stands in the line, so that it holds no embedded command.
  bool bang = false;
};

// The lines of the open file read or passed so far: the number of the line just read, as an
// editor counts them from 1.
std::uint32_t LinesRead();

// Reads the next line of the label file: its first MaxLineLength characters are kept, the
// rest up to the line end is passed over.
LineStart ReadLine(Line& line);

// Passes over the next line as ReadLine reads it (the character set follows it the same
// way) without keeping it; only a line that begins with "@" is read whole into `command`,
// when one is given. Returns the line's first byte as the file has it, or -1 for an empty line.
int PassLine(Line* command);

// Reads the next line to look at it, as ReadLine reads it: `text` and `size` are its first
// MaxLineLength characters. A line that is its own bytes and holds no "!" is looked at where
// it lies in the buffer, without a copy; any other is read into `line` first.
LineStart LookAtLine(Line& line, const std::uint8_t*& text, std::size_t& size);

}  // namespace labelfile
