// Paths in DOS form: full paths and command-line arguments spelled with the DOS names of the
// entries they pass, so that long host names become their aliases.
#include "drive_fixture.h"

namespace {

using drivetest::ReadAll;
using drivetest::TempTree;

const std::string k251(247, 'n');  // with ".lbl", a name of 251 bytes

// A tree whose long-name paths pass 79 characters while their alias paths are short.
void MakeTree(const TempTree& tree) {
  tree.File("customer-addresses.lbl", "A");
  tree.File("Customer-Addresses-2.lbl", "B");
  tree.File("short.lbl", "S");
  tree.File("quarterly-mailings-of-the-year/northern-region-customers/customer-addresses.lbl",
            "deep");
  tree.File(k251 + ".lbl", "long");
  tree.File("M\xC3\xBCller-Adressen.lbl", "utf8");
  tree.File("cr\rZZ.lbl", "cr");
  tree.File(".hidden.lbl", "hidden");
  tree.Dir("My Labels");
}

TEST(DrivePaths, FullPathsAreSpelledWithDosNames) {
  TempTree tree;
  MakeTree(tree);
  auto drive = host::MakeLinuxDrive(tree.Root(), tree.Path("My Labels"));
  struct Case {
    std::string path;
    std::string full;
  } cases[] = {
      {"..\\customer-addresses.lbl", "C:\\CUSTOM~2.LBL"},
      {"..\\CUSTOMER-ADDRESSES-2.LBL", "C:\\CUSTOM~1.LBL"},
      {"\\quarterly-mailings-of-the-year\\northern-region-customers\\customer-addresses.lbl",
       "C:\\QUARTE~1\\NORTHE~1\\CUSTOM~1.LBL"},
      {"C:/QUARTE~1/northern-region-customers/", "C:\\QUARTE~1\\NORTHE~1\\"},
      {"..\\short.lbl", "C:\\SHORT.LBL"},
      {"..\\.hidden.lbl", "C:\\HIDDEN~1.LBL"},
      {"..\\M\x81LLER-ADRESSEN.LBL", "C:\\MLLER-~1.LBL"},  // the name in code page 437
      {"new.lbl", "C:\\MYLABE~1\\NEW.LBL"},                 // names nothing: as written
      {"\\nodir\\customer-addresses.lbl", "C:\\NODIR\\CUSTOMER-ADDRESSES.LBL"},
      {"\\*.lbl", "C:\\*.LBL"},
      {"\\", "C:\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(drive->FullPath(pc::String(c.path)), c.full) << c.path;
}

TEST(DrivePaths, ArgumentsBecomeDosText) {
  TempTree tree;
  MakeTree(tree);
  auto drive = host::MakeLinuxDrive(tree.Root(), tree.Root());
  struct Case {
    std::string argument;
    std::string dos;
    std::string content;  // what opening the DOS form reads, "" when not a file
  } cases[] = {
      {"customer-addresses.lbl", "CUSTOM~2.LBL", "A"},
      {"./Customer-Addresses-2.lbl", ".\\CUSTOM~1.LBL", "B"},
      {k251 + ".lbl", "NNNNNN~1.LBL", "long"},
      {"quarterly-mailings-of-the-year/northern-region-customers/customer-addresses.lbl",
       "QUARTE~1\\NORTHE~1\\CUSTOM~1.LBL", "deep"},
      {"M\xC3\xBCller-Adressen.lbl", "MLLER-~1.LBL", "utf8"},
      {"cr\rZZ.lbl", "CRZZ~1.LBL", "cr"},
      {"quarterly-mailings-of-the-year/*.lbl", "QUARTE~1\\*.lbl", ""},
      {"M\xC3\xBC\xE2\x82\xAC.lbl", "M\x81" "EUR.lbl", ""},  // names nothing: CP437 text
      {"nodir/customer-addresses.lbl", "nodir\\customer-addresses.lbl", ""},
      {"quarterly-mailings-of-the-year/", "QUARTE~1\\", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    pc::String dos = host::DosArgument(*drive, c.argument);
    EXPECT_EQ(dos, c.dos) << c.argument;
    if (!c.content.empty()) {
      EXPECT_EQ(ReadAll(*drive, dos.str()), c.content) << c.argument;
    }
  }
}

TEST(DrivePaths, AbsoluteArgumentsStartAtTheRoot) {
  // The tree's alias in /tmp depends on the names beside it: every other test's directory
  // begins "stikr-" and comes and goes while this runs, so this one begins otherwise.
  TempTree tree("rootarg");
  MakeTree(tree);
  auto drive = host::MakeLinuxDrive("/", "/");
  pc::String dos = host::DosArgument(*drive, tree.Path("customer-addresses.lbl"));
  EXPECT_EQ(dos[0], '\\');
  EXPECT_EQ(dos.str().substr(dos.size() - 13), "\\CUSTOM~2.LBL");
  EXPECT_EQ(ReadAll(*drive, dos.str()), "A");
}

TEST(DrivePaths, TypedNamesInCodePage437FindUtf8HostNames) {
  TempTree tree;
  MakeTree(tree);
  auto drive = host::MakeLinuxDrive(tree.Root(), tree.Root());
  EXPECT_EQ(ReadAll(*drive, "m\x81ller-adressen.lbl"), "utf8");
  EXPECT_EQ(ReadAll(*drive, "M\xC3\xBCller-Adressen.lbl"), "utf8");  // the host's bytes too
}

}  // namespace
