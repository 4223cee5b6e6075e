// The PC set up for work without the screen: the headless host, video memory for the
// reports, and an exit procedure that gives what the screen holds (a fatal report, a
// run-time error) to standard error, so those ends read as on the screen.
#pragma once

#include <string>

#include "cli/mailinglist.h"
#include "host/headless.h"
#include "pc/shortstring.h"

namespace cli {

host::HeadlessHost& StartHeadless();
// Ends the headless work for the screen that follows: its host is no longer asked.
void EndHeadless();

// Opens the label file named on the command line at its start, labelFileName set; a file
// that cannot be opened ends the program with the not-found report (exit code 2).
// The mailing list options are taken first.
void OpenNamedLabelFile(const std::string& argument, const MailingListOptions& mailing);

}  // namespace cli
