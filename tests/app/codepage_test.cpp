// The chosen code page (STIKR_CODEPAGE) through the whole program: the label view's glyphs and
// the print run's bytes against iconv's conversion of the same words; names of the code page's
// letters on the file row and in the picker; the printer's table after each reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/codepage.h"
#include "pc/state.h"
#include "support/harness.h"
#include "support/iconv_text.h"

namespace {

using namespace stikrtest;


// The glyphs of code page bytes as UTF-8.
std::string GlyphsOf(int codePage, const std::string& bytes) {
  pc::SelectCodePage(codePage);
  std::string out;
  for (char c : bytes) out += pc::GlyphUtf8(static_cast<std::uint8_t>(c));
  pc::ResetProgramState();
  return out;
}

std::string Printed(const std::string& text, const std::string& afterReset = "") {
  return "\x1B@" + afterReset + std::string("\x1Bl\x00\x1BP", 5) + text + "\r\n";
}

RunResult ShowAndPrint(const std::string& hostName, const std::string& file,
                       const std::vector<std::pair<std::string, std::string>>& env) {
  ProgramRun run;
  run.File("WORK/" + hostName, file).Cwd("WORK").Args({hostName});
  for (const auto& [name, value] : env) run.Env(name, value);
  return run.Keys({Key('p'), Key('p'), Esc, Key('y')}).Run();
}

struct WordCase {
  const char* name;
  int codePage;
  std::string file;      // the label file: the word and a blank line
  std::string word;      // the word as the user means it, in UTF-8
  std::string standIn;   // what the code page shows and prints for a word it lacks; empty: iconv's bytes
};

void PrintTo(const WordCase& c, std::ostream* out) { *out << c.name; }

std::string Line(const std::string& text) { return text + "\r\n\r\n"; }

const std::string kZoe = "Zo\u00EB \u00D8deg\u00E5rd";
const std::string kLukasz = "\u0141ukasz Wi\u015Bniewski, ul. \u0179r\u00F3dlana";
const std::string kMuller = "M\u00FCller, Stra\u00DFe \u00A3";

const WordCase kWords[] = {
    {"GlyphUtf8", 437, Line(kMuller), kMuller, ""},
    {"Cp437Dos", 437, Line(IconvBytes(437, kMuller)), kMuller, ""},
    {"Cp437Lacks", 437, Line(kZoe), kZoe, "Zo\x89 Odeg\x86rd"},
    {"Cp850Utf8", 850, Line(kZoe), kZoe, ""},
    {"Cp850Dos", 850, Line(IconvBytes(850, kZoe)), kZoe, ""},
    {"Cp850Lacks", 850, Line(kLukasz), kLukasz, "Lukasz Wisniewski, ul. Zr\xA2" "dlana"},
    {"Cp852Utf8", 852, Line(kLukasz), kLukasz, ""},
    {"Cp852Dos", 852, Line(IconvBytes(852, kLukasz)), kLukasz, ""},
    {"Cp852Lacks", 852, Line(kZoe), kZoe, "Zo\x89 Odegard"},
};

class CodePageWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(CodePageWords, TheViewShowsAndThePrintRunPrintsTheCodePagesCharacters) {
  const WordCase& c = GetParam();
  std::string bytes = c.standIn.empty() ? IconvBytes(c.codePage, c.word) : c.standIn;
  ASSERT_FALSE(bytes.empty());
  RunResult r = ShowAndPrint("T.LBL", c.file, {{"STIKR_CODEPAGE", std::to_string(c.codePage)}});
  ASSERT_EQ(r.endedBy, EndedBy::Returned) << r.Describe();
  ASSERT_FALSE(r.screens.empty());
  std::string shown = r.screens[0].Text(1, 8, static_cast<int>(bytes.size()));
  EXPECT_EQ(shown, bytes) << r.screens[0].Dump();
  // Where the code page has every character, the screen's glyphs are the word itself.
  if (c.standIn.empty()) {
    EXPECT_EQ(GlyphsOf(c.codePage, shown), c.word);
  }
  EXPECT_EQ(r.printed[1].substr(0, Printed(bytes).size()), Printed(bytes));
}

INSTANTIATE_TEST_SUITE_P(Words, CodePageWords, ::testing::ValuesIn(kWords),
                         [](const ::testing::TestParamInfo<WordCase>& info) { return std::string(info.param.name); });

// LPTn_TABLE=send: the code page's table selection right after each ESC @ of the port, and on
// no other port; off, or unset, the bytes are as they always were.
TEST(CodePageTable, TheSelectionFollowsEachResetOfThePortThatSendsIt) {
  const std::string file = "Ann\r\nBob\r\n\r\n";
  const std::string selection = std::string("\x1B(t\x03\x00\x01\x0A\x00\x1Bt\x01", 11);
  const std::string filler = "\n\r\n\r\n\r\n\r";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> env;
    std::string afterReset;
  } cases[] = {
      {"unset", {{"STIKR_CODEPAGE", "852"}}, ""},
      {"off", {{"STIKR_CODEPAGE", "852"}, {"STIKR_LPT1_TABLE", "off"}}, ""},
      {"another port", {{"STIKR_CODEPAGE", "852"}, {"STIKR_LPT2_TABLE", "send"}}, ""},
      {"send", {{"STIKR_CODEPAGE", "852"}, {"STIKR_LPT1_TABLE", "send"}}, selection},
      {"send, in any case", {{"STIKR_CODEPAGE", "852"}, {"STIKR_LPT1_TABLE", "Send"}}, selection},
  };
  for (const Case& c : cases) {
    RunResult r = ShowAndPrint("T.LBL", file, c.env);
    ASSERT_EQ(r.endedBy, EndedBy::Returned) << c.what << r.Describe();
    EXPECT_EQ(r.printed[1], Printed("Ann", c.afterReset) + Printed("Bob", c.afterReset) + filler) << c.what;
  }
}

// Names of the code page's letters are their own DOS names, in its capitals; names it cannot
// spell get aliases. Shown on the file row, and in the picker the program starts with.
TEST(CodePageNames, FileRowAndPickerShowTheCodePagesCapitals) {
  const std::string kMuellerHost = "m\u00FCller.lbl", kOdegardHost = "\u00F8deg\u00E5rd.lbl";
  const std::string kNoCodePage = "\u65E5\u672C.lbl";  // 日本: in no code page
  struct Case {
    int codePage;
    std::string host;
    std::string dos;
  } cases[] = {
      {437, kMuellerHost, "M\x9ALLER.LBL"},
      {850, kMuellerHost, "M\x9ALLER.LBL"},
      {437, kOdegardHost, "DEGRD~1.LBL"},
      {850, kOdegardHost, "\x9D" "DEG\x8FRD.LBL"},
      {852, kOdegardHost, "DEGRD~1.LBL"},
      {437, kNoCodePage, "_~1.LBL"},
      {850, kNoCodePage, "_~1.LBL"},
  };
  for (const Case& c : cases) {
    ProgramRun run;
    run.File("WORK/" + c.host, "Ann\r\n\r\n").Cwd("WORK").Args({"*.LBL"}).Env("STIKR_CODEPAGE", std::to_string(c.codePage));
    run.Keys({Right, Enter, Esc, Key('y')});
    RunResult r = run.Run();
    ASSERT_EQ(r.endedBy, EndedBy::Returned) << c.dos << r.Describe();
    ASSERT_GE(r.screens.size(), 3u) << c.dos;
    bool inPicker = false;
    for (int row = 1; row <= 25; ++row) inPicker = inPicker || r.screens[0].Trimmed(row).find(c.dos) != std::string::npos;
    EXPECT_TRUE(inPicker) << c.codePage << " " << c.dos << r.screens[0].Dump();
    EXPECT_EQ(r.screens[2].Trimmed(4), "File: C:\\WORK\\" + c.dos) << c.codePage << r.screens[2].Dump();
  }
}

}  // namespace
