#include "host/drive/drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "host/drive/drive_listing.h"
#include "host/drive/drive_names.h"
#include "host/drive/read_blocks.h"
#include "host/os/clock.h"
#include "host/os/job_title.h"
#include "host/os/open_files.h"
#include "pc/ascii.h"
#include "pc/cp437.h"

namespace host {

namespace {

// The one search in progress: "." and ".." first where they belong (positions 0 and 1),
// then the listing's entries that match the pattern, or the one entry a plain name names.
// Each is looked at only when the search comes to it.
struct Search {
  std::shared_ptr<Listing> listing;  // kept for the search, whatever the drive reads meanwhile
  std::string dir;
  DosKey pattern{};
  bool wild = false;
  bool dot = false;
  bool dotdot = false;
  std::optional<HostEntry> single;
  std::uint8_t attr = 0;
  bool namesOnly = false;
};

struct Found {
  pc::ShortString<12> name;
  std::uint8_t attr = 0;
  std::uint32_t time = 0;
  std::uint32_t size = 0;
};

// Opens a regular file for reading, and nothing else: opening a device or a named pipe acts
// on it (a watchdog starts, a serial line comes up, a pipe's writer is let go). The name is
// looked up once, without opening what it names (O_PATH); the type is checked on that very
// inode, and only a regular file is then opened, through its descriptor. A name swapped for
// a pipe meanwhile can therefore never be opened.
int OpenRegularFile(const std::string& path, int& fd) {
  fd = -1;
  int located = open(path.c_str(), O_PATH | O_CLOEXEC);
  if (located < 0) return DosCodeForErrno(errno);
  struct stat st {};
  if (fstat(located, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(located);
    return pc::kDosAccessDenied;  // DOS answers so for a directory
  }
  std::string self = "/proc/self/fd/" + std::to_string(located);
  fd = open(self.c_str(), O_RDONLY | O_CLOEXEC);
  int error = errno;
  close(located);
  if (fd >= 0) return pc::kDosOk;
  // The descriptor's name is always there while it is open: a failure is a refusal.
  return error == EMFILE || error == ENFILE ? pc::kDosTooManyFiles : pc::kDosAccessDenied;
}

std::string Parent(const std::string& dir) {
  std::size_t slash = dir.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : dir.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The attributes, time and size of a host entry; false when it cannot be reached (for
// instance a dangling symbolic link), so that it is not shown at all.
bool Describe(const std::string& path, bool dotfile, Found& found) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    found.attr = pc::kAttrDirectory;
  } else if (S_ISREG(st.st_mode)) {
    found.attr = pc::kAttrArchive;
    found.size = static_cast<std::uint32_t>(
        std::min<off_t>(st.st_size, std::numeric_limits<std::uint32_t>::max()));
  } else {
    found.attr = pc::kAttrSystem;  // devices, pipes and sockets are no label files
  }
  // Read-only: no write permission bits at all (as chmod a-w marks a file), or not writable
  // by this user.
  bool locked = (st.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0;
  if (!S_ISDIR(st.st_mode) && locked) found.attr |= pc::kAttrReadOnly;
  if (dotfile) found.attr |= pc::kAttrHidden;
  found.time = PackDosDateTime(st.st_mtime);
  return true;
}

// What the directory's own entry type tells, for a search that reads only the names and the
// directory bit; false when only a look at the entry itself can tell (a symbolic link, or a
// file system that does not give the type).
bool DescribeByType(unsigned char type, bool dotfile, Found& found) {
  switch (type) {
    case DT_DIR: found.attr = pc::kAttrDirectory; break;
    case DT_REG: found.attr = pc::kAttrArchive; break;
    case DT_CHR:
    case DT_BLK:
    case DT_FIFO:
    case DT_SOCK: found.attr = pc::kAttrSystem; break;
    default: return false;
  }
  if (dotfile) found.attr |= pc::kAttrHidden;
  return true;
}

// DOS hands out hidden, system and directory entries only when the search asks for them.
bool AttributeAllows(std::uint8_t entryAttr, std::uint8_t searchAttr) {
  constexpr std::uint8_t kSelective = pc::kAttrHidden | pc::kAttrSystem | pc::kAttrDirectory;
  return (entryAttr & kSelective & ~searchAttr) == 0;
}

// The components of an absolute host path, "." and empty ones dropped, ".." resolved.
std::vector<std::string> HostComponents(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (from < path.size()) {
    std::size_t to = path.find('/', from);
    if (to == std::string_view::npos) to = path.size();
    std::string_view part = path.substr(from, to - from);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    from = to + 1;
  }
  return parts;
}

class LinuxDrive final : public pc::DosDrive {
 public:
  LinuxDrive(std::string hostRoot, std::string hostCwd) {
    rootParts_ = HostComponents(hostRoot);
    std::vector<std::string> cwd = HostComponents(hostCwd);
    if (cwd.size() >= rootParts_.size() &&
        std::equal(rootParts_.begin(), rootParts_.end(), cwd.begin())) {
      cwdParts_.assign(cwd.begin() + static_cast<std::ptrdiff_t>(rootParts_.size()), cwd.end());
    }
  }

  ~LinuxDrive() override {
    for (int fd : handles_) {
      if (fd < 0) continue;
      ForgetOpenForReading(fd);
      close(fd);
    }
  }

  int FindFirst(const pc::String& spec, std::uint8_t attr, pc::SearchRec& rec) override;

  int FindNext(pc::SearchRec& rec) override {
    if (rec.searchId != searchId_) return pc::kDosNoMoreFiles;
    Found found;
    if (!NextAllowed(rec.position, found)) return pc::kDosNoMoreFiles;
    rec.name = found.name;
    rec.attr = found.attr;
    rec.time = found.time;
    rec.size = found.size;
    return pc::kDosOk;
  }

  pc::String FullPath(const pc::String& path) override {
    return WithDosNames(ExpandDosPath(path, CurrentDos().view()));
  }

  int CurrentDirectory(std::uint8_t drive, pc::String& dir) override {
    if (drive != 0 && drive != 3) return pc::kDosInvalidDrive;
    dir = CurrentDos();
    return pc::kDosOk;
  }

  std::uint8_t CurrentDrive() override { return 2; }

  pc::String Environment(std::string_view name) override {
    if (pc::SameAsciiLetters(name, "PATH")) return DosPathList();
    const char* value = std::getenv(std::string(name).c_str());
    return value == nullptr ? pc::String() : pc::String(value);
  }

  int OpenRead(const pc::String& name, int& handle) override;

  int Read(int handle, std::uint8_t* buffer, std::size_t size, std::size_t& got) override {
    got = 0;
    int fd = FdOf(handle);
    if (fd < 0) return pc::kDosInvalidHandle;
    BlockReader& blocks = blocks_[static_cast<std::size_t>(handle - kFirstHandle)];
    return blocks.Read(fd, buffer, size, got) ? pc::kDosOk : pc::kDosReadFault;
  }

  int Seek(int handle, std::uint64_t offset) override {
    int fd = FdOf(handle);
    if (fd < 0) return pc::kDosInvalidHandle;
    if (lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) return pc::kDosSeekError;
    blocks_[static_cast<std::size_t>(handle - kFirstHandle)].Forget();
    return pc::kDosOk;
  }

  std::uint64_t Version(int handle) override {
    struct stat st {};
    int fd = FdOf(handle);
    if (fd < 0 || fstat(fd, &st) != 0) return 0;
    // Which file, its size and its modification time together: a rewrite of the same size
    // still moves the time, and a file put in its place is another inode.
    std::uint64_t figure = static_cast<std::uint64_t>(st.st_size) * 1000003u ^
                           static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000u ^
                           static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
    figure = figure * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(st.st_ino);
    figure = figure * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(st.st_dev);
    return figure | 1;
  }

  void Close(int handle) override {
    int fd = FdOf(handle);
    if (fd < 0) return;
    ForgetOpenForReading(fd);
    close(fd);
    handles_[static_cast<std::size_t>(handle - kFirstHandle)] = -1;
    blocks_[static_cast<std::size_t>(handle - kFirstHandle)] = BlockReader();
  }

 private:
  static constexpr int kFirstHandle = 5;  // 0 to 4 are DOS's standard handles

  std::string HostPathOf(const std::vector<std::string>& parts) const {
    std::string path;
    for (const std::string& part : rootParts_) path += "/" + part;
    for (const std::string& part : parts) path += "/" + part;
    return path.empty() ? "/" : path;
  }

  int FdOf(int handle) const {
    std::size_t slot = static_cast<std::size_t>(handle - kFirstHandle);
    if (handle < kFirstHandle || slot >= handles_.size()) return -1;
    return handles_[slot];
  }

  int AddHandle(int fd) {
    auto free = std::find(handles_.begin(), handles_.end(), -1);
    if (free == handles_.end()) {
      free = handles_.insert(handles_.end(), -1);
      blocks_.emplace_back();
    }
    *free = fd;
    return kFirstHandle + static_cast<int>(free - handles_.begin());
  }

  // Follows DOS components from the root; hostDir is the host directory reached.
  int ResolveDirectory(const std::vector<std::string>& dosParts, std::string& hostDir) const {
    hostDir = HostPathOf({});
    for (const std::string& part : dosParts) {
      Listing& listing = listings_.Get(hostDir);
      if (listing.error != pc::kDosOk) return listing.error;
      const HostEntry* entry = listing.Find(part);
      if (entry == nullptr) return listing.error != pc::kDosOk ? listing.error : pc::kDosPathNotFound;
      std::string next = JoinPath(hostDir, entry->host);
      // What the directory tells spares a stat; a symbolic link is followed to see.
      if (entry->type != DT_DIR && !IsDirectory(next)) return pc::kDosPathNotFound;
      hostDir = next;
    }
    return pc::kDosOk;
  }

  // The DOS form ("C:\HOME\ANN") of a host directory given by its parts below the root;
  // false when a part is not there (its name is then shown in capitals).
  bool DosFormOf(const std::vector<std::string>& parts, pc::String& dos) const {
    dos = "C:\\";
    std::string dir = HostPathOf({});
    bool complete = true;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const HostEntry* entry = listings_.Get(dir).FindHost(parts[i]);
      if (i > 0) dos += '\\';
      if (entry == nullptr) {
        complete = false;
        dos += std::string_view(pc::Capitals(pc::CodePageFromHostText(parts[i])));
      } else {
        dos += entry->dos.view();
      }
      dir = JoinPath(dir, parts[i]);
    }
    return complete;
  }

  // An expanded path with each component that names an entry spelled as its DOS name (the
  // alias of a long host name), so that a path is the one the picker shows and as short as
  // DOS can have it. From the first component that names nothing (or is a pattern) on, the
  // rest stays as written.
  pc::String WithDosNames(const pc::String& expanded) const {
    if (expanded[0] != 'C') return expanded;
    std::string dir = HostPathOf({});
    pc::String out = "C:\\";
    bool resolving = true;
    std::vector<std::string> parts = SplitDosPath(expanded.view());
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const HostEntry* entry = nullptr;
      if (resolving && !pc::HasWildcards(parts[i])) entry = listings_.Get(dir).Find(parts[i]);
      resolving = entry != nullptr;
      if (i > 0) out += '\\';
      out += resolving ? entry->dos.view() : std::string_view(parts[i]);
      if (resolving) dir = JoinPath(dir, entry->host);
    }
    if (!parts.empty() && expanded.back() == '\\') out += '\\';
    return out;
  }

  pc::String CurrentDos() const {
    pc::String dos;
    DosFormOf(cwdParts_, dos);
    return dos;
  }

  pc::String DosPathList() const;
  int Collect(const std::string& hostDir, bool isRoot, const std::string& last);

  std::vector<std::string> rootParts_;
  std::vector<std::string> cwdParts_;  // below the root
  bool NextAllowed(std::uint32_t& position, Found& found) const;
  template <typename PathOf>
  bool Allowed(unsigned char type, bool dotfile, PathOf pathOf, Found& found) const;

  Search search_;  // the one search in progress
  std::uint32_t searchId_ = 0;
  std::vector<int> handles_;
  std::vector<BlockReader> blocks_;  // beside handles_, the reading of each
  mutable ListingCache listings_;
};

// Starts a new search of the DOS path and pattern `spec` (any search before it ends) and
// gives its first entry.
int LinuxDrive::FindFirst(const pc::String& spec, std::uint8_t attr, pc::SearchRec& rec) {
  ++searchId_;  // whatever search was in progress ends here
  search_ = Search{};
  search_.attr = attr;
  search_.namesOnly = rec.namesOnly;
  std::string text = spec.str();
  std::replace(text.begin(), text.end(), '/', '\\');
  std::size_t cut = text.find_last_of("\\:");
  std::string dirPart = cut == std::string::npos ? "" : text.substr(0, cut + 1);
  std::string last = cut == std::string::npos ? text : text.substr(cut + 1);
  pc::String expanded = ExpandDosPath(pc::String(dirPart), CurrentDos().view());
  if (expanded[0] != 'C') return pc::kDosInvalidDrive;
  std::vector<std::string> dosParts = SplitDosPath(expanded.view());
  std::string hostDir;
  int code = ResolveDirectory(dosParts, hostDir);
  if (code != pc::kDosOk) return code;
  if (last.empty()) {
    return !dirPart.empty() && dirPart.back() == '\\' ? pc::kDosNoMoreFiles : pc::kDosFileNotFound;
  }
  code = Collect(hostDir, dosParts.empty(), last);
  if (code != pc::kDosOk) return code;
  rec.searchId = searchId_;
  rec.position = 0;
  return FindNext(rec);
}

// Sets up the search of `last` (a name or a pattern) in the host directory: the listing it
// reads, whether "." and ".." pass, and for a plain name the one entry it finds.
int LinuxDrive::Collect(const std::string& hostDir, bool isRoot, const std::string& last) {
  Listing& listing = listings_.Get(hostDir);
  if (listing.error != pc::kDosOk) return listing.error;
  DosKey pattern;
  bool wellFormed = MakePattern(last, pattern);
  bool wild = pc::HasWildcards(last);
  if (wild && !wellFormed) return pc::kDosFileNotFound;
  search_.listing = listing.shared_from_this();
  search_.dir = hostDir;
  search_.pattern = pattern;
  search_.wild = wild;
  if (!isRoot && wellFormed) {
    search_.dot = PatternMatches(pattern, NameKey("."));
    search_.dotdot = PatternMatches(pattern, NameKey(".."));
  }
  if (wild) {
    listing.Entries();  // read, sorted and named now, so that the positions hold
    if (listing.error != pc::kDosOk) return listing.error;
  } else if (last != "." && last != "..") {
    const HostEntry* entry = listing.Find(last);
    if (listing.error != pc::kDosOk) return listing.error;
    if (entry != nullptr) {
      search_.single = *entry;
    } else if (!wellFormed) {
      return pc::kDosFileNotFound;
    }
  }
  return pc::kDosOk;  // FindNext tells whether anything passes the attribute
}

// The next entry of the search that its attribute lets through, from `position` on.
bool LinuxDrive::NextAllowed(std::uint32_t& position, Found& found) const {
  const Search& s = search_;
  if (!s.listing) return false;
  for (;;) {
    std::uint32_t at = position++;
    const HostEntry* entry = nullptr;
    if (at == 0 || at == 1) {
      if (!(at == 0 ? s.dot : s.dotdot)) continue;
      auto path = [&] { return at == 0 ? s.dir : Parent(s.dir); };
      if (!Allowed(DT_DIR, false, path, found)) continue;
      found.name = at == 0 ? "." : "..";
      return true;
    }
    if (s.wild && at - 2 < s.listing->Entries().size()) {
      entry = &s.listing->Entries()[at - 2];
      if (!PatternMatches(s.pattern, NameKey(entry->dos.view()))) continue;
    } else if (!s.wild && at == 2 && s.single) {
      entry = &*s.single;
    } else {
      position = at;  // the end stays the end
      return false;
    }
    auto path = [&] { return JoinPath(s.dir, entry->host); };
    if (!Allowed(entry->type, entry->host[0] == '.', path, found)) continue;
    found.name = entry->dos;
    return true;
  }
}

// Whether the search's attribute lets an entry through, with what it is in `found`. What the
// directory already tells spares the look at entries the search would drop, and at every
// entry when the search wants no more than names.
template <typename PathOf>
bool LinuxDrive::Allowed(unsigned char type, bool dotfile, PathOf pathOf, Found& found) const {
  if (type == DT_DIR && (search_.attr & pc::kAttrDirectory) == 0) return false;
  if (dotfile && (search_.attr & pc::kAttrHidden) == 0) return false;
  found = Found{};
  bool known = search_.namesOnly && DescribeByType(type, dotfile, found);
  if (!known && !Describe(pathOf(), dotfile, found)) return false;
  return AttributeAllows(found.attr, search_.attr);
}

// Opens the file a DOS path names for reading, through the directories and aliases on its
// way.
int LinuxDrive::OpenRead(const pc::String& name, int& handle) {
  handle = -1;
  pc::String expanded = ExpandDosPath(name, CurrentDos().view());
  if (expanded[0] != 'C') return pc::kDosInvalidDrive;
  std::vector<std::string> parts = SplitDosPath(expanded.view());
  if (parts.empty() || expanded.back() == '\\') return pc::kDosFileNotFound;
  std::string last = parts.back();
  parts.pop_back();
  std::string hostDir;
  int code = ResolveDirectory(parts, hostDir);
  if (code != pc::kDosOk) return code;
  Listing& listing = listings_.Get(hostDir);
  if (listing.error != pc::kDosOk) return listing.error;
  const HostEntry* entry = listing.Find(last);
  if (entry == nullptr) return listing.error != pc::kDosOk ? listing.error : pc::kDosFileNotFound;
  int fd = -1;
  std::string path = JoinPath(hostDir, entry->host);
  code = OpenRegularFile(path, fd);
  if (code != pc::kDosOk) return code;
  NoteOpenForReading(fd);
  handle = AddHandle(fd);
  NoteFileRead(path);
  return pc::kDosOk;
}

// The host PATH in DOS form: each directory that exists below the root, as a C:\ path with
// aliases, ";" between them; a directory that would not fit whole into 255 characters is left
// out rather than cut.
pc::String LinuxDrive::DosPathList() const {
  const char* hostPath = std::getenv("PATH");
  pc::String list;
  if (hostPath == nullptr) return list;
  std::string_view rest = hostPath;
  while (!rest.empty()) {
    std::size_t colon = rest.find(':');
    std::string_view entry = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (entry.empty() || entry[0] != '/') continue;  // relative entries have no DOS form
    std::vector<std::string> parts = HostComponents(entry);
    if (parts.size() < rootParts_.size() ||
        !std::equal(rootParts_.begin(), rootParts_.end(), parts.begin())) {
      continue;
    }
    parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(rootParts_.size()));
    pc::String dos;
    if (!DosFormOf(parts, dos) || !IsDirectory(HostPathOf(parts))) continue;
    std::size_t needed = dos.size() + (list.empty() ? 0 : 1);
    if (list.size() + needed > pc::String::capacity) continue;
    if (!list.empty()) list += ';';
    list += dos;
  }
  return list;
}

}  // namespace

pc::String DosArgument(pc::DosDrive& drive, std::string_view hostArgument) {
  constexpr std::uint8_t kAnyEntry = pc::kAttrReadOnly | pc::kAttrHidden | pc::kAttrSystem |
                                     pc::kAttrDirectory | pc::kAttrArchive;
  std::string text = pc::CodePageFromHostText(hostArgument);
  std::replace(text.begin(), text.end(), '/', '\\');
  std::size_t at = text.size() >= 2 && text[1] == ':' ? 2 : 0;
  std::string out = text.substr(0, at);
  bool resolving = true;
  while (at < text.size()) {
    std::size_t end = std::min(text.find('\\', at), text.size());
    std::string part = text.substr(at, end - at);
    if (resolving && !part.empty() && part != "." && part != "..") {
      pc::SearchRec rec;
      std::string spec = out + part;
      resolving = !pc::HasWildcards(part) && spec.size() <= pc::String::capacity &&
                  drive.FindFirst(pc::String(spec), kAnyEntry, rec) == pc::kDosOk;
      if (resolving) part = rec.name.str();
    }
    out += part;
    if (end < text.size()) out += '\\';
    at = end + 1;
  }
  return pc::String(out);
}

bool HostWorkingDirectory(std::string& dir) {
  char buffer[PATH_MAX];
  // getcwd names a deleted directory as it was (with " (deleted)") or fails; either way it
  // is no directory to stand in.
  if (getcwd(buffer, sizeof buffer) == nullptr || buffer[0] != '/') return false;
  struct stat named {}, current {};
  if (stat(buffer, &named) != 0 || stat(".", &current) != 0) return false;
  if (named.st_dev != current.st_dev || named.st_ino != current.st_ino) return false;
  dir = buffer;
  return true;
}

std::unique_ptr<pc::DosDrive> MakeLinuxDrive(std::string hostRoot, std::string hostCwd) {
  return std::make_unique<LinuxDrive>(std::move(hostRoot), std::move(hostCwd));
}

std::unique_ptr<pc::DosDrive> MakeCurrentDrive() {
  std::string cwd;
  return MakeLinuxDrive("/", HostWorkingDirectory(cwd) ? cwd : "/");
}

}  // namespace host
