#include "host/drive_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "host/drive_names.h"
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

bool EqualIgnoringCase(std::string_view host, std::string_view upper) {
  if (host.size() != upper.size()) return false;
  for (std::size_t i = 0; i < host.size(); ++i) {
    if (pc::UpperAscii(host[i]) != upper[i]) return false;
  }
  return true;
}

// A long component names a host entry by the entry's name in code page 437, as the program
// writes names (typed, or an argument made DOS text), or by its very bytes.
bool LongNameIs(const std::string& hostName, const std::string& upperComponent) {
  return UpperAscii(hostName) == upperComponent ||
         UpperAscii(pc::Cp437FromHostText(hostName)) == upperComponent;
}

int ReadDirectory(const std::string& hostDir, std::vector<HostEntry>& entries,
                  DirectoryStamp& stamp, timespec& readAt) {
  clock_gettime(CLOCK_REALTIME, &readAt);
  DIR* dir = opendir(hostDir.c_str());
  if (dir == nullptr) {
    switch (errno) {
      case ENOENT:
      case ENOTDIR:
      case ELOOP:
      case ENAMETOOLONG: return pc::kDosPathNotFound;
      case EMFILE:
      case ENFILE: return pc::kDosTooManyFiles;
      default: return pc::kDosAccessDenied;
    }
  }
  struct stat st {};
  if (fstat(dirfd(dir), &st) == 0) stamp = StampOf(st);
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") entries.push_back({std::string(name), {}, entry->d_type});
  }
  closedir(dir);
  return pc::kDosOk;
}

}  // namespace

bool DirectoryStamp::operator==(const DirectoryStamp& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         SameTime(modified, other.modified) && SameTime(changed, other.changed);
}

const std::vector<HostEntry>& Listing::Entries() {
  AssignNames();
  return entries_;
}

void Listing::AssignNames() {
  if (named_) return;
  named_ = true;
  std::sort(entries_.begin(), entries_.end(),
            [](const HostEntry& a, const HostEntry& b) { return a.host < b.host; });
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const HostEntry& entry : entries_) names.push_back(entry.host);
  std::vector<std::string> dosNames = AssignDosNames(names);
  byDosName_.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    entries_[i].dos = std::move(dosNames[i]);
    byDosName_.emplace(entries_[i].dos, i);
  }
}

// The host entry that holds a short name as its DOS name: of the host names that are that
// name but for case, the bytewise first. Real short names come before every alias, so no
// alias work is needed to find it.
HostEntry* Listing::ShortOwner(std::string_view upperShortName) {
  HostEntry* owner = nullptr;
  for (HostEntry& entry : entries_) {
    if (EqualIgnoringCase(entry.host, upperShortName) && (owner == nullptr || entry.host < owner->host)) {
      owner = &entry;
    }
  }
  if (owner != nullptr) owner->dos = std::string(upperShortName);
  return owner;
}

const HostEntry* Listing::Find(std::string_view component) {
  std::string upper = UpperAscii(component);
  std::string shortForm = upper;
  if (!shortForm.empty() && shortForm.back() == '.' &&
      shortForm.find('.') == shortForm.size() - 1) {
    shortForm.pop_back();  // "NAME." is NAME
  }
  if (IsShortName(shortForm)) {
    if (!named_) {
      if (HostEntry* owner = ShortOwner(shortForm)) return owner;
    }
    AssignNames();  // it may be an alias
    auto it = byDosName_.find(shortForm);
    return it == byDosName_.end() ? nullptr : &entries_[it->second];
  }
  AssignNames();
  for (const HostEntry& entry : entries_) {
    if (LongNameIs(entry.host, upper)) return &entry;
  }
  return nullptr;
}

const HostEntry* Listing::FindHost(const std::string& hostName) {
  if (!named_ && IsShortName(hostName)) {
    HostEntry* owner = ShortOwner(UpperAscii(hostName));
    if (owner != nullptr && owner->host == hostName) return owner;
  }
  AssignNames();
  auto it = std::lower_bound(entries_.begin(), entries_.end(), hostName,
                             [](const HostEntry& e, const std::string& h) { return e.host < h; });
  return it != entries_.end() && it->host == hostName ? &*it : nullptr;
}

Listing& ListingCache::Get(const std::string& hostDir) {
  std::unique_ptr<Listing>& slot = listings_[hostDir];
  if (slot && slot->error == pc::kDosOk) {
    struct stat st {};
    if (stat(hostDir.c_str(), &st) == 0 && StampOf(st) == slot->stamp_ &&
        Settled(slot->stamp_, slot->readAt_)) {
      return *slot;
    }
  }
  if (!slot && listings_.size() > kMaxDirectories) {
    listings_.clear();  // a walk through many directories; start afresh
    return Get(hostDir);
  }
  auto fresh = std::make_unique<Listing>();
  fresh->error = ReadDirectory(hostDir, fresh->entries_, fresh->stamp_, fresh->readAt_);
  slot = std::move(fresh);
  return *slot;
}

}  // namespace host
