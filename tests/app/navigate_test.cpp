// The keys that move about the label file beyond the next label, on the scripted PC: Up and
// PgUp, End, G, / and F3. Each screen they leave is checked whole against the screen that
// stepping to the same label with Space leaves, and what they refuse leaves the label shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"

namespace {

using namespace stikrtest;

const std::string kBar = "F1-help  \x19-next  Print  Margin  Home  NewFile  Ruler Esc-exit";

// 150 labels, past two of the index's places (every 64 labels), with settings that change at
// labels 65 to 67 and later, comments, a stamp, and "Hans M\x81ller" only in label 57.
std::string Mailing() {
  std::string file;
  for (int i = 1; i <= 150; ++i) {
    if (i == 65) file += "@AHB\r\n.board member\r\n";
    if (i == 66) file += "@M 7\r\n";
    if (i == 67) file += "@L 3\r\n@S 2\r\n";
    if (i == 120) file += "@M 2\r\n@ADN\r\n";
    std::string name = i == 57 ? "Hans M\x81ller" : "Member " + std::to_string(i);
    file += name + "\r\n" + std::to_string(i) + " Club Road\r\nPrinted !@DATE\r\nfourth line\r\n\r\n";
  }
  return file + "@M 40\r\n";
}

std::vector<std::uint16_t> Spaces(int count) { return std::vector<std::uint16_t>(count, Space); }

std::vector<std::uint16_t> Typed(const std::string& text) {
  std::vector<std::uint16_t> keys;
  for (char c : text) keys.push_back(Key(c));
  return keys;
}

std::vector<std::uint16_t> operator+(std::vector<std::uint16_t> a, const std::vector<std::uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The screens at each key wait of a run on the mailing with the keys, quitting after them.
std::vector<Screen> ScreensOf(const std::vector<std::uint16_t>& keys, std::uint64_t* bells = nullptr) {
  ProgramRun run;
  run.File("WORK/CLUB.LBL", Mailing()).Cwd("WORK").Args({"CLUB.LBL"});
  run.Keys(keys + std::vector<std::uint16_t>{Esc, Key('y')});
  RunResult r = run.Run();
  EXPECT_EQ(r.endedBy, EndedBy::Returned) << r.Describe();
  if (bells != nullptr) *bells = r.bells;
  r.screens.pop_back();  // the quit question
  return r.screens;
}

// The screen that stepping from the top with Space leaves at label n.
Screen SteppedTo(int n, const std::vector<std::uint16_t>& before = {}) {
  return ScreensOf(before + Spaces(n - 1)).back();
}

void ExpectSameScreen(const Screen& expected, const Screen& got) {
  EXPECT_EQ(expected.cells, got.cells) << "expected:\n" << expected.Dump() << "got:\n" << got.Dump();
}

struct Move {
  const char* name;
  std::vector<std::uint16_t> keys;
  int label;  // the label the keys lead to
};

TEST(Navigate, EachMoveShowsTheLabelAsSteppingThereDoes) {
  const Move moves[] = {
      {"Up across a margin change", Spaces(66) + std::vector<std::uint16_t>{Up}, 66},
      {"Up across a height change", Spaces(67) + std::vector<std::uint16_t>{Up}, 67},
      {"Up back before the attributes and the comment", Spaces(65) + std::vector<std::uint16_t>{Up, Up}, 64},
      {"PgUp", Spaces(130) + std::vector<std::uint16_t>{PgUp}, 130},
      {"Up after End, across the last place kept", {End, Up, Up}, 148},
      {"End", {End}, 150},
      {"End on the last label", Spaces(149) + std::vector<std::uint16_t>{End}, 150},
      {"G forward", std::vector<std::uint16_t>{Key('g')} + Typed("100") + std::vector<std::uint16_t>{Enter}, 100},
      {"G back", Spaces(140) + std::vector<std::uint16_t>{Key('G')} + Typed(" 3") + std::vector<std::uint16_t>{Enter}, 3},
      {"/ found, any case", std::vector<std::uint16_t>{Key('/')} + Typed("MEMBER 9") + std::vector<std::uint16_t>{Enter}, 9},
      {"/ wraps to the top", Spaces(99) + std::vector<std::uint16_t>{Key('/')} + Typed("hANS m") + std::vector<std::uint16_t>{Enter}, 57},
      {"/ with an empty entry repeats", std::vector<std::uint16_t>{Key('/')} + Typed("member 9") + std::vector<std::uint16_t>{Enter, Key('/'), Enter}, 90},
      {"F3 finds the next", std::vector<std::uint16_t>{Key('/')} + Typed("member 9") + std::vector<std::uint16_t>{Enter, F3, F3}, 91},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.name);
    std::vector<Screen> screens = ScreensOf(move.keys);
    ASSERT_FALSE(screens.empty());
    ExpectSameScreen(SteppedTo(move.label), screens.back());
  }
}

TEST(Navigate, ATypedMarginStaysLockedWhenGoingBack) {
  std::vector<std::uint16_t> margin = std::vector<std::uint16_t>{Key('m')} + Typed("12") + std::vector<std::uint16_t>{Enter};
  std::vector<Screen> screens = ScreensOf(Spaces(70) + margin + std::vector<std::uint16_t>{Up, Up, Up, Up, Up, Up});
  ExpectSameScreen(SteppedTo(65, margin), screens.back());
}

// What is refused leaves the label shown as it was, with the error beep and a notice on the
// command row that the next key takes away.
TEST(Navigate, RefusalsKeepTheLabelAndSayWhy) {
  struct Refusal {
    const char* name;
    std::vector<std::uint16_t> keys;
    int label;
    std::string notice;
    std::uint64_t bells;
  };
  const Refusal refusals[] = {
      {"Up on label 1", {Up}, 1, kBar, 1},
      {"PgUp on label 1", {PgUp}, 1, kBar, 1},
      {"not found", Spaces(4) + std::vector<std::uint16_t>{Key('/')} + Typed("Odegard") + std::vector<std::uint16_t>{Enter}, 5,
       "Not found: Odegard", 1},
      {"G past the last label", Spaces(9) + std::vector<std::uint16_t>{Key('g')} + Typed("151") + std::vector<std::uint16_t>{Enter}, 10,
       "Last label: 150", 1},
      {"G with garbage", std::vector<std::uint16_t>{Key('g')} + Typed("1x") + std::vector<std::uint16_t>{Enter}, 1,
       "1x - ILLEGAL ENTRY", 1},
      {"Esc gives the search up", Spaces(2) + std::vector<std::uint16_t>{Key('/')} + Typed("Member") + std::vector<std::uint16_t>{Esc}, 3,
       kBar, 0},
      {"Esc gives G up", std::vector<std::uint16_t>{Key('g'), Key('5'), Esc}, 1, kBar, 0},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    std::uint64_t bells = 0;
    std::vector<Screen> screens = ScreensOf(r.keys + std::vector<std::uint16_t>{Space}, &bells);
    ASSERT_GE(screens.size(), 2u);
    const Screen& refused = screens[screens.size() - 2];
    Screen stepped = SteppedTo(r.label);
    for (int row = 1; row <= 24; ++row) EXPECT_EQ(refused.Row(row), stepped.Row(row)) << row;
    EXPECT_EQ(refused.Trimmed(25), r.notice);
    EXPECT_EQ(bells, r.bells);
    // The next key does its work: Space shows the next label, with the command bar.
    ExpectSameScreen(SteppedTo(r.label + 1), screens.back());
  }
}

}  // namespace
