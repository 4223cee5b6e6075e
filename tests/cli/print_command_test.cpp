// stikr --print for real: the built program run under setsid with standard input from
// /dev/null (no terminal at all), its bytes compared with what the program on the screen
// prints for the same labels when stepped there with Space and printed with P.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <fstream>
#include <map>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/peak_memory.h"

extern char** environ;

namespace {

using namespace stikrtest;

// Settings that change from label to label: margin, attributes, height, skip, "-" lines,
// a height command inside a block, comments, and a block of commands only at the end.
const std::string kMixed =
    "Ann Smith\r\n1 Main St\r\nSpringfield\r\n\r\n"
    "@M 12\r\n@AHB\r\n.second label\r\nBob Jones\r\n-\r\n2 High St\r\n\r\n"
    "@S0\r\n@L3\r\nCarl\r\nFlat 3\r\n9 Low Rd\r\nNever printed\r\n\r\n"
    "Dora\r\n@L2\r\nEast\r\nWest\r\n\r\n"
    "@AUICSENBWDH\r\n@L 15\r\n@S 4\r\nEve\r\n-\r\n-\r\nLast line\r\n\r\n"
    "Fay\r\n\r\n"
    "@M 3\r\n.trailing commands only\r\n";
constexpr int kMixedLabels = 6;

std::string Binary() { return STIKR_PROGRAM; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// What the screen prints: the labels stepped to with Space, each printed with P, P (one
// copy) or P, M and the count; each label's bytes as one string.
std::vector<std::string> ScreenCopies(const std::string& file, const std::vector<int>& labels, int copies) {
  std::vector<std::string> printed;
  for (int label : labels) {
    ProgramRun run;
    run.File("WORK/T.LBL", file).Cwd("WORK").Args({"T.LBL"});
    for (int i = 1; i < label; ++i) run.Keys({Space});
    run.Keys({Key('p')});
    if (copies == 1) {
      run.Keys({Key('p')});
    } else {
      run.Keys({Key('m')});
      run.Type(std::to_string(copies));
      run.Keys({Enter});
    }
    run.Keys({Esc, Key('y')});
    RunResult r = run.Run();
    EXPECT_EQ(r.exitCode, 0) << r.Describe();
    printed.push_back(r.printed[1]);
  }
  return printed;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string all;
  for (const std::string& p : parts) all += p;
  return all;
}

struct BatchRun {
  int exitCode = -1;
  std::string out, err;
};

// A directory of its own with a short name, all the way up: the long names of temporary
// directories get aliases that shift while other tests make and remove theirs.
class ShortDir {
 public:
  ShortDir() {
    char pattern[] = "/tmp/sbXXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot make a temporary directory");
    path_ = pattern;
  }
  ~ShortDir() { std::filesystem::remove_all(path_); }
  ShortDir(const ShortDir&) = delete;
  ShortDir& operator=(const ShortDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(*this / name, std::ios::binary) << bytes;
  }

 private:
  std::string path_;
};

// The program in a session of its own (setsid), no terminal, stdin from /dev/null.
class PrintCommand : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return temp_ / name; }
  void Write(const std::string& name, const std::string& bytes) const { temp_.Write(name, bytes); }

  BatchRun Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) const {
    std::string command = "cd '" + temp_.Path() + "' && exec env";
    for (const std::string& e : env) command += " '" + e + "'";
    command += " setsid -w '" + Binary() + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " </dev/null >'" + Path("stdout") + "' 2>'" + Path("stderr") + "'";
    int status = std::system(command.c_str());
    BatchRun r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(Path("stdout"));
    r.err = ReadFile(Path("stderr"));
    return r;
  }

  ShortDir temp_;
};

struct SelectionCase {
  const char* name;
  const char* list;  // --labels, nullptr for none
  int copies;
  std::vector<int> labels;  // what is printed, in order
  const char* summary;
};

void PrintTo(const SelectionCase& c, std::ostream* out) { *out << c.name; }

class PrintSelection : public PrintCommand, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(PrintSelection, BytesAreTheScreensCopiesOneAfterTheOther) {
  const SelectionCase& c = GetParam();
  Write("T.LBL", kMixed);
  std::vector<std::string> args = {"--print", "--output", "out.prn", "--copies", std::to_string(c.copies)};
  if (c.list != nullptr) args.insert(args.end(), {"--labels", c.list});
  args.push_back("T.LBL");
  BatchRun r = Run(args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(Path("out.prn")), Joined(ScreenCopies(kMixed, c.labels, c.copies)));
  EXPECT_EQ(r.err, std::string(c.summary) + "\n");
  EXPECT_EQ(r.out, "");
}

const SelectionCase kSelections[] = {
    {"AllLabels", nullptr, 1, {1, 2, 3, 4, 5, 6}, "Printed 6 labels, 6 copies, to out.prn"},
    {"AllLabelsThreeCopies", nullptr, 3, {1, 2, 3, 4, 5, 6}, "Printed 6 labels, 18 copies, to out.prn"},
    {"OneLabel", "3", 1, {3}, "Printed 1 label, 1 copy, to out.prn"},
    {"Range", "2-4", 3, {2, 3, 4}, "Printed 3 labels, 9 copies, to out.prn"},
    {"OpenRange", "4-", 1, {4, 5, 6}, "Printed 3 labels, 3 copies, to out.prn"},
    {"FromTheFirst", "-2", 3, {1, 2}, "Printed 2 labels, 6 copies, to out.prn"},
    {"ListOutOfOrderWithOverlaps", "5,1,3-4,4-5", 1, {1, 3, 4, 5}, "Printed 4 labels, 4 copies, to out.prn"},
    {"LastLabel", "6", 3, {6}, "Printed 1 label, 3 copies, to out.prn"},
};

INSTANTIATE_TEST_SUITE_P(Labels, PrintSelection, ::testing::ValuesIn(kSelections),
                         [](const ::testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.name); });

// Ends before anything is sent: the output file is not even made.
struct RefusalCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> env;
  int exitCode;
  std::vector<std::string> messages;  // each on stderr
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class PrintRefusal : public PrintCommand, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PrintRefusal, NothingIsSent) {
  const RefusalCase& c = GetParam();
  Write("T.LBL", kMixed);
  Write("BAD.LBL", "Ann\r\n\r\nBob\r\n\r\n@L 20\r\nCarl\r\n");
  Write("EMPTY.LBL", ".only a comment\r\n@M4\r\n");
  BatchRun r = Run(c.args, c.env);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
  for (const std::string& m : c.messages) EXPECT_NE(r.err.find(m), std::string::npos) << r.err;
  EXPECT_FALSE(Exists(Path("out.prn")));
  EXPECT_FALSE(Exists(Path("lpt.prn")));
  EXPECT_EQ(r.out, "");
}

const RefusalCase kRefusals[] = {
    {"NumberPastTheEnd", {"--print", "--labels", "7", "--output", "out.prn", "T.LBL"}, {}, 6,
     {"stikr: T.LBL has 6 labels; there is no label 7"}},
    {"RangePastTheEnd", {"--print", "--labels", "2,5-9", "--output", "out.prn", "T.LBL"}, {}, 6,
     {"there is no label 9"}},
    {"OpenRangePastTheEnd", {"--print", "--labels", "8-", "--output", "out.prn", "T.LBL"}, {}, 6,
     {"there is no label 8"}},
    {"FileWithoutLabels", {"--print", "--output", "out.prn", "EMPTY.LBL"}, {}, 6, {"EMPTY.LBL holds no label"}},
    {"MalformedList", {"--print", "--labels", "3-x", "--output", "out.prn", "T.LBL"}, {}, 1,
     {"stikr: bad label list '3-x'"}},
    {"EmptyItem", {"--print", "--labels", "1,,2", "--output", "out.prn", "T.LBL"}, {}, 1, {"an item is empty"}},
    {"Backwards", {"--print", "--labels", "4-2", "--output", "out.prn", "T.LBL"}, {}, 1, {"4-2 runs backwards"}},
    {"LabelZero", {"--print", "--labels", "0", "--output", "out.prn", "T.LBL"}, {}, 1, {"numbered from 1"}},
    {"TooManyCopies", {"--print", "--copies", "1000", "--output", "out.prn", "T.LBL"}, {}, 1,
     {"--copies needs a number from 1 to 999"}},
    {"BadCommandAfterTheLabelsChosen",
     {"--print", "--labels", "1", "--output", "out.prn", "BAD.LBL"}, {}, 3,
     {"stikr: BAD.LBL:5: @L 20: Range is 1 through 15\n"}},
    {"NotFound", {"--print", "--output", "out.prn", "NONE.LBL"}, {}, 2,
     {"stikr: NONE.LBL (C:\\", "\\NONE.LBL) not found in current drive/directory/path\n"}},
    {"PortNotReady", {"--print", "--port", "3", "T.LBL"}, {"STIKR_LPT3=/nonexistent/dir/lpt.prn"}, 8,
     {"stikr: Printer LPT3 not ready"}},
    {"OutputNotReady", {"--print", "--output", "/nonexistent/dir/out.prn", "T.LBL"}, {}, 8,
     {"stikr: cannot write to /nonexistent/dir/out.prn"}},
    {"OutputIsTheLabelFile", {"--print", "--output", "T.LBL", "T.LBL"}, {}, 1, {"is the label file itself"}},
};

INSTANTIATE_TEST_SUITE_P(Ends, PrintRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(PrintCommand, PortTargetGetsTheBytesAndTheSummaryNamesThePort) {
  Write("T.LBL", kMixed);
  BatchRun r = Run({"--print", "--port", "2", "--labels", "2-3", "T.LBL"}, {"STIKR_LPT2=" + Path("lpt.prn")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(Path("lpt.prn")), Joined(ScreenCopies(kMixed, {2, 3}, 1)));
  EXPECT_EQ(r.err, "Printed 2 labels, 2 copies, on LPT2\n");
}

TEST_F(PrintCommand, StandardOutputQuietly) {
  Write("T.LBL", kMixed);
  BatchRun r = Run({"--print", "--quiet", "--copies", "3", "--output", "-", "T.LBL"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, Joined(ScreenCopies(kMixed, {1, 2, 3, 4, 5, 6}, 3)));
  EXPECT_EQ(r.err, "");
}

// LPT2_TABLE=send: each ESC @ of every copy on LPT2 is followed by the code page's table
// selection (ESC ( t 3 0 1 d2 d3, ESC t 1), and nothing else changes; off is as unset.
TEST_F(PrintCommand, TheTableSelectionFollowsEveryResetOfEveryCopy) {
  Write("T.LBL", kMixed);
  const std::vector<std::string> args = {"--print", "--port", "2", "--copies", "2", "T.LBL"};
  // A port's file target takes what each run sends after what it holds: one file per run.
  auto printed = [&](const std::string& name, std::vector<std::string> env) {
    env.push_back("STIKR_LPT2=" + Path(name));
    BatchRun r = Run(args, env);
    EXPECT_EQ(r.exitCode, 0) << name << r.err;
    return ReadFile(Path(name));
  };
  const std::string plain = printed("plain.prn", {});
  EXPECT_EQ(printed("off.prn", {"STIKR_LPT2_TABLE=off", "STIKR_LPT1_TABLE=send"}), plain);
  struct Case {
    const char* codePage;
    std::string selection;
  } cases[] = {
      {"437", std::string("\x1B(t\x03\x00\x01\x01\x00\x1Bt\x01", 11)},
      {"858", std::string("\x1B(t\x03\x00\x01\x2C\x00\x1Bt\x01", 11)},
  };
  for (const Case& c : cases) {
    std::string expected;
    for (std::size_t at = 0; at < plain.size();) {
      std::size_t reset = std::min(plain.find("\x1B@", at), plain.size());
      expected += plain.substr(at, reset - at);
      if (reset < plain.size()) expected += "\x1B@" + c.selection;
      at = reset + 2;
    }
    std::string env = std::string("STIKR_CODEPAGE=") + c.codePage;
    EXPECT_EQ(printed(std::string(c.codePage) + ".prn", {"STIKR_LPT2_TABLE=send", env}), expected) << c.codePage;
  }
}

TEST_F(PrintCommand, OutputFileIsWrittenAnew) {
  Write("T.LBL", kMixed);
  Write("out.prn", std::string(5000, 'x'));
  BatchRun r = Run({"--print", "--quiet", "--labels", "1", "--output", "out.prn", "T.LBL"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(Path("out.prn")), Joined(ScreenCopies(kMixed, {1}, 1)));
}

// A run many times longer than the program's write buffer, of lines of every length up to 160
// and attribute codes of every length, margins changing: each copy is whole, in order, its
// bytes as a copy is made of (reset, margin, codes, text, CR LF; "-" and filler LF CR).
TEST_F(PrintCommand, ALongRunIsEveryCopyWholeAndInOrder) {
  const std::string letters = "HUWBINSDCEHUWBI";
  const std::map<char, std::string> codes = {
      {'H', "\x1BW1\x1B" "E"}, {'W', "\x1BW1\x0F"}, {'D', "\x1BP"},       {'N', "\x1Bx1"},
      {'B', "\x1BP\x1B" "E"},  {'E', "\x1BM"},       {'C', "\x0F"},        {'S', "\x0F\x1BM"},
      {'I', "\x1B" "4\x1B" "E"}, {'U', "\x1B-1\x1B" "E"}};
  std::string file = "@A" + letters + "\r\n@L 15\r\n@S 2\r\n";
  std::string copy, expected;
  for (int i = 1; i <= 300; ++i) {
    int margin = i * 7 % 256;
    file += "@M " + std::to_string(margin) + "\r\n";
    copy.clear();
    for (int j = 0; j < 15; ++j) {
      auto length = static_cast<std::size_t>((i * 15 + j) % 160 + 1);
      std::string text = (i + j) % 11 == 0 ? "-" : std::string(length, static_cast<char>('a' + j));
      file += text + "\r\n";
      copy += text == "-" ? std::string("\n\r")
                          : std::string("\x1B@\x1Bl") + static_cast<char>(margin) + codes.at(letters[j]) + text + "\r\n";
    }
    file += "\r\n";
    copy += "\n\r\n\r";
    expected += copy + copy;
  }
  Write("T.LBL", file);
  BatchRun r = Run({"--print", "--quiet", "--copies", "2", "--output", "out.prn", "T.LBL"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::string printed = ReadFile(Path("out.prn"));
  ASSERT_GT(expected.size(), 10u * 64 * 1024);
  EXPECT_EQ(printed.size(), expected.size());
  auto differ = std::mismatch(printed.begin(), printed.end(), expected.begin(), expected.end());
  EXPECT_TRUE(printed == expected) << "first difference at byte " << differ.first - printed.begin();
}

// A run far longer than what a target can hold untaken takes no more memory than a short
// one: the ends of the copies already taken are let go as the run goes on.
TEST_F(PrintCommand, ALongRunTakesNoMoreMemoryThanAShortOne) {
  auto labels = [](int count) {
    std::string file;
    for (int n = 1; n <= count; ++n) file += "Label " + std::to_string(n) + "\r\nA street\r\nA town\r\n\r\n";
    return file;
  };
  Write("SHORT.LBL", labels(2000));
  Write("LONG.LBL", labels(600000));  // about 25 MB of copies
  long few = PeakKilobytes(Binary(), {"--print", "--quiet", "--output", "/dev/null", "SHORT.LBL"}, temp_.Path());
  long many = PeakKilobytes(Binary(), {"--print", "--quiet", "--output", "/dev/null", "LONG.LBL"}, temp_.Path());
  EXPECT_LT(many - few, 10 * 1024) << few << " KB, then " << many << " KB";
}

// The label file cut short while it is printed: the run sees that the second reading found
// fewer labels than the first, says so and ends with code 11. The output is a pipe that is
// not read until the file has been cut, so the run is sure to be under way by then.
TEST_F(PrintCommand, ALabelFileCutShortWhileItIsPrintedEndsTheRunWithCode11) {
  std::string file;
  for (int i = 1; i <= 20000; ++i) file += "Label " + std::to_string(i) + "\r\n\r\n";
  Write("T.LBL", file);
  std::string command = "cd '" + temp_.Path() + "' && exec setsid -w '" + Binary() +
                        "' --print --output - T.LBL </dev/null 2>'" + Path("stderr") + "'";
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  pollfd ready{fileno(out), POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, 20000), 1);
  usleep(300 * 1000);  // the pipe fills and the run waits on it
  ASSERT_EQ(truncate(Path("T.LBL").c_str(), 0), 0);
  std::string printed;
  char chunk[65536];
  for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, out)) > 0;) printed.append(chunk, n);
  int status = pclose(out);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 11);
  std::string err = ReadFile(Path("stderr"));
  EXPECT_EQ(err.rfind("stikr: T.LBL changed while it was read (20000 labels were counted): printed ", 0), 0u) << err;
  EXPECT_NE(err.find(" of 20000, "), std::string::npos) << err;
  EXPECT_GT(printed.size(), 0u);
  EXPECT_EQ(printed.find("Label 20000\r"), std::string::npos);
}

// A print command gets the whole run as one job: it is started once.
TEST_F(PrintCommand, PrintCommandRunsOncePerRun) {
  Write("T.LBL", kMixed);
  std::string job = "|{ cat; echo JOB-END; } >>'" + Path("jobs") + "'";
  BatchRun r = Run({"--print", "--copies", "3", "T.LBL"}, {"STIKR_LPT1=" + job});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(Path("jobs")), Joined(ScreenCopies(kMixed, {1, 2, 3, 4, 5, 6}, 3)) + "JOB-END\n");
  EXPECT_EQ(r.err, "Printed 6 labels, 18 copies, on LPT1\n");
}

}  // namespace

namespace {

// ---- Stopping a run: a FIFO as the output, read slowly, and a signal half-way.

std::string StopFile(int labels) {
  std::string file;
  for (int i = 1; i <= labels; ++i) file += "Name " + std::to_string(i) + "\r\nStreet " + std::to_string(i) + "\r\n\r\n";
  return file;
}

// The copy of label i of StopFile: two Draft lines at margin 0, then the filler to 5 + 1.
std::string StopCopy(int i) {
  const std::string start = std::string("\x1B@\x1Bl") + '\0' + "\x1BP";
  return start + "Name " + std::to_string(i) + "\r\n" + start + "Street " + std::to_string(i) + "\r\n" +
         "\n\r\n\r\n\r\n\r";
}

struct StopCase {
  const char* name;
  int signo;
  int exitCode;
  const char* signalName;
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class PrintStop : public PrintCommand, public ::testing::WithParamInterface<StopCase> {};

TEST_P(PrintStop, WholeCopiesOnlyAndTheSummaryNamesTheNextLabel) {
  const StopCase& c = GetParam();
  constexpr int kLabels = 4000;
  constexpr int kCopies = 2;
  Write("T.LBL", StopFile(kLabels));
  std::string fifo = Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  fcntl(reader, F_SETFL, 0);

  std::string err = Path("stderr");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addclose(&actions, reader);
  std::string binary = Binary();
  std::string path = Path("T.LBL");
  std::vector<std::string> args = {"setsid", binary, "--print", "--copies", "2", "--output", fifo, path};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawnp(&pid, "setsid", &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  // The end of the FIFO only counts once the program has opened it.
  pollfd first{reader, POLLIN, 0};
  ASSERT_EQ(poll(&first, 1, 20000), 1) << ReadFile(err);
  // Slowly, so the run is still going when the signal comes.
  std::string got;
  char buffer[4096];
  bool signalled = false;
  for (;;) {
    ssize_t n = read(reader, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
    if (!signalled && got.size() > 100000) {
      kill(pid, c.signo);
      signalled = true;
    }
    usleep(2000);
  }
  close(reader);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(signalled) << got.size() << " bytes; " << ReadFile(err);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), c.exitCode);

  // Whole copies, in order: the bytes are the first `copies` copies of the run exactly.
  std::string expected;
  int copies = 0;
  while (expected.size() < got.size() && copies < kLabels * kCopies) expected += StopCopy(copies++ / kCopies + 1);
  ASSERT_EQ(got, expected) << "a copy was cut off";
  ASSERT_LT(copies, kLabels * kCopies);
  int labels = copies / kCopies;
  std::string summary = std::string("Stopped by ") + c.signalName + ": printed " + std::to_string(labels) + " labels, " +
                        std::to_string(copies) + " copies, to " + fifo;
  if (copies % kCopies != 0) summary += " (label " + std::to_string(labels + 1) + " got 1 of its copies)";
  summary += "; the next label is " + std::to_string(labels + 1) + "\n";
  EXPECT_EQ(ReadFile(err), summary);
}

const StopCase kStops[] = {
    {"Interrupt", SIGINT, 130, "SIGINT"},
    {"Terminate", SIGTERM, 143, "SIGTERM"},
};

INSTANTIATE_TEST_SUITE_P(Signals, PrintStop, ::testing::ValuesIn(kStops),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

}  // namespace
