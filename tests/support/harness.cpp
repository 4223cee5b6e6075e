#include "support/harness.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/main.h"
#include "pc/runtime.h"

namespace stikrtest {

namespace fs = std::filesystem;

namespace {

std::string Slashed(std::string_view path) {
  std::string s(path);
  std::replace(s.begin(), s.end(), '\\', '/');
  while (!s.empty() && s.front() == '/') s.erase(s.begin());
  return s;
}

// ---- The result file: a little binary record the child writes and the parent reads.
class Writer {
 public:
  explicit Writer(const std::string& file) : out_(file, std::ios::binary | std::ios::trunc) {}
  void Int(std::int64_t v) { out_.write(reinterpret_cast<const char*>(&v), sizeof v); }
  void Bytes(const std::string& s) {
    Int(static_cast<std::int64_t>(s.size()));
    out_.write(s.data(), static_cast<std::streamsize>(s.size()));
  }
  void Put(const Screen& s) {
    for (int v : {s.columns, s.rows, s.cursorColumn, s.cursorRow, int(s.cursorStart), int(s.cursorEnd)}) Int(v);
    Bytes(std::string(s.cells.begin(), s.cells.end()));
  }
  bool Ok() {
    out_.flush();
    return static_cast<bool>(out_);
  }

 private:
  std::ofstream out_;
};

class Reader {
 public:
  explicit Reader(const std::string& file) : in_(file, std::ios::binary) {}
  std::int64_t Int() {
    std::int64_t v = 0;
    in_.read(reinterpret_cast<char*>(&v), sizeof v);
    return v;
  }
  std::string Bytes() {
    std::int64_t n = Int();
    if (!in_ || n < 0 || n > (1 << 24)) return {};
    std::string s(static_cast<std::size_t>(n), '\0');
    in_.read(s.data(), n);
    return s;
  }
  Screen Get() {
    Screen s;
    s.columns = int(Int());
    s.rows = int(Int());
    s.cursorColumn = int(Int());
    s.cursorRow = int(Int());
    s.cursorStart = static_cast<std::uint8_t>(Int());
    s.cursorEnd = static_cast<std::uint8_t>(Int());
    s.cursorHidden = (s.cursorStart & 0x20) != 0;
    std::string cells = Bytes();
    s.cells.assign(cells.begin(), cells.end());
    return s;
  }
  bool Ok() const { return static_cast<bool>(in_); }

 private:
  std::ifstream in_;
};

constexpr std::int64_t kMagic = 0x5354494B52554E31;  // "STIKRUN1"

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void SleepBriefly() {
  timespec pause{0, 2 * 1000 * 1000};
  nanosleep(&pause, nullptr);
}

}  // namespace

const char* EndedByName(EndedBy e) {
  switch (e) {
    case EndedBy::Returned: return "Returned";
    case EndedBy::Halt: return "Halt";
    case EndedBy::ScriptExhausted: return "ScriptExhausted";
    case EndedBy::Crashed: return "Crashed";
    case EndedBy::Timeout: return "Timeout";
  }
  return "?";
}

std::string RunResult::Describe() const {
  std::ostringstream s;
  s << "ended by " << EndedByName(endedBy) << ", exit code " << exitCode << ", " << keyWaits << " key waits";
  if (!detail.empty()) s << " (" << detail << ")";
  s << "\nfinal screen:\n" << (final.cells.empty() ? std::string("(none)\n") : final.Dump());
  return s.str();
}

// ---- ProgramRun.

ProgramRun::ProgramRun() : entry_(&app::Main) {
  fs::create_directories(temp_ / "c");
  for (int port = 1; port <= 3; ++port) printers_[port] = temp_ / ("lpt" + std::to_string(port) + ".prn");
}

ProgramRun& ProgramRun::File(std::string_view path, std::string_view bytes) {
  temp_.Write("c/" + Slashed(path), bytes);
  return *this;
}

ProgramRun& ProgramRun::Dir(std::string_view path) {
  temp_.MakeDir("c/" + Slashed(path));
  return *this;
}

ProgramRun& ProgramRun::Cwd(std::string_view path) {
  cwd_ = Slashed(path);
  return Dir(path);
}

ProgramRun& ProgramRun::Args(std::initializer_list<std::string> args) {
  args_.assign(args.begin(), args.end());
  return *this;
}

ProgramRun& ProgramRun::Env(std::string name, std::string value) {
  env_.emplace_back(std::move(name), std::move(value));
  return *this;
}

ProgramRun& ProgramRun::Keys(std::initializer_list<ScriptKey> keys) {
  keys_.insert(keys_.end(), keys.begin(), keys.end());
  return *this;
}

ProgramRun& ProgramRun::Keys(const std::vector<std::uint16_t>& keys) {
  for (std::uint16_t k : keys) keys_.emplace_back(k);
  return *this;
}

ProgramRun& ProgramRun::Type(std::string_view text) { return Keys(stikrtest::Keys(text)); }

ProgramRun& ProgramRun::Clock(const pc::DateTime& now) {
  clock_ = now;
  return *this;
}

ProgramRun& ProgramRun::Printer(int port, std::string hostTarget) {
  printers_.at(static_cast<std::size_t>(port)) = std::move(hostTarget);
  return *this;
}

ProgramRun& ProgramRun::Video(const pc::VideoConfig& config) {
  video_ = config;
  return *this;
}

ProgramRun& ProgramRun::Heap(std::size_t bytes) {
  heapBytes_ = bytes;
  return *this;
}

ProgramRun& ProgramRun::Entry(EntryPoint entry) {
  entry_ = entry;
  return *this;
}

ProgramRun& ProgramRun::TimeoutSeconds(int seconds) {
  timeoutSeconds_ = seconds;
  return *this;
}

std::string ProgramRun::HostPath(std::string_view path) const {
  std::string rel = Slashed(path);
  return rel.empty() ? temp_ / "c" : temp_ / ("c/" + rel);
}

// The child: the scripted PC, the program, the result file, and _exit (no test framework
// teardown runs in the child).
void ProgramRun::RunChild(const std::string& resultFile) {
  for (const auto& [name, value] : env_) setenv(name.c_str(), value.c_str(), 1);
  ScriptedHost host(HostPath(""), HostPath(cwd_), temp_.Path());
  for (int port = 1; port <= 3; ++port) host.SetPrinterTarget(port, printers_[static_cast<std::size_t>(port)]);
  host.SetClock(clock_);
  for (const ScriptKey& k : keys_) host.Script({k});
  std::vector<Screen> screens;
  host.OnKeyWait([&screens] { screens.push_back(Screen::Capture()); });

  pc::SetHost(nullptr);
  pc::ResetMachine();
  pc::ConfigureVideo(video_);
  pc::ResetHeap(heapBytes_);
  pc::ResetExitProcs();
  std::vector<std::string> argStore{"C:\\STIKR.EXE"};
  argStore.insert(argStore.end(), args_.begin(), args_.end());
  std::vector<const char*> argv;
  for (const std::string& a : argStore) argv.push_back(a.c_str());
  pc::SetCommandLine(static_cast<int>(argv.size()), argv.data());
  pc::SetHost(&host);
  pc::SetHaltHook(ThrowHaltSignal);

  EndedBy ended = EndedBy::Crashed;
  std::int64_t code = -1;
  std::string detail;
  try {
    code = entry_();
    ended = EndedBy::Returned;
    try {
      pc::Halt(static_cast<int>(code));  // the exit procedures, as after the real main
    } catch (const pc::HaltSignal&) {
    }
  } catch (const pc::HaltSignal& halt) {
    ended = EndedBy::Halt;
    code = halt.exitCode;
  } catch (const ScriptExhausted&) {
    ended = EndedBy::ScriptExhausted;
  } catch (const std::exception& e) {
    detail = std::string("exception: ") + e.what();
  } catch (...) {
    detail = "unknown exception";
  }
  Screen final = Screen::Capture();
  host.ClosePrinters();

  Writer out(resultFile);
  out.Int(kMagic);
  out.Int(static_cast<std::int64_t>(ended));
  out.Int(code);
  out.Int(static_cast<std::int64_t>(host.bells));
  out.Int(static_cast<std::int64_t>(host.keyWaits));
  out.Bytes(detail);
  out.Put(final);
  out.Int(static_cast<std::int64_t>(screens.size()));
  for (const Screen& s : screens) out.Put(s);
  bool ok = out.Ok();
  std::fflush(nullptr);
  _exit(ok ? 0 : 3);
}

RunResult ProgramRun::ReadResult(const std::string& resultFile) {
  RunResult result;
  Reader in(resultFile);
  if (in.Int() != kMagic) {
    result.detail = "no result from the child";
    return result;
  }
  result.endedBy = static_cast<EndedBy>(in.Int());
  result.exitCode = static_cast<int>(in.Int());
  result.bells = static_cast<std::uint64_t>(in.Int());
  result.keyWaits = static_cast<std::uint64_t>(in.Int());
  result.detail = in.Bytes();
  result.final = in.Get();
  std::int64_t count = in.Int();
  for (std::int64_t i = 0; i < count && in.Ok(); ++i) result.screens.push_back(in.Get());
  if (!in.Ok()) {
    result.endedBy = EndedBy::Crashed;
    result.detail = "truncated result from the child";
  }
  return result;
}

RunResult ProgramRun::Run() {
  std::string resultFile = temp_ / "result.bin";
  fs::remove(resultFile);
  std::fflush(nullptr);  // nothing buffered is written twice
  pid_t pid = fork();
  if (pid < 0) {
    RunResult failed;
    failed.detail = std::string("fork failed: ") + std::strerror(errno);
    return failed;
  }
  if (pid == 0) RunChild(resultFile);

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds_);
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      RunResult timedOut;
      timedOut.endedBy = EndedBy::Timeout;
      timedOut.detail = "killed after " + std::to_string(timeoutSeconds_) + " s";
      return timedOut;
    }
    SleepBriefly();
  }

  RunResult result;
  if (WIFSIGNALED(status)) {
    result.detail = "child killed by signal " + std::to_string(WTERMSIG(status));
  } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    result.detail = "child exited with status " + std::to_string(WEXITSTATUS(status));
  } else {
    result = ReadResult(resultFile);
  }
  result.halted = result.endedBy == EndedBy::Halt;
  for (int port = 1; port <= 3; ++port) result.printed[port] = ReadFile(printers_[static_cast<std::size_t>(port)]);
  return result;
}

}  // namespace stikrtest
