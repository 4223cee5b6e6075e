#include "labelfile/label_places.h"

#include <vector>

#include "labelfile/csvsource.h"
#include "labelfile/label_file.h"
#include "pc/dos.h"

namespace labelfile {

namespace {

struct Places {
  std::vector<LabelPlace> places;
  // The settings in force at the places, each kept once while they stay the same; most files
  // set them in their first blocks only.
  std::vector<LabelSettings> settingsSeen;
  std::uint64_t version = 0;
};

Places kept;

bool SameSettings(const LabelSettings& a, const LabelSettings& b) {
  return a.leftMargin == b.leftMargin && a.labelHeight == b.labelHeight && a.skipLines == b.skipLines &&
         a.lineAttributeLetters == b.lineAttributeLetters && a.lineAttributeCodes == b.lineAttributeCodes &&
         a.marginLocked == b.marginLocked;
}

void AddPlace() {
  // A mailing list's parse is not a place in its file: it is read again from the top.
  if (MailingListOpen()) return;
  if (kept.settingsSeen.empty() || !SameSettings(kept.settingsSeen.back(), labelSettings)) {
    kept.settingsSeen.push_back(labelSettings);
  }
  kept.places.push_back(LabelPlace{pc::TextFileOffset(labelFile), MarkLines(),
                                   static_cast<std::uint32_t>(kept.settingsSeen.size() - 1)});
}

}  // namespace

void StartLabelPlaces() {
  kept.places.clear();
  kept.settingsSeen.clear();
  // Room for the first 65,536 labels and 64 changes of the settings, taken at the open, so
  // that reading a label allocates nothing until a file is longer than that.
  kept.places.reserve(1024);
  kept.settingsSeen.reserve(64);
  kept.version = pc::TextFileVersion(labelFile);
  AddPlace();
}

void NoteLabelPlace(std::uint64_t labelsRead) {
  if (labelsRead % kPlaceStride == 0 && labelsRead / kPlaceStride == kept.places.size()) AddPlace();
}

std::size_t LabelPlaceCount() { return kept.places.size(); }

const LabelPlace& LabelPlaceAt(std::size_t i) { return kept.places[i]; }

const LabelSettings& LabelPlaceSettings(const LabelPlace& place) { return kept.settingsSeen[place.settings]; }

std::uint64_t LabelPlacesVersion() { return kept.version; }

}  // namespace labelfile
