// The short-string helpers of the label file language.
#include "labelfile/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using labelfile::CharString;
using labelfile::PadLeft;
using labelfile::PadRight;
using labelfile::RemoveBlanks;
using labelfile::ReplaceChar;
using labelfile::StartsWith;
using labelfile::UpperCase;

// Turns a short string into a std::string, so that comparisons and failure messages work on plain
// text.
std::string Str(const pc::String& s) { return s.str(); }

TEST(UpperCase, ChangesOnlyTheTwentySixLowerCaseLetters) {
  pc::String all;
  // The string is full after code 254, so the last push_back, of code 255, adds nothing.
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<std::uint8_t>(c));
  pc::String upper = UpperCase(all);
  ASSERT_EQ(upper.size(), 255u);  // a short string holds 255 of the 256 codes
  for (int c = 0; c < 255; ++c) {
    // Capitals lie 32 below their small letters, as 'a' is 97 and 'A' is 65. Codes from 128 up
    // must come through unchanged, accented letters included.
    int expected = (c >= 'a' && c <= 'z') ? c - 32 : c;
    EXPECT_EQ(upper[static_cast<std::size_t>(c)], expected) << "code " << c;
  }
  EXPECT_EQ(Str(UpperCase("@a hd, 12 \x84x")), "@A HD, 12 \x84X");
  EXPECT_EQ(Str(UpperCase("")), "");
}

TEST(UpperCase, LeavesItsArgumentAlone) {
  pc::String s("abc");
  // The result is dropped on purpose: what counts is that s itself stays "abc".
  UpperCase(s);
  EXPECT_EQ(Str(s), "abc");
}

// The start is a position counted from 1, not an index, so 5 means the last character of a text of
// five.
struct ReplaceCase {
  const char* text;
  char oldChar, newChar;
  std::size_t start;
  const char* expected;
};

class ReplaceCharTable : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceCharTable, ReplacesFromTheStartPosition) {
  const ReplaceCase& c = GetParam();
  pc::String s(c.text);
  // ReplaceChar changes the string in place, so s itself is compared afterwards.
  ReplaceChar(s, static_cast<std::uint8_t>(c.oldChar), static_cast<std::uint8_t>(c.newChar), c.start);
  EXPECT_EQ(Str(s), c.expected);
}

// Every match from the start onwards is replaced, not just the first. In " 9: 5" a start of 2
// passes over the blank before the hour and fills the one before the minutes; a start of 1 fills
// both. A start past the end changes nothing, and replacing a character by itself leaves the text
// as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceCharTable,
    testing::Values(ReplaceCase{" 9: 5", ' ', '0', 2, " 9:05"},  // the time stamp's minutes
                    ReplaceCase{" 9: 5", ' ', '0', 1, "09:05"},  // from the first position
                    ReplaceCase{"a a a", ' ', '_', 5, "a a a"},  // last position, no match
                    ReplaceCase{"a a a", 'a', 'b', 5, "a a b"},  // last position
                    ReplaceCase{"abc", 'a', 'x', 4, "abc"},      // beyond the end
                    ReplaceCase{"abc", 'a', 'x', 200, "abc"},
                    ReplaceCase{"", 'a', 'x', 1, ""},
                    ReplaceCase{"aXa", 'a', 'a', 1, "aXa"},
                    ReplaceCase{"xax", 'a', 'x', 0, "xxx"}));    // 0 is taken as the first position

// At the full length of 255, position 255 is index 254, so the first call must leave index 253
// blank. This is also the highest value a position held in one byte could take.
TEST(ReplaceChar, WorksOnEveryPositionOfAFullString) {
  pc::String s = CharString(255, ' ');
  ReplaceChar(s, ' ', '0', 255);
  EXPECT_EQ(s[253], ' ');
  EXPECT_EQ(s[254], '0');
  ReplaceChar(s, ' ', '0', 1);
  EXPECT_EQ(Str(s), std::string(255, '0'));
}

struct StartsCase {
  const char* text;
  const char* prefix;
  bool expected;
};

class StartsWithTable : public testing::TestWithParam<StartsCase> {};

TEST_P(StartsWithTable, FindsThePrefixAtPositionOne) {
  const StartsCase& c = GetParam();
  EXPECT_EQ(StartsWith(c.text, c.prefix), c.expected) << '"' << c.text << "\" \"" << c.prefix << '"';
}

// An empty prefix matches every text, even an empty one, and a prefix longer than the text does
// not match.
INSTANTIATE_TEST_SUITE_P(Cases, StartsWithTable,
                         testing::Values(StartsCase{"@L5", "", true}, StartsCase{"", "", true},
                                         StartsCase{"", "@", false}, StartsCase{"@", "@L", false},
                                         StartsCase{"@L5", "@L", true}, StartsCase{"@L5", "@L5", true},
                                         StartsCase{"x@L5", "@L", false},  // found, but not at 1
                                         StartsCase{"@l5", "@L", false},   // case counts
                                         StartsCase{".comment", ".", true}));

// These are std::string and not char pointers because one case holds a zero byte, which would end
// a C string early.
struct BlanksCase {
  std::string text;
  std::string expected;
};

class RemoveBlanksTable : public testing::TestWithParam<BlanksCase> {};

TEST_P(RemoveBlanksTable, KeepsOnlyCharactersAboveSpace) {
  // The string_view carries the length along, so the characters behind a zero byte reach
  // RemoveBlanks.
  EXPECT_EQ(Str(RemoveBlanks(pc::String(std::string_view(GetParam().text)))), GetParam().expected);
}

// The length of 8 counts the zero byte in. The literal is split after \x1f and \x20 because the
// letter c or d behind them would be read as another hex digit. Codes 7F, 80 and FF are above the
// space only when compared as unsigned values, and they must stay.
INSTANTIATE_TEST_SUITE_P(Cases, RemoveBlanksTable,
                         testing::Values(BlanksCase{" M 1 0", "M10"}, BlanksCase{" \t  \t", ""},
                                         BlanksCase{"", ""}, BlanksCase{"HWD", "HWD"},
                                         BlanksCase{std::string("a\0b\x1f" "c\x20" "d\x21", 8), "abcd!"},
                                         BlanksCase{"\x7f\x80\xff \x01", "\x7f\x80\xff"}));

// The count may run from 0, which gives an empty string, to 255, the most a short string holds.
TEST(CharString, GivesNCopies) {
  EXPECT_EQ(Str(CharString(15, 'D')), "DDDDDDDDDDDDDDD");
  EXPECT_EQ(Str(CharString(0, 'D')), "");
  EXPECT_EQ(Str(CharString(1, 0xC4)), "\xC4");
  EXPECT_EQ(CharString(255, 'x').size(), 255u);
}

// Both padding tables use this. Width is the length wanted, not the number of characters to add.
struct PadCase {
  const char* text;
  std::size_t width;
  const char* expected;
};

class PadLeftTable : public testing::TestWithParam<PadCase> {};

TEST_P(PadLeftTable, EndsTheTextAtColumnWidth) {
  EXPECT_EQ(Str(PadLeft(GetParam().text, '.', GetParam().width)), GetParam().expected);
}

// Padding never shortens: "abcdef" at width 5 stays whole, and so does any text at width 0.
INSTANTIATE_TEST_SUITE_P(Cases, PadLeftTable,
                         testing::Values(PadCase{"abc", 5, "..abc"}, PadCase{"abcdef", 5, "abcdef"},
                                         PadCase{"abcde", 5, "abcde"}, PadCase{"", 3, "..."},
                                         PadCase{"abc", 0, "abc"}, PadCase{"", 0, ""}));

class PadRightTable : public testing::TestWithParam<PadCase> {};

TEST_P(PadRightTable, FillsAfterTheTextToWidth) {
  EXPECT_EQ(Str(PadRight(GetParam().text, '.', GetParam().width)), GetParam().expected);
}

// The fill goes behind the text here, but the limits are those of PadLeft: a text as long as the
// width, or longer, comes back unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, PadRightTable,
                         testing::Values(PadCase{"AB", 5, "AB..."}, PadCase{"ABCDEF", 5, "ABCDEF"},
                                         PadCase{"ABCDE", 5, "ABCDE"}, PadCase{"", 3, "..."},
                                         PadCase{"abc", 0, "abc"}, PadCase{"", 0, ""}));

// With a width of 255 the one letter lands at index 254, behind 254 blanks.
TEST(PadLeft, ReachesTheLargestWidth) {
  pc::String padded = PadLeft("x", ' ', 255);
  EXPECT_EQ(padded.size(), 255u);
  EXPECT_EQ(padded[254], 'x');
  EXPECT_EQ(padded[0], ' ');
}

}  // namespace
