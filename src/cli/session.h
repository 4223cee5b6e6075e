// The two ways the PC starts. On the terminal: the terminal host, the program's arguments as
// DOS has them, and the program itself. Without the screen: the headless host, video memory
// for the reports, and an exit procedure that gives what the screen holds (a run-time
// error) to standard error, so those ends read as on the screen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/mailinglist.h"
#include "host/headless.h"
#include "pc/shortstring.h"

namespace cli {

// The program on the terminal, with the files of the command line; with a drive, on the
// label already in hand from it. Returns only when there is no usable terminal (the exit
// code, after the message): the program ends through pc::Halt.
int RunOnTerminal(const std::vector<std::string>& files, const MailingListOptions& mailing,
                  std::unique_ptr<pc::DosDrive> drive);

host::HeadlessHost& StartHeadless();
// Ends the headless work for the screen that follows: its host is no longer asked.
void EndHeadless();

// Opens the label file named on the command line ("-": standard input) at its start,
// labelFileName set, and has the reports written on stderr as messages (cli/messages.h); a
// file that cannot be opened ends the program with the not-found report (exit code 2).
// The mailing list options are taken first.
void OpenNamedLabelFile(const std::string& argument, const MailingListOptions& mailing);

}  // namespace cli
