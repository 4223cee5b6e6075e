// What stands behind the PC model: the real terminal, file system, printers and clock on
// Linux (src/host/), or a scripted host in the tests. Only main() and the tests pick one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

class DosDrive;       // dos.h
class PrinterDevice;  // dos.h

struct DateTime {
  std::uint16_t year = 1980;
  std::uint8_t month = 1;       // 1..12
  std::uint8_t day = 1;         // 1..31
  std::uint8_t dayOfWeek = 2;   // 0 = Sunday
  std::uint8_t hour = 0;        // 0..23
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  std::uint8_t hundredths = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // Shows the model's displayed page and cursor (see DisplaySnapshot in machine.h).
  // Called before every keyboard wait, before busy waits, at exit and during long work. A
  // host may hold the screen while a bell is due and show it with the bell (LinuxHost does).
  virtual void Present() = 0;
  // Blocks until at least one key has been pushed with pc::PushKey (or a signal arrived).
  virtual void WaitForKey() = 0;
  // Pushes whatever keys are available without blocking.
  virtual void PollKeys() = 0;
  // The DOS idle call: yield the processor briefly (may wait a little for input).
  virtual void Idle() = 0;

  // The speaker: the model calls Bell once per sounded error signal.
  virtual void Bell() = 0;
  virtual void SleepMs(unsigned ms) = 0;
  virtual std::uint64_t MonotonicMs() = 0;
  virtual DateTime LocalNow() = 0;

  virtual DosDrive& Drive() = 0;
  virtual PrinterDevice& Printer(int port) = 0;  // port 1..3

  // Gives the terminal back (called once, as the last exit procedure).
  virtual void Restore() = 0;
};

void SetHost(Host* host);
Host& CurrentHost();
bool HasHost();

}  // namespace pc
