#include "labelfile/labelindex.h"

#include "labelfile/csvsource.h"
#include "labelfile/label_places.h"
#include "pc/dos.h"

namespace labelfile {

namespace {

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
  if (i >= LabelPlaceCount()) return false;
  const LabelPlace& place = LabelPlaceAt(i);
  if (pc::SeekTextFile(labelFile, place.offset) != pc::kDosOk) return false;
  RestoreLines(place.lines);
  TakeSettings(LabelPlaceSettings(place));
  SetLabelsRead(i * kPlaceStride);
  return true;
}

// Starts again from the top of the file, as Home does, but without reading a label.
void Reopen() { OpenLabelFile(labelFileName); }

bool FileChanged() {
  std::uint64_t now = pc::TextFileVersion(labelFile);
  return now != 0 && now != LabelPlacesVersion();
}

}  // namespace

bool SeekAfterLabel(std::uint64_t count) {
  if (FileChanged()) Reopen();
  std::size_t places = LabelPlaceCount();
  std::size_t place = static_cast<std::size_t>(std::min<std::uint64_t>(count / kPlaceStride, places == 0 ? 0 : places - 1));
  // Reading on from where the reader stands is as good when no kept place lies nearer.
  bool readOn = LabelsRead() <= count && LabelsRead() >= place * kPlaceStride;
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

// Puts the reader back where state was saved, reading the label again when it cannot seek.
void RestoreReader(const ReaderState& state) {
  if (MailingListOpen() || pc::SeekTextFile(labelFile, state.offset) != pc::kDosOk) {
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
