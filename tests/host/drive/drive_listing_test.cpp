// The drive reads a directory once and keeps it while the directory stays as it was: every
// change between two opens is seen, and the aliases stay what they were.
#include "host/drive/drive_listing.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "drive_fixture.h"

namespace {

using drivetest::FindAll;
using drivetest::ReadAll;
using drivetest::TempTree;
using Names = std::vector<std::string>;

// Waits until the directory's last change is old enough for a listing of it to be kept.
void Settle(const std::string& dir) {
  struct stat st {};
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  bool wholeSeconds = st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(wholeSeconds ? 2100 : 150));
}

// A short name, another one to change, and two long names that share an alias basis.
void AddLabelFiles(const TempTree& tree, const char* other = "OLD.LBL",
                   const char* otherContent = "old") {
  tree.File("KEEP.LBL", "keep");
  tree.File(other, otherContent);
  tree.File("customer addresses.lbl", "first");
  tree.File("customer invoices.lbl", "second");
}

class DriveListing : public ::testing::Test {
 protected:
  void SetUp() override {
    AddLabelFiles(tree);
    Settle(tree.Root());
  }
  TempTree tree;
};

TEST_F(DriveListing, AKeptListingIsHandedOutAgainUntilTheDirectoryChanges) {
  host::ListingCache cache;
  host::Listing* first = &cache.Get(tree.Root());
  EXPECT_EQ(&cache.Get(tree.Root()), first);
  ASSERT_NE(first->Find("keep.lbl"), nullptr);
  tree.File("NEW.LBL");
  host::Listing& second = cache.Get(tree.Root());
  EXPECT_NE(&second, first);
  EXPECT_NE(second.Find("NEW.LBL"), nullptr);
}

TEST_F(DriveListing, ChangesBetweenTwoOpensAreSeen) {
  struct Case {
    const char* what;
    std::function<void(const TempTree&)> change;
    Names files;  // "*.LBL" afterwards
    std::string oldContent;  // OLD.LBL opened afterwards
  };
  const std::vector<Case> cases = {
      {"added", [](const TempTree& t) { t.File("NEW.LBL", "new"); },
       {"CUSTOM~1.LBL", "CUSTOM~2.LBL", "KEEP.LBL", "NEW.LBL", "OLD.LBL"}, "old"},
      {"renamed", [](const TempTree& t) {
         std::rename(t.Path("OLD.LBL").c_str(), t.Path("RENAMED.LBL").c_str());
       },
       {"CUSTOM~1.LBL", "CUSTOM~2.LBL", "KEEP.LBL", "RENAMED.LBL"}, "#2"},
      {"removed", [](const TempTree& t) { t.Remove("OLD.LBL"); },
       {"CUSTOM~1.LBL", "CUSTOM~2.LBL", "KEEP.LBL"}, "#2"},
      {"replaced by another file", [](const TempTree& t) {
         t.File("OTHER.TMP", "other");
         std::rename(t.Path("OTHER.TMP").c_str(), t.Path("OLD.LBL").c_str());
       },
       {"CUSTOM~1.LBL", "CUSTOM~2.LBL", "KEEP.LBL", "OLD.LBL"}, "other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree fresh;
    AddLabelFiles(fresh);
    Settle(fresh.Root());
    auto drive = host::MakeLinuxDrive(fresh.Root(), fresh.Root());
    EXPECT_EQ(ReadAll(*drive, "keep.lbl"), "keep");
    EXPECT_EQ(ReadAll(*drive, "old.lbl"), "old");
    c.change(fresh);
    EXPECT_EQ(FindAll(*drive, "*.LBL", 0), c.files);
    EXPECT_EQ(ReadAll(*drive, "OLD.LBL"), c.oldContent);
  }
}

TEST_F(DriveListing, AliasesStayTheSameWhetherKeptOrReadAgain) {
  auto drive = host::MakeLinuxDrive(tree.Root(), tree.Root());
  EXPECT_EQ(ReadAll(*drive, "keep.lbl"), "keep");  // kept without any alias worked out
  EXPECT_EQ(ReadAll(*drive, "CUSTOM~2.LBL"), "second");
  EXPECT_EQ(ReadAll(*drive, "customer addresses.lbl"), "first");
  EXPECT_EQ(FindAll(*drive, "CUSTOM*.*", 0), (Names{"CUSTOM~1.LBL", "CUSTOM~2.LBL"}));
  tree.File("ZZ.LBL");
  EXPECT_EQ(ReadAll(*drive, "CUSTOM~1.LBL"), "first");
  EXPECT_EQ(ReadAll(*drive, "CUSTOM~2.LBL"), "second");
}

// As on a DOS disk, a name keeps its DOS name while names come and go beside it: a name added
// that sorts before it must not take its alias or its short name, or the same DOS name would
// open another file. Only a real short name that is an alias takes it over. The names are
// kept whether they were worked out for the whole directory or found for one name alone.
TEST_F(DriveListing, ADosNameStaysWithItsFileWhileTheDirectoryChanges) {
  struct Case {
    const char* what;
    const char* first;  // opened before the change
    bool large;         // a directory large enough for its spellings to be looked at
    std::function<void(const TempTree&, pc::DosDrive&)> change;
    std::vector<std::pair<std::string, std::string>> reads;  // DOS name, content afterwards
  };
  auto add = [](const char* name, const char* content) {
    return [=](const TempTree& t, pc::DosDrive&) { t.File(name, content); };
  };
  const std::vector<Case> cases = {
      {"a name added that sorts first", "CUSTOM~1.LBL", false, add("Customer aaa.lbl", "added"),
       {{"CUSTOM~1.LBL", "first"}, {"CUSTOM~2.LBL", "second"}, {"CUSTOM~3.LBL", "added"}}},
      {"the name before removed", "CUSTOM~1.LBL", false,
       [](const TempTree& t, pc::DosDrive&) { t.Remove("customer addresses.lbl"); },
       {{"CUSTOM~1.LBL", "#2"}, {"CUSTOM~2.LBL", "second"}}},
      {"two changes, with only a short name opened between them", "CUSTOM~1.LBL", false,
       [](const TempTree& t, pc::DosDrive& drive) {
         t.File("Customer aaa.lbl", "added");
         EXPECT_EQ(ReadAll(drive, "KEEP.LBL"), "keep");
         t.File("Customer bbb.lbl", "added too");
       },
       {{"CUSTOM~1.LBL", "first"}, {"CUSTOM~2.LBL", "second"}, {"CUSTOM~3.LBL", "added"},
        {"CUSTOM~4.LBL", "added too"}}},
      {"a real short name that is the alias", "CUSTOM~1.LBL", false, add("custom~1.lbl", "real"),
       {{"CUSTOM~1.LBL", "real"}, {"CUSTOM~2.LBL", "second"}, {"CUSTOM~3.LBL", "first"}}},
      {"a spelling that sorts first, beside a short name worked out with the rest",
       "CUSTOM~1.LBL", false, add("Labels.lbl", "other"),
       {{"LABELS.LBL", "labels"}, {"LABELS~1.LBL", "other"}}},
      {"the same, the short name found alone", "LABELS.LBL", false, add("Labels.lbl", "other"),
       {{"LABELS.LBL", "labels"}, {"LABELS~1.LBL", "other"}}},
      {"the same, the short name's spellings looked at", "LABELS.LBL", true,
       add("Labels.lbl", "other"), {{"LABELS.LBL", "labels"}, {"LABELS~1.LBL", "other"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree fresh;
    AddLabelFiles(fresh, "labels.lbl", "labels");
    for (int i = 0; c.large && i < 6000; ++i) fresh.File("P" + std::to_string(100000 + i) + ".DAT");
    auto drive = host::MakeLinuxDrive(fresh.Root(), fresh.Root());
    EXPECT_NE(ReadAll(*drive, c.first)[0], '#');
    c.change(fresh, *drive);
    Names listed;  // what the search must show: every DOS name that still opens a file
    for (const auto& [dos, content] : c.reads) {
      EXPECT_EQ(ReadAll(*drive, dos), content) << dos;
      if (content[0] != '#') listed.push_back(dos);
    }
    std::string pattern = c.reads[0].first.substr(0, 6) + "*.LBL";
    EXPECT_EQ(FindAll(*drive, pattern, 0), listed);
  }
}

TEST_F(DriveListing, AShortNameSpeltInCapitalsIsFoundWithoutReadingTheDirectory) {
  struct Case {
    const char* component;
    const char* host;  // null: nothing found
    bool read;         // the directory's entries had to be read
  } cases[] = {
      {"KEEP.LBL", "KEEP.LBL", false},
      {"keep.lbl", "KEEP.LBL", false},
      {"Old.Lbl", "OLD.LBL", false},
      {"CUSTOM~2.LBL", "customer invoices.lbl", true},  // an alias: every name counts
      {"customer addresses.lbl", "customer addresses.lbl", true},
      {"NONE.LBL", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    host::ListingCache cache;
    host::Listing& listing = cache.Get(tree.Root());
    const host::HostEntry* entry = listing.Find(c.component);
    if (c.host == nullptr) {
      EXPECT_EQ(entry, nullptr);
    } else {
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->host, c.host);
    }
    EXPECT_EQ(listing.EntriesRead(), c.read);
  }
}

TEST_F(DriveListing, ASearchGoesOnThroughTheListingItBeganWith) {
  auto drive = host::MakeLinuxDrive(tree.Root(), tree.Root());
  pc::SearchRec rec;
  ASSERT_EQ(drive->FindFirst("*.LBL", 0, rec), pc::kDosOk);
  Names names = {rec.name.str()};
  tree.File("NEW.LBL", "new");
  EXPECT_EQ(ReadAll(*drive, "new.lbl"), "new");  // the drive has read the directory again
  while (drive->FindNext(rec) == pc::kDosOk) names.push_back(rec.name.str());
  // In the order of the host names, as the search began.
  EXPECT_EQ(names, (Names{"KEEP.LBL", "OLD.LBL", "CUSTOM~1.LBL", "CUSTOM~2.LBL"}));
}

TEST(DriveListingCase, AllCapitalsOwnTheShortNameWhetherFoundAtOnceOrAfterReading) {
  TempTree tree;
  tree.File("README.TXT", "capitals");
  tree.File("ReadMe.txt", "mixed");
  tree.File("readme.txt", "lower");
  Settle(tree.Root());
  auto drive = host::MakeLinuxDrive(tree.Root(), tree.Root());
  EXPECT_EQ(ReadAll(*drive, "readme.txt"), "capitals");
  EXPECT_EQ(FindAll(*drive, "README*.TXT", 0), (Names{"README.TXT", "README~1.TXT", "README~2.TXT"}));
  EXPECT_EQ(ReadAll(*drive, "README~1.TXT"), "mixed");
  EXPECT_EQ(ReadAll(*drive, "README~2.TXT"), "lower");
  EXPECT_EQ(ReadAll(*drive, "readme.txt"), "capitals");
}

TEST(DriveListingCase, TheCapitalSpellingOwnsAShortNameBeforeAndAfterAliases) {
  TempTree tree;
  tree.File("readme.txt", "lower");
  tree.File("ReadMe.txt", "mixed");
  Settle(tree.Root());
  struct Case {
    bool aliasesFirst;
  };
  for (Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.aliasesFirst);
    host::ListingCache cache;
    host::Listing& listing = cache.Get(tree.Root());
    if (c.aliasesFirst) listing.Entries();
    const host::HostEntry* owner = listing.Find("README.TXT");
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->host, "ReadMe.txt");  // bytewise first: capitals sort before small letters
    EXPECT_EQ(owner->dos, "README.TXT");
    const host::HostEntry* other = listing.FindHost("readme.txt");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->dos, "README~1.TXT");
    EXPECT_EQ(listing.Find("readme~1.txt"), other);
  }
}

// In a large directory a short name's spellings are looked at one by one instead of reading
// every entry; the answers are those a reading gives.
TEST(DriveListingCase, SpellingsLookedAtOneByOneGiveWhatAReadingGives) {
  struct Case {
    const char* name;
    bool byHost;        // FindHost (the very host name) rather than Find (a DOS component)
    const char* host;   // null: nothing found
    const char* dos;
    bool readInLarge;   // the large directory's entries had to be read
  } cases[] = {
      {"LABELS.LBL", false, "labels.lbl", "LABELS.LBL", false},  // every spelling looked at
      {"labels.lbl", true, "labels.lbl", "LABELS.LBL", false},
      {"Labels.lbl", true, nullptr, nullptr, false},
      {"README.TXT", false, "ReadMe.txt", "README.TXT", false},  // the first spelling owns it
      {"ReadMe.txt", true, "ReadMe.txt", "README.TXT", false},
      {"readme.txt", true, "readme.txt", "README~1.TXT", true},  // its alias needs them all
      {"README~1.TXT", false, "readme.txt", "README~1.TXT", true},
      {"NONE.LBL", false, nullptr, nullptr, false},  // no tilde: it can be no alias
      {"NONE~1.LBL", false, nullptr, nullptr, true},
  };
  TempTree small;
  TempTree large;
  for (TempTree* tree : {&small, &large}) {
    tree->File("labels.lbl");
    tree->File("readme.txt");
    tree->File("ReadMe.txt");
  }
  for (int i = 0; i < 6000; ++i) large.File("P" + std::to_string(100000 + i) + ".DAT");
  Settle(small.Root());
  Settle(large.Root());
  for (const Case& c : cases) {
    for (TempTree* tree : {&small, &large}) {
      SCOPED_TRACE(std::string(c.name) + (tree == &large ? " (large)" : " (small)"));
      host::ListingCache cache;
      host::Listing& listing = cache.Get(tree->Root());
      const host::HostEntry* entry = c.byHost ? listing.FindHost(c.name) : listing.Find(c.name);
      if (c.host == nullptr) {
        EXPECT_EQ(entry, nullptr);
      } else {
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->host, c.host);
        EXPECT_EQ(entry->dos, c.dos);
        EXPECT_EQ(entry->type, DT_REG);
      }
      EXPECT_EQ(listing.EntriesRead(), tree == &small || c.readInLarge);
    }
  }
}

TEST(DriveListingCase, OneListingAnswersSpellingAfterSpellingFromWhatItLookedAt) {
  TempTree tree;
  tree.File("labels.lbl");
  tree.File("ReadMe.txt");
  for (int i = 0; i < 6000; ++i) tree.File("P" + std::to_string(100000 + i) + ".DAT");
  Settle(tree.Root());
  host::ListingCache cache;
  host::Listing& listing = cache.Get(tree.Root());
  EXPECT_EQ(listing.FindHost("Labels.lbl"), nullptr);  // looked as far as its own spelling
  const host::HostEntry* labels = listing.FindHost("labels.lbl");
  ASSERT_NE(labels, nullptr);
  EXPECT_EQ(listing.Find("labels.lbl"), labels);
  EXPECT_EQ(listing.FindHost("Labels.lbl"), nullptr);
  EXPECT_EQ(listing.FindHost("README.TXT"), nullptr);
  const host::HostEntry* readme = listing.Find("readme.txt");
  ASSERT_NE(readme, nullptr);
  EXPECT_EQ(readme->host, "ReadMe.txt");
  EXPECT_EQ(listing.FindHost("ReadMe.txt"), readme);
  EXPECT_FALSE(listing.EntriesRead());
  EXPECT_EQ(listing.Entries().size(), 6002u);
  EXPECT_EQ(listing.Find("README.TXT")->host, "ReadMe.txt");
}

}  // namespace
