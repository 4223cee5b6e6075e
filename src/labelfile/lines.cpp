#include "labelfile/lines.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "pc/control_bytes.h"
#include "pc/cp437.h"
#include "pc/fastscan.h"
#include "pc/utf8fast.h"

namespace labelfile {

namespace quick {

LinesMark reading;

}  // namespace quick

using quick::PassLineEnd;
using quick::reading;

namespace {

using pc::fastscan::FindLineStop;
using pc::fastscan::PieceSeen;

constexpr std::uint8_t kByteOrderMark[] = {0xEF, 0xBB, 0xBF};
// A UTF-8 character takes at most four bytes.
constexpr std::size_t kMaxLineBytes = 4 * MaxLineLength;


// Hands the bytes of the next line to `take`, piece by piece (with what a scan of the piece
// saw), and passes over its end. A
// line ends at CR, CR LF or a lone LF (the Unix form); a 1Ah byte or the physical end of the
// file ends it too, and the 1Ah stays unread so the file ends there.
template <typename Take>
void ReadLineBytes(pc::TextFile& file, Take take) {
  for (;;) {
    std::size_t available = file.position < file.filled ? file.filled - file.position : pc::FillTextBuffer(file);
    if (available == 0) return;
    const std::uint8_t* start = file.buffer.data() + file.position;
    PieceSeen seen;
    const std::uint8_t* stop = FindLineStop(start, start + available, seen);
    std::size_t length = static_cast<std::size_t>(stop - start);
    take(start, length, seen);
    if (length == available) {  // the line goes on in the next buffer load
      file.position += length;
      continue;
    }
    PassLineEnd(file, stop);
    return;
  }
}

// A byte-order mark at the start of the file is passed over and makes the file UTF-8.
void TakeByteOrderMark(pc::TextFile& file) {
  reading.atStart = false;
  if (reading.charset == pc::TextCharset::Cp437) return;
  std::size_t available = pc::FillTextBuffer(file);
  const std::uint8_t* start = file.buffer.data() + file.position;
  // A drive may give the first bytes a few at a time: more are read while they begin a mark.
  while (available != 0 && available < sizeof kByteOrderMark && std::memcmp(start, kByteOrderMark, available) == 0) {
    std::size_t more = pc::ReadOnIntoTextBuffer(file);
    if (more == available) break;  // the end of the file
    available = more;
  }
  if (available < sizeof kByteOrderMark || std::memcmp(start, kByteOrderMark, sizeof kByteOrderMark) != 0) return;
  file.position += sizeof kByteOrderMark;
  reading.charset = pc::TextCharset::Utf8;
}

// A line of the file in its bytes: as many as MaxLineLength characters of UTF-8 can take.
struct RawLine {
  std::array<std::uint8_t, kMaxLineBytes> bytes;
  std::size_t size = 0;
  void Append(const std::uint8_t* from, std::size_t count) {
    std::size_t n = std::min(count, bytes.size() - size);
    std::memcpy(bytes.data() + size, from, n);
    size += n;
  }
};

// A line in the chosen character set or after a UTF-8 look at it. A line of ASCII alone is
// its bytes in every reading and goes straight into `line`; the first byte of 80h or above
// starts the raw copy, from the line so far (when that has been cut at MaxLineLength, its
// characters are all the line shows anyway).
LineStart ReadDecodedLine(pc::TextFile& file, Line& line) {
  pc::Utf8Scan scan;
  RawLine raw;
  bool look = reading.charset == pc::TextCharset::Auto;
  bool plain = true;
  bool bang = false;
  int first = -1;
  ReadLineBytes(file, [&](const std::uint8_t* from, std::size_t count, PieceSeen seen) {
    bang |= seen.bang;
    if (first < 0) first = count != 0 ? from[0] : 0;
    if (plain) {
      if (!seen.high) {
        line.append(from, count);
        return;
      }
      plain = false;
      raw.Append(line.data(), line.size());
    }
    raw.Append(from, count);
    if (look) scan.Feed(from, count);
  });
  if (plain) return {static_cast<std::uint8_t>(first < 0 ? 0 : first), bang};
  scan.Finish();
  if (look && scan.Malformed()) reading.charset = pc::TextCharset::Cp437;
  if (reading.charset == pc::TextCharset::Cp437) {
    line.assign(raw.bytes.data(), raw.size);
    return {raw.bytes[0], bang};
  }
  pc::String text;
  pc::AppendUtf8AsCodePage(text, raw.bytes.data(), raw.size, MaxLineLength);
  line = text;
  // A character's stand-in may hold a "!".
  return {raw.bytes[0], true};
}

}  // namespace

void StartLines() { reading = LinesMark{pc::GetTextCharset(), true, 0}; }

std::uint32_t LinesRead() { return reading.lines; }

LinesMark MarkLines() { return reading; }

void RestoreLines(const LinesMark& mark) { reading = mark; }

LineStart quick::DecodeLineInBuffer(Line& line, const std::uint8_t* start, const std::uint8_t* stop, bool bang) {
  pc::TextFile& file = labelFile;
  line.clear();
  if (pc::AppendUtf8Fast(line, start, stop, MaxLineLength, bang)) {
    std::uint8_t first = *start;
    PassLineEnd(file, stop);
    return {first, bang};
  }
  line.clear();
  return ReadDecodedLine(file, line);
}

LineStart quick::ReadLineSlowly(Line& line) {
  line.clear();
  pc::TextFile& file = labelFile;
  if (!file.open) return {};
  if (reading.atStart) TakeByteOrderMark(file);
  // A line that ReadLine's look did not take may still end within the buffer: at its last
  // byte, or at the file's start.
  std::size_t available = file.position < file.filled ? file.filled - file.position : pc::FillTextBuffer(file);
  if (available == 0) return {};
  ++reading.lines;
  const std::uint8_t* start = file.buffer.data() + file.position;
  PieceSeen seen;
  const std::uint8_t* stop = FindLineStop(start, start + available, seen);
  if (stop != start + available && (!seen.high || reading.charset == pc::TextCharset::Cp437)) {
    line.assign(start, static_cast<std::size_t>(stop - start));
    // Passing the line end may load the next block over the line's bytes.
    std::uint8_t first = stop != start ? *start : std::uint8_t{0};
    PassLineEnd(file, stop);
    return {first, seen.bang};
  }
  if (stop != start + available) return DecodeLineInBuffer(line, start, stop, seen.bang);
  if (reading.charset == pc::TextCharset::Cp437) {
    bool bang = false;
    int first = -1;
    ReadLineBytes(file, [&](const std::uint8_t* from, std::size_t count, PieceSeen seen) {
      if (first < 0) first = count != 0 ? from[0] : 0;
      line.append(from, count);
      bang |= seen.bang;
    });
    return {static_cast<std::uint8_t>(first < 0 ? 0 : first), bang};
  }
  line.clear();
  return ReadDecodedLine(file, line);
}

LineStart LookAtLine(Line& line, const std::uint8_t*& text, std::size_t& size) {
  pc::TextFile& file = labelFile;
  if (file.open) {
    if (reading.atStart) TakeByteOrderMark(file);
    if (file.position >= file.filled) pc::FillTextBuffer(file);
  }
  const std::uint8_t *start, *stop;
  PieceSeen seen;
  if (quick::FindLineInBuffer(file, start, stop, seen) && !seen.bang &&
      (!seen.high || reading.charset == pc::TextCharset::Cp437)) {
    ++reading.lines;
    text = start;
    size = std::min<std::size_t>(static_cast<std::size_t>(stop - start), MaxLineLength);
    std::uint8_t first = stop != start ? *start : std::uint8_t{0};
    PassLineEnd(file, stop);
    return {first, false};
  }
  LineStart read = ReadLine(line);
  text = line.data();
  size = line.size();
  return read;
}

int quick::PassLineSlowly(Line* command) {
  pc::TextFile& file = labelFile;
  if (!file.open) return -1;
  if (reading.atStart) TakeByteOrderMark(file);
  std::size_t available = file.position < file.filled ? file.filled - file.position : pc::FillTextBuffer(file);
  if (available == 0) return -1;
  const std::uint8_t* start = file.buffer.data() + file.position;
  std::uint8_t first = *start;
  if (first == '@' && command != nullptr) {
    ReadLine(*command);
    return first;
  }
  ++reading.lines;
  bool look = reading.charset == pc::TextCharset::Auto;
  PieceSeen seen;
  const std::uint8_t* stop = FindLineStop(start, start + available, seen);
  if (stop != start + available) {
    quick::FollowCharset(start, stop, seen.high);
    PassLineEnd(file, stop);
    return stop == start ? -1 : first;
  }
  bool high = false;
  bool empty = true;
  pc::Utf8Scan scan;
  ReadLineBytes(file, [&](const std::uint8_t* from, std::size_t count, PieceSeen piece) {
    if (count != 0) empty = false;
    high |= look && piece.high;
    if (high) scan.Feed(from, count);
  });
  if (high) {
    scan.Finish();
    if (scan.Malformed()) reading.charset = pc::TextCharset::Cp437;
  }
  return empty ? -1 : first;
}

}  // namespace labelfile
