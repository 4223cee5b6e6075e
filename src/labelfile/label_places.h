// Where the labels of the open file begin, every kPlaceStride labels, with the reader's state
// at each: what going back (labelindex.h) reads again from. The reader keeps them as it reads
// or passes labels; they are started anew whenever the file is opened.
#pragma once

#include <cstddef>
#include <cstdint>

#include "labelfile/commands.h"
#include "labelfile/lines.h"

namespace labelfile {

// One place every 64 labels: going to any label passes at most 63, and a file of a million
// labels keeps about 16,000 places.
constexpr std::uint64_t kPlaceStride = 64;

// Where label kPlaceStride * i + 1 begins (just after label kPlaceStride * i).
struct LabelPlace {
  std::uint64_t offset = 0;
  LinesMark lines;
  std::uint32_t settings = 0;  // the settings in force there (LabelPlaceSettings)
};

// The file was just opened: its top is the first place, and its version is noted.
void StartLabelPlaces();
// The reader has read or passed its label number `labelsRead` (from 1).
void NoteLabelPlace(std::uint64_t labelsRead);

std::size_t LabelPlaceCount();
const LabelPlace& LabelPlaceAt(std::size_t i);
const LabelSettings& LabelPlaceSettings(const LabelPlace& place);
// The file's version figure when the places were started (pc::TextFileVersion).
std::uint64_t LabelPlacesVersion();

}  // namespace labelfile
