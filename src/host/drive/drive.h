// Drive C: of the DOS model over a directory of the Linux file system.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "pc/dos.h"

namespace host {

// hostRoot stands for C:\ ("/" in production); hostCwd is the current directory (an absolute
// host path inside hostRoot).
std::unique_ptr<pc::DosDrive> MakeLinuxDrive(std::string hostRoot, std::string hostCwd);
// The program's drive C: the host's root, with the process's current directory.
std::unique_ptr<pc::DosDrive> MakeCurrentDrive();

// A command-line argument of the host as the DOS program gets it: UTF-8 text in code page
// 437, "/" as "\\", and every component that names an entry spelled as its DOS name, so that
// a long host name (up to the host's 255 bytes) becomes its 8.3 alias. From a pattern or a
// component that names nothing on, the rest stays as written.
pc::String DosArgument(pc::DosDrive& drive, std::string_view hostArgument);

// The host's current directory; false when it is gone (deleted while a shell stood in it),
// for DOS has no drive without a current directory.
bool HostWorkingDirectory(std::string& dir);

// What the user is told when there is no current directory.
inline constexpr char kNoWorkingDirectory[] =
    "the current directory no longer exists; change to an existing directory";

}  // namespace host
