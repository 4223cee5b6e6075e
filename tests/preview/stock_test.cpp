// The label stock under a stream: labels found in a captured stream, which label and line a
// stream line falls on, and the lines past the right edge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "preview/escp.h"
#include "preview/stock.h"

namespace {

using preview::InferLabels;
using preview::Interpret;
using preview::LabelOutline;

// One copy as the print run sends it: text lines, "-" lines, and filler up to height + skip.
std::string Copy(const std::vector<std::string>& lines, int pitch) {
  // Text lines end in CR LF and blank ones in LF CR, so the two kinds differ in their bytes as
  // well as in their text. Each text line resets the printer, sets a left margin of 2 columns and
  // selects pica, so a pitch set in one line does not carry over to the next.
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line == "-" ? "\n\r" : "\x1B@\x1Bl\x02\x1BP" + line + "\r\n";
  }
  // Counts from the lines already sent: three lines at pitch 6 get three fillers. With more lines
  // than the pitch the loop does not run, so `Copy(kFive, 3)` stays five lines long and overruns
  // its stock.
  for (int i = static_cast<int>(lines.size()); i < pitch; ++i) bytes += "\n\r";
  return bytes;
}

// Reduces the outlines to their heights, so that one comparison checks both how many labels there
// are and how tall each one is.
std::vector<int> Pitches(const std::vector<LabelOutline>& labels) {
  std::vector<int> pitches;
  for (const LabelOutline& l : labels) pitches.push_back(l.lines);
  return pitches;
}

struct InferCase {
  const char* name;
  std::string stream;
  int pitch;  // given; 0 = found
  std::vector<int> pitches;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// escape bytes. It has to stay in the namespace of `InferCase`.
void PrintTo(const InferCase& c, std::ostream* os) { *os << c.name; }

class InferTest : public ::testing::TestWithParam<InferCase> {};

TEST_P(InferTest, LabelsOfTheStream) {
  const InferCase& c = GetParam();
  std::vector<LabelOutline> labels = InferLabels(Interpret(c.stream), c.pitch);
  EXPECT_EQ(Pitches(labels), c.pitches);
  int line = 0;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(labels[i].number, static_cast<int>(i) + 1);
    EXPECT_EQ(labels[i].firstLine, line);
    EXPECT_EQ(labels[i].printedLines, labels[i].lines);
    line += labels[i].lines;
  }
}

const std::vector<std::string> kThree = {"Ann", "Road", "Town"};
// The dash becomes a blank line inside the label, the same bytes as a filler line, so a blank line
// alone cannot mark the end of a label.
const std::vector<std::string> kWithDash = {"Ann", "Road", "-", "Town"};
// Five lines leave a single filler at pitch 6 and none at pitch 5, the cases with the least blank
// space between labels.
const std::vector<std::string> kFive = {"a", "b", "c", "d", "e"};

// The expected heights of a case add up to the lines of its stream. A given pitch cuts by count
// alone: five lines and then three make eight, which pitch 4 divides into two labels of four,
// wherever the texts began. The names become part of the test names, so they must be unique and
// hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Streams, InferTest,
    ::testing::Values(
        InferCase{"Empty", "", 0, {}},
        InferCase{"OneLabel", Copy(kThree, 6), 0, {6}},
        InferCase{"SamePitchWithFiller", Copy(kThree, 6) + Copy(kThree, 6) + Copy(kThree, 6), 0, {6, 6, 6}},
        InferCase{"DashInsideIsNoNewLabel", Copy(kWithDash, 6) + Copy(kWithDash, 6) + Copy(kThree, 6), 0, {6, 6, 6}},
        InferCase{"OneFillerLineEach", Copy(kFive, 6) + Copy(kFive, 6) + Copy(kFive, 6), 0, {6, 6, 6}},
        // Two labels of six lines, or four of three: only the pitch given tells.
        InferCase{"OneFillerLineAndADashNeedThePitch",
                  Copy({"a", "b", "-", "d", "e"}, 6) + Copy({"a", "b", "-", "d", "e"}, 6), 6, {6, 6}},
        InferCase{"PitchChangesMidRun",
                  Copy(kThree, 8) + Copy(kThree, 8) + Copy({"x", "-", "y", "z", "-", "w"}, 10) + Copy(kThree, 8), 0,
                  {8, 8, 10, 8}},
        InferCase{"ShorterLabelsAfterwards", Copy(kThree, 8) + Copy(kThree, 8) + Copy(kThree, 8) + Copy(kThree, 5), 0,
                  {8, 8, 8, 5}},
        InferCase{"GivenPitch", Copy(kFive, 5) + Copy(kFive, 5), 5, {5, 5}},
        InferCase{"GivenPitchLastLabelShort", Copy(kFive, 5) + Copy(kThree, 3), 4, {4, 4}}),
    [](const ::testing::TestParamInfo<InferCase>& info) { return std::string(info.param.name); });

TEST(LabelStock, LabelsOfKnownCopiesKeepTheirStockAndCountTheirLines) {
  // Label 4 holds more lines than its stock of 3; label 9 has none at all.
  std::string first = Copy(kThree, 6), second = Copy(kFive, 3), third = Copy({}, 2);
  std::string bytes = first + second + third;
  // Each entry holds the label number, the byte offset at which its copy starts in the stream, and
  // its stock height in lines. The offsets are sums of the lengths of the copies before, so they
  // must follow the order of concatenation.
  std::vector<LabelOutline> labels = preview::LabelsOfCopies(
      bytes, {{2, 0, 6}, {4, first.size(), 3}, {9, first.size() + second.size(), 2}});
  // Stops the test here on a wrong count, because the loop below indexes three labels.
  ASSERT_EQ(labels.size(), 3u);
  struct Expected {
    int number, firstLine, lines, printedLines;
  };
  // The first lines follow what was printed, not the stock: label 4 starts at 6 and prints 5 lines
  // on a stock of 3, so label 9 starts at 6 + 5 = 11.
  const Expected expected[] = {{2, 0, 6, 6}, {4, 6, 3, 5}, {9, 11, 2, 2}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(labels[i].number, expected[i].number) << i;
    EXPECT_EQ(labels[i].firstLine, expected[i].firstLine) << i;
    EXPECT_EQ(labels[i].lines, expected[i].lines) << i;
    EXPECT_EQ(labels[i].printedLines, expected[i].printedLines) << i;
  }
  EXPECT_EQ(preview::DrawnLines(Interpret(bytes), labels), 13);
  EXPECT_TRUE(preview::LabelsOfCopies(bytes, {}).empty());
}

TEST(LabelStock, LocateNamesTheLabelAndItsLine) {
  std::vector<LabelOutline> labels = {{1, 0, 6, 6}, {2, 6, 6, 9}, {3, 15, 6, 6}};
  struct Case {
    int streamLine, label, line;
  };
  for (const Case& c : {Case{0, 1, 1}, Case{5, 1, 6}, Case{6, 2, 1}, Case{14, 2, 9}, Case{15, 3, 1}, Case{40, 3, 26}}) {
    preview::LabelLine where = preview::Locate(labels, c.streamLine);
    EXPECT_EQ(where.label, c.label) << c.streamLine;
    EXPECT_EQ(where.line, c.line) << c.streamLine;
  }
}

TEST(LabelStock, OverflowsOnePerLineWithTheFurthestEnd) {
  // 3.5 in = 252 pt: after the margin of 2 columns, 33 pica characters fit exactly, 34 do
  // not; nor do 43 elite and 2 pica.
  std::string stream = Copy({std::string(33, 'a'), std::string(34, 'b')}, 3) +
                       Copy({"short", "\x1B" "M" + std::string(43, 'c') + "\x1BP" "dd"}, 3);
  preview::PageModel model = Interpret(stream);
  std::vector<LabelOutline> labels = InferLabels(model);
  ASSERT_EQ(labels.size(), 2u);
  // The limit is in points from the same origin as the run ends, margin included: 14.4 + 33 * 7.2
  // = 252 fits, while 34 characters end at 259.2.
  std::vector<preview::Overflow> found = preview::FindOverflows(model, labels, 252);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].where.label, 1);
  EXPECT_EQ(found[0].where.line, 2);
  EXPECT_DOUBLE_EQ(found[0].end, 14.4 + 34 * 7.2);
  EXPECT_EQ(found[1].where.label, 2);
  EXPECT_EQ(found[1].where.line, 2);
  // The line has an elite run ending at 272.4 and a pica run ending at 286.8, both past the edge.
  // It is reported once, with the larger end.
  EXPECT_DOUBLE_EQ(found[1].end, 14.4 + 43 * 6.0 + 2 * 7.2) << "the furthest run of the line";
  // With the edge moved to exactly the furthest end nothing is reported: touching the edge is no
  // overflow.
  EXPECT_TRUE(preview::FindOverflows(model, labels, 14.4 + 43 * 6.0 + 2 * 7.2).empty());
}

TEST(LabelStock, DrawnLinesCoverTheStockAndThePrint) {
  preview::PageModel model = Interpret(Copy(kThree, 4));
  EXPECT_EQ(preview::DrawnLines(model, {{1, 0, 4, 4}}), 4);
  EXPECT_EQ(preview::DrawnLines(model, {{1, 0, 3, 4}, {2, 4, 6, 6}}), 9);
  // The stock of 2 is shorter than the four lines printed, so the print decides the height.
  EXPECT_EQ(preview::DrawnLines(model, {{1, 0, 2, 4}}), 4);
}

}  // namespace
