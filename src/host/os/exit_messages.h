// Messages for standard error that must wait until the terminal is given back (the reason a
// spooler gave for refusing a job, say), so that the screen does not swallow them.
#pragma once

#include <string>

namespace host {

// Kept until WriteExitMessages; each becomes one line "stikr: TEXT".
void AddExitMessage(std::string text);
// Writes the messages kept so far to stderr, once each.
void WriteExitMessages();

}  // namespace host
