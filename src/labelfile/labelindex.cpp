#include "labelfile/labelindex.h"

#include <vector>

#include "pc/dos.h"

namespace labelfile {

namespace {

// One place is kept every kStride labels: going to any label then passes at most kStride - 1
// labels, and a file of a million labels keeps about 16,000 places.
constexpr std::uint64_t kStride = 64;

// Where label kStride*i + 1 begins (just after label kStride*i), and how it is read from there.
struct Place {
  std::uint64_t offset = 0;
  LinesMark lines;
  std::uint32_t settings = 0;  // into `settingsSeen`
};

struct Index {
  std::vector<Place> places;
  // The settings in force at the places, each kept once while they stay the same; most files
  // set them in their first blocks only.
  std::vector<LabelSettings> settingsSeen;
  std::uint64_t version = 0;  // the file's, when the index was started
};

Index index;

bool SameSettings(const LabelSettings& a, const LabelSettings& b) {
  return a.leftMargin == b.leftMargin && a.labelHeight == b.labelHeight && a.skipLines == b.skipLines &&
         a.lineAttributeLetters == b.lineAttributeLetters && a.lineAttributeCodes == b.lineAttributeCodes &&
         a.marginLocked == b.marginLocked;
}

void AddPlace() {
  if (index.settingsSeen.empty() || !SameSettings(index.settingsSeen.back(), labelSettings)) {
    index.settingsSeen.push_back(labelSettings);
  }
  index.places.push_back(Place{pc::TextFileOffset(labelFile), MarkLines(),
                               static_cast<std::uint32_t>(index.settingsSeen.size() - 1)});
}

// The settings of an earlier place, with a margin typed by the user kept: it holds for every
// label of the file until another file is chosen.
void TakeSettings(const LabelSettings& settings) {
  if (!labelSettings.marginLocked) {
    labelSettings = settings;
    return;
  }
  std::int16_t margin = labelSettings.leftMargin;
  labelSettings = settings;
  labelSettings.leftMargin = margin;
  labelSettings.marginLocked = true;
}

// Moves the reader to a kept place; false when the drive cannot move back.
bool GoToPlace(std::size_t i) {
  const Place& place = index.places[i];
  if (pc::SeekTextFile(labelFile, place.offset) != pc::kDosOk) return false;
  RestoreLines(place.lines);
  TakeSettings(index.settingsSeen[place.settings]);
  SetLabelsRead(i * kStride);
  return true;
}

// Starts again from the top of the file, as Home does, but without reading a label.
void Reopen() { OpenLabelFile(labelFileName); }

bool FileChanged() {
  std::uint64_t now = pc::TextFileVersion(labelFile);
  return now != 0 && now != index.version;
}

}  // namespace

void StartLabelIndex() {
  index.places.clear();
  index.settingsSeen.clear();
  // Room for the first 65,536 labels and 64 changes of the settings, taken at the open, so
  // that reading a label allocates nothing until a file is longer than that.
  index.places.reserve(1024);
  index.settingsSeen.reserve(64);
  index.version = pc::TextFileVersion(labelFile);
  AddPlace();
}

void NoteLabelRead() {
  std::uint64_t read = LabelsRead();
  if (read % kStride == 0 && read / kStride == index.places.size()) AddPlace();
}

bool SeekAfterLabel(std::uint64_t count) {
  if (FileChanged()) Reopen();
  std::size_t place = static_cast<std::size_t>(std::min<std::uint64_t>(count / kStride, index.places.size() - 1));
  // Reading on from where the reader stands is as good when no kept place lies nearer.
  bool readOn = LabelsRead() <= count && LabelsRead() >= place * kStride;
  if (!readOn && !GoToPlace(place)) {
    Reopen();
  }
  while (LabelsRead() < count) {
    if (!PassNextLabel()) return false;
  }
  return true;
}

std::uint64_t CountAllLabels() {
  SeekAfterLabel(LabelsRead());
  while (PassNextLabel()) {
  }
  return LabelsRead();
}

ReaderState SaveReader() {
  return ReaderState{pc::TextFileOffset(labelFile), LabelsRead(), MarkLines(), labelSettings, labelBlock};
}

void RestoreReader(const ReaderState& state) {
  if (pc::SeekTextFile(labelFile, state.offset) != pc::kDosOk) {
    // Without a move back, the label is read again from the top.
    Reopen();
    SeekAfterLabel(state.labelsRead == 0 ? 0 : state.labelsRead - 1);
    PassNextLabel();
  }
  RestoreLines(state.lines);
  labelSettings = state.settings;
  labelBlock = state.block;
  SetLabelsRead(state.labelsRead);
}

}  // namespace labelfile
