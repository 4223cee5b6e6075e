// A drive in front of the scripted one that misbehaves as real ones do: reads that give
// fewer bytes than asked for (pipes, network file systems), and reads that fail part way (a
// failing disk); and the scripted host with it in front of its own drive.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "pc/dos.h"
#include "pc/host.h"

namespace labeltest {

// The scripted drive, with each read cut to `chunk` bytes and failing once `failAfter`
// bytes have been delivered.
class FlakyDrive final : public pc::DosDrive {
 public:
  explicit FlakyDrive(pc::DosDrive& inner) : inner_(inner) {}
  std::size_t chunk = SIZE_MAX;
  std::size_t failAfter = SIZE_MAX;
  std::size_t delivered = 0;
  int reads = 0;

  int FindFirst(const pc::String& spec, std::uint8_t attr, pc::SearchRec& rec) override {
    return inner_.FindFirst(spec, attr, rec);
  }
  int FindNext(pc::SearchRec& rec) override { return inner_.FindNext(rec); }
  pc::String FullPath(const pc::String& path) override { return inner_.FullPath(path); }
  int CurrentDirectory(std::uint8_t drive, pc::String& dir) override {
    return inner_.CurrentDirectory(drive, dir);
  }
  std::uint8_t CurrentDrive() override { return inner_.CurrentDrive(); }
  pc::String Environment(std::string_view name) override { return inner_.Environment(name); }
  int OpenRead(const pc::String& name, int& handle) override { return inner_.OpenRead(name, handle); }
  void Close(int handle) override { inner_.Close(handle); }

  int Read(int handle, std::uint8_t* buffer, std::size_t size, std::size_t& got) override {
    ++reads;
    got = 0;
    if (delivered >= failAfter) return pc::kDosReadFault;
    std::size_t want = std::min({size, chunk, failAfter - delivered});
    int code = inner_.Read(handle, buffer, want, got);
    delivered += got;
    return code;
  }

 private:
  pc::DosDrive& inner_;
};

// The scripted host with the flaky drive in front of its own.
class FlakyHost final : public pc::Host {
 public:
  explicit FlakyHost(pc::Host& inner) : inner_(inner), drive_(inner.Drive()) {}
  FlakyDrive& Flaky() { return drive_; }

  void Present() override { inner_.Present(); }
  void WaitForKey() override { inner_.WaitForKey(); }
  void PollKeys() override { inner_.PollKeys(); }
  void Idle() override { inner_.Idle(); }
  void Bell() override { inner_.Bell(); }
  void SleepMs(unsigned ms) override { inner_.SleepMs(ms); }
  std::uint64_t MonotonicMs() override { return inner_.MonotonicMs(); }
  pc::DateTime LocalNow() override { return inner_.LocalNow(); }
  pc::DosDrive& Drive() override { return drive_; }
  pc::PrinterDevice& Printer(int port) override { return inner_.Printer(port); }
  void Restore() override { inner_.Restore(); }

 private:
  pc::Host& inner_;
  FlakyDrive drive_;
};

}  // namespace labeltest
