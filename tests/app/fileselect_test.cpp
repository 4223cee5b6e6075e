// The file selection at start-up and on the N key, on the whole program.
#include <gtest/gtest.h>

#include <string>

#include "support/harness.h"

namespace {

using stikrtest::EndedBy;
using stikrtest::ProgramRun;
using stikrtest::RunResult;
using stikrtest::Screen;

// Two lines without a blank line between them make one label; the tests recognise it by "Ann
// Smith" on row 8 of the view.
constexpr const char* kLabel = "Ann Smith\r\n1 Main St\r\n";

// The screen at the first key wait that shows the text.
const Screen* FirstShowing(const RunResult& r, const std::string& text) {
  // Screens are kept in the order of the key waits, so the first match is the earliest. The
  // pointer refers into r.screens, so r has to outlive it; null means that no key wait showed the
  // text.
  for (const Screen& s : r.screens)
    if (s.Contains(text)) return &s;
  return nullptr;
}

TEST(StartUpSelection, NoDefaultFileOpensThePickerAndEscEndsWithNoFileSelected) {
  ProgramRun run;
  run.File("WORK/A.LBL", kLabel).Dir("WORK/SUB").Cwd("WORK").Keys({stikrtest::Esc});
  RunResult r = run.Run();
  ASSERT_EQ(r.endedBy, EndedBy::Halt) << r.Describe();
  EXPECT_EQ(r.exitCode, 27);
  // The wait for Esc in the picker is the only one: the report is written and the program ends
  // without asking for another key.
  ASSERT_EQ(r.screens.size(), 1u) << r.Describe();
  EXPECT_TRUE(r.screens[0].Contains(" *.* ")) << r.screens[0].Dump();
  // List entries are 14 columns wide, so the first starts at column 13 and the second at 13 + 14 =
  // 27.
  EXPECT_EQ(r.screens[0].Text(13, 5, 4), " ..\\");
  EXPECT_EQ(r.screens[0].Text(27, 5, 6), " A.LBL");
  EXPECT_EQ(r.final.Trimmed(7), "No file selected") << r.final.Dump();
  EXPECT_EQ(r.bells, 2u);  // the default file is missing; nothing was chosen
}

TEST(StartUpSelection, WildcardArgumentChoosesAFile) {
  ProgramRun run;
  run.File("WORK/A.LBL", "First\r\n").File("WORK/B.LBL", kLabel).Cwd("WORK").Args({"*.lbl"});
  // "..\", "A.LBL" and "B.LBL" stand in one row.
  run.Keys({stikrtest::Down, stikrtest::Down, stikrtest::Enter, stikrtest::Esc, stikrtest::Key('y')});
  RunResult r = run.Run();
  ASSERT_EQ(r.endedBy, EndedBy::Returned) << r.Describe();
  EXPECT_EQ(r.exitCode, 0);
  // The two Downs and the Enter take screens 0 to 2, so screen 3, the wait for Esc, is the first
  // view of the chosen file.
  ASSERT_GE(r.screens.size(), 4u);
  EXPECT_TRUE(r.screens[0].Contains(" *.LBL "));
  EXPECT_EQ(r.screens[3].Trimmed(4), "File: C:\\WORK\\B.LBL") << r.screens[3].Dump();
  EXPECT_EQ(r.screens[3].Trimmed(8), "Ann Smith");
  EXPECT_EQ(r.bells, 0u);
}

// A directory that does not exist stops the selection itself, so the message quotes the argument
// as typed, in small letters and without drive or path.
TEST(StartUpSelection, ArgumentWhoseDirectoryIsMissingReportsTheSpecification) {
  ProgramRun run;
  run.File("WORK/A.LBL", kLabel).Cwd("WORK").Args({"nodir\\x.lbl"});
  RunResult r = run.Run();
  ASSERT_EQ(r.endedBy, EndedBy::Halt) << r.Describe();
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.final.Trimmed(7), "nodir\\x.lbl not found in current drive/directory/path")
      << r.final.Dump();
}

// A missing file in an existing directory passes the selection and is noticed only on opening, by
// which time the name is in capitals.
TEST(StartUpSelection, PlainArgumentOfAMissingFileFailsWhenOpened) {
  ProgramRun run;
  run.File("WORK/A.LBL", kLabel).Cwd("WORK").Args({"missing.lbl"});
  RunResult r = run.Run();
  ASSERT_EQ(r.endedBy, EndedBy::Halt) << r.Describe();
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.final.Contains("MISSING.LBL not found in current drive/directory/path")) << r.final.Dump();
}

TEST(NewFile, EnterAloneListsTheCurrentDirectoryAndEscKeepsTheView) {
  ProgramRun run;
  run.File("WORK/STIKR.LBL", kLabel).File("WORK/OTHER.LBL", "Bob\r\n").Cwd("WORK");
  run.Keys({stikrtest::Key('n'), stikrtest::Enter, stikrtest::Esc, stikrtest::Esc, stikrtest::Key('y')});
  RunResult r = run.Run();
  ASSERT_EQ(r.endedBy, EndedBy::Returned) << r.Describe();
  // One screen per key: view, filespec prompt, list, view again, quit question. The first Esc only
  // leaves the list; the second asks to quit.
  ASSERT_EQ(r.screens.size(), 5u) << r.Describe();
  const Screen& prompt = r.screens[1];
  EXPECT_EQ(prompt.Trimmed(7), "Enter filespec (can contain drive, path, and * ? wildcard") << prompt.Dump();
  // In code page 437 the bytes 11h, C4h and D9h draw the bent arrow of the Enter key.
  EXPECT_EQ(prompt.Trimmed(8), "  chars), or \x11\xC4\xD9 for default drive and path.");
  EXPECT_EQ(prompt.Trimmed(9), "New filespec:");
  const Screen& list = r.screens[2];
  EXPECT_TRUE(list.Contains(" *.* ")) << list.Dump();
  // The 42 columns are three entries of 14, each name padded with blanks: 4 + 10, 10 + 4 and 10 +
  // 4.
  EXPECT_EQ(list.Text(13, 5, 42), " ..\\" + std::string(10, ' ') + " OTHER.LBL" + std::string(4, ' ') +
                                     " STIKR.LBL" + std::string(4, ' '));
  EXPECT_EQ(r.bells, 1u);
  // The view of the label in use is back, unchanged.
  EXPECT_EQ(r.screens[3].Trimmed(4), "File: C:\\WORK\\STIKR.LBL");
  EXPECT_EQ(r.screens[3].cells, r.screens[0].cells);
}

// The margin 33 typed for the first file must not carry over: the new file's own @M12 counts. A
// reload of the same file, by contrast, keeps a typed margin.
TEST(NewFile, DirectoryNameListsItAndTheChosenFileTakesItsOwnMargin) {
  ProgramRun run;
  run.File("WORK/STIKR.LBL", kLabel).File("WORK/LBL/NEW.LBL", "@M12\r\nCarl Jones\r\n").Cwd("WORK");
  run.Keys({stikrtest::Key('m')}).Type("33\r");
  run.Keys({stikrtest::Key('n')}).Type("lbl\r");
  run.Keys({stikrtest::Down, stikrtest::Enter, stikrtest::Esc, stikrtest::Key('y')});
  RunResult r = run.Run();
  ASSERT_EQ(r.endedBy, EndedBy::Returned) << r.Describe();
  // Looked up by its text, so that the test does not depend on how many key waits the typing
  // takes.
  const Screen* list = FirstShowing(r, " LBL\\*.* ");
  ASSERT_NE(list, nullptr) << r.Describe();
  EXPECT_EQ(list->Text(13, 5, 4), " ..\\");
  const Screen* view = FirstShowing(r, "Carl Jones");
  ASSERT_NE(view, nullptr) << r.Describe();
  EXPECT_EQ(view->Trimmed(4), "File: C:\\WORK\\LBL\\NEW.LBL");
  EXPECT_NE(view->Row(5).find("Margin 12"), std::string::npos) << view->Dump();
  EXPECT_NE(view->Row(5).find("Lbl# 1"), std::string::npos);
}

// The same mistake that ends the program at start-up is harmless here, because there is still a
// label file to go back to.
TEST(NewFile, MissingDirectoryOnlyBeeps) {
  ProgramRun run;
  run.File("WORK/STIKR.LBL", kLabel).Cwd("WORK");
  run.Keys({stikrtest::Key('n')}).Type("nodir\\x.lbl\r");
  run.Keys({stikrtest::Esc, stikrtest::Key('y')});
  RunResult r = run.Run();
  ASSERT_EQ(r.endedBy, EndedBy::Returned) << r.Describe();
  EXPECT_EQ(r.bells, 1u);
  ASSERT_GE(r.screens.size(), 2u);
  // The last screen is the quit question, which is written on row 25 and leaves the file row and
  // the label readable.
  EXPECT_EQ(r.screens.back().Trimmed(4), "File: C:\\WORK\\STIKR.LBL");
  EXPECT_EQ(r.screens.back().Trimmed(8), "Ann Smith");
}

TEST(NewFile, WildcardMatchingNothing) {
  // In the root, without subdirectories: a beep only.
  ProgramRun root;
  // The root has no "..\" entry, so the list would be empty and is not opened; one Esc is enough
  // to reach the quit question.
  root.File("STIKR.LBL", kLabel).Keys({stikrtest::Key('n')}).Type("*.xyz\r");
  root.Keys({stikrtest::Esc, stikrtest::Key('y')});
  RunResult r = root.Run();
  ASSERT_EQ(r.endedBy, EndedBy::Returned) << r.Describe();
  EXPECT_EQ(r.bells, 1u);
  EXPECT_EQ(r.screens.back().Trimmed(4), "File: C:\\STIKR.LBL");
  // In a subdirectory: the list holds "..\" alone.
  ProgramRun sub;
  sub.File("WORK/STIKR.LBL", kLabel).Cwd("WORK").Keys({stikrtest::Key('n')}).Type("*.xyz\r");
  // One Esc more than in the root: the first closes the list, the second asks to quit.
  sub.Keys({stikrtest::Esc, stikrtest::Esc, stikrtest::Key('y')});
  RunResult s = sub.Run();
  ASSERT_EQ(s.endedBy, EndedBy::Returned) << s.Describe();
  const Screen* list = FirstShowing(s, " *.XYZ ");
  ASSERT_NE(list, nullptr) << s.Describe();
  EXPECT_EQ(list->Trimmed(5), std::string(11, ' ') + "\xBA ..\\" + std::string(39, ' ') + "\xBA");
  // C8h is the lower left corner of the double frame. On row 6 it shows that the list is a single
  // row high.
  EXPECT_EQ(list->Char(12, 6), 0xC8);
}

TEST(NewFile, ChosenFileWithALongNameIsShownUnderItsAlias) {
  ProgramRun run;
  run.File("WORK/STIKR.LBL", kLabel).File("WORK/my long labels.lbl", "Dora Long\r\n").Cwd("WORK");
  run.Keys({stikrtest::Key('n')}).Type("*.lbl\r");
  run.Keys({stikrtest::Down, stikrtest::Enter, stikrtest::Esc, stikrtest::Key('y')});  // past "..\"
  RunResult r = run.Run();
  ASSERT_EQ(r.endedBy, EndedBy::Returned) << r.Describe();
  const Screen* view = FirstShowing(r, "Dora Long");
  ASSERT_NE(view, nullptr) << r.Describe();
  std::string row = view->Trimmed(4);
  // Finding the text at position 0 makes this a prefix test; the number after the "~" is left
  // open.
  EXPECT_EQ(row.rfind("File: C:\\WORK\\MYLONG~", 0), 0u) << row;
  EXPECT_EQ(row.substr(row.size() - 4), ".LBL");
}

// Only a missing directory or an empty match is forgiven with a beep. A plain name goes straight
// to opening, and failing there is fatal even with a label on screen.
TEST(NewFile, PlainNameOfAMissingFileEndsTheProgram) {
  ProgramRun run;
  run.File("WORK/STIKR.LBL", kLabel).Cwd("WORK").Keys({stikrtest::Key('n')}).Type("gone.lbl\r");
  RunResult r = run.Run();
  ASSERT_EQ(r.endedBy, EndedBy::Halt) << r.Describe();
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.final.Contains("C:\\WORK\\GONE.LBL not found in current drive/directory/path"))
      << r.final.Dump();
}

TEST(NewFile, ChoiceWhosePathDoesNotFitTheFileNameIsRefused) {
  // C:\DIR00001\...\DIR00008 is 75 characters: a file in it has a path of more than 79.
  std::string deep;
  // Each round adds 9 characters, so with "C:\" the directory takes 3 + 8 * 9 = 75, and
  // LONGPATH.LBL brings the path to 87.
  for (int i = 1; i <= 8; ++i) deep += "DIR0000" + std::to_string(i) + "/";
  ProgramRun run;
  run.File("STIKR.LBL", kLabel).File(deep + "LONGPATH.LBL", "Far Away\r\n").Cwd(deep);
  // The first label file is named by its full path because the current directory is the deep one.
  run.Args({"C:\\STIKR.LBL"}).Keys({stikrtest::Key('n')}).Type("longpath.lbl\r");
  run.Keys({stikrtest::Esc, stikrtest::Key('y')});
  RunResult r = run.Run();
  ASSERT_EQ(r.endedBy, EndedBy::Returned) << r.Describe();
  EXPECT_EQ(r.bells, 1u);
  EXPECT_EQ(r.screens.back().Trimmed(4), "File: C:\\STIKR.LBL") << r.screens.back().Dump();
  EXPECT_EQ(r.screens.back().Trimmed(8), "Ann Smith");
  EXPECT_EQ(FirstShowing(r, "Far Away"), nullptr);
}

}  // namespace
