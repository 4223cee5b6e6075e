// Display adapter detection and the screen layer's state at start-up.
#include "screen/display.h"

#include <gtest/gtest.h>

#include <cstring>

#include "pc/machine.h"
#include "pc/runtime.h"
#include "screen/console.h"
#include "screen/keyboard.h"
#include "support/scripted_host.h"

namespace {

using namespace screen;

// Picks the BIOS signature a test plants. LowerCaseCompaq is a near miss: right place and letters,
// wrong case.
enum class Rom { None, Compaq, Zenith, Zds, LowerCaseCompaq };

// Copies the bytes without the closing zero, so what follows the signature in memory stays as it
// was.
void WriteRom(std::uint16_t segment, std::uint16_t offset, const char* text) {
  for (std::size_t i = 0; i < std::strlen(text); ++i)
    pc::WriteByte(segment, static_cast<std::uint16_t>(offset + i), static_cast<std::uint8_t>(text[i]));
}

void PutSignature(Rom rom) {
  switch (rom) {
    case Rom::None:
      break;
    case Rom::Compaq:
      WriteRom(0xF000, 0xFFEA, "COMPAQ");
      break;
    case Rom::Zenith:
      WriteRom(0xFB00, 0x0000, "Zenith");
      break;
    case Rom::Zds:
      WriteRom(0xF800, 0x0009, "(C)ZDS");
      break;
    case Rom::LowerCaseCompaq:
      WriteRom(0xF000, 0xFFEA, "Compaq");
      break;
  }
}

// Unlike the console tests, SetUp does not start the console, because each test must choose its
// video configuration first.
class DisplayTest : public stikrtest::PcTest {
 protected:
  void SetUp() override {
    stikrtest::PcTest::SetUp();
  }
  // The order matters: the video set-up and the ROM signature have to be in place before
  // ConsoleStart and InitScreenLayer look at the machine. A signature planted later would not
  // count in the snow decision.
  void Start(const pc::VideoConfig& config, Rom rom = Rom::None) {
    pc::ConfigureVideo(config);
    PutSignature(rom);
    ConsoleStart();
    InitScreenLayer();
  }
};

// The fields from adapter to rom set up the machine, and those from adapterType on are the
// expected findings.
struct AdapterCase {
  const char* name;
  pc::Adapter adapter;
  bool monoMonitor;
  std::uint8_t mode;
  std::uint8_t rows;
  Rom rom;
  // The table uses 0 for MDA, 1 for CGA, 2 for MCGA, 3 for EGA and 4 for VGA. It names the display
  // in use, so an EGA beside an active CGA is expected as 1.
  std::uint8_t adapterType;
  // Counted from 0, so 25 rows give 24 and 43 rows give 42.
  std::uint16_t lastRow;
  // Expected for 43 and 50 rows but not for 28, so having more than 25 rows is not enough.
  bool dense;
  // Expected just for an active CGA without a recognised signature; the other adapters go without
  // it whatever the ROM says.
  bool snowCheck;
  std::uint16_t segment;
};

class AdapterTable : public DisplayTest, public testing::WithParamInterface<AdapterCase> {};

TEST_P(AdapterTable, DetectsTheActiveDisplay) {
  const AdapterCase& c = GetParam();
  pc::VideoConfig config;
  config.adapter = c.adapter;
  config.monoMonitor = c.monoMonitor;
  config.mode = c.mode;
  config.rows = c.rows;
  Start(config, c.rom);
  EXPECT_EQ(adapterType, c.adapterType);
  EXPECT_EQ(screenLastRow, c.lastRow);
  // The flag lies above the low byte, so the flag and the BIOS mode number are checked separately.
  EXPECT_EQ((consoleState.videoMode & denseTextFlag) != 0, c.dense);
  EXPECT_EQ(consoleState.videoMode & 0xFF, c.mode);
  EXPECT_EQ(consoleState.snowCheck, c.snowCheck);
  EXPECT_EQ(videoSegment, c.segment);
  EXPECT_EQ(screenColumns, 80);
  // The console window is the whole screen.
  EXPECT_EQ(consoleState.windowLeft, 0);
  EXPECT_EQ(consoleState.windowTop, 0);
  EXPECT_EQ(consoleState.windowRight, 79);
  EXPECT_EQ(consoleState.windowBottom, c.lastRow);
}

using A = pc::Adapter;
// The lambda at the end makes each case's name part of its test name, so names must be unique and
// hold letters, digits or underscores only.
INSTANTIATE_TEST_SUITE_P(
    Adapters, AdapterTable,
    testing::Values(
        AdapterCase{"Mda", A::MDA, false, 7, 25, Rom::None, 0, 24, false, false, 0xB000},
        AdapterCase{"CgaCompaq", A::CGA, false, 3, 25, Rom::Compaq, 1, 24, false, false, 0xB800},
        AdapterCase{"CgaZenith", A::CGA, false, 3, 25, Rom::Zenith, 1, 24, false, false, 0xB800},
        AdapterCase{"CgaZds", A::CGA, false, 3, 25, Rom::Zds, 1, 24, false, false, 0xB800},
        AdapterCase{"CgaNoSignature", A::CGA, false, 3, 25, Rom::None, 1, 24, false, true, 0xB800},
        AdapterCase{"CgaSignatureCaseCounts", A::CGA, false, 3, 25, Rom::LowerCaseCompaq, 1, 24, false, true,
                    0xB800},
        AdapterCase{"CgaBlackAndWhite", A::CGA, false, 2, 25, Rom::None, 1, 24, false, true, 0xB800},
        AdapterCase{"EgaColour25", A::EGA, false, 3, 25, Rom::None, 3, 24, false, false, 0xB800},
        AdapterCase{"EgaColour43", A::EGA, false, 3, 43, Rom::None, 3, 42, true, false, 0xB800},
        AdapterCase{"EgaMonoMonitorMode7", A::EGA, true, 7, 25, Rom::None, 3, 24, false, false, 0xB000},
        // The EGA drives a monochrome monitor, a CGA in mode 3 is the active display.
        AdapterCase{"EgaMonoBesideCga", A::EGA, true, 3, 25, Rom::None, 1, 24, false, true, 0xB800},
        AdapterCase{"EgaMonoBesideCgaCompaq", A::EGA, true, 3, 25, Rom::Compaq, 1, 24, false, false, 0xB800},
        // The EGA drives a colour monitor, an MDA in mode 7 is the active display.
        AdapterCase{"EgaColourBesideMda", A::EGA, false, 7, 25, Rom::None, 0, 24, false, false, 0xB000},
        AdapterCase{"Mcga", A::MCGA, false, 3, 25, Rom::None, 2, 24, false, false, 0xB800},
        AdapterCase{"Vga25", A::VGA, false, 3, 25, Rom::None, 4, 24, false, false, 0xB800},
        AdapterCase{"Vga28", A::VGA, false, 3, 28, Rom::None, 4, 27, false, false, 0xB800},
        AdapterCase{"Vga43", A::VGA, false, 3, 43, Rom::None, 4, 42, true, false, 0xB800},
        AdapterCase{"Vga50", A::VGA, false, 3, 50, Rom::None, 4, 49, true, false, 0xB800},
        AdapterCase{"VgaMono", A::VGA, true, 7, 25, Rom::None, 4, 24, false, false, 0xB000},
        // A VGA that is not the active display stays a VGA with 25 rows.
        AdapterCase{"VgaNotActive", A::VGA, true, 3, 25, Rom::None, 4, 24, false, false, 0xB800}),
    [](const testing::TestParamInfo<AdapterCase>& info) { return info.param.name; });

TEST_F(DisplayTest, McgaKeepsTwentyFiveRowsWhateverTheDataAreaSays) {
  pc::VideoConfig config;
  config.adapter = pc::Adapter::MCGA;
  pc::ConfigureVideo(config);
  // The byte is changed after ConfigureVideo, which is why the steps of Start are written out.
  // Taken at its word, 49 would mean 50 rows and a last row of 49; an MCGA must still give 24 and
  // no dense flag.
  pc::WriteByte(0x40, pc::kBdaRowsMinusOne, 49);
  ConsoleStart();
  InitScreenLayer();
  EXPECT_EQ(adapterType, 2);
  EXPECT_EQ(screenLastRow, 24);
  EXPECT_EQ(consoleState.videoMode & denseTextFlag, 0);
}

TEST_F(DisplayTest, ShownPageSetsTheVideoSegment) {
  pc::VideoConfig config;
  config.page = 1;
  Start(config);
  ASSERT_EQ(pc::ReadWord(0x40, pc::kBdaPageOffset), 0x1000);
  EXPECT_EQ(activePage, 1);
  // The page offset of 1000h bytes is 100h paragraphs, and B800h + 100h = B900h.
  EXPECT_EQ(videoSegment, 0xB900);
}

TEST_F(DisplayTest, FortyColumnMode) {
  pc::VideoConfig config;
  config.adapter = pc::Adapter::CGA;
  config.mode = 1;
  config.columns = 40;
  Start(config, Rom::Compaq);
  EXPECT_EQ(screenColumns, 40);
  // The right edge follows the column count, 40 - 1 = 39, instead of a fixed 79.
  EXPECT_EQ(consoleState.windowRight, 39);
}

struct CursorTypeCase {
  const char* name;
  pc::Adapter adapter;
  std::uint8_t mode;
  std::uint16_t before, after;
};

class CursorTypeTable : public DisplayTest, public testing::WithParamInterface<CursorTypeCase> {};

TEST_P(CursorTypeTable, RepairsTwoValues) {
  const CursorTypeCase& c = GetParam();
  pc::VideoConfig config;
  config.adapter = c.adapter;
  config.mode = c.mode;
  config.cursorType = c.before;
  Start(config);
  EXPECT_EQ(pc::ReadWord(0x40, pc::kBdaCursorType), c.after);
  // The video BIOS reports the repaired shape.
  pc::Registers regs;
  // BIOS function 03h returns the shape in CX for the page in BH. It is asked as well as the data
  // area, so that memory and BIOS are shown to agree.
  regs.setAh(0x03);
  regs.setBh(activePage);
  pc::Int10(regs);
  EXPECT_EQ(regs.cx, c.after);
}

// 0607h becomes 0B0Ch in mode 7 but stays in colour. 0067h becomes 0607h in both, and in mode 7 it
// is not carried on to 0B0Ch, so one value gets at most one repair. Other shapes, such as the
// hidden 2000h, pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Values, CursorTypeTable,
    testing::Values(CursorTypeCase{"MonoUnderline", A::MDA, 7, 0x0607, 0x0B0C},
                    CursorTypeCase{"MonoAlreadyRight", A::MDA, 7, 0x0B0C, 0x0B0C},
                    CursorTypeCase{"MonoBroken0067", A::MDA, 7, 0x0067, 0x0607},
                    CursorTypeCase{"ColourUnderlineStays", A::VGA, 3, 0x0607, 0x0607},
                    CursorTypeCase{"Colour0067", A::VGA, 3, 0x0067, 0x0607},
                    CursorTypeCase{"CgaOther", A::CGA, 3, 0x0D0E, 0x0D0E},
                    CursorTypeCase{"Hidden", A::VGA, 3, 0x2000, 0x2000}),
    [](const testing::TestParamInfo<CursorTypeCase>& info) { return info.param.name; });

TEST_F(DisplayTest, TextAttributeComesFromTheCursorWithoutBlink) {
  // Bit 7 is the blink bit: 8Fh loses it and becomes 0Fh, while 1Eh and 07h have none and stay.
  for (auto [at, expected] : {std::pair<std::uint8_t, std::uint8_t>{0x8F, 0x0F}, {0x1E, 0x1E}, {0x07, 0x07}}) {
    pc::VideoConfig config;
    config.attributeAtCursor = at;
    Start(config);
    EXPECT_EQ(consoleState.textAttribute, expected) << int(at);
  }
}

// Kept at namespace scope because the vector takes a plain function, which cannot carry a captured
// counter.
int previousBreakCalls = 0;
void PreviousBreak() { ++previousBreakCalls; }

TEST_F(DisplayTest, StartUpTakesOverCtrlBreakUntilTheEnd) {
  pc::ConfigureVideo(pc::VideoConfig{});
  // The handler goes in before start-up so that it is the one saved and later put back.
  pc::SetVector(0x1B, &PreviousBreak);
  previousBreakCalls = 0;
  ConsoleStart();
  InitScreenLayer();
  // A count of 0 shows that the new handler does not pass the interrupt on to the old one.
  pc::RaiseInterrupt(0x1B);
  EXPECT_EQ(previousBreakCalls, 0);
  // Halt throws HaltSignal here, so the test goes on afterwards and can check that the old vector
  // is back.
  EXPECT_THROW(pc::Halt(2), pc::HaltSignal);
  EXPECT_EQ(pc::GetVector(0x1B), &PreviousBreak);
}

TEST_F(DisplayTest, RefreshResetsWindowAndSnowDecision) {
  pc::VideoConfig config;
  config.adapter = pc::Adapter::CGA;
  Start(config);
  ASSERT_TRUE(consoleState.snowCheck);
  // Both settings are moved away from their start-up values first, so the checks hold only if
  // RefreshVideoState works them out again.
  SetWindow(5, 5, 10, 10);
  consoleState.snowCheck = false;
  RefreshVideoState();
  EXPECT_TRUE(consoleState.snowCheck);
  EXPECT_EQ(consoleState.windowLeft, 0);
  EXPECT_EQ(consoleState.windowBottom, 24);
}

TEST_F(DisplayTest, ReadVideoModeKeepsTheDenseFlagForDetectAdapter) {
  pc::VideoConfig config;
  config.rows = 50;
  Start(config);
  ASSERT_NE(consoleState.videoMode & denseTextFlag, 0);
  ReadVideoMode();
  // 103h is the dense flag, 100h, together with mode 3. ReadVideoMode must not drop the flag when
  // it reads the mode again, and DetectAdapter then has to reach the same value, not add to it.
  EXPECT_EQ(consoleState.videoMode, 0x103);
  DetectAdapter();
  EXPECT_EQ(consoleState.videoMode, 0x103);
  EXPECT_EQ(screenLastRow, 49);
}

}  // namespace
