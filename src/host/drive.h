// Drive C: of the DOS model over a directory of the Linux file system.
#pragma once

#include <memory>
#include <string>

#include "pc/dos.h"

namespace host {

// hostRoot stands for C:\ ("/" in production); hostCwd is the current directory (an absolute
// host path inside hostRoot).
std::unique_ptr<pc::DosDrive> MakeLinuxDrive(std::string hostRoot, std::string hostCwd);

}  // namespace host
