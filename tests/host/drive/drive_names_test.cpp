// The naming rules as pure functions: short names, aliases, patterns and path expansion.
#include <gtest/gtest.h>

#include "host/drive/drive_names.h"
#include "pc/codepage.h"

namespace host {
namespace {

// Each test feeds the naming functions a table of inputs and compares the results with worked-out
// DOS forms. Assign runs host names through AssignDosNames and at the same time looks up every
// result in the index that comes with them. Patterns go through MakePattern into a DosKey, which
// PatternMatches then compares with the NameKey of a name. Most tests keep no state, but the last
// one switches the code page that OwnDosName reads and selects 437 again at its end.
TEST(DriveNames, ShortNamesAreEightDotThreeOfPlainCharacters) {
  struct Case {
    const char* name;
    bool isShort;
  } cases[] = {
      {"README.TXT", true},   {"readme.txt", true},   {"A", true},
      {"ABCDEFGH.ABC", true}, {"MY-FILE.$$$", true},  {"{X}~1", true},
      {"ABCDEFGHI", false},   {"A.ABCD", false},      {"A.B.C", false},
      {".bashrc", false},     {"ABC.", false},        {"my file", false},
      {"a+b", false},         {"caf\xC3\xA9", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsShortName(c.name), c.isShort) << c.name;
}

// The DOS names of sorted host names, and that each is found again where it stands.
std::vector<std::string> Assign(const std::vector<std::string>& hostNames) {
  // The views point into the strings of hostNames, which the caller keeps alive for the whole
  // call.
  std::vector<std::string_view> views(hostNames.begin(), hostNames.end());
  DosNames dos = AssignDosNames(views);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < dos.names.size(); ++i) {
    EXPECT_EQ(dos.index.Find(dos.names[i]), i) << dos.names[i].str();
    out.push_back(dos.names[i].str());
  }
  return out;
}

TEST(DriveNames, AliasesAreUniqueAndAvoidRealShortNames) {
  // Sorted bytewise, as the drive hands them over.
  std::vector<std::string> names = {
      ".bashrc",      "CUSTOM~1.LBL",          "Customer-Addresses2.lbl", "README.TXT",
      "ReadMe.txt",   "a.b.c",                 "caf\xC3\xA9.txt",         "customer-addresses.lbl",
      "my labels.txt", "readme.txt",            "verylongname0123456789",
  };
  // A real short name keeps its spelling and its number: CUSTOM~1.LBL exists on the host, so the
  // two long customer names take ~2 and ~3 in sorted order. README.TXT is taken likewise, which
  // leaves ~1 and ~2 for the mixed and lower case spellings. In a.b.c only the last dot separates
  // an extension, giving AB~1.C.
  std::vector<std::string> expected = {
      "BASHRC~1",     "CUSTOM~1.LBL", "CUSTOM~2.LBL", "README.TXT",
      "README~1.TXT", "AB~1.C",       "CAF\x90.TXT",  "CUSTOM~3.LBL",
      "MYLABE~1.TXT", "README~2.TXT", "VERYLO~1",
  };
  EXPECT_EQ(Assign(names), expected);
}

TEST(DriveNames, AliasNumbersPastNineShortenTheName) {
  std::vector<std::string> names;
  // Counting from 100 keeps the numbers at three digits, so bytewise order is the order of i. All
  // eleven names share their first six characters and extension. Numbers 1 to 9 leave room for six
  // characters, while ~10 takes three of the eight places and leaves five: CUSTO~10.
  for (int i = 0; i < 11; ++i) {
    names.push_back("customer-addresses-" + std::to_string(100 + i) + ".lbl");
  }
  std::vector<std::string> dos = Assign(names);
  EXPECT_EQ(dos[0], "CUSTOM~1.LBL");
  EXPECT_EQ(dos[8], "CUSTOM~9.LBL");
  EXPECT_EQ(dos[9], "CUSTO~10.LBL");
  EXPECT_EQ(dos[10], "CUSTO~11.LBL");
}

TEST(DriveNames, NamesWithoutValidCharactersStillGetAnAlias) {
  // With no usable character left, an underscore stands for the name. Both results may carry ~1
  // because the extension makes them different names.
  EXPECT_EQ(Assign({"+++.txt", "..."}), (std::vector<std::string>{"_~1.TXT", "_~1"}));
}

TEST(DriveNames, TheNameIndexFindsEachNameWhereItStands) {
  constexpr std::uint32_t kCount = 5000;  // past any first size of the table
  DosNameIndex index(kCount);
  auto nameOf = [](std::uint32_t i) { return DosName(std::string_view("N" + std::to_string(i) + ".LBL")); };
  for (std::uint32_t i = 0; i < kCount; ++i) ASSERT_TRUE(index.Insert(nameOf(i), i));
  for (std::uint32_t i = 0; i < kCount; ++i) {
    // The second insert offers i + 1, so an index that overwrote its entry would be caught by the
    // Find that follows.
    EXPECT_FALSE(index.Insert(nameOf(i), i + 1)) << i;  // there already: kept as it was
    EXPECT_EQ(index.Find(nameOf(i)), i);
  }
  // The absent names are near misses: one past the last number, an inserted name with its
  // extension cut short, and the empty name.
  for (const char* absent : {"N5000.LBL", "N1.LB", "", "X"}) {
    EXPECT_EQ(index.Find(DosName(absent)), DosNameIndex::kNone) << absent;
  }
}

// As a string the key keeps its padding blanks, so they count in the comparison and show in a
// failure message.
std::string Key(const DosKey& key) { return std::string(key.begin(), key.end()); }

// The form is eight characters of name and three of extension, padded with blanks and without the
// dot. A star fills the rest of its own field with question marks and whatever follows it there is
// dropped: A*B.T* becomes A and seven marks, then T and two. Longer fields are cut, so
// LONGERNAME.TEXT gives LONGERNA and TEX.
TEST(DriveNames, PatternsFillTheElevenCharacterForm) {
  struct Case {
    const char* component;
    const char* pattern;
  } cases[] = {
      {"*.*", "???????????"},    {"*", "????????   "},      {"*.", "????????   "},
      {"abc", "ABC        "},    {"FILE?", "FILE?      "},  {"A*B.T*", "A???????T??"},
      {"x.lbl", "X       LBL"},  {"LONGERNAME.TEXT", "LONGERNATEX"},
      {".", ".          "},      {"..", "..         "},     {"?.LBL", "?       LBL"},
  };
  for (const Case& c : cases) {
    DosKey key;
    ASSERT_TRUE(MakePattern(c.component, key)) << c.component;
    EXPECT_EQ(Key(key), c.pattern) << c.component;
  }
}

// A second dot is refused even between stars, although "." and ".." themselves are accepted as
// patterns above.
TEST(DriveNames, MalformedPatterns) {
  for (const char* component : {"", "A.B.C", "A+B", "A B", "*.*.*", "A|B", "A\"B", "A<B", "A=B"}) {
    DosKey key;
    EXPECT_FALSE(MakePattern(component, key)) << component;
  }
}

// A question mark also matches a padding blank, so FILE? takes FILE and FILE1, but FILE12 has a 2
// where the pattern has a blank. A blank in the pattern matches only a blank: *.T does not take
// A.TXT, and * without an extension takes only names that have none.
TEST(DriveNames, MatchingAsDosDoes) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "ABC", true},        {"*.*", "ABC.TXT", true},   {"*.*", "..", true},
      {"*", "ABC", true},          {"*", "ABC.TXT", false},    {"*.", "ABC.TXT", false},
      {"ABC", "ABC", true},        {"ABC", "ABCD", false},     {"ABC", "ABC.TXT", false},
      {"FILE?", "FILE", true},     {"FILE?", "FILE1", true},   {"FILE?", "FILE12", false},
      {"*.T", "A.TXT", false},     {"*.T*", "A.TXT", true},    {"?.LBL", "X.LBL", true},
      {"?.LBL", "XY.LBL", false},  {".", ".", true},           {".", "..", false},
      {"*", ".", true},            {"*.LBL", "..", false},
  };
  for (const Case& c : cases) {
    DosKey pattern;
    ASSERT_TRUE(MakePattern(c.pattern, pattern));
    EXPECT_EQ(PatternMatches(pattern, NameKey(c.name)), c.matches) << c.pattern << " " << c.name;
  }
}

// Relative paths start at C:\HOME\ANN, but d:x starts at the root of its own drive. Going up stops
// at the root, runs of separators count as one, and a trailing backslash or a wildcard survives.
TEST(DriveNames, FullPathExpansion) {
  struct Case {
    const char* path;
    const char* full;
  } cases[] = {
      {"x.lbl", "C:\\HOME\\ANN\\X.LBL"},
      {"\\x.lbl", "C:\\X.LBL"},
      {"", "C:\\HOME\\ANN"},
      {"C:", "C:\\HOME\\ANN"},
      {"c:", "C:\\HOME\\ANN"},
      {"C:\\", "C:\\"},
      {"c:sub\\x", "C:\\HOME\\ANN\\SUB\\X"},
      {".", "C:\\HOME\\ANN"},
      {".\\x", "C:\\HOME\\ANN\\X"},
      {"..", "C:\\HOME"},
      {"..\\x", "C:\\HOME\\X"},
      {"..\\..\\..\\..\\x", "C:\\X"},
      {"\\..", "C:\\"},
      {"C:\\..\\..", "C:\\"},
      {"/tmp/a.b", "C:\\TMP\\A.B"},
      {"a//b", "C:\\HOME\\ANN\\A\\B"},
      {"C:\\\\A\\\\\\B", "C:\\A\\B"},
      {"sub\\", "C:\\HOME\\ANN\\SUB\\"},
      {"sub\\.\\x\\..\\y", "C:\\HOME\\ANN\\SUB\\Y"},
      {"d:x", "D:\\X"},
      {"A:\\DIR\\", "A:\\DIR\\"},
      {"*.LBL", "C:\\HOME\\ANN\\*.LBL"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandDosPath(pc::String(c.path), "C:\\HOME\\ANN").str(), c.full) << c.path;
  }
  // The root already ends in a backslash, so joining must not add a second one.
  EXPECT_EQ(ExpandDosPath(pc::String("x"), "C:\\").str(), "C:\\X");
}

TEST(DriveNames, SplitDosPath) {
  EXPECT_EQ(SplitDosPath("C:\\"), std::vector<std::string>{});
  EXPECT_EQ(SplitDosPath("C:\\A\\B\\"), (std::vector<std::string>{"A", "B"}));
}

}  // namespace
}  // namespace host

namespace {

// A host name of the code page's characters that is 8.3 in its bytes is its own DOS name, in
// the code page's capitals; any other name has none (and gets an alias).
TEST(DriveNames, ANameOfTheCodePagesCharactersIsItsOwnDosName) {
  struct Case {
    int codePage;
    // Some literals below are split after a hex escape because the escape would otherwise swallow
    // a following hex digit, such as the 5 or the d.
    std::string host;
    std::string dos;  // empty: none
  } cases[] = {
      {437, "m\xC3\xBCller.lbl", "M\x9ALLER.LBL"},
      {437, "\xC2\xA3" "5.lbl", "\x9C" "5.LBL"},
      {437, "\xC3\xB8" "deg\xC3\xA5rd.lbl", ""},  // 437 has no ø
      {850, "\xC3\xB8" "deg\xC3\xA5rd.lbl", "\x9D" "DEG\x8FRD.LBL"},
      {852, "\xC5\x82ukasz.lbl", "\x9DUKASZ.LBL"},
      {866, "m\xC3\xBCller.lbl", ""},
      {858, "\xE2\x82\xAC.txt", "\xD5.TXT"},
      {850, "\xE2\x82\xAC.txt", ""},
      {437, "\xE6\x97\xA5\xE6\x9C\xAC.lbl", ""},           // in no code page
      {437, "m\xC3\xBCllerxyz.lbl", ""},                   // nine characters
      {437, "m\xFCller.lbl", ""},                          // not UTF-8
      {437, "a\xE2\x98\xBA.lbl", ""},                      // ☺: a control-range glyph
      {437, "readme.txt", "README.TXT"},
  };
  for (const Case& c : cases) {
    // The page must be selected before the conversion, since it decides both which characters
    // exist and what their capitals are: the euro sign has a place in 858 and none in 850.
    ASSERT_TRUE(pc::SelectCodePage(c.codePage));
    EXPECT_EQ(host::OwnDosName(c.host).str(), c.dos) << c.codePage << " " << c.host;
  }
  // The selection outlives this test, so 437 is put back for whatever runs next in the process.
  ASSERT_TRUE(pc::SelectCodePage(437));
}

}  // namespace
