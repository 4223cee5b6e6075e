// Memory, the status port and snow counting, vectors, the keyboard queue, the speaker's
// error-signal count and the wait.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pc/machine.h"
#include "pc/runtime.h"
#include "support/scripted_host.h"

namespace {

using stikrtest::Key;

// The machine is driven through free functions in pc, not through an object, so memory, vectors,
// the key queue and the bell count are state shared by every call in a test. Host(), Script() and
// HaltCode() come from the base fixture.
class MachineTest : public stikrtest::PcTest {};

// ---- Memory.

TEST_F(MachineTest, SegmentOffsetAddressesAliasAndWrapAtOneMegabyte) {
  // An address is segment * 16 + offset, so B800:0010 and B801:0000 are both B8010h.
  pc::WriteByte(0xB800, 0x0010, 0x41);
  EXPECT_EQ(pc::ReadByte(0xB801, 0x0000), 0x41);
  pc::WriteByte(0x0000, 0x0005, 0x77);
  EXPECT_EQ(pc::ReadByte(0xFFFF, 0x0015), 0x77);  // FFFF0h + 15h wraps to 5
  // The low byte goes first: B2 lands at 20100h and A1 at 20101h, which 2010:0000 reaches as well.
  pc::WriteWord(0x2000, 0x0100, 0xA1B2);
  EXPECT_EQ(pc::ReadByte(0x2000, 0x0100), 0xB2);
  EXPECT_EQ(pc::ReadByte(0x2000, 0x0101), 0xA1);
  EXPECT_EQ(pc::ReadWord(0x2010, 0x0000), 0xA1B2);
  EXPECT_EQ(pc::Linear(0x2000, 0x0100), pc::Linear(0x2010, 0x0000));
  EXPECT_EQ(*pc::Linear(0x2000, 0x0101), 0xA1);
}

// A word whose second byte lies past the end of its segment or of the first megabyte takes
// that byte from where the address wraps to, written and read alike.
TEST_F(MachineTest, AWordAtTheEndOfASegmentOrOfMemoryWraps) {
  struct Place {
    std::uint16_t segment, offset, highSegment, highOffset;
  };
  // F000:FFFF is also the last byte of the megabyte, yet its high byte goes to F000:0000, because
  // the offset wraps inside the segment first. FFFF:000F is the same byte reached with room left
  // in the segment, so there the address wraps to 0000:0000. The last place does not wrap at all.
  for (const Place& p : {Place{0x2000, 0xFFFF, 0x2000, 0x0000}, Place{0xF000, 0xFFFF, 0xF000, 0x0000},
                         Place{0xFFFF, 0x000F, 0x0000, 0x0000}, Place{0x3000, 0x1234, 0x3000, 0x1235}}) {
    // Cleared first, so that the C3 found here later can only come from the word store.
    pc::WriteByte(p.highSegment, p.highOffset, 0x00);
    pc::WriteWord(p.segment, p.offset, 0xC3D4);
    EXPECT_EQ(pc::ReadByte(p.segment, p.offset), 0xD4);
    EXPECT_EQ(pc::ReadByte(p.highSegment, p.highOffset), 0xC3) << std::hex << p.segment << ":" << p.offset;
    // Changing the high byte alone shows that ReadWord fetches it from the wrapped place too,
    // giving 5E over the D4 already stored.
    pc::WriteByte(p.highSegment, p.highOffset, 0x5E);
    EXPECT_EQ(pc::ReadWord(p.segment, p.offset), 0x5ED4) << std::hex << p.segment << ":" << p.offset;
  }
}

TEST_F(MachineTest, LinearPointersStayValidForSixtyFourKilobytes) {
  // The last segment's whole 64 KiB run can be written through the pointer.
  std::uint8_t* p = pc::Linear(0xFFFF, 0x0000);
  // FFFF0h is only 16 bytes short of the megabyte, so nearly all of this run lies past it. The
  // memory behind Linear has to extend that far, since a raw pointer does not wrap as ReadByte
  // does.
  std::memset(p, 0x5A, 0x10000);
  EXPECT_EQ(p[0xFFFF], 0x5A);
  EXPECT_EQ(pc::ReadByte(0xFFFF, 0x0000), 0x5A);
}

TEST_F(MachineTest, RomSignatureBytesCanBeWrittenAndReadBack) {
  const char* text = "COMPAQ";
  // The bytes must start as zero for the check after ResetMachine to mean that the text was wiped.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pc::ReadByte(0xF000, static_cast<std::uint16_t>(0xFFEA + i)), 0);
  for (int i = 0; i < 6; ++i) pc::WriteByte(0xF000, static_cast<std::uint16_t>(0xFFEA + i), std::uint8_t(text[i]));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pc::ReadByte(0xF000, static_cast<std::uint16_t>(0xFFEA + i)), text[i]);
  pc::ResetMachine();
  EXPECT_EQ(pc::ReadByte(0xF000, 0xFFEA), 0);
}

TEST_F(MachineTest, ColorVideoMemoryIsB8000ToBFFFF) {
  EXPECT_TRUE(pc::IsColorVideoMemory(pc::Linear(0xB800, 0)));
  // BFFF:000F is BFFFFh, the last byte of the range; B7FF:000F below is B7FFFh, the one just
  // before it, and C000:0000 the first one after.
  EXPECT_TRUE(pc::IsColorVideoMemory(pc::Linear(0xBFFF, 0x000F)));
  EXPECT_FALSE(pc::IsColorVideoMemory(pc::Linear(0xB7FF, 0x000F)));
  EXPECT_FALSE(pc::IsColorVideoMemory(pc::Linear(0xC000, 0)));
  EXPECT_FALSE(pc::IsColorVideoMemory(pc::Linear(0xB000, 0)));
  // A pointer from outside the machine's memory must be accepted and answered with false.
  int local = 0;
  EXPECT_FALSE(pc::IsColorVideoMemory(&local));
}

// ---- Status port and snow.

TEST_F(MachineTest, StatusPortCyclesThroughActiveHorizontalAndVerticalRetrace) {
  // Nothing happens between the samples but the port reads themselves, so 64 reads have to be
  // enough to pass through all three phases. Bit 0 means the display is off, bit 3 vertical
  // retrace.
  bool active = false, horizontal = false, vertical = false;
  for (int i = 0; i < 64; ++i) {
    std::uint8_t s = pc::InPort(0x3DA);
    if ((s & 0x09) == 0) active = true;
    if ((s & 0x09) == 0x01) horizontal = true;
    if ((s & 0x09) == 0x09) vertical = true;
    EXPECT_NE(s & 0x09, 0x08) << "vertical retrace always has the display off";
  }
  EXPECT_TRUE(active);
  EXPECT_TRUE(horizontal);
  EXPECT_TRUE(vertical);
}

// A writer that waits for a retrace before every store, as snow avoidance does.
void StoreInRetrace(std::uint16_t offset, std::uint16_t cell) {
  // With interrupts off, no handler can run between seeing the retrace and storing the cell.
  pc::DisableInterrupts();
  for (;;) {
    std::uint8_t s = pc::InPort(0x3DA);
    if (s & 0x08) break;
    // A horizontal retrace already under way may be nearly over, so it is let pass and the loop
    // below catches the start of the next one. A vertical retrace lasts long enough to be used
    // wherever it is met.
    if (s & 0x01) continue;
    while (!(pc::InPort(0x3DA) & 0x01)) {
    }
    break;
  }
  pc::WriteWord(0xB800, offset, cell);
  pc::EnableInterrupts();
}

TEST_F(MachineTest, SnowCountsOnlyColourStoresMadeWhileTheDisplayIsActive) {
  pc::ResetSnowyVideoWrites();
  for (std::uint16_t i = 0; i < 500; ++i) StoreInRetrace(static_cast<std::uint16_t>(2 * i), 0x0741);
  EXPECT_EQ(pc::SnowyVideoWrites(), 0u);
  EXPECT_TRUE(pc::InterruptsEnabled());

  // Ends on a read that saw the display active. No port read comes between it and the stores, as
  // another one could move the phase on.
  while (pc::InPort(0x3DA) & 0x01) {
  }
  pc::WriteWord(0xB800, 0, 0x0742);  // display active: snow
  pc::WriteByte(0xB800, 3, 0x1E);
  pc::WriteWord(0xB000, 0, 0x0742);  // monochrome memory never snows
  pc::WriteWord(0x5000, 0, 0x0742);
  EXPECT_EQ(pc::SnowyVideoWrites(), 2u);
  pc::ResetSnowyVideoWrites();
  EXPECT_EQ(pc::SnowyVideoWrites(), 0u);
}

TEST_F(MachineTest, InterruptFlag) {
  EXPECT_TRUE(pc::InterruptsEnabled());
  pc::DisableInterrupts();
  EXPECT_FALSE(pc::InterruptsEnabled());
  pc::EnableInterrupts();
  EXPECT_TRUE(pc::InterruptsEnabled());
}

// ---- Vectors.

int breakCalls = 0;
// It returns normally, unlike the default handler of vector 23h, so a test can tell which of the
// two ran.
void CountingBreakHandler() { ++breakCalls; }

TEST_F(MachineTest, BreakVectorStartsHarmlessAndCanBeTakenOverAndGivenBack) {
  pc::InterruptHandler original = pc::GetVector(0x1B);
  // The -1 stands against the 255 expected of vector 23h: the default break handler does not end
  // the program.
  EXPECT_EQ(HaltCode([] { pc::RaiseInterrupt(0x1B); }), -1);
  breakCalls = 0;
  pc::SetVector(0x1B, CountingBreakHandler);
  pc::RaiseInterrupt(0x1B);
  EXPECT_EQ(breakCalls, 1);
  pc::SetVector(0x1B, original);
  pc::RaiseInterrupt(0x1B);
  EXPECT_EQ(breakCalls, 1);
  pc::SetVector(0x60, nullptr);
  pc::RaiseInterrupt(0x60);  // a null vector does nothing
}

TEST_F(MachineTest, DosCtrlCHandlerEndsTheProgramWithExitCode255) {
  EXPECT_EQ(HaltCode([] { pc::RaiseInterrupt(0x23); }), 255);
}

TEST_F(MachineTest, ResetMachineRestoresTheVectors) {
  // Vector 23h is replaced first, so the 255 below can only come from the handler that
  // ResetMachine put back.
  pc::SetVector(0x23, CountingBreakHandler);
  pc::ResetMachine();
  EXPECT_EQ(HaltCode([] { pc::RaiseInterrupt(0x23); }), 255);
}

// ---- Keyboard.

TEST_F(MachineTest, QueueKeepsEveryKeyInOrderWithoutALimit) {
  // A hundred keys are far more than the 15 that a PC BIOS buffer holds.
  std::vector<std::uint16_t> typed;
  for (int i = 0; i < 100; ++i) typed.push_back(static_cast<std::uint16_t>(0x1E00 + i));
  for (std::uint16_t k : typed) pc::PushKey(k);
  EXPECT_EQ(pc::PendingKeys(), 100u);
  std::vector<std::uint16_t> read;
  for (int i = 0; i < 100; ++i) read.push_back(pc::KeyboardWaitAndRemove());
  EXPECT_EQ(read, typed);
  EXPECT_EQ(Host().keyWaits, 0u);  // nothing had to be waited for
}

TEST_F(MachineTest, PeekShowsTheFirstKeyWithoutRemovingIt) {
  // The odd starting value shows that a failed peek leaves its argument untouched.
  std::uint16_t key = 0xEEEE;
  EXPECT_FALSE(pc::KeyboardPeek(key));
  EXPECT_EQ(key, 0xEEEE);
  pc::PushKey(Key('a'));
  pc::PushKey(Key('b'));
  EXPECT_TRUE(pc::KeyboardPeek(key));
  EXPECT_EQ(key, Key('a'));
  EXPECT_TRUE(pc::KeyboardPeek(key));
  EXPECT_EQ(pc::PendingKeys(), 2u);
  EXPECT_EQ(pc::KeyboardWaitAndRemove(), Key('a'));
  pc::ClearKeys();
  EXPECT_EQ(pc::PendingKeys(), 0u);
}

TEST_F(MachineTest, WaitPresentsTheScreenThenTakesTheScriptedKey) {
  std::uint64_t presentsAtWait = 0;
  // The count is taken inside the wait, because a total read afterwards could not show that the
  // screen was presented before the wait and not after it.
  Host().OnKeyWait([&] { presentsAtWait = Host().presents; });
  Script({Key('x'), Key('y')});
  EXPECT_EQ(pc::KeyboardWaitAndRemove(), Key('x'));
  EXPECT_EQ(presentsAtWait, 1u);
  EXPECT_EQ(Host().keyWaits, 1u);
  EXPECT_EQ(pc::PendingKeys(), 0u);  // the script delivers one key per wait
  EXPECT_EQ(pc::KeyboardWaitAndRemove(), Key('y'));
  // With the script used up, a further wait throws instead of blocking the test run.
  EXPECT_THROW(pc::KeyboardWaitAndRemove(), stikrtest::ScriptExhausted);
}

// A host whose first wait ends without a key, as when a signal interrupts it.
class InterruptedWaitHost : public stikrtest::ScriptedHost {
 public:
  using ScriptedHost::ScriptedHost;
  int waits = 0;
  // The first call returns with the queue still empty; from the second on, the scripted keys are
  // delivered.
  void WaitForKey() override {
    if (++waits > 1) ScriptedHost::WaitForKey();
  }
};

TEST_F(MachineTest, AWaitThatEndsWithoutAKeyPresentsAndWaitsAgain) {
  InterruptedWaitHost host(DriveRoot(), DriveRoot(), Temp().Path());
  host.Script({Key('w')});
  pc::SetHost(&host);
  EXPECT_EQ(pc::KeyboardWaitAndRemove(), Key('w'));
  EXPECT_EQ(host.waits, 2);
  EXPECT_EQ(host.presents, 2u);
  // The local host is about to go out of scope, so the fixture's host must be put back before the
  // test returns.
  pc::SetHost(&Host());
}

TEST_F(MachineTest, KeysTypedAheadArriveWithThePreviousOne) {
  // Esc is marked to come along with 'p', so one wait queues both keys, while 'q' stays in the
  // script for a later wait.
  Script({Key('p'), stikrtest::Ahead(stikrtest::Esc), Key('q')});
  EXPECT_EQ(pc::KeyboardWaitAndRemove(), Key('p'));
  EXPECT_EQ(pc::PendingKeys(), 1u);
  std::uint16_t key = 0;
  EXPECT_TRUE(pc::KeyboardPeek(key));
  EXPECT_EQ(key, stikrtest::Esc);
}

TEST_F(MachineTest, APollingWaitGetsTheScriptedKeyButAPlainPeekDoesNot) {
  Script({Key('z')});
  std::uint16_t key = 0;
  EXPECT_FALSE(pc::KeyboardPeek(key));  // a check for a key while working
  EXPECT_EQ(Host().keyWaits, 0u);
  pc::DosIdle();                        // the polling wait of a key reader
  EXPECT_TRUE(pc::KeyboardPeek(key));
  EXPECT_EQ(key, Key('z'));
  EXPECT_EQ(Host().keyWaits, 1u);
}

// Key code zero queues behind the keys already typed, but the interrupt is raised at once, before
// any of them is read.
TEST_F(MachineTest, CtrlBreakQueuesKeyCodeZeroAndRaisesTheBreakInterrupt) {
  breakCalls = 0;
  pc::SetVector(0x1B, CountingBreakHandler);
  pc::PushKey(Key('a'));
  pc::CtrlBreak();
  EXPECT_EQ(breakCalls, 1);
  EXPECT_EQ(pc::PendingKeys(), 2u);  // nothing was dropped
  EXPECT_EQ(pc::KeyboardWaitAndRemove(), Key('a'));
  EXPECT_EQ(pc::KeyboardWaitAndRemove(), 0);
}

// ---- Speaker, bell and wait.

void Tone(unsigned ms) {
  pc::SpeakerOn(110);
  pc::DelayMs(ms);
  pc::SpeakerOff();
}

// The 10 ms gaps are too short to separate signals. No delay follows the fifth tone, so the
// silence after the pattern is exactly what the caller adds.
void ErrorBeepPattern() {
  for (int i = 0; i < 4; ++i) {
    Tone(5);
    pc::DelayMs(10);
  }
  Tone(5);
}

TEST_F(MachineTest, TheFiveTonesOfTheErrorBeepRingOnce) {
  ErrorBeepPattern();
  EXPECT_EQ(pc::BellCount(), 1u);
  EXPECT_EQ(Host().bells, 1u);
  EXPECT_FALSE(pc::SpeakerIsOn());
}

struct SilenceCase {
  unsigned silenceMs;
  bool keyReadBetween;
  std::uint64_t bells;
};

TEST_F(MachineTest, ANewSignalNeedsThirtyMillisecondsOfSilenceOrAKeystroke) {
  // The 29 and 30 ms cases pin the limit: 30 ms already counts as a new signal. The last case has
  // no silence at all, so the second bell there is owed to the key alone.
  const SilenceCase cases[] = {{0, false, 1}, {29, false, 1}, {30, false, 2}, {500, false, 2}, {0, true, 2}};
  for (const SilenceCase& c : cases) {
    // Each case expects a count that starts from zero, so the bells of the case before must be
    // cleared.
    pc::ResetMachine();
    ErrorBeepPattern();
    pc::DelayMs(c.silenceMs);
    if (c.keyReadBetween) {
      // Queued beforehand so that the read returns at once and needs no scripted key.
      pc::PushKey(Key('k'));
      pc::KeyboardWaitAndRemove();
    }
    ErrorBeepPattern();
    EXPECT_EQ(pc::BellCount(), c.bells) << c.silenceMs << " ms, key " << c.keyReadBetween;
  }
}

TEST_F(MachineTest, DelayPresentsThenSleepsOnTheHostClock) {
  std::uint64_t start = Host().nowMs;
  std::uint64_t presents = Host().presents;
  pc::DelayMs(250);
  // Time is the host's own counter, which lets the test demand exactly 250 ms. One delay presents
  // once, however long it is.
  EXPECT_EQ(Host().nowMs, start + 250);
  EXPECT_EQ(Host().presents, presents + 1);
}

TEST_F(MachineTest, DosIdleYieldsToTheHost) {
  std::uint64_t start = Host().nowMs;
  pc::DosIdle();
  // Only some progress of the clock is required; how far an idle call moves it is left to the
  // host.
  EXPECT_GT(Host().nowMs, start);
}

}  // namespace
