// Direct cell writing, cell copies and the monochrome colour mapping.
#include "screen/fastwrite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pc/machine.h"
#include "pc/runtime.h"
#include "screen/console.h"
#include "screen/display.h"
#include "support/scripted_host.h"
#include "video_fixture.h"

namespace {

using screen::consoleState;

class FastWriteTest : public stikrtest::VideoFixture {
 protected:
  // Replaces just the mode in the low byte and keeps the flags above it. The machine itself is not
  // switched, which is enough for AdaptAttribute since it goes by consoleState.
  void SetMode(std::uint8_t mode) {
    consoleState.videoMode = static_cast<std::uint16_t>((consoleState.videoMode & 0xFF00) | mode);
  }
};

struct AdaptCase {
  std::uint8_t mode;
  std::uint8_t in;
  std::uint8_t out;
};

// For modes 0 and 2 the expected values match MonoAttributeMap applied to each half: 8Eh has 8 ->
// 7 and Eh -> Fh, giving 7Fh. Mode 7 has its own results, such as 1Eh -> 0Fh and 4Fh -> 70h, and
// modes 1 and 3 leave the attribute alone.
TEST_F(FastWriteTest, AdaptAttributeByMode) {
  const AdaptCase cases[] = {
      {7, 0x1E, 0x0F}, {7, 0x70, 0x70}, {7, 0x07, 0x07}, {7, 0x71, 0x70}, {7, 0x17, 0x07},
      {7, 0x4F, 0x70}, {7, 0x00, 0x00}, {7, 0x87, 0xF0}, {7, 0x01, 0x01}, {7, 0x0E, 0x0F},
      {7, 0x10, 0x70}, {7, 0x80, 0xF0}, {7, 0x2A, 0x70}, {0, 0x1E, 0x1F}, {0, 0x4F, 0x7F},
      {2, 0x1E, 0x1F}, {2, 0x4F, 0x7F}, {2, 0x8E, 0x7F}, {0, 0x23, 0x77}, {0, 0x01, 0x01},
      {1, 0x1E, 0x1E}, {3, 0x4F, 0x4F}, {3, 0x87, 0x87},
  };
  for (const AdaptCase& c : cases) {
    SetMode(c.mode);
    EXPECT_EQ(screen::AdaptAttribute(c.in), c.out)
        << "mode " << int(c.mode) << " attribute " << std::hex << int(c.in);
  }
}

// In mode 7 a set bit 7 gives F0h whatever the colours are, and the other 128 attributes must fall
// on one of five values. A change to the mapping that lets a further value through fails here even
// if the table above misses it.
TEST_F(FastWriteTest, AdaptAttributeOverEveryAttribute) {
  for (int a = 0; a < 256; ++a) {
    auto attr = static_cast<std::uint8_t>(a);
    for (std::uint8_t mode : {1, 3}) {
      SetMode(mode);
      EXPECT_EQ(screen::AdaptAttribute(attr), attr) << "mode " << int(mode);
    }
    SetMode(7);
    std::uint8_t mono = screen::AdaptAttribute(attr);
    if (a & 0x80) {
      EXPECT_EQ(mono, 0xF0) << std::hex << a;
    } else {
      EXPECT_TRUE(mono == 0x00 || mono == 0x01 || mono == 0x07 || mono == 0x0F || mono == 0x70)
          << std::hex << a << " -> " << int(mono);
    }
  }
}

TEST_F(FastWriteTest, MonoAttributeMapTable) {
  // 0 and 1 stay, 2 to 13 become 7, and 14 and 15 become 15.
  const std::uint8_t expected[16] = {0, 1, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 15, 15};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(screen::MonoAttributeMap[i], expected[i]) << i;
}

TEST_F(FastWriteTest, WriteCellsRunsOnIntoTheNextRowAndLeavesTheConsoleAlone) {
  UseVideo({});
  consoleState.textAttribute = 0x1E;
  screen::GotoXY(5, 7);
  screen::ConsoleState before = consoleState;
  std::uint16_t slot = pc::ReadWord(pc::kBiosDataSegment, pc::kBdaCursorSlots);
  // The row comes before the column here, the reverse of GotoXY. Columns 75 to 80 take six
  // characters and the other four run on into row 2, since WriteCells knows no window and does not
  // wrap by one.
  screen::WriteCells("ABCDEFGHIJ", 1, 75, 0x4F);
  const char* text = "ABCDEFGHIJ";
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(CharAt(75 + i, 1), text[i]);
    EXPECT_EQ(AttrAt(75 + i, 1), 0x4F);
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(CharAt(1 + i, 2), text[6 + i]);
  EXPECT_EQ(CharAt(5, 2), ' ');
  EXPECT_EQ(AttrAt(5, 2), 0x07);
  // The cursor slot must be as before: direct writing does not move the cursor, so a later Write
  // goes on from where the console was.
  EXPECT_EQ(pc::ReadWord(pc::kBiosDataSegment, pc::kBdaCursorSlots), slot);
  EXPECT_EQ(consoleState.textAttribute, before.textAttribute);
  EXPECT_EQ(consoleState.windowLeft, before.windowLeft);
}

TEST_F(FastWriteTest, WriteCellsWithEmptyTextWritesNothing) {
  UseVideo({});
  // 4000 bytes are the 80 * 25 cells of the page at two bytes each, so a stray write anywhere on
  // the screen shows.
  std::vector<std::uint8_t> before(pc::Linear(0xB800, 0), pc::Linear(0xB800, 0) + 4000);
  screen::WriteCells("", 1, 1, 0x70);
  EXPECT_EQ(0, std::memcmp(before.data(), pc::Linear(0xB800, 0), 4000));
}

TEST_F(FastWriteTest, WriteCellsDoesNotAdaptButTheWindowWriterDoes) {
  UseVideo({.adapter = pc::Adapter::MDA, .mode = 7});
  ASSERT_EQ(screen::videoSegment, 0xB000);
  screen::WriteCells("x", 3, 3, 0x1E);
  // WriteCells stores 1Eh as given even on a monochrome display, so its callers have to adapt the
  // attribute themselves.
  EXPECT_EQ(AttrAt(3, 3), 0x1E);
  screen::SetWindow(11, 6, 40, 20);
  screen::WriteCellsInWindow("y", 1, 1, 0x1E);
  EXPECT_EQ(CharAt(11, 6), 'y');
  EXPECT_EQ(AttrAt(11, 6), 0x0F);
  // Row 2, column 3 of the window at (11, 6) is screen row 6 + 2 - 1 = 7 and column 11 + 3 - 1 =
  // 13.
  screen::WriteCellsInWindow("zz", 2, 3, 0x07);
  EXPECT_EQ(CharAt(13, 7), 'z');
  EXPECT_EQ(CharAt(14, 7), 'z');
}

TEST_F(FastWriteTest, WriteCellsFollowsTheShownPage) {
  UseVideo({.page = 1});
  ASSERT_EQ(screen::videoSegment, 0xB900);
  screen::WriteCells("P", 1, 1, 0x07);
  // B800h:1000h is the same address as B900h:0, the start of page 1, while page 0 must stay blank.
  EXPECT_EQ(pc::ReadByte(0xB800, 0x1000), 'P');
  EXPECT_EQ(pc::ReadByte(0xB800, 0), ' ');
}

// The numbers count cells, and source or destination plus count must not pass 16, the size of the
// run.
struct CopyCase {
  int source;  // cell index in a 16-cell run
  int destination;
  int count;
};

// Copies must equal a copy through a separate buffer, whatever the overlap.
void ExpectCopyLikeABuffer(std::uint8_t* base, const CopyCase& c) {
  // The 32 bytes are all different, so a byte copied twice or from the wrong place is noticed.
  // memmove on a separate vector gives the reference because it is defined for overlapping ranges.
  for (int i = 0; i < 32; ++i) base[i] = static_cast<std::uint8_t>(i + 1);
  std::vector<std::uint8_t> expected(base, base + 32);
  std::memmove(expected.data() + 2 * c.destination, expected.data() + 2 * c.source, 2 * c.count);
  screen::CopyCells(base + 2 * c.source, base + 2 * c.destination, static_cast<std::uint16_t>(c.count));
  EXPECT_EQ(0, std::memcmp(expected.data(), base, 32))
      << "from " << c.source << " to " << c.destination << " count " << c.count;
}

// Covers overlap in both directions, neighbouring runs that just touch, a copy onto itself and a
// count of 0, which must change nothing.
const CopyCase kCopyCases[] = {
    {0, 1, 10}, {0, 3, 10}, {3, 0, 10}, {1, 0, 15}, {0, 8, 8}, {8, 0, 8}, {2, 2, 5}, {0, 5, 0},
};

TEST_F(FastWriteTest, CopyCellsOverlapsInOrdinaryMemory) {
  UseVideo({});
  auto* block = static_cast<std::uint8_t*>(pc::HeapAllocate(32));
  for (const CopyCase& c : kCopyCases) ExpectCopyLikeABuffer(block, c);
  // HeapFree is given the same size as HeapAllocate.
  pc::HeapFree(block, 32);
}

TEST_F(FastWriteTest, CopyCellsOverlapsInSnowyVideoMemory) {
  UseVideo({.adapter = pc::Adapter::CGA, .mode = 3});
  ASSERT_TRUE(consoleState.snowCheck);
  // The run starts at byte 160, the second row of an 80-column screen. The snow switch is on, so
  // the overlap rules are tested on the synchronised path too, which must return with interrupts
  // enabled.
  for (const CopyCase& c : kCopyCases) ExpectCopyLikeABuffer(pc::Linear(0xB800, 160), c);
  EXPECT_TRUE(pc::InterruptsEnabled());
}

TEST_F(FastWriteTest, SnowyCgaWritesOnlyDuringRetrace) {
  UseVideo({.adapter = pc::Adapter::CGA, .mode = 3});
  ASSERT_TRUE(consoleState.snowCheck);
  pc::ResetSnowyVideoWrites();
  screen::WriteCells(pc::String(std::string(200, 'S')), 1, 1, 0x07);
  auto* heap = static_cast<std::uint8_t*>(pc::HeapAllocate(400));
  // Copies 200 cells, 400 bytes, out of video memory and then back to byte 800, the start of row
  // 6, so both directions run with the switch on.
  screen::CopyCells(pc::Linear(0xB800, 0), heap, 200);
  screen::CopyCells(heap, pc::Linear(0xB800, 800), 200);
  pc::HeapFree(heap, 400);
  EXPECT_EQ(pc::SnowyVideoWrites(), 0u);
  EXPECT_EQ(pc::ReadByte(0xB800, 800), 'S');
  EXPECT_TRUE(pc::InterruptsEnabled());
  // The same writes without the switch do disturb the display.
  consoleState.snowCheck = false;
  // Bits 0 and 3 of the CGA status port mark the retrace periods. Waiting until both are clear
  // starts the write while the picture is being drawn, so the unsynchronised cells are sure to be
  // counted.
  while (pc::InPort(0x3DA) & 0x09) {
  }
  screen::WriteCells(pc::String(std::string(200, 'T')), 1, 1, 0x07);
  EXPECT_GT(pc::SnowyVideoWrites(), 0u);
}

// The status port's cycle after an action, from a freshly reset machine: equal to the
// cycle after doing nothing exactly when the action never read the port.
std::vector<std::uint8_t> StatusCycleAfter(const pc::VideoConfig& config, bool snowCheck,
                                           void (*action)()) {
  pc::ResetMachine();
  pc::ConfigureVideo(config);
  screen::RefreshVideoState();
  // Set after RefreshVideoState, which makes its own snow decision and would overwrite it.
  consoleState.snowCheck = snowCheck;
  action();
  std::vector<std::uint8_t> cycle;
  // Reading the port moves its cycle on, so a read made inside the action shifts these 32 values
  // against the idle run.
  for (int i = 0; i < 32; ++i) cycle.push_back(pc::InPort(0x3DA));
  return cycle;
}

void Nothing() {}
void WriteFour() { screen::WriteCells("four", 1, 1, 0x07); }
// The source is ordinary memory and the target is the shown page, so a wait seen afterwards comes
// from writing to video memory.
void CopyFour() {
  std::uint8_t cells[8] = {'a', 7, 'b', 7, 'c', 7, 'd', 7};
  screen::CopyCells(cells, pc::Linear(screen::videoSegment, 0), 4);
}

TEST_F(FastWriteTest, OnlyASnowyCgaWaitsForRetrace) {
  const pc::VideoConfig mda{.adapter = pc::Adapter::MDA, .mode = 7};
  const pc::VideoConfig cga{.adapter = pc::Adapter::CGA, .mode = 3};
  const auto idle = StatusCycleAfter(cga, false, Nothing);
  // The switch is on here and still nothing waits, so the segment counts as well as the switch.
  EXPECT_EQ(StatusCycleAfter(mda, true, WriteFour), idle);  // B000h never waits
  EXPECT_EQ(StatusCycleAfter(cga, false, WriteFour), idle);
  EXPECT_EQ(StatusCycleAfter(cga, false, CopyFour), idle);
  EXPECT_NE(StatusCycleAfter(cga, true, WriteFour), idle);
  EXPECT_NE(StatusCycleAfter(cga, true, CopyFour), idle);
  EXPECT_TRUE(pc::InterruptsEnabled());
}

}  // namespace
