#include "cli/output_guard.h"

#include <fcntl.h>
#include <unistd.h>

#include "cli/options.h"
#include "host/os/open_files.h"

namespace cli {

bool OutputIsBeingRead(const std::string& output) {
  if (output == kStandardStream) return host::IsOpenForReading(STDOUT_FILENO);
  // Opened for nothing but a look at what it is: a FIFO or a device is not disturbed.
  int fd = open(output.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) return false;
  bool read = host::IsOpenForReading(fd);
  close(fd);
  return read;
}

}  // namespace cli
