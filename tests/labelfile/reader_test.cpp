/*
 * Each test writes the bytes of a label file to disk, opens it and reads it label by label, then
 * compares the reader's global state with what the bytes should give. Opening has to come first,
 * and each read overwrites the label number, lines and settings, so results are copied out between
 * reads. The numbers that Shown() collects tell which reads displayed a label. The replaced global
 * allocation functions count only while one test switches them on.
 */
#include "labelfile/reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "labelfile/commands.h"
#include "labelfile/label_fixture.h"
#include "pc/state.h"
#include "screen/console.h"

// Counts allocations made while a test asks for it: reading a label must make none.
namespace {
std::atomic<bool> countAllocations{false};
std::atomic<long> allocations{0};
}  // namespace

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// This replaces the allocator of the whole test program, and the library's array form of new calls
// it too. A size of 0 asks malloc for 1 byte, because malloc(0) may return null, which here would
// count as out of memory.
void* operator new(std::size_t size) {
  if (countAllocations) ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Memory from the replaced new comes from malloc, so both the plain and the sized delete must give
// it back with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using labelfile::labelBlock;
using labelfile::labelNumber;
using labelfile::labelSettings;
using labeltest::LabelTest;

// The defaulted comparison covers number, lines and comment but no settings, so tests check
// margin, height and attributes separately.
struct Label {
  std::uint16_t number;
  std::vector<std::string> lines;
  std::string comment;
  bool operator==(const Label&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Label& l) {
  out << "#" << l.number << " [";
  for (const std::string& s : l.lines) out << "\"" << s << "\" ";
  return out << "] comment \"" << l.comment << "\"";
}

class ReaderTest : public LabelTest {
 protected:
  // The global name is set as well as passed on, because a test that reopens the file takes the
  // name from there.
  void Open(const std::string& bytes) {
    std::string name = PutFile("TEST.LBL", bytes);
    labelfile::labelFileName = name;
    labelfile::OpenLabelFile(pc::String(name));
  }
  // Copies the label in hand out of the globals, so the next read cannot change it. Lines past
  // lineCount are left out; tests that care about them look at labelBlock directly.
  static Label Current() {
    Label l{labelNumber, {}, labelBlock.comment.str()};
    for (int i = 0; i < labelBlock.lineCount; ++i) l.lines.push_back(labelBlock.lines[i].str());
    return l;
  }
  // Every label of the file, reading until the reader reports the end.
  std::vector<Label> All(const std::string& bytes) {
    Open(bytes);
    std::vector<Label> labels;
    // The limit of 100 reads turns a reader that never reports the end into a failed comparison
    // instead of a hang.
    for (int guard = 0; guard < 100 && !labelfile::AtEndOfLabelFile(); ++guard) {
      std::uint16_t before = labelNumber;
      labelfile::ReadNextLabel();
      // A read that finds no further label leaves the number as it was, so a changed number is the
      // sign of a new label. Without this check, commands at the end of a file would list the last
      // label twice.
      if (labelNumber != before) labels.push_back(Current());
    }
    return labels;
  }
};

// A run of empty lines ends a block just once and uses up no label number, whether it stands
// before, between or after the blocks.
TEST_F(ReaderTest, ExtraEmptyLinesAroundBlocksChangeNothing) {
  std::vector<Label> expected = {{1, {"A", "B"}, ""}, {2, {"C"}, ".c"}};
  EXPECT_EQ(All("A\r\nB\r\n\r\n.c\r\nC\r\n"), expected);
  EXPECT_EQ(All("\r\n\r\n\r\nA\r\nB\r\n\r\n\r\n\r\n.c\r\nC\r\n\r\n\r\n"), expected);
}

TEST_F(ReaderTest, ABlockOfCommandsAndCommentsIsNoLabel) {
  // The height of 3 from the first block holds for the next one, so D is dropped, and A still
  // begins label 1 because the command block took no number.
  EXPECT_EQ(All("@L3\r\n.commands\r\n\r\n.first\r\nA\r\nB\r\nC\r\nD\r\n"),
            (std::vector<Label>{{1, {"A", "B", "C"}, ".first"}}));
  EXPECT_EQ(labelSettings.labelHeight, 3);
  // The comment of the command block is not carried over.
  EXPECT_EQ(All("@L3\r\n.commands\r\n\r\nA\r\n"), (std::vector<Label>{{1, {"A"}, ""}}));
}

TEST_F(ReaderTest, AFullLabelSkipsTheRestOfItsBlockUninterpreted) {
  // The height is 5 here, so everything from @M20 up to the empty line is passed over: 6 starts no
  // label, .late is no comment and the margin stays 0.
  EXPECT_EQ(All("1\r\n2\r\n3\r\n4\r\n5\r\n@M20\r\n@X\r\n.late\r\n6\r\n\r\nX\r\n"),
            (std::vector<Label>{{1, {"1", "2", "3", "4", "5"}, ""}, {2, {"X"}, ""}}));
  EXPECT_EQ(labelSettings.leftMargin, 0);
  // The second label has one line, so "2" to "5" of the first label must be gone from the places
  // after it.
  for (std::size_t i = 1; i < 15; ++i) EXPECT_EQ(labelBlock.lines[i].str(), "") << i;
}

TEST_F(ReaderTest, AHeightCommandInsideABlockEndsItAtOnce) {
  // Three lines are in when the height becomes 2, so the block ends there: c is kept, while d and
  // e are skipped. The next block is held to two lines and loses h.
  EXPECT_EQ(All("a\r\nb\r\nc\r\n@L2\r\nd\r\ne\r\n\r\nf\r\ng\r\nh\r\n"),
            (std::vector<Label>{{1, {"a", "b", "c"}, ""}, {2, {"f", "g"}, ""}}));
  EXPECT_EQ(labelSettings.labelHeight, 2);
  // A height above the lines read lets the block go on to it.
  EXPECT_EQ(All("a\r\n@L3\r\nb\r\nc\r\nd\r\n"), (std::vector<Label>{{1, {"a", "b", "c"}, ""}}));
}

// A dot or an @ counts only in the first column, and a line of three blanks is text, not the end
// of a block. Of two comments in a block the first stays, and neither takes one of the five lines.
TEST_F(ReaderTest, LineKindsByTheirFirstCharacter) {
  EXPECT_EQ(All(".one\r\n-\r\n- \r\n .x\r\n @M5\r\n.two\r\n   \r\n"),
            (std::vector<Label>{{1, {"-", "- ", " .x", " @M5", "   "}, ".one"}}));
  EXPECT_EQ(labelSettings.leftMargin, 0);
}

// With a height of 2 the two expanded lines fill the label, so the third is dropped. The command
// name works in either case.
TEST_F(ReaderTest, EmbeddedCommandsAreExpandedAndCountAsOneLine) {
  SetClock({.year = 1999, .month = 12, .day = 31});
  EXPECT_EQ(All("@L2\r\n!@SERIES\r\nOn !@date\r\nskipped\r\n"),
            (std::vector<Label>{{1, {"<nn OF nn>", "On 12-31-99"}, ""}}));
}

TEST_F(ReaderTest, LongLinesAreCutAt160AndTheRestSkipped) {
  std::string longLine;
  for (int i = 0; i < 200; ++i) longLine += static_cast<char>('0' + i % 10);
  // Characters 161 to 200 are thrown away up to the line end; they do not become a line of their
  // own.
  EXPECT_EQ(All(longLine + "\r\nnext\r\n"), (std::vector<Label>{{1, {longLine.substr(0, 160), "next"}, ""}}));
  // A cut comment and a cut command: the part past 160 has no effect.
  std::string command = "@M1" + std::string(157, ' ') + "9";
  EXPECT_EQ(All("." + longLine + "\r\n" + command + "\r\nA\r\n"),
            (std::vector<Label>{{1, {"A"}, ("." + longLine).substr(0, 160)}}));
  // "@M1" and 157 blanks make 160 characters, so the 9 is the 161st and must not become part of
  // the margin.
  EXPECT_EQ(labelSettings.leftMargin, 1);
}

struct LineEndCase {
  const char* name;
  std::string bytes;
};

// In the mixed case the first CR after "Main St" ends that line and the CR LF behind it is the
// empty line between the blocks. The last line counts even without a line end.
TEST_F(ReaderTest, DosUnixCrOnlyAndMixedLineEndsReadAlike) {
  std::vector<Label> expected = {{1, {"Ann", "Main St"}, ".x"}, {2, {"Bob"}, ""}};
  const LineEndCase cases[] = {
      {"dos", ".x\r\nAnn\r\nMain St\r\n\r\nBob\r\n"},
      {"unix", ".x\nAnn\nMain St\n\nBob\n"},
      {"cr only", ".x\rAnn\rMain St\r\rBob\r"},
      {"mixed", ".x\r\nAnn\nMain St\r\r\nBob"},
      {"no final end", ".x\nAnn\nMain St\n\nBob"},
  };
  for (const LineEndCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(All(c.bytes), expected);
  }
}

// LF CR is not a pair: the LF ends "a" and the CR ends an empty line, so "b" starts a second
// label.
TEST_F(ReaderTest, ALineFeedBeforeACarriageReturnIsALineEndOfItsOwn) {
  EXPECT_EQ(All("a\n\rb\n\r"), (std::vector<Label>{{1, {"a"}, ""}, {2, {"b"}, ""}}));
}

TEST_F(ReaderTest, ACrLfPairSplitAcrossBufferLoadsIsOneLineEnd) {
  std::string first(4095, 'x');  // the CR is the last byte of the first 4096, the LF the next
  // If the LF in the second load counted as a line end of its own, it would be an empty line and B
  // would become label 2.
  EXPECT_EQ(All(first + "\r\nB\r\n"), (std::vector<Label>{{1, {first.substr(0, 160), "B"}, ""}}));
  std::string longer(5000, 'y');  // a line running over a buffer load is still cut and skipped
  EXPECT_EQ(All(longer + "\nB\n"), (std::vector<Label>{{1, {longer.substr(0, 160), "B"}, ""}}));
}

// The buffer's ends fall at every place in the label's lines: in a "!@" command, between its
// "!" and "@", in a UTF-8 character, in a "-" line, in a line end.
TEST_F(ReaderTest, ALabelReadsAlikeWhereverTheBufferEnds) {
  const std::string label =
      "Ann Smith, Flat 9, !@SN end\r\nBob ! not! a command!\r\n-\r\nC\xC3\xA9line\r\nDora\r\n\r\n";
  // The number is 2 because the filler in front is label 1. The two UTF-8 bytes C3 A9 become the
  // one byte 82, and a "!" without "@" stays text.
  const Label expected{2, {"Ann Smith, Flat 9, <S/N> end", "Bob ! not! a command!", "-", "C\x82line", "Dora"}, ""};
  // The label is 72 bytes long, so its start runs from 4020, where it ends before byte 4096, to
  // 4099, where it begins after it.
  for (std::size_t start = 4096 - label.size() - 4; start < 4096 + 4; ++start) {
    SCOPED_TRACE("the label starts at " + std::to_string(start));
    // The two line ends behind the filler take 4 bytes, which puts the label exactly at start.
    std::string before(start - 4, 'x');
    std::vector<Label> labels = All(before + "\r\n\r\n" + label);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[1], expected);
  }
}

TEST_F(ReaderTest, A1AhByteEndsTheFile) {
  EXPECT_EQ(All("A\r\n\x1A\r\nB\r\n"), (std::vector<Label>{{1, {"A"}, ""}}));
  // The text before the 1A byte still counts as a line, and the end is reported straight after
  // that read. One more read changes nothing.
  Open("A\r\nlast\x1Amore\r\n\r\nB\r\n");
  labelfile::ReadNextLabel();
  EXPECT_EQ(Current(), (Label{1, {"A", "last"}, ""}));
  EXPECT_TRUE(labelfile::AtEndOfLabelFile());
  labelfile::ReadNextLabel();
  EXPECT_EQ(labelNumber, 1);
  EXPECT_TRUE(labelfile::AtEndOfLabelFile());
}

TEST_F(ReaderTest, AFileWithoutPrintableLinesHasNoLabelAndDrawsNothing) {
  Open("@L3\r\n.only a comment\r\n\r\n@S4\r\n");
  labelfile::ReadNextLabel();
  EXPECT_EQ(labelNumber, 0);
  EXPECT_EQ(labelBlock.lineCount, 0);
  EXPECT_TRUE(labelfile::AtEndOfLabelFile());
  // With no label in hand the commands that were read stay in force, unlike those that follow a
  // last label.
  EXPECT_EQ(labelSettings.skipLines, 4);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(ReaderTest, AfterTheLastLabelAReadFindsNothingAndTheLabelInHandStays) {
  Open(".first\r\nA\r\nB\r\n\r\n@L4\r\n.x\r\n\r\n\r\n");
  labelfile::ReadNextLabel();
  EXPECT_EQ(Shown(), std::vector<std::uint16_t>{1});
  // Bytes are left, so the end is not reported although no label follows. Callers must be ready
  // for a read that finds none.
  EXPECT_FALSE(labelfile::AtEndOfLabelFile());
  labelfile::ReadNextLabel();
  // What is printed now is what was shown last: the read that found nothing shows nothing.
  EXPECT_EQ(Current(), (Label{1, {"A", "B"}, ".first"}));
  EXPECT_EQ(labelBlock.lines[2].str(), "");
  EXPECT_EQ(Shown(), std::vector<std::uint16_t>{1});
  EXPECT_TRUE(labelfile::AtEndOfLabelFile());
}

// To find out that no label follows, the reader has to go through the remaining commands. The
// label in hand can still be printed, so its settings must come out as they were when it was
// shown.
TEST_F(ReaderTest, CommandsAfterTheLastLabelLeaveItTheSettingsItIsShownWith) {
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"height", ".first\r\nA\r\nB\r\n\r\n@L4\r\n.x\r\n\r\n\r\n"},
      {"margin and attributes", "A\r\n\r\n@M7\r\n@AB\r\n"},
      {"several blocks", "A\r\n\r\n@S9\r\n\r\n@AHH\r\n@M1\r\n\r\n.end\r\n"},
  };
  for (const Case& c : cases) {
    // The list goes on from case to case, so without clearing it the second case would see {1, 1}.
    Shown().clear();
    Open(c.file);
    labelfile::ReadNextLabel();
    const labelfile::LabelSettings shown = labelSettings;
    labelfile::ReadNextLabel();
    ASSERT_TRUE(labelfile::AtEndOfLabelFile()) << c.what;
    EXPECT_EQ(labelNumber, 1) << c.what;
    EXPECT_EQ(labelSettings.leftMargin, shown.leftMargin) << c.what;
    EXPECT_EQ(labelSettings.labelHeight, shown.labelHeight) << c.what;
    EXPECT_EQ(labelSettings.skipLines, shown.skipLines) << c.what;
    for (int i = 0; i < labelfile::MaxLabelLines; ++i) {
      EXPECT_EQ(labelSettings.lineAttributeLetters[i], shown.lineAttributeLetters[i]) << c.what << i;
      EXPECT_EQ(labelSettings.lineAttributeCodes[i], shown.lineAttributeCodes[i]) << c.what << i;
    }
    EXPECT_EQ(Shown(), std::vector<std::uint16_t>{1}) << c.what << ": nothing new is shown";
  }
}

// The same commands as in the case above, but with a label after them: now they must stay in
// force.
TEST_F(ReaderTest, CommandsBeforeALabelStillApplyToIt) {
  Open("A\r\n\r\n@M7\r\n@AB\r\n\r\nC\r\n");
  labelfile::ReadNextLabel();
  labelfile::ReadNextLabel();
  EXPECT_EQ(labelNumber, 2);
  EXPECT_EQ(labelSettings.leftMargin, 7);
  EXPECT_EQ(labelSettings.lineAttributeLetters[0], 'B');
}

TEST_F(ReaderTest, OpeningResetsTheSettingsAndReloadStartsAgain) {
  Open("@L3\r\n@S9\r\n@M40\r\n@AHB\r\nA\r\n\r\nB\r\n");
  labelfile::ReadNextLabel();
  labelfile::ReadNextLabel();
  ASSERT_EQ(labelNumber, 2);
  // Set by hand so that the last of the 15 entries also differs from its default before the file
  // is opened again.
  labelSettings.lineAttributeLetters[14] = 'U';
  labelfile::CloseLabelFile();
  labelfile::OpenLabelFile(labelfile::labelFileName);
  EXPECT_EQ(labelNumber, 0);
  EXPECT_EQ(labelSettings.labelHeight, 5);
  EXPECT_EQ(labelSettings.skipLines, 1);
  EXPECT_EQ(labelSettings.leftMargin, 0);
  for (std::size_t i = 0; i < 15; ++i) {
    EXPECT_EQ(labelSettings.lineAttributeLetters[i], 'D') << i;
    EXPECT_EQ(labelSettings.lineAttributeCodes[i].str(), "\x1B\x50") << i;
  }
  EXPECT_EQ(labelBlock.lines[0].str(), "B");  // opening reads nothing
  // Reloading goes one step further than opening: it also reads the first label, so @M40 has been
  // applied again.
  labelfile::ReloadLabelFile();
  EXPECT_EQ(Current(), (Label{1, {"A"}, ""}));
  EXPECT_EQ(labelSettings.leftMargin, 40);
}

// The lock is set before opening, since opening would otherwise put the margin back to 0 and the
// file's command would make it 40.
TEST_F(ReaderTest, ALockedMarginSurvivesOpeningAndTheFilesMarginCommands) {
  labelSettings.marginLocked = true;
  labelSettings.leftMargin = 12;
  Open("@M40\r\nA\r\n");
  labelfile::ReadNextLabel();
  EXPECT_EQ(labelSettings.leftMargin, 12);
  labelfile::ReloadLabelFile();
  EXPECT_EQ(labelSettings.leftMargin, 12);
  EXPECT_TRUE(labelSettings.marginLocked);
}

TEST_F(ReaderTest, TheLabelNumberWrapsPast65535) {
  Open("A\r\n\r\nB\r\n");
  labelfile::ReadNextLabel();
  // Set by hand to save 65534 reads. The number after it is 0, the same as before the first read,
  // yet the label is shown.
  labelNumber = 65535;
  labelfile::ReadNextLabel();
  EXPECT_EQ(labelNumber, 0);
  EXPECT_EQ(Shown(), (std::vector<std::uint16_t>{1, 0}));
}

TEST_F(ReaderTest, AMissingFileEndsTheProgramWithExitCode2) {
  std::string name = PutFile("THERE.LBL", "A\r\n");
  // Cutting the 9 characters of "THERE.LBL" leaves the directory, so the path is good and just the
  // file is missing.
  std::string missing = name.substr(0, name.size() - 9) + "MISSING.LBL";
  EXPECT_EQ(ExitCodeOf([&] { labelfile::OpenLabelFile(pc::String(missing)); }), 2);
  EXPECT_EQ(Row(7), missing + " not found in current drive/directory/path");
  EXPECT_FALSE(labelfile::labelFile.open);
}

TEST_F(ReaderTest, ReadingALabelAllocatesNothing) {
  std::string bytes;
  // The 200 labels mix the line ends and hold a command to expand. At about 8000 bytes they run
  // past the first 4096, so refilling the buffer is measured too.
  for (int i = 0; i < 200; ++i) bytes += ".c\r\n@L5\r\nName " + std::to_string(i) + "\r\nStreet\n!@DATE\rCity\r\n\r\n";
  Open(bytes);
  labelfile::ReadNextLabel();  // the first read may set up the screen layer's state
  allocations = 0;
  countAllocations = true;
  int read = 0;
  while (!labelfile::AtEndOfLabelFile()) {
    labelfile::ReadNextLabel();
    ++read;
  }
  // Counting stops before the checks, which may allocate themselves.
  countAllocations = false;
  EXPECT_EQ(read, 199);
  EXPECT_EQ(allocations, 0);
}

}  // namespace

namespace {

// The one reset puts the label file layer back as at start, with the layers below it.
TEST_F(ReaderTest, TheProgramResetEmptiesTheLabelFileState) {
  Open("@L3\r\n@M9\r\nAnn\r\n\r\nBob\r\n");
  labelfile::ReadNextLabel();
  // A value in the screen layer is changed too, to show that the reset reaches it.
  screen::consoleState.textAttribute = 0x1E;
  labelfile::CloseLabelFile();
  pc::ResetProgramState();
  EXPECT_EQ(labelfile::labelFileName.str(), "");
  EXPECT_FALSE(labelfile::labelFile.open);
  EXPECT_EQ(labelNumber, 0);
  EXPECT_EQ(labelBlock.lineCount, 0);
  // Opening a file leaves the old lines in place; the reset must empty them.
  EXPECT_EQ(labelBlock.lines[0].str(), "");
  EXPECT_EQ(labelSettings.labelHeight, labelfile::LabelSettings{}.labelHeight);
  EXPECT_EQ(labelSettings.leftMargin, 0);
  EXPECT_EQ(screen::consoleState.textAttribute, screen::ConsoleState{}.textAttribute);
  Open("Cy\r\n");
  labelfile::ReadNextLabel();
  // "Cy" is label 1 as well, so a hook still in place would have made the list {1, 1}.
  EXPECT_EQ(Shown(), std::vector<std::uint16_t>{1}) << "the hook is gone with the reset";
}

}  // namespace
