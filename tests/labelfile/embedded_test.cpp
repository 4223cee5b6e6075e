/*
 * Expands lines holding "!@" commands into a position of the global label block and compares the
 * text stored there. The clock is fixed, so dates and times come out as constant strings. Most
 * cases go through one helper that empties the position first, since expansion appends to what is
 * there.
 */
#include "labelfile/embedded.h"

#include <gtest/gtest.h>

#include <string>

#include "labelfile/label_fixture.h"
#include "labelfile/reader.h"

namespace {

using labeltest::LabelTest;

class EmbeddedTest : public LabelTest {
 protected:
  void SetUp() override {
    LabelTest::SetUp();
    SetClock({.year = 1990, .month = 1, .day = 5, .dayOfWeek = 5, .hour = 9, .minute = 5});
  }
  // Positions count from 1 and the array from 0, hence the subtraction; position must be at least
  // 1.
  std::string Expand(const std::string& line, int position = 3) {
    labelfile::labelBlock.lines[position - 1].clear();
    labelfile::ExpandEmbeddedCommands(position, pc::String(line));
    return labelfile::labelBlock.lines[position - 1].str();
  }
};

const std::string kError = "*** !@ ERROR: ";

struct Case {
  std::string line;
  std::string stored;
};

// A command word needs no word end after it, so "!@SNAP" is SN followed by "AP". An unknown word
// replaces everything stored so far with the error text, then expansion goes on: "A " is lost, but
// the later "!@TIME" still works.
TEST_F(EmbeddedTest, CommandWordsAndWhatFollowsThem) {
  const Case cases[] = {
      {"Date: !@DATE", "Date: 01-05-90"},
      {"!@date", "01-05-90"},
      {"!@Date!@dAtE", "01-05-9001-05-90"},
      {"!@DATEX", "01-05-90X"},
      {"at !@TIME.", "at  9:05 AM."},
      {"!@SN", "<S/N>"},
      {"!@SNAP", "<S/N>AP"},
      {"!@SERIES", "<nn OF nn>"},
      {"!@series!", "<nn OF nn>!"},
      {"no marker ! @ here !@SN", "no marker ! @ here <S/N>"},
      {"Hi !@XYZ there", kError + "XYZ there"},
      {"!@SE", kError + "SE"},
      {"!@S", kError + "S"},
      {"x !@ DATE", kError + " DATE"},
      {"A !@FOO B !@TIME", kError + "FOO B  9:05 AM"},
      {"text !@", kError},
      {"!@!@DATE", kError + "01-05-90"},
      {"!!@SN@", "!<S/N>@"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Expand(c.line), c.stored);
  }
}

TEST_F(EmbeddedTest, TheStoredLineIsCutAt160AtEveryStep) {
  // 154 characters leave room for six of the date's eight.
  std::string text(154, 'a');
  EXPECT_EQ(Expand(text + "!@DATE"), text + "01-05-");
  // Only the first 160 characters of the line count: the word after a "!@" at its very end
  // is not seen, so that "!@" is an error.
  EXPECT_EQ(Expand(std::string(158, 'b') + "!@DATE"), kError);
  // Growth past 160 in the middle is cut too, and later text has no room left.
  std::string many;
  // Twenty commands of 8 characters fill exactly the 160 that are read. Each grows to 10, so
  // sixteen fill the stored line and it ends on a whole one.
  for (int i = 0; i < 20; ++i) many += "!@SERIES";
  EXPECT_EQ(Expand(many).size(), 160u);
  EXPECT_EQ(Expand(many).substr(150), std::string("<nn OF nn>"));
}

TEST_F(EmbeddedTest, ItAppendsToWhatThePositionHolds) {
  // Calls the function directly because Expand would clear the text that has to survive.
  labelfile::labelBlock.lines[0] = "keep ";
  labelfile::ExpandEmbeddedCommands(1, "!@SN");
  EXPECT_EQ(labelfile::labelBlock.lines[0].str(), "keep <S/N>");
  EXPECT_EQ(Expand("!@SN", 15), "<S/N>");
}

TEST_F(EmbeddedTest, EachExpansionReadsTheClock) {
  EXPECT_EQ(Expand("!@TIME !@TIME"), " 9:05 AM  9:05 AM");
  SetClock({.year = 1990, .month = 1, .day = 5, .hour = 13, .minute = 5});
  EXPECT_EQ(Expand("!@TIME"), " 1:05 PM");
}

}  // namespace
