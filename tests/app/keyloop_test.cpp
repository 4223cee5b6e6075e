// The whole program on the scripted PC: start-up and the choice of the label file, the key
// loop with every row of its state table, the end-of-file notice, the quit question,
// printing through the menu, the fatal ends and their exit codes, and shutdown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/harness.h"

namespace {

using namespace stikrtest;

const std::string kBar = "F1-help  \x19-next  Print  Margin  Home  NewFile  Ruler Esc-exit";
// Trimmed cuts the blanks at the end of a row and keeps those in front, so the leading space here
// belongs to the expected text. The highlighted run on the same row has one more blank behind it.
const std::string kNotice = " END OF LABEL FILE";
const std::string kNoticeKeys = "Esc to exit  Any other key to start again at top";
const std::string kQuit = " Quit?  (y/[n])";
const std::string kMenu = " Print single   Multiple   Other printer Esc-exit";

// Each line gets its CR LF, the last one too, and an empty string becomes the blank line that ends
// a label. The third label of kThree has no blank line after it: the end of the file ends it.
std::string Crlf(std::initializer_list<std::string> lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// Three labels; the second has a comment.
const std::string kThree = Crlf({"Ann", "1 Road", "", ".second label", "Bob", "2 Lane", "", "Cy", "3 Square"});

// Attr shows one letter for each line of the label, so the default "DD" stands for a two-line
// label in draft. A one-line label shows a single "D", which is why the tests with such labels
// spell out their own header.
std::string Header(int label, int margin = 0, const std::string& attrs = "DD") {
  return "Lbl# " + std::to_string(label) + "    Margin " + std::to_string(margin) + "    Lines/Skip 5/1    Attr " +
         attrs;
}

// Row 5 holds the header, row 8 the label's first line and row 25 the key bar. Header is called
// with its defaults, so this matches two-line draft labels with margin 0; another label gives
// false even when it is shown correctly.
bool IsView(const Screen& s, int label, const std::string& firstLine) {
  return s.Trimmed(5) == Header(label) && s.Trimmed(8) == firstLine && s.Trimmed(25) == kBar;
}

// A run on C:\WORK\STIKR.LBL given as the argument.
void OnFile(ProgramRun& run, const std::string& content) {
  run.File("WORK/STIKR.LBL", content).Cwd("WORK").Args({"STIKR.LBL"});
}

// The result holds one screen for each key the program had to wait for, taken before that key
// arrives: screens[0] is the first view and screens[i] shows the effect of the key before. Keys
// wrapped in Ahead are already waiting and add no screen. The tests count their indexes from this
// rule.
RunResult RunOn(const std::string& content, std::initializer_list<ScriptKey> keys) {
  ProgramRun run;
  OnFile(run, content);
  run.Keys(keys);
  return run.Run();
}

// Returned is the normal end through the quit question, while the fatal ends come back as Halt.
// The checks here do not stop the test, so a caller has to assert the number of screens before it
// indexes them.
void ExpectQuitWithZero(const RunResult& r) {
  EXPECT_EQ(r.endedBy, EndedBy::Returned) << r.Describe();
  EXPECT_EQ(r.exitCode, 0);
}

// ---- Start-up: which label file.

TEST(StartUp, DefaultFileInTheCurrentDirectoryComesBeforePath) {
  ProgramRun run;
  // Both places hold a default file, and the contents tell them apart: "Ann" comes from the
  // current directory, "Other" from the directory on PATH. The name in small letters on the host
  // must still be found and shown in capitals.
  run.File("WORK/stikr.lbl", kThree).File("BIN/STIKR.LBL", Crlf({"Other"})).Cwd("WORK");
  run.Env("PATH", run.HostPath("BIN")).Keys({Esc, Key('y')});
  RunResult r = run.Run();
  ExpectQuitWithZero(r);
  ASSERT_FALSE(r.screens.empty());
  EXPECT_EQ(r.screens[0].Trimmed(4), "File: C:\\WORK\\STIKR.LBL");
  EXPECT_TRUE(IsView(r.screens[0], 1, "Ann")) << r.screens[0].Dump();
  EXPECT_EQ(r.bells, 0u);
}

TEST(StartUp, DefaultFileAlongPathSkipsMissingEntriesAndDirectories) {
  ProgramRun run;
  run.File("BIN/Stikr.Lbl", kThree).Dir("ODD/STIKR.LBL").Dir("WORK").Cwd("WORK");
  // The search meets three entries in turn: NONE does not exist, ODD has a directory called
  // STIKR.LBL, and BIN has the real file. Stopping at either of the first two would leave the
  // program without a label file.
  run.Env("PATH", run.HostPath("NONE") + ":" + run.HostPath("ODD") + ":" + run.HostPath("BIN"));
  run.Keys({Esc, Key('y')});
  RunResult r = run.Run();
  ExpectQuitWithZero(r);
  ASSERT_FALSE(r.screens.empty());
  EXPECT_EQ(r.screens[0].Trimmed(4), "File: C:\\BIN\\STIKR.LBL");
  EXPECT_TRUE(IsView(r.screens[0], 1, "Ann"));
}

TEST(StartUp, NoDefaultFileBeepsAndLeavingThePickerEndsWith27) {
  ProgramRun run;
  run.File("WORK/A.LBL", kThree).File("WORK/B.TXT", "x").Cwd("WORK").Env("PATH", run.HostPath("BIN"));
  run.Keys({Esc});
  RunResult r = run.Run();
  EXPECT_EQ(r.endedBy, EndedBy::Halt) << r.Describe();
  EXPECT_EQ(r.exitCode, 27);
  EXPECT_EQ(r.final.Trimmed(7), "No file selected");
  // The picker was drawn over these rows before Esc, so they must be empty again apart from the
  // report on row 7.
  for (int row = 4; row <= 25; ++row) {
    if (row != 7) {
      EXPECT_EQ(r.final.Trimmed(row), "") << row;
    }
  }
  EXPECT_EQ(r.final.Char(1, 1), 0xC9) << "the title box stays";
  EXPECT_GE(r.bells, 2u) << "a beep before the picker and one with the report";
}

TEST(StartUp, NoDefaultFileThePickerChoosesOne) {
  ProgramRun run;
  run.File("WORK/A.LBL", kThree).Cwd("WORK").Env("PATH", run.HostPath("BIN"));
  // The list holds "..\" and A.LBL; End puts the bar on the file.
  run.Keys({End, Enter, Esc, Key('y')});
  RunResult r = run.Run();
  ExpectQuitWithZero(r);
  // The picker waits for End and for Enter, which gives screens 0 and 1; the label view is the
  // third screen.
  ASSERT_GE(r.screens.size(), 3u);
  EXPECT_EQ(r.screens[2].Trimmed(4), "File: C:\\WORK\\A.LBL");
  EXPECT_TRUE(IsView(r.screens[2], 1, "Ann"));
}

TEST(StartUp, ArgumentNamingAMissingFileIsNotSearchedAlongPath) {
  ProgramRun run;
  // The file does exist in a directory on PATH, so a search for the given name would find it and
  // the run would not end with code 2.
  run.File("BIN/MISSING.LBL", kThree).Dir("WORK").Cwd("WORK").Env("PATH", run.HostPath("BIN"));
  run.Args({"MISSING.LBL"});
  RunResult r = run.Run();
  EXPECT_EQ(r.endedBy, EndedBy::Halt) << r.Describe();
  EXPECT_EQ(r.exitCode, 2);
  // A plain name comes back from the selection as typed; opening it fails.
  EXPECT_EQ(r.final.Trimmed(7), "C:\\WORK\\MISSING.LBL not found in current drive/directory/path");
  EXPECT_TRUE(r.screens.empty()) << "no key was waited for";
}

TEST(StartUp, ArgumentIsExpandedToAFullPathInCapitals) {
  ProgramRun run;
  // The argument mixes both kinds of slash, goes down into a directory and up again, and differs
  // in case from the host's name. The ".." must be resolved before the path is shown, and the
  // second argument has no effect.
  run.File("WORK/LABELS/Addr.lbl", kThree).Cwd("WORK").Args({"labels/../labels\\addr.LBL", "ignored"});
  run.Keys({Esc, Key('y')});
  RunResult r = run.Run();
  ExpectQuitWithZero(r);
  ASSERT_FALSE(r.screens.empty());
  EXPECT_EQ(r.screens[0].Trimmed(4), "File: C:\\WORK\\LABELS\\ADDR.LBL");
}

TEST(StartUp, LongNamesAreShownAsTheirAliasesWherePathsAreBuilt) {
  const std::string deep = "quarterly-mailings-of-the-year/northern-region-customers/";
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string fileRow;
  } cases[] = {
      {"a long name given", {"customer-addresses.lbl"}, "File: C:\\WORK\\CUSTOM~1.LBL"},
      // The long-name path has 87 characters, its alias path 33.
      {"a path of long names", {deep + "customer-addresses.lbl"},
       "File: C:\\WORK\\QUARTE~1\\NORTHE~1\\CUSTOM~1.LBL"},
      {"a long name chosen in the picker", {"*.*"}, "File: C:\\WORK\\CUSTOM~1.LBL"},
      {"a long name typed after N", {"other.lbl"}, "File: C:\\WORK\\QUARTE~1\\NORTHE~1\\CUSTOM~1.LBL"},
  };
  for (const Case& c : cases) {
    ProgramRun run;
    run.File("WORK/customer-addresses.lbl", kThree).File("WORK/" + deep + "customer-addresses.lbl", kThree);
    run.Cwd("WORK").Args(c.arguments);
    // In the picker the bar goes from "..\" to CUSTOM~1.LBL (the list: ..\, CUSTOM~1.LBL, QUARTE~1\).
    if (c.arguments[0] == "*.*") run.Keys({Right, Enter});
    if (c.arguments[0] == "other.lbl") {
      // This case starts on OTHER.LBL and reaches the long name through N; the "\r" at the end of
      // the typed text is the Enter that finishes the entry.
      run.File("WORK/OTHER.LBL", kThree).Keys({Key('n')}).Type(deep + "customer-addresses.lbl\r");
    }
    run.Keys({Esc, Key('y')});
    RunResult r = run.Run();
    ExpectQuitWithZero(r);
    ASSERT_FALSE(r.screens.empty()) << c.what;
    // The last screen is the quit question, which leaves the file row in place, so row 4 can be
    // read there whatever number of keys each case took to get to its file.
    EXPECT_EQ(r.screens.back().Trimmed(4), c.fileRow) << c.what << r.screens.back().Dump();
  }
}

TEST(StartUp, ReportsShowTheNamesControlCharactersAsGlyphs) {
  // CR, LF, BEL and BS in a name given would move the cursor, ring, or empty the row.
  const std::string name = "cr\rZZ\n\a\b\x81.lbl";
  ProgramRun run;
  run.Dir("WORK").Cwd("WORK").Args({"\\" + name});
  RunResult r = run.Run();
  EXPECT_EQ(r.endedBy, EndedBy::Halt) << r.Describe();
  EXPECT_EQ(r.exitCode, 2);
  // A plain name comes back as given, in the code page's capitals (ü is Ü); opening its full
  // path fails.
  EXPECT_EQ(r.final.Trimmed(7), "C:\\CR\rZZ\n\a\b\x9A.LBL not found in current drive/directory/path")
      << r.final.Dump();
  // The report has 58 characters and fits on row 7. A line feed carried out as a cursor movement
  // would have put the rest of it here.
  EXPECT_EQ(r.final.Trimmed(8), "");
}

TEST(StartUp, FullPathLongerThan79IsReportedTooLongNotOpenedCut) {
  // C:\ and eight directories of eight letters leave room for "STIK" of the name only.
  std::string dir;
  for (int i = 0; i < 8; ++i) dir += "ABCDEFGH/";
  // The path grows to 3 + 8 * 9 = 75 characters, which leaves 4 of the 79 for the name.
  // "STIKR.LBL" makes it 84, and cut at 79 it would end in "STIK".
  std::string dos = "C:\\";
  for (int i = 0; i < 8; ++i) dos += "ABCDEFGH\\";
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string reported;
  } cases[] = {
      {"the default file found in the current directory", {}, dos + "STIKR.LBL"},
      {"a name given", {"stikr.lbl"}, dos + "STIKR.LBL"},
      {"a name of more than 79 characters given", {"../../../../../../../../" + dir + "stikr.lbl"},
       "../../../../../../../../" + dir + "stikr.lbl"},
  };
  for (const Case& c : cases) {
    ProgramRun run;
    // The file STIK is the trap for a path cut at 79 characters: opening it would show "Wrong
    // file". The keys stay unread when the run halts as expected; they let a run that does open a
    // file come to its end.
    run.File(dir + "STIKR.LBL", kThree).File(dir + "STIK", Crlf({"Wrong file"})).Cwd(dir);
    run.Args(c.arguments).Keys({Esc, Key('y')});
    RunResult r = run.Run();
    EXPECT_EQ(r.endedBy, EndedBy::Halt) << c.what << r.Describe();
    EXPECT_EQ(r.exitCode, 2) << c.what;
    std::string report = c.reported + " - path too long (more than 79 characters)";
    // The report is longer than a row: 84 characters of path and 42 of text make 126, so it runs
    // on from row 7 to row 8. Joining the trimmed rows gives it back because the break falls
    // inside the path, where there is no blank to lose. The third case reports its 105 characters
    // as they were typed, not expanded.
    EXPECT_EQ(r.final.Trimmed(7) + r.final.Trimmed(8), report) << c.what << r.final.Dump();
    EXPECT_FALSE(r.final.Contains("not found")) << c.what;
    EXPECT_FALSE(r.final.Contains("Wrong file")) << c.what;
  }
}

TEST(StartUp, TitleBoxFirstThenTheView) {
  RunResult r = RunOn(kThree, {Esc, Key('y')});
  ASSERT_FALSE(r.screens.empty());
  const Screen& s = r.screens[0];
  // Text and Char take the column first, then the row, both counted from 1. The title box ends at
  // column 78, while the label's border on row 7 has 1 + 77 + 1 = 79 columns.
  EXPECT_EQ(s.Text(1, 1, 9), "\xC9\xCD Stikr ");
  EXPECT_EQ(s.Char(78, 1), 0xBB);
  EXPECT_EQ(s.Char(78, 2), 0xBA);
  EXPECT_EQ(s.Char(78, 3), 0xBC);
  EXPECT_EQ(s.Trimmed(7), "\xDA" + std::string(77, '\xC4') + "\xBF");
  EXPECT_EQ(s.Trimmed(9), "1 Road");
}

// ---- The key loop.

TEST(KeyLoop, ForwardKeysStepThroughTheLabels) {
  RunResult r = RunOn(kThree, {Space, Down, Esc, Key('y')});
  ExpectQuitWithZero(r);
  ASSERT_EQ(r.screens.size(), 4u);
  EXPECT_TRUE(IsView(r.screens[0], 1, "Ann"));
  EXPECT_TRUE(IsView(r.screens[1], 2, "Bob"));
  EXPECT_EQ(r.screens[1].Trimmed(6), ".second label");
  EXPECT_TRUE(IsView(r.screens[2], 3, "Cy"));
  // Row 6 still held the second label's comment one step earlier; a label without a comment must
  // clear it.
  EXPECT_EQ(r.screens[2].Trimmed(6), "");
}

TEST(KeyLoop, KeypadDigitsActAsTheirCursorKeys) {
  // Keypad 3 and 2 both step forward, from label 1 to 3, and 7 goes back to the top.
  RunResult r = RunOn(kThree, {Keypad3, Keypad2, Keypad7, Esc, Key('y')});
  ExpectQuitWithZero(r);
  ASSERT_EQ(r.screens.size(), 5u);
  EXPECT_TRUE(IsView(r.screens[1], 2, "Bob"));
  EXPECT_TRUE(IsView(r.screens[2], 3, "Cy"));
  EXPECT_TRUE(IsView(r.screens[3], 1, "Ann")) << "keypad 7 reloads like Home";
}

TEST(KeyLoop, HomeAndHReloadFromTheTop) {
  // The labels shown are 1, 2, 3, then 1 after Home, 2 after Space and 1 after H, so the two
  // reloads are seen in screens 3 and 5. Each starts from a label other than the first, or it
  // would prove nothing.
  RunResult r = RunOn(kThree, {Space, Space, Home, Space, Key('h'), Esc, Key('y')});
  ExpectQuitWithZero(r);
  ASSERT_EQ(r.screens.size(), 7u);
  EXPECT_TRUE(IsView(r.screens[3], 1, "Ann"));
  EXPECT_TRUE(IsView(r.screens[5], 1, "Ann"));
}

TEST(KeyLoop, KeysOutsideTheTableAreDroppedSilently) {
  // Neither Q nor Ctrl-Break nor Ctrl-C ends the program while a label is shown. Ctrl-C is
  // different during a print run, see CtrlCWhilePrintingEndsWithExitCode255.
  RunResult r = RunOn(kThree, {Key('x'), Enter, F2, Key('q'), CtrlBreak, Ctrl('c'), Left, Esc, Key('y')});
  ExpectQuitWithZero(r);
  ASSERT_EQ(r.screens.size(), 9u);
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(r.screens[i].cells, r.screens[0].cells) << "after key " << i;
  EXPECT_EQ(r.bells, 0u);
}

TEST(KeyLoop, KeysTypedAheadAreHandledInOrder) {
  // The fourth label makes a lost Home visible. In order, the keys lead to labels 2, 3, 1, 2 and
  // 3, which is "Cy"; without Home the four Spaces would go on to "Dee". The keys typed ahead add
  // no screens, so screens[1] already shows the result of all five.
  std::string four = kThree + Crlf({"", "Dee"});
  RunResult r = RunOn(four, {Space, Ahead(Space), Ahead(Home), Ahead(Space), Ahead(Space), Esc, Key('y')});
  ExpectQuitWithZero(r);
  ASSERT_EQ(r.screens.size(), 3u);
  EXPECT_TRUE(IsView(r.screens[1], 3, "Cy")) << r.screens[1].Dump();
}

TEST(KeyLoop, RulerTogglesOnlyTheBorders) {
  RunResult r = RunOn(kThree, {Key('r'), Ctrl('r'), Esc, Key('y')});
  ExpectQuitWithZero(r);
  ASSERT_EQ(r.screens.size(), 4u);
  const Screen &before = r.screens[0], &on = r.screens[1], &off = r.screens[2];
  // The ruler has 77 characters and starts in column 2, after the corner. That puts the digit n in
  // screen column 10 * n and the dots in columns 5, 15, 25 and so on up to 75. Since label text
  // starts in column 1, the marks give the text's own columns.
  std::string ruler = "---\xFA----1----\xFA----2----\xFA----3----\xFA----4----\xFA----5----\xFA----6----\xFA----7----\xFA---";
  EXPECT_EQ(on.Trimmed(7), "\xDA" + ruler + "\xBF");
  // The lower border follows the label's last line: two lines on rows 8 and 9 put it on row 10. A
  // longer label would move it.
  EXPECT_EQ(on.Trimmed(10), "\xC0" + ruler + "\xD9");
  for (int row : {1, 2, 3, 4, 5, 6, 8, 9, 11, 25}) {
    EXPECT_EQ(on.Row(row), before.Row(row)) << row;
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(on.Attr(col, row), before.Attr(col, row)) << col << "," << row;
  }
  EXPECT_EQ(off.cells, before.cells) << "pressing R twice leaves the view as it was";
}

TEST(KeyLoop, MarginEntryHoldsThroughAReload) {
  std::string file = Crlf({"@M5", "Ann", "", "Bob"});
  ProgramRun run;
  OnFile(run, file);
  // 300 and "abc" are refused with a beep each, and 12 is accepted.
  run.Keys({Key('m')}).Type("300\r").Keys({Key('x')}).Type("abc\r").Keys({F4}).Type("12\r");
  // The reload reads "@M5" again. The header must still say 12 afterwards, so a margin entered by
  // hand wins over the file's command.
  run.Keys({Key('h'), Esc, Key('y')});
  RunResult r = run.Run();
  ExpectQuitWithZero(r);
  EXPECT_EQ(r.bells, 2u) << "both refusals beep";
  ASSERT_GE(r.screens.size(), 3u);
  EXPECT_EQ(r.screens[0].Trimmed(5), "Lbl# 1    Margin 5    Lines/Skip 5/1    Attr D");
  // The last two screens are the ones before Esc and before Y, so the second from the end is the
  // view just before quitting. Counting from the end keeps the test free of the number of screens
  // the typed entries produce.
  const Screen& afterReload = r.screens[r.screens.size() - 2];
  EXPECT_EQ(afterReload.Trimmed(5), "Lbl# 1    Margin 12    Lines/Skip 5/1    Attr D");
  EXPECT_EQ(afterReload.Trimmed(25), kBar);
}

TEST(KeyLoop, HelpThenTheWholeViewIsRedrawn) {
  // X leaves the help open, the first Esc closes it and the second asks the quit question. Had X
  // closed the help, screens[4] would show the question and not the view.
  RunResult r = RunOn(kThree, {Space, F1, Key('x'), Esc, Esc, Key('y')});
  ExpectQuitWithZero(r);
  ASSERT_EQ(r.screens.size(), 6u);
  EXPECT_EQ(r.screens[2].Trimmed(6), "") << "the comment row is emptied while the help is open";
  EXPECT_NE(r.screens[2].Trimmed(7).find("Menu selections"), std::string::npos);
  EXPECT_EQ(r.screens[4].cells, r.screens[1].cells) << "the view comes back whole, comment included";
}

TEST(KeyLoop, NewFileChoosesAnotherFile) {
  ProgramRun run;
  OnFile(run, kThree);
  run.File("WORK/OTHER.LBL", Crlf({"Zed", "9 End"}));
  run.Keys({Key('n')}).Type("other.lbl\r").Keys({Esc, Key('y')});
  RunResult r = run.Run();
  ExpectQuitWithZero(r);
  const Screen& s = r.screens[r.screens.size() - 2];
  EXPECT_EQ(s.Trimmed(4), "File: C:\\WORK\\OTHER.LBL");
  EXPECT_TRUE(IsView(s, 1, "Zed")) << s.Dump();
}

TEST(KeyLoop, NewFileWithoutAChoiceBeepsAndRedrawsTheView) {
  ProgramRun run;
  OnFile(run, kThree);
  // The directory does not exist, so no file is chosen. Space comes first to show that the view
  // returns to label 2 and is not read again from the top.
  run.Keys({Space, Key('n')}).Type("NODIR\\X.LBL\r").Keys({Esc, Key('y')});
  RunResult r = run.Run();
  ExpectQuitWithZero(r);
  ASSERT_GE(r.screens.size(), 3u);
  const Screen& after = r.screens[r.screens.size() - 2];
  EXPECT_EQ(after.cells, r.screens[1].cells) << after.Dump();
  EXPECT_EQ(r.bells, 1u);
}

// ---- End of the file and the quit question.

TEST(EndOfFile, LastLabelNoticeReloadAndDeclinedQuit) {
  std::string two = Crlf({"Ann", "", "Bob"});
  // Keys and screens run like this: labels 1 and 2, the notice (2), Enter back to label 1 (3),
  // label 2 (4), the notice (5), Esc to the quit question (6), N back to label 2 (7), the notice
  // again (8), and the question that Y answers (9).
  RunResult r = RunOn(two, {Space, Space, Enter, Space, Space, Esc, Key('n'), Space, Esc, Key('y')});
  ExpectQuitWithZero(r);
  ASSERT_EQ(r.screens.size(), 10u) << r.Describe();
  auto header = [](int n) { return "Lbl# " + std::to_string(n) + "    Margin 0    Lines/Skip 5/1    Attr D"; };
  EXPECT_EQ(r.screens[1].Trimmed(5), header(2));
  for (int i : {2, 5, 8}) {
    EXPECT_EQ(r.screens[i].Trimmed(5), kNotice) << i;
    EXPECT_EQ(r.screens[i].Highlighted(5), std::vector<std::string>{" END OF LABEL FILE "}) << i;
    EXPECT_EQ(r.screens[i].Trimmed(25), kNoticeKeys) << i;
    EXPECT_EQ(r.screens[i].Highlighted(25), (std::vector<std::string>{"Esc", "Any"})) << i;
    for (int row = 6; row <= 24; ++row) EXPECT_EQ(r.screens[i].Trimmed(row), "") << i << "," << row;
    EXPECT_EQ(r.screens[i].Trimmed(4), "File: C:\\WORK\\STIKR.LBL") << "the file row stays";
  }
  EXPECT_EQ(r.screens[3].Trimmed(5), header(1)) << "any other key starts again at label 1";
  EXPECT_EQ(r.screens[3].Trimmed(8), "Ann");
  EXPECT_EQ(r.screens[6].Trimmed(25), kQuit);
  EXPECT_EQ(r.screens[7].Trimmed(5), header(2)) << "declining brings back the last label";
  EXPECT_EQ(r.screens[7].Trimmed(8), "Bob");
  EXPECT_EQ(r.screens[7].Trimmed(25), kBar);
}

TEST(EndOfFile, FileWithoutLabelsShowsOnlyTheTitleBox) {
  // The default file, so that no file selection has written on row 25.
  ProgramRun run;
  // Comments, a command and blank lines make no label, so there is nothing to view at the start.
  // Even the file row stays empty, and the first forward key brings the notice.
  run.File("WORK/STIKR.LBL", Crlf({".only a comment", "@L3", "", "", ".another"})).Cwd("WORK");
  run.Keys({Space, Key('x'), Space, Esc, Key('y')});
  RunResult r = run.Run();
  ExpectQuitWithZero(r);
  ASSERT_EQ(r.screens.size(), 5u);
  for (int row = 4; row <= 25; ++row) EXPECT_EQ(r.screens[0].Trimmed(row), "") << row;
  EXPECT_EQ(r.screens[1].Trimmed(5), kNotice);
  EXPECT_EQ(r.screens[2].cells, r.screens[1].cells) << "the reload finds nothing and leaves the notice";
  EXPECT_EQ(r.screens[3].Trimmed(5), kNotice);
  EXPECT_EQ(r.screens[4].Trimmed(25), kQuit);
}

TEST(EndOfFile, CtrlBreakAtTheNoticeCountsAsAnyOtherKey) {
  // Ctrl-Break must reload the file from the top here, as Enter does, and not end the run.
  RunResult r = RunOn(Crlf({"Ann"}), {Space, CtrlBreak, Esc, Key('y')});
  ExpectQuitWithZero(r);
  ASSERT_EQ(r.screens.size(), 4u);
  EXPECT_TRUE(IsView(r.screens[2], 1, "Ann") || r.screens[2].Trimmed(8) == "Ann") << r.screens[2].Dump();
}

struct QuitCase {
  const char* name;
  // A whole key code and not a character, so that Alt-Y, F1 and the cursor keys can be told from a
  // plain "y".
  std::uint16_t answer;
  bool quits;
};

class QuitQuestion : public ::testing::TestWithParam<QuitCase> {};

TEST_P(QuitQuestion, AnswerAndNothingLeftOver) {
  const QuitCase& c = GetParam();
  // After a "no", a second quit question must wait for its own key.
  RunResult r = RunOn(kThree, {Space, Esc, c.answer, Esc, Key('y')});
  EXPECT_EQ(r.endedBy, EndedBy::Returned) << r.Describe();
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_GE(r.screens.size(), 3u);
  EXPECT_EQ(r.screens[2].Trimmed(25), kQuit);
  EXPECT_EQ(r.screens[2].Highlighted(25), std::vector<std::string>{" Quit? "});
  // A "yes" ends the run at the third screen and leaves the last Esc and Y unread. After a "no"
  // those two keys are used for a second question, which gives five screens. An answer that left
  // something in the keyboard buffer would answer that second question by itself and change the
  // count.
  if (c.quits) {
    EXPECT_EQ(r.screens.size(), 3u);
  } else {
    ASSERT_EQ(r.screens.size(), 5u) << r.Describe();
    EXPECT_EQ(r.screens[3].cells, r.screens[1].cells) << "the same label, whole view";
    EXPECT_EQ(r.screens[4].Trimmed(25), kQuit);
  }
}

// Small and capital Y quit; each of the other answers, Enter included, counts as the "n" that the
// question offers as its default.
INSTANTIATE_TEST_SUITE_P(Answers, QuitQuestion,
                         ::testing::Values(QuitCase{"SmallY", Key('y'), true}, QuitCase{"CapitalY", Key('Y'), true},
                                           QuitCase{"N", Key('n'), false}, QuitCase{"Enter", Enter, false},
                                           QuitCase{"FunctionKey", F1, false}, QuitCase{"AltY", Alt('y'), false},
                                           QuitCase{"CursorKey", Down, false},
                                           QuitCase{"CtrlBreak", CtrlBreak, false}),
                         [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

TEST(Shutdown, RowsFiveToTwentyFiveClearedTitleAndFileRowStay) {
  RunResult r = RunOn(kThree, {Esc, Key('y')});
  ExpectQuitWithZero(r);
  EXPECT_EQ(r.final.Text(1, 1, 9), "\xC9\xCD Stikr ");
  EXPECT_EQ(r.final.Trimmed(4), "File: C:\\WORK\\STIKR.LBL");
  for (int row = 5; row <= 25; ++row) EXPECT_EQ(r.final.Trimmed(row), "") << row;
  // The cursor is left at the start of the first cleared row, below the title box and the file
  // row.
  EXPECT_EQ(r.final.cursorRow, 5);
  EXPECT_EQ(r.final.cursorColumn, 1);
}

// ---- Printing through the menu.

const std::string kLabelBytes = std::string("\x1B@\x1Bl\x00\x1BP", 7) + "Ann\r\n" + std::string("\x1B@\x1Bl\x00\x1BP", 7) +
                                "1 Road\r\n" + "\n\r\n\r\n\r\n\r";

class PrintKey : public ::testing::TestWithParam<std::uint16_t> {};

TEST_P(PrintKey, EveryVariantOfPOpensTheMenuAndPPrintsOnce) {
  RunResult r = RunOn(kThree, {GetParam(), Key('p'), Esc, Key('y')});
  ExpectQuitWithZero(r);
  ASSERT_EQ(r.screens.size(), 4u);
  EXPECT_EQ(r.screens[1].Trimmed(25), kMenu);
  EXPECT_EQ(r.screens[2].Trimmed(25), kBar);
  // Every printed line starts with its own reset, margin and draft codes. The four "\n\r" pairs at
  // the end fill the label up: height 5 plus skip 1, less the 2 printed lines. The codes contain a
  // zero byte, so the strings are built with an explicit length of 7; without it they would stop
  // at that byte.
  EXPECT_EQ(r.printed[1], kLabelBytes);
}

INSTANTIATE_TEST_SUITE_P(Variants, PrintKey, ::testing::Values(Key('p'), Key('P'), Ctrl('p'), Alt('p')));

TEST(Printing, SingleAndMultipleCopiesAndTheOtherPort) {
  ProgramRun run;
  OnFile(run, kThree);
  // One single copy and then three copies make the four labels on port 1. O, 2 and Enter switch to
  // port 2, which gets one copy from the capital P; the last P opens the menu and Esc leaves it
  // without printing.
  run.Keys({Key('p'), Key('p'), Key('p'), Key('m')}).Type("3\r");
  run.Keys({Key('p'), Key('o'), Key('2'), Enter, Key('p'), Key('P'), Key('p'), Esc, Esc, Key('y')});
  RunResult r = run.Run();
  ExpectQuitWithZero(r);
  EXPECT_EQ(r.printed[1], kLabelBytes + kLabelBytes + kLabelBytes + kLabelBytes);
  EXPECT_EQ(r.printed[2], kLabelBytes) << "the menu's Esc prints nothing";
}

TEST(Printing, PrinterNotReadyShowsTheNoticeAndPrintsNothing) {
  ProgramRun run;
  OnFile(run, kThree);
  // The output's directory does not exist, so the port cannot be opened and counts as not ready. X
  // then answers the notice, and the view's key bar returns.
  run.Printer(1, run.Temp() / "no/such/dir/lpt1.prn");
  run.Keys({Key('p'), Key('p'), Key('x'), Esc, Key('y')});
  RunResult r = run.Run();
  ExpectQuitWithZero(r);
  ASSERT_EQ(r.screens.size(), 5u);
  EXPECT_EQ(r.screens[2].Trimmed(25), "Printer LPT1 not ready -- Any key");
  EXPECT_EQ(r.screens[3].Trimmed(25), kBar);
  EXPECT_EQ(r.bells, 1u);
}

TEST(Printing, CtrlCWhilePrintingEndsWithExitCode255) {
  ProgramRun run;
  OnFile(run, kThree);
  // Ctrl-C is already waiting when the run of five copies begins. The run must notice it before
  // sending anything, as the empty output checked below shows.
  run.Keys({Key('p'), Key('m')}).Type("5\r").Keys({Ahead(Ctrl('c'))});
  RunResult r = run.Run();
  EXPECT_EQ(r.endedBy, EndedBy::Halt) << r.Describe();
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(r.printed[1], "");
}

TEST(Printing, CommandsAfterTheLastLabelChangeNeitherTheHeaderNorThePrint) {
  // A block of commands with no label after it: the last label stays on screen with its
  // header, and P prints it as that header says (margin 0, Draft), not with margin 7, Bold.
  std::string file = Crlf({"Ann", "1 Road", "", "@M7", "@AB", "@L2", "@S0", "", ""});
  // Space reads past the block of commands and the view stays on label 1, so P prints from
  // screens[1]. Declining the quit question redraws the view (5), which must not pick up the later
  // commands either.
  RunResult r = RunOn(file, {Space, Key('p'), Key('p'), Esc, Key('n'), Esc, Key('y')});
  ExpectQuitWithZero(r);
  ASSERT_EQ(r.screens.size(), 7u) << r.Describe();
  for (int i : {1, 5}) EXPECT_EQ(r.screens[i].Trimmed(5), Header(1)) << i;
  EXPECT_EQ(r.screens[1].Trimmed(8), "Ann");
  EXPECT_EQ(r.printed[1], kLabelBytes);
}

TEST(Printing, KeysTypedDuringARunAreHandledAfterIt) {
  // Space typed with the P that starts the run: printed first, then the next label shown.
  RunResult r = RunOn(kThree, {Key('p'), Key('p'), Ahead(Space), Esc, Key('y')});
  ExpectQuitWithZero(r);
  EXPECT_EQ(r.printed[1], kLabelBytes);
  // P and P are waited for and the Space is not, so the view after printing is screens[2], with
  // the Space already handled.
  ASSERT_EQ(r.screens.size(), 4u);
  EXPECT_TRUE(IsView(r.screens[2], 2, "Bob")) << r.screens[2].Dump();
}

// ---- Fatal command errors.

struct CommandCase {
  const char* name;
  const char* line;
  int exitCode;
  const char* message;
};

class CommandError : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandError, ReportAndExitCode) {
  const CommandCase& c = GetParam();
  // The faulty command stands behind the first label, so the program starts normally and meets the
  // error when Space reads on to the second.
  RunResult r = RunOn(Crlf({"Ann", "", c.line, "Bob"}), {Space});
  EXPECT_EQ(r.endedBy, EndedBy::Halt) << r.Describe();
  EXPECT_EQ(r.exitCode, c.exitCode);
  EXPECT_EQ(r.final.Trimmed(7), std::string("C:\\WORK\\STIKR.LBL - ERROR in cmd \"") + c.line + "\"");
  EXPECT_EQ(r.final.Trimmed(8), c.message);
  // The report quotes the command exactly as it stands in the file, with its small letter or its
  // blank, and the reason follows on row 8. The title box is all that stays of the earlier screen.
  EXPECT_EQ(r.final.Trimmed(4), "");
  EXPECT_EQ(r.final.Trimmed(25), "");
  EXPECT_EQ(r.final.Char(1, 1), 0xC9);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandError,
    ::testing::Values(CommandCase{"RangeExit3", "@L20", 3, "Range is 1 through 15"},
                      CommandCase{"LetterExit4", "@x1", 4, "Legal @cmds are A, L, M, S"},
                      CommandCase{"MissingExit5", "@ L", 5, "Missing parameters"}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });


// ---- The example files run as they are shipped.

std::string ExampleFile(const std::string& name) {
  std::string dir = std::string(__FILE__);
  dir = dir.substr(0, dir.rfind("/tests/")) + "/examples/";
  // STIKR_SOURCE_DIR takes precedence over the directory worked out from __FILE__, which depends
  // on the path given to the compiler and needs "/tests/" in it.
  if (const char* source = std::getenv("STIKR_SOURCE_DIR")) dir = std::string(source) + "/examples/";
  // Binary mode keeps the line ends as they are in the file. A file that cannot be opened gives an
  // empty string, which the test reports before running anything.
  std::ifstream in(dir + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ExampleCase {
  const char* file;
  // The number of labels in the shipped file; it has to change together with the example, because
  // the key script and the screen count are built from it.
  int labels;
};

class Examples : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(Examples, EveryLabelShownThenTheNoticeAndEachPrints) {
  const ExampleCase& c = GetParam();
  std::string content = ExampleFile(c.file);
  ASSERT_FALSE(content.empty()) << c.file;
  ProgramRun run;
  run.File(std::string("WORK/") + c.file, content).Cwd("WORK").Args({c.file});
  // Three keys for each label: P and P print it, Space goes on, and after the last label Space
  // brings the notice. With 5 labels that makes 15 screens, the notice at index 15 and the quit
  // question at 16, 17 in all.
  for (int i = 0; i < c.labels; ++i) run.Keys({Key('p'), Key('p'), Space});
  run.Keys({Esc, Key('y')});
  RunResult r = run.Run();
  ExpectQuitWithZero(r);
  // Per label: the view, the menu, the view after printing.
  ASSERT_EQ(r.screens.size(), static_cast<std::size_t>(3 * c.labels + 2));
  for (int i = 0; i < c.labels; ++i) {
    EXPECT_EQ(r.screens[3 * i].Trimmed(5).substr(0, 6), "Lbl# " + std::to_string(i + 1)) << r.screens[3 * i].Dump();
  }
  EXPECT_EQ(r.screens[3 * c.labels].Trimmed(5), kNotice);
  EXPECT_NE(r.printed[1].find("\x1B@"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Shipped, Examples,
                         ::testing::Values(ExampleCase{"Stikr.LBL", 5}, ExampleCase{"RETURN.LBL", 3}));

}  // namespace
