// Standard input ("-") as the file of a command: copied once, as it comes, into a file of
// its own, which the command then reads as it reads any file (--print twice: the check and
// the print see the same bytes). The copy is removed when the program ends.
#pragma once

#include <string>

namespace cli {

// The host path of the copy of standard input; false with a message when it cannot be made
// (standard input unreadable, no room for the copy).
bool CopyStandardInput(std::string& path, std::string& error);

// The host path a command reads for the file argument: the argument, or for "-" the copy of
// standard input. False with a message as CopyStandardInput gives it.
bool InputPath(const std::string& argument, std::string& path, std::string& error);

}  // namespace cli
