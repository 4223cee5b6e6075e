#include "labelfile/lines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "pc/cp437.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace labelfile {

namespace {

constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kEndOfFile = 0x1A;
constexpr std::uint8_t kByteOrderMark[] = {0xEF, 0xBB, 0xBF};
// A UTF-8 character takes at most four bytes.
constexpr std::size_t kMaxLineBytes = 4 * MaxLineLength;

using Reading = LinesMark;
Reading reading;

bool IsLineStop(std::uint8_t c) { return c == kCarriageReturn || c == kLineFeed || c == kEndOfFile; }

// Marks every zero byte of x with its high bit; exact for the lowest zero byte.
constexpr std::uint64_t ZeroBytes(std::uint64_t x) {
  return (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
}

// What a scan over a piece of a line saw.
struct PieceSeen {
  bool high = false;  // a byte of 80h or above
  bool bang = false;  // a "!", with which every embedded command begins
};

// The first CR, LF or 1Ah in [from, to), or `to`, noting what comes before it. Sixteen or
// eight bytes at a time: label files are mostly long runs of ordinary text, in short lines.
[[gnu::always_inline]] inline const std::uint8_t* FindLineStop(const std::uint8_t* from, const std::uint8_t* to,
                                                                PieceSeen& seen) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(static_cast<char>(kCarriageReturn));
  const __m128i lf = _mm_set1_epi8(static_cast<char>(kLineFeed));
  const __m128i eof = _mm_set1_epi8(static_cast<char>(kEndOfFile));
  const __m128i bang = _mm_set1_epi8('!');
  while (to - from >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, eof));
    auto stops = static_cast<unsigned>(_mm_movemask_epi8(hit));
    auto highs = static_cast<unsigned>(_mm_movemask_epi8(v));
    auto bangs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, bang)));
    if (stops != 0) {
      unsigned before = (stops & -stops) - 1;  // the bytes before the stop
      seen.high |= (highs & before) != 0;
      seen.bang |= (bangs & before) != 0;
      return from + std::countr_zero(stops);
    }
    seen.high |= highs != 0;
    seen.bang |= bangs != 0;
    from += 16;
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    while (to - from >= 8) {
      std::uint64_t word;
      std::memcpy(&word, from, 8);
      std::uint64_t hits = ZeroBytes(word ^ 0x0D0D0D0D0D0D0D0DULL) | ZeroBytes(word ^ 0x0A0A0A0A0A0A0A0AULL) |
                           ZeroBytes(word ^ 0x1A1A1A1A1A1A1A1AULL);
      std::uint64_t highs = word & 0x8080808080808080ULL;
      std::uint64_t bangs = ZeroBytes(word ^ 0x2121212121212121ULL);
      if (hits != 0) {
        std::uint64_t before = (std::uint64_t{1} << (std::countr_zero(hits) & ~7)) - 1;
        seen.high |= (highs & before) != 0;
        seen.bang |= (bangs & before) != 0;  // at worst too often: the line is then looked at
        return from + std::countr_zero(hits) / 8;
      }
      seen.high |= highs != 0;
      seen.bang |= bangs != 0;
      from += 8;
    }
  }
  for (; from < to && !IsLineStop(*from); ++from) {
    seen.high |= *from >= 0x80;
    seen.bang |= *from == '!';
  }
  return from;
}

// Whether the next byte is `c`, loading the buffer only when it is used up.
bool NextByteIs(pc::TextFile& file, std::uint8_t c) {
  if (file.position < file.filled) return file.buffer[file.position] == c;
  return pc::PeekTextByte(file) == c;
}

// Passes over the line end at `stop` in the buffer: CR LF, CR or LF; a 1Ah stays unread so
// the file ends there.
[[gnu::always_inline]] inline void PassLineEnd(pc::TextFile& file, const std::uint8_t* stop) {
  file.position = static_cast<std::size_t>(stop - file.buffer.data());
  std::uint8_t end = *stop;
  if (end == kEndOfFile) return;
  ++file.position;
  if (end == kCarriageReturn && NextByteIs(file, kLineFeed)) ++file.position;
}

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
  pc::AppendUtf8AsCp437(text, raw.bytes.data(), raw.size, MaxLineLength);
  line = text;
  // A character's stand-in may hold a "!".
  return {raw.bytes[0], true};
}

}  // namespace

void StartLines() { reading = Reading{pc::GetTextCharset(), true}; }

LinesMark MarkLines() { return reading; }

void RestoreLines(const LinesMark& mark) { reading = mark; }

LineStart ReadLine(Line& line) {
  line.clear();
  pc::TextFile& file = labelFile;
  if (!file.open) return {};
  if (reading.atStart) TakeByteOrderMark(file);
  // Most lines end within the buffer and are their bytes: one scan, one copy.
  std::size_t available = file.position < file.filled ? file.filled - file.position : pc::FillTextBuffer(file);
  if (available == 0) return {};
  const std::uint8_t* start = file.buffer.data() + file.position;
  PieceSeen seen;
  const std::uint8_t* stop = FindLineStop(start, start + available, seen);
  if (stop != start + available && (!seen.high || reading.charset == pc::TextCharset::Cp437)) {
    line.assign(start, static_cast<std::size_t>(stop - start));
    PassLineEnd(file, stop);
    return {stop != start ? *start : std::uint8_t{0}, seen.bang};
  }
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
  return ReadDecodedLine(file, line);
}

int PassLine(Line* command) {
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
  // Only a line with bytes of 80h or above can change how the rest of the file is read.
  bool look = reading.charset == pc::TextCharset::Auto;
  // Most lines end within the buffer and change nothing: one scan passes them.
  PieceSeen seen;
  const std::uint8_t* stop = FindLineStop(start, start + available, seen);
  if (stop != start + available && !(look && seen.high)) {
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
