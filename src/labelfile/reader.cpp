#include "labelfile/reader.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "labelfile/commands.h"
#include "labelfile/embedded.h"
#include "labelfile/text.h"
#include "pc/dos.h"
#include "reports/fatal.h"

namespace labelfile {

pc::ShortString<79> labelFileName;
pc::TextFile labelFile;
LabelBlock labelBlock;
std::uint16_t labelNumber = 0;

namespace {

LabelReadHook labelReadHook = nullptr;

constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kEndOfFile = 0x1A;

using Line = pc::ShortString<MaxLineLength>;

// The state of one read. The comment is kept aside and the label's lines are emptied only
// once a printable line is found, so a read that finds no label leaves the label in hand
// (the one on screen, which a print run then prints) as it was.
struct ReadState {
  bool printableFound = false;
  bool commentSeen = false;
  std::uint8_t count = 0;  // printable lines of the block being read
  Line comment;            // the first comment of the block being read
};

bool IsLineStop(std::uint8_t c) { return c == kCarriageReturn || c == kLineFeed || c == kEndOfFile; }

// Marks every zero byte of x with its high bit; exact for the lowest zero byte.
constexpr std::uint64_t ZeroBytes(std::uint64_t x) {
  return (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
}

// The first `c` in [from, to), or `to`.
const std::uint8_t* FindByte(const std::uint8_t* from, const std::uint8_t* to, std::uint8_t c) {
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint64_t pattern = 0x0101010101010101ULL * c;
    while (to - from >= 8) {
      std::uint64_t word;
      std::memcpy(&word, from, 8);
      if (std::uint64_t hits = ZeroBytes(word ^ pattern)) return from + std::countr_zero(hits) / 8;
      from += 8;
    }
  }
  while (from < to && *from != c) ++from;
  return from;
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

// Whether "!@" occurs in the line; most lines have no "!" at all.
bool HasEmbeddedCommand(const Line& line) {
  const std::uint8_t* p = line.begin();
  const std::uint8_t* end = line.end();
  while ((p = FindByte(p, end, '!')) != end) {
    if (++p != end && *p == '@') return true;
  }
  return false;
}

// Reads one line: its first MaxLineLength characters are kept, the rest up to the line end
// is passed over. A line ends at CR, CR LF or a lone LF (the Unix form); a 1Ah byte or the
// physical end of the file ends it too, and the 1Ah stays unread so the file ends there.
void ReadLine(Line& line) {
  line.clear();
  pc::TextFile& file = labelFile;
  if (!file.open) return;
  for (;;) {
    std::size_t available = file.position < file.filled ? file.filled - file.position : pc::FillTextBuffer(file);
    if (available == 0) return;
    const std::uint8_t* start = file.buffer.data() + file.position;
    const std::uint8_t* stop = FindLineStop(start, start + available);
    std::size_t length = static_cast<std::size_t>(stop - start);
    line.append(start, std::min(length, MaxLineLength - line.size()));
    file.position += length;
    if (length == available) continue;  // the line goes on in the next buffer load
    std::uint8_t end = *stop;
    if (end == kEndOfFile) return;
    ++file.position;
    if (end == kCarriageReturn && NextByteIs(file, kLineFeed)) ++file.position;
    return;
  }
}

// Reads up to and including the next empty line (or the end of the file), interpreting nothing.
void SkipRestOfBlock(Line& line) {
  do {
    ReadLine(line);
  } while (!line.empty());
}

void ProcessLabelLine(const Line& line, ReadState& state) {
  if (line[0] == '.') {
    if (!state.commentSeen) {
      state.comment = line;
      state.commentSeen = true;
    }
  } else if (line[0] == '@') {
    ExecuteColumnCommand(line);
  } else {
    if (!state.printableFound) {
      for (Line& l : labelBlock.lines) l.clear();
      state.printableFound = true;
    }
    if (HasEmbeddedCommand(line)) {
      ExpandEmbeddedCommands(state.count + 1, line);
    } else {
      labelBlock.lines[state.count] = line;
    }
    ++state.count;
  }
}

// Reads one block; its commands take effect, its printable lines go into the label.
void ReadBlock(Line& line, ReadState& state) {
  state.comment.clear();
  state.commentSeen = false;
  state.count = 0;
  for (;;) {
    ReadLine(line);
    if (line.empty()) return;
    ProcessLabelLine(line, state);
    // A height command in this very block counts too.
    if (state.count >= labelSettings.labelHeight) {
      SkipRestOfBlock(line);
      return;
    }
  }
}

}  // namespace

void OpenLabelFile(const pc::String& name) {
  pc::ShortString<79> fileName = name;
  if (labelFile.open) pc::CloseTextFile(labelFile);
  if (pc::OpenTextFile(labelFile, fileName) != pc::kDosOk) reports::ReportFileNotFound(fileName);
  labelNumber = 0;
  labelSettings.skipLines = 1;
  labelSettings.labelHeight = 5;
  if (!labelSettings.marginLocked) labelSettings.leftMargin = 0;
  ExecuteColumnCommand(pc::String("A") + CharString(MaxLabelLines, 'D'));
}

void ReadNextLabel() {
  ReadState state;
  Line line;
  for (;;) {
    ReadBlock(line, state);
    if (state.printableFound) break;
    if (AtEndOfLabelFile()) return;
  }
  ++labelNumber;
  labelBlock.lineCount = state.count;
  labelBlock.comment = state.comment;
  if (labelReadHook != nullptr) labelReadHook();
}

void ReloadLabelFile() {
  CloseLabelFile();
  OpenLabelFile(labelFileName);
  ReadNextLabel();
}

bool AtEndOfLabelFile() {
  if (!labelFile.open) return true;
  int next = pc::PeekTextByte(labelFile);
  return next < 0 || next == kEndOfFile;
}

void CloseLabelFile() {
  if (labelFile.open) pc::CloseTextFile(labelFile);
}

void SetLabelReadHook(LabelReadHook hook) { labelReadHook = hook; }

void ReportCommandError(int exitCode, const pc::String& message, const pc::String& commandLine) {
  CloseLabelFile();
  reports::ReportCommandError(exitCode, message, labelFileName, commandLine);
}

}  // namespace labelfile
