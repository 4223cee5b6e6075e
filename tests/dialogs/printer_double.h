// A scripted PC whose printer ports are test doubles: each has a settable BIOS status byte,
// keeps every write it receives, can fail a write, and can type keys after a given number of
// writes (a user pressing a key while a run prints).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/printmenu.h"
#include "pc/dos.h"
#include "screen/console.h"
#include "screen/display.h"
#include "support/scripted_host.h"

namespace stikrtest {

class PrinterDouble : public pc::PrinterDevice {
 public:
  std::uint8_t status = 0x90;
  std::string bytes;               // everything received, in order
  std::vector<std::string> writes; // one entry per Write call
  int failAtWrite = 0;             // 1-based write that fails with failCode; 0 never
  int failCode = 160;
  int closes = 0;
  int statusReads = 0;
  // Called after the given write (1-based) has been received.
  int actionAfterWrite = 0;
  std::function<void()> action;

  std::uint8_t Status() override {
    ++statusReads;
    return status;
  }
  int Write(const std::uint8_t* data, std::size_t count) override {
    if (failAtWrite != 0 && static_cast<int>(writes.size()) + 1 == failAtWrite) return failCode;
    std::string chunk(reinterpret_cast<const char*>(data), count);
    bytes += chunk;
    writes.push_back(chunk);
    if (action && static_cast<int>(writes.size()) == actionAfterWrite) action();
    return 0;
  }
  void Tick(std::uint64_t) override {}
  void Close() override { ++closes; }
};

// A scripted PC whose three printer ports are doubles of one kind.
template <class PortDouble>
class DoublesHost : public ScriptedHost {
 public:
  using ScriptedHost::ScriptedHost;
  PortDouble ports[3];
  pc::PrinterDevice& Printer(int port) override { return ports[port - 1]; }
};
using PrinterDoubleHost = DoublesHost<PrinterDouble>;

// PcTest with the double host in place of the fixture's own.
class PrinterDoubleFixture : public PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    doubles_ = std::make_unique<PrinterDoubleHost>(DriveRoot(), DriveRoot(), Temp().Path());
    pc::SetHost(doubles_.get());
  }
  void TearDown() override {
    PcTest::TearDown();
    doubles_.reset();
  }
  PrinterDoubleHost& Doubles() { return *doubles_; }
  PrinterDouble& Port(int n) { return doubles_->ports[n - 1]; }

 private:
  std::unique_ptr<PrinterDoubleHost> doubles_;
};

// The screen layer started and the printer port on LPT1, as start-up leaves them.
class PrinterPortFixture : public PrinterDoubleFixture {
 protected:
  void SetUp() override {
    PrinterDoubleFixture::SetUp();
    screen::ConsoleStart();
    screen::InitScreenLayer();
    dialogs::OpenPrinterPort(1);
  }
};

}  // namespace stikrtest
