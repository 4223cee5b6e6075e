// The naming rules of the DOS drive over a Linux directory: which host names are 8.3 names,
// the short aliases of the others, the 11-character search patterns, and DOS path expansion.
// Pure functions over names, so every rule can be tested without a file system.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/shortstring.h"

namespace host {

// A character DOS accepts in a file name (lower case included; bytes from 80h on too).
bool IsDosNameChar(std::uint8_t c);

// True when a host name can be shown as it stands, in capitals: 1 to 8 characters, optionally
// a dot and 1 to 3 more, all of them plain ASCII name characters. Bytes from 80h on do not
// count: host names are UTF-8, not the PC character set.
bool IsShortName(std::string_view hostName);

// A name as DOS shows it: 8.3, in capitals.
using DosName = pc::ShortString<12>;

// Whether PC text is an 8.3 name: 1 to 8 name characters, optionally a dot and 1 to 3 more.
bool IsEightDotThree(std::string_view dosText);

// The DOS name of a host name that is one as it stands: a short name, or a UTF-8 name whose
// characters all have a byte in the code page (its letters and symbols are name characters,
// as on DOS) and which is 8.3 in those bytes, in the code page's capitals: müller.lbl is
// MÜLLER.LBL. Empty for every other name, which gets an alias.
DosName OwnDosName(std::string_view hostName);

// Where each DOS name of a directory stands: a table of fixed size, filled once, so that a
// directory of thousands of names costs no allocation per name.
class DosNameIndex {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  explicit DosNameIndex(std::size_t expected = 0);
  // False (and nothing changes) when the name is there already.
  bool Insert(const DosName& name, std::uint32_t position);
  std::uint32_t Find(const DosName& name) const;  // kNone when it is not there

 private:
  struct Slot {
    DosName name;
    std::uint32_t position = kNone;
  };
  std::size_t SlotOf(const DosName& name) const;
  std::vector<Slot> slots_;
};

struct DosNames {
  std::vector<DosName> names;  // one per host name, in the same order
  DosNameIndex index;          // each name's position
};

// Gives the host names of one directory, sorted bytewise, their DOS names: a short name in
// capitals (the first of several that differ only by case), or an alias NAME~N.EXT that
// collides with no other DOS name of the directory. Numbers follow the sorted order, so the
// same directory always gives the same aliases. `kept`, when given, holds for each name the
// DOS name an earlier reading gave it (or nothing), so that a name added beside it does not
// move it: a short name keeps its capitals from a spelling that sorts before it, and an
// alias is kept unless a real short name now is that alias.
DosNames AssignDosNames(const std::vector<std::string_view>& sortedHostNames,
                        const std::vector<DosName>* kept = nullptr);

// The 11-character form of a name or search pattern: 8 for the name and 3 for the
// extension, in capitals, padded with blanks.
using DosKey = std::array<char, 11>;

// The key of a DOS name as the search shows it ("." and ".." included).
DosKey NameKey(std::string_view dosName);

// Makes the search pattern of the last component of a specification: "*" fills the rest of
// its field with "?". False when the component is empty or malformed (characters DOS does not
// allow in a name, or more than one dot).
bool MakePattern(std::string_view component, DosKey& pattern);

// "?" matches any character or a padding blank; every other character must be equal.
bool PatternMatches(const DosKey& pattern, const DosKey& name);


// Full path expansion as DOS does it. currentDir is the current directory of the current
// drive in DOS form ("C:\HOME\ANN"); another drive's current directory is its root.
pc::String ExpandDosPath(const pc::String& path, std::string_view currentDir);

// The components of an expanded path ("C:\A\B\" gives A and B); the drive is left out.
std::vector<std::string> SplitDosPath(std::string_view expanded);

}  // namespace host
