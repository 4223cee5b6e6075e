#include "labelfile/embedded.h"

#include <string_view>

#include "labelfile/label_file.h"
#include "labelfile/stamps.h"
#include "labelfile/text.h"

namespace labelfile {

namespace {

constexpr std::string_view kMarker = "!@";

// Appends the text of the command at the start of `rest` (the "!@" already gone) and
// removes its word; an unknown word replaces everything built so far by the error text.
void ExpandOne(pc::String& rest, pc::ShortString<160>& result) {
  pc::String capitals = UpperCase(rest);
  if (StartsWith(capitals, "DATE")) {
    result += DateStamp(1);
    rest.erase(0, 4);
  } else if (StartsWith(capitals, "TIME")) {
    result += TimeStamp(12, false);
    rest.erase(0, 4);
  } else if (StartsWith(capitals, "SN")) {
    result += "<S/N>";
    rest.erase(0, 2);
  } else if (StartsWith(capitals, "SERIES")) {
    result += "<nn OF nn>";
    rest.erase(0, 6);
  } else {
    result = "*** !@ ERROR: ";
  }
}

}  // namespace

// Appends line to the label line at position, each embedded command replaced by its text.
void ExpandEmbeddedCommands(int position, const pc::String& line) {
  if (position < 1 || position > MaxLabelLines) return;
  pc::ShortString<160>& result = labelBlock.lines[static_cast<std::size_t>(position - 1)];
  pc::String rest = pc::ShortString<160>(line);
  std::size_t p = rest.find(kMarker);
  while (p != pc::String::npos) {
    result.append(rest.data(), p);
    rest.erase(0, p + kMarker.size());
    ExpandOne(rest, result);
    p = rest.find(kMarker);
  }
  result += rest;
}

}  // namespace labelfile
