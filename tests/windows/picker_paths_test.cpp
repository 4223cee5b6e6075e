// The picker's path helpers and the sorting of its entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "pc/runtime.h"
#include "windows/picker.h"
#include "windows/picklist.h"

namespace {

using windows::EntryName;

struct JoinCase {
  const char* dir;
  const char* name;
  const char* joined;
};

TEST(PickerPaths, JoinPath) {
  // A separator is added unless the directory is empty or already ends in ":" or "\", so "LABELS"
  // gains one and "C:" does not. The name "..\" takes off the last directory instead of being
  // appended: "C:\LBL\SUB\" becomes "C:\LBL\". With nothing to take off, or when the last part is
  // itself "..", it is appended, as in "..\..\".
  const JoinCase cases[] = {
      {"", "*.*", "*.*"},
      {"C:", "*.*", "C:*.*"},
      {"C:\\", "*.*", "C:\\*.*"},
      {"LABELS", "*.*", "LABELS\\*.*"},
      {"C:\\LBL", "MY.LBL", "C:\\LBL\\MY.LBL"},
      {"C:\\LBL\\", "MY.LBL", "C:\\LBL\\MY.LBL"},
      {"C:\\LBL\\SUB\\", "..\\", "C:\\LBL\\"},
      {"SUB\\", "..\\", ""},
      {"A\\B\\", "..\\", "A\\"},
      {"..\\", "..\\", "..\\..\\"},
      {"..\\..\\", "..\\", "..\\..\\..\\"},
      {"C:..\\", "..\\", "C:..\\..\\"},
      {"C:\\LBL\\", "SUB\\", "C:\\LBL\\SUB\\"},
      {"", "..\\", "..\\"},
      {"C:", "..\\", "C:..\\"},
      {"X\\", "..\\", "X\\..\\"},  // two characters only: kept as it is
      {"C:SUB\\", "..\\", "C:"},
  };
  for (const JoinCase& c : cases) {
    EXPECT_EQ(windows::JoinPath(c.dir, c.name).str(), c.joined) << c.dir << " + " << c.name;
  }
}

TEST(PickerPaths, JoinPathKeepsAtMostThirteenCharactersOfTheName) {
  // The sixteen letters are cut after M. Thirteen is room for an 8.3 name of twelve characters and
  // a directory's trailing "\".
  EXPECT_EQ(windows::JoinPath("D\\", "ABCDEFGHIJKLMNOP").str(), "D\\ABCDEFGHIJKLM");
}

TEST(PickerPaths, WildcardsSeparatorsMasksAndNameParts) {
  // An empty path and a bare drive count as ended, which agrees with JoinPath adding no "\" to
  // them.
  EXPECT_TRUE(windows::EndsWithSeparator(""));
  EXPECT_TRUE(windows::EndsWithSeparator("C:"));
  EXPECT_TRUE(windows::EndsWithSeparator("C:\\X\\"));
  EXPECT_FALSE(windows::EndsWithSeparator("C:\\X"));
  // Specifications with a wildcard come back unchanged. The others are taken as directories and
  // gain "*.*", with a separator first where one is needed.
  const std::pair<const char*, const char*> masks[] = {
      {"", "*.*"}, {"C:", "C:*.*"}, {"C:\\", "C:\\*.*"}, {"LABELS", "LABELS\\*.*"},
      {"*.LBL", "*.LBL"}, {"SUB\\A?.TXT", "SUB\\A?.TXT"},
  };
  for (auto [in, out] : masks) EXPECT_EQ(windows::AddAllMask(in).str(), out) << in;
  // The name starts after the last "\" or ":", whichever comes later, so "A:B\C:D" gives "D" and a
  // path ending in "\" gives an empty name.
  const std::pair<const char*, const char*> names[] = {
      {"C:\\LBL\\*.LBL", "*.LBL"}, {"C:*.*", "*.*"}, {"NAME.EXT", "NAME.EXT"}, {"A\\", ""},
      {"A:B\\C:D", "D"},
  };
  for (auto [in, out] : names) EXPECT_EQ(windows::NamePart(in).str(), out) << in;
  // Seventy characters go in and the result stops at 64.
  EXPECT_EQ(windows::NamePart(pc::String(std::string(70, 'N'))).size(), 64u);
}

class SortTest : public ::testing::Test {
 protected:
  // The sort works on global state, which is pointed at this fixture's vector. MaxEntries matches
  // the vector's size, and the vector must not be resized after this, or entryTable would dangle.
  void SetUp() override {
    pc::ResetHeap();
    table.resize(600);
    windows::entryTable = table.data();
    windows::MaxEntries = 600;
  }
  // The vector dies with the fixture, so the global pointer is cleared first.
  void TearDown() override { windows::entryTable = nullptr; }
  // Takes at most 600 names, the size of the table. Slots left over from an earlier, longer fill
  // keep their old text, and entryCount marks where the current names end.
  void Fill(const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) table[i] = pc::String(names[i]);
    windows::entryCount = static_cast<std::uint16_t>(names.size());
  }
  // Sorts the first n slots in place and copies them out as plain strings for comparison.
  std::vector<std::string> Sorted(std::size_t n) {
    windows::SortEntries(static_cast<std::uint16_t>(n));
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(table[i].str());
    return out;
  }
  std::vector<EntryName> table;
};

TEST_F(SortTest, ByCharacterCodesPrefixFirst) {
  // A name sorts before longer names that begin with it, and "." (2E) comes before "\" (5C), hence
  // NAME, NAME.EXT, NAME\. The 0x82 name belongs at the end because codes compare as unsigned; as
  // signed characters it would come first.
  Fill({"ZED.LBL", "NAME\\", "..\\", "NAME.EXT", "9LIVES", "A", "AB", "\x82T.TXT", "_X", "NAME"});
  EXPECT_EQ(Sorted(10), (std::vector<std::string>{"..\\", "9LIVES", "A", "AB", "NAME", "NAME.EXT",
                                                  "NAME\\", "ZED.LBL", "_X", "\x82T.TXT"}));
}

TEST_F(SortTest, AnyOrderOfAnySizeComesOutSorted) {
  // The fixed seed repeats the same names on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  for (std::size_t n : {0u, 1u, 2u, 3u, 17u, 500u, 600u}) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < n; ++i) {
      std::string s;
      std::size_t len = 1 + random() % 12;
      // Only seven characters are drawn from, which makes duplicates and shared prefixes likely.
      for (std::size_t k = 0; k < len; ++k) s += static_cast<char>("AB.\\9Z_"[random() % 7]);
      names.push_back(s);
    }
    Fill(names);
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
      return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
      });
    });
    EXPECT_EQ(Sorted(n), expected) << n;
  }
}

TEST_F(SortTest, EntryTextMarksDirectories) {
  Fill({"FILE.LBL", "SUB\\"});
  windows::PickerMarkDirs = true;
  windows::PickMarkNext = false;
  // EntryText counts from 1, so this is table[0].
  EXPECT_EQ(windows::EntryText(1).str(), " FILE.LBL");
  EXPECT_FALSE(windows::PickMarkNext);
  EXPECT_EQ(windows::EntryText(2).str(), " SUB\\");
  // PickMarkNext is a side result of EntryText: it is raised for a name ending in "\" while
  // PickerMarkDirs is on. The text is the same either way.
  EXPECT_TRUE(windows::PickMarkNext);
  windows::PickerMarkDirs = false;
  // The call above left the flag raised, so it is lowered by hand before the next check.
  windows::PickMarkNext = false;
  EXPECT_EQ(windows::EntryText(2).str(), " SUB\\");
  EXPECT_FALSE(windows::PickMarkNext);
  // The setting is global and outlives this test, so it is turned on again.
  windows::PickerMarkDirs = true;
}

}  // namespace
