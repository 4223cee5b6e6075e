// The label file reader: opening, stepping label by label, reloading, closing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "labelfile/label_file.h"
#include "pc/dos.h"
#include "pc/shortstring.h"

namespace labelfile {

// Called after each label read, so the layer above shows it. Work without a screen sets
// none, and a seek to a later label reads without showing the labels it passes.
using LabelReadHook = void (*)();
LabelReadHook SetLabelReadHook(LabelReadHook hook);  // returns the hook it replaces
// Whether the labels read are shown (a hook is set): the program is on the screen.
bool LabelsReadAreShown();

void OpenLabelFile(const pc::String& name);
void ReadNextLabel();
// Reads on past the next label exactly as ReadNextLabel does, every command carried out,
// but keeps nothing of it: the label in hand and its comment stay, nothing is shown. The
// label number goes up. True when there was a label before the end of the file.
bool PassNextLabel();

// A search's look at a printed line of a label, as the label shows it.
class LineLook {
 public:
  virtual bool Holds(const std::uint8_t* text, std::size_t size) const = 0;

 protected:
  ~LineLook() = default;
};
enum class LookOutcome { NoLabel, Passed, Found };
// Reads on past the next label as PassNextLabel does, showing `look` each of its lines that
// prints (a "-" line prints empty and is not shown), mostly where it lies in the file's
// buffer, until one holds what is sought: Found, and then that label is the label in hand
// exactly as ReadNextLabel would have read it (and the read hook has shown it). Passed: a
// label without it went by (the lines of the label in hand may have been used meanwhile).
LookOutcome LookThroughNextLabel(const LineLook& look);
void ReloadLabelFile();
// How many labels have been read or passed since the file was opened; unlike labelNumber it
// never wraps. SetLabelsRead puts it (and labelNumber) back when the reader returns to a place.
std::uint64_t LabelsRead();
void SetLabelsRead(std::uint64_t count);
bool AtEndOfLabelFile();

}  // namespace labelfile
