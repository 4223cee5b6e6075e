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
#include "pc/control_bytes.h"
#include "pc/dos.h"
#include "pc/fastscan.h"
#include "pc/shortstring.h"
#include "pc/utf8fast.h"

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

// What the reads below share with lines.cpp, which reads every line they do not take: the
// lines that end within the buffer, the byte after their end there too (so passing a CR's LF
// loads nothing), read in the body of the reader's loop.
namespace quick {

extern LinesMark reading;  // how the rest of the open file is read

LineStart ReadLineSlowly(Line& line);
int PassLineSlowly(Line* command);
// ReadLine of a line with bytes of 80h or above that ends at `stop` as said above, the file
// not read byte for byte: a UTF-8 line is decoded once, where it lies; any other the long way.
LineStart DecodeLineInBuffer(Line& line, const std::uint8_t* start, const std::uint8_t* stop, bool bang);

// A line that holds bytes of 80h or above (`high`) and is no UTF-8 makes the rest of the
// file read byte for byte, when its character set is still to be found.
inline void FollowCharset(const std::uint8_t* start, const std::uint8_t* stop, bool high) {
  if (high && reading.charset == pc::TextCharset::Auto && !pc::WellFormedUtf8(start, stop)) {
    reading.charset = pc::TextCharset::Cp437;
  }
}

// The next line when it ends within the buffer as said above: its start, its end (the CR,
// LF or 1Ah) and what stands in it.
inline bool FindLineInBuffer(const pc::TextFile& file, const std::uint8_t*& start, const std::uint8_t*& stop,
                             pc::fastscan::PieceSeen& seen) {
  if (file.position >= file.filled || reading.atStart) return false;
  start = file.buffer.data() + file.position;
  const std::uint8_t* end = file.buffer.data() + file.filled;
  stop = pc::fastscan::FindLineStop(start, end, seen);
  return end - stop >= 2;
}

// Whether the next byte is `c`, loading the buffer only when it is used up.
inline bool NextByteIs(pc::TextFile& file, std::uint8_t c) {
  if (file.position < file.filled) return file.buffer[file.position] == c;
  return pc::PeekTextByte(file) == c;
}

// Passes over the line end at `stop` in the buffer: CR LF, CR or LF; a 1Ah stays unread so
// the file ends there.
inline void PassLineEnd(pc::TextFile& file, const std::uint8_t* stop) {
  file.position = static_cast<std::size_t>(stop - file.buffer.data());
  std::uint8_t end = *stop;
  if (end == pc::control::kSub) return;
  ++file.position;
  if (end == pc::control::kCr && NextByteIs(file, pc::control::kLf)) ++file.position;
}

}  // namespace quick

// Reads the next line of the label file: its first MaxLineLength characters are kept, the
// rest up to the line end is passed over.
inline LineStart ReadLine(Line& line) {
  pc::TextFile& file = labelFile;
  const std::uint8_t *start, *stop;
  pc::fastscan::PieceSeen seen;
  // Most lines are their bytes: one scan, one copy.
  if (quick::FindLineInBuffer(file, start, stop, seen)) {
    ++quick::reading.lines;
    if (seen.high && quick::reading.charset != pc::TextCharset::Cp437) {
      return quick::DecodeLineInBuffer(line, start, stop, seen.bang);
    }
    line.assign(start, static_cast<std::size_t>(stop - start));
    std::uint8_t first = stop != start ? *start : std::uint8_t{0};
    quick::PassLineEnd(file, stop);
    return {first, seen.bang};
  }
  return quick::ReadLineSlowly(line);
}

// Passes over the next line as ReadLine reads it (the character set follows it the same
// way) without keeping it; only a line that begins with "@" is read whole into `command`,
// when one is given. Returns the line's first byte as the file has it, or -1 for an empty line.
inline int PassLine(Line* command) {
  pc::TextFile& file = labelFile;
  const std::uint8_t *start, *stop;
  pc::fastscan::PieceSeen seen;
  // Most lines are passed with one scan.
  if (quick::FindLineInBuffer(file, start, stop, seen) && (*start != '@' || command == nullptr)) {
    ++quick::reading.lines;
    quick::FollowCharset(start, stop, seen.high);
    int first = stop != start ? *start : -1;
    quick::PassLineEnd(file, stop);
    return first;
  }
  return quick::PassLineSlowly(command);
}

// The first byte of the next line as the file has it (its line end's for an empty line),
// when the buffer holds it and no byte-order mark is to be looked for first; else -1.
inline int PeekLineByte() {
  const pc::TextFile& file = labelFile;
  if (file.position >= file.filled || quick::reading.atStart) return -1;
  return file.buffer[file.position];
}

// Reads the next line to look at it, as ReadLine reads it: `text` and `size` are its first
// MaxLineLength characters. A line that is its own bytes and holds no "!" is looked at where
// it lies in the buffer, without a copy; any other is read into `line` first.
LineStart LookAtLine(Line& line, const std::uint8_t*& text, std::size_t& size);

}  // namespace labelfile
