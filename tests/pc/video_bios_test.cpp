// The video BIOS personalities, the BIOS data area set-up, the cursor functions with the
// CRT controller, teletype, scrolling and the display snapshot.
#include <gtest/gtest.h>

#include <string>

#include "pc/machine.h"
#include "support/scripted_host.h"

namespace {

using pc::Adapter;
using pc::Registers;
using pc::VideoConfig;

constexpr std::uint16_t kBda = pc::kBiosDataSegment;

// Takes the registers by value, so a caller still holds its originals and can compare them with
// what Int10 returned.
Registers Call(Registers regs) {
  pc::Int10(regs);
  return regs;
}

// The registers not given here keep their defaults. Tests that need SI, DI, BP or ES set them
// afterwards.
Registers WithAx(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0) {
  Registers r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  return r;
}

// The index registers and ES are compared as well, since a BIOS function may return a pointer in
// them.
bool SameRegisters(const Registers& a, const Registers& b) {
  return a.ax == b.ax && a.bx == b.bx && a.cx == b.cx && a.dx == b.dx && a.si == b.si && a.di == b.di &&
         a.bp == b.bp && a.es == b.es;
}

// Page, columns and cursor stay at the VideoConfig defaults unless a test changes them on the
// result.
VideoConfig Config(Adapter adapter, std::uint8_t mode, std::uint8_t rows = 25, bool mono = false) {
  VideoConfig c;
  c.adapter = adapter;
  c.mode = mode;
  c.rows = rows;
  c.monoMonitor = mono;
  return c;
}

class VideoBiosTest : public stikrtest::PcTest {};

// ---- Which BIOS answers which detection query.

struct PersonalityCase {
  const char* name;
  VideoConfig config;
  // A BIOS that knows the call repeats the function number in AL.
  bool answersVgaState;   // 1Ch: AL = 1Ch
  bool answersMcga;       // 12h BL=32h: AL = 12h
  // Kept apart from the mode, because a monochrome monitor can also be set beside a colour mode.
  int egaMonitor;         // 12h BL=10h: BH (0 colour, 1 mono), -1 no answer
  // Stays 0 for the adapters before EGA and for MCGA, so a reader must take 0 as "25 rows", not as
  // one row.
  std::uint8_t rowsMinusOne;  // 0040:0084
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// base beside the fixture's.
class Personalities : public VideoBiosTest, public testing::WithParamInterface<PersonalityCase> {};

TEST_P(Personalities, AnswerTheDetectionQueriesAsTheirBiosDoes) {
  const PersonalityCase& c = GetParam();
  pc::ConfigureVideo(c.config);

  // AL goes in as 0, so 1Ch can come back only if the BIOS wrote it.
  Registers vga = Call(WithAx(0x1C00, 0x1234, 0xFFFF));
  EXPECT_EQ(vga.al() == 0x1C, c.answersVgaState);

  Registers mcga = Call(WithAx(0x1200, 0x0032));
  EXPECT_EQ(mcga.al() == 0x12, c.answersMcga);

  // BH = FFh and CX = FFFFh are no valid answers, so finding them unchanged proves that the BIOS
  // did not respond.
  Registers ega = Call(WithAx(0x1200, 0xFF10, 0xFFFF));
  if (c.egaMonitor < 0) {
    EXPECT_EQ(ega.cx, 0xFFFF);
    EXPECT_EQ(ega.bh(), 0xFF);
  } else {
    EXPECT_NE(ega.cx, 0xFFFF);
    EXPECT_EQ(ega.bh(), c.egaMonitor);
    EXPECT_LE(ega.bl(), 3);  // memory size code
  }
  EXPECT_EQ(pc::ReadByte(kBda, pc::kBdaRowsMinusOne), c.rowsMinusOne);
}

// VGA answers the MCGA query too, so 12h alone cannot tell the two apart; 1Ch does.
// EgaMonoBesideCga shows that the monitor, not the mode, decides BH. The rows byte is one less
// than the configured height, such as 42 for 43 rows.
INSTANTIATE_TEST_SUITE_P(
    Adapters, Personalities,
    testing::Values(PersonalityCase{"Mda", Config(Adapter::MDA, 7), false, false, -1, 0},
                    PersonalityCase{"Cga", Config(Adapter::CGA, 3), false, false, -1, 0},
                    PersonalityCase{"CgaBlackAndWhite", Config(Adapter::CGA, 2), false, false, -1, 0},
                    PersonalityCase{"Mcga", Config(Adapter::MCGA, 3), false, true, -1, 0},
                    PersonalityCase{"EgaColour", Config(Adapter::EGA, 3), false, false, 0, 24},
                    PersonalityCase{"EgaColour43", Config(Adapter::EGA, 3, 43), false, false, 0, 42},
                    PersonalityCase{"EgaMono", Config(Adapter::EGA, 7, 25, true), false, false, 1, 24},
                    PersonalityCase{"EgaMonoBesideCga", Config(Adapter::EGA, 3, 25, true), false, false, 1, 24},
                    PersonalityCase{"Vga", Config(Adapter::VGA, 3), true, true, 0, 24},
                    PersonalityCase{"Vga28", Config(Adapter::VGA, 3, 28), true, true, 0, 27},
                    PersonalityCase{"Vga43", Config(Adapter::VGA, 3, 43), true, true, 0, 42},
                    PersonalityCase{"Vga50", Config(Adapter::VGA, 3, 50), true, true, 0, 49},
                    PersonalityCase{"VgaMono", Config(Adapter::VGA, 7, 25, true), true, true, 1, 24}),
    [](const testing::TestParamInfo<PersonalityCase>& info) { return info.param.name; });

// Detection code recognises an absent function by its untouched registers, so a stray change here
// could pass for an answer.
TEST_F(VideoBiosTest, UnknownFunctionsAndSubfunctionsLeaveEveryRegisterAlone) {
  const VideoConfig configs[] = {Config(Adapter::MDA, 7), Config(Adapter::CGA, 3), Config(Adapter::MCGA, 3),
                                 Config(Adapter::EGA, 3), Config(Adapter::VGA, 3)};
  // Functions no modelled BIOS knows, and subfunctions of 12h and 1Ch it does not answer.
  const std::uint16_t axes[] = {0x0400, 0x0A41, 0x1000, 0x1130, 0x1300, 0x1A00, 0x1B00, 0x2000, 0xFF00};
  for (const VideoConfig& config : configs) {
    pc::ConfigureVideo(config);
    for (std::uint16_t ax : axes) {
      Registers before = WithAx(ax, 0xBEEF, 0xFFFF, 0x1357);
      // Different values, so that registers exchanged with one another would be noticed.
      before.si = 1, before.di = 2, before.bp = 3, before.es = 4;
      EXPECT_TRUE(SameRegisters(Call(before), before)) << "adapter " << int(config.adapter) << " ax " << std::hex << ax;
    }
    // 12h and 1Ch are answered for some subfunctions, so an unknown one must be refused by its BL
    // or AL, not by its AH.
    Registers alternate = WithAx(0x1200, 0xFF20, 0xFFFF, 0x1357);
    EXPECT_TRUE(SameRegisters(Call(alternate), alternate)) << "12h BL=20h on " << int(config.adapter);
    Registers stateSave = WithAx(0x1C07, 0xFF20, 0xFFFF, 0x1357);
    EXPECT_TRUE(SameRegisters(Call(stateSave), stateSave)) << "1Ch AL=07h on " << int(config.adapter);
  }
}

// ---- BIOS data area and CRT controller after ConfigureVideo.

TEST_F(VideoBiosTest, ConfigureSetsTheBiosDataAreaForTheShownPage) {
  VideoConfig c = Config(Adapter::VGA, 3);
  c.page = 1;
  c.cursorType = 0x0067;
  c.cursorColumn = 4;
  c.cursorRow = 2;
  // A cursor off the top left corner on a page other than 0 makes a forgotten page offset or row
  // visible in the checks below.
  c.attributeAtCursor = 0x8F;
  pc::ConfigureVideo(c);
  EXPECT_EQ(pc::ReadByte(kBda, pc::kBdaVideoMode), 3);
  EXPECT_EQ(pc::ReadWord(kBda, pc::kBdaColumns), 80);
  // 80 * 25 * 2 is 4000 bytes, rounded up to 1000h (4096).
  EXPECT_EQ(pc::ReadWord(kBda, pc::kBdaPageSize), 0x1000);
  EXPECT_EQ(pc::ReadWord(kBda, pc::kBdaPageOffset), 0x1000);
  EXPECT_EQ(pc::ReadByte(kBda, pc::kBdaActivePage), 1);
  EXPECT_EQ(pc::ReadWord(kBda, pc::kBdaCrtcPort), 0x3D4);
  EXPECT_EQ(pc::ReadWord(kBda, pc::kBdaCursorType), 0x0067);
  // The slots hold one word per page, so page 1 is at +2; the row is in the high byte and the
  // column in the low one.
  EXPECT_EQ(pc::ReadWord(kBda, pc::kBdaCursorSlots + 2), 0x0204);  // page 1: row 2, column 4
  EXPECT_EQ(pc::ReadWord(kBda, pc::kBdaCursorSlots), 0x0000);
  // Start address and cursor location count cells from the start of video memory.
  EXPECT_EQ(pc::CrtcRegister(0x0C) << 8 | pc::CrtcRegister(0x0D), 0x0800);
  EXPECT_EQ(pc::CrtcRegister(0x0E) << 8 | pc::CrtcRegister(0x0F), 0x0800 + 2 * 80 + 4);
  // The cursor type splits into its start line (high byte, register 0Ah) and end line (low byte,
  // register 0Bh).
  EXPECT_EQ(pc::CrtcRegister(0x0A), 0x00);
  EXPECT_EQ(pc::CrtcRegister(0x0B), 0x67);
  // Page 1 of colour memory is at B900h; the cell at the cursor carries the attribute.
  EXPECT_EQ(pc::ReadByte(0xB900, (2 * 80 + 4) * 2 + 1), 0x8F);
  EXPECT_EQ(pc::ReadByte(0xB900, (2 * 80 + 4) * 2), ' ');
  // The cells away from the cursor keep the normal attribute.
  EXPECT_EQ(pc::ReadByte(0xB900, 1), 0x07);
}

TEST_F(VideoBiosTest, MonochromeModeUsesB000AndTheMonoCrtc) {
  VideoConfig c = Config(Adapter::MDA, 7);
  c.attributeAtCursor = 0x70;
  pc::ConfigureVideo(c);
  EXPECT_EQ(pc::ReadWord(kBda, pc::kBdaCrtcPort), 0x3B4);
  // The cursor is at 0,0 by default, so its attribute is the second byte of video memory.
  EXPECT_EQ(pc::ReadByte(0xB000, 1), 0x70);
  pc::DisplaySnapshot d = pc::Display();
  EXPECT_TRUE(d.monochrome);
  EXPECT_EQ(d.cells, pc::Linear(0xB000, 0));
  // Only the active display's controller moves the shown cursor.
  pc::OutPort(0x3D4, 0x0F);
  // The index port selects a register and the port after it carries the data. With the mono
  // display active, the colour pair must have no effect.
  pc::OutPort(0x3D5, 0x55);
  EXPECT_EQ(pc::CrtcRegister(0x0F), 0);
  pc::OutPort(0x3B4, 0x0F);
  pc::OutPort(0x3B5, 0x55);
  EXPECT_EQ(pc::CrtcRegister(0x0F), 0x55);
  // The data port reads back the register selected last.
  EXPECT_EQ(pc::InPort(0x3B5), 0x55);
}

TEST_F(VideoBiosTest, ConfigureBlanksEveryPageOfBothAdapters) {
  // BF00h is the last 1000h-byte page of colour memory, so clearing the first page alone would not
  // pass.
  for (std::uint16_t segment : {0xB000, 0xB800, 0xBF00}) pc::WriteWord(segment, 0x00FE, 0x4E41);
  pc::ConfigureVideo(Config(Adapter::VGA, 3));
  // 0720h is a blank in attribute 07h.
  for (std::uint16_t segment : {0xB000, 0xB800, 0xBF00}) EXPECT_EQ(pc::ReadWord(segment, 0x00FE), 0x0720);
}

// ---- Cursor functions.

TEST_F(VideoBiosTest, SetCursorShapeWritesTheBiosWordAndTheCrtc) {
  // Bit 5 of the start line hides the cursor, so it has to reach both places unmasked.
  Call(WithAx(0x0100, 0, 0x2000));
  EXPECT_EQ(pc::ReadWord(kBda, pc::kBdaCursorType), 0x2000);
  EXPECT_EQ(pc::CrtcRegister(0x0A), 0x20);
  EXPECT_EQ(pc::CrtcRegister(0x0B), 0x00);
  Registers r = Call(WithAx(0x0300));
  EXPECT_EQ(r.cx, 0x2000);
}

TEST_F(VideoBiosTest, SetCursorPositionMovesTheShownCursorOnlyForTheShownPage) {
  VideoConfig c = Config(Adapter::VGA, 3);
  c.page = 1;
  pc::ConfigureVideo(c);
  // BH names the page, DH the row and DL the column.
  Call(WithAx(0x0200, 0x0100, 0, 0x0A05));  // page 1, row 10, column 5
  EXPECT_EQ(pc::ReadWord(kBda, pc::kBdaCursorSlots + 2), 0x0A05);
  std::uint16_t location = 0x0800 + 10 * 80 + 5;
  EXPECT_EQ(pc::CrtcRegister(0x0E) << 8 | pc::CrtcRegister(0x0F), location);
  Call(WithAx(0x0200, 0x0300, 0, 0x0102));  // page 3 is not shown
  EXPECT_EQ(pc::ReadWord(kBda, pc::kBdaCursorSlots + 6), 0x0102);
  // Page 3 keeps its own position in its slot, but the controller goes on showing the cursor of
  // page 1.
  EXPECT_EQ(pc::CrtcRegister(0x0E) << 8 | pc::CrtcRegister(0x0F), location);
  Registers page3 = Call(WithAx(0x0300, 0x0300));
  EXPECT_EQ(page3.dx, 0x0102);
  // The shape is shared by the pages; reading page 3 gives the default 0607h.
  EXPECT_EQ(page3.cx, 0x0607);
  Registers page1 = Call(WithAx(0x0300, 0x0100));
  EXPECT_EQ(page1.dx, 0x0A05);
}

TEST_F(VideoBiosTest, ReadModeReportsModeColumnsAndPage) {
  // Function 0Fh returns the bit, while the mode byte in the BIOS data area holds the plain 3.
  VideoConfig c = Config(Adapter::EGA, 0x83);  // mode 3 set without clearing: bit 7 reported
  c.page = 2;
  pc::ConfigureVideo(c);
  // BL goes in as FFh to show that the call sets BH alone.
  Registers r = Call(WithAx(0x0F00, 0x00FF));
  EXPECT_EQ(r.al(), 0x83);
  EXPECT_EQ(r.ah(), 80);
  EXPECT_EQ(r.bh(), 2);
  EXPECT_EQ(r.bl(), 0xFF);
  EXPECT_EQ(pc::ReadByte(kBda, pc::kBdaVideoMode), 3);

  VideoConfig narrow = Config(Adapter::CGA, 1);
  narrow.columns = 40;
  pc::ConfigureVideo(narrow);
  r = Call(WithAx(0x0F00));
  EXPECT_EQ(r.al(), 1);
  EXPECT_EQ(r.ah(), 40);
  // 40 * 25 * 2 is 2000 bytes, rounded up to 0800h (2048).
  EXPECT_EQ(pc::ReadWord(kBda, pc::kBdaPageSize), 0x0800);
}

TEST_F(VideoBiosTest, ReadCharacterAndAttributeAtTheCursorOfAPage) {
  pc::ConfigureVideo(Config(Adapter::VGA, 3));
  // The same cell gets a different word on each page, so a read from the wrong page shows.
  pc::WriteWord(0xB800, (3 * 80 + 7) * 2, 0x1E41);  // page 0
  pc::WriteWord(0xB900, (3 * 80 + 7) * 2, 0x4F42);  // page 1
  // Function 08h reads at the named page's own cursor, so both cursors have to be placed first.
  Call(WithAx(0x0200, 0x0000, 0, 0x0307));
  Call(WithAx(0x0200, 0x0100, 0, 0x0307));
  // The character comes back in AL and the attribute in AH, the same order as the word in memory.
  EXPECT_EQ(Call(WithAx(0x0800, 0x0000)).ax, 0x1E41);
  EXPECT_EQ(Call(WithAx(0x0800, 0x0100)).ax, 0x4F42);
}

TEST_F(VideoBiosTest, WriteRepeatedCharacterLeavesTheCursor) {
  Call(WithAx(0x0200, 0, 0, 0x0000 | 78));  // row 0, column 78
  // Cells 78 to 81 are filled, the last two being the start of row 1; cell 82 must stay blank.
  Call(WithAx(0x0958, 0x001F, 4));          // 'X' in 1Fh, 4 times: wraps to row 1
  EXPECT_EQ(pc::ReadWord(0xB800, 78 * 2), 0x1F58);
  EXPECT_EQ(pc::ReadWord(0xB800, 81 * 2), 0x1F58);
  EXPECT_EQ(pc::ReadWord(0xB800, 82 * 2), 0x0720);
  EXPECT_EQ(pc::ReadWord(kBda, pc::kBdaCursorSlots), 78);
}

// ---- Teletype and scrolling.

TEST_F(VideoBiosTest, TeletypeWritesKeepsTheAttributeAndHandlesControlCharacters) {
  pc::WriteByte(0xB800, 1, 0x4E);
  // The backspace moves left without erasing, so 'C' replaces 'B'. The bell rings but takes no
  // cell, which leaves the cursor just after 'D'.
  for (char ch : std::string("AB\bC\r\nD\a")) Call(WithAx(static_cast<std::uint16_t>(0x0E00 | std::uint8_t(ch))));
  stikrtest::Screen s = stikrtest::Screen::Capture();
  EXPECT_EQ(s.Trimmed(1), "AC");
  // Teletype writes the character byte and leaves the attribute that was already in the cell.
  EXPECT_EQ(s.Attr(1, 1), 0x4E);
  EXPECT_EQ(s.Trimmed(2), "D");
  EXPECT_EQ(s.cursorColumn, 2);
  EXPECT_EQ(s.cursorRow, 2);
  // The machine counts the bell and passes it on to the host as well.
  EXPECT_EQ(pc::BellCount(), 1u);
  EXPECT_EQ(Host().bells, 1u);
}

TEST_F(VideoBiosTest, TeletypeWrapsAtTheRightEdgeAndScrollsAtTheBottom) {
  pc::WriteWord(0xB800, 0, 0x0731);  // '1' in row 1
  // Places the cursor in the last cell of the screen, row 25, column 80.
  Call(WithAx(0x0200, 0, 0, (24 << 8) | 79));
  pc::WriteByte(0xB800, (24 * 80) * 2 + 1, 0x1F);  // where the wrapped cursor lands
  Call(WithAx(0x0E5A));  // 'Z' in the last cell: the cursor wraps, the screen scrolls
  stikrtest::Screen s = stikrtest::Screen::Capture();
  // 'Z' was written on row 25 and moved up with the scroll.
  EXPECT_EQ(s.Char(80, 24), 'Z');
  EXPECT_EQ(s.Trimmed(25), "");
  EXPECT_EQ(s.Attr(1, 25), 0x1F);  // the new row takes the attribute found at the cursor
  EXPECT_NE(s.Char(1, 1), '1');
  EXPECT_EQ(s.cursorColumn, 1);
  EXPECT_EQ(s.cursorRow, 25);
}

TEST_F(VideoBiosTest, ScrollUpAndDownMoveOnlyTheWindow) {
  // A different letter for each row, 'A' to 'Y', shows where every moved line came from.
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col)
      pc::WriteWord(0xB800, static_cast<std::uint16_t>((row * 80 + col) * 2),
                    static_cast<std::uint16_t>(0x0700 | ('A' + row)));
  // AL is the number of lines, BH the attribute for the emptied rows, and CX and DX the top left
  // and bottom right corners, inclusive.
  Call(WithAx(0x0602, 0x1E00, 0x0203, 0x0506));  // rows 2..5, columns 3..6 up by 2
  stikrtest::Screen s = stikrtest::Screen::Capture();
  // Row 3 was all 'C'. Its four window cells take the 'E' from two rows below, and the cells on
  // either side stay.
  EXPECT_EQ(s.Text(3, 3, 6), "CEEEEC");
  EXPECT_EQ(s.Text(3, 4, 6), "DFFFFD");
  EXPECT_EQ(s.Text(3, 5, 6), "E    E");
  // The rows emptied at the bottom of the window take the attribute from BH.
  EXPECT_EQ(s.Attr(4, 6), 0x1E);
  EXPECT_EQ(s.Text(3, 7, 6), "GGGGGG");

  Call(WithAx(0x0701, 0x0700, 0x0000, 0x184F));  // whole screen down by one
  s = stikrtest::Screen::Capture();
  EXPECT_EQ(s.Trimmed(1), "");
  EXPECT_EQ(s.Char(1, 2), 'A');
  // 'X' comes down from row 24, and the 'Y' of row 25 falls off the screen.
  EXPECT_EQ(s.Char(1, 25), 'X');

  Call(WithAx(0x0600, 0x7000, 0x0000, 0x184F));  // 0 lines: clear
  s = stikrtest::Screen::Capture();
  EXPECT_EQ(s.Trimmed(13), "");
  EXPECT_EQ(s.Attr(80, 25), 0x70);
}

TEST_F(VideoBiosTest, DisplaySnapshotFollowsTheShownPageAndCursor) {
  VideoConfig c = Config(Adapter::VGA, 3, 50);
  c.page = 1;
  c.cursorRow = 49;
  c.cursorColumn = 79;
  pc::ConfigureVideo(c);
  pc::DisplaySnapshot d = pc::Display();
  EXPECT_EQ(d.rows, 50);
  EXPECT_EQ(d.columns, 80);
  EXPECT_FALSE(d.monochrome);
  // 80 * 50 * 2 is 8000 bytes, rounded up to 2000h, so page 1 starts further on than it does with
  // 25 rows.
  EXPECT_EQ(pc::ReadWord(kBda, pc::kBdaPageSize), 0x2000);
  EXPECT_EQ(d.cells, pc::Linear(0xB800, 0x2000));
  // cells is an address in bytes, while startAddress and cursorLocation count cells: 2000h bytes
  // are cell 1000h.
  EXPECT_EQ(d.startAddress, 0x1000);
  EXPECT_EQ(d.cursorLocation, 0x1000 + 49 * 80 + 79);
  EXPECT_EQ(d.cursorStart, 0x06);
  EXPECT_EQ(d.cursorEnd, 0x07);
}

}  // namespace
