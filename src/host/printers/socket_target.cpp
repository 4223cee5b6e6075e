#include "host/printers/socket_target.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/os/clock.h"
#include "host/os/exit_messages.h"
#include "host/printers/status.h"

namespace host {

namespace {

namespace status = printer_status;

constexpr std::string_view kScheme = "socket://";
constexpr const char* kDefaultPort = "9100";
constexpr int kConnectMs = 2000;
constexpr std::uint64_t kIdleCloseMs = 2000;
constexpr int kBlockedPollMs = 50;

bool IsPort(std::string_view text) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

// 0 when the connection came up by the deadline, else the errno that stopped it.
int AwaitConnect(int fd, std::uint64_t deadline) {
  for (;;) {
    std::uint64_t now = MonotonicMilliseconds();
    if (now >= deadline) return ETIMEDOUT;
    pollfd p{fd, POLLOUT, 0};
    int ready = poll(&p, 1, static_cast<int>(deadline - now));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return ready == 0 ? ETIMEDOUT : errno;
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
    return error;
  }
}

// A connected, non-blocking socket, or -1 with error set: every address of the host is
// tried within the 2 s in all.
int ConnectWithin(const SocketAddress& address, int& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int lookup = getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found);
  if (lookup != 0) {
    error = lookup == EAI_SYSTEM ? errno : EHOSTUNREACH;
    return -1;
  }
  const std::uint64_t deadline = MonotonicMilliseconds() + kConnectMs;
  int fd = -1;
  error = ETIMEDOUT;
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      error = errno;
      continue;
    }
    error = connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
    if (error == EINPROGRESS) error = AwaitConnect(fd, deadline);
    if (error != 0) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  return fd;
}

class SocketTarget final : public pc::PrinterDevice {
 public:
  SocketTarget(std::string_view target, WhileBlocked whileBlocked)
      : name_(target), valid_(ParseSocketTarget(target, address_)),
        whileBlocked_(std::move(whileBlocked)) {}
  ~SocketTarget() override { Close(); }
  SocketTarget(const SocketTarget&) = delete;
  SocketTarget& operator=(const SocketTarget&) = delete;

  // A printer that answers keeps its connection for the run that follows.
  std::uint8_t Status() override {
    int error = 0;
    if (fd_ < 0 && !Open(error)) return status::kTimeOut;
    return status::kReady;
  }

  int Write(const std::uint8_t* bytes, std::size_t count) override {
    int error = 0;
    if (fd_ < 0 && !Open(error)) return Fail("cannot connect", error);
    wroteSinceTick_ = true;
    while (count > 0) {
      ssize_t n = send(fd_, bytes, count, MSG_NOSIGNAL);
      if (n > 0) {
        bytes += n;
        count -= static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (Wait(POLLOUT, kBlockedPollMs)) {
          CloseSocket();  // the run was given up: the rest of it is not sent
          return pc::kPrinterStopped;
        }
      } else {
        return Fail("connection lost", n < 0 ? errno : EPIPE);
      }
    }
    return 0;
  }

  // The run is over once the printer has acknowledged every byte; then the connection ends.
  int Flush() override {
    if (fd_ < 0) return 0;
    int pause = 1;
    for (;;) {
      int error = PendingError();
      if (error != 0) return Fail("connection lost", error);
      int unsent = 0;
      if (ioctl(fd_, SIOCOUTQ, &unsent) != 0 || unsent == 0) break;
      if (Wait(0, pause)) break;  // given up: what was sent is left to the printer
      pause = std::min(pause * 2, kBlockedPollMs);
    }
    CloseSocket();
    return 0;
  }

  void Tick(std::uint64_t nowMs) override {
    if (fd_ < 0) return;
    if (wroteSinceTick_) {
      wroteSinceTick_ = false;
      lastWriteMs_ = nowMs;
    } else if (nowMs >= lastWriteMs_ + kIdleCloseMs) {
      CloseSocket();
    }
  }

  bool WantsTicks() const override { return fd_ >= 0; }

  void Close() override { CloseSocket(); }

 private:
  bool Open(int& error) {
    if (!valid_) {
      error = EINVAL;
      return false;
    }
    fd_ = ConnectWithin(address_, error);
    wroteSinceTick_ = true;  // the idle time counts from the next tick
    return fd_ >= 0;
  }

  // The error the connection has met (a reset by the printer), or 0.
  int PendingError() const {
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
    if (error != 0) return error;
    tcp_info info{};
    size = sizeof info;
    if (getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_state == TCP_CLOSE)
      return ECONNRESET;
    return 0;
  }

  // Keeps the screen and the keyboard alive while the printer takes nothing; true when the
  // program asks for the wait to be given up.
  bool Wait(short events, int ms) {
    if (whileBlocked_ && whileBlocked_()) return true;
    pollfd p{fd_, events, 0};
    poll(&p, 1, ms);
    return false;
  }

  int Fail(const char* what, int error) {
    AddExitMessage(name_ + ": " + what + ": " + std::strerror(error));
    CloseSocket();
    return status::kDeviceWriteError;
  }

  void CloseSocket() {
    if (fd_ < 0) return;
    shutdown(fd_, SHUT_WR);
    close(fd_);
    fd_ = -1;
    wroteSinceTick_ = false;
  }

  std::string name_;
  SocketAddress address_;
  bool valid_ = false;
  WhileBlocked whileBlocked_;
  int fd_ = -1;
  bool wroteSinceTick_ = false;
  std::uint64_t lastWriteMs_ = 0;
};

}  // namespace

bool IsSocketTarget(std::string_view target) { return target.starts_with(kScheme); }

bool ParseSocketTarget(std::string_view target, SocketAddress& address) {
  if (!IsSocketTarget(target)) return false;
  std::string_view rest = target.substr(kScheme.size());
  if (rest.ends_with('/')) rest.remove_suffix(1);
  std::string_view host = rest;
  std::string_view port = kDefaultPort;
  if (rest.starts_with('[')) {
    std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return false;
    host = rest.substr(1, close - 1);
    std::string_view after = rest.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return false;
      port = after.substr(1);
    }
  } else if (std::size_t colon = rest.find(':'); colon != std::string_view::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
  }
  if (host.empty() || host.find_first_of("/[]") != std::string_view::npos || !IsPort(port))
    return false;
  address.host = std::string(host);
  address.port = std::string(port);
  return true;
}

std::unique_ptr<pc::PrinterDevice> MakeSocketTarget(std::string_view target,
                                                    WhileBlocked whileBlocked) {
  return std::make_unique<SocketTarget>(target, std::move(whileBlocked));
}

}  // namespace host
