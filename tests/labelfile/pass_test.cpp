// Passing labels without keeping them (the batch run's first reading and the seek to a label)
// leaves the reader exactly where reading them would: the same settings, label number and,
// once the next label is read, the same label in hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "labelfile/label_fixture.h"
#include "labelfile/labelindex.h"
#include "pc/cp437.h"

namespace {

using labeltest::LabelTest;

class PassTest : public LabelTest {
 protected:
  struct State {
    std::uint16_t number;
    labelfile::LabelSettings settings;
    std::vector<std::string> lines;
    std::uint8_t lineCount;
    std::string comment;
    bool atEnd;
  };
  static State Now() {
    const labelfile::LabelBlock& b = labelfile::labelBlock;
    State s{labelfile::labelNumber, labelfile::labelSettings, {}, b.lineCount, b.comment.str(),
            labelfile::AtEndOfLabelFile()};
    for (const auto& line : b.lines) s.lines.push_back(line.str());
    return s;
  }
  static void ExpectSame(const State& a, const State& b) {
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.settings.leftMargin, b.settings.leftMargin);
    EXPECT_EQ(a.settings.labelHeight, b.settings.labelHeight);
    EXPECT_EQ(a.settings.skipLines, b.settings.skipLines);
    EXPECT_EQ(a.settings.lineAttributeLetters, b.settings.lineAttributeLetters);
    for (std::size_t i = 0; i < a.settings.lineAttributeCodes.size(); ++i)
      EXPECT_EQ(a.settings.lineAttributeCodes[i], b.settings.lineAttributeCodes[i]) << i;
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_EQ(a.lineCount, b.lineCount);
    EXPECT_EQ(a.comment, b.comment);
    EXPECT_EQ(a.atEnd, b.atEnd);
  }
};

// Commands between and inside labels, lines past the height with commands among them (not
// carried out), comments, "!@" lines, a 200-character command line, lone LF line ends.
const std::string kFile =
    "Ann\r\n1 Road\r\n\r\n"
    "@M 12\r\n@AHB\r\n.second\r\nBob !@DATE\r\n-\r\n2 High St\r\n\r\n"
    "@S0\r\n@L3\r\nCarl\r\nFlat 3\r\n9 Low Rd\r\n@M 200\r\nNever\r\n\r\n"
    "Dora\r\n@L2\r\nEast\r\n@L 99\r\n\r\n"
    "@A" + std::string(200, 'U') + "\r\n@L 15\r\nEve\r\n.c1\r\n.c2\r\n\r\n"
    "Fay\nGus\n\n@S 7\n\nHal\r\n\r\n@M 3\r\n.trailing\r\n";

// UTF-8 labels, and a character whose bytes stand on both sides of a 4096-byte buffer load.
std::string Utf8Labels() {
  std::string file =
      "M\xC3\xBCller\r\n1 Road\r\n\r\n@L2\r\nAnn\r\nBob\r\nskipped \xC3\xA9\r\n\r\nCarl\r\n.n\xC3\xBC\r\n\r\n";
  std::string line = "Dora \xC3\xBC ";
  line += std::string(4095 - file.size() - line.size(), 'x');
  return file + line + "\xE2\x82\xAC end\r\n\r\nEve \xE2\x82\xAC\r\n\r\n";
}

// A byte that is not UTF-8 makes the rest of the file byte for byte, wherever it stands:
// in a printed line, a comment, a line past the height, a command block.
const std::string kMuller = "M\xC3\xBCller\r\n\r\n";

struct PassCase {
  const char* name;
  std::string bytes;
  pc::TextCharset charset;
  int labels;
  std::string lastLine;  // the last line of the last label, as read
};

const std::string kMullerBytes = "M\xC3\xBCller";
const std::string kMullerRead = "M\x81ller";

// Short labels after a long first line, so that the buffer ends at every place in them: in a
// line, on its CR, between CR and LF.
std::vector<PassCase> AtEveryBufferEnd() {
  std::vector<PassCase> cases;
  for (std::size_t first = 4096 - 40; first < 4096; ++first) {
    std::string bytes = std::string(first, 'x') + "\r\nA\r\nBB\r\nCCC\r\n\r\n@M 7\r\nD\r\n.c\r\nE\r\n\r\nF\r\n";
    cases.push_back({"the buffer ends at every place", bytes, pc::TextCharset::Auto, 3, "F"});
  }
  return cases;
}

const PassCase kPassCases[] = {
    {"commands and line ends", kFile, pc::TextCharset::Auto, 7, "Hal"},
    {"UTF-8", Utf8Labels(), pc::TextCharset::Auto, 5, "Eve EUR"},
    {"not UTF-8 in a printed line", Utf8Labels() + "Fay \x81\r\n\r\n" + kMuller, pc::TextCharset::Auto, 7,
     kMullerBytes},
    {"not UTF-8 in a comment", kMuller + "Gus\r\n.\xFF\r\n\r\n" + kMuller, pc::TextCharset::Auto, 3, kMullerBytes},
    {"not UTF-8 past the height", "@L1\r\n" + kMuller + "Hal\r\nnot kept \xFF\r\n\r\n" + kMuller,
     pc::TextCharset::Auto, 3, kMullerBytes},
    {"not UTF-8 between labels", kMuller + ".\xFF\r\n@M 2\r\n\r\n" + kMuller + kMuller, pc::TextCharset::Auto, 3,
     kMullerBytes},
    {"byte-order mark", "\xEF\xBB\xBF" "Ann \xFF\r\n\r\n" + kMuller + kMuller, pc::TextCharset::Auto, 3,
     kMullerRead},
    {"read byte for byte", Utf8Labels(), pc::TextCharset::Cp437, 5, "Eve \xE2\x82\xAC"},
    {"read as UTF-8", Utf8Labels() + "Fay \x81\r\n\r\n" + kMuller, pc::TextCharset::Utf8, 7, kMullerRead},
    {"UTF-8 in a later line", "Ann\r\n\r\nBob\r\n" + kMuller, pc::TextCharset::Auto, 2, kMullerRead},
    {"read as UTF-8, a later line", "Ann\r\n\r\nBob\r\n" + kMuller, pc::TextCharset::Utf8, 2, kMullerRead},
    {"read byte for byte, a later line", "Ann\r\n\r\nBob\r\n" + kMuller, pc::TextCharset::Cp437, 2, kMullerBytes},
};

TEST_F(PassTest, PassingThenReadingIsReadingEveryLabel) {
  std::vector<PassCase> cases(std::begin(kPassCases), std::end(kPassCases));
  for (PassCase& c : AtEveryBufferEnd()) cases.push_back(std::move(c));
  for (const PassCase& c : cases) {
    pc::String name(PutFile("P.LBL", c.bytes));
    pc::SetTextCharset(c.charset);
    for (int passed = 0; passed < c.labels; ++passed) {
      SCOPED_TRACE(std::string(c.name) + ", labels passed: " + std::to_string(passed));
      labelfile::OpenLabelFile(name);
      for (int i = 0; i <= passed; ++i) labelfile::ReadNextLabel();
      State read = Now();
      labelfile::OpenLabelFile(name);
      labelfile::labelBlock = labelfile::LabelBlock{};
      for (int i = 0; i < passed; ++i) EXPECT_TRUE(labelfile::PassNextLabel());
      labelfile::ReadNextLabel();
      State passedThenRead = Now();
      ExpectSame(read, passedThenRead);
      EXPECT_EQ(passedThenRead.number, passed + 1);
    }
    SCOPED_TRACE(c.name);
    labelfile::OpenLabelFile(name);
    int passed = 0;
    while (labelfile::PassNextLabel()) ++passed;
    EXPECT_EQ(passed, c.labels);
    EXPECT_TRUE(labelfile::AtEndOfLabelFile());
    labelfile::OpenLabelFile(name);
    while (!labelfile::AtEndOfLabelFile()) labelfile::ReadNextLabel();
    ASSERT_GT(labelfile::labelBlock.lineCount, 0);
    EXPECT_EQ(labelfile::labelBlock.lines[labelfile::labelBlock.lineCount - 1].str(), c.lastLine);
  }
}

// A file of many labels, well past the index's stride, whose settings, comments and character
// set change along the way.
std::string ManyLabels(int count) {
  std::string file;
  for (int i = 1; i <= count; ++i) {
    if (i % 37 == 0) file += "@M " + std::to_string(i % 50) + "\r\n";
    if (i % 53 == 0) file += "@A" + std::string(1, "HWDNB"[i % 5]) + "B\r\n@L " + std::to_string(2 + i % 4) + "\r\n";
    if (i % 11 == 0) file += ".comment " + std::to_string(i) + "\r\n";
    file += "Name " + std::to_string(i) + (i > 150 ? " M\xC3\xBCller" : "") + "\r\nLine two\r\nthree\r\nfour\r\n";
    if (i == 190) file += "not UTF-8 \xFF\r\n";
    file += "\r\n";
  }
  return file + "@M 9\r\n";
}

// Every label read again from the index, in an order that jumps back and forth across its
// places, is what stepping there from the top gave: label, settings, comment, label number.
TEST_F(PassTest, GoingBackToAnyLabelReadsItAsSteppingThere) {
  std::vector<PassCase> cases(std::begin(kPassCases), std::end(kPassCases));
  cases.push_back({"many labels", ManyLabels(300), pc::TextCharset::Auto, 300, "four"});
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    pc::String name(PutFile("P.LBL", c.bytes));
    pc::SetTextCharset(c.charset);
    labelfile::OpenLabelFile(name);
    std::vector<State> stepped;
    while (!labelfile::AtEndOfLabelFile()) {
      std::uint16_t before = labelfile::labelNumber;
      labelfile::ReadNextLabel();
      if (labelfile::labelNumber != before) stepped.push_back(Now());
    }
    ASSERT_EQ(static_cast<int>(stepped.size()), c.labels);
    std::vector<std::uint64_t> order;
    for (std::uint64_t k = stepped.size(); k >= 1; --k) order.push_back(k);
    for (std::uint64_t k = 1; k <= stepped.size(); k += 29) order.push_back(k);
    for (std::uint64_t k : order) {
      SCOPED_TRACE("label " + std::to_string(k));
      ASSERT_TRUE(labelfile::SeekAfterLabel(k - 1));
      labelfile::ReadNextLabel();
      State again = Now();
      // Only the last label is followed by nothing but commands.
      again.atEnd = stepped[k - 1].atEnd;
      ExpectSame(stepped[k - 1], again);
      EXPECT_EQ(labelfile::LabelsRead(), k);
    }
    EXPECT_FALSE(labelfile::SeekAfterLabel(stepped.size() + 1));
    EXPECT_EQ(labelfile::CountAllLabels(), stepped.size());
  }
}

// A margin typed by the user holds for every label gone back to; a file changed on disk is
// read anew, not from the places kept for its old contents.
TEST_F(PassTest, GoingBackKeepsATypedMarginAndSeesAChangedFile) {
  pc::String name(PutFile("P.LBL", ManyLabels(200)));
  labelfile::labelFileName = name;  // a changed file is opened again by its name
  labelfile::OpenLabelFile(name);
  for (int i = 0; i < 150; ++i) labelfile::ReadNextLabel();
  labelfile::labelSettings.leftMargin = 42;
  labelfile::labelSettings.marginLocked = true;
  ASSERT_TRUE(labelfile::SeekAfterLabel(99));
  labelfile::ReadNextLabel();
  EXPECT_EQ(labelfile::labelSettings.leftMargin, 42);
  EXPECT_EQ(labelfile::labelBlock.lines[0].str(), "Name 100");
  labelfile::labelSettings.marginLocked = false;

  std::string changed = ManyLabels(200);
  for (std::size_t at = changed.find("Name "); at != std::string::npos; at = changed.find("Name ", at + 1)) {
    changed.replace(at, 5, "Nick ");
  }
  PutFile("P.LBL", changed + "\r\nmore\r\n");
  ASSERT_TRUE(labelfile::SeekAfterLabel(99));
  labelfile::ReadNextLabel();
  EXPECT_EQ(labelfile::labelBlock.lines[0].str(), "Nick 100");
  EXPECT_EQ(labelfile::labelNumber, 100);
}

// A search that found nothing puts everything back: the label in hand, where reading goes on,
// the settings, also when the reader stood at the end of the file.
TEST_F(PassTest, ASavedReaderComesBackWhole) {
  pc::String name(PutFile("P.LBL", kFile));
  for (int steps : {1, 3, 7, 8}) {
    SCOPED_TRACE(steps);
    labelfile::OpenLabelFile(name);
    for (int i = 0; i < steps; ++i) labelfile::ReadNextLabel();
    State before = Now();
    labelfile::ReaderState saved = labelfile::SaveReader();
    labelfile::SeekAfterLabel(0);
    labelfile::ReadNextLabel();
    labelfile::RestoreReader(saved);
    ExpectSame(before, Now());
    labelfile::ReadNextLabel();
    State next = Now();
    labelfile::OpenLabelFile(name);
    for (int i = 0; i <= steps; ++i) labelfile::ReadNextLabel();
    ExpectSame(Now(), next);
  }
}

// A look that holds in the label of one number only, and keeps the lines it was shown there.
class LookAtOne final : public labelfile::LineLook {
 public:
  explicit LookAtOne(int number) : number_(number) {}
  mutable std::vector<std::string> shown;
  bool Holds(const std::uint8_t* text, std::size_t size) const override {
    if (labelfile::labelNumber + 1 != number_) return false;
    shown.emplace_back(reinterpret_cast<const char*>(text), size);
    return false;
  }
  bool Found() const { return !shown.empty(); }

 private:
  int number_;
};

class FindingLook final : public labelfile::LineLook {
 public:
  explicit FindingLook(const LookAtOne& inner) : inner_(inner) {}
  bool Holds(const std::uint8_t* text, std::size_t size) const override {
    inner_.Holds(text, size);
    return inner_.Found();
  }

 private:
  const LookAtOne& inner_;
};

// A search that finds label N leaves the reader as reading up to label N does, wherever the
// label lies in the buffer (it is read again from where it began, or from the top when the
// buffer has moved on); the look is shown the label's printed lines, "-" lines aside.
TEST_F(PassTest, LookingThroughToALabelIsReadingUpToIt) {
  std::vector<PassCase> cases(std::begin(kPassCases), std::end(kPassCases));
  for (PassCase& c : AtEveryBufferEnd()) cases.push_back(std::move(c));
  for (const PassCase& c : cases) {
    pc::String name(PutFile("P.LBL", c.bytes));
    labelfile::labelFileName = name;  // for a read again from the top
    pc::SetTextCharset(c.charset);
    for (int wanted = 1; wanted <= c.labels; ++wanted) {
      SCOPED_TRACE(std::string(c.name) + ", label " + std::to_string(wanted));
      labelfile::OpenLabelFile(name);
      for (int i = 0; i < wanted; ++i) labelfile::ReadNextLabel();
      State read = Now();
      std::vector<std::string> printed;
      for (int i = 0; i < read.lineCount; ++i) {
        if (read.lines[static_cast<std::size_t>(i)] != "-") printed.push_back(read.lines[static_cast<std::size_t>(i)]);
      }
      labelfile::OpenLabelFile(name);
      labelfile::labelBlock = labelfile::LabelBlock{};
      LookAtOne one(wanted);
      FindingLook look(one);
      std::uint32_t before = 0;
      labelfile::LookOutcome outcome = labelfile::LookOutcome::Passed;
      while (!labelfile::AtEndOfLabelFile()) {
        outcome = labelfile::LookThroughNextLabel(look);
        if (outcome == labelfile::LookOutcome::NoLabel) continue;
        ++before;
        if (outcome == labelfile::LookOutcome::Found) break;
      }
      ASSERT_EQ(outcome, labelfile::LookOutcome::Found);
      ExpectSame(read, Now());
      EXPECT_EQ(one.shown.front(), printed.front());
    }
  }
}

TEST_F(PassTest, ALookIsShownEveryPrintedLineOfEachLabelAndNothingElse) {
  std::vector<PassCase> cases(std::begin(kPassCases), std::end(kPassCases));
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    pc::String name(PutFile("P.LBL", c.bytes));
    pc::SetTextCharset(c.charset);
    for (int wanted = 1; wanted <= c.labels; ++wanted) {
      labelfile::OpenLabelFile(name);
      for (int i = 0; i < wanted; ++i) labelfile::ReadNextLabel();
      std::vector<std::string> printed;
      for (int i = 0; i < labelfile::labelBlock.lineCount; ++i) {
        std::string line = labelfile::labelBlock.lines[static_cast<std::size_t>(i)].str();
        if (line != "-") printed.push_back(line);
      }
      labelfile::OpenLabelFile(name);
      LookAtOne one(wanted);
      std::uint32_t before = 0;
      while (!labelfile::AtEndOfLabelFile()) {
        if (labelfile::LookThroughNextLabel(one) != labelfile::LookOutcome::NoLabel) ++before;
      }
      EXPECT_EQ(one.shown, printed) << "label " << wanted;
      EXPECT_EQ(before, static_cast<std::uint32_t>(c.labels));
    }
  }
}

TEST_F(PassTest, PassingKeepsTheLabelInHandAndSaysWhenThereWasOne) {
  pc::String name(PutFile("P.LBL", kFile));
  labelfile::OpenLabelFile(name);
  labelfile::ReadNextLabel();
  State first = Now();
  int passed = 0;
  while (labelfile::PassNextLabel()) ++passed;
  EXPECT_EQ(passed, 6);
  EXPECT_TRUE(labelfile::AtEndOfLabelFile());
  EXPECT_EQ(labelfile::labelNumber, 7);
  State now = Now();
  EXPECT_EQ(now.lineCount, first.lineCount);
  EXPECT_EQ(now.lines, first.lines);
  EXPECT_EQ(now.comment, first.comment);
  EXPECT_EQ(Shown(), std::vector<std::uint16_t>{1});
  // The "@M 3" after the last label is undone, as reading undoes it.
  EXPECT_EQ(labelfile::labelSettings.leftMargin, 12);
}

TEST_F(PassTest, ABadCommandInAPassedLabelEndsAsReadingIt) {
  pc::String name(PutFile("B.LBL", "Ann\r\n\r\nBob\r\n@L 20\r\n\r\n"));
  labelfile::OpenLabelFile(name);
  EXPECT_EQ(ExitCodeOf([] { while (labelfile::PassNextLabel()) {} }), 3);
  EXPECT_NE(Row(7).find("ERROR in cmd \"@L 20\""), std::string::npos) << Row(7);
}

}  // namespace
