/*
 * Lists the regular files now open for reading by device and inode, so another descriptor for the
 * same file is recognised whatever name it was opened under.
 */
#include "host/open_files.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace host {

namespace {

using FileId = std::pair<dev_t, ino_t>;

// One entry per opening: the same file may be open more than once.
std::vector<FileId> openForReading;

bool IdOf(int fd, FileId& id) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

}  // namespace

void NoteOpenForReading(int fd) {
  FileId id;
  if (IdOf(fd, id)) openForReading.push_back(id);
}

// Call this before closing fd, as fstat needs an open descriptor. One entry goes per call, so a
// file opened twice stays listed until the second.
void ForgetOpenForReading(int fd) {
  FileId id;
  if (!IdOf(fd, id)) return;
  auto found = std::find(openForReading.begin(), openForReading.end(), id);
  if (found != openForReading.end()) openForReading.erase(found);
}

bool IsOpenForReading(int fd) {
  FileId id;
  return IdOf(fd, id) && std::find(openForReading.begin(), openForReading.end(), id) != openForReading.end();
}

}  // namespace host
