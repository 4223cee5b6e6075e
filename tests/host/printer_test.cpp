// The printer ports over real targets: files, a device, a pipe to a command, /dev/full.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host/printer.h"

namespace {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "stikr-lpt-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

std::vector<std::uint8_t> AllBytes() {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
  return bytes;
}

std::string AsString(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST(PrinterStatusMapping, ParallelPortRegister) {
  struct Case {
    std::uint8_t reg;
    std::uint8_t bios;
  } cases[] = {
      {0xD8, 0x90},  // idle, selected, no error, no ack: ready
      {0xDF, 0x90},  // the low bits are not status bits
      {0x98, 0xD0},  // acknowledge pulse: bit 6 set, still ready under mask B9h
      {0x58, 0x10},  // busy
      {0xF8, 0xB0},  // paper out
      {0xC8, 0x80},  // off-line: select clear
      {0xD0, 0x98},  // error line active
      {0x00, 0x48},
      {0xFF, 0xB0},
  };
  for (const Case& c : cases) EXPECT_EQ(host::ParallelStatusToBios(c.reg), c.bios) << int(c.reg);
}

TEST(PrinterStatusMapping, UsbPortStatus) {
  struct Case {
    std::uint8_t port;
    std::uint8_t bios;
  } cases[] = {
      {0x18, 0x90},  // selected, no error: ready
      {0x10, 0x98},  // error
      {0x38, 0xB0},  // paper empty
      {0x08, 0x80},  // not selected
      {0x00, 0x88},
      {0xFF, 0xB0},  // bits outside 08h, 10h and 20h do not count
      {0xC7, 0x88},
  };
  for (const Case& c : cases) EXPECT_EQ(host::UsbStatusToBios(c.port), c.bios) << int(c.port);
}

TEST(PrinterPort, FileReceivesExactBytesAppendedAtOnce) {
  TempDir dir;
  std::string out = dir / "lpt1.prn";
  std::ofstream(out) << "before:";
  auto port = host::MakePrinterPort(1, out);
  std::vector<std::uint8_t> bytes = AllBytes();
  ASSERT_EQ(port->Write(bytes.data(), bytes.size()), 0);
  EXPECT_EQ(Slurp(out), "before:" + AsString(bytes));  // no buffering in between
  ASSERT_EQ(port->Write(bytes.data(), 3), 0);
  EXPECT_EQ(Slurp(out), "before:" + AsString(bytes) + std::string("\0\1\2", 3));
  port->Close();
  ASSERT_EQ(port->Write(bytes.data() + 250, 6), 0);  // opened again, still appending
  port->Close();
  EXPECT_EQ(Slurp(out).size(), 7u + 256 + 3 + 6);
}

TEST(PrinterPort, StatusOfTargets) {
  TempDir dir;
  std::ofstream(dir / "existing") << "";
  struct Case {
    std::string target;
    std::uint8_t status;
  } cases[] = {
      {dir / "existing", 0x90},
      {dir / "new-file", 0x90},
      {dir / "no-such-dir/file", 0x01},
      {"/dev/stikr-no-such-printer", 0x01},
      {"/dev/null", 0x90},
      {"|cat > /dev/null", 0x90},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::MakePrinterPort(1, c.target)->Status(), c.status) << c.target;
  }
  EXPECT_FALSE(Exists(dir / "new-file"));  // asking creates nothing
}

TEST(PrinterPort, PipeToCommandEndsItsJobAfterTwoIdleSeconds) {
  TempDir dir;
  std::string out = dir / "job";
  std::string done = dir / "done";
  auto port = host::MakePrinterPort(2, "|cat >> '" + out + "'; echo end >> '" + done + "'");
  std::vector<std::uint8_t> bytes = AllBytes();
  ASSERT_EQ(port->Write(bytes.data(), bytes.size()), 0);
  port->Tick(10'000);  // the first tick after a write marks its time
  ASSERT_EQ(port->Write(bytes.data(), 10), 0);
  port->Tick(11'000);
  port->Tick(12'999);
  EXPECT_FALSE(Exists(done));  // still one open job
  port->Tick(13'000);
  ASSERT_TRUE(Exists(done));
  EXPECT_EQ(Slurp(out), AsString(bytes) + AsString(bytes).substr(0, 10));
  EXPECT_EQ(Slurp(done), "end\n");

  ASSERT_EQ(port->Write(bytes.data(), 1), 0);  // a new print run starts a new job
  port->Close();
  EXPECT_EQ(Slurp(done), "end\nend\n");
  EXPECT_EQ(Slurp(out).size(), 256u + 10 + 1);
}

TEST(PrinterPort, IdleCloseFreesADevice) {
  TempDir dir;
  std::string out = dir / "file";
  auto port = host::MakePrinterPort(1, out);
  std::uint8_t byte = 'x';
  ASSERT_EQ(port->Write(&byte, 1), 0);
  port->Tick(5'000);
  port->Tick(7'000);
  // Closed: the target may go away in between and is made again at the next write.
  std::filesystem::remove(out);
  ASSERT_EQ(port->Write(&byte, 1), 0);
  EXPECT_EQ(Slurp(out), "x");
}

TEST(PrinterPort, FailedWritesReportTheRunTimeError) {
  TempDir dir;
  std::uint8_t bytes[64] = {};
  EXPECT_EQ(host::MakePrinterPort(1, "/dev/full")->Write(bytes, sizeof bytes), 160);
  EXPECT_EQ(host::MakePrinterPort(1, dir / "no-such-dir/file")->Write(bytes, sizeof bytes), 101);
  auto missing = host::MakePrinterPort(1, "/dev/stikr-no-such-printer");
  EXPECT_EQ(missing->Write(bytes, sizeof bytes), 160);
}

TEST(PrinterPort, CommandThatEndedFailsTheWriteWithoutKillingTheProgram) {
  auto port = host::MakePrinterPort(3, "|exit 0");
  std::vector<std::uint8_t> bytes(1 << 20, 'x');  // more than a pipe holds
  EXPECT_EQ(port->Write(bytes.data(), bytes.size()), 160);
  // The next write starts the command again, and fails the same way.
  EXPECT_EQ(port->Write(bytes.data(), bytes.size()), 160);
}

TEST(PrinterTarget, EnvironmentVariableNamesTheTarget) {
  const char* old = std::getenv("STIKR_LPT2");
  std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("STIKR_LPT2", "|lp -d labels -o raw", 1);
  EXPECT_EQ(host::PrinterTargetFor(2), "|lp -d labels -o raw");
  setenv("STIKR_LPT2", "", 1);
  std::string fallback = host::PrinterTargetFor(2);
  EXPECT_TRUE(fallback == "/dev/usb/lp1" || fallback == "/dev/lp1") << fallback;
  if (saved) {
    setenv("STIKR_LPT2", saved->c_str(), 1);
  } else {
    unsetenv("STIKR_LPT2");
  }
}

}  // namespace
