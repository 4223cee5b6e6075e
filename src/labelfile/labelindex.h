// Going back in the open label file: an index of where the labels begin, each place with the
// reader's state there, so that an earlier label is read again as stepping there from the top
// reads it, without reading from the top. It is built as labels are read or passed, kept while
// the file is unchanged, and started anew whenever the file is opened (Home, a new file).
#pragma once

#include <cstdint>

#include "labelfile/commands.h"
#include "labelfile/lines.h"
#include "labelfile/reader.h"

namespace labelfile {

// Brings the reader to just after label `count` (0: the top of the file), so that the next
// ReadNextLabel reads label count+1 exactly as stepping there from the top does: the settings
// in force, the character set, the label number. A typed margin stays locked. False when the
// file has fewer labels; the reader is then at the end of the file.
bool SeekAfterLabel(std::uint64_t count);
// The number of labels in the file; the reader is left at its end.
std::uint64_t CountAllLabels();

// All there is of the reader around the label in hand, to come back to it unchanged (after a
// search that found nothing, for instance).
struct ReaderState {
  std::uint64_t offset = 0;
  std::uint64_t labelsRead = 0;
  LinesMark lines;
  LabelSettings settings;
  LabelBlock block;
};
ReaderState SaveReader();
void RestoreReader(const ReaderState& state);

}  // namespace labelfile
