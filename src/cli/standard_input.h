// Standard input ("-") as the file of a command: copied once, as it comes, into a file of
// its own, which the command then reads as it reads any file (--print twice: the check and
// the print see the same bytes). The copy is removed when the program ends.
#pragma once

#include <functional>
#include <string>

namespace cli {

// Asked while standard input waits for its next bytes (after each signal): true ends the
// copy, as a stop signal asks.
using StopAsked = std::function<bool()>;

// The host path of the copy of standard input. Else the exit code with a message: standard
// input unreadable or no room for the copy (kDiskReadError), a stop asked (kSignalBase + 0:
// the caller adds the signal).
int CopyStandardInput(std::string& path, std::string& error, const StopAsked& stopAsked = {});

// The host path a command reads for the file argument: the argument, or for "-" the copy of
// standard input. 0, or the exit code with a message as CopyStandardInput gives them.
int InputPath(const std::string& argument, std::string& path, std::string& error, const StopAsked& stopAsked = {});

}  // namespace cli
