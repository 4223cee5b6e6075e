// The mailing list source under the reader: records that stand across buffer loads (and,
// converted from UTF-16, across the converted text's loads) read whole, line ends of every
// kind, the line numbers of faults far into the file, passing equal to reading, and a
// reload from the top.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "labelfile/csvsource.h"
#include "labelfile/labelindex.h"
#include "labelfile/label_fixture.h"
#include "pc/cp437.h"
#include "support/utf16.h"

namespace {

using labeltest::LabelTest;
using stikrtest::Utf16Le;
using Labels = std::vector<std::vector<std::string>>;

class MailingListTest : public LabelTest {
 protected:
  // Every label of the file, read with ReadNextLabel, in the code page.
  static Labels ReadAll(const std::string& name) {
    labelfile::OpenLabelFile(pc::String(name));
    Labels labels;
    while (!labelfile::AtEndOfLabelFile()) {
      std::uint16_t before = labelfile::labelNumber;
      labelfile::ReadNextLabel();
      if (labelfile::labelNumber == before) continue;
      const labelfile::LabelBlock& b = labelfile::labelBlock;
      std::vector<std::string> lines;
      for (std::size_t i = 0; i < b.lineCount; ++i) lines.push_back(b.lines[i].str());
      labels.push_back(lines);
    }
    return labels;
  }
  static std::uint32_t PassAll(const std::string& name) {
    labelfile::OpenLabelFile(pc::String(name));
    std::uint32_t count = 0;
    while (!labelfile::AtEndOfLabelFile()) count += labelfile::PassNextLabel() ? 1 : 0;
    return count;
  }
};

// Records of many lengths with quotes, separators and line breaks inside fields, and the
// labels they are (in UTF-8; "ü" to be seen in the code page too).
struct Generated {
  std::string file;
  Labels labels;
};
Generated ManyRecords(const std::string& lineEnd) {
  Generated g;
  for (int i = 0; i < 600; ++i) {
    std::string name = "N\u00fc" + std::string(static_cast<std::size_t>(i % 37), 'a') + std::to_string(i);
    std::string street = "St " + std::to_string(i) + ", \"x\"";
    g.file += name + ",\"" + "St " + std::to_string(i) + ", \"\"x\"\"\"," + (i % 5 == 0 ? "" : "\"Flat" + lineEnd + "B\"") +
              lineEnd;
    std::vector<std::string> label{pc::Utf8ToCodePage(name), street};
    if (i % 5 != 0) {
      label.push_back("Flat");
      label.push_back("B");
    }
    g.labels.push_back(label);
  }
  return g;
}

TEST_F(MailingListTest, RecordsAcrossBufferLoadsInEveryLineEnd) {
  for (const std::string& lineEnd : {std::string("\r\n"), std::string("\n"), std::string("\r")}) {
    Generated g = ManyRecords(lineEnd);
    ASSERT_GT(g.file.size(), 4 * 4096u);
    std::string utf8 = PutFile("M.CSV", g.file);
    EXPECT_EQ(ReadAll(utf8), g.labels) << int(lineEnd.back());
    EXPECT_EQ(PassAll(utf8), g.labels.size());
    std::string utf16 = PutFile("U.CSV", Utf16Le(g.file));
    EXPECT_EQ(ReadAll(utf16), g.labels) << int(lineEnd.back());
    EXPECT_EQ(PassAll(utf16), g.labels.size());
  }
}

TEST_F(MailingListTest, AFaultNamesItsLineFarIntoTheFile) {
  struct Case {
    std::string lineEnd;
    std::string fault;
    std::string message;
    int line;
  };
  for (const Case& c : {Case{"\r\n", "\"open", "a quoted field is not closed", 1201},
                        Case{"\n", "a,\"b\"c", "a stray quote", 1201}, Case{"\r", "\"open", "a quoted field", 1201}}) {
    ResetProgram();
    std::string file;
    // 400 records of three lines each (a line break in a quoted field) before the fault.
    for (int i = 0; i < 400; ++i) file += "Ann,\"1" + c.lineEnd + "2" + c.lineEnd + "3\"" + c.lineEnd;
    file += c.fault + c.lineEnd + "Bob" + c.lineEnd;
    std::string name = PutFile("F.CSV", file);
    EXPECT_EQ(ExitCodeOf([&] { PassAll(name); }), 9);
    std::string screen = Row(8);
    EXPECT_NE(screen.find("line " + std::to_string(c.line) + ": " + c.message), std::string::npos) << screen;
    EXPECT_FALSE(labelfile::labelFile.open);
  }
}

TEST_F(MailingListTest, TheLastRecordEndsTheFileAndAReloadStartsAtTheTop) {
  labelfile::csvSettings.header = labelfile::CsvSettings::Header::First;
  labelfile::labelFileName = PutFile("M.CSV", "Name\r\nAnn\r\nBob\r\n\r\n\r\n");
  labelfile::OpenLabelFile(labelfile::labelFileName);
  labelfile::ReadNextLabel();
  EXPECT_EQ(labelfile::labelBlock.lines[0].str(), "Ann");
  labelfile::ReadNextLabel();
  EXPECT_EQ(labelfile::labelBlock.lines[0].str(), "Bob");
  // No step that finds nothing stands between the last label and the end.
  EXPECT_TRUE(labelfile::AtEndOfLabelFile());
  labelfile::ReloadLabelFile();
  EXPECT_EQ(labelfile::labelNumber, 1);
  EXPECT_EQ(labelfile::labelBlock.lines[0].str(), "Ann");
  EXPECT_EQ(Shown(), (std::vector<std::uint16_t>{1, 2, 1}));
}

TEST_F(MailingListTest, ALayoutKeepsItsCommandsCommentAndStampsAndTheLabelInHand) {
  SetClock({2026, 12, 21, 0, 12, 41, 0, 0});
  std::string layout = PutFile("L.LBL", ".Members\r\n@M 7\r\n@AHB\r\n{1} !@DATE\r\n-\r\nTel: {2}\r\n\r\nNot a layout line\r\n");
  labelfile::csvSettings.layout = layout;
  labelfile::csvSettings.header = labelfile::CsvSettings::Header::None;
  std::string name = PutFile("M.CSV", "Ann,123\r\n-,\r\n");
  EXPECT_EQ(ReadAll(name), (Labels{{"Ann 12-21-26", "-", "Tel: 123"}, {"- 12-21-26", "-"}}));
  const labelfile::LabelBlock& b = labelfile::labelBlock;
  EXPECT_EQ(b.comment.str(), ".Members");
  EXPECT_EQ(labelfile::labelSettings.leftMargin, 7);
  EXPECT_EQ(labelfile::labelSettings.lineAttributeLetters[0], 'H');
  // The layout's "-" is its empty line; the field's "-" is text.
  EXPECT_FALSE(labelfile::IsEmptyLineMark(b, 0));
  EXPECT_TRUE(labelfile::IsEmptyLineMark(b, 1));
  EXPECT_EQ(labelfile::labelFileName.str(), "");
}

TEST_F(MailingListTest, GoingBackReadsTheRecordAgain) {
  labelfile::csvSettings.header = labelfile::CsvSettings::Header::First;
  labelfile::labelFileName = PutFile("M.CSV", "Name\r\nAnn\r\nBob\r\nCarl\r\n");
  labelfile::OpenLabelFile(labelfile::labelFileName);
  for (int i = 0; i < 3; ++i) labelfile::ReadNextLabel();
  labelfile::ReaderState atCarl = labelfile::SaveReader();
  ASSERT_TRUE(labelfile::SeekAfterLabel(1));
  labelfile::ReadNextLabel();
  EXPECT_EQ(labelfile::labelNumber, 2);
  EXPECT_EQ(labelfile::labelBlock.lines[0].str(), "Bob");
  labelfile::RestoreReader(atCarl);
  EXPECT_EQ(labelfile::labelBlock.lines[0].str(), "Carl");
  EXPECT_TRUE(labelfile::AtEndOfLabelFile());
  EXPECT_EQ(labelfile::CountAllLabels(), 3u);
}

// A look for a text, in the code page as the label shows it.
class Looking final : public labelfile::LineLook {
 public:
  explicit Looking(std::string text) : text_(std::move(text)) {}
  bool Holds(const std::uint8_t* text, std::size_t size) const override {
    return std::string_view(reinterpret_cast<const char*>(text), size).find(text_) != std::string_view::npos;
  }

 private:
  std::string text_;
};

TEST_F(MailingListTest, ALookThroughRecordsFindsFieldTextAndShowsOnlyTheLabelFound) {
  std::string name = PutFile("M.CSV", "Ann,1 Road\r\nBob,-\r\nCarl,x\r\n");
  labelfile::OpenLabelFile(pc::String(name));
  EXPECT_EQ(labelfile::LookThroughNextLabel(Looking("-")), labelfile::LookOutcome::Passed);
  EXPECT_EQ(labelfile::LookThroughNextLabel(Looking("-")), labelfile::LookOutcome::Found);
  EXPECT_EQ(labelfile::labelBlock.lines[0].str(), "Bob");
  EXPECT_EQ(labelfile::LookThroughNextLabel(Looking("Zed")), labelfile::LookOutcome::Passed);
  EXPECT_EQ(labelfile::LookThroughNextLabel(Looking("Zed")), labelfile::LookOutcome::NoLabel);
  EXPECT_EQ(Shown(), (std::vector<std::uint16_t>{2}));
}

// Found by fuzzing: a placeholder of a column past the record's last field.
TEST_F(MailingListTest, ARecordShorterThanTheHeaderHasItsLastColumnsEmpty) {
  labelfile::csvSettings.layout = PutFile("L.LBL", "{1}\r\n{2} {3}\r\n{3}\r\n");
  std::string name = PutFile("M.CSV", "A,B,C\r\nAnn\r\nBob,x\r\n");
  EXPECT_EQ(ReadAll(name), (Labels{{"Ann"}, {"Bob", "x "}}));
}

}  // namespace
