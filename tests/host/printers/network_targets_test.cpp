// CUPS queue states as BIOS status bytes, and network printers' raw ports over a listener of
// the test's own on 127.0.0.1.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "host/os/exit_messages.h"
#include "host/printers/cups_target.h"
#include "host/printers/ports_list.h"
#include "host/printers/printer.h"
#include "host/printers/socket_target.h"
#include "host/printers/status.h"

namespace {

// Spelled out as numbers instead of taken from host::printer_status, so that a changed constant
// there fails these tests rather than moving the expectation along with it.
constexpr std::uint8_t kReady = 0x90;
constexpr std::uint8_t kOffLine = 0x80;
constexpr std::uint8_t kPaperOut = 0xB0;
constexpr std::uint8_t kTimeOut = 0x01;

struct QueueCase {
  const char* what;
  // Filled by position: whether the queue was found, the IPP printer-state (3 idle, 4 processing,
  // 5 stopped), whether it accepts jobs, and the comma-separated state reasons.
  host::CupsQueueState state;
  std::uint8_t status;
};

class CupsStateTest : public ::testing::TestWithParam<QueueCase> {};

TEST_P(CupsStateTest, MapsOntoTheBiosStatus) {
  const QueueCase& c = GetParam();
  EXPECT_EQ(host::CupsStateToBios(c.state), c.status) << c.what;
}

// Several rows fix which condition wins. A stopped queue that is also out of paper gives 80h, not
// B0h, and offline-report beats media-empty-error with 01h. A queue that was not found gives 01h
// although its other fields look idle. Reasons match as whole keywords after a severity suffix:
// media-empty-error counts as media-empty, media-empty-ish does not.
INSTANTIATE_TEST_SUITE_P(
    States, CupsStateTest,
    ::testing::Values(
        QueueCase{"idle", {true, 3, true, "none"}, kReady},
        QueueCase{"processing", {true, 4, true, "none"}, kReady},
        QueueCase{"no reasons at all", {true, 3, true, ""}, kReady},
        QueueCase{"stopped", {true, 5, true, "paused"}, kOffLine},
        QueueCase{"not accepting", {true, 3, false, "none"}, kOffLine},
        QueueCase{"stopped and out of paper", {true, 5, true, "media-empty-error"}, kOffLine},
        QueueCase{"media-empty", {true, 3, true, "media-empty"}, kPaperOut},
        QueueCase{"media-empty-error", {true, 4, true, "media-empty-error"}, kPaperOut},
        QueueCase{"media-needed among others", {true, 3, true, "toner-low-warning,media-needed-warning"}, kPaperOut},
        QueueCase{"media-jam", {true, 3, true, "media-jam-error"}, kPaperOut},
        QueueCase{"media-low is no fault", {true, 3, true, "media-low-report"}, kReady},
        QueueCase{"a name that only begins alike", {true, 3, true, "media-empty-ish"}, kReady},
        QueueCase{"offline-report", {true, 4, true, "offline-report"}, kTimeOut},
        QueueCase{"offline-report and media", {true, 4, true, "media-empty-error,offline-report"}, kTimeOut},
        QueueCase{"unknown queue or no scheduler", {false, 3, true, ""}, kTimeOut}));

// Every status byte the targets answer with reads as what it means to the print run.
TEST(PrinterStatusTest, TheTargetsStatusesPassOrFailTheReadyTest) {
  EXPECT_TRUE(pc::PrinterStatusReady(host::printer_status::kReady));
  for (std::uint8_t s : {host::printer_status::kOffLine, host::printer_status::kPaperOut,
                         host::printer_status::kTimeOut, host::printer_status::kIoError})
    EXPECT_FALSE(pc::PrinterStatusReady(s)) << int(s);
  EXPECT_STREQ(host::StatusWords(kReady), "ready");
  EXPECT_STREQ(host::StatusWords(kOffLine), "off-line");
  EXPECT_STREQ(host::StatusWords(kPaperOut), "out of paper");
  EXPECT_STREQ(host::StatusWords(kTimeOut), "time-out");
  // Both bytes have bit 7 (not busy) clear, yet 08h reads as an I/O error: the error bit is named
  // ahead of busy. 10h has only the select bit, so busy is what remains.
  EXPECT_STREQ(host::StatusWords(0x08), "I/O error");
  EXPECT_STREQ(host::StatusWords(0x10), "busy");
}

struct AddressCase {
  const char* target;
  bool valid;
  const char* host;
  const char* port;
};

class SocketAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(SocketAddressTest, Parses) {
  const AddressCase& c = GetParam();
  host::SocketAddress address;
  ASSERT_EQ(host::ParseSocketTarget(c.target, address), c.valid) << c.target;
  // For a refused target the address is not compared; the empty host and port in those rows are
  // only fillers.
  if (!c.valid) return;
  EXPECT_EQ(address.host, c.host);
  EXPECT_EQ(address.port, c.port);
}

// The rules behind the rows: the port defaults to 9100 and must be a whole decimal number from 1
// to 65535, so 0, 65536 and 91x are refused. One trailing slash is dropped, but a path is refused.
// An IPv6 address needs brackets, which are stripped from the host; without them its colons could
// not be told from the one before the port.
INSTANTIATE_TEST_SUITE_P(
    Targets, SocketAddressTest,
    ::testing::Values(AddressCase{"socket://printer.example.net", true, "printer.example.net", "9100"},
                      AddressCase{"socket://10.0.0.7:9101", true, "10.0.0.7", "9101"},
                      AddressCase{"socket://10.0.0.7:9101/", true, "10.0.0.7", "9101"},
                      AddressCase{"socket://[fe80::1]", true, "fe80::1", "9100"},
                      AddressCase{"socket://[::1]:631", true, "::1", "631"},
                      AddressCase{"socket://", false, "", ""},
                      AddressCase{"socket://:9100", false, "", ""},
                      AddressCase{"socket://host:", false, "", ""},
                      AddressCase{"socket://host:0", false, "", ""},
                      AddressCase{"socket://host:65536", false, "", ""},
                      AddressCase{"socket://host:91x", false, "", ""},
                      AddressCase{"socket://::1", false, "", ""},
                      AddressCase{"socket://[::1", false, "", ""},
                      AddressCase{"socket://[::1]x", false, "", ""},
                      AddressCase{"socket://host/queue", false, "", ""},
                      AddressCase{"socket:/host", false, "", ""}));

// Only the start of the string counts. A file path that contains a scheme further on stays a file,
// and "cups:" is recognized even without a queue name.
TEST(PrinterTargetsTest, TheSchemesPickTheirTargets) {
  EXPECT_TRUE(host::IsCupsTarget("cups:Labels"));
  EXPECT_TRUE(host::IsCupsTarget("cups:"));
  EXPECT_FALSE(host::IsCupsTarget("/dev/cups:x"));
  EXPECT_TRUE(host::IsSocketTarget("socket://h"));
  EXPECT_FALSE(host::IsSocketTarget("./socket://h"));
}

// A listener on 127.0.0.1 that takes one connection and reads it until the end, or until
// it has readLimit bytes and then closes without reading more.
class Listener {
 public:
  explicit Listener(std::size_t readLimit = SIZE_MAX) : readLimit_(readLimit) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed address asks for port 0, so the kernel picks a free one; getsockname below finds
    // out which.
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd_, 4);
    socklen_t size = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    // Started last, because Serve uses fd_. A client may connect before the thread reaches
    // accept4: the socket already listens, and the connection waits in the backlog.
    thread_ = std::thread([this] { Serve(); });
  }
  ~Listener() {
    // Wakes a Serve that still waits in poll, so the join does not sit out its timeout. It does
    // not interrupt a read from an accepted peer; that ends when the client closes, so declare the
    // printer after the listener to have it destroyed first. The descriptor is closed only once
    // the thread no longer uses it.
    shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    close(fd_);
  }
  std::string Target() const { return "socket://127.0.0.1:" + std::to_string(port_); }
  // Waits for the connection to end and returns what came over it.
  std::string Received() {
    if (thread_.joinable()) thread_.join();
    return received_;
  }
  // Ask after Received(): its join is what makes the thread's unsynchronized count visible here.
  int Connections() const { return connections_; }

 private:
  void Serve() {
    pollfd p{fd_, POLLIN, 0};
    // The ten-second bound lets a test whose client never connects fail instead of hanging.
    if (poll(&p, 1, 10000) <= 0) return;
    int peer = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) return;
    ++connections_;
    char buffer[256];
    while (received_.size() < readLimit_) {
      // Never asks for more than the limit leaves. With a limit of 10 the first read wants 10
      // bytes, not 256, and the rest of a longer line stays unread when the peer is closed.
      std::size_t want = std::min(sizeof buffer, readLimit_ - received_.size());
      ssize_t n = read(peer, buffer, want);
      if (n <= 0) break;
      received_.append(buffer, static_cast<std::size_t>(n));
    }
    close(peer);
  }

  std::size_t readLimit_;
  int fd_ = -1;
  int port_ = 0;
  int connections_ = 0;
  std::string received_;
  std::thread thread_;
};

int WriteText(pc::PrinterDevice& printer, const std::string& text) {
  return printer.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// A port nobody listens on (it was free a moment ago).
std::string RefusedTarget() {
  // Bound but never listening: the kernel hands out a free port, and after the close a connect to
  // it is refused unless another process takes it meanwhile.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return "socket://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

TEST(SocketTargetTest, OneRunIsOneConnectionWithTheExactBytes) {
  Listener listener;
  auto printer = host::MakePrinterPort(1, listener.Target());
  // The listener serves a single connection, so the status query and the writes must share it; a
  // separate probe would use it up and leave Received() empty.
  EXPECT_EQ(printer->Status(), kReady);
  std::string bytes;
  // Every byte value, including NUL, CR, LF and FFh, so any translation or cut at a terminator
  // shows.
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  for (int line = 0; line < 50; ++line) ASSERT_EQ(WriteText(*printer, bytes), 0);
  // Flush has to end the connection: Received() below returns only at the end of the stream.
  EXPECT_EQ(printer->Flush(), 0);
  std::string expected;
  for (int line = 0; line < 50; ++line) expected += bytes;
  EXPECT_EQ(listener.Received(), expected);
  EXPECT_EQ(listener.Connections(), 1);
}

TEST(SocketTargetTest, ARefusedPortIsNotReadyAndAWriteThereFails) {
  auto printer = host::MakePrinterPort(1, RefusedTarget());
  EXPECT_EQ(printer->Status(), kTimeOut);
  EXPECT_EQ(WriteText(*printer, "x"), 160);
  printer->Close();
  host::WriteExitMessages();  // the reason goes to stderr, once
}

TEST(SocketTargetTest, AMalformedTargetIsNotReady) {
  EXPECT_EQ(host::MakePrinterPort(1, "socket://host:0")->Status(), kTimeOut);
  EXPECT_EQ(host::MakePrinterPort(1, "socket://")->Status(), kTimeOut);
}

TEST(SocketTargetTest, APrinterThatClosesMidRunEndsItWithADeviceWriteFault) {
  Listener listener(10);
  auto printer = host::MakePrinterPort(1, listener.Target());
  ASSERT_EQ(printer->Status(), kReady);
  std::string line(200, 'x');
  int code = 0;
  // A write may succeed merely because the kernel buffered it, so the fault can surface some lines
  // later. Up to 200 lines of 200 bytes give it time to appear.
  for (int i = 0; i < 200 && code == 0; ++i) {
    code = WriteText(*printer, line);
    // Joining the listener's thread guarantees that the peer is closed before the second line is
    // written.
    if (i == 0) listener.Received();  // the printer has gone after the first line
  }
  // If every write was still accepted, the end of the job must report the fault.
  if (code == 0) code = printer->Flush();
  EXPECT_EQ(code, 160);
  host::WriteExitMessages();
}

TEST(SocketTargetTest, AnIdleConnectionIsClosedAfterTwoSeconds) {
  Listener listener;
  auto printer = host::MakePrinterPort(1, listener.Target());
  EXPECT_FALSE(printer->WantsTicks());  // nothing open: the host need not wake up for it
  ASSERT_EQ(WriteText(*printer, "abc"), 0);
  EXPECT_TRUE(printer->WantsTicks());
  // Ticks carry the time in milliseconds, so no real waiting is needed. The first one after the
  // write marks 10,000; at 11,000 one second has passed, and at 12,000 the difference reaches
  // 2,000 and the connection closes.
  printer->Tick(10'000);
  printer->Tick(11'000);
  printer->Tick(12'000);  // two idle seconds since the write was seen
  EXPECT_FALSE(printer->WantsTicks());
  EXPECT_EQ(listener.Received(), "abc");
}

}  // namespace
