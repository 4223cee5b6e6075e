// The file picker: a file specification becomes one file name, directly for a plain name,
// through a pick list of the matching files and all subdirectories otherwise. Also the
// path helpers the rest of the program uses (FullPath, SearchPath).
#pragma once

#include <array>
#include <cstdint>

#include "pc/dos.h"
#include "pc/exitcodes.h"
#include "pc/shortstring.h"

namespace windows {

// Picker settings; PromptAndPickFile sets the position of the list window for every run.
extern std::uint8_t PickerLeft;        // initial 60, set to 12
extern std::uint8_t PickerTop;         // initial 2, set to 4
extern std::uint8_t PickerBottom;      // initial 25, set to 24
extern std::uint8_t PickerSearchAttr;  // 10h: subdirectories are listed too
extern bool PickerMarkDirs;            // directories drawn in their own attributes

// Colour tables: window text, frame, title, footer, bar, directory, directory under the bar.
using PickerColourTable = std::array<std::uint8_t, 7>;
extern const PickerColourTable PickerMonoColours;    // modes 0, 2 and 7
extern const PickerColourTable PickerColourColours;  // modes 1 and 3

// The entry table of one PickFile call: 8.3 names, directories with "\" appended.
using EntryName = pc::ShortString<13>;
static_assert(sizeof(EntryName) == 14, "an entry takes 14 bytes of the heap");
extern EntryName* entryTable;    // entryTable[0] is entry 1
extern std::uint16_t MaxEntries;
extern std::uint16_t entryCount;  // Count: entries filled

// The picker's one search record, shared by both scans (they never overlap).
extern pc::SearchRec pickerSearch;

// Result codes of PickFile (other values are DOS error codes of a search).
constexpr int kPickOk = 0;
constexpr int kPickPathNotFound = 1;
constexpr int kPickNothingToList = 2;
constexpr int kPickBadVideoMode = 3;
constexpr int kPickNoMemory = 4;
constexpr int kPickFileMissing = 5;
// Esc: pc::exitcode::kNoFileSelected, the code the program then ends with.

int PromptAndPickFile(const pc::String& spec, pc::String& name);
int PickFile(const pc::String& spec, pc::String& name);
int ScanDirectory(const pc::String& mask, std::uint8_t attr);
void SortEntries(std::uint16_t count);
pc::String EntryText(std::uint16_t i);  // 1-based; the pick list's item callback

bool EndsWithSeparator(const pc::String& s);
pc::String JoinPath(const pc::String& dir, const pc::String& name);
pc::String AddAllMask(const pc::String& s);
pc::String NamePart(const pc::String& s);
pc::String FullPath(const pc::String& s);
pc::String SearchPath(const pc::String& s, const pc::String& list);

}  // namespace windows
