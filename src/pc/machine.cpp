// The PC model's memory, ports, interrupt flag and vectors, keyboard queue, idle call,
// speaker and wait. The video BIOS lives in video_bios.cpp.
#include "pc/machine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "pc/exitcodes.h"
#include "pc/halt.h"
#include "pc/host.h"
#include "pc/machine_detail.h"
#include "pc/state.h"

namespace pc {

namespace {

// A power of two, so that LinearAddress can wrap with a mask.
constexpr std::uint32_t kMemoryBytes = 0x100000;
// A 64 KiB run from any segment:offset stays inside the array.
constexpr std::uint32_t kSlackBytes = 0x10000;
constexpr std::uint32_t kColorVideoStart = 0xB8000;
constexpr std::uint32_t kColorVideoEnd = 0xC0000;

std::array<std::uint8_t, kMemoryBytes + kSlackBytes> memory{};

// B800:0000 gives B8000h; FFFF:0010 adds up to 100000h and wraps to 0.
std::uint32_t LinearAddress(std::uint16_t segment, std::uint16_t offset) {
  return ((static_cast<std::uint32_t>(segment) << 4) + offset) & (kMemoryBytes - 1);
}

// ---- Status port: a fixed cycle of active display and retrace.
constexpr std::uint8_t kRetrace = 0x01;
constexpr std::uint8_t kVerticalRetrace = 0x08;
// Reads 0 to 3 of a line give 0 and reads 4 to 7 give retrace. In the fourth line, reads 28 to 31,
// the vertical bit is set as well, and read 32 starts the frame again.
constexpr std::uint32_t kStatusPhase = 8;      // reads per line: half active, half retrace
constexpr std::uint32_t kLinesPerFrame = 4;    // every fourth retrace is a vertical one
std::uint32_t statusReads = 0;
std::uint8_t lastStatus = 0;  // display active before the first read
std::uint64_t snowyWrites = 0;

std::uint8_t NextStatus() {
  std::uint32_t n = statusReads++;
  if (n % kStatusPhase < kStatusPhase / 2) return 0;
  bool vertical = (n / kStatusPhase) % kLinesPerFrame == kLinesPerFrame - 1;
  return vertical ? (kRetrace | kVerticalRetrace) : kRetrace;
}

// Judges by the last status the program read and does not advance the cycle. Testing bit 0 is
// enough, because NextStatus sets the vertical bit only together with it.
void NoteVideoStore(std::uint32_t linear) {
  if (linear >= kColorVideoStart && linear < kColorVideoEnd && (lastStatus & kRetrace) == 0) ++snowyWrites;
}

// ---- CRT controllers: the active display's (3B4h mono or 3D4h colour) and the other one.
struct Crtc {
  // OutPort keeps this within 0..31, so it can index the registers directly.
  std::uint8_t index = 0;
  std::array<std::uint8_t, 32> registers{};
};
Crtc monoCrtc, colorCrtc;
std::uint16_t activeCrtcPort = 0x3D4;

Crtc& ActiveCrtc() { return activeCrtcPort == 0x3B4 ? monoCrtc : colorCrtc; }

// ---- Interrupts.
bool interruptsEnabled = true;
std::array<InterruptHandler, 256> vectors{};

void DoNothingBreakHandler() {}
// DOS's own Ctrl-C handler ends the program.
void DosCtrlCHandler() { Halt(exitcode::kCtrlC); }

// Every other vector stays null, which RaiseInterrupt skips.
void DefaultVectors() {
  vectors.fill(nullptr);
  vectors[0x1B] = DoNothingBreakHandler;
  vectors[0x23] = DosCtrlCHandler;
}

// ---- Keyboard.
std::deque<std::uint16_t> keyQueue;

// ---- Speaker and time.
constexpr std::uint64_t kSilenceForNewSignal = 30;
// SpeakerOn uses these to tell a new error signal from the next tone of the same one. The time of
// the last switch-off means nothing until a tone has sounded, hence the separate flag.
bool speakerOn = false;
bool everSounded = false;
std::uint64_t speakerOffAt = 0;
std::uint64_t bellCount = 0;
bool keyReadSinceTone = false;
std::uint64_t hostlessClockMs = 0;  // time as the model sees it when no host stands behind it

// Often enough that an Esc and the key after it are read apart, seldom enough to cost nothing.
constexpr std::uint64_t kKeepAliveMs = 5;
std::uint64_t lastKeepAliveMs = 0;

// The host's clock and the hostless one are unrelated, so times taken from one must not be
// compared with times from the other.
std::uint64_t NowMs() { return HasHost() ? CurrentHost().MonotonicMs() : hostlessClockMs; }

// Without a host nothing could fill the queue during the wait, so the program stops here instead
// of looping forever.
[[noreturn]] void NoKeyWithoutHost() {
  std::fputs("pc: keyboard wait with an empty queue and no host\n", stderr);
  std::abort();
}

// Brings the machine to power-on during static initialisation. It must stay below the variables
// that ResetMachine touches: objects in one source file are initialised from top to bottom, and
// the key queue has to be constructed before it is cleared.
struct PowerOn {
  PowerOn() { ResetMachine(); }
} powerOn;

}  // namespace

// ---- Memory.

std::uint8_t ReadByte(std::uint16_t segment, std::uint16_t offset) {
  return memory[LinearAddress(segment, offset)];
}

void WriteByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  std::uint32_t linear = LinearAddress(segment, offset);
  NoteVideoStore(linear);
  memory[linear] = value;
}

// Whether a word at segment:offset lies in one piece of memory: it does not wrap at the end of
// its segment or of the first megabyte. Such a word is read and written in one access, which
// a read of the bytes around it can take over from the store at once.
bool WordInOnePiece(std::uint16_t offset, std::uint32_t linear) { return offset != 0xFFFF && linear != kMemoryBytes - 1; }

std::uint16_t ReadWord(std::uint16_t segment, std::uint16_t offset) {
  std::uint32_t linear = LinearAddress(segment, offset);
  if constexpr (std::endian::native == std::endian::little) {
    if (WordInOnePiece(offset, linear)) {
      std::uint16_t word;
      std::memcpy(&word, memory.data() + linear, 2);
      return word;
    }
  }
  std::uint8_t low = memory[linear];
  std::uint8_t high = ReadByte(segment, static_cast<std::uint16_t>(offset + 1));
  return static_cast<std::uint16_t>(low | (high << 8));
}

void WriteWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  std::uint32_t linear = LinearAddress(segment, offset);
  NoteVideoStore(linear);
  if constexpr (std::endian::native == std::endian::little) {
    if (WordInOnePiece(offset, linear)) {
      std::memcpy(memory.data() + linear, &value, 2);
      return;
    }
  }
  memory[linear] = static_cast<std::uint8_t>(value & 0xFF);
  memory[LinearAddress(segment, static_cast<std::uint16_t>(offset + 1))] = static_cast<std::uint8_t>(value >> 8);
}

// Only the starting address wraps. A run past 1 MiB continues in the slack bytes, whereas ReadByte
// would wrap to address 0.
std::uint8_t* Linear(std::uint16_t segment, std::uint16_t offset) {
  return memory.data() + LinearAddress(segment, offset);
}

bool IsColorVideoMemory(const void* address) {
  auto* p = static_cast<const std::uint8_t*>(address);
  return p >= memory.data() + kColorVideoStart && p < memory.data() + kColorVideoEnd;
}

std::uint64_t SnowyVideoWrites() { return snowyWrites; }
void ResetSnowyVideoWrites() { snowyWrites = 0; }

// ---- Ports.

std::uint8_t InPort(std::uint16_t port) {
  switch (port) {
    case 0x3BA:
    case 0x3DA:
      // Reading has a side effect: both status ports advance the same cycle and renew the status
      // that video stores are judged by.
      lastStatus = NextStatus();
      return lastStatus;
    case 0x3B4:
      return monoCrtc.index;
    case 0x3D4:
      return colorCrtc.index;
    case 0x3B5:
      return monoCrtc.registers[monoCrtc.index];
    case 0x3D5:
      return colorCrtc.registers[colorCrtc.index];
    default:
      return 0xFF;  // nothing answers
  }
}

// Writes a byte to an I/O port: the CRT controllers' index and data registers.
void OutPort(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case 0x3B4:
      // Only five bits select a register, so 2Eh selects 0Eh. The index stays until the next index
      // write, and data reads and writes both use it.
      monoCrtc.index = value & 0x1F;
      break;
    case 0x3D4:
      colorCrtc.index = value & 0x1F;
      break;
    case 0x3B5:
      monoCrtc.registers[monoCrtc.index] = value;
      break;
    case 0x3D5:
      colorCrtc.registers[colorCrtc.index] = value;
      break;
    default:
      break;
  }
}

void IoDelay() {}

// Follows whichever controller ResetCrtc made active, while the ports address each controller by
// its own number.
std::uint8_t CrtcRegister(std::uint8_t index) { return ActiveCrtc().registers[index & 0x1F]; }

namespace detail {

void ResetCrtc(std::uint16_t activeIndexPort) {
  monoCrtc = Crtc{};
  colorCrtc = Crtc{};
  activeCrtcPort = activeIndexPort;
}

void SetCrtcRegister(std::uint8_t index, std::uint8_t value) { ActiveCrtc().registers[index & 0x1F] = value; }

void ResetStatusPort() {
  statusReads = 0;
  lastStatus = 0;
  snowyWrites = 0;
}

// The count rises without a host too, so signals can be checked through BellCount alone.
void SignalBell() {
  ++bellCount;
  if (HasHost()) CurrentHost().Bell();
}

// Fills 32 KiB at each of the two bases. It stores into the array directly, so the snow counter
// does not move.
void BlankVideoMemory() {
  for (std::uint32_t base : {0xB0000u, kColorVideoStart}) {
    for (std::uint32_t i = 0; i < 0x8000; i += 2) {
      memory[base + i] = ' ';
      memory[base + i + 1] = 0x07;
    }
  }
}

}  // namespace detail

// ---- Interrupt flag and vectors.

void DisableInterrupts() { interruptsEnabled = false; }
void EnableInterrupts() { interruptsEnabled = true; }
bool InterruptsEnabled() { return interruptsEnabled; }

InterruptHandler GetVector(std::uint8_t number) { return vectors[number]; }
void SetVector(std::uint8_t number, InterruptHandler handler) { vectors[number] = handler; }

void RaiseInterrupt(std::uint8_t number) {
  InterruptHandler handler = vectors[number];
  if (handler != nullptr) handler();
}

// ---- Keyboard BIOS.

void PushKey(std::uint16_t keyCode) { keyQueue.push_back(keyCode); }

std::uint16_t KeyboardWaitAndRemove() {
  // A loop, because WaitForKey may also return for a signal with no key pushed. The screen is then
  // presented again before the next wait.
  while (keyQueue.empty()) {
    if (!HasHost()) NoKeyWithoutHost();
    CurrentHost().Present();
    CurrentHost().WaitForKey();
  }
  std::uint16_t key = keyQueue.front();
  keyQueue.pop_front();
  // A keystroke read between two tones separates them, even when it was typed ahead.
  keyReadSinceTone = true;
  return key;
}

// The key stays in the queue; keyCode is left unchanged when there is none.
bool KeyboardPeek(std::uint16_t& keyCode) {
  if (HasHost()) CurrentHost().PollKeys();
  return QueuedKey(keyCode);
}

bool QueuedKey(std::uint16_t& keyCode) {
  if (keyQueue.empty()) return false;
  keyCode = keyQueue.front();
  return true;
}

// With A, Ctrl-C, B queued and a test for Ctrl-C, A and B remain in that order. Taking a key this
// way also separates two tones, as an ordinary read does.
bool TakeQueuedKey(bool (*matches)(std::uint16_t keyCode)) {
  auto found = std::find_if(keyQueue.begin(), keyQueue.end(), matches);
  if (found == keyQueue.end()) return false;
  keyQueue.erase(found);
  keyReadSinceTone = true;
  return true;
}

std::size_t PendingKeys() { return keyQueue.size(); }
void ClearKeys() { keyQueue.clear(); }

void CtrlBreak() {
  // Queued before the interrupt, so a handler for 1Bh already finds the key code there.
  PushKey(0);
  RaiseInterrupt(0x1B);
}

void DosIdle() {
  if (HasHost()) CurrentHost().Idle();
}

void KeepAlive() {
  if (!HasHost()) return;
  std::uint64_t now = CurrentHost().MonotonicMs();
  // Calls that come less than 5 ms after the last poll return here, so a tight loop can call this
  // freely.
  if (now - lastKeepAliveMs < kKeepAliveMs) return;
  lastKeepAliveMs = now;
  CurrentHost().PollKeys();
}

// ---- Speaker and time.

void SpeakerOn(std::uint16_t /*frequency*/) {
  // A change of frequency while the speaker sounds is not a new signal.
  if (speakerOn) return;
  std::uint64_t now = NowMs();
  // If the last tone ended at 1000 ms, one starting at 1010 belongs to the same signal, while one
  // starting at 1030 rings the bell again. A key read in between makes even the tone at 1010 ring.
  if (!everSounded || keyReadSinceTone || now - speakerOffAt >= kSilenceForNewSignal) detail::SignalBell();
  speakerOn = true;
  keyReadSinceTone = false;
  everSounded = true;
}

void SpeakerOff() {
  // A repeated call must not move the switch-off time, or the measured silence would come out too
  // short.
  if (!speakerOn) return;
  speakerOn = false;
  speakerOffAt = NowMs();
}

bool SpeakerIsOn() { return speakerOn; }

void DelayMs(unsigned ms) {
  if (!HasHost()) {
    // Advancing the model's own clock lets pauses between tones count as silence without any real
    // waiting.
    hostlessClockMs += ms;
    return;
  }
  CurrentHost().Present();
  CurrentHost().SleepMs(ms);
}

std::uint64_t BellCount() { return bellCount; }

void ResetMachine() {
  memory.fill(0);
  detail::ResetStatusPort();
  interruptsEnabled = true;
  DefaultVectors();
  keyQueue.clear();
  speakerOn = false;
  everSounded = false;
  speakerOffAt = 0;
  bellCount = 0;
  keyReadSinceTone = false;
  hostlessClockMs = 0;
  lastKeepAliveMs = 0;
  // Has to follow the memory fill, which would otherwise wipe the blanked screen and the BIOS data
  // area's video fields.
  ConfigureVideo(VideoConfig{});
}

namespace {

const StateReset machineReset(ResetMachine);

}  // namespace

}  // namespace pc
