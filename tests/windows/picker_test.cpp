// The file picker on real temporary directories behind drive C:.
#include "windows/picker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/runtime.h"
#include "screen/areas.h"
#include "screen/console.h"
#include "screen/display.h"
#include "support/scripted_host.h"
#include "windows/fileselect.h"
#include "windows/picklist.h"
#include "windows/windowstack.h"

namespace {

namespace fs = std::filesystem;
using stikrtest::Screen;

// One listing as the picker showed it: the title and the names in the cells, in order.
struct Listing {
  std::string title;
  std::vector<std::string> names;
  int right = 0;  // the window's right edge
  int bottom = 0;
};

class PickerTest : public stikrtest::PcTest {
 protected:
  // The base class comes first because it provides the host that WatchKeyWaits hooks into.
  void SetUp() override {
    stikrtest::PcTest::SetUp();
    screen::RefreshVideoState();
    windows::InitWindowStack();
    WatchKeyWaits(Host());
  }
  // The host made by Cwd is destroyed with the fixture, so the runtime is pointed back at the base
  // class's host before that one is torn down.
  void TearDown() override {
    pc::SetHost(&Host());
    stikrtest::PcTest::TearDown();
  }
  void Dir(const std::string& relative) { fs::create_directories(DriveRoot() + "/" + relative); }
  // Makes the host directory (relative to C:\) the current directory.
  void Cwd(const std::string& relative) {
    // The new host serves the same drive root and differs in its current directory. A key script
    // or key-wait hook belongs to one host, so tests must call Cwd before they set either through
    // Keys().
    own = std::make_unique<stikrtest::ScriptedHost>(DriveRoot(), DriveRoot() + "/" + relative,
                                                    Temp().Path());
    pc::SetHost(own.get());
    WatchKeyWaits(*own);
  }
  // The host now in use. Once Cwd has run, keys scripted on Host() would not reach the picker.
  stikrtest::ScriptedHost& Keys() { return own ? *own : Host(); }
  void WatchKeyWaits(stikrtest::ScriptedHost& host) {
    // Stores one listing for each key the picker waits for, so listings[i] is the screen just
    // before key i takes effect. A run of six keys leaves six listings, and a run that opens no
    // list leaves none.
    host.OnKeyWait([this] { listings.push_back(Read(Screen::Capture())); });
  }
  // Rebuilds a listing from the screen by finding the frame's corner characters, then reading the
  // cells inside. Without a bottom corner, bottom stays 0, the row loop does not run and names is
  // empty.
  static Listing Read(const Screen& s) {
    Listing l;
    // The frame starts at column 12, row 4; the title is centred in its top line.
    std::string top = s.Text(12, 4, 69);
    std::size_t open = top.find(' ');
    std::size_t close = top.rfind(' ');
    while (close > open && top[close - 1] == '\xCD') --close;
    // The frame's width varies with the title, so the top right corner is searched for as far as
    // column 80.
    for (int c = 12; c <= 80; ++c) {
      if (s.Char(c, 4) == 0xBB) l.right = c;
    }
    for (int r = 5; r <= 24; ++r) {
      if (s.Char(12, r) == 0xC8) l.bottom = r;
    }
    // The title runs from the first space to the next frame character, so its padding stays in the
    // text, as in " *.* ".
    if (open != std::string::npos) {
      std::size_t end = top.find('\xCD', open);
      l.title = top.substr(open, end == std::string::npos ? std::string::npos : end - open);
    }
    // The cells are 14 wide and start at columns 13, 27 and 41. The list fills each column
    // downwards before the next one, so reading column by column gives the names in table order.
    for (int col = 0; col < 3; ++col) {
      for (int r = 5; r < l.bottom; ++r) {
        std::string cell = s.Text(13 + 14 * col, r, 14);
        // For a blank cell find_last_not_of returns npos, and npos + 1 is 0, so the whole cell is
        // erased and then skipped.
        cell.erase(cell.find_last_not_of(' ') + 1);
        // Drops the space that EntryText puts before each name.
        if (!cell.empty()) l.names.push_back(cell.substr(1));
      }
    }
    return l;
  }
  // Runs the picker and returns its code: 0 with a name, 27 after Esc, or another code when no
  // list could be opened. On anything but 0 the tests expect an empty name.
  int Pick(const std::string& spec, std::string& name) {
    pc::String n;
    int code = windows::PromptAndPickFile(pc::String(spec), n);
    name = n.str();
    return code;
  }
  std::unique_ptr<stikrtest::ScriptedHost> own;
  std::vector<Listing> listings;
};

TEST_F(PickerTest, EmptySpecificationListsTheCurrentDirectory) {
  File("LBL/A.LBL", "x");
  File("LBL/b.txt", "x");
  Dir("LBL/SUB");
  Cwd("LBL");
  Keys().Script({stikrtest::Esc});
  std::string name = "junk";
  EXPECT_EQ(Pick("", name), 27);
  EXPECT_EQ(name, "");
  ASSERT_EQ(listings.size(), 1u);
  EXPECT_EQ(listings[0].title, " *.* ");
  // The host's b.txt appears in capitals, and the directories are sorted in among the files.
  EXPECT_EQ(listings[0].names, (std::vector<std::string>{"..\\", "A.LBL", "B.TXT", "SUB\\"}));
  // Three columns of 14 make 42, which puts the right edge at 56, the narrowest window these tests
  // see.
  EXPECT_EQ(listings[0].right, 12 + 42 + 2);
  EXPECT_EQ(listings[0].bottom, 4 + 2 + 1);  // two rows of three columns
}

TEST_F(PickerTest, SubdirectoriesAreEnteredAndLeftThroughTheirParentEntry) {
  File("LBL/MY.LBL", "x");
  File("LBL/OTHER.TXT", "x");
  File("LBL/SUB/DEEP.LBL", "x");
  Dir("LBL/SUB/INNER");
  // C:\LBL\*.LBL holds "..\", "MY.LBL" and "SUB\": into SUB, back through its "..\",
  // then MY.LBL.
  Keys().Script({stikrtest::Down, stikrtest::Down, stikrtest::Enter, stikrtest::Enter,
                 stikrtest::Down, stikrtest::Enter});
  std::string name;
  EXPECT_EQ(Pick("c:\\lbl\\*.lbl", name), 0);
  EXPECT_EQ(name, "C:\\LBL\\MY.LBL");
  // One listing per key: 0 to 2 show C:\LBL, 3 shows SUB, and 4 and 5 show C:\LBL again.
  ASSERT_EQ(listings.size(), 6u);
  EXPECT_EQ(listings[0].title, " C:\\LBL\\*.LBL ");
  EXPECT_EQ(listings[0].names, (std::vector<std::string>{"..\\", "MY.LBL", "SUB\\"}));
  EXPECT_EQ(listings[3].title, " C:\\LBL\\SUB\\*.LBL ");
  EXPECT_EQ(listings[3].names, (std::vector<std::string>{"..\\", "DEEP.LBL", "INNER\\"}));
  EXPECT_EQ(listings[4].title, " C:\\LBL\\*.LBL ");
}

// A pattern written with "/", as a Linux user types it, lists and joins like "\".
TEST_F(PickerTest, SlashesAreReadAsBackslashes) {
  File("LBL/MY.LBL", "x");
  Keys().Script({stikrtest::Down, stikrtest::Enter});
  std::string name;
  EXPECT_EQ(Pick("/lbl/*.lbl", name), 0);
  // The result keeps the form of the specification: it is rooted, but no drive is added.
  EXPECT_EQ(name, "\\LBL\\MY.LBL");
  ASSERT_EQ(listings.size(), 2u);
  EXPECT_EQ(listings[0].title, " \\LBL\\*.LBL ");
}

TEST_F(PickerTest, RelativeParentsAreClimbedAndResolved) {
  File("TOP/MID/LOW/X.LBL", "x");
  File("TOP/T.LBL", "x");
  Cwd("TOP/MID/LOW");
  // ..\*.LBL lists MID: its "..\" climbs to ..\..\*.LBL (TOP), where T.LBL is chosen.
  Keys().Script({stikrtest::Enter, stikrtest::Down, stikrtest::Down, stikrtest::Enter});
  std::string name;
  EXPECT_EQ(Pick("..\\*.LBL", name), 0);
  ASSERT_EQ(listings.size(), 4u);
  EXPECT_EQ(listings[0].names, (std::vector<std::string>{"..\\", "LOW\\"}));
  EXPECT_EQ(listings[1].title, " ..\\..\\*.LBL ");
  EXPECT_EQ(listings[1].names, (std::vector<std::string>{"..\\", "MID\\", "T.LBL"}));
  // Going up from "..\" cannot remove anything, so another "..\" is added and the chosen name
  // keeps both.
  EXPECT_EQ(name, "..\\..\\T.LBL");
  // Two steps up from C:\TOP\MID\LOW lead to C:\TOP.
  EXPECT_EQ(windows::FullPath(pc::String(name)).str(), "C:\\TOP\\T.LBL");
}

TEST_F(PickerTest, SubdirectoryMaskClimbsBackToTheCurrentDirectory) {
  File("SUB/A.LBL", "x");
  File("B.LBL", "x");
  Keys().Script({stikrtest::Enter, stikrtest::Esc});  // "..\" first
  std::string name;
  EXPECT_EQ(Pick("SUB\\*.LBL", name), 27);
  ASSERT_EQ(listings.size(), 2u);
  // Going up from "SUB\" removes it and leaves the bare mask, where a "SUB\..\*.LBL" would name
  // the same place less simply.
  EXPECT_EQ(listings[1].title, " *.LBL ");
  // The current directory here is the root, so there is no "..\" entry.
  EXPECT_EQ(listings[1].names, (std::vector<std::string>{"B.LBL", "SUB\\"}));
}

TEST_F(PickerTest, WildcardMatchingNothing) {
  File("README.TXT", "x");
  std::string name;
  // With nothing to put in the list, the picker returns before opening a window, so no key is
  // needed.
  EXPECT_EQ(Pick("*.LBL", name), 2);  // the root: no label files, no subdirectories
  EXPECT_TRUE(listings.empty());
  File("SUB/README.TXT", "x");
  Cwd("SUB");
  Keys().Script({stikrtest::Esc});
  EXPECT_EQ(Pick("*.LBL", name), 27);  // a subdirectory: only "..\"
  ASSERT_EQ(listings.size(), 1u);
  EXPECT_EQ(listings[0].names, (std::vector<std::string>{"..\\"}));
}

TEST_F(PickerTest, OnlySubdirectoriesWhenNoFileMatches) {
  File("LBL/X.TXT", "x");
  Dir("LBL/ONE");
  Dir("LBL/TWO");
  Cwd("LBL");
  Keys().Script({stikrtest::Esc});
  std::string name;
  EXPECT_EQ(Pick("*.LBL", name), 27);
  // at(0) throws if no list was shown, where plain indexing would read past the end.
  EXPECT_EQ(listings.at(0).names, (std::vector<std::string>{"..\\", "ONE\\", "TWO\\"}));
}

TEST_F(PickerTest, DrivesAndDirectoriesAreListed) {
  File("LABELS/IN.LBL", "x");
  File("ROOT.LBL", "x");
  Dir("LBL");
  Cwd("LBL");
  struct Case {
    const char* spec;
    const char* title;
  };
  // "C:" means the drive's current directory and "c:\" its root, and the titles keep that
  // difference. "..\LABELS" has no wildcard but names a directory, so it is listed in full.
  const Case cases[] = {{"C:", " C:*.* "}, {"c:\\", " C:\\*.* "}, {"..\\LABELS", " ..\\LABELS\\*.* "}};
  for (const Case& c : cases) {
    // The fixture keeps adding to listings, so it is emptied for the count below to apply to this
    // case alone.
    listings.clear();
    Keys().Script({stikrtest::Esc});
    std::string name;
    EXPECT_EQ(Pick(c.spec, name), 27) << c.spec;
    ASSERT_EQ(listings.size(), 1u);
    EXPECT_EQ(listings[0].title, c.title);
  }
}

TEST_F(PickerTest, PlainNamesComeBackAtOnce) {
  File("LBL/HAVE.LBL", "x");
  Cwd("LBL");
  struct Case {
    const char* spec;
    int code;
    const char* name;
  };
  // A name without wildcards needs no list. A missing file still returns 0 with its name in
  // capitals, as long as its directory exists; a missing directory returns 1, and a drive that is
  // not there returns 15.
  const Case cases[] = {
      {"have.lbl", 0, "HAVE.LBL"},
      {"missing.lbl", 0, "MISSING.LBL"},
      {"c:\\lbl\\missing.lbl", 0, "C:\\LBL\\MISSING.LBL"},
      {"nodir\\x.lbl", 1, ""},
      {"c:\\nodir\\deeper\\x.lbl", 1, ""},
      {"d:x.lbl", 15, ""},
      {"d:*.*", 15, ""},
  };
  for (const Case& c : cases) {
    std::string name = "junk";
    EXPECT_EQ(Pick(c.spec, name), c.code) << c.spec;
    EXPECT_EQ(name, c.name) << c.spec;
  }
  // No keys were scripted, and no case may have waited for one.
  EXPECT_TRUE(listings.empty());
}

TEST_F(PickerTest, OnlyTheFirstFiveHundredThatTheSearchReturnsAreListedSorted) {
  // Host order puts the capitals first; sorted by DOS name the small letters come first.
  for (int i = 0; i < 300; ++i) {
    char upper[16], lower[16];
    std::snprintf(upper, sizeof upper, "B%03d.LBL", i);
    std::snprintf(lower, sizeof lower, "a%03d.lbl", i);
    File(upper, "");
    File(lower, "");
  }
  // Makes the same search directly, to learn the order in which the names arrive before any
  // sorting.
  std::vector<std::string> returned;
  pc::SearchRec rec;
  for (int code = pc::FindFirst("*.LBL", 0, rec); code == 0; code = pc::FindNext(rec)) {
    returned.push_back(rec.name.str());
  }
  ASSERT_EQ(returned.size(), 600u);
  // The limit applies before the sort. Sorting all 600 and then cutting would keep the wrong
  // names: with the capitals returned first, all 300 B names and only 200 of the A names belong in
  // the table.
  std::vector<std::string> expected(returned.begin(), returned.begin() + 500);
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> table;
  // Replaces the fixture's hook, so the listing is stored here as well. The table has to be copied
  // while the picker waits, because it is released when the run ends.
  Host().OnKeyWait([&] {
    for (int i = 0; i < windows::entryCount; ++i) table.push_back(windows::entryTable[i].str());
    listings.push_back(Read(Screen::Capture()));
  });
  Host().Script({stikrtest::Esc});
  std::string name;
  EXPECT_EQ(Pick("*.LBL", name), 27);
  EXPECT_EQ(windows::MaxEntries, 500);
  EXPECT_EQ(table, expected);
  ASSERT_EQ(listings.size(), 1u);
  // 19 rows of three columns show 57 of the 500 entries.
  EXPECT_EQ(listings[0].names.size(), 19u * 3);  // the first page
  EXPECT_EQ(listings[0].names.front(), expected.front());
  // The top line is row 4 and 19 rows follow it, so the bottom line falls on row 24 and leaves row
  // 25 for the key prompt.
  EXPECT_EQ(listings[0].bottom, 24);
}

TEST_F(PickerTest, ShortHeapShrinksTheTable) {
  for (int i = 0; i < 10; ++i) File("F" + std::to_string(i) + ".LBL", "");
  // Each entry takes 14 bytes, so the 56 bytes above the reserve hold four of the ten files.
  pc::ResetHeap(2000 + 14 * 4);  // four entries, and the 2000 bytes kept free hold the window
  std::vector<int> counts;
  Host().OnKeyWait([&] { counts.push_back(windows::entryCount); });
  Host().Script({stikrtest::Esc});
  std::string name;
  EXPECT_EQ(Pick("*.LBL", name), 27);
  EXPECT_EQ(windows::MaxEntries, 4);
  EXPECT_EQ(counts, std::vector<int>{4});
  EXPECT_EQ(pc::MemAvail(), 2000u + 14 * 4);  // the table and the window were released
}

TEST_F(PickerTest, NoMemoryOrNoTextMode) {
  for (int i = 0; i < 100; ++i) File("F" + std::to_string(i) + ".LBL", "");
  std::string name;
  // Two entries need 28 bytes above the reserve, and 27 is one short.
  pc::ResetHeap(2000 + 27);  // fewer than two entries
  EXPECT_EQ(Pick("*.LBL", name), 4);
  // 500 entries of 14 bytes take 7000, which leaves 2008 of the 9008 bytes for the window.
  pc::ResetHeap(9008);  // the table of 500 fits, the list window of 19 rows does not
  EXPECT_EQ(Pick("*.LBL", name), 4);
  // The table had already been allocated when the window failed, so this shows that it is released
  // on that path too.
  EXPECT_EQ(pc::MemAvail(), 9008u);
  // The full heap is restored first, so that the video mode is the only reason left to fail.
  pc::ResetHeap();
  screen::consoleState.videoMode = 4;
  EXPECT_EQ(Pick("*.LBL", name), 3);
  EXPECT_TRUE(listings.empty());
}

TEST_F(PickerTest, LongMasksWidenTheWindowUpToTheLastColumn) {
  // No label files are needed: the "..\" entry alone is enough to open a list in each directory.
  Dir("DIR00001/DIR00002/DIR00003/DIR00004/DIR00005/DIR00006/DIR00007");
  struct Case {
    const char* spec;
    int right;
  };
  // The right edge follows the mask's length between two limits. 44 characters give 12 + 44 + 5 =
  // 61. 35 would give 52, less than the three columns need, so it stays at 56. The last mask has
  // 71 characters and would reach 88, so it stops at column 80.
  const Case cases[] = {
      {"C:\\DIR00001\\DIR00002\\DIR00003\\*.LBL", 12 + 42 + 2},           // 35 characters
      {"C:\\DIR00001\\DIR00002\\DIR00003\\DIR00004\\*.LBL", 12 + 44 + 5},  // 44 characters
      {"C:\\DIR00001\\DIR00002\\DIR00003\\DIR00004\\DIR00005\\DIR00006\\DIR00007\\*.LBL", 80},
  };
  for (const Case& c : cases) {
    listings.clear();
    Host().Script({stikrtest::Esc});
    std::string name;
    EXPECT_EQ(Pick(c.spec, name), 27) << c.spec;
    ASSERT_EQ(listings.size(), 1u);
    EXPECT_EQ(listings[0].right, c.right) << c.spec;
  }
}

TEST_F(PickerTest, DirectoriesHaveTheirOwnAttributesAndTheKeyPromptStands) {
  File("A.LBL", "");
  Dir("SUB");
  Screen list;
  // Keeps the whole screen instead of a Listing, because the attributes are checked too.
  Host().OnKeyWait([&] { list = Screen::Capture(); });
  Host().Script({stikrtest::Esc});
  screen::ClearArea(5);
  std::string name;
  EXPECT_EQ(Pick("*.*", name), 27);
  // One row: "A.LBL" under the bar, "SUB\" beside it in the directory attribute.
  EXPECT_EQ(list.Text(13, 5, 6), " A.LBL");
  EXPECT_EQ(list.Attr(13, 5), 0x70);
  // Column 27 is 13 + 14, the start of the second cell.
  EXPECT_EQ(list.Text(27, 5, 5), " SUB\\");
  EXPECT_EQ(list.Attr(27, 5), 0x0F);
  EXPECT_EQ(list.Attr(12, 4), 0x07);
  EXPECT_EQ(windows::PickMarkAttr, 0);  // put back after the run
  Screen after = Screen::Capture();
  // The prompt starts at column 12 and is still on row 25 after the list has closed.
  EXPECT_EQ(after.Trimmed(25), std::string(11, ' ') + "\x18\x19 \x1B\x1A PgUp PgDn Home End-select  \x11\xC4\xD9-accept  Esc-exit");
  EXPECT_EQ(after.Highlighted(25), (std::vector<std::string>{"\x18\x19", "\x1B\x1A", "PgUp", "PgDn",
                                                             "Home", "End", "\x11\xC4\xD9", "Esc"}));
  EXPECT_EQ(after.Trimmed(4), "");  // the list window has gone
}

TEST_F(PickerTest, LongHostNamesAppearUnderTheirAliasesAndOpen) {
  File("labels/My Long Label File.lbl", "Ann\r\n");
  Cwd("labels");
  std::string alias;
  Keys().OnKeyWait([&] {
    Listing l = Read(Screen::Capture());
    listings.push_back(l);
  });
  Keys().Script({stikrtest::Down, stikrtest::Enter});
  std::string name;
  EXPECT_EQ(Pick("*.LBL", name), 0);
  ASSERT_EQ(listings.size(), 2u);
  ASSERT_EQ(listings[0].names.size(), 2u);
  // The alias is read from the screen and not written out here, since it can depend on the other
  // names in the directory. Entry 0 is "..\".
  alias = listings[0].names[1];
  EXPECT_NE(alias.find('~'), std::string::npos) << alias;
  EXPECT_EQ(name, alias);
  pc::TextFile file;
  // Opening by alias must reach the long-named host file, and its first byte, the A of "Ann",
  // proves that it did. The assertion stops the test before it reads from a file that is not open.
  ASSERT_EQ(pc::OpenTextFile(file, pc::String(name)), 0);
  EXPECT_EQ(pc::ReadTextByte(file), 'A');
  pc::CloseTextFile(file);
  EXPECT_EQ(windows::FullPath(pc::String(name)).str(), "C:\\LABELS\\" + alias);
}

TEST_F(PickerTest, SearchPathLooksHereThenAlongTheList) {
  File("HERE.LBL", "");
  File("P1/ONE.LBL", "");
  File("P2/TWO.LBL", "");
  File("P2/ONE.LBL", "");
  Dir("P2/ADIR");
  // HERE.LBL is found in the current directory and comes back without a path. ONE.LBL is in both
  // P1 and P2, and the earlier directory wins. The list also holds a missing directory, an empty
  // element and a trailing "\", and none of them may stop the search or double a separator.
  const std::pair<const char*, const char*> cases[] = {
      {"HERE.LBL", "HERE.LBL"},
      {"ONE.LBL", "C:\\P1\\ONE.LBL"},
      {"TWO.LBL", "C:\\P2\\TWO.LBL"},
      {"ADIR", ""},  // a directory is no file
      {"NONE.LBL", ""},
  };
  for (auto [file, found] : cases) {
    EXPECT_EQ(windows::SearchPath(file, "C:\\NOPE;C:\\P1;;C:\\P2\\").str(), found) << file;
  }
  // Without the trailing "\" the result is the same.
  EXPECT_EQ(windows::SearchPath("TWO.LBL", "C:\\P2").str(), "C:\\P2\\TWO.LBL");
  EXPECT_EQ(windows::SearchPath("TWO.LBL", "").str(), "");
}

TEST_F(PickerTest, FullPathExpandsAgainstTheCurrentDirectory) {
  Dir("A/B");
  Cwd("A/B");
  // None of these files exists, so the expansion works on the text and the current directory.
  // "c:.\q" starts from the drive's current directory, and "C:..\.." climbs to the root, which
  // keeps its "\".
  const std::pair<const char*, const char*> cases[] = {
      {"x.lbl", "C:\\A\\B\\X.LBL"}, {"..\\y.lbl", "C:\\A\\Y.LBL"}, {"\\z.lbl", "C:\\Z.LBL"},
      {"c:.\\q", "C:\\A\\B\\Q"},     {"C:..\\..", "C:\\"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(windows::FullPath(in).str(), out) << in;
}

struct MessageCase {
  int code;
  const char* message;
};

TEST(SelectionMessages, Table) {
  // Codes without a message of their own share the last one, even 6, which lies between codes that
  // have one.
  const MessageCase cases[] = {
      {1, "Path not found"},      {2, "No matching files"},   {3, "Unsupported video mode"},
      {4, "Insufficient memory"}, {5, "File does not exist"}, {27, "No file selected"},
      {15, "Dos critical error"}, {18, "Dos critical error"}, {6, "Dos critical error"},
  };
  for (const MessageCase& c : cases) EXPECT_STREQ(windows::SelectionMessage(c.code), c.message) << c.code;
}

TEST_F(PickerTest, SelectFileTurnsCodesIntoMessages) {
  File("HAVE.LBL", "");
  // Both strings start with text, so that a cleared value can be told from an untouched one.
  pc::String name = "junk", message = "kept";
  EXPECT_EQ(windows::SelectFile("have.lbl", name, message), 0);
  EXPECT_EQ(name.str(), "HAVE.LBL");
  // On success the message is left as it was.
  EXPECT_EQ(message.str(), "kept");
  EXPECT_EQ(windows::SelectFile("nodir\\x.lbl", name, message), 1);
  // On failure the name is cleared, so the caller cannot go on with an old one.
  EXPECT_EQ(name.str(), "");
  EXPECT_EQ(message.str(), "Path not found");
  // One key is enough, since only the "*.*" call below opens a list.
  Host().Script({stikrtest::Esc});
  name = "junk";
  EXPECT_EQ(windows::SelectFile("*.*", name, message), 27);
  EXPECT_EQ(name.str(), "");
  EXPECT_EQ(message.str(), "No file selected");
  // The root has no subdirectories here, so nothing is left to list and the result is 2, not an
  // empty window.
  EXPECT_EQ(windows::SelectFile("*.XYZ", name, message), 2);
  EXPECT_EQ(message.str(), "No matching files");
  EXPECT_EQ(windows::SelectFile("E:\\*.*", name, message), 15);
  EXPECT_EQ(message.str(), "Dos critical error");
}

}  // namespace
