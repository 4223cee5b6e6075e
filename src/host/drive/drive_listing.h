// The directories of the DOS drive as read from the host: each directory is read once and
// kept while it stays as it was, and its DOS names (aliases) are worked out only when a
// search or a name needs them.
#pragma once

#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <sys/types.h>
#include <vector>

#include "host/drive/drive_names.h"

namespace host {

// The DOS error code of a failed host call on a path.
int DosCodeForErrno(int error);

// A host directory and a name in it as one path.
std::string JoinPath(const std::string& dir, std::string_view name);

struct HostEntry {
  std::string_view host;            // in the listing's own store of names
  DosName dos;                      // empty until worked out
  unsigned char type = 0;           // DT_* as the directory reports it
};

// What tells one state of a directory from another: any entry added, removed or renamed
// changes its times, and a directory put in its place has another inode.
struct DirectoryStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
  bool operator==(const DirectoryStamp& other) const;
};

// One reading of a directory. A search holds on to the listing it goes through, so that a
// newer reading of the directory meanwhile leaves the search as it was.
// The entries are read only when a search or a name needs more than one look at a name.
class Listing : public std::enable_shared_from_this<Listing> {
 public:
  int error = 0;  // a DOS error code; 0 while the directory is there and could be read

  // Every entry (but "." and ".."), sorted bytewise by host name, with its DOS name. The
  // entries stay where they are from then on.
  const std::vector<HostEntry>& Entries();

  // The entry a component names: by its DOS name (8.3 name or alias) when the component is
  // a short name, else by its host name; both without regard to case. Of several host
  // names that differ only by case, the bytewise first is taken. Null when none.
  const HostEntry* Find(std::string_view component);

  // The entry of this very host name, with its DOS name; null when there is none.
  const HostEntry* FindHost(std::string_view hostName);

  // Whether the directory's entries were read (a short name may be found without).
  bool EntriesRead() const { return filled_; }

 private:
  friend class ListingCache;
  void Fill();
  void AssignNames();
  bool GaveNames() const;
  DosName GivenName(std::string_view host) const;
  HostEntry* ShortOwner(const DosName& upperShortName);
  bool SpellingsPay(const DosName& capitals) const;
  const HostEntry* FirstSpelling(const DosName& capitals, std::uint32_t last, bool& settled);

  // What the looks at a short name's spellings found: spellings before `next` are not there,
  // unless `first` is, at `firstAt`.
  struct Spelled {
    DosName capitals;
    DosName spelling;  // the host name of `first`
    std::uint32_t next = 0;
    std::uint32_t firstAt = 0;
    std::optional<HostEntry> first;
  };

  // The last reading of the same directory that gave out DOS names, until this one does:
  // its names stay with their host names.
  std::shared_ptr<Listing> before_;
  std::string dir_;
  std::string names_;  // every host name, after its type and before a 0 byte
  std::vector<HostEntry> entries_;  // sorted once named_
  std::vector<std::unique_ptr<Spelled>> spelled_;  // looked at without reading the entries
  std::vector<std::pair<DosName, std::uint32_t>> owners_;  // short names found before naming
  bool filled_ = false;
  bool named_ = false;
  DosNameIndex byDosName_;
  DirectoryStamp stamp_;
  timespec readAt_{};
};

// Listings by host directory. A listing is handed out again only while the directory's
// stamp is unchanged and the directory was last changed clearly before it was read: a
// change within the same tick of the file system's clock would leave the stamp as it was.
// A newer reading of the same directory keeps the DOS names the older one gave, as a DOS
// directory keeps its short names while files come and go beside them.
class ListingCache {
 public:
  Listing& Get(const std::string& hostDir);

 private:
  static std::shared_ptr<Listing> NamedBefore(const std::shared_ptr<Listing>& old,
                                              const DirectoryStamp& now);
  static constexpr std::size_t kMaxDirectories = 64;
  std::map<std::string, std::shared_ptr<Listing>> listings_;
};

}  // namespace host
