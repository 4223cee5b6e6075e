// Moves down in an update made line feeds: a table of updates as curses sends them and what
// goes to the terminal instead, with the cursor ending in the same place.
#include <gtest/gtest.h>

#include <string>

#include "host/terminal/line_feeds.h"

namespace {

struct Case {
  const char* what;
  const char* update;
  const char* sent;
};

class LineFeedsTest : public ::testing::TestWithParam<Case> {};

TEST_P(LineFeedsTest, SendsTheShorterMoves) {
  const Case& c = GetParam();
  EXPECT_EQ(host::MovesDownAsLineFeeds(c.update, 25, 80), c.sent) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Updates, LineFeedsTest,
    ::testing::Values(
        Case{"a step to the next label",
             "\x1b[5;6H2\r\x1b[8dBob Other\x1b[K\r\x1b[9d3 Second Street\r\x1b[10dTown 5\x1b[K\x1b[25;62H",
             "\x1b[5;6H2\r\n\n\nBob Other\x1b[K\r\n3 Second Street\r\nTown 5\x1b[K\x1b[25;62H"},
        Case{"before the cursor is placed nothing is known", "\r\x1b[9dabc\x1b[3;1H\r\x1b[4d",
             "\r\x1b[9dabc\x1b[3;1H\r\n"},
        Case{"up stays a row address", "\x1b[9;1Hx\r\x1b[8d", "\x1b[9;1Hx\r\x1b[8d"},
        Case{"far down stays a row address", "\x1b[2;1Hx\r\x1b[20d", "\x1b[2;1Hx\r\x1b[20d"},
        Case{"an address of the first column", "\x1b[3;5Hab\x1b[4;1Hc", "\x1b[3;5Hab\r\nc"},
        Case{"an address of the same column", "\x1b[3;5Ha\x1b[4;6Hb", "\x1b[3;5Ha\nb"},
        Case{"the short address forms", "\x1b[Hab\x1b[2Hc", "\x1b[Hab\r\nc"},
        Case{"after the last column (a pending wrap)", "\x1b[3;80Hx\x1b[4d", "\x1b[3;80Hx\x1b[4d"},
        Case{"the last column itself", "\x1b[3;79Hx\x1b[4d", "\x1b[3;79Hx\n"},
        Case{"a wrap loses the cursor", "\x1b[3;80Hxy\r\x1b[5d", "\x1b[3;80Hxy\r\x1b[5d"},
        Case{"below the last row is never a line feed", "\x1b[25;1Hx\r\x1b[26d", "\x1b[25;1Hx\r\x1b[26d"},
        Case{"to the last row", "\x1b[24;1Hx\r\x1b[25d", "\x1b[24;1Hx\r\n"},
        Case{"a saved cursor is not followed", "\x1b[3;1H\x1b" "7\x1b[4d", "\x1b[3;1H\x1b" "7\x1b[4d"},
        Case{"followed again from the next address", "\x1b[3;1H\x1b" "8\x1b[5;1Hx\r\x1b[6d",
             "\x1b[3;1H\x1b" "8\x1b[5;1Hx\r\n"},
        Case{"a scrolling region homes the cursor", "\x1b[3;1H\x1b[1;25r\x1b[4d", "\x1b[3;1H\x1b[1;25r\x1b[4d"},
        Case{"the other screen", "\x1b[3;1H\x1b[?1049h\x1b[4d", "\x1b[3;1H\x1b[?1049h\x1b[4d"},
        Case{"modes, attributes, erasing and the cursor's style keep it",
             "\x1b[3;1H\x1b[?25l\x1b[0;7m\x1b[K\x1b[2X\x1b[3 q\x1b(B\x1b[4d",
             "\x1b[3;1H\x1b[?25l\x1b[0;7m\x1b[K\x1b[2X\x1b[3 q\x1b(B\n"},
        Case{"UTF-8 characters are one column each", "\x1b[3;1H\xe2\x94\x82\xe2\x94\x80\r\x1b[4d",
             "\x1b[3;1H\xe2\x94\x82\xe2\x94\x80\r\n"},
        Case{"repeated characters", "\x1b[3;1Hx\x1b[78b\r\x1b[4d", "\x1b[3;1Hx\x1b[78b\r\n"},
        Case{"repeated into a pending wrap", "\x1b[3;1Hx\x1b[79b\x1b[4d", "\x1b[3;1Hx\x1b[79b\x1b[4d"},
        Case{"relative moves", "\x1b[3;10H\x1b[2C\x1b[D\x1b[Bx\x1b[5;12Hy", "\x1b[3;10H\x1b[2C\x1b[D\x1b[Bx\ny"},
        Case{"a tab loses the column only", "\x1b[3;1H\t\r\x1b[4d", "\x1b[3;1H\t\r\n"},
        Case{"with the column unknown", "\x1b[3;1H\t\x1b[4d", "\x1b[3;1H\t\x1b[4d"},
        Case{"and a character written may wrap", "\x1b[3;1H\tx\r\x1b[4d", "\x1b[3;1H\tx\r\x1b[4d"},
        Case{"an unknown sequence", "\x1b[3;1H\x1b[5Lx\r\x1b[4d", "\x1b[3;1H\x1b[5Lx\r\x1b[4d"},
        Case{"cut off at the end", "\x1b[3;1H\x1b[", "\x1b[3;1H\x1b["}));

}  // namespace
