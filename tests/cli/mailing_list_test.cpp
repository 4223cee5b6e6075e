// Mailing lists, whole: each shape of CSV read through the program on the screen (the rows
// between the label's borders, label after label) and through the built program's
// --print --output - (the bytes), both against the labels the file holds; the errors with
// their messages and codes; and files a real spreadsheet program exported.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/keyloop.h"
#include "cli/mailinglist.h"
#include "cli/options.h"
#include "pc/cp437.h"
#include "pc/host.h"
#include "support/harness.h"
#include "support/utf16.h"

namespace {

using namespace stikrtest;
using Labels = std::vector<std::vector<std::string>>;  // each label's lines, in UTF-8

// Carries a shape's options from ShownLabels to MailingListMain, which takes no arguments of its
// own; the file name goes the separate way of Args.
constexpr char kOptionsVariable[] = "STIKR_TEST_CSV_OPTIONS";

// The program on the screen with the mailing list options of kOptionsVariable (words
// separated by blanks), as the command line gives them.
int MailingListMain() {
  // The first word stands for the program's name, as argv[0] does on a real command line.
  std::vector<std::string> words{"stikr"};
  std::istringstream in(std::getenv(kOptionsVariable) != nullptr ? std::getenv(kOptionsVariable) : "");
  for (std::string w; in >> w;) words.push_back(w);
  // These pointers reach into the strings of `words`, so the list must be complete before this
  // loop and stay unchanged until ParseOptions has returned.
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  cli::Options options;
  std::string error;
  // A shape whose options do not parse ends with 99, which ShownLabels reports because it expects
  // exit code 0.
  if (!cli::ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error)) return 99;
  cli::TakeMailingListOptions(options.mailing, pc::CurrentHost().Drive());
  return app::Main();
}

// Reads in binary, so CR, LF and NUL come back as they stand. A file that cannot be opened gives
// an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A copy as the print run sends it: each line reset, margin, draft codes, text, CR LF; the
// rest of the height and the skip as LF CR.
std::string Copy(const std::vector<std::string>& lines, int height = 5, int skip = 1) {
  std::string bytes;
  for (const std::string& line : lines) {
    // The NUL is added as a single character, because a C string appended to a std::string ends at
    // its first NUL.
    bytes += std::string("\x1b@\x1bl") + '\0' + "\x1bP" + pc::Utf8ToCodePage(line) + "\r\n";
  }
  // With the defaults, a label of one line is followed by five LF CR pairs (i from 1 to 5); three
  // lines at height 3 and skip 2 are followed by two. Lines beyond height plus skip would add
  // none.
  for (int i = static_cast<int>(lines.size()); i < height + skip; ++i) bytes += "\n\r";
  return bytes;
}

// One mailing list with the labels it must give. The same entry serves the screen test and the
// print test, so `labels` is in UTF-8 and each test converts it to what it compares.
struct Shape {
  const char* name;
  std::string file;  // its name in the directory
  std::string bytes;
  std::vector<std::string> options;
  Labels labels;
  // Height and skip matter to the print test alone. The defaults equal those of Copy, and a shape
  // sets them when its layout does.
  int height = 5;
  int skip = 1;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Shape.
// Failure messages then show the case's name instead of a dump of the struct.
void PrintTo(const Shape& s, std::ostream* out) { *out << s.name; }

// Gives three lines and a skip of two, hence the 3 and 2 in HeaderWithLayout. The placeholders mix
// cases and a column number: {name} and {PHONE} must match the columns Name and Phone, and {3} is
// City. The expected labels have no line for .Members, and none for "Tel: " when the phone is
// empty.
const char kLayout[] = "@L3\r\n@S2\r\n.Members\r\n{name}\r\nTel: {PHONE}\r\n{3}\r\n";

// Must be defined before kShapes, which uses it: objects in one source file are initialised from
// top to bottom.
const std::string kLongField(200, 'x');

// The labels record the reading rules: empty fields give no line and records of empty fields no
// label, a line break inside quotes starts a new line, and seven fields keep the first five. A
// field of 200 characters is cut to 160, and fields such as @L2 or - stay plain text. Some
// literals are split, as in "\xDF" "e 1", because a hex escape would otherwise swallow the
// following e as another digit.
const Shape kShapes[] = {
    {"QuotedSeparatorsAndQuotes", "M.CSV", "\"N\xC3\xBA\xC3\xB1" "ez, Jr.\",\"He said \"\"hi\"\"\",x\r\n", {},
     {{"Núñez, Jr.", "He said \"hi\"", "x"}}},
    {"LineBreaksInAField", "M.CSV", "Ann,\"12 Road\r\nFlat 3\nBack\",Town\nBob,\"\",Rome\n", {},
     {{"Ann", "12 Road", "Flat 3", "Back", "Town"}, {"Bob", "Rome"}}},
    {"EmptyFieldsAndRecords", "M.CSV", "Ann,,Town\r\n,,\r\n\r\n,\r\nBob,,\r\n", {}, {{"Ann", "Town"}, {"Bob"}}},
    {"FieldsLikeCommandsCommentsDashesAndStamps", "M.CSV",
     "@Home Networks GmbH,.kom Verein e.V.,-,!@DATE\r\n@L2,-\r\n", {},
     {{"@Home Networks GmbH", ".kom Verein e.V.", "-", "!@DATE"}, {"@L2", "-"}}},
    {"LongFieldsAndLongRecords", "M.CSV", kLongField + ",2,3,4,5,6,7\r\n", {},
     {{std::string(160, 'x'), "2", "3", "4", "5"}}},
    {"ByteOrderMark", "M.CSV", "\xEF\xBB\xBFM\xC3\xBCller,Stra\xC3\x9F" "e 1\r\n", {}, {{"Müller", "Straße 1"}}},
    {"Utf16LittleEndianTabs", "M.TXT", Utf16Le("Name\tCity\r\nM\u00fcller\t\"K\u00f6ln, Ost\"\r\n"),
     {"--csv", "--header"}, {{"Müller", "Köln, Ost"}}},
    {"Windows1252", "M.CSV", "Ann,Berlin\r\nM\xFCller,Stra\xDF" "e 1\r\n", {}, {{"Ann", "Berlin"}, {"Müller", "Straße 1"}}},
    {"Semicolons", "M.CSV", "Ann;Main St, 1;Town\r\nBob;\"A;B\";\r\n", {}, {{"Ann", "Main St, 1", "Town"}, {"Bob", "A;B"}}},
    {"TabsByName", "M.TSV", "Ann\tMain St, 1\r\n", {}, {{"Ann", "Main St, 1"}}},
    {"SeparatorGiven", "M.CSV", "Ann|Main St, 1\r\n", {"--separator", "|"}, {{"Ann", "Main St, 1"}}},
    {"HeaderWithLayout", "M.CSV", "Name,Phone,City\r\nAnn,123,Berlin\r\nBob,,Paris\r\n\"-\",,@City\r\n",
     {"--layout", "LAYOUT.LBL"}, {{"Ann", "Tel: 123", "Berlin"}, {"Bob", "Paris"}, {"-", "@City"}}, 3, 2},
    {"HeaderWithoutLayout", "M.CSV", "Name,City\r\nAnn,Berlin\r\n", {"--header"}, {{"Ann", "Berlin"}}},
    {"NoHeader", "M.CSV", "Name,City\r\nAnn,Berlin\r\n", {}, {{"Name", "City"}, {"Ann", "Berlin"}}},
    {"NoHeaderWithLayout", "M.CSV", "Ann,Berlin\r\n", {"--no-header", "--layout", "NUMBERS.LBL"},
     {{"Berlin: Ann"}}},
};

// Each TEST_P on this class runs once per entry of kShapes, so a new entry is checked both on the
// screen and in print.
class MailingListShape : public ::testing::TestWithParam<Shape> {};

// The label lines the screen shows at each key wait, the labels stepped through with Space.
Labels ShownLabels(const Shape& s) {
  ProgramRun run;
  // Both layouts are there for each shape, so an entry's options can name either one.
  run.File(s.file, s.bytes).File("LAYOUT.LBL", kLayout).File("NUMBERS.LBL", "{2}: {1}\r\n");
  run.Entry(MailingListMain).Args({s.file});
  std::string options;
  for (const std::string& o : s.options) options += o + " ";
  run.Env(kOptionsVariable, options);
  // The first label shows before any key is pressed, so three labels need two Spaces.
  for (std::size_t i = 1; i < s.labels.size(); ++i) run.Keys({Space});
  run.Keys({Esc, Key('y')});
  RunResult r = run.Run();
  // An EXPECT and not an ASSERT, since GoogleTest's ASSERT macros return without a value and this
  // function must return one.
  EXPECT_EQ(r.exitCode, 0) << r.Describe();
  Labels shown;
  for (const Screen& screen : r.screens) {
    // 0xC0 is the lower left corner in code page 437 and marks the row below the label's last
    // line. The cast matters where char is signed: the byte would then compare as -64 and the
    // border would go unnoticed.
    std::vector<std::string> lines;
    // The label's lines stand between its borders, from row 8.
    for (int row = 8; row <= 24 && static_cast<std::uint8_t>(screen.Text(1, row, 1)[0]) != 0xC0; ++row) {
      lines.push_back(screen.Trimmed(row));
    }
    // Screens after the last label, such as the one waiting for the y after Esc, are dropped. Too
    // few screens still fail, because the lists then differ in length.
    if (shown.size() < s.labels.size()) shown.push_back(lines);
  }
  return shown;
}

TEST_P(MailingListShape, TheViewShowsEachRecordsLines) {
  const Shape& s = GetParam();
  // Converting to the code page comes before cutting, so that 79 counts characters: ü is one byte
  // there but two in UTF-8. The line of 160 x's is therefore expected as 79.
  Labels expected;
  for (const auto& label : s.labels) {
    std::vector<std::string> lines;
    // The view shows a line's first 79 characters.
    for (const std::string& line : label) lines.push_back(pc::Utf8ToCodePage(line).substr(0, 79));
    expected.push_back(lines);
  }
  EXPECT_EQ(ShownLabels(s), expected);
}

TEST_P(MailingListShape, PrintSendsEachRecordsLines) {
  const Shape& s = GetParam();
  // The process number keeps test processes that run beside each other out of one another's files.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("stikr-csv-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // Each stream is a temporary that closes at the end of its statement, so the file is fully
  // written before the program starts.
  std::ofstream(dir / s.file, std::ios::binary) << s.bytes;
  std::ofstream(dir / "LAYOUT.LBL", std::ios::binary) << kLayout;
  std::ofstream(dir / "NUMBERS.LBL", std::ios::binary) << "{2}: {1}\r\n";
  // setsid gives the program a session without a controlling terminal, and -w makes it wait and
  // pass on the program's exit code.
  std::string command = "cd '" + dir.string() + "' && setsid -w '" STIKR_PROGRAM "' --print --quiet --output out.prn";
  // The quotes keep the shell from acting on an option such as the | of SeparatorGiven.
  for (const std::string& o : s.options) command += " '" + o + "'";
  command += " " + s.file + " </dev/null 2>err.txt";
  int status = std::system(command.c_str());
  std::string expected;
  for (const auto& label : s.labels) expected += Copy(label, s.height, s.skip);
  // Both checks are EXPECTs, so a failure still reaches remove_all; err.txt has to be read before
  // that.
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile((dir / "err.txt").string());
  EXPECT_EQ(ReadFile((dir / "out.prn").string()), expected);
  std::filesystem::remove_all(dir);
}

// The case's name becomes part of the test's name, so names in kShapes must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Shapes, MailingListShape, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The built program in a directory of its own, no terminal.
class MailingListRun : public ::testing::Test {
 protected:
  // The name is the same for each test in a process; that works because TearDown removes the
  // directory before the next test sets up.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("stikr-csv-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Replaces a file that exists, which lets a test swap M.CSV between runs. Subdirectories in the
  // name must have been created first.
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  // Runs the program; its exit code, with standard error in `err` and output in `out`.
  int Run(const std::vector<std::string>& args, const std::string& env = "") {
    // `env` goes into the shell command as it is, as an assignment such as NAME='value' that holds
    // for this one command. The caller does the quoting.
    std::string command = "cd '" + dir_.string() + "' && " + env + " setsid -w '" STIKR_PROGRAM "'";
    // Arguments are wrapped in single quotes, so they must not contain one themselves.
    for (const std::string& a : args) command += " '" + a + "'";
    command += " </dev/null >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    // The shell truncates both files at each run, so `out` and `err` describe the latest run
    // alone.
    out = ReadFile(Path("out.txt"));
    err = ReadFile(Path("err.txt"));
    // -1 is no exit code, so a shell that did not exit normally cannot match an expected one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

  std::filesystem::path dir_;
  std::string out, err;
};

// A mailing list or set of options that must be refused, with the exit code and the pieces of text
// that standard error must contain, in whatever order.
struct ErrorCase {
  const char* name;
  std::string csv;
  std::vector<std::string> options;
  // In the table 9 goes with a fault in a record, and 10 with a placeholder or copies column that
  // names no column.
  int exitCode;
  std::vector<std::string> messages;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

// MailingListRun is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class MailingListError : public MailingListRun, public ::testing::WithParamInterface<ErrorCase> {};

const ErrorCase kErrors[] = {
    // The records before the fault are good: --print reads the whole file before it prints.
    {"UnclosedQuote", "Ann,Berlin\r\nBob,Paris\r\n\"Carl,Rome\r\nDora,Oslo\r\n", {}, 9,
     {"M.CSV - ERROR in the mailing list", "line 3: a quoted field is not closed"}},
    {"StrayQuote", "Ann,Berlin\r\nBob,\"Paris\"x\r\n", {}, 9, {"line 2: a stray quote"}},
    {"MissingPlaceholder", "Name,Street,City\r\nAnn,1 Road,Berlin\r\n", {"--layout", "L.LBL"}, 10,
     {"L.LBL - ERROR in the mailing list", "the placeholder {Phone} names no column",
      "The columns are Name, Street, City."}},
    {"NamedPlaceholderWithoutHeader", "Ann,1 Road,Berlin\r\n", {"--layout", "L.LBL", "--no-header"}, 10,
     {"the placeholder {Name} names no column", "The columns are {1} to {3} (no header)."}},
    {"CopiesColumnMissing", "Name,City\r\nAnn,Berlin\r\n", {"--header", "--copies-column", "Count"}, 10,
     {"--copies-column Count: no such column", "The columns are Name, City."}},
    {"CopiesOutOfRange", "Name,Copies\r\nAnn,2\r\nBob,1000\r\n", {"--header", "--copies-column", "copies"}, 9,
     {"line 3: the copies \"1000\" are not a number from 0 to 999"}},
    {"CopiesNotANumber", "Name,Copies\r\nAnn,two\r\n", {"--header", "--copies-column", "Copies"}, 9,
     {"line 2: the copies \"two\" are not a number from 0 to 999"}},
};

TEST_P(MailingListError, TheMessageAndCodeAndNothingPrinted) {
  const ErrorCase& c = GetParam();
  Write("M.CSV", c.csv);
  Write("L.LBL", "{Name}\r\nTel: {Phone}\r\n");
  std::vector<std::string> args{"--print", "--output", "out.prn"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  args.push_back("M.CSV");
  EXPECT_EQ(Run(args), c.exitCode) << err;
  for (const std::string& m : c.messages) EXPECT_NE(err.find(m), std::string::npos) << err;
  // The output file must not even be created, though the records before the fault could have been
  // printed.
  EXPECT_FALSE(Exists("out.prn"));
}

INSTANTIATE_TEST_SUITE_P(Errors, MailingListError, ::testing::ValuesIn(kErrors),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// On the screen a malformed file is the start-up report, and its exit code.
TEST(MailingListScreen, AMalformedFileIsTheStartUpReport) {
  ProgramRun run;
  // No keys are queued: the report has to end the run without waiting for one.
  run.File("M.CSV", "Ann,Berlin\r\n\"Bob,Paris\r\n").Args({"M.CSV"});
  RunResult r = run.Run();
  EXPECT_EQ(r.endedBy, EndedBy::Halt) << r.Describe();
  EXPECT_EQ(r.exitCode, 9);
  EXPECT_EQ(r.final.Trimmed(7), "C:\\M.CSV - ERROR in the mailing list");
  EXPECT_EQ(r.final.Trimmed(8), "line 2: a quoted field is not closed");
}

// The N key and the picker open a mailing list as they open a label file, and Home reads it
// again from its first record.
TEST(MailingListScreen, TheNewFileDialogThePickerAndHome) {
  ProgramRun run;
  run.File("STIKR.LBL", "Carl\r\n").File("M.CSV", "Ann,@Home\r\nBob,-\r\n").Args({"STIKR.LBL"});
  // The pattern typed into the dialog brings up the picker, and the Enter that follows takes
  // M.CSV, the one CSV file there.
  run.Keys({Key('n')}).Type("*.csv\r");
  run.Keys({Enter, Space, Key('h'), Esc, Key('y')});
  RunResult r = run.Run();
  ASSERT_EQ(r.exitCode, 0) << r.Describe();
  std::vector<std::string> seen;
  for (const Screen& screen : r.screens) {
    // Screens of STIKR.LBL and others without this file on row 4 are passed over. The first six
    // characters of row 5 and the label's first line make entries such as "Lbl# 1Ann".
    if (screen.Trimmed(4) == "File: C:\\M.CSV") seen.push_back(screen.Trimmed(5).substr(0, 6) + screen.Trimmed(8));
  }
  std::vector<std::string> expected{"Lbl# 1Ann", "Lbl# 2Bob", "Lbl# 1Ann"};
  // Later screens may still show the file, so three are compared. The size is checked first
  // because resize would pad a shorter list with empty strings.
  ASSERT_GE(seen.size(), 3u) << r.Describe();
  seen.resize(3);
  EXPECT_EQ(seen, expected);
}

TEST_F(MailingListRun, CopiesComeFromTheColumn) {
  // An empty count means one copy, 0 means none, and blanks around a number are ignored: 2 + 1 + 0
  // + 3 makes 6 copies. Carl still counts among the 4 labels. The copies column itself gives no
  // line on the label.
  Write("M.CSV", "Name,Copies\r\nAnn,2\r\nBob,\r\nCarl,0\r\nDora, 3 \r\n");
  ASSERT_EQ(Run({"--print", "--header", "--copies-column", "Copies", "--output", "-", "M.CSV"}), 0) << err;
  EXPECT_EQ(out, Copy({"Ann"}) + Copy({"Ann"}) + Copy({"Bob"}) + Copy({"Dora"}) + Copy({"Dora"}) + Copy({"Dora"}));
  EXPECT_EQ(err, "Printed 4 labels, 6 copies, to standard output\n");
  // The chosen labels' copies only; without a header the column is its number.
  Write("M.CSV", "Ann,2\r\nBob,\r\nCarl,0\r\n");
  ASSERT_EQ(Run({"--print", "--labels", "1-2", "--copies-column", "2", "--output", "-", "M.CSV"}), 0) << err;
  EXPECT_EQ(out, Copy({"Ann"}) + Copy({"Ann"}) + Copy({"Bob"}));
  EXPECT_EQ(err, "Printed 2 labels, 3 copies, to standard output\n");
}

TEST_F(MailingListRun, LabelAndFindStartTheScreenAtARecord) {
  Write("M.CSV", "Ann,Berlin\r\nBob,Paris\r\n");
  // Exit code 6 is for a label number past the end and 7 for a text not found. Both come back
  // without a terminal, so the search is done before the screen starts.
  EXPECT_EQ(Run({"--label", "3", "M.CSV"}), 6);
  EXPECT_NE(err.find("M.CSV has 2 labels; there is no label 3"), std::string::npos) << err;
  EXPECT_EQ(Run({"--find", "rome", "M.CSV"}), 7);
  EXPECT_NE(err.find("no label of M.CSV contains \"rome\""), std::string::npos) << err;
  // A fault before the label sought is its report, before the screen.
  Write("M.CSV", "Ann,Berlin\r\n\"Bob,Paris\r\nCarl\r\n");
  EXPECT_EQ(Run({"--label", "3", "M.CSV"}), 9);
  EXPECT_NE(err.find("line 2: a quoted field is not closed"), std::string::npos) << err;
}

TEST_F(MailingListRun, EncodingGivenOrFromTheConfigurationFile) {
  Write("M.CSV", "M\x81ller,K\x94ln\r\n");  // code page 437 bytes
  ASSERT_EQ(Run({"--print", "--quiet", "--encoding", "CP437", "--output", "-", "M.CSV"}), 0) << err;
  EXPECT_EQ(out, Copy({"Müller", "Köln"}));
  std::filesystem::create_directories(dir_ / "config/stikr");
  // Takes the encoding from the file under another of its names, and the layout by its full path.
  Write("config/stikr/stikr.conf", "CSV_ENCODING=IBM437\nCSV_LAYOUT=" + Path("L.LBL") + "\n");
  Write("L.LBL", "@L2\r\n{2}, {1}\r\n");
  ASSERT_EQ(Run({"--print", "--quiet", "--no-header", "--output", "-", "M.CSV"}, "XDG_CONFIG_HOME='" + Path("config") + "'"), 0) << err;
  // The layout sets the height to 2 and leaves the skip at 1, so one line of text is followed by
  // two LF CR pairs.
  EXPECT_EQ(out, Copy({"Köln, Müller"}, 2));
  // An unknown encoding gives 1 when it comes from the option or the environment, and 78 when it
  // comes from the configuration file.
  EXPECT_EQ(Run({"--print", "--encoding", "NO-SUCH-CODE", "M.CSV"}), 1);
  EXPECT_NE(err.find("--encoding needs an encoding iconv knows"), std::string::npos) << err;
  EXPECT_EQ(Run({"--print", "M.CSV"}, "STIKR_CSV_ENCODING=NO-SUCH-CODE"), 1);
  EXPECT_NE(err.find("STIKR_CSV_ENCODING is 'NO-SUCH-CODE'"), std::string::npos) << err;
  Write("config/stikr/stikr.conf", "CSV_ENCODING=NO-SUCH-CODE\n");
  EXPECT_EQ(Run({"--print", "M.CSV"}, "XDG_CONFIG_HOME='" + Path("config") + "'"), 78);
}

TEST_F(MailingListRun, StandardInputWithCsv) {
  Write("in.txt", "Ann;Berlin\r\n");
  // Run always feeds /dev/null, so the command is built here. Standard input has no file name to
  // tell its kind, hence --csv; the semicolon is still found without an option.
  std::string command = "cd '" + dir_.string() + "' && setsid -w '" STIKR_PROGRAM
                        "' --print --quiet --csv --output - - <in.txt >out.txt 2>err.txt";
  int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(Path("err.txt"));
  EXPECT_EQ(ReadFile(Path("out.txt")), Copy({"Ann", "Berlin"}));
}

// A spreadsheet written here, saved as .ods and exported by LibreOffice as a user would:
// CSV in UTF-8, CSV with semicolons, and "Unicode text" (UTF-16 with tabs).
TEST_F(MailingListRun, LibreOfficeExportsReadRight) {
  // The first record has a comma, quotes, a semicolon and a cell of two paragraphs, which is
  // exported with a line break inside the field. Its phone is empty, so the "Tel: " line must drop
  // out.
  Write("club.fods",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
        " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
        " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\""
        " office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
        "<office:body><office:spreadsheet><table:table table:name=\"Members\">"
        "<table:table-row><table:table-cell><text:p>Name</text:p></table:table-cell>"
        "<table:table-cell><text:p>Street</text:p></table:table-cell>"
        "<table:table-cell><text:p>Phone</text:p></table:table-cell></table:table-row>"
        "<table:table-row><table:table-cell><text:p>Núñez, Jr.</text:p></table:table-cell>"
        "<table:table-cell><text:p>1 \"Main\"; St</text:p><text:p>Flat 2</text:p></table:table-cell>"
        "<table:table-cell/></table:table-row>"
        "<table:table-row><table:table-cell><text:p>@Home Networks GmbH</text:p></table:table-cell>"
        "<table:table-cell><text:p>-</text:p></table:table-cell>"
        "<table:table-cell><text:p>555</text:p></table:table-cell></table:table-row>"
        "</table:table></office:spreadsheet></office:body></office:document>\n");
  // Named placeholders are enough for the first record to be taken as the header; the runs below
  // give no --header.
  Write("L.LBL", "{Name}\r\n{Street}\r\nTel: {phone}\r\n");
  // A profile of its own, so that runs beside each other do not share one.
  std::string soffice = "cd '" + dir_.string() + "' && HOME='" + dir_.string() +
                        "' soffice -env:UserInstallation=file://" + Path("profile") + " --headless";
  // Needs soffice on the path; the test stops here if the conversion fails.
  ASSERT_EQ(std::system((soffice + " --convert-to ods club.fods >/dev/null 2>&1").c_str()), 0);
  const std::string expected = Copy({"Núñez, Jr.", "1 \"Main\"; St", "Flat 2"}) +
                               Copy({"@Home Networks GmbH", "-", "Tel: 555"});
  struct Export {
    const char* filter;
    const char* name;
  };
  // The first two numbers are character codes: 44, 59 and 9 for comma, semicolon and tab, and 34
  // for the double quote. The last selects the character set.
  for (const Export& e : {Export{"44,34,76", "club.csv"}, Export{"59,34,76", "club.csv"},
                          Export{"9,34,65535", "club.tab"}}) {
    SCOPED_TRACE(e.filter);
    std::string convert = soffice + " --convert-to 'csv:Text - txt - csv (StarCalc):" + e.filter +
                          "' club.ods >/dev/null 2>&1";
    ASSERT_EQ(std::system(convert.c_str()), 0);
    // The conversion writes club.csv whatever the separator, so the tab export is renamed before
    // it is read.
    if (std::string(e.name) != "club.csv") std::filesystem::rename(dir_ / "club.csv", dir_ / e.name);
    ASSERT_EQ(Run({"--print", "--quiet", "--layout", "L.LBL", "--output", "-", e.name}), 0) << err;
    EXPECT_EQ(out, expected);
  }
}

}  // namespace
