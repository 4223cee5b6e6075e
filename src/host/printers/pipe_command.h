// The print command of a "|command" target: run through the shell with a pipe as its
// standard input, waited for at the end of each job, and the commands of earlier jobs that
// are still finishing theirs.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "host/printers/while_blocked.h"

namespace host {

class PipeCommand {
 public:
  PipeCommand() = default;
  PipeCommand(const PipeCommand&) = delete;
  PipeCommand& operator=(const PipeCommand&) = delete;

  // Starts `command` (through /bin/sh -c): its output goes to /dev/null, so a spooler's
  // messages cannot garble the screen; it has a session of its own and no controlling
  // terminal, so a password prompt fails instead of stopping it, keys typed at the terminal
  // do not signal it, and its process group can be ended. Returns the writing end of its
  // input (non-blocking, close-on-exec, holding 4 KB), or -1.
  int Start(const std::string& command);
  bool Running() const { return pid_ > 0; }
  // The command of this job is stopped (reading a terminal, or from outside): it takes
  // nothing more.
  bool Stopped() const;
  // Ends the command of this job and all it started, stopped or not.
  void End();
  // After its input was closed: its verdict, 0 when it exited with 0 (or is still busy with
  // what it has all read after 5 s, or when whileBlocked gives the wait up: it is left to
  // finish), else the device write fault.
  int Verdict(const WhileBlocked& whileBlocked);
  // Leaves the command of this job to finish alone; with waitFor, after waiting up to 5 s.
  void Leave(bool waitFor);

  // The commands of earlier jobs: reaps those that ended; at the program's end gives them
  // 5 s in all, a stopped one ended; or forgets them (they have their whole job).
  void ReapEnded();
  void FinishAll();
  void ForgetEarlier() { earlier_.clear(); }
  std::size_t Earlier() const { return earlier_.size(); }

 private:
  pid_t pid_ = -1;
  std::vector<pid_t> earlier_;
};

}  // namespace host
