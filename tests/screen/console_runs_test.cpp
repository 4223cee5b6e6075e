// Writing runs of text in their own attributes in one console call ends exactly as one Write
// (or WriteLn) per run with the text attribute set to the run's, and clearing the window
// together with writing the runs ends exactly as ClrScr and then WriteRuns: for a table of
// cases, both ways are run from the same start and must leave the same video memory, BIOS
// data area, CRT controller and console state, and ring the bell as often.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "screen/console.h"
#include "screen/machine_image.h"
#include "support/scripted_host.h"

namespace {

using namespace screen;
using stikrtest::MachineImage;

struct Piece {
  std::string text;
  std::uint8_t attribute;
  bool lineEnd = false;
};

struct Case {
  const char* name;
  std::function<void()> start;  // the screen and the console before the runs
  std::vector<Piece> runs;
};

// Something in every cell, so that a cell written or left alone shows.
void Scribble() {
  std::uint8_t* cells = pc::Linear(0xB000, 0);
  for (int i = 0; i < 0x10000; ++i) cells[i] = static_cast<std::uint8_t>(i * 7 + 3);
}

void Window(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom) {
  SetWindow(left, top, right, bottom);
}

class ConsoleRunsTest : public stikrtest::PcTest {
 protected:
  void Start(const Case& c) {
    pc::ResetMachine();  // the speaker too: a bell right after another would not ring again
    consoleState = ConsoleState{};
    ConsoleStart();
    Scribble();
    consoleState.textAttribute = 0x17;
    if (c.start) c.start();
  }
  enum class Way { kRuns, kOneByOne, kClearThenRuns, kClearAndRuns };
  MachineImage Written(const Case& c, Way way, std::uint64_t& bells) {
    Start(c);
    std::uint64_t before = pc::BellCount();
    std::vector<TextRun> runs;
    for (const Piece& r : c.runs) runs.push_back({r.text, r.attribute, r.lineEnd});
    if (way == Way::kRuns) {
      WriteRuns(runs);
    } else if (way == Way::kClearThenRuns) {
      ClrScr();
      WriteRuns(runs);
    } else if (way == Way::kClearAndRuns) {
      ClearAndWriteRuns(runs);
    } else {
      std::uint8_t attribute = consoleState.textAttribute;
      for (const Piece& r : c.runs) {
        consoleState.textAttribute = r.attribute;
        if (r.lineEnd) {
          WriteLn(r.text);
        } else {
          Write(r.text);
        }
      }
      consoleState.textAttribute = attribute;
    }
    bells = pc::BellCount() - before;
    return MachineImage::Capture();
  }
  // Every case of the table written both ways ends the same, bells included.
  void ExpectTheSameEnd(Way one, Way other);
};

const std::vector<Case>& Cases() {
  static const std::string row79(79, 'r');
  static const std::vector<Case> cases = {
      {"no runs", [] { Window(1, 5, 80, 5); }, {}},
      {"no runs with the cursor outside the window",
       [] {
         Window(11, 6, 20, 8);
         pc::WriteWord(0x40, pc::kBdaCursorSlots, 0x0000);
       },
       {}},
      {"an empty run with the cursor outside the window",
       [] {
         Window(11, 6, 20, 8);
         pc::WriteWord(0x40, pc::kBdaCursorSlots, 0x0000);
       },
       {{"", 0x07}}},
      {"names and values in two attributes", [] { Window(1, 5, 80, 5); },
       {{"Lbl#", 0x71}, {" 12    ", 0x17}, {"Margin", 0x71}, {" 0    ", 0x17}, {"Attr", 0x71}, {" DDD", 0x17}}},
      {"rows with line ends, the last without", [] { Window(1, 7, 80, 24); },
       {{row79, 0x17, true}, {"one", 0x17, true}, {"", 0x17, true}, {row79, 0x17, false}}},
      {"runs that end in the last column and one past it", [] { Window(1, 7, 80, 10); },
       {{std::string(80, 'a'), 0x17}, {std::string(79, 'b'), 0x1E}, {"c", 0x17}, {std::string(78, 'd'), 0x17, true}}},
      {"a last run that ends in the last column", [] { Window(1, 7, 80, 10); }, {{std::string(80, 'e'), 0x17}}},
      {"glyphs below a blank that the console does not act on", [] { Window(1, 5, 80, 6); },
       {{"\x01\x02\x1b\x1f", 0x17}, {"a\x0bb\x0c", 0x1E}}},
      {"a run past the right edge wraps", [] { Window(11, 6, 20, 9); }, {{"abcdefghijklmno", 0x1E}, {"pq", 0x4F}}},
      {"line ends on the last row scroll in the run's attribute", [] { Window(11, 6, 20, 7); },
       {{"a", 0x1E, true}, {"b", 0x4F, true}, {"c", 0x2A, true}, {"d", 0x17}}},
      {"a full-width window scrolls", [] { Window(1, 20, 80, 25); },
       {{"1", 0x17, true}, {"2", 0x17, true}, {"3", 0x17, true}, {"4", 0x17, true}, {"5", 0x17, true},
        {"6", 0x17, true}, {"7", 0x17, true}}},
      {"a line end in a one-row window", [] { Window(1, 25, 80, 25); }, {{"abc", 0x17, true}, {"de", 0x70}}},
      {"control characters", [] { Window(5, 5, 40, 10); },
       {{"ab\bc", 0x17}, {"\rxy", 0x1E}, {"\n\n", 0x17}, {"ring\a", 0x4F}, {"\b\b\b", 0x17, true}}},
      {"runs that bring the cursor back where it was",
       [] {
         Window(1, 1, 80, 25);
         // The cursor slot moved behind the BIOS's back: the CRT controller still shows 1,1.
         pc::WriteWord(0x40, pc::kBdaCursorSlots, 0x0505);
       },
       {{"ab", 0x17}, {"\b\b", 0x17}}},
      {"a run that changes nothing leaves the cursor to the BIOS as it was",
       [] {
         Window(1, 1, 80, 25);
         pc::WriteWord(0x40, pc::kBdaCursorSlots, 0x0505);
       },
       {{"\r", 0x17}, {"", 0x17}}},
      {"a CGA that snows",
       [] {
         pc::VideoConfig config;
         config.adapter = pc::Adapter::CGA;
         pc::ConfigureVideo(config);
         ConsoleStart();
         consoleState.snowCheck = true;
         Window(11, 6, 20, 8);
       },
       {{"abcdefghijkl", 0x1E, true}, {"mn", 0x17, true}, {"op", 0x4F, true}}},
      {"a monochrome adapter",
       [] {
         pc::VideoConfig config;
         config.adapter = pc::Adapter::MDA;
         config.mode = 7;
         pc::ConfigureVideo(config);
         ConsoleStart();
         Window(1, 7, 80, 24);
       },
       {{"top", 0x07, true}, {"line", 0x70, true}, {"bottom", 0x07}}},
      {"another page shown",
       [] {
         pc::Registers regs;
         regs.ax = 0x0502;
         pc::Int10(regs);
         Window(1, 5, 80, 5);
       },
       {{"Lbl#", 0x71}, {" 3", 0x17}}},
      {"the label area: borders and lines in rows of their own", [] { Window(1, 7, 80, 24); },
       {{row79, 0x17, true}, {"Name 1", 0x17, true}, {"", 0x17, true}, {std::string(78, 'l'), 0x17, true},
        {row79, 0x17, false}}},
      {"runs that fill every row of the window, the last without a line end", [] { Window(3, 7, 12, 9); },
       {{"abcdefghi", 0x1E, true}, {"j", 0x17, true}, {"klm", 0x4F}, {"nopqrs", 0x17}}},
      {"a line end on the last row of a full-width window", [] { Window(1, 23, 80, 24); },
       {{"a", 0x17, true}, {"b", 0x1E, true}, {"c", 0x17}}},
      {"a control character in the last eight glyphs of a long run", [] { Window(1, 7, 80, 24); },
       {{row79, 0x17, true}, {"Street 12 xxxxxxx\bxx", 0x17, true}, {row79, 0x17, false}}},
      {"a window that holds its blanks already, but for one cell",
       [] {
         Window(1, 7, 80, 24);
         ClrScr();
         pc::Linear(0xB800, 0)[20 * 160 + 101] = 0x4F;
       },
       {{row79, 0x17, true}, {"Name 2", 0x17, true}, {row79, 0x17, false}}},
      {"the cursor left below the window", [] {
         Window(1, 5, 80, 5);
         pc::WriteWord(0x40, pc::kBdaCursorSlots, 0x1010);
       },
       {{"Lbl#", 0x71}, {" 9    ", 0x17}}},
  };
  return cases;
}

void ConsoleRunsTest::ExpectTheSameEnd(Way one, Way other) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    std::uint64_t bellsOne = 0, bellsOther = 0;
    MachineImage first = Written(c, one, bellsOne);
    MachineImage second = Written(c, other, bellsOther);
    EXPECT_SAME_MACHINE(first, second);
    EXPECT_EQ(bellsOne, bellsOther);
  }
}

TEST_F(ConsoleRunsTest, EndsAsOneWritePerRun) { ExpectTheSameEnd(Way::kRuns, Way::kOneByOne); }

// Writing each cell once, below and beside the runs blanks alone, ends as the clear and the
// writes over it; runs that do not fit their rows fall back to both.
TEST_F(ConsoleRunsTest, ClearingWithTheRunsEndsAsClearingThenWritingThem) {
  ExpectTheSameEnd(Way::kClearAndRuns, Way::kClearThenRuns);
}

// A run whose text lies in the shown page is cleared under it by ClrScr before it is written:
// written together, it must be too.
TEST_F(ConsoleRunsTest, ARunReadFromTheScreenIsWrittenAsTheClearLeftIt) {
  const Case inWindow{"", [] { Window(1, 7, 80, 24); }, {}};
  auto write = [&](bool together) {
    Start(inWindow);
    const char* cells = reinterpret_cast<const char*>(pc::Linear(0xB800, 8 * 160));
    const std::vector<TextRun> runs = {{"top", 0x17, true}, {std::string_view(cells, 20), 0x1E}};
    if (together) {
      ClearAndWriteRuns(runs);
    } else {
      ClrScr();
      WriteRuns(runs);
    }
    return MachineImage::Capture();
  };
  MachineImage together = write(true);
  MachineImage apart = write(false);
  EXPECT_SAME_MACHINE(together, apart);
}

// A text is looked at and written many bytes at a time: wherever a control character stands,
// at the start, inside or in the last bytes of a short or a long text, and in a text without
// any, short, long or wrapping, Write ends exactly as writing the text byte by byte does.
TEST_F(ConsoleRunsTest, WriteEndsAsWritingByteByByte) {
  const Case inWindow{"", [] { Window(5, 5, 40, 10); }, {}};
  auto compare = [this, &inWindow](const std::string& text) {
    Start(inWindow);
    Write(text);
    MachineImage whole = MachineImage::Capture();
    Start(inWindow);
    for (char ch : text) WriteChar(static_cast<std::uint8_t>(ch));
    MachineImage byBytes = MachineImage::Capture();
    EXPECT_SAME_MACHINE(whole, byBytes);
  };
  for (std::size_t length = 1; length <= 40; ++length) {
    std::string text(length, 'x');
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
    SCOPED_TRACE(testing::Message() << "glyphs alone, " << length);
    compare(text);
    for (char control : {'\b', '\r', '\n', '\a'}) {
      for (std::size_t at = 0; at < length && length <= 20; ++at) {
        SCOPED_TRACE(testing::Message() << "control " << int(control) << " at " << at << " of " << length);
        std::string withControl = text;
        withControl[at] = control;
        compare(withControl);
      }
    }
  }
}

// The runs land where and how they should, so that the comparison above cannot pass by both
// ways writing nothing.
TEST_F(ConsoleRunsTest, WritesEachRunInItsAttribute) {
  SetWindow(1, 5, 80, 6);
  consoleState.textAttribute = 0x07;
  const std::vector<TextRun> runs = {{"Lbl#", 0x70}, {" 7", 0x07, true}, {"x", 0x1E}};
  WriteRuns(runs);
  const std::uint8_t* row5 = pc::Linear(0xB800, 4 * 160);
  const std::uint8_t* row6 = pc::Linear(0xB800, 5 * 160);
  EXPECT_EQ(row5[0], 'L');
  EXPECT_EQ(row5[1], 0x70);
  EXPECT_EQ(row5[5 * 2], '7');
  EXPECT_EQ(row5[5 * 2 + 1], 0x07);
  EXPECT_EQ(row6[0], 'x');
  EXPECT_EQ(row6[1], 0x1E);
  EXPECT_EQ(consoleState.textAttribute, 0x07);
  EXPECT_EQ(WhereX(), 2);
  EXPECT_EQ(WhereY(), 2);
}

}  // namespace
