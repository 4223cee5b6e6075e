// The whole-program harness: runs the real program (app::Main) on the scripted PC in a
// forked child, with files in a temporary drive C:, a command line, an environment, a key
// script and a clock, and returns what happened: how it ended, the exit code, the screen
// at every key wait and at the end, the bytes each printer port received, the bells.
//
//   stikrtest::ProgramRun run;
//   run.File("LABELS/STIKR.LBL", "Ann Smith\r\n1 Main St\r\n")
//       .Cwd("LABELS")
//       .Keys({stikrtest::Key('p'), stikrtest::Key('p'), stikrtest::Esc, stikrtest::Key('y')});
//   stikrtest::RunResult result = run.Run();
//   EXPECT_EQ(result.endedBy, stikrtest::EndedBy::Returned) << result.Describe();
//   EXPECT_EQ(result.exitCode, 0);
//   EXPECT_EQ(result.final.Trimmed(25), "");
//   EXPECT_NE(result.printed[1].find("Ann Smith"), std::string::npos);   // LPT1
//   EXPECT_EQ(result.screens.at(0).Trimmed(4), "C:\\LABELS\\STIKR.LBL");  // first key wait
//
// Each Run() forks, from a process forked before the first test ran, so the program's
// globals are at their initial values even when unit tests in the same binary changed them.
// The child installs a ScriptedHost over the run's directory, powers the PC on afresh with
// the program's state reset (pc::ResetProgramState), sets the command line and runs the
// entry point. It ends at a Halt (EndedBy::Halt), when the entry point
// returns (EndedBy::Returned; the exit procedures then run as after the real main), when
// the program waits for a key the script does not have (EndedBy::ScriptExhausted), by a
// crash (EndedBy::Crashed) or after the time-out (EndedBy::Timeout, the child is killed).
// Assertions inside the child are not reported: check the result in the parent.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/host.h"
#include "pc/machine.h"
#include "support/scripted_host.h"

namespace stikrtest {

enum class EndedBy { Returned, Halt, ScriptExhausted, Crashed, Timeout };
const char* EndedByName(EndedBy e);

struct RunResult {
  EndedBy endedBy = EndedBy::Crashed;
  int exitCode = -1;       // Main's result, or the Halt's code; -1 for the other ends
  bool halted = false;     // endedBy == Halt
  Screen final;            // the shown page and cursor when the run ended
  std::vector<Screen> screens;        // at each key wait, in order
  std::array<std::string, 4> printed;  // printed[1..3]: bytes received by LPT1..LPT3
  std::uint64_t bells = 0;  // error signals sounded
  std::uint64_t keyWaits = 0;
  std::string detail;      // how a crash or time-out happened
  std::string Describe() const;  // end, exit code and the final screen, for failure messages
  const Screen& finalScreen() const { return final; }
};

class ProgramRun {
 public:
  using EntryPoint = int (*)();
  ProgramRun();

  // Files and directories under C:\ (relative paths with '/' or '\').
  ProgramRun& File(std::string_view path, std::string_view bytes);
  ProgramRun& Dir(std::string_view path);
  ProgramRun& Cwd(std::string_view path);  // the current directory, relative to C:\ (default C:\)
  ProgramRun& Args(std::initializer_list<std::string> args);  // after the program name
  ProgramRun& Args(const std::vector<std::string>& args);
  // An environment variable of the child; for PATH a host list (':' separated) such as
  // HostPath("BIN") + ":" + HostPath("LABELS"), which the drive offers in DOS form.
  ProgramRun& Env(std::string name, std::string value);
  ProgramRun& Keys(std::initializer_list<ScriptKey> keys);
  ProgramRun& Keys(const std::vector<std::uint16_t>& keys);
  ProgramRun& Type(std::string_view text);  // the keys typing the text
  ProgramRun& Clock(const pc::DateTime& now);
  ProgramRun& Printer(int port, std::string hostTarget);  // default: a file of the run
  ProgramRun& Video(const pc::VideoConfig& config);        // default: VGA mode 3, 80 x 25
  ProgramRun& Heap(std::size_t bytes);
  ProgramRun& Entry(EntryPoint entry);  // default app::Main
  ProgramRun& TimeoutSeconds(int seconds);

  std::string HostPath(std::string_view path) const;  // the host path of a C:\ path
  const TempDir& Temp() const { return temp_; }
  RunResult Run();

  // What the child needs to know.
  struct Spec {
    std::string tempDir, cwd, resultFile;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<ScriptKey> keys;
    pc::DateTime clock;
    std::array<std::string, 4> printers;
    pc::VideoConfig video;
    std::size_t heapBytes = 256 * 1024;
    EntryPoint entry = nullptr;
  };

 private:
  TempDir temp_;
  Spec spec_;
  int timeoutSeconds_ = 20;
};

}  // namespace stikrtest
