/*
 * Remembers the last path component of the file noted most recently; a path without a slash is
 * kept whole.
 */
#include "host/os/job_title.h"

namespace host {

namespace {
std::string lastRead;
}  // namespace

void NoteFileRead(std::string_view hostPath) {
  std::size_t slash = hostPath.rfind('/');
  lastRead = std::string(slash == std::string_view::npos ? hostPath : hostPath.substr(slash + 1));
}

std::string JobTitle() { return lastRead.empty() ? "stikr" : lastRead; }

}  // namespace host
