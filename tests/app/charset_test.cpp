// Label files in code page 437 and in UTF-8, through the whole program: the glyphs in video
// memory of the label view and the bytes the print run sends, under each STIKR_CHARSET.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/harness.h"

namespace {

using namespace stikrtest;

std::string Crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

std::string Times(int n, const std::string& s) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A printed line of the default settings (margin 0) with the attribute's codes.
const std::string kDraft = "\x1BP";
const std::string kBold = "\x1BP\x1B" "E";
const std::string kHuge = "\x1BW1\x1B" "E";
std::string Printed(const std::string& text, const std::string& codes = kDraft) {
  return std::string("\x1B@\x1Bl\x00", 5) + codes + text + "\r\n";
}
// One copy of a label of height 5 and skip 1 in draft.
std::string PrintedLabel(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += Printed(l);
  return s + Times(5 - static_cast<int>(lines.size()) + 1, "\n\r");
}

// The label view's rows 8 on: the label's lines, as far as the screen shows them.
std::vector<std::string> LabelRows(const Screen& s, std::size_t count) {
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < count; ++i) rows.push_back(s.Text(1, 8 + static_cast<int>(i), 79));
  return rows;
}
std::vector<std::string> Shown(const std::vector<std::string>& lines) {
  std::vector<std::string> rows;
  for (const std::string& l : lines) rows.push_back((l + std::string(79, ' ')).substr(0, 79));
  return rows;
}

RunResult ShowAndPrint(const std::string& file, const std::optional<std::string>& charset,
                       std::initializer_list<ScriptKey> keys = {Key('p'), Key('p'), Esc, Key('y')}) {
  ProgramRun run;
  run.File("WORK/STIKR.LBL", file).Cwd("WORK").Args({"STIKR.LBL"});
  if (charset) run.Env("STIKR_CHARSET", *charset);
  return run.Keys(keys).Run();
}

struct Case {
  const char* name;
  std::string file;
  std::optional<std::string> charset;  // unset when empty
  std::vector<std::string> lines;      // the label's lines in code page 437
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

const std::string kDosUmlauts = Crlf({"M\x81ller", "Stra\xE1" "e 5"});
// A box whose second line pairs into UTF-8 by chance ("─┐" is C4 BF, U+013F) after a line
// that is not UTF-8.
const std::string kDosBox = Crlf({"\xC9\xCD\xCD\xBB", "Ann\xC4\xBF", "\xC8\xCD\xCD\xBC"});
const std::string kUtf8 = Crlf({"M\xC3\xBCller \xC3\xA9t\xC3\xA9 \xC2\xA3\xC2\xBD",
                                "Stra\xC3\x9F" "e \xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 \xCE\xB1\xCE\xB2\xCE\xB3",
                                "\xE2\x82\xAC 5 \xE2\x80\x93 \xE2\x80\x9Cja\xE2\x80\x9D \xE2\x80\x98so\xE2\x80\x99 \xE2\x80\xA6",
                                "\xC5\x92uvre \xC5\x81\xC3\xB3" "d\xC5\xBA \xE4\xB8\xAD"});
const std::vector<std::string> kUtf8AsCp437 = {"M\x81ller \x82t\x82 \x9C\xAB", "Stra\xE1" "e \xDA\xC4\xBF \xE0??",
                                               "EUR 5 - \"ja\" 'so' ...", "OEuvre L\xA2" "dz ?"};
// Malformed, each byte a "?" when decoding strictly: a lead byte without its continuation,
// a sequence cut by the line end, a surrogate, an overlong slash, a code point past 10FFFFh.
const std::string kMalformed = Crlf({"A\xC3(B", "x\xE2\x82", "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80"});
const std::string kLong = Times(160, "\xC3\xA9");

const Case kCases[] = {
    {"DosUmlauts", kDosUmlauts, std::nullopt, {"M\x81ller", "Stra\xE1" "e 5"}},
    {"DosUmlautsAuto", kDosUmlauts, "auto", {"M\x81ller", "Stra\xE1" "e 5"}},
    {"DosUmlautsCp437", kDosUmlauts, "cp437", {"M\x81ller", "Stra\xE1" "e 5"}},
    {"DosUmlautsStrictUtf8", kDosUmlauts, "utf-8", {"M?ller", "Stra?e 5"}},
    {"DosBox", kDosBox, std::nullopt, {"\xC9\xCD\xCD\xBB", "Ann\xC4\xBF", "\xC8\xCD\xCD\xBC"}},
    {"DosBoxCp437", kDosBox, "CP437", {"\xC9\xCD\xCD\xBB", "Ann\xC4\xBF", "\xC8\xCD\xCD\xBC"}},
    // A first line that is UTF-8 by chance reads as UTF-8; cp437 is the remedy.
    {"BoxPairFirst", Crlf({"\xC4\xBF", "\xC9\xCD"}), std::nullopt, {"L", "\xC9\xCD"}},
    {"BoxPairFirstCp437", Crlf({"\xC4\xBF", "\xC9\xCD"}), "cp437", {"\xC4\xBF", "\xC9\xCD"}},
    {"Utf8", kUtf8, std::nullopt, kUtf8AsCp437},
    {"Utf8Strict", kUtf8, "UTF-8", kUtf8AsCp437},
    {"Utf8AsCp437", kUtf8, "cp437",
     {"M\xC3\xBCller \xC3\xA9t\xC3\xA9 \xC2\xA3\xC2\xBD",
      "Stra\xC3\x9F" "e \xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 \xCE\xB1\xCE\xB2\xCE\xB3",
      "\xE2\x82\xAC 5 \xE2\x80\x93 \xE2\x80\x9Cja\xE2\x80\x9D \xE2\x80\x98so\xE2\x80\x99 \xE2\x80\xA6",
      "\xC5\x92uvre \xC5\x81\xC3\xB3" "d\xC5\xBA \xE4\xB8\xAD"}},
    // Decomposed accents make the accented letters.
    {"CombiningAccents", Crlf({"Mu\xCC\x88ller", "Zo\xCC\x88" "e\xCC\x81 n\xCC\x83"}), std::nullopt,
     {"M\x81ller", "Z\x94\x82 \xA4"}},
    // A UTF-8 line, a DOS line, and a UTF-8 line that is then read byte for byte.
    {"Mixed", Crlf({"M\xC3\xBCller", "M\x81ller", "M\xC3\xBCller"}), std::nullopt,
     {"M\x81ller", "M\x81ller", "M\xC3\xBCller"}},
    {"MalformedAuto", kMalformed, std::nullopt, {"A\xC3(B", "x\xE2\x82", "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80"}},
    {"MalformedStrict", kMalformed, "utf8", {"A?(B", "x??", "???", "??", "????"}},
    {"MalformedCp437", kMalformed, "cp437", {"A\xC3(B", "x\xE2\x82", "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80"}},
    // 160 characters of two bytes each, then 200 of them: both keep 160, and the line after
    // the long one is read as usual.
    {"Line160TwoByte", Crlf({kLong, "Next"}), std::nullopt, {std::string(160, '\x82'), "Next"}},
    {"Line200TwoByte", Crlf({kLong + Times(40, "\xC3\xA9"), "Next"}), std::nullopt, {std::string(160, '\x82'), "Next"}},
    {"Line200TwoByteStrict", Crlf({kLong + Times(40, "\xC3\xA9"), "Next"}), "utf-8",
     {std::string(160, '\x82'), "Next"}},
    {"Line200DosAfterSticky", Crlf({"\xC9", std::string(200, '\x82'), "Next"}), std::nullopt,
     {"\xC9", std::string(160, '\x82'), "Next"}},
    // A byte-order mark makes the whole file strict UTF-8 and is neither shown nor printed.
    {"ByteOrderMark", "\xEF\xBB\xBF" + Crlf({"M\xC3\xBCller", "A\xFF", "Stra\xC3\x9F" "e"}), std::nullopt,
     {"M\x81ller", "A?", "Stra\xE1" "e"}},
    {"ByteOrderMarkCp437", "\xEF\xBB\xBF" + Crlf({"M\xC3\xBCller"}), "cp437", {"\xEF\xBB\xBFM\xC3\xBCller"}},
};

class Charset : public ::testing::TestWithParam<Case> {};

TEST_P(Charset, TheViewShowsAndThePrintRunPrintsTheCodePageBytes) {
  const Case& c = GetParam();
  RunResult r = ShowAndPrint(c.file, c.charset);
  ASSERT_EQ(r.endedBy, EndedBy::Returned) << r.Describe();
  ASSERT_FALSE(r.screens.empty());
  EXPECT_EQ(LabelRows(r.screens[0], c.lines.size()), Shown(c.lines)) << r.screens[0].Dump();
  EXPECT_EQ(r.printed[1], PrintedLabel(c.lines));
}

INSTANTIATE_TEST_SUITE_P(Files, Charset, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Home reopens the file: the first line is UTF-8 again after the file gave itself away as
// code page 437 further down.
TEST(CharsetReading, HomeReadsTheFileAfreshInItsCharacterSet) {
  std::string file = Crlf({"M\xC3\xBCller", "", "M\x81ller", "", "M\xC3\xBCller"});
  RunResult r = ShowAndPrint(file, std::nullopt, {Key(' '), Key(' '), Key('h'), Esc, Key('y')});
  ASSERT_EQ(r.endedBy, EndedBy::Returned) << r.Describe();
  ASSERT_EQ(r.screens.size(), 5u);
  EXPECT_EQ(r.screens[0].Text(1, 8, 7), "M\x81ller ");
  EXPECT_EQ(r.screens[1].Text(1, 8, 7), "M\x81ller ");
  EXPECT_EQ(r.screens[2].Text(1, 8, 8), "M\xC3\xBCller ");
  EXPECT_EQ(r.screens[3].Text(1, 8, 7), "M\x81ller ");
}

// The label language counts characters: the attribute letter of each line, comments,
// commands, "!@" words and the 160-character cut all see the characters, not their bytes.
TEST(CharsetReading, TheLabelLanguageCountsCharacters) {
  std::string file = Crlf({
      "@ADBH",
      ".Kommentar f\xC3\xBCr M\xC3\xBCller",
      "M\xC3\xBCller",
      "\xE2\x80\xA6und Familie",  // begins with an ellipsis: printable, not a comment
      Times(154, "\xC3\xA9") + "!@DATE",
  });
  ProgramRun run;
  run.File("WORK/STIKR.LBL", file).Cwd("WORK").Args({"STIKR.LBL"});
  run.Clock({.year = 1990, .month = 1, .day = 5, .dayOfWeek = 5});
  RunResult r = run.Keys({Key('p'), Key('p'), Esc, Key('y')}).Run();
  ASSERT_EQ(r.endedBy, EndedBy::Returned) << r.Describe();
  const Screen& s = r.screens.at(0);
  EXPECT_EQ(s.Trimmed(5), "Lbl# 1    Margin 0    Lines/Skip 5/1    Attr DBH");
  EXPECT_EQ(s.Trimmed(6), ".Kommentar f\x81r M\x81ller");
  std::string third = std::string(154, '\x82') + "01-05-";
  EXPECT_EQ(r.printed[1], Printed("M\x81ller") + Printed("...und Familie", kBold) + Printed(third, kHuge) +
                              Times(3, "\n\r"));
}

}  // namespace
