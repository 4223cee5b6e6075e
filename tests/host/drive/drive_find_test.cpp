// Find-first and find-next over real directories, the drive's root mapped to a temp dir.
#include <sys/stat.h>

#include <map>
#include <set>

#include "drive_fixture.h"
#include "pc/codepage.h"

namespace {

using drivetest::FindAll;
using drivetest::ReadAll;
using drivetest::TempTree;
using Names = std::vector<std::string>;

// Gives each test a fresh tree of short names, one lower-case name and two directories, with
// drives made over it on request. The tests compare what FindFirst and FindNext report with this
// known content, mostly through FindAll, which sorts the names and turns a failed find-first into
// "#N". Tests that depend on order or on single record fields call the drive directly.
class DriveFind : public ::testing::Test {
 protected:
  DriveFind() {
    for (const char* name :
         {"ABC", "ABC.TXT", "FILE", "FILE1", "FILE12", "README.TXT", "x.lbl", "NOEXT"}) {
      tree.File(name, name);
    }
    tree.Dir("SUB");
    tree.File("SUB/INNER.LBL", "inner");
    tree.Dir("EMPTY");
  }
  // The root stays the tree's root whatever cwd is; cwd sets the directory that specs without a
  // leading backslash start from. An empty cwd means the root itself, because Path("") returns it.
  std::unique_ptr<pc::DosDrive> Drive(const std::string& cwd = "") {
    return host::MakeLinuxDrive(tree.Root(), tree.Path(cwd));
  }
  TempTree tree;
};

// A "?" also matches the blank after a short name, so FILE? finds FILE and FILE1 but not FILE12.
// What follows a "*" within the name or extension is ignored, so A*B.* finds ABC. A spec without
// an extension asks for an empty one, which is why "*" leaves out ABC.TXT. "#18" is FindAll's form
// of "no more files": a search that matches nothing fails in FindFirst.
TEST_F(DriveFind, WildcardsMatchAsDosDoes) {
  struct Case {
    const char* spec;
    std::uint8_t attr;
    Names expected;
  } cases[] = {
      {"*.*", 0, {"ABC", "ABC.TXT", "FILE", "FILE1", "FILE12", "NOEXT", "README.TXT", "X.LBL"}},
      {"*.*",
       0x10,
       {"ABC", "ABC.TXT", "EMPTY", "FILE", "FILE1", "FILE12", "NOEXT", "README.TXT", "SUB",
        "X.LBL"}},
      {"*", 0, {"ABC", "FILE", "FILE1", "FILE12", "NOEXT"}},
      {"*.", 0, {"ABC", "FILE", "FILE1", "FILE12", "NOEXT"}},
      {"ABC", 0, {"ABC"}},
      {"abc", 0, {"ABC"}},
      {"FILE?", 0, {"FILE", "FILE1"}},
      {"FILE??", 0, {"FILE", "FILE1", "FILE12"}},
      {"*.TXT", 0, {"ABC.TXT", "README.TXT"}},
      {"*.t*", 0, {"ABC.TXT", "README.TXT"}},
      {"?.LBL", 0, {"X.LBL"}},
      {"A*", 0, {"ABC"}},
      {"A*B.*", 0, {"ABC", "ABC.TXT"}},
      {"S*", 0, {"#18"}},
      {"S*", 0x10, {"SUB"}},
      {"*.T", 0, {"#18"}},
      {"NOPE", 0, {"#18"}},
      {"SUB\\*.*", 0, {"INNER.LBL"}},
      {"sub/*.lbl", 0, {"INNER.LBL"}},
      {"C:*.LBL", 0, {"X.LBL"}},
      {"C:\\SUB\\INNER.LBL", 0, {"INNER.LBL"}},
      {"\\\\SUB\\\\*.*", 0, {"INNER.LBL"}},
  };
  auto drive = Drive();
  for (const Case& c : cases) EXPECT_EQ(FindAll(*drive, c.spec, c.attr), c.expected) << c.spec;
}

// The code tells which part of the spec failed: a missing directory gives path not found, a
// well-formed name without a match gives no more files, and an empty or malformed name gives file
// not found. A wrong drive letter counts before the missing name, so "D:" gives invalid drive
// while "C:" gives file not found.
TEST_F(DriveFind, ErrorCodes) {
  struct Case {
    const char* spec;
    int code;
  } cases[] = {
      {"NODIR\\*.*", pc::kDosPathNotFound},
      {"NODIR\\X.LBL", pc::kDosPathNotFound},
      {"ABC.TXT\\*.*", pc::kDosPathNotFound},  // a file in the place of a directory
      {"SUB\\NODIR\\*.*", pc::kDosPathNotFound},
      {"SUB\\", pc::kDosNoMoreFiles},
      {"\\", pc::kDosNoMoreFiles},
      {"*.NONE", pc::kDosNoMoreFiles},
      {"EMPTY\\*.*", pc::kDosNoMoreFiles},  // "." and ".." are directories, not asked for
      {"", pc::kDosFileNotFound},
      {"C:", pc::kDosFileNotFound},
      {"A.B.C", pc::kDosFileNotFound},
      {"*.*.*", pc::kDosFileNotFound},
      {"A+B", pc::kDosFileNotFound},
      {"A B*", pc::kDosFileNotFound},
      {"SUB\\A|B", pc::kDosFileNotFound},
      {"A:*.*", pc::kDosInvalidDrive},
      {"x:\\*.*", pc::kDosInvalidDrive},
      {"D:", pc::kDosInvalidDrive},
  };
  auto drive = Drive();
  for (const Case& c : cases) {
    pc::SearchRec rec;
    EXPECT_EQ(drive->FindFirst(pc::String(c.spec), 0, rec), c.code) << c.spec;
  }
}

TEST_F(DriveFind, FindNextEndsWithNoMoreFilesAndAnOlderSearchEnds) {
  auto drive = Drive();
  pc::SearchRec first;
  // FILE* has three matches, so this search still has names to give when the next FindFirst ends
  // it.
  ASSERT_EQ(drive->FindFirst("FILE*", 0, first), pc::kDosOk);
  pc::SearchRec second;
  ASSERT_EQ(drive->FindFirst("ABC", 0, second), pc::kDosOk);
  EXPECT_EQ(drive->FindNext(first), pc::kDosNoMoreFiles);  // one search record program-wide
  EXPECT_EQ(drive->FindNext(second), pc::kDosNoMoreFiles);
  // A finished search keeps giving the same code when asked again.
  EXPECT_EQ(drive->FindNext(second), pc::kDosNoMoreFiles);
}

// One drive object serves all three searches, so a listing remembered from the first would miss
// the added file, and one from the second would still show the removed file.
TEST_F(DriveFind, EveryFindFirstReadsTheDirectoryAfresh) {
  auto drive = Drive();
  EXPECT_EQ(FindAll(*drive, "NEW*.*", 0), Names{"#18"});
  tree.File("NEW.LBL");
  EXPECT_EQ(FindAll(*drive, "NEW*.*", 0), Names{"NEW.LBL"});
  tree.Remove("NEW.LBL");
  EXPECT_EQ(FindAll(*drive, "NEW*.*", 0), Names{"#18"});
}

TEST_F(DriveFind, DotEntriesInSubdirectoriesOnly) {
  auto root = Drive();
  // "." sorts before the letters, so a dot entry in the root's result would be at the front after
  // FindAll's sort.
  EXPECT_EQ(FindAll(*root, "*.*", 0x10).front(), "ABC");  // no "." or ".." in the root
  EXPECT_EQ(FindAll(*root, ".", 0x10), Names{"#18"});
  EXPECT_EQ(FindAll(*root, "SUB\\*.*", 0x10), (Names{".", "..", "INNER.LBL"}));
  EXPECT_EQ(FindAll(*root, "SUB\\*", 0x10), (Names{".", ".."}));
  EXPECT_EQ(FindAll(*root, "SUB\\..", 0x10), Names{".."});
  EXPECT_EQ(FindAll(*root, "SUB\\*.LBL", 0x10), Names{"INNER.LBL"});

  pc::SearchRec rec;
  // The drive starts in SUB here, so a spec without a path must list the dot entries too. The
  // record is read directly because FindAll's sort would hide the order in which the drive yields
  // them.
  auto sub = Drive("SUB");
  ASSERT_EQ(sub->FindFirst("*.*", 0x10, rec), pc::kDosOk);
  EXPECT_EQ(rec.name, ".");  // as DOS lists them: first
  EXPECT_EQ(rec.attr, pc::kAttrDirectory);
  ASSERT_EQ(sub->FindNext(rec), pc::kDosOk);
  EXPECT_EQ(rec.name, "..");
  EXPECT_EQ(rec.attr, pc::kAttrDirectory);
}

// The attribute byte adds kinds of entries to the plain files, which are found in any case: 0x02
// adds hidden, 0x04 system and 0x10 directories. On the host side, a leading dot makes a file
// hidden, a missing write permission makes it read-only, and a FIFO counts as a system file.
TEST_F(DriveFind, AttributesFilterAsDos) {
  TempTree t;
  t.File("PLAIN.TXT", "12345");
  t.File("LOCKED.TXT");
  chmod(t.Path("LOCKED.TXT").c_str(), 0444);
  t.File(".hidden");
  t.Dir("FOLDER");
  ASSERT_EQ(mkfifo(t.Path("FIFO").c_str(), 0644), 0);
  auto drive = host::MakeLinuxDrive(t.Root(), t.Root());
  struct Case {
    std::uint8_t attr;
    Names expected;
  } cases[] = {
      {0x00, {"LOCKED.TXT", "PLAIN.TXT"}},
      {0x01, {"LOCKED.TXT", "PLAIN.TXT"}},  // read-only hides nothing and asks for nothing
      {0x20, {"LOCKED.TXT", "PLAIN.TXT"}},
      {0x02, {"HIDDEN~1", "LOCKED.TXT", "PLAIN.TXT"}},
      {0x04, {"FIFO", "LOCKED.TXT", "PLAIN.TXT"}},
      {0x10, {"FOLDER", "LOCKED.TXT", "PLAIN.TXT"}},
      {0x3F, {"FIFO", "FOLDER", "HIDDEN~1", "LOCKED.TXT", "PLAIN.TXT"}},
  };
  // The cast makes a failure print the attribute as a number; a std::uint8_t would be printed as a
  // character.
  for (const Case& c : cases) EXPECT_EQ(FindAll(*drive, "*.*", c.attr), c.expected) << int(c.attr);

  struct Bits {
    const char* name;
    std::uint8_t attr;
  } bits[] = {
      {"PLAIN.TXT", pc::kAttrArchive},
      {"LOCKED.TXT", pc::kAttrArchive | pc::kAttrReadOnly},
      {"HIDDEN~1", pc::kAttrArchive | pc::kAttrHidden},
      {"FOLDER", pc::kAttrDirectory},
      {"FIFO", pc::kAttrSystem},
  };
  for (const Bits& b : bits) {
    pc::SearchRec rec;
    // 0x3F lets through each kind in the table, so the lookup cannot fail for lack of an attribute
    // bit and the test is about the attributes reported.
    ASSERT_EQ(drive->FindFirst(pc::String(b.name), 0x3F, rec), pc::kDosOk) << b.name;
    EXPECT_EQ(rec.attr, b.attr) << b.name;
  }
  pc::SearchRec rec;
  ASSERT_EQ(drive->FindFirst("PLAIN.TXT", 0, rec), pc::kDosOk);
  EXPECT_EQ(rec.size, 5u);
  // The date is in the high 16 bits and its year starts at bit 9 of those, hence the shift by 16 +
  // 9 = 25. A value of 40 stands for 2020.
  EXPECT_GE(rec.time >> 25, 40u);  // written this century: year - 1980 in the top bits
}

// What a search yields, in its order: each name with its attribute, time and size.
struct Seen {
  std::string name;
  std::uint8_t attr;
  std::uint32_t time;
  std::uint32_t size;
};

// Keeps the order of the drive, unlike FindAll. An error from FindFirst ends the loop before it
// starts, so a search that finds nothing returns an empty vector rather than a code.
std::vector<Seen> Search(pc::DosDrive& drive, const char* spec, std::uint8_t attr, bool namesOnly) {
  std::vector<Seen> seen;
  pc::SearchRec rec;
  // Must be set before FindFirst, which starts the search with this record.
  rec.namesOnly = namesOnly;
  for (int code = drive.FindFirst(spec, attr, rec); code == pc::kDosOk; code = drive.FindNext(rec)) {
    seen.push_back({rec.name.str(), rec.attr, rec.time, rec.size});
  }
  return seen;
}

// Runs each search twice, with and without namesOnly, and compares the results position by
// position, so the order has to agree as well. The symlinks to a file, to a directory and to
// nothing are there because a link's own directory entry does not tell what it leads to.
TEST_F(DriveFind, ANamesOnlySearchYieldsTheSameEntriesOfTheSameKinds) {
  TempTree t;
  t.Dir("IN");
  t.File("IN/PLAIN.TXT", "12345");
  t.File("IN/LOCKED.TXT");
  chmod(t.Path("IN/LOCKED.TXT").c_str(), 0444);
  t.File("IN/.hidden");
  t.File("IN/a long name.txt");
  t.Dir("IN/FOLDER");
  ASSERT_EQ(mkfifo(t.Path("IN/FIFO").c_str(), 0644), 0);
  ASSERT_EQ(symlink("PLAIN.TXT", t.Path("IN/TOFILE").c_str()), 0);
  ASSERT_EQ(symlink("FOLDER", t.Path("IN/TODIR").c_str()), 0);
  ASSERT_EQ(symlink("missing", t.Path("IN/DANGLING").c_str()), 0);
  auto drive = host::MakeLinuxDrive(t.Root(), t.Root());
  for (std::uint8_t attr : {0x00, 0x02, 0x04, 0x10, 0x3F}) {
    SCOPED_TRACE(int(attr));
    std::vector<Seen> full = Search(*drive, "IN\\*.*", attr, false);
    std::vector<Seen> names = Search(*drive, "IN\\*.*", attr, true);
    // Has to stop the test on a mismatch, since the loop below indexes both vectors by the size of
    // one.
    ASSERT_EQ(names.size(), full.size());
    for (std::size_t i = 0; i < full.size(); ++i) {
      EXPECT_EQ(names[i].name, full[i].name);
      // A names-only search leaves out the read-only bit, which comes from the file's permissions:
      // LOCKED.TXT has archive and read-only in the full search, but archive alone here.
      EXPECT_EQ(names[i].attr, full[i].attr & ~pc::kAttrReadOnly) << full[i].name;
    }
  }
  // The directory told what they are: nothing else was looked at.
  for (const Seen& seen : Search(*drive, "IN\\*.TXT", 0x3F, true)) {
    // The *.TXT spec keeps the extensionless links out of this check, leaving regular files, for
    // which time and size stay zero.
    EXPECT_EQ(seen.time, 0u) << seen.name;
    EXPECT_EQ(seen.size, 0u) << seen.name;
  }
  EXPECT_EQ(Search(*drive, "IN\\DANGLING", 0x3F, true).size(), 0u);  // unreachable: not shown
}

// Two long names here shorten to the same basis, CUSTOM, and a real file already has the name
// CUSTOM~1.LBL, so the aliases must be numbered around it.
class DriveAliases : public ::testing::Test {
 protected:
  DriveAliases() {
    tree.File("customer-addresses.lbl", "first");
    tree.File("Customer-Addresses-2.lbl", "second");
    tree.File("CUSTOM~1.LBL", "real short name");
    tree.File("my labels.txt", "spaced");
    tree.Dir("Long Directory Name");
    tree.File("Long Directory Name/inside.lbl", "inside");
  }
  // Opens each name just as the search reported it, which ties find and open together. A name that
  // is listed but cannot be opened shows up as "#N" in place of its content. Attribute 0 leaves
  // directories out.
  std::map<std::string, std::string> ContentByDosName(pc::DosDrive& drive) {
    std::map<std::string, std::string> contents;
    for (const std::string& name : FindAll(drive, "*.*", 0)) contents[name] = ReadAll(drive, name);
    return contents;
  }
  TempTree tree;
};

TEST_F(DriveAliases, AliasesAreFoundAndOpenTheSameFile) {
  auto drive = host::MakeLinuxDrive(tree.Root(), tree.Root());
  // The real file keeps ~1. The others are numbered in byte order of their host names, where a
  // capital C comes before a small c, so Customer-Addresses-2.lbl gets ~2 and
  // customer-addresses.lbl gets ~3. The space in "my labels.txt" is dropped before the name is cut
  // to six characters.
  std::map<std::string, std::string> expected = {
      {"CUSTOM~1.LBL", "real short name"},
      {"CUSTOM~2.LBL", "second"},
      {"CUSTOM~3.LBL", "first"},
      {"MYLABE~1.TXT", "spaced"},
  };
  EXPECT_EQ(ContentByDosName(*drive), expected);
  Names all = FindAll(*drive, "*.*", 0x10);
  // A set drops duplicates, so equal sizes mean that no two entries share a DOS name. The five are
  // the four files and the directory.
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size());
  EXPECT_EQ(all.size(), 5u);
  EXPECT_EQ(FindAll(*drive, "LONGDI~1", 0x10), Names{"LONGDI~1"});
  EXPECT_EQ(FindAll(*drive, "LONGDI~1\\*.*", 0), Names{"INSIDE.LBL"});
  EXPECT_EQ(ReadAll(*drive, "longdi~1\\inside.lbl"), "inside");
  EXPECT_EQ(ReadAll(*drive, "C:\\LONGDI~1\\INSIDE.LBL"), "inside");
}

TEST_F(DriveAliases, AliasesStayTheSameFromCallToCall) {
  auto drive = host::MakeLinuxDrive(tree.Root(), tree.Root());
  auto before = ContentByDosName(*drive);
  EXPECT_EQ(ContentByDosName(*drive), before);
  // Neither new name shares the CUSTOM or MYLABE basis, so once both are taken out of the result
  // the old aliases must be just as they were.
  tree.File("unrelated long name.txt", "new");
  tree.File("ZZ.TXT", "new");
  auto after = ContentByDosName(*drive);
  after.erase("UNRELA~1.TXT");
  after.erase("ZZ.TXT");
  EXPECT_EQ(after, before);
  // A new drive has no memory of earlier numbering, so it must reach the same alias from the
  // directory's content.
  auto fresh = host::MakeLinuxDrive(tree.Root(), tree.Root());
  EXPECT_EQ(ContentByDosName(*fresh).at("CUSTOM~3.LBL"), "first");
}

TEST_F(DriveAliases, HostNamesAreAlsoFoundAsTheyStand) {
  auto drive = host::MakeLinuxDrive(tree.Root(), tree.Root());
  EXPECT_EQ(ReadAll(*drive, "customer-addresses.lbl"), "first");
  EXPECT_EQ(ReadAll(*drive, "CUSTOMER-ADDRESSES.LBL"), "first");
  EXPECT_EQ(ReadAll(*drive, "LONG DIRECTORY NAME\\INSIDE.LBL"), "inside");
  // The long name works as a spec, but the search reports the entry under its alias.
  EXPECT_EQ(FindAll(*drive, "Customer-Addresses.LBL", 0), Names{"CUSTOM~3.LBL"});
}

// The all-capitals README.TXT owns the short name whichever case is typed. The other two are
// numbered in byte order: ReadMe.txt comes before readme.txt and gets ~1. Long-Name.lbl and
// long-name.lbl are both too long for a DOS name, so the first in byte order gets ~1 and also
// answers to the long name in any case.
TEST(DriveCase, NamesDifferingOnlyByCaseResolveTheSameWayForFindAndOpen) {
  TempTree tree;
  tree.File("readme.txt", "lower");
  tree.File("README.TXT", "upper");
  tree.File("ReadMe.txt", "mixed");
  tree.File("Long-Name.lbl", "capitalised");
  tree.File("long-name.lbl", "small");
  auto drive = host::MakeLinuxDrive(tree.Root(), tree.Root());
  EXPECT_EQ(FindAll(*drive, "README.TXT", 0), Names{"README.TXT"});
  EXPECT_EQ(FindAll(*drive, "readme.txt", 0), Names{"README.TXT"});
  EXPECT_EQ(ReadAll(*drive, "readme.txt"), "upper");
  EXPECT_EQ(ReadAll(*drive, "README.TXT"), "upper");
  // The others stay reachable under aliases.
  EXPECT_EQ(FindAll(*drive, "READ*.*", 0), (Names{"README.TXT", "README~1.TXT", "README~2.TXT"}));
  EXPECT_EQ(ReadAll(*drive, "README~1.TXT"), "mixed");
  EXPECT_EQ(ReadAll(*drive, "README~2.TXT"), "lower");
  // A long name typed in any case: find and open take the same host file.
  EXPECT_EQ(FindAll(*drive, "long-name.lbl", 0), Names{"LONG-N~1.LBL"});
  EXPECT_EQ(ReadAll(*drive, "LONG-N~1.LBL"), "capitalised");
  EXPECT_EQ(ReadAll(*drive, "LONG-NAME.LBL"), "capitalised");
}

TEST(DriveCase, DirectoriesMatchWithoutRegardToCase) {
  TempTree tree;
  tree.File("Labels/Work/Jobs.lbl", "jobs");
  auto drive = host::MakeLinuxDrive(tree.Root(), tree.Root());
  EXPECT_EQ(FindAll(*drive, "labels\\WORK\\*.LBL", 0), Names{"JOBS.LBL"});
  // Forward slashes work like backslashes, and a leading one starts from the root.
  EXPECT_EQ(ReadAll(*drive, "/LABELS/work/jobs.LBL"), "jobs");
}

TEST(DriveHidden, DotfilesCarryTheHiddenAttribute) {
  TempTree tree;
  tree.File(".profile", "secret");
  tree.Dir(".config");
  tree.File("VISIBLE");
  auto drive = host::MakeLinuxDrive(tree.Root(), tree.Root());
  EXPECT_EQ(FindAll(*drive, "*.*", 0x10), Names{"VISIBLE"});
  // 0x12 is directory 0x10 plus hidden 0x02. CONFIG~1 needs both bits, as it is a hidden
  // directory; the leading dot is dropped from the aliases.
  EXPECT_EQ(FindAll(*drive, "*.*", 0x12), (Names{"CONFIG~1", "PROFIL~1", "VISIBLE"}));
  pc::SearchRec rec;
  ASSERT_EQ(drive->FindFirst("CONFIG~1", 0x12, rec), pc::kDosOk);
  EXPECT_EQ(rec.attr, pc::kAttrDirectory | pc::kAttrHidden);
  // Opening takes no attribute mask, so a hidden file can be read by its alias.
  EXPECT_EQ(ReadAll(*drive, "PROFIL~1"), "secret");
}

}  // namespace

namespace {

// Names of the code page's letters through the drive: found and opened by their own DOS name
// in either case of the code page's letters, by their alias, and by their name written in the
// code page's stand-ins (ü as u in 866), which may look like an ASCII short name.
TEST(DriveCodePage, NamesOfTheCodePagesLettersAreFoundEveryWay) {
  TempTree tree;
  // The host names are UTF-8: C3 BC is ü and C5 82 is ł. The cases write the same letters as
  // single bytes, such as 9A for Ü in 437 and 9D for Ł in 852.
  tree.File("m\xC3\xBCller.lbl", "mueller");
  tree.File("\xC5\x82ukasz.lbl", "lukasz");
  struct Case {
    int codePage;
    std::string name;      // as the program writes it, in the code page
    std::string content;   // "#2" for not found
  } cases[] = {
      {437, "M\x9ALLER.LBL", "mueller"},  {437, "m\x81ller.lbl", "mueller"},
      {437, "MULLER.LBL", "#2"},          {866, "MULLER.LBL", "mueller"},
      {866, "MLLER~1.LBL", "mueller"},    {852, "\x9DUKASZ.LBL", "lukasz"},
      {852, "\x88ukasz.LBL", "lukasz"},   {437, "LUKASZ.LBL", "lukasz"},
  };
  for (const Case& c : cases) {
    // The code page is shared state rather than an argument of the drive, so it is selected before
    // the drive is made and its names are worked out.
    ASSERT_TRUE(pc::SelectCodePage(c.codePage));
    auto drive = host::MakeLinuxDrive(tree.Root(), tree.Root());
    EXPECT_EQ(ReadAll(*drive, c.name), c.content) << c.codePage << " " << c.name;
  }
  // 850 has no ł: that name has an alias, of its ASCII letters as aliases always are.
  ASSERT_TRUE(pc::SelectCodePage(850));
  auto drive = host::MakeLinuxDrive(tree.Root(), tree.Root());
  // 850 has Ü at 9A, so that name needs no alias. The ł is left out of the other, which gives
  // UKASZ~1.
  EXPECT_EQ(FindAll(*drive, "*.LBL", 0), (Names{"M\x9ALLER.LBL", "UKASZ~1.LBL"}));
  // Puts back 437 so that the selection made here does not carry over into tests that run later in
  // the same process.
  ASSERT_TRUE(pc::SelectCodePage(437));
}

}  // namespace
