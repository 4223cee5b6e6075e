// The directories of the DOS drive as read from the host: each directory is read once and
// kept while it stays as it was, and its DOS names (aliases) are worked out only when a
// search or a name needs them.
#pragma once

#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace host {

struct HostEntry {
  std::string host;
  std::string dos;                  // empty until worked out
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

class Listing {
 public:
  int error = 0;  // a DOS error code; 0 when the directory was read

  // Every entry (but "." and ".."), sorted bytewise by host name, with its DOS name.
  const std::vector<HostEntry>& Entries();

  // The entry a component names: by its DOS name (8.3 name or alias) when the component is
  // a short name, else by its host name; both without regard to case. Of several host
  // names that differ only by case, the bytewise first is taken. Null when none.
  const HostEntry* Find(std::string_view component);

  // The entry of this very host name, with its DOS name; null when there is none.
  const HostEntry* FindHost(const std::string& hostName);

 private:
  friend class ListingCache;
  void AssignNames();
  HostEntry* ShortOwner(std::string_view upperShortName);

  std::vector<HostEntry> entries_;  // sorted once named_
  bool named_ = false;
  std::unordered_map<std::string, std::size_t> byDosName_;
  DirectoryStamp stamp_;
  timespec readAt_{};
};

// Listings by host directory. A listing is handed out again only while the directory's
// stamp is unchanged and the directory was last changed clearly before it was read: a
// change within the same tick of the file system's clock would leave the stamp as it was.
class ListingCache {
 public:
  Listing& Get(const std::string& hostDir);

 private:
  static constexpr std::size_t kMaxDirectories = 64;
  std::map<std::string, std::unique_ptr<Listing>> listings_;
};

}  // namespace host
