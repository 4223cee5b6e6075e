// The command line as a user types it: the built program run in a directory of its own,
// without a terminal, each row checking the exit code, stdout and stderr. Options in any
// order and in their = and short forms, "--", standard input, the refusals, and the messages.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/options.h"

extern char** environ;

namespace {

const std::string kLabels = "Ann\r\n1 Road\r\n\r\nBob\r\n";
const std::string kBad = "Ann\r\n\r\n@Home\r\nBob\r\n";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Quoted(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Ran {
  int exitCode = -1;
  std::string out, err;
};

// What stdout must hold: a text, or the bytes of a print of T.LBL made beside the row.
enum class Out { Text, OneCopy, TwoCopies, Help };

struct Row {
  const char* name;
  std::vector<std::string> args;
  int exitCode;
  Out out;
  std::string outText;  // for Out::Text
  std::string err;      // a pattern (fnmatch, no escapes): '*' stands for the directory's DOS path
  const char* input = nullptr;        // a file of the directory given as standard input
  const char* appendOutTo = nullptr;  // stdout appended to this file (">>"), its text not checked
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// A directory of its own with T.LBL, BAD.LBL, a label file named -h and a captured run.
class CommandLine : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/clXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    WriteFile(Path("T.LBL"), kLabels);
    WriteFile(Path("BAD.LBL"), kBad);
    WriteFile(Path("-h"), kLabels);
    oneCopy_ = Print({"--print", "--quiet", "--output", "one.prn", "T.LBL"}, "one.prn");
    twoCopies_ = Print({"--print", "--quiet", "--copies", "2", "--output", "two.prn", "T.LBL"}, "two.prn");
    WriteFile(Path("cap.prn"), oneCopy_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  Ran Run(const std::vector<std::string>& args, const char* input = nullptr, const char* appendOutTo = nullptr) const {
    std::string command = "cd " + Quoted(dir_) + " && exec setsid -w " + Quoted(STIKR_PROGRAM);
    for (const std::string& a : args) command += " " + Quoted(a);
    command += " <" + Quoted(input != nullptr ? Path(input) : "/dev/null");
    command += appendOutTo != nullptr ? " >>" + Quoted(Path(appendOutTo)) : " >" + Quoted(Path(".out"));
    command += " 2>" + Quoted(Path(".err"));
    int status = std::system(command.c_str());
    Ran r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(Path(".out"));
    r.err = ReadFile(Path(".err"));
    return r;
  }

  std::string Print(const std::vector<std::string>& args, const std::string& output) const {
    Ran r = Run(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return ReadFile(Path(output));
  }

  std::string Expected(const Row& row) const {
    switch (row.out) {
      case Out::OneCopy: return oneCopy_;
      case Out::TwoCopies: return twoCopies_;
      case Out::Help: return cli::kHelpText;
      case Out::Text: break;
    }
    return row.outText;
  }

  std::string dir_;
  std::string oneCopy_, twoCopies_;
};

TEST_P(CommandLine, ExitCodeStdoutAndStderr) {
  const Row& row = GetParam();
  Ran r = Run(row.args, row.input, row.appendOutTo);
  EXPECT_EQ(r.exitCode, row.exitCode) << r.err;
  if (row.appendOutTo == nullptr) {
    EXPECT_TRUE(r.out == Expected(row)) << "stdout: " << r.out;
  }
  EXPECT_EQ(fnmatch(row.err.c_str(), r.err.c_str(), FNM_NOESCAPE), 0) << "stderr: " << r.err << "wanted: " << row.err;
  // Whatever the command line, the label files are never written.
  EXPECT_EQ(ReadFile(Path("T.LBL")), kLabels);
  EXPECT_EQ(ReadFile(Path("BAD.LBL")), kBad);
}

const std::string kWidthRefused = "stikr: --width needs inches as a plain decimal above 0, at most 15, not '";

const Row kRows[] = {
    // Options in any order, and their = and short forms.
    {"OptionsAfterTheFile", {"--print", "T.LBL", "--copies", "2", "--output", "-"}, 0, Out::TwoCopies, "",
     "Printed 2 labels, 4 copies, to standard output\n"},
    {"OptionsAroundTheFile", {"--copies", "2", "T.LBL", "--quiet", "--print", "--output", "-"}, 0, Out::TwoCopies, "",
     ""},
    {"EqualsForms", {"--print", "--copies=2", "--output=-", "--quiet", "T.LBL"}, 0, Out::TwoCopies, "", ""},
    {"ShortForms", {"-p", "-c", "2", "-o", "-", "-q", "T.LBL"}, 0, Out::TwoCopies, "", ""},
    {"ShortFormsJoined", {"-pqc2", "-o-", "T.LBL"}, 0, Out::TwoCopies, "", ""},
    {"ShortLabels", {"-p", "-l", "1-2", "-q", "-o", "-", "T.LBL"}, 0, Out::OneCopy, "", ""},
    {"ShortPort", {"-p", "-P", "4", "T.LBL"}, 1, Out::Text, "", "stikr: --port needs 1, 2 or 3, not '4'\n"},
    {"RenderWithOptionsAfterTheFile", {"--render", "cap.prn", "--output", "r.pdf"}, 0, Out::Text,
     "Drew 2 label(s) in r.pdf\n", ""},
    {"Help", {"-h"}, 0, Out::Help, "", ""},
    {"HelpLong", {"--help"}, 0, Out::Help, "", ""},
    {"Version", {"-V"}, 0, Out::Text, "stikr 1.0\n", ""},
    // Unknown options and wrong forms: one line, a pointer to --help, exit code 1.
    {"UnknownShort", {"-x"}, 1, Out::Text, "", "stikr: unknown option -x (see 'stikr --help')\n"},
    {"UnknownShortInAGroup", {"-pqx", "T.LBL"}, 1, Out::Text, "", "stikr: unknown option -x (see 'stikr --help')\n"},
    {"UnknownLong", {"--print", "--frob", "T.LBL"}, 1, Out::Text, "",
     "stikr: unknown option --frob (see 'stikr --help')\n"},
    {"UnknownLongWithAValue", {"--frob=3"}, 1, Out::Text, "", "stikr: unknown option --frob (see 'stikr --help')\n"},
    {"Ambiguous", {"--lab", "3", "T.LBL"}, 1, Out::Text, "", "stikr: option --lab is ambiguous (see 'stikr --help')\n"},
    {"MissingValue", {"-p", "T.LBL", "--copies"}, 1, Out::Text, "",
     "stikr: --copies needs a value (see 'stikr --help')\n"},
    {"MissingShortValue", {"-p", "T.LBL", "-o"}, 1, Out::Text, "",
     "stikr: --output needs a value (see 'stikr --help')\n"},
    {"ValueForAFlag", {"--quiet=yes", "-p", "T.LBL"}, 1, Out::Text, "", "stikr: --quiet takes no value\n"},
    // "--" and a file named -h.
    {"FileNamedDashHAfterDashDash", {"-p", "-q", "-o", "-", "--", "-h"}, 0, Out::OneCopy, "", ""},
    {"FileNamedDashHAsDotSlash", {"-p", "-q", "-o", "-", "./-h"}, 0, Out::OneCopy, "", ""},
    {"OptionsEndAtDashDash", {"-p", "--", "--quiet"}, 2, Out::Text, "",
     "stikr: --quiet (*\\--QUIET) not found in current drive/directory/path\n"},
    // Standard input, read once: both passes see the same bytes.
    {"StandardInput", {"-p", "-q", "-o", "-", "-"}, 0, Out::OneCopy, "", "", "T.LBL"},
    {"StandardInputTwoCopies", {"-p", "-c", "2", "-o", "-", "-"}, 0, Out::TwoCopies, "",
     "Printed 2 labels, 4 copies, to standard output\n", "T.LBL"},
    {"StandardInputBadCommand", {"-p", "-o", "-", "-"}, 4, Out::Text, "",
     "stikr: -:3: @Home: Legal @cmds are A, L, M, S\n", "BAD.LBL"},
    {"StandardInputPreview", {"--preview", "-", "-o", "s.pdf"}, 0, Out::Text, "Drew 2 label(s) in s.pdf\n", "",
     "T.LBL"},
    {"StandardInputPreviewNeedsOutput", {"--preview", "-"}, 1, Out::Text, "",
     "stikr: --preview of standard input (-) needs --output to name the drawing\n", "T.LBL"},
    {"StandardInputRender", {"--render", "-", "-o", "r.pdf"}, 0, Out::Text, "Drew 2 label(s) in r.pdf\n", "",
     "cap.prn"},
    {"StandardInputOnTheScreen", {"-"}, 1, Out::Text, "",
     "stikr: the screen reads its keys from the terminal and its label file by name, not from standard input (-): "
     "name the file, or use --print or --preview\n",
     "T.LBL"},
    // One message style: the file as typed, with its DOS path where the two differ.
    {"CommandErrorAtItsLine", {"-p", "BAD.LBL"}, 4, Out::Text, "",
     "stikr: BAD.LBL:3: @Home: Legal @cmds are A, L, M, S\n"},
    {"CommandErrorAsTyped", {"--preview", "bad.lbl"}, 4, Out::Text, "",
     "stikr: bad.lbl:3: @Home: Legal @cmds are A, L, M, S\n"},
    {"CommandErrorBeforeTheScreen", {"--find", "Bob", "BAD.LBL"}, 4, Out::Text, "",
     "stikr: BAD.LBL:3: @Home: Legal @cmds are A, L, M, S\n"},
    {"NotFoundAsTyped", {"-p", "none.lbl"}, 2, Out::Text, "",
     "stikr: none.lbl (C:\\*\\NONE.LBL) not found in current drive/directory/path\n"},
    // Repeated options, values that are options, numbers with leading zeros.
    {"GivenTwice", {"-p", "-l", "1", "--labels", "2", "T.LBL"}, 1, Out::Text, "", "stikr: --labels given twice\n"},
    {"GivenTwiceShortAndLong", {"-p", "--print", "T.LBL"}, 1, Out::Text, "", "stikr: --print given twice\n"},
    {"OutputGivenTwice", {"-p", "-o", "a", "-o", "b", "T.LBL"}, 1, Out::Text, "", "stikr: --output given twice\n"},
    {"ValueThatIsAnOption", {"-p", "--output", "--labels", "T.LBL"}, 1, Out::Text, "",
     "stikr: --output needs a value, not the option '--labels' (for that very value, give --output=--labels)\n"},
    {"ValueThatIsAShortOption", {"-p", "-o", "-q", "T.LBL"}, 1, Out::Text, "",
     "stikr: --output needs a value, not the option '-q' (for that very value, give --output=-q)\n"},
    {"ValueThatIsAnOptionGivenWithEquals", {"-p", "-q", "--output=--labels", "T.LBL"}, 0, Out::Text, "", ""},
    {"LabelListFromTheFirst", {"-p", "-q", "-l", "-2", "-o", "-", "T.LBL"}, 0, Out::OneCopy, "", ""},
    {"LeadingZeros", {"-p", "-c", "0000000002", "-o", "-", "-q", "T.LBL"}, 0, Out::TwoCopies, "", ""},
    {"LeadingZerosOutOfRange", {"-p", "-c", "0001000", "T.LBL"}, 1, Out::Text, "",
     "stikr: --copies needs a number from 1 to 999, not '0001000'\n"},
    {"PortsNumber", {"--ports", "4"}, 1, Out::Text, "", "stikr: --ports needs 1, 2 or 3, not '4'\n"},
    // --width: plain decimals only.
    {"WidthExponent", {"--preview", "--width", "1e-300", "-o", "w.pdf", "T.LBL"}, 1, Out::Text, "",
     kWidthRefused + "1e-300'\n"},
    {"WidthHexadecimal", {"--preview", "--width", "0x1p3", "-o", "w.pdf", "T.LBL"}, 1, Out::Text, "",
     kWidthRefused + "0x1p3'\n"},
    {"WidthLeadingBlank", {"--preview", "--width", " 3", "-o", "w.pdf", "T.LBL"}, 1, Out::Text, "",
     kWidthRefused + " 3'\n"},
    {"WidthTrailingBlank", {"--preview", "--width", "3 ", "-o", "w.pdf", "T.LBL"}, 1, Out::Text, "",
     kWidthRefused + "3 '\n"},
    {"WidthSign", {"--render", "--width=+3", "-o", "w.pdf", "cap.prn"}, 1, Out::Text, "", kWidthRefused + "+3'\n"},
    {"WidthTwoPoints", {"--preview", "--width", "3.5.1", "-o", "w.pdf", "T.LBL"}, 1, Out::Text, "",
     kWidthRefused + "3.5.1'\n"},
    {"WidthPlainDecimal", {"--preview", "--width", "03.50", "-o", "w.pdf", "T.LBL"}, 0, Out::Text,
     "Drew 2 label(s) in w.pdf\n", ""},
    {"WidthEndingInAPoint", {"--render", "--width=4.", "-o", "w.pdf", "cap.prn"}, 0, Out::Text,
     "Drew 2 label(s) in w.pdf\n", ""},
    // An output that is the label file under another spelling is refused before it is opened.
    {"OutputIsTheLabelFileInOtherCapitals", {"-p", "-o", "T.LBL", "t.lbl"}, 1, Out::Text, "",
     "stikr: the output T.LBL is the label file itself\n"},
    {"StandardOutputAppendedToTheLabelFile", {"-p", "-o", "-", "T.LBL"}, 1, Out::Text, "",
     "stikr: standard output is the label file itself\n", nullptr, "T.LBL"},
    {"DrawingIsTheLabelFileInOtherCapitals", {"--preview", "-o", "T.LBL", "t.lbl"}, 1, Out::Text, "",
     "stikr: the drawing would overwrite T.LBL: name another file with --output\n"},
};

INSTANTIATE_TEST_SUITE_P(Rows, CommandLine, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// The label file under its 8.3 alias, a symlink and a hard link, as the output of --print and
// --preview: refused, the file as it was.
TEST_F(CommandLine, AnOutputThatIsTheLabelFileUnderAnyNameIsRefused) {
  const std::string labels = "customer-addresses.lbl";
  WriteFile(Path(labels), kLabels);
  ASSERT_EQ(symlink(labels.c_str(), Path("link.lbl").c_str()), 0);
  ASSERT_EQ(link(Path(labels).c_str(), Path("hard.lbl").c_str()), 0);
  WriteFile(Path("mail.pdf"), kLabels);
  struct Case {
    std::vector<std::string> args;
    std::string file;
  };
  for (const Case& c : std::vector<Case>{{{"-p", "-o", labels, "CUSTOM~1.LBL"}, labels},
                                         {{"-p", "-o", "link.lbl", labels}, labels},
                                         {{"-p", "-o", "hard.lbl", labels}, labels},
                                         {{"--preview", "-o", "link.lbl", "CUSTOM~1.LBL"}, labels},
                                         {{"--preview", "mail.PDF"}, "mail.pdf"}}) {
    Ran r = Run(c.args);
    std::string line;
    for (const std::string& a : c.args) line += " " + a;
    EXPECT_EQ(r.exitCode, 1) << line << ": " << r.err;
    EXPECT_EQ(r.err.rfind("stikr: ", 0), 0u) << r.err;
    EXPECT_EQ(ReadFile(Path(c.file)), kLabels) << line;
  }
}

// A bad command's line number, counted as an editor counts, whatever came before it: long
// files, lines longer than a label line, UTF-8 and code page 437 text, comments and commands,
// and lines past a label's height (passed over unread, a bad command among them included);
// through the two readings of --print and --preview and the seek of --find.
TEST_F(CommandLine, ACommandErrorNamesItsLine) {
  struct Case {
    const char* name;
    std::string before;  // the file up to the bad command
  };
  std::string many;
  for (int i = 0; i < 3000; ++i) many += "Name " + std::to_string(i) + "\r\n.note\r\n@M 2\r\nStreet\r\n\r\n";
  const std::vector<Case> cases = {
      {"first line", ""},
      {"after many labels", many},
      {"after a long line", "Ann\r\n" + std::string(70000, 'x') + "\r\n\r\n"},
      {"after UTF-8 and code page 437", "M\xC3\xBC" "ller\r\n\r\n\x81" "ber\r\n\xDB\xDB\r\n\r\n"},
      {"Unix line ends", "Ann\n1 Road\n\n@L 2\n.c\n"},
      {"past a label's height", "@L 1\r\nAnn\r\n@Q skipped\r\nnot printed\r\n\r\n"},
  };
  for (const Case& c : cases) {
    std::size_t line = static_cast<std::size_t>(std::count(c.before.begin(), c.before.end(), '\n')) + 1;
    WriteFile(Path("X.LBL"), c.before + "@Q7\r\nBob\r\n");
    std::string wanted = "stikr: X.LBL:" + std::to_string(line) + ": @Q7: Legal @cmds are A, L, M, S\n";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--print", "-o", "/dev/null", "X.LBL"}, {"--preview", "-o", "x.pdf", "X.LBL"}, {"--find", "zz", "X.LBL"}}) {
      Ran r = Run(args);
      EXPECT_EQ(r.exitCode, 4) << c.name << ", " << args[0];
      EXPECT_EQ(r.err, wanted) << c.name << ", " << args[0];
    }
  }
}

// Starts the program on its own, stdin from /dev/null, its stderr into a file; the pid.
pid_t Spawn(const std::string& dir, const std::vector<std::string>& args, const std::string& err) {
  std::vector<std::string> words = {STIKR_PROGRAM};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

// The exit code of the program once it ends; one that is still there after 20 s is killed
// (-1), so that a hang fails the test instead of stopping it.
int ExitCodeOf(pid_t pid) {
  int status = 0;
  for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; waited += 10) {
    if (waited >= 20000) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An --output file that another run holds (its lock, as a run holds it) is not touched while
// this run waits for it: a run that ends there (two stop signals) leaves it as it was, and
// one that gets it writes its own bytes alone, not mixed with the other's.
TEST_F(CommandLine, AnOutputIsEmptiedOnlyUnderTheRunsLock) {
  const std::string before = "the first run's 23 bytes";
  for (bool stopped : {true, false}) {
    WriteFile(Path("out.prn"), before);
    int held = open(Path("out.prn").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    pid_t pid = Spawn(dir_, {"--print", "--quiet", "--output", "out.prn", "T.LBL"}, Path(".err"));
    ASSERT_GT(pid, 0);
    // Time enough to read the file, find the printer ready and reach its first byte.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(ReadFile(Path("out.prn")), before) << "emptied before the lock was taken";
    if (stopped) {
      kill(pid, SIGINT);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      kill(pid, SIGINT);
      EXPECT_EQ(ExitCodeOf(pid), 130) << ReadFile(Path(".err"));
      close(held);
      EXPECT_EQ(ReadFile(Path("out.prn")), before);
    } else {
      close(held);
      EXPECT_EQ(ExitCodeOf(pid), 0) << ReadFile(Path(".err"));
      EXPECT_TRUE(ReadFile(Path("out.prn")) == oneCopy_) << ReadFile(Path("out.prn"));
    }
  }
}

// A stop while standard input is still coming ends the run at once, with nothing printed and
// the old output as it was.
TEST_F(CommandLine, AStopWhileStandardInputIsReadPrintsNothing) {
  WriteFile(Path("out.prn"), "old output");
  ASSERT_EQ(mkfifo(Path("in").c_str(), 0600), 0);
  std::string command = "exec " + Quoted(STIKR_PROGRAM) + " --print --output out.prn - <in 2>.err";
  pid_t pid = -1;
  std::vector<std::string> words = {"bash", "-c", command};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
  ASSERT_EQ(posix_spawnp(&pid, "bash", &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int writer = open(Path("in").c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "Ann\r\n\r\n", 7), 7);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto start = std::chrono::steady_clock::now();
  kill(pid, SIGINT);
  int code = ExitCodeOf(pid);
  auto took = std::chrono::steady_clock::now() - start;
  close(writer);
  EXPECT_EQ(code, 130) << ReadFile(Path(".err"));
  EXPECT_LT(took, std::chrono::seconds(1));
  EXPECT_EQ(ReadFile(Path(".err")), "stikr: stopped while standard input was read; nothing was printed\n");
  EXPECT_EQ(ReadFile(Path("out.prn")), "old output");
}

}  // namespace
