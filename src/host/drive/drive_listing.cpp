#include "host/drive/drive_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "host/drive/drive_names.h"
#include "host/os/clock.h"
#include "pc/ascii.h"
#include "pc/cp437.h"
#include "pc/dos.h"

namespace host {

namespace {

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

DirectoryStamp StampOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// A file system that keeps whole seconds (or two, as FAT) stamps no fraction; the others
// keep the kernel's coarse clock, which moves in ticks of a few milliseconds.
long long TickNanoseconds(const DirectoryStamp& stamp) {
  bool wholeSeconds = stamp.modified.tv_nsec == 0 && stamp.changed.tv_nsec == 0;
  return wholeSeconds ? 2'000'000'000LL : 100'000'000LL;
}

long long Nanoseconds(const timespec& t) {
  return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

// True when a change after the listing was read must give the directory other times: its
// last change lies more than a tick before the reading.
bool Settled(const DirectoryStamp& stamp, const timespec& readAt) {
  long long limit = Nanoseconds(readAt) - TickNanoseconds(stamp);
  return Nanoseconds(stamp.modified) < limit && Nanoseconds(stamp.changed) < limit;
}

// A long component names a host entry by the entry's name in the code page, as the program
// writes names (typed, or an argument made DOS text), or by its very bytes.
bool LongNameIs(std::string_view hostName, const std::string& upperComponent) {
  return pc::Capitals(hostName) == upperComponent ||
         pc::Capitals(pc::CodePageFromHostText(hostName)) == upperComponent;
}

DosName UpperShort(std::string_view name) {
  DosName upper;
  for (char c : name) upper.push_back(static_cast<std::uint8_t>(pc::UpperAscii(c)));
  return upper;
}

// The spellings of a short name are numbered with one bit per letter, the first letter's bit
// the highest, set for a small letter: as capitals sort before small letters, the numbers
// count up in bytewise order. A short name has at most 11 letters.
std::uint32_t SpellingCount(std::string_view capitals) {
  auto letters = std::count_if(capitals.begin(), capitals.end(),
                               [](char c) { return c >= 'A' && c <= 'Z'; });
  return std::uint32_t{1} << letters;
}

// The spelling `number` of a name in capitals: its bits, highest first, make the letters small.
DosName Spelling(std::string_view capitals, std::uint32_t number) {
  std::uint32_t bit = SpellingCount(capitals) >> 1;
  DosName spelling;
  for (char c : capitals) {
    bool letter = c >= 'A' && c <= 'Z';
    bool small = letter && (number & bit) != 0;
    if (letter) bit >>= 1;
    spelling.push_back(static_cast<std::uint8_t>(small ? pc::LowerAscii(c) : c));
  }
  return spelling;
}

std::uint32_t SpellingNumber(std::string_view hostName) {
  std::uint32_t number = 0;
  for (char c : hostName) {
    bool upper = c >= 'A' && c <= 'Z';
    bool lower = c >= 'a' && c <= 'z';
    if (upper || lower) number = number << 1 | (lower ? 1u : 0u);
  }
  return number;
}

// The first eight bytes of a name as one number that orders as the bytes do.
std::uint64_t Prefix(std::string_view name) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    key = key << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
  }
  return key;
}

// Bytewise by host name. Most names of a large directory differ within their first eight
// bytes, so those are compared as one number before the names themselves.
void SortByHostName(std::vector<HostEntry>& entries) {
  struct Key {
    std::uint64_t prefix;
    std::uint32_t at;
  };
  std::vector<Key> keys(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    keys[i] = {Prefix(entries[i].host), static_cast<std::uint32_t>(i)};
  }
  std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return entries[a.at].host < entries[b.at].host;
  });
  std::vector<HostEntry> sorted;
  sorted.reserve(entries.size());
  for (const Key& key : keys) sorted.push_back(entries[key.at]);
  entries = std::move(sorted);
}

}  // namespace

int DosCodeForErrno(int error) {
  switch (error) {
    case ENOENT: return pc::kDosFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return pc::kDosPathNotFound;
    case EMFILE:
    case ENFILE: return pc::kDosTooManyFiles;
    default: return pc::kDosAccessDenied;
  }
}

std::string JoinPath(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (dir != "/") path += '/';
  path += name;
  return path;
}

bool DirectoryStamp::operator==(const DirectoryStamp& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         SameTime(modified, other.modified) && SameTime(changed, other.changed);
}

// The names go into one store, each after its type byte and before a 0 byte; the entries
// point into it once it is whole.
void Listing::Fill() {
  if (filled_ || error != pc::kDosOk) return;
  filled_ = true;
  DIR* dir = opendir(dir_.c_str());
  if (dir == nullptr) {
    error = errno == ENOENT ? pc::kDosPathNotFound : DosCodeForErrno(errno);
    return;
  }
  std::size_t count = 0;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    names_.push_back(static_cast<char>(entry->d_type));
    names_.append(name);
    names_.push_back('\0');
    ++count;
  }
  closedir(dir);
  entries_.reserve(count);
  for (std::size_t at = 0; at < names_.size();) {
    auto type = static_cast<unsigned char>(names_[at]);
    std::string_view name(names_.data() + at + 1);
    entries_.push_back({name, {}, type});
    at += name.size() + 2;
  }
}

// A short name is owned by the bytewise first of its spellings in the directory. Where a
// look at each spelling costs less than a reading of the whole directory, the spellings are
// looked at one by one, in bytewise order, up to spelling `last`: the first one there owns
// the name. `settled` is false when a look could not tell (the directory is not searchable).
const HostEntry* Listing::FirstSpelling(const DosName& capitals, std::uint32_t last,
                                        bool& settled) {
  settled = true;
  auto known = std::find_if(spelled_.begin(), spelled_.end(),
                            [&](const auto& s) { return s->capitals == capitals; });
  if (known == spelled_.end()) {
    spelled_.push_back(std::make_unique<Spelled>());
    spelled_.back()->capitals = capitals;
    known = spelled_.end() - 1;
  }
  Spelled& s = **known;
  for (; !s.first && s.next <= last; ++s.next) {
    DosName spelling = Spelling(capitals.view(), s.next);
    struct stat st {};
    if (lstat(JoinPath(dir_, spelling.view()).c_str(), &st) == 0) {
      s.spelling = spelling;
      s.firstAt = s.next;
      auto type = static_cast<unsigned char>(IFTODT(st.st_mode));
      s.first = HostEntry{s.spelling.view(), capitals, type};
    } else if (errno != ENOENT) {
      settled = false;
      return nullptr;
    }
  }
  return s.first && s.firstAt <= last ? &*s.first : nullptr;
}

// A look at one spelling costs about what reading four entries does, and a directory takes
// some 32 bytes per entry: spellings are looked at only in a directory large enough.
bool Listing::SpellingsPay(const DosName& capitals) const {
  constexpr off_t kBytesPerSpelling = 4 * 32;
  return static_cast<off_t>(SpellingCount(capitals.view())) * kBytesPerSpelling <= stamp_.size;
}

const std::vector<HostEntry>& Listing::Entries() {
  Fill();
  AssignNames();
  return entries_;
}

void Listing::AssignNames() {
  Fill();
  if (named_) return;
  named_ = true;
  SortByHostName(entries_);
  std::vector<std::string_view> names;
  names.reserve(entries_.size());
  for (const HostEntry& entry : entries_) names.push_back(entry.host);
  std::vector<DosName> kept;
  if (before_) {
    kept.reserve(entries_.size());
    for (const HostEntry& entry : entries_) kept.push_back(before_->GivenName(entry.host));
  }
  DosNames dos = AssignDosNames(names, before_ ? &kept : nullptr);
  for (std::size_t i = 0; i < entries_.size(); ++i) entries_[i].dos = dos.names[i];
  byDosName_ = std::move(dos.index);
  before_.reset();
}

bool Listing::GaveNames() const {
  return named_ || !owners_.empty() ||
         std::any_of(spelled_.begin(), spelled_.end(), [](const auto& s) { return s->first; });
}

// The DOS name this reading (or the one it keeps the names of) gave a host name; empty when
// it gave none.
DosName Listing::GivenName(std::string_view host) const {
  if (named_) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), host,
                               [](const HostEntry& e, std::string_view h) { return e.host < h; });
    return it != entries_.end() && it->host == host ? it->dos : DosName();
  }
  for (const auto& s : spelled_) {
    if (s->first && s->spelling == host) return s->capitals;
  }
  for (const auto& [name, at] : owners_) {
    if (entries_[at].host == host) return name;
  }
  return before_ ? before_->GivenName(host) : DosName();
}

// The host entry that holds a short name as its DOS name: of the host names that are that
// name but for case, the bytewise first. Real short names come before every alias, so no
// alias work is needed to find it.
HostEntry* Listing::ShortOwner(const DosName& upperShortName) {
  Fill();
  for (auto [name, at] : owners_) {
    if (name == upperShortName) return &entries_[at];
  }
  HostEntry* owner = nullptr;
  for (HostEntry& entry : entries_) {
    if (pc::SameAsciiLetters(entry.host, upperShortName.view()) &&
        (owner == nullptr || entry.host < owner->host)) {
      owner = &entry;
    }
  }
  if (owner == nullptr) return nullptr;
  owner->dos = upperShortName;
  owners_.emplace_back(upperShortName, static_cast<std::uint32_t>(owner - entries_.data()));
  return owner;
}

const HostEntry* Listing::Find(std::string_view component) {
  if (before_) AssignNames();  // the names given before decide, so every entry counts
  std::string upper = pc::Capitals(component);
  std::string_view shortForm = upper;
  if (!shortForm.empty() && shortForm.back() == '.' &&
      shortForm.find('.') == shortForm.size() - 1) {
    shortForm.remove_suffix(1);  // "NAME." is NAME
  }
  if (IsShortName(shortForm)) {
    DosName key(shortForm);
    if (!filled_) {
      std::uint32_t every = SpellingCount(key.view()) - 1;
      std::uint32_t last = SpellingsPay(key) ? every : 0;  // else only the capitals
      bool settled = false;
      if (const HostEntry* entry = FirstSpelling(key, last, settled)) return entry;
      // No spelling is there: only an alias, which has a tilde, could still be the name.
      if (settled && last == every && key.view().find('~') == std::string_view::npos) {
        return nullptr;
      }
    }
    if (!named_) {
      if (HostEntry* owner = ShortOwner(key)) return owner;
    }
    AssignNames();  // it may be an alias
    std::uint32_t at = byDosName_.Find(key);
    if (at != DosNameIndex::kNone) return &entries_[at];
    // Or a long name in the code page's stand-ins (müller.lbl as MULLER.LBL in 866).
  }
  AssignNames();
  // A name of the code page's letters (MÜLLER.LBL) is a DOS name of its own, or an alias.
  if (IsEightDotThree(shortForm)) {
    std::uint32_t at = byDosName_.Find(DosName(shortForm));
    if (at != DosNameIndex::kNone) return &entries_[at];
  }
  for (const HostEntry& entry : entries_) {
    if (LongNameIs(entry.host, upper)) return &entry;
  }
  return nullptr;
}

const HostEntry* Listing::FindHost(std::string_view hostName) {
  if (before_) AssignNames();
  if (!named_ && IsShortName(hostName)) {
    DosName capitals = UpperShort(hostName);
    std::uint32_t own = SpellingNumber(hostName);
    if (!filled_ && (own == 0 || SpellingsPay(capitals))) {
      bool settled = false;
      const HostEntry* first = FirstSpelling(capitals, own, settled);
      if (first != nullptr && first->host == hostName) return first;
      if (first == nullptr && settled) return nullptr;  // it is not there
    }
    HostEntry* owner = ShortOwner(capitals);
    if (owner != nullptr && owner->host == hostName) return owner;
  }
  AssignNames();
  auto it = std::lower_bound(entries_.begin(), entries_.end(), hostName,
                             [](const HostEntry& e, std::string_view h) { return e.host < h; });
  return it != entries_.end() && it->host == hostName ? &*it : nullptr;
}

// The reading whose names a new reading of the same directory (same inode) keeps.
std::shared_ptr<Listing> ListingCache::NamedBefore(const std::shared_ptr<Listing>& old,
                                                   const DirectoryStamp& now) {
  if (!old || old->stamp_.device != now.device || old->stamp_.inode != now.inode) return {};
  return old->GaveNames() ? old : old->before_;
}

Listing& ListingCache::Get(const std::string& hostDir) {
  if (listings_.size() > kMaxDirectories && listings_.count(hostDir) == 0) {
    listings_.clear();  // a walk through many directories; start afresh
  }
  timespec now = WallClockNow();
  struct stat st {};
  int statError = stat(hostDir.c_str(), &st) == 0 ? 0 : errno;
  std::shared_ptr<Listing>& slot = listings_[hostDir];
  if (slot && slot->error == pc::kDosOk && statError == 0 && StampOf(st) == slot->stamp_ &&
      Settled(slot->stamp_, slot->readAt_)) {
    return *slot;
  }
  // The entries are read when first needed; what is known of the directory dates from now.
  auto fresh = std::make_shared<Listing>();
  fresh->dir_ = hostDir;
  fresh->readAt_ = now;
  if (statError != 0) {
    fresh->error = statError == ENOENT ? pc::kDosPathNotFound : DosCodeForErrno(statError);
  } else if (!S_ISDIR(st.st_mode)) {
    fresh->error = pc::kDosPathNotFound;
  } else {
    fresh->stamp_ = StampOf(st);
    fresh->before_ = NamedBefore(slot, fresh->stamp_);
  }
  slot = std::move(fresh);
  return *slot;
}

}  // namespace host
