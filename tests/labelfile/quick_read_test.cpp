// The reader's quick reads against the long way. Most lines end within the buffer and are
// read in the body of the reader's loop; a drive that hands out a few bytes per read leaves
// hardly a line whole in the buffer, so the same file takes the long way there. Every kind of
// file, read, passed and looked through label by label, must leave the reader in the same
// state after every step either way: the label in hand, its number, the settings, the lines
// and the character set read so far, the place in the file and the places kept for going back.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "labelfile/flaky_drive.h"
#include "labelfile/label_fixture.h"
#include "labelfile/label_places.h"
#include "labelfile/lines.h"
#include "pc/cp437.h"

namespace {

using labelfile::labelBlock;
using labelfile::labelSettings;

// A look that holds in a printed line with an "o" in it.
class LookForO final : public labelfile::LineLook {
 public:
  bool Holds(const std::uint8_t* text, std::size_t size) const override {
    return std::string(text, text + size).find('o') != std::string::npos;
  }
};

class QuickReadTest : public labeltest::LabelTest {
 protected:
  void SetUp() override {
    LabelTest::SetUp();
    flaky_ = std::make_unique<labeltest::FlakyHost>(Host());
    pc::SetHost(flaky_.get());
  }
  void TearDown() override {
    labelfile::CloseLabelFile();
    pc::SetTextCharset(pc::TextCharset::Auto);
    pc::SetHost(&Host());
    LabelTest::TearDown();
  }

  // The file read to its end in reads of at most `chunk` bytes, step by step: `steps` says
  // how each step goes on (R reads the next label, P passes it, L looks through it), taken
  // in turn; the state after every step.
  std::vector<std::string> Steps(const std::string& bytes, pc::TextCharset charset, std::size_t chunk,
                                 const std::string& steps) {
    ResetProgram();
    pc::SetTextCharset(charset);
    flaky_->Flaky().chunk = chunk;
    std::string name = PutFile("TEST.LBL", bytes);
    labelfile::labelFileName = name;
    labelfile::OpenLabelFile(pc::String(name));
    std::vector<std::string> states{State()};
    LookForO look;
    for (std::size_t i = 0; i < 2000 && !labelfile::AtEndOfLabelFile(); ++i) {
      switch (steps[i % steps.size()]) {
        case 'R': labelfile::ReadNextLabel(); break;
        case 'P': labelfile::PassNextLabel(); break;
        default: labelfile::LookThroughNextLabel(look); break;
      }
      states.push_back(State());
    }
    labelfile::CloseLabelFile();
    return states;
  }

  static std::string State() {
    std::string s = "#" + std::to_string(labelfile::labelNumber) + " read " + std::to_string(labelfile::LabelsRead());
    s += " count " + std::to_string(labelBlock.lineCount) + " text " + std::to_string(labelBlock.textLines);
    s += " comment [" + labelBlock.comment.str() + "] lines";
    for (const auto& line : labelBlock.lines) s += " [" + line.str() + "]";
    s += " margin " + std::to_string(labelSettings.leftMargin) + " height " + std::to_string(labelSettings.labelHeight) +
         " skip " + std::to_string(labelSettings.skipLines) + " locked " + std::to_string(labelSettings.marginLocked);
    for (std::size_t i = 0; i < labelSettings.lineAttributeLetters.size(); ++i) {
      s += " " + std::string(1, static_cast<char>(labelSettings.lineAttributeLetters[i])) + "[" +
           labelSettings.lineAttributeCodes[i].str() + "]";
    }
    labelfile::LinesMark lines = labelfile::MarkLines();
    s += " file lines " + std::to_string(labelfile::LinesRead()) + " charset " +
         std::to_string(static_cast<int>(lines.charset)) + " at start " + std::to_string(lines.atStart);
    s += " offset " + std::to_string(pc::TextFileOffset(labelfile::labelFile)) + " at end " +
         std::to_string(labelfile::AtEndOfLabelFile());
    for (std::size_t i = 0; i < labelfile::LabelPlaceCount(); ++i) {
      const labelfile::LabelPlace& place = labelfile::LabelPlaceAt(i);
      s += " place " + std::to_string(place.offset) + "/" + std::to_string(place.lines.lines) + "/" +
           std::to_string(static_cast<int>(place.lines.charset)) + "/" + std::to_string(place.settings);
    }
    return s;
  }

 private:
  std::unique_ptr<labeltest::FlakyHost> flaky_;
};

// Many labels of every kind of line, so that places are kept and the buffer ends fall
// everywhere: lines of 0 to 70 characters, comments, commands, "!" with and without an
// embedded command, UTF-8, "-" lines, labels longer than the height.
std::string ManyLabels(const std::string& end) {
  std::string file;
  for (int i = 0; i < 300; ++i) {
    if (i % 17 == 0) file += "@L " + std::to_string(1 + i % 6) + end;
    if (i % 23 == 0) file += "@M " + std::to_string(i % 40) + end + "@AHBDN" + end;
    if (i % 5 == 0) file += ".comment " + std::to_string(i) + end;
    file += "Name " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 71), 'x') + end;
    if (i % 7 == 0) file += "Serial !@SN, wow!" + end;
    if (i % 11 == 0) file += "Stra\xC3\x9F" "e " + std::to_string(i) + end;
    if (i % 13 == 0) file += "-" + end + "- " + end;
    file += "Town " + std::to_string(i) + end + "Post code" + end + "Country" + end + "More" + end;
    file += end;
    if (i % 19 == 0) file += end + end;
  }
  return file;
}

struct Case {
  const char* what;
  std::string bytes;
};

const std::vector<Case>& Cases() {
  using namespace std::string_literals;
  static const std::vector<Case> cases = {
      {"CR LF, commands, comments",
       "@M7\r\n.first\r\nAnn\r\n1 Road\r\n\r\n\r\n@AHB\r\n@L2\r\nBob\r\n2 Lane\r\nskipped\r\n\r\nCy\r\n"},
      {"embedded commands and stamps",
       "Ann !@DATE\r\n!@TIME now\r\nNo !@SN of !@SERIES\r\nbad !@XYZ\r\nnot ! a command!\r\n\r\n!@sn\r\n"},
      {"dashes, and comments and commands that are not", "-\r\n- \r\n .not a comment\r\n @not a command\r\n\r\n-\r\n"},
      {"CR only, LF only and mixed", "One\rTwo\r\rThree\nFour\n\nFive\r\n\n\rSix\n\r\r\nSeven"},
      {"long lines",
       std::string(200, 'a') + "\r\n" + std::string(160, 'b') + "\r\n" + std::string(161, 'c') + "\r\n\r\n" +
           std::string(5000, 'd') + "\r\n@S" + std::string(100, ' ') + "9\r\n" + std::string(63, 'e') + "\r\n" +
           std::string(64, 'f') + "\r\n" + std::string(65, 'g') + "!@SN\r\n"},
      {"1Ah in a line", "One\r\n\r\nTwo\x1A" "Three\r\n"},
      {"1Ah on a line of its own", "A\r\n\x1A\r\nB\r\n"},
      {"NUL and control bytes", "A\0B\r\n\x01\x02\r\n\ttab\r\n@M\0" "3\r\n\r\n.\0\r\n\0\r\n"s},
      {"UTF-8", "M\xC3\xBCller\r\nStra\xC3\x9F" "e !@SN\r\n\r\nCaf\xC3\xA9\r\n.n\xC3\xBC\r\ne\xCC\x81 accent\r\n\r\n"
                "\xE2\x82\xAC!\r\n"},
      {"a byte-order mark", "\xEF\xBB\xBF" "Ann \xC3\xA9\r\n\r\nBob \xFF\r\n\r\nM\xC3\xBCller\r\n"},
      {"code page bytes, then UTF-8", "\xC9\xCD\xBB box\r\n\xB3 x \xB3\r\n\r\nM\xC3\xBCller\r\n\r\n!@SN \xDB\r\n"},
      {"not UTF-8 in a comment, past the height, between labels",
       "@L1\r\nAnn\r\nnot kept \xFF\r\n\r\n.\xFF\r\n@M 2\r\n\r\nM\xC3\xBCller\r\n"},
      {"many labels in CR LF", ManyLabels("\r\n")},
      {"many labels in LF", ManyLabels("\n")},
      {"many labels in CR", ManyLabels("\r")},
  };
  return cases;
}

TEST_F(QuickReadTest, EveryKindOfFileReadsAsInReadsOfAFewBytes) {
  for (const Case& c : Cases()) {
    for (pc::TextCharset charset : {pc::TextCharset::Auto, pc::TextCharset::Cp437, pc::TextCharset::Utf8}) {
      for (const std::string& steps : {std::string("R"), std::string("PRLR")}) {
        SCOPED_TRACE(std::string(c.what) + ", charset " + std::to_string(static_cast<int>(charset)) + ", steps " +
                     steps);
        std::vector<std::string> whole = Steps(c.bytes, charset, SIZE_MAX, steps);
        ASSERT_GT(whole.size(), 1u);
        for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{61}}) {
          std::vector<std::string> pieces = Steps(c.bytes, charset, chunk, steps);
          ASSERT_EQ(pieces.size(), whole.size()) << "reads of " << chunk;
          for (std::size_t i = 0; i < whole.size(); ++i) {
            ASSERT_EQ(pieces[i], whole[i]) << "reads of " << chunk << ", after step " << i;
          }
        }
      }
    }
  }
}

}  // namespace
