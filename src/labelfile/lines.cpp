#include "labelfile/lines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "pc/cp437.h"

namespace labelfile {

namespace {

constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kEndOfFile = 0x1A;
constexpr std::uint8_t kByteOrderMark[] = {0xEF, 0xBB, 0xBF};
// A UTF-8 character takes at most four bytes.
constexpr std::size_t kMaxLineBytes = 4 * MaxLineLength;

// How the rest of the open file is read.
struct Reading {
  pc::TextCharset charset = pc::TextCharset::Auto;
  bool atStart = true;  // the byte-order mark is still to be looked for
};
Reading reading;

bool IsLineStop(std::uint8_t c) { return c == kCarriageReturn || c == kLineFeed || c == kEndOfFile; }

// Marks every zero byte of x with its high bit; exact for the lowest zero byte.
constexpr std::uint64_t ZeroBytes(std::uint64_t x) {
  return (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
}

// The first CR, LF or 1Ah in [from, to), or `to`. Eight bytes at a time: label files are
// mostly long runs of ordinary text.
const std::uint8_t* FindLineStop(const std::uint8_t* from, const std::uint8_t* to) {
  if constexpr (std::endian::native == std::endian::little) {
    while (to - from >= 8) {
      std::uint64_t word;
      std::memcpy(&word, from, 8);
      std::uint64_t hits = ZeroBytes(word ^ 0x0D0D0D0D0D0D0D0DULL) | ZeroBytes(word ^ 0x0A0A0A0A0A0A0A0AULL) |
                           ZeroBytes(word ^ 0x1A1A1A1A1A1A1A1AULL);
      if (hits != 0) return from + std::countr_zero(hits) / 8;
      from += 8;
    }
  }
  while (from < to && !IsLineStop(*from)) ++from;
  return from;
}

// Whether the next byte is `c`, loading the buffer only when it is used up.
bool NextByteIs(pc::TextFile& file, std::uint8_t c) {
  if (file.position < file.filled) return file.buffer[file.position] == c;
  return pc::PeekTextByte(file) == c;
}

// Hands the bytes of the next line to `take`, piece by piece, and passes over its end. A
// line ends at CR, CR LF or a lone LF (the Unix form); a 1Ah byte or the physical end of the
// file ends it too, and the 1Ah stays unread so the file ends there.
template <typename Take>
void ReadLineBytes(pc::TextFile& file, Take take) {
  for (;;) {
    std::size_t available = file.position < file.filled ? file.filled - file.position : pc::FillTextBuffer(file);
    if (available == 0) return;
    const std::uint8_t* start = file.buffer.data() + file.position;
    const std::uint8_t* stop = FindLineStop(start, start + available);
    std::size_t length = static_cast<std::size_t>(stop - start);
    take(start, length);
    file.position += length;
    if (length == available) continue;  // the line goes on in the next buffer load
    std::uint8_t end = *stop;
    if (end == kEndOfFile) return;
    ++file.position;
    if (end == kCarriageReturn && NextByteIs(file, kLineFeed)) ++file.position;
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

// The first byte of 80h or above in [from, to), or `to`.
const std::uint8_t* FindHighByte(const std::uint8_t* from, const std::uint8_t* to) {
  if constexpr (std::endian::native == std::endian::little) {
    while (to - from >= 8) {
      std::uint64_t word;
      std::memcpy(&word, from, 8);
      if (std::uint64_t high = word & 0x8080808080808080ULL) return from + std::countr_zero(high) / 8;
      from += 8;
    }
  }
  while (from < to && *from < 0x80) ++from;
  return from;
}

// A line in the chosen character set or after a UTF-8 look at it; returns its first byte as
// the file has it. A line of ASCII alone is its bytes in every reading and goes straight
// into `line`; the first byte of 80h or above starts the raw copy, from the line so far
// (when that has been cut at MaxLineLength, its characters are all the line shows anyway).
std::uint8_t ReadDecodedLine(pc::TextFile& file, Line& line) {
  pc::Utf8Scan scan;
  RawLine raw;
  bool look = reading.charset == pc::TextCharset::Auto;
  bool plain = true;
  ReadLineBytes(file, [&](const std::uint8_t* from, std::size_t count) {
    if (plain) {
      if (FindHighByte(from, from + count) == from + count) {
        line.append(from, count);
        return;
      }
      plain = false;
      raw.Append(line.data(), line.size());
    }
    raw.Append(from, count);
    if (look) scan.Feed(from, count);
  });
  if (plain) return line.empty() ? 0 : line[0];
  scan.Finish();
  if (look && scan.Malformed()) reading.charset = pc::TextCharset::Cp437;
  if (reading.charset == pc::TextCharset::Cp437) {
    line.assign(raw.bytes.data(), raw.size);
  } else {
    pc::String text;
    pc::AppendUtf8AsCp437(text, raw.bytes.data(), raw.size, MaxLineLength);
    line = text;
  }
  return raw.bytes[0];
}

}  // namespace

void StartLines() { reading = Reading{pc::GetTextCharset(), true}; }

std::uint8_t ReadLine(Line& line) {
  line.clear();
  pc::TextFile& file = labelFile;
  if (!file.open) return 0;
  if (reading.atStart) TakeByteOrderMark(file);
  if (reading.charset == pc::TextCharset::Cp437) {
    ReadLineBytes(file, [&](const std::uint8_t* from, std::size_t count) { line.append(from, count); });
    return line.empty() ? 0 : line[0];
  }
  return ReadDecodedLine(file, line);
}

int PassLine(Line* command) {
  pc::TextFile& file = labelFile;
  if (!file.open) return -1;
  if (reading.atStart) TakeByteOrderMark(file);
  if (pc::FillTextBuffer(file) == 0) return -1;
  std::uint8_t first = file.buffer[file.position];
  if (first == '@' && command != nullptr) {
    ReadLine(*command);
    return first;
  }
  // Only a line with bytes of 80h or above can change how the rest of the file is read.
  bool look = reading.charset == pc::TextCharset::Auto;
  bool high = false;
  bool empty = true;
  pc::Utf8Scan scan;
  ReadLineBytes(file, [&](const std::uint8_t* from, std::size_t count) {
    if (count != 0) empty = false;
    if (!look) return;
    if (!high) {
      if (FindHighByte(from, from + count) == from + count) return;
      high = true;
    }
    scan.Feed(from, count);
  });
  if (high) {
    scan.Finish();
    if (scan.Malformed()) reading.charset = pc::TextCharset::Cp437;
  }
  return empty ? -1 : first;
}

const std::uint8_t* FindByte(const std::uint8_t* from, const std::uint8_t* to, std::uint8_t c) {
  const void* hit = std::memchr(from, c, static_cast<std::size_t>(to - from));
  return hit != nullptr ? static_cast<const std::uint8_t*>(hit) : to;
}

}  // namespace labelfile
