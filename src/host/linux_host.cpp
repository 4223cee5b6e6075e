#include "host/linux_host.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "host/os/clock.h"
#include "host/drive/drive.h"
#include "host/terminal/curses_screen.h"
#include "host/terminal/key_reader.h"
#include "host/terminal/signals.h"
#include "pc/exitcodes.h"
#include "pc/runtime.h"

namespace host {

namespace {

// While the program works and only peeks at keys; also the shortest sleep that shows the
// screen held with the bell (see Present).
constexpr int kPresentEveryMs = 30;
constexpr int kPrinterTickMs = 500;
// Input is signalled, but the loss of the terminal is not: while the program works, the
// terminal is asked this often all the same.
constexpr int kAskAnywayMs = 50;

}  // namespace

// ---- Starting and ending.

std::unique_ptr<LinuxHost> LinuxHost::Open(std::string& error) {
  if (!InstallSignalHandlers()) {
    error = std::string("cannot set up signal handling: ") + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<CursesScreen> screen = CursesScreen::Open(error);
  if (!screen) return nullptr;
  return std::unique_ptr<LinuxHost>(new LinuxHost(std::move(screen)));
}

LinuxHost::LinuxHost(std::unique_ptr<CursesScreen> screen)
    : screen_(std::move(screen)),
      keys_(std::make_unique<KeyReader>(screen_->Descriptor(), MonotonicMilliseconds,
                                        SignalWakeDescriptor())) {
  keys_->SetOptions(KeyOptionsFor(screen_->Capability("kbs"), screen_->Capability("kcbt"),
                                  screen_->Utf8()));
  lastPresentMs_ = lastTickMs_ = lastAskedMs_ = MonotonicMilliseconds();
  inputSignalled_ = WatchInput(screen_->Descriptor());
}

LinuxHost::~LinuxHost() {
  if (!restored_) Restore();
}

void LinuxHost::Restore() {
  if (restored_) return;
  if (bellDue_) Show();
  printers_.CloseAll();
  restored_ = true;
  screen_->Close(pc::Display());
}

pc::VideoConfig LinuxHost::VideoConfiguration() const {
  pc::VideoConfig config;
  if (screen_->Colours() == 0) {
    config.adapter = pc::Adapter::MDA;
    config.mode = 7;
    config.cursorType = 0x0B0C;
  }
  return config;
}

// ---- Output.

// When the terminal is written: whenever the program asks (before every wait for a key, every
// sleep and now and then while it works), except while a bell is due. A terminal's bell is
// one sound whatever the pattern of the speaker's tones, so from the bell on the screen
// is held: the short tones and the pauses between them show nothing of their own, and the
// bell goes out in one write with the screen that follows them. That is the screen shown at
// the next wait for a key, peek at the keys, idle call or printer's wait, before a sleep of
// kPresentEveryMs or more (long enough to be seen, so shown as it always is), or at the end.
// Only when the terminal is written changes: the program's time and screens stay as they are.
void LinuxHost::Present() {
  if (!bellDue_) Show();
}

void LinuxHost::Show() {
  if (restored_) return;
  lastPresentMs_ = MonotonicMilliseconds();
  if (bellDue_) {
    bellDue_ = false;
    screen_->Bell(pc::Display());
  } else {
    screen_->Draw(pc::Display(), false);
  }
}

void LinuxHost::Bell() {
  if (restored_) {
    screen_->Bell(pc::Display());  // only the bell itself is left to sound
    return;
  }
  bellDue_ = true;
}

// ---- Input.

void LinuxHost::PushKeys() {
  for (std::uint16_t key : keys_->TakeKeys()) {
    pc::PushKey(key);
    ++pushed_;
  }
}

void LinuxHost::HandleSignals() {
  PendingSignals signals = TakePendingSignals();
  if (signals.suspend && screen_->IsOpen()) {
    screen_->Leave();
    SuspendProcess();
    screen_->Return(pc::Display());
  }
  if (signals.resized) screen_->Resize(pc::Display());
  for (int i = 0; i < signals.interrupts; ++i) {
    pc::CtrlBreak();
    ++pushed_;
  }
  int end = signals.terminateSignal != 0 ? signals.terminateSignal : keys_->HungUp() ? SIGHUP : 0;
  if (end != 0) pc::Halt(pc::exitcode::kSignalBase + end);
}

// Waiting blocks until a key or a signal comes, unless a printer target is open (it is
// closed after its idle time) or an Esc waits for what may follow it.
int LinuxHost::WaitLimitMs() const {
  return keys_->WaitMs(printers_.WantTicks() ? kPrinterTickMs : -1);
}

void LinuxHost::WaitForKey() {
  Show();
  pushed_ = 0;
  for (;;) {
    HandleSignals();
    PushKeys();
    if (pushed_ > 0) return;
    keys_->Read(WaitLimitMs());
    TickPrinters();
  }
}

// Called before every printed line: with nothing typed, it makes no system call.
void LinuxHost::PollKeys() {
  std::uint64_t now = MonotonicMilliseconds();
  if (bellDue_ || now - lastPresentMs_ >= static_cast<std::uint64_t>(kPresentEveryMs)) Show();
  HandleSignals();
  if (!inputSignalled_ || TakeInputArrived() || now - lastAskedMs_ >= static_cast<std::uint64_t>(kAskAnywayMs)) {
    lastAskedMs_ = now;
    keys_->Read(0);
  }
  PushKeys();
  TickPrinters();
}

void LinuxHost::Idle() {
  Show();
  HandleSignals();
  PushKeys();
  if (pc::PendingKeys() == 0) keys_->Read(WaitLimitMs());
  PushKeys();
  TickPrinters();
}

// ---- Time, drive and printers.

void LinuxHost::SleepMs(unsigned ms) {
  if (bellDue_ && ms >= static_cast<unsigned>(kPresentEveryMs)) Show();
  SleepMilliseconds(ms);
}

std::uint64_t LinuxHost::MonotonicMs() { return MonotonicMilliseconds(); }

pc::DateTime LinuxHost::LocalNow() { return LocalDateTime(); }

pc::DosDrive& LinuxHost::Drive() {
  if (!drive_) {
    std::string cwd;
    if (!HostWorkingDirectory(cwd)) {
      // Gone between the check at start and here: the same answer, not some other directory.
      Restore();
      std::fprintf(stderr, "stikr: %s\n", kNoWorkingDirectory);
      std::_Exit(1);
    }
    drive_ = MakeLinuxDrive("/", cwd);
  }
  return *drive_;
}

void LinuxHost::AdoptDrive(std::unique_ptr<pc::DosDrive> drive) { drive_ = std::move(drive); }

pc::PrinterDevice& LinuxHost::Printer(int port) { return printers_.Port(port); }

// A write waits on a slow target: show the screen (the print status) and take in the keys
// typed meanwhile. A target that takes nothing would hold them back for good, so the PC is
// asked at once whether they stop the wait (a Ctrl-C, or the print run's Esc).
bool LinuxHost::WhilePrinterBlocked() {
  Show();
  HandleSignals();
  keys_->Read(0);
  PushKeys();
  return pc::PrinterWaitStopped();
}

void LinuxHost::TickPrinters() {
  std::uint64_t now = MonotonicMilliseconds();
  if (now - lastTickMs_ < static_cast<std::uint64_t>(kPrinterTickMs)) return;
  lastTickMs_ = now;
  printers_.Tick(now);
}

}  // namespace host
