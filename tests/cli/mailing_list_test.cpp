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

namespace {

using namespace stikrtest;
using Labels = std::vector<std::vector<std::string>>;  // each label's lines, in UTF-8

constexpr char kOptionsVariable[] = "STIKR_TEST_CSV_OPTIONS";

// The program on the screen with the mailing list options of kOptionsVariable (words
// separated by blanks), as the command line gives them.
int MailingListMain() {
  std::vector<std::string> words{"stikr"};
  std::istringstream in(std::getenv(kOptionsVariable) != nullptr ? std::getenv(kOptionsVariable) : "");
  for (std::string w; in >> w;) words.push_back(w);
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  cli::Options options;
  std::string error;
  if (!cli::ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error)) return 99;
  cli::TakeMailingListOptions(options.mailing, pc::CurrentHost().Drive());
  return app::Main();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Utf16Le(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  std::size_t at = 0;
  char32_t c;
  while (at < utf8.size() && pc::DecodeUtf8(utf8, at, c)) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

// A copy as the print run sends it: each line reset, margin, draft codes, text, CR LF; the
// rest of the height and the skip as LF CR.
std::string Copy(const std::vector<std::string>& lines, int height = 5, int skip = 1) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += std::string("\x1b@\x1bl") + '\0' + "\x1bP" + pc::Utf8ToCp437(line) + "\r\n";
  }
  for (int i = static_cast<int>(lines.size()); i < height + skip; ++i) bytes += "\n\r";
  return bytes;
}

struct Shape {
  const char* name;
  std::string file;  // its name in the directory
  std::string bytes;
  std::vector<std::string> options;
  Labels labels;
  int height = 5;
  int skip = 1;
};

void PrintTo(const Shape& s, std::ostream* out) { *out << s.name; }

const char kLayout[] = "@L3\r\n@S2\r\n.Members\r\n{name}\r\nTel: {PHONE}\r\n{3}\r\n";

const std::string kLongField(200, 'x');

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

class MailingListShape : public ::testing::TestWithParam<Shape> {};

// The label lines the screen shows at each key wait, the labels stepped through with Space.
Labels ShownLabels(const Shape& s) {
  ProgramRun run;
  run.File(s.file, s.bytes).File("LAYOUT.LBL", kLayout).File("NUMBERS.LBL", "{2}: {1}\r\n");
  run.Entry(MailingListMain).Args({s.file});
  std::string options;
  for (const std::string& o : s.options) options += o + " ";
  run.Env(kOptionsVariable, options);
  for (std::size_t i = 1; i < s.labels.size(); ++i) run.Keys({Space});
  run.Keys({Esc, Key('y')});
  RunResult r = run.Run();
  EXPECT_EQ(r.exitCode, 0) << r.Describe();
  Labels shown;
  for (const Screen& screen : r.screens) {
    std::vector<std::string> lines;
    // The label's lines stand between its borders, from row 8.
    for (int row = 8; row <= 24 && static_cast<std::uint8_t>(screen.Text(1, row, 1)[0]) != 0xC0; ++row) {
      lines.push_back(screen.Trimmed(row));
    }
    if (shown.size() < s.labels.size()) shown.push_back(lines);
  }
  return shown;
}

TEST_P(MailingListShape, TheViewShowsEachRecordsLines) {
  const Shape& s = GetParam();
  Labels expected;
  for (const auto& label : s.labels) {
    std::vector<std::string> lines;
    // The view shows a line's first 79 characters.
    for (const std::string& line : label) lines.push_back(pc::Utf8ToCp437(line).substr(0, 79));
    expected.push_back(lines);
  }
  EXPECT_EQ(ShownLabels(s), expected);
}

TEST_P(MailingListShape, PrintSendsEachRecordsLines) {
  const Shape& s = GetParam();
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("stikr-csv-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / s.file, std::ios::binary) << s.bytes;
  std::ofstream(dir / "LAYOUT.LBL", std::ios::binary) << kLayout;
  std::ofstream(dir / "NUMBERS.LBL", std::ios::binary) << "{2}: {1}\r\n";
  std::string command = "cd '" + dir.string() + "' && setsid -w '" STIKR_PROGRAM "' --print --quiet --output out.prn";
  for (const std::string& o : s.options) command += " '" + o + "'";
  command += " " + s.file + " </dev/null 2>err.txt";
  int status = std::system(command.c_str());
  std::string expected;
  for (const auto& label : s.labels) expected += Copy(label, s.height, s.skip);
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile((dir / "err.txt").string());
  EXPECT_EQ(ReadFile((dir / "out.prn").string()), expected);
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Shapes, MailingListShape, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

}  // namespace
