// An output must never be the file being read: compared by device and inode with the files
// the drive holds open for reading (the open-file registry the screen's printing asks), so a
// label file given under another spelling, an alias, a symlink or a hard link is known too.
#pragma once

#include <string>

namespace cli {

// True when `output` (a path, or "-" for standard output) is a file held open for reading.
bool OutputIsBeingRead(const std::string& output);

}  // namespace cli
