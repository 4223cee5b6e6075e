/*
 * Turns host file names into DOS names, and matches and expands DOS path text, working on strings
 * and tables alone. AssignDosNames drives the naming: OwnDosName tells whether a name can stand as
 * it is, SplitForAlias and AliasCandidate build an alias for the others, and one DosNameIndex,
 * shared by all the passes, refuses a name already given, so the order of the passes decides who
 * gets it. For searches, MakePattern and NameKey lay both sides out in the same 11 positions,
 * which PatternMatches then compares one by one. ExpandDosPath makes a path absolute, the form
 * SplitDosPath expects.
 */
#include "host/drive/drive_names.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "pc/ascii.h"
#include "pc/codepage.h"
#include "pc/cp437.h"

namespace host {

namespace {

// Aliases are built from ASCII only: a byte from 80h on is a piece of a UTF-8 sequence here, not a
// character.
bool IsAsciiNameChar(std::uint8_t c) { return c < 0x80 && IsDosNameChar(c); }


// The valid characters of `text`, in capitals, at most `limit` of them.
std::string ValidCharacters(std::string_view text, std::size_t limit) {
  std::string out;
  for (char c : text) {
    // Tested before a character is added, so a limit of npos means no limit.
    if (out.size() == limit) break;
    if (IsAsciiNameChar(static_cast<std::uint8_t>(c))) out.push_back(pc::UpperAscii(c));
  }
  return out;
}

struct AliasParts {
  std::string base;  // every valid character of the name before its last extension
  std::string ext;   // the first three valid characters of the last extension
};

// The base and extension of a long name as its alias takes them: valid characters only,
// split at the last dot, the extension cut to three, "_" for a base left empty.
AliasParts SplitForAlias(std::string_view name) {
  // ".bashrc" gives the base BASHRC and no extension; a name of dots alone leaves nothing and ends
  // up with the base "_".
  std::size_t start = name.find_first_not_of('.');  // a dotfile's leading dots are no separator
  if (start == std::string_view::npos) start = name.size();
  std::string_view rest = name.substr(start);
  // Earlier dots fall out as invalid characters: "archive.tar.gz" gives ARCHIVETAR and GZ.
  std::size_t dot = rest.rfind('.');
  AliasParts parts;
  if (dot == std::string_view::npos) {
    parts.base = ValidCharacters(rest, std::string::npos);
  } else {
    parts.base = ValidCharacters(rest.substr(0, dot), std::string::npos);
    parts.ext = ValidCharacters(rest.substr(dot + 1), 3);
  }
  if (parts.base.empty()) parts.base.push_back('_');
  return parts;
}

std::string AliasCandidate(const AliasParts& parts, unsigned number) {
  std::string digits = std::to_string(number);
  // The base gives way as the number grows, so that base, "~" and digits fit in eight: six
  // characters stay before ~1, five before ~10.
  std::size_t keep = 8 - 1 - digits.size();
  std::string alias = parts.base.substr(0, keep) + "~" + digits;
  if (!parts.ext.empty()) alias += "." + parts.ext;
  return alias;
}

// Fills one field of a key from a name part; "*" fills the rest of the field with "?".
void FillField(std::string_view part, char* field, std::size_t width) {
  // Characters beyond the width are dropped, and positions not reached keep the blanks the caller
  // put there. Whatever follows a "*" is ignored: "A*B" gives A and seven "?".
  for (std::size_t i = 0; i < part.size() && i < width; ++i) {
    if (part[i] == '*') {
      std::memset(field + i, '?', width - i);
      return;
    }
    field[i] = pc::Capital(part[i]);
  }
}

}  // namespace

bool IsDosNameChar(std::uint8_t c) {
  if (c >= 0x80) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the string's closing 0 byte, hence the test for 0. The dot is not in the
  // set, so callers must deal with separators themselves.
  return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

bool IsEightDotThree(std::string_view text) {
  std::size_t dot = text.find('.');
  std::string_view base = text.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  if (base.empty() || base.size() > 8) return false;
  // "NAME." is refused for its empty extension. A second dot lands in the extension and fails
  // there as no name character.
  if (dot != std::string_view::npos && (ext.empty() || ext.size() > 3)) return false;
  auto nameChar = [](char c) { return IsDosNameChar(static_cast<std::uint8_t>(c)); };
  return std::all_of(base.begin(), base.end(), nameChar) && std::all_of(ext.begin(), ext.end(), nameChar);
}

DosName OwnDosName(std::string_view hostName) {
  if (IsShortName(hostName)) return DosName(pc::Capitals(hostName));
  if (!pc::IsUtf8Text(hostName)) return {};
  std::string bytes;
  // DecodeUtf8 moves `at` on. Twelve bytes are the longest 8.3 name, so a thirteenth settles the
  // matter and the rest need not be decoded.
  for (std::size_t at = 0; at < hostName.size() && bytes.size() <= 12;) {
    char32_t cp = 0;
    std::uint8_t byte = 0;
    if (!pc::DecodeUtf8(hostName, at, cp)) return {};
    if (cp < 0x80) {
      byte = static_cast<std::uint8_t>(cp);
    } else if (!pc::UpperHalfByte(cp, byte)) {
      return {};
    }
    bytes.push_back(static_cast<char>(byte));
  }
  // The length counts in code page bytes, not UTF-8 bytes: größe123.txt has a base of ten UTF-8
  // bytes but only eight characters, so it fits when the code page has them all.
  return IsEightDotThree(bytes) ? DosName(pc::Capitals(bytes)) : DosName();
}

bool IsShortName(std::string_view name) {
  return IsEightDotThree(name) &&
         std::all_of(name.begin(), name.end(), [](char c) { return static_cast<std::uint8_t>(c) < 0x80; });
}

DosNameIndex::DosNameIndex(std::size_t expected) {
  // The size stays a power of two because SlotOf masks the hash with it: 100 expected names need
  // at least 150 slots and get 256. The table does not grow later, and a free slot must remain for
  // a probe to end.
  std::size_t size = 16;
  while (size < expected + expected / 2) size *= 2;  // at most two thirds full
  slots_.resize(size);
}

// Gives the slot that holds the name, or else the free slot where it belongs. Probing steps to the
// next slot and wraps around; since nothing is ever removed, no gap can cut off a name placed
// further along.
std::size_t DosNameIndex::SlotOf(const DosName& name) const {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (std::uint8_t c : name) hash = (hash ^ c) * 16777619u;
  std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash & mask;
  while (slots_[slot].position != kNone && !(slots_[slot].name == name)) slot = (slot + 1) & mask;
  return slot;
}

bool DosNameIndex::Insert(const DosName& name, std::uint32_t position) {
  Slot& slot = slots_[SlotOf(name)];
  if (slot.position != kNone) return false;
  slot.name = name;
  slot.position = position;
  return true;
}

// A free slot holds kNone, so a missing name needs no test of its own.
std::uint32_t DosNameIndex::Find(const DosName& name) const { return slots_[SlotOf(name)].position; }

// Each pass names only what the earlier ones left: own names kept from before, other own names,
// kept aliases, then new aliases. `kept` is read by the same positions as the host names, so it
// must have the same length and order.
DosNames AssignDosNames(const std::vector<std::string_view>& sortedHostNames,
                        const std::vector<DosName>* kept) {
  std::size_t count = sortedHostNames.size();
  DosNames out{std::vector<DosName>(count), DosNameIndex(count)};
  std::vector<bool> named(count, false);
  // A refused name leaves the entry unnamed, for a later pass to try.
  auto give = [&](std::size_t i, const DosName& name) {
    named[i] = out.index.Insert(name, static_cast<std::uint32_t>(i));
    if (named[i]) out.names[i] = name;
  };
  std::vector<DosName> capitals(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string_view host = sortedHostNames[i];
    capitals[i] = OwnDosName(host);
    if (capitals[i].empty()) continue;
    // If "readme" had README and a file "README" is added, which sorts first, "readme" still keeps
    // its name here and the newcomer becomes README~1.
    if (kept != nullptr && (*kept)[i] == capitals[i]) give(i, capitals[i]);
  }
  // Real short names next, so that no alias can take one of them.
  for (std::size_t i = 0; i < count; ++i) {
    if (!named[i] && !capitals[i].empty()) give(i, capitals[i]);
  }
  // Comes after the real short names: if longfilename.txt had LONGFI~1.TXT and a host file of that
  // very name appears, the file takes it and the long name moves on to LONGFI~2.TXT.
  for (std::size_t i = 0; kept != nullptr && i < count; ++i) {
    const DosName& alias = (*kept)[i];
    if (!named[i] && alias.view().find('~') != std::string_view::npos) give(i, alias);
  }
  // Every number up to the last one given for the same base and extension is taken already
  // (the table only grows), so the search for a free number goes on from there: the same
  // aliases as counting from 1, without going over the taken ones again and again.
  std::unordered_map<std::string, unsigned> lastNumber;
  for (std::size_t i = 0; i < count; ++i) {
    if (named[i]) continue;
    AliasParts parts = SplitForAlias(sortedHostNames[i]);
    // An alias uses at most six characters of the base, so names that share those and the
    // extension try the same candidates and can share a counter. Different groups can still meet
    // once the base is cut shorter, as DOCUME and DOCUMX do at DOCUM~10; Insert then refuses and
    // the count goes on.
    unsigned& last = lastNumber[parts.base.substr(0, 6) + "." + parts.ext];
    for (unsigned number = last + 1;; ++number) {
      DosName alias(AliasCandidate(parts, number));
      if (out.index.Insert(alias, static_cast<std::uint32_t>(i))) {
        out.names[i] = alias;
        last = number;
        break;
      }
    }
  }
  return out;
}

DosKey NameKey(std::string_view dosName) {
  DosKey key;
  key.fill(' ');
  // Taken as ordinary names, these would split at the dot and leave a blank key.
  if (dosName == "." || dosName == "..") {
    std::memcpy(key.data(), dosName.data(), dosName.size());
    return key;
  }
  std::size_t dot = dosName.find('.');
  std::string_view base = dosName.substr(0, dot);
  for (std::size_t i = 0; i < base.size() && i < 8; ++i) key[i] = pc::Capital(base[i]);
  if (dot != std::string_view::npos) {
    std::string_view ext = dosName.substr(dot + 1);
    for (std::size_t i = 0; i < ext.size() && i < 3; ++i) key[8 + i] = pc::Capital(ext[i]);
  }
  return key;
}

bool MakePattern(std::string_view component, DosKey& pattern) {
  pattern.fill(' ');
  if (component.empty()) return false;
  if (component == "." || component == "..") {
    pattern = NameKey(component);
    return true;
  }
  std::size_t dot = component.find('.');
  if (dot != std::string_view::npos && component.find('.', dot + 1) != std::string_view::npos) {
    return false;
  }
  // The whole component is checked before the fields are filled, since FillField would silently
  // drop a bad character after a "*" or beyond the width.
  for (char c : component) {
    auto u = static_cast<std::uint8_t>(c);
    if (c != '.' && c != '*' && c != '?' && !IsDosNameChar(u)) return false;
  }
  // "*.*" becomes eleven "?" and matches every name, while "*" alone leaves the extension blank
  // and matches only names without one.
  FillField(component.substr(0, dot), pattern.data(), 8);
  if (dot != std::string_view::npos) FillField(component.substr(dot + 1), pattern.data() + 8, 3);
  return true;
}

// Letters are compared as they are, so both keys must already be in capitals, as NameKey and
// MakePattern make them.
bool PatternMatches(const DosKey& pattern, const DosKey& name) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

pc::String ExpandDosPath(const pc::String& path, std::string_view currentDir) {
  std::string text = path.str();
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  char currentDrive = currentDir.empty() ? 'C' : currentDir[0];
  // A drive letter in the path is put in capitals before it is compared with this one, so
  // currentDir must begin with a capital.
  char drive = currentDrive;
  std::string_view rest = text;
  if (text.size() >= 2 && text[1] == ':') {
    drive = pc::UpperAscii(text[0]);
    rest = std::string_view(text).substr(2);
  }
  std::string full;
  if (rest.empty() || rest[0] != '\\') {
    // From C:\HOME\ANN, "..\BOB" becomes \HOME\ANN\..\BOB here and C:\HOME\BOB in the end; "D:X"
    // starts from the root and gives D:\X.
    full = drive == currentDrive && currentDir.size() > 2 ? std::string(currentDir.substr(2)) : "";
    full += "\\";
  }
  full += rest;
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (from <= full.size()) {
    std::size_t to = full.find('\\', from);
    if (to == std::string::npos) to = full.size();
    std::string_view part = std::string_view(full).substr(from, to - from);
    if (part == "..") {
      // At the root there is nothing to go up to, and ".." is dropped.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(pc::Capitals(part));
    }
    from = to + 1;
  }
  pc::String out;
  out += drive;
  // The root's backslash is written even when no components follow, so the root comes out as
  // "C:\".
  out += ":\\";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '\\';
    out += std::string_view(parts[i]);
  }
  // A trailing separator stays: "DIR\" still names the inside of DIR.
  if (!parts.empty() && !rest.empty() && rest.back() == '\\') out += '\\';
  return out;
}

std::vector<std::string> SplitDosPath(std::string_view expanded) {
  std::vector<std::string> parts;
  std::size_t from = expanded.find('\\');
  if (from == std::string_view::npos) return parts;
  ++from;
  while (from < expanded.size()) {
    std::size_t to = expanded.find('\\', from);
    if (to == std::string_view::npos) to = expanded.size();
    // Empty pieces are skipped, so a trailing or doubled backslash adds no component.
    if (to > from) parts.emplace_back(expanded.substr(from, to - from));
    from = to + 1;
  }
  return parts;
}

}  // namespace host
