/*
 * Runs a program in a child process on a scripted PC and brings back how it ended, its screens and
 * what it printed. The ProgramRun setters fill a Spec; Run sends it as bytes to a forker process,
 * which forks one child per run, or forks directly when there is no forker. The child leaves its
 * result in a file, which is read only after it has exited with status 0. One pair of pipes
 * carries strictly alternating requests and replies, so both words of a reply must be read before
 * the next request. The fields carry no tags: whatever writes them and whatever reads them must
 * keep the same order.
 */
#include "support/harness.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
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

#include "app/keyloop.h"
#include "pc/cp437.h"
#include "pc/runtime.h"
#include "pc/state.h"

namespace stikrtest {

namespace fs = std::filesystem;

namespace {

// Besides turning "\DIR\A.TXT" into "DIR/A.TXT", this drops leading slashes because joining an
// absolute path with fs::path's / would discard the directory on its left. A drive letter stays:
// "C:\X" becomes "C:/X".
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
  // Native size and byte order will do, since the same program on the same machine reads the value
  // back.
  void Int(std::int64_t v) { out_.write(reinterpret_cast<const char*>(&v), sizeof v); }
  void Bytes(const std::string& s) {
    Int(static_cast<std::int64_t>(s.size()));
    out_.write(s.data(), static_cast<std::streamsize>(s.size()));
  }
  void Put(const Screen& s) {
    // cursorHidden is not stored: Reader::Get derives it again from cursorStart.
    for (int v : {s.columns, s.rows, s.cursorColumn, s.cursorRow, int(s.cursorStart), int(s.cursorEnd)}) Int(v);
    Bytes(std::string(s.cells.begin(), s.cells.end()));
  }
  bool Ok() {
    // Without the flush, a write error could still be hidden in the stream's buffer when the state
    // is tested.
    out_.flush();
    return static_cast<bool>(out_);
  }

 private:
  std::ofstream out_;
};

class Reader {
 public:
  explicit Reader(const std::string& file) : in_(file, std::ios::binary) {}
  // Once a read has failed, later ones store nothing and give 0, so a caller can read a whole
  // record and ask Ok once at the end.
  std::int64_t Int() {
    std::int64_t v = 0;
    in_.read(reinterpret_cast<char*>(&v), sizeof v);
    return v;
  }
  std::string Bytes() {
    std::int64_t n = Int();
    // The length comes from the file, so it is held to 16 MiB before anything is allocated for it.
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
    // Bit 5 of the cursor's start line is what hides it: 0x20 is hidden, 0x06 is not.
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

// A runaway program could fill the disk through a printer port: the child may not write
// files larger than this (its writes then fail: a disk write error), and the parent reads no more of one.
constexpr std::size_t kMaxFileBytes = 64u << 20;

// A file that does not exist reads as empty, which is what a printer port nobody wrote to gives.
// The final resize drops the tail if fewer bytes arrived than the size promised.
std::string ReadFile(const std::string& path) {
  std::error_code error;
  std::uintmax_t size = fs::file_size(path, error);
  if (error) return {};
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(std::min<std::uintmax_t>(size, kMaxFileBytes)), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

void SleepBriefly() {
  timespec pause{0, 2 * 1000 * 1000};
  nanosleep(&pause, nullptr);
}

// ---- The request a run sends to the process that forks it.

class Packer {
 public:
  void Int(std::int64_t v) { bytes_.append(reinterpret_cast<const char*>(&v), sizeof v); }
  void Str(const std::string& s) {
    Int(static_cast<std::int64_t>(s.size()));
    bytes_ += s;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

class Unpacker {
 public:
  explicit Unpacker(std::string bytes) : bytes_(std::move(bytes)) {}
  std::int64_t Int() {
    std::int64_t v = 0;
    // Past the end the value stays 0, and the position moves on all the same, so the reads after
    // it fail too instead of picking up misplaced bytes.
    if (at_ + sizeof v <= bytes_.size()) std::memcpy(&v, bytes_.data() + at_, sizeof v);
    at_ += sizeof v;
    return v;
  }
  std::string Str() {
    auto n = static_cast<std::size_t>(Int());
    std::string s = at_ + n <= bytes_.size() ? bytes_.substr(at_, n) : std::string();
    at_ += n;
    return s;
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

// Unpack must read exactly this sequence. Lists go as a count and then their items, so an empty
// list is a single 0. The time-out is not sent, because the waiting side keeps the deadline.
std::string Pack(const ProgramRun::Spec& spec) {
  Packer p;
  for (const std::string* s : {&spec.tempDir, &spec.cwd, &spec.resultFile}) p.Str(*s);
  p.Int(static_cast<std::int64_t>(spec.args.size()));
  for (const std::string& a : spec.args) p.Str(a);
  p.Int(static_cast<std::int64_t>(spec.env.size()));
  for (const auto& [name, value] : spec.env) {
    p.Str(name);
    p.Str(value);
  }
  p.Int(static_cast<std::int64_t>(spec.keys.size()));
  // The key takes the low 16 bits and bit 16 holds the ahead flag: key 0x1C0D with the flag set
  // travels as 0x11C0D.
  for (const ScriptKey& k : spec.keys) p.Int(k.key | (k.ahead ? 0x10000 : 0));
  const pc::DateTime& c = spec.clock;
  for (int v : {int(c.year), int(c.month), int(c.day), int(c.dayOfWeek), int(c.hour), int(c.minute), int(c.second),
                int(c.hundredths)})
    p.Int(v);
  for (const std::string& t : spec.printers) p.Str(t);
  const pc::VideoConfig& v = spec.video;
  for (int x : {int(v.adapter), int(v.monoMonitor), int(v.mode), int(v.rows), int(v.columns), int(v.page),
                int(v.cursorType), int(v.attributeAtCursor), int(v.cursorColumn), int(v.cursorRow)})
    p.Int(x);
  p.Int(static_cast<std::int64_t>(spec.heapBytes));
  // A bare address is enough because the forker and its children are forks of this process and
  // have the same code at the same addresses.
  p.Int(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(spec.entry)));
  return p.Bytes();
}

ProgramRun::Spec Unpack(std::string bytes) {
  Unpacker u(std::move(bytes));
  ProgramRun::Spec spec;
  for (std::string* s : {&spec.tempDir, &spec.cwd, &spec.resultFile}) *s = u.Str();
  for (std::int64_t n = u.Int(); n > 0; --n) spec.args.push_back(u.Str());
  for (std::int64_t n = u.Int(); n > 0; --n) {
    // The name is read in a statement of its own: as two arguments of one call, the name and the
    // value could be read in either order.
    std::string name = u.Str();
    spec.env.emplace_back(name, u.Str());
  }
  for (std::int64_t n = u.Int(); n > 0; --n) {
    std::int64_t k = u.Int();
    spec.keys.emplace_back(static_cast<std::uint16_t>(k & 0xFFFF), (k & 0x10000) != 0);
  }
  pc::DateTime& c = spec.clock;
  c.year = static_cast<std::uint16_t>(u.Int());
  // The pointers are listed in the order Pack writes the fields; moving one here alone would swap
  // values without any error.
  for (std::uint8_t* f : {&c.month, &c.day, &c.dayOfWeek, &c.hour, &c.minute, &c.second, &c.hundredths})
    *f = static_cast<std::uint8_t>(u.Int());
  for (std::string& t : spec.printers) t = u.Str();
  pc::VideoConfig& v = spec.video;
  v.adapter = static_cast<pc::Adapter>(u.Int());
  v.monoMonitor = u.Int() != 0;
  for (std::uint8_t* f : {&v.mode, &v.rows, &v.columns, &v.page}) *f = static_cast<std::uint8_t>(u.Int());
  v.cursorType = static_cast<std::uint16_t>(u.Int());
  for (std::uint8_t* f : {&v.attributeAtCursor, &v.cursorColumn, &v.cursorRow}) *f = static_cast<std::uint8_t>(u.Int());
  spec.heapBytes = static_cast<std::size_t>(u.Int());
  spec.entry = reinterpret_cast<ProgramRun::EntryPoint>(static_cast<std::uintptr_t>(u.Int()));
  return spec;
}

// ---- The child: the scripted PC, the program, the result file, and _exit (no test
// framework teardown runs in the child).

[[noreturn]] void RunChild(const ProgramRun::Spec& spec) {
  rlimit fileSize{kMaxFileBytes, kMaxFileBytes};
  setrlimit(RLIMIT_FSIZE, &fileSize);
  for (const auto& [name, value] : spec.env) setenv(name.c_str(), value.c_str(), 1);
  std::string root = (fs::path(spec.tempDir) / "c").string();
  // The working directory was stored relative to the root, and an empty one means the root itself.
  std::string cwd = spec.cwd.empty() ? root : (fs::path(root) / spec.cwd).string();
  ScriptedHost host(root, cwd, spec.tempDir);
  for (int port = 1; port <= 3; ++port) host.SetPrinterTarget(port, spec.printers[static_cast<std::size_t>(port)]);
  host.SetClock(spec.clock);
  for (const ScriptKey& k : spec.keys) host.Script({k});
  std::vector<Screen> screens;
  // Each wait for a key adds one picture of the screen, so screens[0] is what the program showed
  // when it first asked for a key.
  host.OnKeyWait([&screens] { screens.push_back(Screen::Capture()); });

  // The machine is reset and configured with no host attached; the host and the halt hook go in
  // last, just before the entry point runs.
  pc::SetHost(nullptr);
  pc::ResetProgramState();
  pc::ConfigureVideo(spec.video);
  pc::SetTextCharset(CharsetOfEnvironment());
  TakeCodePageOfEnvironment();
  pc::ResetHeap(spec.heapBytes);
  // argv points into these strings, so the list must be complete before the first pointer is
  // taken: a later insertion could move them.
  std::vector<std::string> argStore{"C:\\STIKR.EXE"};
  argStore.insert(argStore.end(), spec.args.begin(), spec.args.end());
  std::vector<const char*> argv;
  for (const std::string& a : argStore) argv.push_back(a.c_str());
  pc::SetCommandLine(static_cast<int>(argv.size()), argv.data());
  pc::SetHost(&host);
  pc::SetHaltHook(ThrowHaltSignal);

  // Crashed with code -1 is the starting assumption, and it stands for any exception without a
  // handler of its own below; detail then says what was caught.
  EndedBy ended = EndedBy::Crashed;
  std::int64_t code = -1;
  std::string detail;
  try {
    code = spec.entry();
    ended = EndedBy::Returned;
    // The halt signal from the exit procedures is swallowed so that the run still counts as
    // Returned with the entry point's code. Anything else they throw, such as ScriptExhausted,
    // reaches the outer handlers and replaces Returned.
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
  // _exit runs no destructors, so the printers have to be closed by hand before the parent reads
  // their files.
  host.ClosePrinters();

  Writer out(spec.resultFile);
  // ReadResult takes these fields in the same order. The number of screens precedes them, since
  // the reader cannot tell otherwise where they stop.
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
  // _exit does not flush stdio, so output of the program still in buffers would be lost.
  std::fflush(nullptr);
  // Status 3 tells the parent that the result file is incomplete; Run then reports the status and
  // does not read the file.
  _exit(ok ? 0 : 3);
}

RunResult ReadResult(const std::string& resultFile) {
  RunResult result;
  Reader in(resultFile);
  // A missing or empty file gives 0 here and so ends up in this branch too.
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
  // Testing Ok on each turn ends the loop at the end of a cut-off file, however large the count
  // read from it.
  for (std::int64_t i = 0; i < count && in.Ok(); ++i) result.screens.push_back(in.Get());
  if (!in.Ok()) {
    result.endedBy = EndedBy::Crashed;
    result.detail = "truncated result from the child";
  }
  return result;
}

// ---- The forking process: started before the first test, it forks one child per run
// and tells the test process the child's pid and, later, its wait status.

bool WriteAll(int fd, const void* data, std::size_t size) {
  // A pipe may take only part of the data in one call, so the loop goes on from where the last
  // write stopped. A call interrupted by a signal is repeated; any other failure gives false.
  auto* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, void* data, std::size_t size) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 bytes means the other side has closed its end. Data that stops halfway is
    // therefore a failure, while a request for 0 bytes succeeds at once.
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The test process's hold on the forker. A pid of -1 means there is none, either because it never
// started or because talking to it failed, and runs then fork directly.
struct Forker {
  pid_t pid = -1;
  int requestFd = -1;  // test process -> forker
  int replyFd = -1;    // forker -> test process
};
Forker forker;

// Serves one request at a time: a size, then that many bytes of packed Spec. The answer is two
// 64-bit words, the child's pid at once and its wait status when it has ended.
[[noreturn]] void ForkerLoop(int requests, int replies) {
  for (;;) {
    std::int64_t size = 0;
    if (!ReadAll(requests, &size, sizeof size) || size < 0) _exit(0);  // the test process is gone
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!ReadAll(requests, bytes.data(), bytes.size())) _exit(0);
    ProgramRun::Spec spec = Unpack(bytes);
    pid_t child = fork();
    if (child == 0) {
      // A child that kept the reply pipe open would keep the test process from seeing its end if
      // the forker died.
      close(requests);
      close(replies);
      RunChild(spec);
    }
    std::int64_t reply[2] = {child, -1};
    // The pid goes out before the wait, because the test process needs it to kill a child that
    // overruns its deadline while the forker is blocked in waitpid.
    if (!WriteAll(replies, &reply[0], sizeof reply[0])) _exit(0);
    if (child > 0) {
      int status = 0;
      // Only a parent can wait for its child, so the status has to be collected here and passed
      // on.
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      reply[1] = status;
    }
    // This word is sent even when fork failed, as -1, so that every request gets a reply of the
    // same length.
    if (!WriteAll(replies, &reply[1], sizeof reply[1])) _exit(0);
  }
}

// A failure at any step closes what was opened and leaves forker.pid at -1.
void StartForker() {
  int requests[2], replies[2];
  if (pipe(requests) != 0) return;
  if (pipe(replies) != 0) {
    close(requests[0]);
    close(requests[1]);
    return;
  }
  // Output still buffered at the fork would exist in both processes and could be printed twice.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(requests[1]);
    close(replies[0]);
    ForkerLoop(requests[0], replies[1]);
  }
  // Each process keeps only its own ends. If the test process held the write end of replies, or
  // the forker that of requests, neither would see the other go away.
  close(requests[0]);
  close(replies[1]);
  if (pid < 0) {
    close(requests[1]);
    close(replies[0]);
    return;
  }
  forker = Forker{pid, requests[1], replies[0]};
}

class ForkerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { StartForker(); }
};
// The variable exists for its initializer, which registers the environment before main runs; gtest
// then owns the object and calls SetUp before the first test.
[[maybe_unused]] ::testing::Environment* const forkerEnvironment =
    ::testing::AddGlobalTestEnvironment(new ForkerEnvironment);

// Waits for the child's status, killing it at the deadline; false on a time-out.
bool AwaitStatus(pid_t child, int timeoutSeconds, int& status) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  bool killed = false;
  for (;;) {
    // The time left is worked out anew on each turn, so a poll interrupted by a signal does not
    // lengthen the wait.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{forker.replyFd, POLLIN, 0};
    // A negative time-out would make poll wait for ever, hence the floor of 0. After the kill
    // there is no more polling: the read below blocks until the forker reports the dead child,
    // which keeps the reply pipe in step for the next run.
    int ready = killed ? 1 : poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      kill(child, SIGKILL);
      killed = true;
      continue;
    }
    std::int64_t value = 0;
    if (!ReadAll(forker.replyFd, &value, sizeof value)) {
      // The forker is gone, so no wait status will come; -1 marks that.
      status = -1;
      return !killed;
    }
    status = static_cast<int>(value);
    return !killed;
  }
}

// Runs the child through the forker; false when the forker is not there.
bool RunThroughForker(const ProgramRun::Spec& spec, int timeoutSeconds, int& status, bool& timedOut) {
  if (forker.pid <= 0) return false;
  std::string bytes = Pack(spec);
  std::int64_t size = static_cast<std::int64_t>(bytes.size());
  std::int64_t child = -1;
  if (!WriteAll(forker.requestFd, &size, sizeof size) || !WriteAll(forker.requestFd, bytes.data(), bytes.size()) ||
      !ReadAll(forker.replyFd, &child, sizeof child)) {
    forker.pid = -1;  // gone: fork directly from now on
    return false;
  }
  if (child <= 0) {
    // The forker sends a second word even when it could not fork. Left in the pipe, it would be
    // taken for the pid of the next run's child.
    std::int64_t ignored;
    ReadAll(forker.replyFd, &ignored, sizeof ignored);
    status = -1;
    timedOut = false;
    // True although nothing ran: the forker did answer, so the caller must not fork again and
    // reports the status -1.
    return true;
  }
  timedOut = !AwaitStatus(static_cast<pid_t>(child), timeoutSeconds, status);
  return true;
}

// Forks the child from this process (when no forker runs, e.g. outside a gtest main).
void RunDirectly(const ProgramRun::Spec& spec, int timeoutSeconds, int& status, bool& timedOut) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) RunChild(spec);
  timedOut = false;
  if (pid < 0) {
    status = -1;
    return;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  // WNOHANG makes waitpid return 0 while the child runs, so the deadline can be looked at about
  // every 2 ms.
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      // After SIGKILL this wait is short, and it keeps the child from staying behind as a zombie.
      waitpid(pid, &status, 0);
      timedOut = true;
      return;
    }
    SleepBriefly();
  }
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
  // Reached for a value outside the enumeration, which a cast from a number in the result file can
  // produce.
  return "?";
}

std::string RunResult::Describe() const {
  std::ostringstream s;
  s << "ended by " << EndedByName(endedBy) << ", exit code " << exitCode << ", " << keyWaits << " key waits";
  if (!detail.empty()) s << " (" << detail << ")";
  // A run that brought back no result has no cells, and then there is nothing to dump.
  s << "\nfinal screen:\n" << (final.cells.empty() ? std::string("(none)\n") : final.Dump());
  return s.str();
}

// ---- ProgramRun.

ProgramRun::ProgramRun() {
  // The directory c becomes the root the child's host works in; the result file and the printer
  // files lie beside it, outside that tree.
  fs::create_directories(temp_ / "c");
  spec_.tempDir = temp_.Path();
  spec_.resultFile = temp_ / "result.bin";
  spec_.entry = &app::Main;
  for (int port = 1; port <= 3; ++port)
    spec_.printers[static_cast<std::size_t>(port)] = temp_ / ("lpt" + std::to_string(port) + ".prn");
}

ProgramRun& ProgramRun::File(std::string_view path, std::string_view bytes) {
  // Written at once and not at Run, so the file is there for the test to look at or change before
  // the program starts.
  temp_.Write("c/" + Slashed(path), bytes);
  return *this;
}

ProgramRun& ProgramRun::Dir(std::string_view path) {
  temp_.MakeDir("c/" + Slashed(path));
  return *this;
}

ProgramRun& ProgramRun::Cwd(std::string_view path) {
  spec_.cwd = Slashed(path);
  // The directory is created as well, so the program can start in one no other call has made.
  return Dir(path);
}

ProgramRun& ProgramRun::Args(std::initializer_list<std::string> args) {
  // Replaces earlier arguments, whereas Keys and Type add to the keys already scripted.
  spec_.args.assign(args.begin(), args.end());
  return *this;
}

ProgramRun& ProgramRun::Args(const std::vector<std::string>& args) {
  spec_.args = args;
  return *this;
}

ProgramRun& ProgramRun::Env(std::string name, std::string value) {
  // Set in the child alone, in this order and overwriting, so for a repeated name the last value
  // counts and the test process's own environment stays as it was.
  spec_.env.emplace_back(std::move(name), std::move(value));
  return *this;
}

ProgramRun& ProgramRun::Keys(std::initializer_list<ScriptKey> keys) {
  spec_.keys.insert(spec_.keys.end(), keys.begin(), keys.end());
  return *this;
}

ProgramRun& ProgramRun::Keys(const std::vector<std::uint16_t>& keys) {
  for (std::uint16_t k : keys) spec_.keys.emplace_back(k);
  return *this;
}

// The qualified name is needed: inside the class, plain Keys would find only the member functions.
ProgramRun& ProgramRun::Type(std::string_view text) { return Keys(stikrtest::Keys(text)); }

ProgramRun& ProgramRun::Clock(const pc::DateTime& now) {
  spec_.clock = now;
  return *this;
}

ProgramRun& ProgramRun::Printer(int port, std::string hostTarget) {
  // A port outside the array throws std::out_of_range here, in the test, before any child runs.
  // Run later reads what was printed from this same target.
  spec_.printers.at(static_cast<std::size_t>(port)) = std::move(hostTarget);
  return *this;
}

ProgramRun& ProgramRun::Video(const pc::VideoConfig& config) {
  spec_.video = config;
  return *this;
}

ProgramRun& ProgramRun::Heap(std::size_t bytes) {
  spec_.heapBytes = bytes;
  return *this;
}

ProgramRun& ProgramRun::Entry(EntryPoint entry) {
  spec_.entry = entry;
  return *this;
}

ProgramRun& ProgramRun::TimeoutSeconds(int seconds) {
  timeoutSeconds_ = seconds;
  return *this;
}

std::string ProgramRun::HostPath(std::string_view path) const {
  std::string rel = Slashed(path);
  // An empty path, or one of slashes alone, names the root directory itself.
  return rel.empty() ? temp_ / "c" : temp_ / ("c/" + rel);
}

RunResult ProgramRun::Run() {
  // A result left by an earlier Run of the same object must not pass for this one's if the child
  // dies before writing.
  fs::remove(spec_.resultFile);
  int status = -1;
  bool timedOut = false;
  if (!RunThroughForker(spec_, timeoutSeconds_, status, timedOut)) RunDirectly(spec_, timeoutSeconds_, status, timedOut);

  RunResult result;
  // The time-out is asked first, since a child killed for it would otherwise be reported as killed
  // by a signal. The status -1 comes next because it is a marker and not a wait status the macros
  // could decode.
  if (timedOut) {
    result.endedBy = EndedBy::Timeout;
    result.detail = "killed after " + std::to_string(timeoutSeconds_) + " s";
  } else if (status == -1) {
    result.detail = "the child could not be started";
  } else if (WIFSIGNALED(status)) {
    result.detail = "child killed by signal " + std::to_string(WTERMSIG(status));
  } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    result.detail = "child exited with status " + std::to_string(WEXITSTATUS(status));
  } else {
    result = ReadResult(spec_.resultFile);
  }
  result.halted = result.endedBy == EndedBy::Halt;
  // Read however the run ended, so what was printed before a crash or a time-out can still be
  // examined.
  for (int port = 1; port <= 3; ++port)
    result.printed[static_cast<std::size_t>(port)] = ReadFile(spec_.printers[static_cast<std::size_t>(port)]);
  return result;
}

}  // namespace stikrtest
