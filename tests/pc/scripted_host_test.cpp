// The test support everyone builds on: key codes of the US layout, the screen snapshot and
// its highlight runs, the scripted host's drive, printers and clock.
#include "support/scripted_host.h"

#include <gtest/gtest.h>

#include "pc/dos.h"
#include "pc/machine.h"

namespace {

using namespace stikrtest;

// A key code holds the scan code in the high byte and the character in the low byte. Ctrl keeps
// the scan code and cuts the letter to its low five bits, so 'p' (70h) becomes 10h. Alt leaves the
// character 0, and Alt with a digit has scan codes of its own: 78h for '1', not 02h. Keypad 7
// shares 47h with Home and differs by its character.
TEST(KeyCodes, FollowTheUsLayout) {
  const std::pair<std::uint16_t, std::uint16_t> cases[] = {
      {Key('p'), 0x1970},  {Key('P'), 0x1950},  {Ctrl('p'), 0x1910}, {Ctrl('P'), 0x1910},
      {Alt('p'), 0x1900},  {Key('a'), 0x1E61},  {Key('z'), 0x2C7A},  {Key('m'), 0x326D},
      {Key('q'), 0x1071},  {Key('l'), 0x266C},  {Key('1'), 0x0231},  {Key('0'), 0x0B30},
      {Key('!'), 0x0221},  {Key('$'), 0x0524},  {Key('-'), 0x0C2D},  {Key('+'), 0x0D2B},
      {Key('.'), 0x342E},  {Key('\\'), 0x2B5C}, {Key(':'), 0x273A},  {Key('*'), 0x092A},
      {Key(' '), 0x3920},  {Key('\r'), 0x1C0D}, {Key(27), 0x011B},   {Key('\b'), 0x0E08},
      {Alt('1'), 0x7800},  {Alt('0'), 0x8100},  {Ctrl('c'), 0x2E03},
      {Esc, 0x011B},       {Enter, 0x1C0D},     {Space, 0x3920},     {Backspace, 0x0E08},
      {F1, 0x3B00},        {Home, 0x4700},      {Up, 0x4800},        {PgUp, 0x4900},
      {Left, 0x4B00},      {Right, 0x4D00},     {End, 0x4F00},       {Down, 0x5000},
      {PgDn, 0x5100},      {Keypad7, 0x4737},   {Keypad3, 0x5133},   {CtrlBreak, 0x0000},
  };
  for (const auto& [key, code] : cases) EXPECT_EQ(key, code) << std::hex << code;
  // Shift shows in the character, not in the scan code: 'H' is 2348h, with the scan code of 'h'.
  EXPECT_EQ(Keys("Hi!"), (std::vector<std::uint16_t>{0x2348, 0x1769, 0x0221}));
  // A character without a key is refused by an exception, so a mistyped test key cannot turn into
  // some other key.
  EXPECT_THROW(Key('\x01'), std::invalid_argument);
  EXPECT_THROW(Ctrl('1'), std::invalid_argument);
}

class SupportTest : public PcTest {};

TEST_F(SupportTest, ScreenSnapshotReadsTheShownPageAndFindsHighlights) {
  // The markers take no cell: the blank and the 'P' become reverse, and "rint single" follows in
  // the normal attribute.
  const char* text = "\x12 P\x12rint single";  // bytes 12h mark the reverse-video part below
  std::uint16_t col = 0;
  bool reverse = false;
  for (const char* p = text; *p; ++p) {
    if (*p == '\x12') {
      reverse = !reverse;
      continue;
    }
    // A cell is two bytes, character first, so row 25 starts at byte 24 * 80 * 2 = 3840.
    pc::WriteWord(0xB800, static_cast<std::uint16_t>((24 * 80 + col++) * 2),
                  static_cast<std::uint16_t>((reverse ? 0x7000 : 0x0700) | std::uint8_t(*p)));
  }
  pc::WriteWord(0xB800, static_cast<std::uint16_t>((24 * 80 + 20) * 2), 0x7058);
  Screen s = Screen::Capture();
  // The text fills 13 cells and seven blanks lead to cell 20, which is column 21 counted from 1.
  EXPECT_EQ(s.Trimmed(25), " Print single" + std::string(7, ' ') + "X");
  EXPECT_EQ(s.Row(25).size(), 80u);
  EXPECT_EQ(s.Text(2, 25, 5), "Print");
  EXPECT_EQ(s.Char(2, 25), 'P');
  EXPECT_EQ(s.Attr(2, 25), 0x70);
  // A run is a 1-based column and its text. The blank before 'P' belongs to the run because the
  // attribute decides, not the character.
  EXPECT_EQ(s.ReverseRuns(25), (std::vector<Screen::Run>{{1, " P"}, {21, "X"}}));
  EXPECT_EQ(s.Highlighted(25), (std::vector<std::string>{" P", "X"}));
  EXPECT_TRUE(s.Contains("rint sin"));
  EXPECT_FALSE(s.Contains("Print  single"));
  // Writing to video memory directly leaves the cursor where it was.
  EXPECT_EQ(s.cursorColumn, 1);
  EXPECT_EQ(s.cursorRow, 1);
}

TEST_F(SupportTest, ReverseRunsFollowTheNormalAttribute) {
  // The swap drops the bright bit, since a background colour has three bits here: foreground Fh
  // becomes background 7.
  pc::WriteWord(0xB800, 0, 0x7141);  // 1Fh reversed is 71h
  pc::WriteWord(0xB800, 2, 0x7042);
  Screen s = Screen::Capture();
  // A cell counts as highlighted when it reverses the given normal attribute. 70h is the reverse
  // of the default 07h, so the two calls find different cells.
  EXPECT_EQ(s.Highlighted(1, 0x1F), (std::vector<std::string>{"A"}));
  EXPECT_EQ(s.Highlighted(1), (std::vector<std::string>{"B"}));
}

TEST_F(SupportTest, ScreenSnapshotFollowsACursorOnAnotherPage) {
  pc::VideoConfig c;
  c.page = 2;
  c.cursorColumn = 9;
  c.cursorRow = 4;
  pc::ConfigureVideo(c);
  // A page of 80 by 25 takes 1000h bytes, or 100h in segment terms, so page 2 starts at B800h +
  // 200h.
  pc::WriteWord(0xBA00, 0, 0x0741);
  Screen s = Screen::Capture();
  EXPECT_EQ(s.Char(1, 1), 'A');
  // The configuration counts the cursor from 0, the snapshot from 1.
  EXPECT_EQ(s.cursorColumn, 10);
  EXPECT_EQ(s.cursorRow, 5);
  EXPECT_FALSE(s.cursorHidden);
}

TEST_F(SupportTest, DriveCIsTheTemporaryDirectory) {
  // The file is made with a host path and then found by its DOS name, so both must lead to the
  // same directory.
  File("LABELS/A.LBL", "x\r\n");
  pc::SearchRec rec;
  EXPECT_EQ(pc::FindFirst("C:\\LABELS\\*.LBL", pc::kAttrAnyFile, rec), 0);
  EXPECT_EQ(rec.name, "A.LBL");
}

TEST_F(SupportTest, PrinterBytesGoToTheTargetFile) {
  pc::TextOutput out;
  pc::OpenTextOutput(out, "LPT3");
  // Given as raw bytes with their length, so the reset code and the line end have to arrive
  // unchanged.
  const std::uint8_t bytes[] = {0x1B, 0x40, 'A', '\r', '\n'};
  pc::WriteText(out, bytes, sizeof bytes);
  // The output is closed before its file is read, so nothing can still be waiting in a buffer.
  pc::CloseTextOutput(out);
  EXPECT_EQ(Printed(3), std::string("\x1B@A\r\n"));
  EXPECT_EQ(Printed(1), "");
}

TEST_F(SupportTest, ClockIsFixedAndSettable) {
  // The seconds are not named and therefore start at 0, which the last check relies on.
  Host().SetClock({.year = 2001, .month = 12, .day = 24, .dayOfWeek = 1, .hour = 23, .minute = 59});
  std::uint16_t year;
  std::uint8_t month, day, dow, hour, minute, second, hundredths;
  pc::GetDate(year, month, day, dow);
  pc::GetTime(hour, minute, second, hundredths);
  EXPECT_EQ(year, 2001);
  EXPECT_EQ(month, 12);
  EXPECT_EQ(day, 24);
  EXPECT_EQ(dow, 1);
  EXPECT_EQ(hour, 23);
  EXPECT_EQ(minute, 59);
  // If the clock followed the delay, the second would read 5.
  pc::DelayMs(5000);  // virtual time passes; the clock stays
  pc::GetTime(hour, minute, second, hundredths);
  EXPECT_EQ(minute, 59);
  EXPECT_EQ(second, 0);
}

TEST(TempDirTest, WritesReadsAndRemovesEverything) {
  std::string path;
  {
    // The inner block ends the directory's life before the last check; its path is kept outside
    // for that.
    TempDir dir;
    path = dir.Path();
    // The parent directories a and a/b are created on the way.
    dir.Write("a/b/c.txt", "abc");
    dir.MakeDir("d");
    EXPECT_EQ(dir.Read("a/b/c.txt"), "abc");
    EXPECT_TRUE(dir.Exists("d"));
    // A missing file reads as empty, so Read alone cannot tell it from an empty one; Exists can.
    EXPECT_EQ(dir.Read("missing"), "");
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
