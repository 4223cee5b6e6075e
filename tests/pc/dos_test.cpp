// The program-facing DOS services on the scripted PC: text files, printer output with the
// Ctrl-C check, printer status, the clock and the drive calls.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/scripted_host.h"

namespace {

using stikrtest::PcTest;

// Runs the text file, printer, clock and drive services against the scripted PC and checks return
// codes, printed bytes, screen text and halt codes. Reading goes through the fixture's one text
// file, whose buffer, position and fill count some tests also use directly. Printing goes through
// Write to an opened output, and Printed gives back what reached the port. Calls expected to end
// the program run inside HaltCode, which hands the exit code to the test so that it can go on
// checking. Printer targets, queued keys and the host clock have to be set before the write that
// depends on them.
class Dos : public PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    pc::ResetDosExitProc();
  }
  // The file is closed even when a test never opened it or has closed it already, so closing a
  // closed file has to be harmless.
  void TearDown() override {
    pc::CloseTextFile(file);
    PcTest::TearDown();
  }
  // The length goes along with the pointer, so NUL bytes and bytes above 7Fh reach the printer
  // like any others.
  static void Write(pc::TextOutput& output, std::string_view bytes) {
    pc::WriteText(output, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  // Captures the screen at the moment of the call, so it has to come after the HaltCode that
  // produces the report.
  bool ScreenShows(std::string_view text) { return stikrtest::Screen::Capture().Contains(text); }

  // Starts out closed; the run-time error 103 test relies on that and never opens it.
  pc::TextFile file;
};

// Byte i is (7i + i/256) mod 256. As 7 is odd, each full run of 256 holds every value once, and
// the i/256 term shifts each run by one: byte 0 is 0, byte 256 is 1, byte 4096 is 16. A block that
// is repeated, skipped or swapped therefore shows up in a comparison.
std::string Pattern(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i)
    bytes.push_back(static_cast<char>((i * 7 + i / 256) & 0xFF));
  return bytes;
}

TEST_F(Dos, TextFileReadsByteByByteThroughTheBuffer) {
  // 10000 bytes take three fills of the 4096-byte buffer: 4096, 4096 and 1808. The pattern
  // includes 1Ah, so that byte must not end the reading early.
  std::string bytes = Pattern(10000);
  File("labels/big.lbl", bytes);
  ASSERT_EQ(pc::OpenTextFile(file, "LABELS\\BIG.LBL"), pc::kDosOk);
  EXPECT_TRUE(file.open);
  std::string read;
  for (;;) {
    // Peeking comes first and must agree with the read that follows, also across a refill and at
    // the end, where both give -1.
    int peeked = pc::PeekTextByte(file);
    int byte = pc::ReadTextByte(file);
    ASSERT_EQ(peeked, byte);
    // The end is negative, so a data byte FFh has to arrive as 255 and not as -1.
    if (byte < 0) break;
    read.push_back(static_cast<char>(byte));
  }
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(pc::ReadTextByte(file), -1);  // the end stays the end
  EXPECT_EQ(pc::PeekTextByte(file), -1);
  pc::CloseTextFile(file);
  EXPECT_FALSE(file.open);
}

TEST_F(Dos, FillTextBufferGivesDirectAccessInBlocksOf4096) {
  std::string bytes = Pattern(4096 + 100);
  File("blocks.lbl", bytes);
  ASSERT_EQ(pc::OpenTextFile(file, "blocks.lbl"), pc::kDosOk);
  ASSERT_EQ(pc::FillTextBuffer(file), 4096u);
  EXPECT_EQ(std::string(file.buffer.begin(), file.buffer.end()), bytes.substr(0, 4096));
  // Moving the position by hand consumes bytes: 4096 - 4000 leaves the 96 expected next.
  file.position += 4000;
  EXPECT_EQ(pc::FillTextBuffer(file), 96u);  // what is left is not read again
  // Only when the position has reached the fill count does the next call read a new block.
  file.position = file.filled;
  ASSERT_EQ(pc::FillTextBuffer(file), 100u);
  EXPECT_EQ(file.position, 0u);
  // The second block is short, so only the first 100 bytes of the buffer belong to it.
  EXPECT_EQ(std::string(file.buffer.begin(), file.buffer.begin() + 100), bytes.substr(4096));
  file.position = file.filled;
  EXPECT_EQ(pc::FillTextBuffer(file), 0u);
  EXPECT_TRUE(file.atPhysicalEnd);
}

TEST_F(Dos, ReopeningStartsAtTheTop) {
  File("a.lbl", "AB");
  ASSERT_EQ(pc::OpenTextFile(file, "a.lbl"), pc::kDosOk);
  EXPECT_EQ(pc::ReadTextByte(file), 'A');
  // Opened again without a close. The B still waiting in the buffer must be dropped, or the next
  // read would return it.
  ASSERT_EQ(pc::OpenTextFile(file, "a.lbl"), pc::kDosOk);
  EXPECT_EQ(pc::ReadTextByte(file), 'A');
}

TEST_F(Dos, OpenFailuresReturnTheDosCode) {
  // Creates the directory SUB as well, which the third case then tries to open as a file.
  File("sub/x.lbl", "x");
  struct Case {
    const char* name;
    int code;
  } cases[] = {
      {"MISSING.LBL", pc::kDosFileNotFound},
      {"NODIR\\X.LBL", pc::kDosPathNotFound},
      {"SUB", pc::kDosAccessDenied},
      {"B:X.LBL", pc::kDosInvalidDrive},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::OpenTextFile(file, c.name), c.code) << c.name;
    EXPECT_FALSE(file.open) << c.name;
  }
}

TEST_F(Dos, ReadErrorEndsWithRunTimeError100) {
  // Reading /proc/self/mem at offset 0 fails with EIO: a real host read failure.
  std::filesystem::create_symlink("/proc/self/mem", DriveRoot() + "/mem");
  ASSERT_EQ(pc::OpenTextFile(file, "MEM"), pc::kDosOk);
  // The open succeeds; the error only appears when the first peek has to fill the buffer.
  EXPECT_EQ(HaltCode([&] { pc::PeekTextByte(file); }), 100);
  EXPECT_TRUE(ScreenShows("Runtime error 100"));
}

TEST_F(Dos, ReadingAClosedFileIsRunTimeError103) {
  EXPECT_EQ(HaltCode([&] { pc::ReadTextByte(file); }), 103);
}

TEST_F(Dos, PrinterDevicesOpenAlwaysAndReceiveTheBytesAtOnce) {
  pc::TextOutput output;
  ASSERT_EQ(pc::OpenTextOutput(output, "LPT1"), pc::kDosOk);
  // The explicit length of 5 keeps the final NUL, which a plain literal would lose. With the
  // pattern, 261 bytes must arrive unchanged.
  std::string bytes = Pattern(256) + std::string("\x1B@\x1Bl\x00", 5);
  Write(output, bytes);
  EXPECT_EQ(Printed(1), bytes);
  Write(output, "\r\n");
  // The output is still open here, so the bytes cannot be waiting for a close.
  EXPECT_EQ(Printed(1), bytes + "\r\n");

  struct Case {
    const char* name;
    int port;
  } names[] = {{"lpt2", 2}, {"LPT3:", 3}, {"PRN", 1}};
  for (const Case& c : names) {
    pc::TextOutput other;
    ASSERT_EQ(pc::OpenTextOutput(other, c.name), pc::kDosOk) << c.name;
    EXPECT_EQ(other.port, c.port) << c.name;
  }
  for (const char* name : {"LPT4", "LPT0", "CON", ""}) {
    pc::TextOutput other;
    EXPECT_NE(pc::OpenTextOutput(other, name), pc::kDosOk) << name;
    EXPECT_FALSE(other.open) << name;
  }
}

TEST_F(Dos, OpeningAPortWithoutAPrinterSucceedsAndItsStatusIsNotReady) {
  // The open does not look at the target, so a missing device is noticed only in the status.
  Host().SetPrinterTarget(2, "/dev/stikr-no-such-printer");
  pc::TextOutput output;
  EXPECT_EQ(pc::OpenTextOutput(output, "LPT2"), pc::kDosOk);
  // PrinterStatus counts ports from 0 while the target and the device name count from 1, so 1 here
  // is LPT2.
  EXPECT_EQ(pc::PrinterStatus(1), 0x01);
  EXPECT_EQ(pc::PrinterStatus(0), 0x90);  // LPT1 prints to a file of the scripted PC
  EXPECT_EQ(pc::PrinterStatus(3), 0x01);  // no LPT4
}

TEST_F(Dos, FailedPrinterWriteEndsWithTheRunTimeReport) {
  // /dev/full can be opened but fails every write, so the error comes from the device itself; the
  // LPT3 target lies in a directory that does not exist.
  Host().SetPrinterTarget(2, "/dev/full");
  Host().SetPrinterTarget(3, Temp() / "no-such-dir/lpt3.prn");
  pc::TextOutput device;
  pc::TextOutput file;
  ASSERT_EQ(pc::OpenTextOutput(device, "LPT2"), pc::kDosOk);
  ASSERT_EQ(pc::OpenTextOutput(file, "LPT3"), pc::kDosOk);
  EXPECT_EQ(HaltCode([&] { Write(device, "label"); }), 160);
  EXPECT_TRUE(ScreenShows("Runtime error 160"));
  EXPECT_EQ(HaltCode([&] { Write(file, "label"); }), 101);
  EXPECT_TRUE(ScreenShows("Runtime error 101"));
}

TEST_F(Dos, CtrlCWaitingRaisesInterrupt23hAndEndsTheProgramWith255) {
  pc::TextOutput output;
  ASSERT_EQ(pc::OpenTextOutput(output, "LPT1"), pc::kDosOk);
  Write(output, "first");
  // The key is queued before the write, and the check comes ahead of the output, so nothing of
  // "second" is printed.
  pc::PushKey(stikrtest::Ctrl('c'));
  EXPECT_EQ(HaltCode([&] { Write(output, "second"); }), 255);
  EXPECT_EQ(Printed(1), "first");
  EXPECT_EQ(pc::PendingKeys(), 0u);
  EXPECT_FALSE(ScreenShows("Runtime error"));
}

// Shared by the tests below because a handler is a plain function without an argument; each test
// sets it to zero first.
int ctrlCInterrupts = 0;
void CountCtrlC() { ++ctrlCInterrupts; }

// Keys typed before a Ctrl-C cannot hide it: it is found wherever it stands, taken out,
// and the keys around it stay queued in their order.
TEST_F(Dos, CtrlCCheckFindsACtrlCBehindOtherKeys) {
  ctrlCInterrupts = 0;
  pc::SetVector(0x23, CountCtrlC);  // a handler that returns: DOS goes on writing
  pc::TextOutput output;
  ASSERT_EQ(pc::OpenTextOutput(output, "LPT1"), pc::kDosOk);
  pc::PushKey(stikrtest::Key('a'));
  pc::PushKey(stikrtest::Ctrl('c'));
  pc::PushKey(stikrtest::Key('b'));
  Write(output, "1");
  EXPECT_EQ(ctrlCInterrupts, 1);
  ASSERT_EQ(pc::PendingKeys(), 2u);
  EXPECT_EQ(pc::KeyboardWaitAndRemove(), stikrtest::Key('a'));
  EXPECT_EQ(pc::KeyboardWaitAndRemove(), stikrtest::Key('b'));
  Write(output, "2");
  EXPECT_EQ(ctrlCInterrupts, 1);
  EXPECT_EQ(Printed(1), "12");
}

// For a printer that takes nothing: only keys already in the queue count, the host is not
// asked (it is the one waiting on the printer).
TEST_F(Dos, QueuedCtrlCCheckLooksOnlyAtKeysAlreadyTakenIn) {
  ctrlCInterrupts = 0;
  pc::SetVector(0x23, CountCtrlC);
  // This Ctrl-C is in the host's script, not in the queue, and must still be there at the end.
  Host().Script(std::vector<std::uint16_t>{stikrtest::Ctrl('c')});
  pc::CheckQueuedCtrlC();
  EXPECT_EQ(ctrlCInterrupts, 0);
  EXPECT_EQ(Host().ScriptLeft(), 1u);
  for (int behind : {0, 1, 20}) {
    for (int i = 0; i < behind; ++i) pc::PushKey(stikrtest::Key('a'));
    pc::PushKey(stikrtest::Ctrl('c'));
    pc::CheckQueuedCtrlC();
    EXPECT_EQ(ctrlCInterrupts, 1) << behind;
    EXPECT_EQ(pc::PendingKeys(), static_cast<std::size_t>(behind)) << "only the Ctrl-C is taken";
    // Empties the queue so that the next round has exactly its own number of keys in front of the
    // Ctrl-C.
    pc::ClearKeys();
    ctrlCInterrupts = 0;
  }
  EXPECT_EQ(Host().ScriptLeft(), 1u);
}

TEST_F(Dos, WritesMarkTheTimeSoThatTwoIdleSecondsEndAPrintJob) {
  std::string out = Temp() / "job";
  std::string done = Temp() / "done";
  // The command's cat ends only when its input is closed, so the file "done" appears only after
  // the job has ended.
  Host().SetPrinterTarget(1, "|cat > '" + out + "'; echo end > '" + done + "'");
  pc::TextOutput output;
  ASSERT_EQ(pc::OpenTextOutput(output, "LPT1"), pc::kDosOk);
  Host().nowMs = 50'000;
  Write(output, "label\r\n");
  // The write was marked at 50,000 ms: 1,999 ms later the job is still open, at 2,000 ms it is
  // closed.
  pc::CurrentHost().Printer(1).Tick(51'999);
  EXPECT_FALSE(std::filesystem::exists(done));
  pc::CurrentHost().Printer(1).Tick(52'000);
  EXPECT_TRUE(std::filesystem::exists(done));
  EXPECT_EQ(Temp().Read("job"), "label\r\n");
}

TEST_F(Dos, EveryEndOfTheProgramClosesThePrinterTargets) {
  std::string done = Temp() / "done";
  Host().SetPrinterTarget(3, "|cat > /dev/null; echo end > '" + done + "'");
  pc::TextOutput output;
  ASSERT_EQ(pc::OpenTextOutput(output, "LPT3"), pc::kDosOk);
  Write(output, "label");
  // No Tick is called here, so it is the halt itself that must close the pipe.
  EXPECT_EQ(HaltCode([] { pc::Halt(0); }), 0);
  EXPECT_TRUE(std::filesystem::exists(done));
}

TEST_F(Dos, ClockComesFromTheHost) {
  // The values all differ, so two swapped fields would be noticed.
  Host().SetClock({.year = 1999, .month = 12, .day = 31, .dayOfWeek = 5, .hour = 23, .minute = 59,
                   .second = 58, .hundredths = 99});
  std::uint16_t year = 0;
  std::uint8_t month = 0, day = 0, dayOfWeek = 0, hour = 0, minute = 0, second = 0, hundredths = 0;
  pc::GetDate(year, month, day, dayOfWeek);
  pc::GetTime(hour, minute, second, hundredths);
  EXPECT_EQ(year, 1999);
  EXPECT_EQ(month, 12);
  EXPECT_EQ(day, 31);
  EXPECT_EQ(dayOfWeek, 5);
  EXPECT_EQ(hour, 23);
  EXPECT_EQ(minute, 59);
  EXPECT_EQ(second, 58);
  EXPECT_EQ(hundredths, 99);
}

TEST_F(Dos, DriveCallsReachTheHostDrive) {
  File("Labels/Work.lbl", "w");
  // Drives count from 0 here, so 2 is C. GetCurrentDirectory below takes 0 for the current drive
  // and 1 for A.
  EXPECT_EQ(pc::GetCurrentDrive(), 2);
  pc::String dir;
  EXPECT_EQ(pc::GetCurrentDirectory(0, dir), pc::kDosOk);
  EXPECT_EQ(dir, "C:\\");
  EXPECT_EQ(pc::GetCurrentDirectory(1, dir), pc::kDosInvalidDrive);
  pc::SearchRec rec;
  ASSERT_EQ(pc::FindFirst("labels\\*.lbl", 0, rec), pc::kDosOk);
  EXPECT_EQ(rec.name, "WORK.LBL");
  EXPECT_EQ(pc::FindNext(rec), pc::kDosNoMoreFiles);
  // Slashes, the dot and "x/.." are resolved in the text alone; no directory x exists.
  EXPECT_EQ(pc::FExpand("labels/./x/../work.lbl"), "C:\\LABELS\\WORK.LBL");
}

}  // namespace
