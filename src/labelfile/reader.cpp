#include "labelfile/reader.h"

#include "labelfile/commands.h"
#include "labelfile/csvsource.h"
#include "labelfile/embedded.h"
#include "labelfile/label_places.h"
#include "labelfile/lines.h"
#include "labelfile/read_hook.h"
#include "labelfile/text.h"
#include "pc/control_bytes.h"
#include "pc/dos.h"
#include "pc/fastscan.h"
#include "pc/state.h"
#include "reports/fatal.h"

namespace labelfile {

namespace {

// The labels of the open file read so far (the label number alone wraps to 0).
std::uint64_t labelsRead = 0;

// The state of one read. The comment is kept aside and the label's lines are emptied only
// once a printable line is found, so a read that finds no label leaves the label in hand
// (the one on screen, which a print run then prints) as it was.
struct ReadState {
  bool printableFound = false;
  bool settingsSaved = false;  // `before` holds the settings at the start of the read
  LabelSettings before;
  bool commentSeen = false;
  std::uint8_t count = 0;  // printable lines of the block being read
  Line comment;            // the first comment of the block being read
};

// Whether "!@" occurs in the line; most lines have no "!" at all.
bool HasEmbeddedCommand(const Line& line) {
  const std::uint8_t* p = line.begin();
  const std::uint8_t* end = line.end();
  while ((p = pc::fastscan::FindByte(p, end, '!')) != end) {
    if (++p != end && *p == '@') return true;
  }
  return false;
}

// Reads up to and including the next empty line (or the end of the file), interpreting nothing.
void SkipRestOfBlock() {
  while (PassLine(nullptr) >= 0) {
  }
}

// Commands after the last label change no label: the label on screen keeps the settings its
// header shows, and a print run prints it with them. So the settings are kept aside before the
// read's first command (all of its commands come ahead of its first printable line when it
// finds no label; a read begun again must begin with them too).
void RunCommand(const Line& line, ReadState& state) {
  if (!state.settingsSaved) {
    state.before = labelSettings;
    state.settingsSaved = true;
  }
  ExecuteColumnCommand(line);
}

// The read has found its label: the label in hand makes way for it.
void StartLabel(ReadState& state) {
  for (Line& l : labelBlock.lines) l.clear();
  labelBlock.textLines = 0;
  state.printableFound = true;
}

// Whether a line that begins with `first` (as PeekLineByte gives it) is a printable line.
bool BeginsPrintableLine(int first) {
  return first >= 0 && first != '.' && first != '@' && !pc::fastscan::IsLineStop(static_cast<std::uint8_t>(first));
}

// The line is the scratch line until the label has a line; after that it is read straight
// into its place in the label (the next free one), which it leaves empty unless it is printed.
// ReadBlock counts a plain printed line of the label itself; every other line comes here.
[[gnu::noinline]] void ProcessLabelLine(Line& line, LineStart start, ReadState& state) {
  Line& place = labelBlock.lines[state.count];
  if (start.first == '.') {
    if (!state.commentSeen) {
      state.comment.assign(line.data(), line.size());
      state.commentSeen = true;
    }
  } else if (start.first == '@') {
    RunCommand(line, state);
  } else {
    if (!state.printableFound) {
      StartLabel(state);
      place.assign(line.data(), line.size());
    }
    if (start.bang && HasEmbeddedCommand(place)) {
      pc::String text = place;
      place.clear();
      ExpandEmbeddedCommands(state.count + 1, text);
    }
    ++state.count;
    return;
  }
  if (&line == &place) place.clear();
}

// Reads one block; its commands take effect, its printable lines go into the label.
void ReadBlock(Line& scratch, ReadState& state) {
  state.comment.clear();
  state.commentSeen = false;
  state.count = 0;
  for (;;) {
    // A line seen in the buffer to be the label's first goes straight into its place.
    if (!state.printableFound && BeginsPrintableLine(PeekLineByte())) StartLabel(state);
    // A height command in this very block counts too: count stays below the height, so
    // below MaxLabelLines, while the block is read.
    Line& line = state.printableFound ? labelBlock.lines[state.count] : scratch;
    LineStart start = ReadLine(line);
    if (line.empty()) return;
    if (state.printableFound && !start.bang && start.first != '.' && start.first != '@') {
      ++state.count;
    } else {
      ProcessLabelLine(line, start, state);
    }
    if (state.count >= labelSettings.labelHeight) {
      SkipRestOfBlock();
      return;
    }
  }
}

// Reads one block as ReadBlock does, its commands carried out, but keeps nothing of it.
void PassBlock(Line& line, ReadState& state) {
  state.count = 0;
  for (;;) {
    int first = PassLine(&line);
    if (first < 0) return;
    if (first == '@') {
      RunCommand(line, state);
    } else if (first != '.') {
      state.printableFound = true;
      ++state.count;
    }
    if (state.count >= labelSettings.labelHeight) {
      SkipRestOfBlock();
      return;
    }
  }
}

// A printed line of a block looked through; the line is where LookAtLine left it.
bool LineHolds(const LineLook& look, const std::uint8_t* text, std::size_t size, Line& line, LineStart start,
               std::uint8_t position) {
  if (size == 1 && text[0] == '-') return false;  // printed as an empty line
  if (start.bang && HasEmbeddedCommand(line)) {
    Line& place = labelBlock.lines[position];
    pc::String raw = line;
    place.clear();
    ExpandEmbeddedCommands(position + 1, raw);
    return look.Holds(place.data(), place.size());
  }
  return look.Holds(text, size);
}

// Reads one block as PassBlock does, and shows `look` its printed lines until one holds.
void LookThroughBlock(Line& line, ReadState& state, const LineLook& look, bool& found) {
  state.count = 0;
  for (;;) {
    const std::uint8_t* text = nullptr;
    std::size_t size = 0;
    LineStart start = LookAtLine(line, text, size);
    if (size == 0) return;
    if (start.first == '@') {
      if (text != line.data()) line.assign(text, size);
      RunCommand(line, state);
    } else if (start.first != '.') {
      state.printableFound = true;
      if (!found) found = LineHolds(look, text, size, line, start, state.count);
      ++state.count;
    }
    if (state.count >= labelSettings.labelHeight) {
      SkipRestOfBlock();
      return;
    }
  }
}

// Kept between reads, so that a read does not clear them first: each read sets what it uses.
ReadState readState;
Line readLine;

// Reads the label file's blocks on to the end of the next label, keeping it or not; true
// when there was one.
bool ReadBlocksToLabel(bool keep) {
  ReadState& state = readState;
  state.printableFound = false;
  state.settingsSaved = false;
  for (;;) {
    if (keep) {
      ReadBlock(readLine, state);
    } else {
      PassBlock(readLine, state);
    }
    if (state.printableFound) break;
    if (AtEndOfLabelFile()) {
      if (labelsRead != 0 && state.settingsSaved) labelSettings = state.before;
      return false;
    }
  }
  if (keep) {
    labelBlock.lineCount = state.count;
    labelBlock.comment.assign(state.comment.data(), state.comment.size());
  }
  return true;
}

// Reads on to the end of the next label (a mailing list's next record that is one), keeping it
// or not; true when there was one.
bool ReadLabel(bool keep) {
  if (!(MailingListOpen() ? ReadRecordLabel(keep) : ReadBlocksToLabel(keep))) return false;
  ++labelNumber;
  ++labelsRead;
  NoteLabelPlace(labelsRead);
  return true;
}

// Where a read began: the file's place in its buffer and in the file, and how the lines
// were being read.
struct ReadMark {
  std::size_t position;
  std::size_t filled;
  std::uint64_t loads;
  std::uint64_t offset;
  LinesMark lines;
};

// The label just looked through again, kept, as read from where its read began: still in the
// buffer, or there in the file, or (where the drive cannot move back) past the labels before it.
void ReadLabelAgain(const ReadMark& mark) {
  bool inBuffer = labelFile.loads == mark.loads;
  if (inBuffer || pc::SeekTextFile(labelFile, mark.offset) == pc::kDosOk) {
    if (inBuffer) {
      labelFile.position = mark.position;
      labelFile.filled = mark.filled;  // emptied when the end of the file was met
    }
    RestoreLines(mark.lines);
    if (readState.settingsSaved) labelSettings = readState.before;
    SetLabelsRead(labelsRead - 1);
  } else {
    // From the top again, past the labels before it.
    std::uint64_t before = labelsRead - 1;
    OpenLabelFile(labelFileName);
    while (labelsRead < before && PassNextLabel()) {
    }
  }
  ReadNextLabel();
}

// A mailing list's next record that is a label, read into the label in hand and looked at
// line by line; shown when one of its lines holds what is sought.
LookOutcome LookThroughNextRecord(const LineLook& look) {
  if (!ReadLabel(true)) return LookOutcome::NoLabel;
  for (std::size_t i = 0; i < labelBlock.lineCount; ++i) {
    if (IsEmptyLineMark(labelBlock, i) || !look.Holds(labelBlock.lines[i].data(), labelBlock.lines[i].size())) continue;
    ShowLabelRead();
    return LookOutcome::Found;
  }
  return LookOutcome::Passed;
}

}  // namespace

LookOutcome LookThroughNextLabel(const LineLook& look) {
  if (MailingListOpen()) return LookThroughNextRecord(look);
  ReadMark mark{labelFile.position, labelFile.filled, labelFile.loads, pc::TextFileOffset(labelFile), MarkLines()};
  ReadState& state = readState;
  state.printableFound = false;
  state.settingsSaved = false;
  bool found = false;
  for (;;) {
    LookThroughBlock(readLine, state, look, found);
    if (state.printableFound) break;
    if (AtEndOfLabelFile()) {
      if (labelsRead != 0 && state.settingsSaved) labelSettings = state.before;
      return LookOutcome::NoLabel;
    }
  }
  ++labelNumber;
  ++labelsRead;
  NoteLabelPlace(labelsRead);
  if (!found) return LookOutcome::Passed;
  ReadLabelAgain(mark);
  return LookOutcome::Found;
}

// Opens a label file or a mailing list for reading from its first label.
void OpenLabelFile(const pc::String& name) {
  pc::ShortString<79> fileName = name;
  CloseLabelFile();
  bool mailingList = OpensAsMailingList(fileName);
  if (mailingList) PrepareMailingList();
  if (pc::OpenTextFile(labelFile, fileName) != pc::kDosOk) reports::ReportFileNotFound(fileName);
  StartLines();
  labelNumber = 0;
  labelsRead = 0;
  labelSettings.skipLines = 1;
  labelSettings.labelHeight = 5;
  if (!labelSettings.marginLocked) labelSettings.leftMargin = 0;
  ExecuteColumnCommand(pc::String("A") + CharString(MaxLabelLines, 'D'));
  if (mailingList) StartMailingList(fileName);
  StartLabelPlaces();
}

void ReadNextLabel() {
  if (ReadLabel(true)) ShowLabelRead();
}

bool PassNextLabel() { return ReadLabel(false); }

void ReloadLabelFile() {
  CloseLabelFile();
  OpenLabelFile(labelFileName);
  ReadNextLabel();
}

std::uint64_t LabelsRead() { return labelsRead; }

void SetLabelsRead(std::uint64_t count) {
  labelsRead = count;
  labelNumber = static_cast<std::uint16_t>(count);
}

bool AtEndOfLabelFile() {
  if (!labelFile.open) return true;
  if (MailingListOpen()) return MailingListAtEnd();
  const pc::TextFile& file = labelFile;
  int next = file.position < file.filled ? file.buffer[file.position] : pc::PeekTextByte(labelFile);
  return next < 0 || next == pc::control::kSub;
}

}  // namespace labelfile
