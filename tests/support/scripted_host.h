// The scripted PC for tests: a pc::Host whose keys are scripted in advance, whose clock is
// fixed and whose time is virtual, with drive C: and the printer ports over a temporary
// directory. Also the key code helpers, a screen snapshot and the gtest fixtures.
//
//   class MyTest : public stikrtest::PcTest {};
//   TEST_F(MyTest, Something) {
//     Script({stikrtest::Key('p'), stikrtest::Enter});   // delivered when the program waits
//     pc::PushKey(stikrtest::F1);                        // or straight into the type-ahead queue
//     ... call the code under test ...
//     EXPECT_EQ(stikrtest::Screen::Capture().Row(25), "...");
//   }
//
// A key wait is a keyboard read that finds the queue empty (pc::KeyboardWaitAndRemove) or a
// peek right after the DOS idle call (the polling loop of a key reader); each wait delivers
// the next script entry (with the entries marked Ahead after it). Any other peek, such as a
// check for Esc while printing, sees only what is queued already. When the code waits and
// the script is empty, the host throws ScriptExhausted, so no test hangs. Each wait takes
// keyWaitMs of virtual time; SleepMs advances the virtual clock instead of sleeping.
// pc::Halt throws pc::HaltSignal (see PcTest::HaltCode).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "support/temp_dir.h"

namespace stikrtest {

// Thrown by the scripted host when the program waits for a key that the script lacks.
struct ScriptExhausted {};

// ---- Key codes (scan code high, character low), US layout.
constexpr std::uint16_t MakeKey(std::uint8_t scanCode, std::uint8_t character) {
  return static_cast<std::uint16_t>((scanCode << 8) | character);
}
// The scan code of the key that types c on a US keyboard (0 for none).
std::uint8_t ScanCodeOf(char c);
std::uint16_t Key(char c);   // the key typing c: letters, digits, punctuation, ' ', '\r', '\t', '\b', 27
std::uint16_t Ctrl(char c);  // Ctrl+letter: the control character with the letter's scan code
std::uint16_t Alt(char c);   // Alt+letter or digit: character 0 with the key's (Alt) scan code
// The keys typing each character of the text.
std::vector<std::uint16_t> Keys(std::string_view text);

constexpr std::uint16_t CtrlBreak = 0;
constexpr std::uint16_t Esc = MakeKey(0x01, 0x1B);
constexpr std::uint16_t Backspace = MakeKey(0x0E, 0x08);
constexpr std::uint16_t Tab = MakeKey(0x0F, 0x09);
constexpr std::uint16_t Enter = MakeKey(0x1C, 0x0D);
constexpr std::uint16_t Space = MakeKey(0x39, 0x20);
constexpr std::uint16_t F1 = MakeKey(0x3B, 0), F2 = MakeKey(0x3C, 0), F3 = MakeKey(0x3D, 0),
                        F4 = MakeKey(0x3E, 0), F5 = MakeKey(0x3F, 0), F6 = MakeKey(0x40, 0),
                        F7 = MakeKey(0x41, 0), F8 = MakeKey(0x42, 0), F9 = MakeKey(0x43, 0),
                        F10 = MakeKey(0x44, 0), F11 = MakeKey(0x85, 0), F12 = MakeKey(0x86, 0);
constexpr std::uint16_t Home = MakeKey(0x47, 0), Up = MakeKey(0x48, 0), PgUp = MakeKey(0x49, 0),
                        Left = MakeKey(0x4B, 0), Right = MakeKey(0x4D, 0), End = MakeKey(0x4F, 0),
                        Down = MakeKey(0x50, 0), PgDn = MakeKey(0x51, 0), Ins = MakeKey(0x52, 0),
                        Del = MakeKey(0x53, 0);
// Keypad keys with Num Lock on: the digit with the cursor key's scan code.
constexpr std::uint16_t Keypad7 = MakeKey(0x47, '7'), Keypad8 = MakeKey(0x48, '8'),
                        Keypad9 = MakeKey(0x49, '9'), Keypad2 = MakeKey(0x50, '2'),
                        Keypad3 = MakeKey(0x51, '3');

// One entry of a key script. A key marked `ahead` is typed together with the entry before
// it: both go into the queue at the same wait (for keys the program only peeks at).
struct ScriptKey {
  ScriptKey(std::uint16_t k) : key(k) {}  // NOLINT: scripts are lists of plain key codes
  ScriptKey(std::uint16_t k, bool typedAhead) : key(k), ahead(typedAhead) {}
  std::uint16_t key;
  bool ahead = false;
};
inline ScriptKey Ahead(std::uint16_t key) { return ScriptKey(key, true); }

// ---- Screen snapshot: the shown page and the cursor.
struct Screen {
  int columns = 80;
  int rows = 25;
  std::vector<std::uint8_t> cells;  // character, attribute per cell, row by row
  int cursorColumn = 1;             // 1-based, from the CRT controller's cursor location
  int cursorRow = 1;
  bool cursorHidden = false;        // cursor start line has bit 5 set
  std::uint8_t cursorStart = 0, cursorEnd = 0;

  static Screen Capture();
  std::uint8_t Char(int column, int row) const;  // 1-based
  std::uint8_t Attr(int column, int row) const;
  std::string Row(int row) const;                 // the whole row, bytes as they are
  std::string Text(int column, int row, int length) const;
  std::string Trimmed(int row) const;             // the row without trailing blanks
  bool Contains(std::string_view text) const;     // in any row
  std::string Dump() const;                        // all rows, for failure messages

  struct Run {
    int column;         // 1-based start
    std::string text;
    bool operator==(const Run&) const = default;
  };
  // Maximal runs of the row whose cells carry exactly this attribute.
  std::vector<Run> AttrRuns(int row, std::uint8_t attribute) const;
  // Runs in the reverse video of `normal` (07h gives 70h, 1Fh gives 71h).
  std::vector<Run> ReverseRuns(int row, std::uint8_t normal = 0x07) const;
  // The texts of the reverse-video runs of the row, in order.
  std::vector<std::string> Highlighted(int row, std::uint8_t normal = 0x07) const;
};

// ---- The scripted host.
class ScriptedHost : public pc::Host {
 public:
  // driveRoot stands for C:\, cwd is the current directory (a host path inside driveRoot);
  // printer port n writes to printerDir/lptn.prn unless SetPrinterTarget names another.
  ScriptedHost(std::string driveRoot, std::string cwd, std::string printerDir);
  ~ScriptedHost() override;

  void Script(std::initializer_list<ScriptKey> keys);
  void Script(const std::vector<std::uint16_t>& keys);
  std::size_t ScriptLeft() const { return script_.size(); }
  void SetClock(const pc::DateTime& now) { clock_ = now; }
  void SetPrinterTarget(int port, std::string target);
  std::string PrinterTarget(int port) const;
  void ClosePrinters();  // closes every opened printer target (the bytes are all there)
  // Called at each wait for a key, before the next key is delivered (also when the script
  // is exhausted, so the last screen can be recorded).
  void OnKeyWait(std::function<void()> callback) { onKeyWait_ = std::move(callback); }

  std::uint64_t bells = 0;
  std::uint64_t keyWaits = 0;
  std::uint64_t presents = 0;
  std::uint64_t restores = 0;
  std::uint64_t nowMs = 0;  // the virtual clock
  // Virtual time a human takes to press a key at a wait.
  unsigned keyWaitMs = 100;

  void Present() override;
  void WaitForKey() override;
  void PollKeys() override;
  void Idle() override;
  void Bell() override;
  void SleepMs(unsigned ms) override;
  std::uint64_t MonotonicMs() override { return nowMs; }
  pc::DateTime LocalNow() override { return clock_; }
  pc::DosDrive& Drive() override;
  pc::PrinterDevice& Printer(int port) override;
  void Restore() override { ++restores; }

 private:
  void DeliverAtWait();

  std::string root_, cwd_, printerDir_;
  std::deque<ScriptKey> script_;
  pc::DateTime clock_{};
  std::function<void()> onKeyWait_;
  std::unique_ptr<pc::DosDrive> drive_;
  std::string targets_[3];
  std::unique_ptr<pc::PrinterDevice> printers_[3];
  bool idleBeforePoll_ = false;
  std::uint64_t emptyPolls_ = 0;
};

// The halt hook of the tests: throws pc::HaltSignal.
void ThrowHaltSignal(int exitCode);

// The label files' character set as the real main takes it from STIKR_CHARSET; a value that
// main refuses before the program starts reads as the default here.
pc::TextCharset CharsetOfEnvironment();
// The code page and the ports' table settings as the real main takes them (STIKR_CODEPAGE,
// STIKR_LPTn_TABLE); a value main refuses leaves the defaults.
void TakeCodePageOfEnvironment();

// ---- Fixtures. PcTest: the program's state reset (pc::ResetProgramState: the machine a VGA
// in mode 3, 80 x 25, an empty 256 KiB heap, no exit procedures, and every module linked in
// as at start), the command line "STIKR.EXE", a scripted host over a temporary
// directory (drive root TempRoot(), printers beside it), and Halt throwing pc::HaltSignal.
// ScriptedPc does the same outside gtest fixtures; its destructor takes the host away.
class ScriptedPc {
 public:
  ScriptedPc();
  ~ScriptedPc();
  ScriptedPc(const ScriptedPc&) = delete;
  ScriptedPc& operator=(const ScriptedPc&) = delete;
  ScriptedHost& Host() { return *host_; }
  const TempDir& Temp() const { return temp_; }
  std::string DriveRoot() const { return temp_ / "c"; }  // C:\ on the host

 private:
  TempDir temp_;
  std::unique_ptr<ScriptedHost> host_;
};
std::unique_ptr<ScriptedPc> SetUpPc();

class PcTest : public ::testing::Test {
 protected:
  void SetUp() override { pc_ = SetUpPc(); }
  void TearDown() override { pc_.reset(); }

  ScriptedHost& Host() { return pc_->Host(); }
  const TempDir& Temp() const { return pc_->Temp(); }
  std::string DriveRoot() const { return pc_->DriveRoot(); }
  // Writes a file under C:\ (relative host path, '/' separated), creating its directories.
  void File(std::string_view relative, std::string_view bytes) const;
  void Script(std::initializer_list<ScriptKey> keys) { Host().Script(keys); }
  // Runs fn; returns the exit code of the Halt it ended with, or -1 when it returned.
  static int HaltCode(const std::function<void()>& fn);
  // Bytes written to a printer port so far (its target file).
  std::string Printed(int port) const;

 private:
  std::unique_ptr<ScriptedPc> pc_;
};

}  // namespace stikrtest
