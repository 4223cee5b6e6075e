/*
 * Turns a file specification into one file name, either directly or through a list in which the
 * user can move between directories. PickFile normalises the text, lets SettlePlainSpec try a
 * specification without wildcards, then allocates the entry table, runs PickFromLists and frees
 * the table. Each round of that loop scans, sorts and shows one directory. Scanning, sorting and
 * EntryText share entryTable and entryCount, so they need the table allocated; the searches here
 * share pickerSearch, so a new one overwrites the last.
 */
#include "windows/picker.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "labelfile/text.h"
#include "pc/ascii.h"
#include "pc/control_bytes.h"
#include "pc/runtime.h"
#include "pc/state.h"
#include "screen/console.h"
#include "screen/display.h"
#include "screen/markup.h"
#include "windows/picklist.h"
#include "windows/windowstack.h"

namespace windows {

std::uint8_t PickerLeft = 60;
std::uint8_t PickerTop = 2;
std::uint8_t PickerBottom = 25;
std::uint8_t PickerSearchAttr = pc::kAttrDirectory;
bool PickerMarkDirs = true;

// Elements 0 to 4 go to RunPickList as its colours; 5 and 6 are the mark attributes for
// directories, used when PickerMarkDirs is set.
const PickerColourTable PickerMonoColours = {0x07, 0x07, 0x0F, 0x0F, 0x70, 0x0F, 0x7F};
const PickerColourTable PickerColourColours = {0x07, 0x07, 0x0F, 0x0F, 0x70, 0x0F, 0x7F};

EntryName* entryTable = nullptr;
// Recomputed at each allocation and must not change until the table is freed, because the freed
// size is computed from it.
std::uint16_t MaxEntries = 500;
std::uint16_t entryCount = 0;
namespace {

// The picker reads the names and the directory bit of what it finds, nothing more.
pc::SearchRec NamesOnlySearch() {
  pc::SearchRec rec;
  rec.namesOnly = true;
  return rec;
}

}  // namespace

pc::SearchRec pickerSearch = NamesOnlySearch();

namespace {

pc::InitialState pickerState(PickerLeft, PickerTop, PickerBottom, PickerSearchAttr, PickerMarkDirs, entryTable,
                            MaxEntries, entryCount, pickerSearch);

constexpr int kEntryBytes = 14;
constexpr int kCellWidth = 14;  // one list cell: a blank and an entry of 13

// The colon counts too, so "A:" joined with "*.*" gives "A:*.*", with no backslash put in.
bool IsSeparator(std::uint8_t c) { return c == ':' || c == '\\'; }

bool Less(const EntryName& a, const EntryName& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

// A file (not a directory or volume label) of that name exists.
bool FileExists(const pc::String& name) {
  constexpr std::uint8_t attr =
      pc::kAttrReadOnly | pc::kAttrHidden | pc::kAttrSystem | pc::kAttrArchive;
  if (pc::FindFirst(name, attr, pickerSearch) != pc::kDosOk) return false;
  return (pickerSearch.attr & (pc::kAttrDirectory | pc::kAttrVolumeId)) == 0;
}

// The low byte drops the dense text flag, so 0x103 is treated as mode 3. Null means a mode the
// list cannot be shown in.
const PickerColourTable* ColourTableForMode() {
  switch (screen::consoleState.videoMode & 0xFF) {
    case 0: case 2: case 7: return &PickerMonoColours;
    case 1: case 3: return &PickerColourColours;
    default: return nullptr;
  }
}

// Sizes and allocates the entry table from the largest free block less 2000 bytes.
bool AllocateEntryTable() {
  // With 8000 bytes free, m is 6000 and the table holds 428 entries; from m = 7000 on it holds
  // 500. Room for fewer than two entries counts as no memory.
  long m = static_cast<long>(pc::MaxAvail()) - 2000;
  if (m > 7000) {
    MaxEntries = 500;
  } else {
    MaxEntries = static_cast<std::uint16_t>(m < 0 ? 0 : m / kEntryBytes);
    if (m < 0 || MaxEntries < 2) return false;
  }
  void* block = nullptr;
  if (!TryAllocate(block, static_cast<std::size_t>(MaxEntries) * kEntryBytes)) return false;
  entryTable = static_cast<EntryName*>(block);
  // The block is raw memory, so the strings must be constructed before ScanDirectory assigns to
  // them.
  std::uninitialized_default_construct_n(entryTable, MaxEntries);
  return true;
}

void ReleaseEntryTable() {
  pc::HeapFree(entryTable, static_cast<std::size_t>(MaxEntries) * kEntryBytes);
  entryTable = nullptr;
  entryCount = 0;
}

// The first search of a plain specification: a drive or directory is listed, a plain name
// goes back as typed. Returns -1 to go on listing, else the final code.
int SettlePlainSpec(const pc::String& s, const pc::String& mask, pc::String& name) {
  // mask is s with "*.*" joined on, so a match means that s is a drive or directory with something
  // to list.
  int code = pc::FindFirst(mask, PickerSearchAttr, pickerSearch);
  if (code == pc::kDosOk) return -1;
  if (code == pc::kDosPathNotFound) {
    // s is no directory, so it is tried as a file. Only a missing path refuses it; a name without
    // a match is accepted, so the caller may get a file that does not exist.
    if (pc::FindFirst(s, PickerSearchAttr, pickerSearch) == pc::kDosPathNotFound) {
      return kPickPathNotFound;
    }
    name = s;
    return kPickOk;
  }
  if (code == pc::kDosNoMoreFiles) {
    if (EndsWithSeparator(s)) return kPickNothingToList;
    name = FullPath(s);
    return SearchPath(name, pc::GetEnv("PATH")).empty() ? kPickFileMissing : kPickOk;
  }
  return code;
}

std::uint8_t ListRight(const pc::String& mask) {
  // The title is the mask with a blank on each side, so a long mask widens the window. With three
  // columns and left 12, a mask of up to 39 characters gives 56, and one of 45 gives 62.
  int right = PickColumns * kCellWidth >= static_cast<int>(mask.size()) + 3
                  ? PickerLeft + PickColumns * kCellWidth + 2
                  : PickerLeft + static_cast<int>(mask.size()) + 5;
  return static_cast<std::uint8_t>(std::min<int>(right, screen::screenColumns));
}

bool ShowList(const pc::String& mask, const PickerColourTable& colours, std::uint16_t& cur,
              std::uint8_t& key) {
  // The mark attributes belong to the pick list and are shared, so they are saved here and put
  // back whether or not the list could be shown.
  std::uint8_t markAttr = PickMarkAttr, markBarAttr = PickMarkBarAttr;
  if (PickerMarkDirs) {
    PickMarkAttr = colours[5];
    PickMarkBarAttr = colours[6];
  }
  KeyByteSet exitKeys;
  exitKeys.set(pc::control::kCr);
  exitKeys.set(pc::control::kEsc);
  cur = 1;
  bool ok = RunPickList(EntryText, entryCount, PickerLeft, PickerTop, ListRight(mask), PickerBottom,
                        true, colours[0], colours[1], colours[2], colours[3], colours[4],
                        " " + mask + " ", pc::String(), exitKeys, cur, key);
  if (PickerMarkDirs) {
    PickMarkAttr = markAttr;
    PickMarkBarAttr = markBarAttr;
  }
  return ok;
}

// Lists mask and lets the user choose, moving into chosen directories; the final code.
int PickFromLists(pc::String mask, const PickerColourTable& colours, pc::String& name) {
  for (;;) {
    pc::ShortString<13> namePart = NamePart(mask);
    // The directory part keeps its separator: "C:\LABELS\*.LBL" splits into "C:\LABELS\" and
    // "*.LBL".
    pc::String dirPart = mask.substr(0, mask.size() - namePart.size());
    // ScanDirectory appends, so the count must go back to zero before each new directory.
    entryCount = 0;
    int code = ScanDirectory(mask, PickerSearchAttr & ~pc::kAttrDirectory);
    if (code == 0 && (PickerSearchAttr & pc::kAttrDirectory)) {
      // Directories are scanned under "*.*" rather than the mask, so the user can still move when
      // no file here matches.
      code = ScanDirectory(AddAllMask(dirPart), PickerSearchAttr);
    }
    if (code != 0) return code;
    if (entryCount == 0) return kPickNothingToList;
    SortEntries(entryCount);
    std::uint16_t cur = 1;
    std::uint8_t key = 0;
    if (!ShowList(mask, colours, cur, key)) return kPickNoMemory;
    if (key == pc::control::kEsc) {
      name.clear();
      return pc::exitcode::kNoFileSelected;
    }
    const EntryName& entry = entryTable[cur - 1];
    // The trailing backslash put on by ScanDirectory tells a directory from a file. Choosing
    // "OLD\" in "C:\LABELS\" makes the next mask "C:\LABELS\OLD\*.LBL".
    if (!entry.empty() && entry.back() == '\\') {
      mask = JoinPath(JoinPath(dirPart, entry), namePart);
      continue;
    }
    name = JoinPath(dirPart, entry);
    return kPickOk;
  }
}

}  // namespace

// An empty string counts as ending in a separator, so a bare name is not given a leading
// backslash, which would mean the root.
bool EndsWithSeparator(const pc::String& s) { return s.empty() || IsSeparator(s.back()); }

pc::String JoinPath(const pc::String& dir, const pc::String& name) {
  pc::ShortString<13> n = name;
  if (!EndsWithSeparator(dir)) return dir + "\\" + n;
  // Going up removes the last directory: "C:\LABELS\" with "..\" gives "C:\". A path already
  // ending in "..\" gets another one appended instead, as it has no name to remove.
  if (n == "..\\" && dir.size() > 2 && dir.back() == '\\' && dir[dir.size() - 2] != '.') {
    pc::String parent = dir;
    // The final backslash must go first, or the loop below would stop at once.
    parent.pop_back();
    while (!EndsWithSeparator(parent)) parent.pop_back();
    return parent;
  }
  return dir + n;
}

// Without wildcards the text is taken as a directory: "C:\LABELS" becomes "C:\LABELS\*.*", and an
// empty one "*.*".
pc::String AddAllMask(const pc::String& s) { return pc::HasWildcards(s.view()) ? s : JoinPath(s, "*.*"); }

pc::String NamePart(const pc::String& s) {
  std::size_t start = s.size();
  while (start > 0 && !IsSeparator(s[start - 1])) --start;
  return s.substr(start, 64);
}

pc::String FullPath(const pc::String& s) { return pc::FExpand(s); }

// Tries s as given, then behind each directory of the semicolon-separated list, skipping empty
// pieces. An empty result means it was found nowhere.
pc::String SearchPath(const pc::String& s, const pc::String& list) {
  if (FileExists(s)) return s;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(';', start);
    if (end == pc::String::npos) end = list.size();
    pc::String dir = list.substr(start, end - start);
    if (!dir.empty()) {
      pc::String candidate = EndsWithSeparator(dir) ? dir + s : dir + "\\" + s;
      if (FileExists(candidate)) return candidate;
    }
    start = end + 1;
  }
  return pc::String();
}

int ScanDirectory(const pc::String& mask, std::uint8_t attr) {
  bool wantDirs = (attr & pc::kAttrDirectory) != 0;
  int code = pc::FindFirst(mask, attr, pickerSearch);
  while (code == pc::kDosOk && entryCount < MaxEntries) {
    bool isDir = (pickerSearch.attr & pc::kAttrDirectory) != 0;
    // A search with the directory bit also returns plain files, so the kinds are compared to keep
    // files from being listed twice. "." is dropped, while ".." stays as the way up.
    if (isDir == wantDirs && !(pickerSearch.name == ".")) {
      EntryName& entry = entryTable[entryCount++];
      entry = pickerSearch.name;
      if (isDir) entry.push_back('\\');
    }
    code = pc::FindNext(pickerSearch);
  }
  // A full table ends the loop with kDosOk, so further entries are left out without an error. A
  // missing path or no match also counts as success, with nothing added.
  if (code == pc::kDosOk || code == pc::kDosPathNotFound || code == pc::kDosNoMoreFiles) return 0;
  return code;
}

// Sorts with shrinking gaps, repeating each gap until a pass exchanges nothing; for 10 entries the
// gaps are 5, 2 and 1. The last gap compares neighbours, which leaves the table in order.
void SortEntries(std::uint16_t count) {
  int gap = count;
  while (gap > 1) {
    gap /= 2;
    bool exchanged;
    do {
      exchanged = false;
      for (int i = 0; i + gap < count; ++i) {
        if (Less(entryTable[i + gap], entryTable[i])) {
          std::swap(entryTable[i], entryTable[i + gap]);
          exchanged = true;
        }
      }
    } while (exchanged);
  }
}

// Called back by the pick list with a 1-based index. Besides returning the text it sets
// PickMarkNext, so that directories are marked.
pc::String EntryText(std::uint16_t i) {
  pc::String text = " " + entryTable[i - 1];
  if (PickerMarkDirs) PickMarkNext = !text.empty() && text.back() == '\\';
  return text;
}

int PickFile(const pc::String& spec, pc::String& name) {
  pc::String s = pc::Capitals(spec);
  // The drive reads "/" as "\"; so must the splitting into directory and name below, or a
  // file chosen from "/HOME/ANN/*.LBL" would be joined to the wrong directory.
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '/') s[i] = '\\';
  }
  name.clear();
  pc::String mask = AddAllMask(s);
  // An empty specification skips this step and lists the current directory.
  if (!s.empty() && !pc::HasWildcards(s.view())) {
    int settled = SettlePlainSpec(s, mask, name);
    if (settled >= 0) return settled;
  }
  const PickerColourTable* colours = ColourTableForMode();
  if (colours == nullptr) return kPickBadVideoMode;
  if (!AllocateEntryTable()) return kPickNoMemory;
  // From the allocation on there is a single way out, so the table is freed for every outcome.
  int code = PickFromLists(mask, *colours, name);
  ReleaseEntryTable();
  return code;
}

int PromptAndPickFile(const pc::String& spec, pc::String& name) {
  // These settings stay in force after the call; ListRight uses PickColumns and PickerLeft, so
  // they are set before PickFile runs.
  PickColumns = 3;
  PickerLeft = 12;
  PickerTop = 4;
  PickerBottom = 24;
  static const char kMoveKeys[] =
      "\\!\x18\x19\\! \\!\x1B\x1A\\! \\!PgUp\\! \\!PgDn\\! \\!Home\\! \\!End\\!-select";
  static const char kExitKeys[] = "  \\!\x11\xC4\xD9\\!-accept  \\!Esc\\!-exit";
  screen::WriteMarkup(12, 0, pc::String(kMoveKeys));
  screen::WriteMarkup(0, 0, pc::String(kExitKeys));
  return PickFile(spec, name);
}

}  // namespace windows
