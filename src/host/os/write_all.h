// Writing a whole text to a descriptor, as far as it takes it.
#pragma once

#include <string_view>

namespace host {

// Writes all of bytes, again after a signal; false when the descriptor stops taking them
// (a terminal or pipe that is gone), with what was written left written.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace host
