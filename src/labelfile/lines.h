// Reading the label file line by line, in its character set. A UTF-8 line (well-formed,
// with at least one character of several bytes) is read as the code page bytes of its
// characters; any other line byte for byte. Once a line has bytes of 80h or above that are
// not UTF-8, the rest of the file is read byte for byte: pairs of DOS box characters can
// form UTF-8 by chance. A byte-order mark at the start makes the whole file UTF-8; the
// chosen setting (pc::GetTextCharset) can also take every file byte for byte or as UTF-8.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "labelfile/reader.h"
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

// Reads the next line of the label file: its first MaxLineLength characters are kept, the
// rest up to the line end is passed over.
LineStart ReadLine(Line& line);

// Passes over the next line as ReadLine reads it (the character set follows it the same
// way) without keeping it; only a line that begins with "@" is read whole into `command`,
// when one is given. Returns the line's first byte as the file has it, or -1 for an empty line.
int PassLine(Line* command);

// The first `c` in [from, to), or `to`. Inline, sixteen bytes at a time: it looks at every
// line read, and lines are short.
inline const std::uint8_t* FindByte(const std::uint8_t* from, const std::uint8_t* to, std::uint8_t c) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(c));
  for (; to - from >= 16; from += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    if (auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, wanted)))) {
      return from + std::countr_zero(hits);
    }
  }
#endif
  while (from < to && *from != c) ++from;
  return from;
}

}  // namespace labelfile
