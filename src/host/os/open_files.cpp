#include "host/os/open_files.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace host {

namespace {

struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId&) const = default;
};

// One entry per opening (the same file may be open more than once). A plain array: it is
// asked until the very end of the program, after the destructors of other statics ran.
std::array<FileId, 16> openForReading;
std::size_t openCount = 0;

bool IdOf(int fd, FileId& id) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

FileId* Find(const FileId& id) {
  FileId* end = openForReading.data() + openCount;
  FileId* found = std::find(openForReading.data(), end, id);
  return found == end ? nullptr : found;
}

}  // namespace

void NoteOpenForReading(int fd) {
  FileId id;
  if (IdOf(fd, id) && openCount < openForReading.size()) openForReading[openCount++] = id;
}

void ForgetOpenForReading(int fd) {
  FileId id;
  if (!IdOf(fd, id)) return;
  if (FileId* found = Find(id)) *found = openForReading[--openCount];
}

bool IsOpenForReading(int fd) {
  FileId id;
  return IdOf(fd, id) && Find(id) != nullptr;
}

}  // namespace host
