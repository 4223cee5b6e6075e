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
#include "pc/exitcodes.h"

namespace host {

namespace {

namespace status = printer_status;

constexpr std::string_view kScheme = "socket://";
constexpr const char* kDefaultPort = "9100";
constexpr int kConnectMs = 2000;
constexpr std::uint64_t kIdleCloseMs = 2000;
constexpr std::uint64_t kBlockedPollMs = 50;

bool IsPort(std::string_view text) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

// 0 when the connection came up by the deadline, else the errno that stopped it (EINTR
// when the host gave the wait up).
int AwaitConnect(int fd, std::uint64_t deadline, const WhileBlocked& whileBlocked) {
  for (;;) {
    std::uint64_t now = MonotonicMilliseconds();
    if (now >= deadline) return ETIMEDOUT;
    if (whileBlocked && whileBlocked()) return EINTR;
    pollfd p{fd, POLLOUT, 0};
    int ready = poll(&p, 1, static_cast<int>(std::min<std::uint64_t>(deadline - now, kBlockedPollMs)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) continue;
    if (ready < 0) return errno;
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
    return error;
  }
}

// What stopped a connection: the host has no address.
constexpr int kNoSuchHost = -1;

// Why the printer could not be reached, from what stopped the connection.
std::string ConnectReason(int error) {
  switch (error) {
    case kNoSuchHost: return "no such host";
    case ECONNREFUSED: return "refused";
    case ETIMEDOUT: return "timed out";
    case EINTR: return "given up";
    default: return std::strerror(error);
  }
}

// A connected, non-blocking socket, or -1 with error set (an errno, or kNoSuchHost): every
// address of the host is tried within the 2 s in all.
int ConnectWithin(const SocketAddress& address, const WhileBlocked& whileBlocked, int& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int lookup = getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found);
  if (lookup != 0) {
    error = lookup == EAI_SYSTEM ? errno : kNoSuchHost;
    return -1;
  }
  const std::uint64_t deadline = MonotonicMilliseconds() + kConnectMs;
  int fd = -1;
  error = ETIMEDOUT;
  for (addrinfo* a = found; a != nullptr && fd < 0 && error != EINTR; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      error = errno;
      continue;
    }
    error = connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
    if (error == EINPROGRESS) error = AwaitConnect(fd, deadline, whileBlocked);
    if (error != 0) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  return fd;
}

// A port printing to a host:port listener over TCP, connected when the first byte is sent.
class SocketTarget final : public PrinterTarget {
 public:
  SocketTarget(std::string_view target, WhileBlocked whileBlocked)
      : name_(target), valid_(ParseSocketTarget(target, address_, &malformed_)),
        whileBlocked_(std::move(whileBlocked)) {}
  ~SocketTarget() override { Close(); }
  SocketTarget(const SocketTarget&) = delete;
  SocketTarget& operator=(const SocketTarget&) = delete;

  // A printer that answers keeps its connection for the run that follows.
  std::uint8_t Status() override {
    int error = 0;
    if (fd_ < 0 && !Open(error)) {
      return Answer(status::kTimeOut, valid_ ? ConnectReason(error) : "malformed: " + malformed_);
    }
    return Answer(status::kReady);
  }

  std::string Malformed() const override { return malformed_; }

  int Write(const std::uint8_t* bytes, std::size_t count) override {
    int error = 0;
    if (fd_ < 0 && !Open(error)) return Fail("cannot connect", valid_ ? ConnectReason(error) : malformed_);
    wroteSinceTick_ = true;
    while (count > 0) {
      ssize_t n = send(fd_, bytes, count, MSG_NOSIGNAL);
      if (n > 0) {
        bytes += n;
        count -= static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (Wait(POLLOUT, static_cast<int>(kBlockedPollMs))) {
          untaken_ = count + Unacknowledged();
          CloseSocket();  // the run was given up: the rest of it is not sent
          return pc::kPrinterStopped;
        }
      } else {
        return Fail("connection lost", std::strerror(n < 0 ? errno : EPIPE));
      }
    }
    return 0;
  }

  // The run is over once the printer has acknowledged every byte; then the connection ends.
  // Given up, what was sent is left to the printer.
  int Flush() override {
    if (fd_ < 0) return 0;
    int pause = 1;
    int code = 0;
    for (;;) {
      int error = PendingError();
      if (error != 0) return Fail("connection lost", std::strerror(error));
      if (Unacknowledged() == 0) break;
      if (Wait(0, pause)) {
        untaken_ = Unacknowledged();
        code = pc::kPrinterStopped;
        break;
      }
      pause = std::min(pause * 2, static_cast<int>(kBlockedPollMs));
    }
    CloseSocket();
    return code;
  }

  std::uint64_t Untaken() const override { return untaken_; }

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
  // Connects to the listener, within the connect time; false with error for a target that
  // names none.
  bool Open(int& error) {
    if (!valid_) {
      error = EINVAL;
      return false;
    }
    fd_ = ConnectWithin(address_, whileBlocked_, error);
    untaken_ = 0;
    wroteSinceTick_ = true;  // the idle time counts from the next tick
    return fd_ >= 0;
  }

  // The bytes sent that the printer has not acknowledged yet.
  std::uint64_t Unacknowledged() const {
    int unsent = 0;
    if (ioctl(fd_, SIOCOUTQ, &unsent) != 0) return 0;
    return static_cast<std::uint64_t>(unsent);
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

  int Fail(const char* what, const std::string& why) {
    AddExitMessage(name_ + ": " + what + ": " + why);
    CloseSocket();
    return pc::exitcode::kDeviceWriteFault;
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
  std::string malformed_;  // what is wrong with the target, when it is
  bool valid_ = false;
  WhileBlocked whileBlocked_;
  int fd_ = -1;
  bool wroteSinceTick_ = false;
  std::uint64_t lastWriteMs_ = 0;
  std::uint64_t untaken_ = 0;  // see Untaken
};

}  // namespace

bool IsSocketTarget(std::string_view target) { return target.starts_with(kScheme); }

namespace {

// The port of the target, or what is wrong with it.
bool TakePort(std::string_view port, std::string& out, std::string& why) {
  if (!IsPort(port)) {
    why = port.empty() ? "no port after ':'" : "port '" + std::string(port) + "' is not a number from 1 to 65535";
    return false;
  }
  out = std::string(port);
  return true;
}

// HOST[:PORT] or [V6ADDRESS][:PORT] into address; false with the reason.
bool SplitHostPort(std::string_view rest, SocketAddress& address, std::string& why) {
  std::string_view host = rest;
  std::string_view port = kDefaultPort;
  if (rest.starts_with('[')) {
    std::size_t close = rest.find(']');
    if (close == std::string_view::npos) {
      why = "no ']' after the IPv6 address";
      return false;
    }
    host = rest.substr(1, close - 1);
    std::string_view after = rest.substr(close + 1);
    if (!after.empty() && after[0] != ':') {
      why = "only ':PORT' may follow ']'";
      return false;
    }
    if (!after.empty()) port = after.substr(1);
  } else if (std::count(rest.begin(), rest.end(), ':') > 1) {
    why = "an IPv6 address goes in brackets: socket://[ADDRESS]:PORT";
    return false;
  } else if (std::size_t colon = rest.find(':'); colon != std::string_view::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
  }
  if (host.empty()) {
    why = "no host";
    return false;
  }
  if (host.find_first_of("/[]") != std::string_view::npos) {
    why = "the host '" + std::string(host) + "' has '/', '[' or ']' in it";
    return false;
  }
  address.host = std::string(host);
  return TakePort(port, address.port, why);
}

}  // namespace

bool ParseSocketTarget(std::string_view target, SocketAddress& address, std::string* why) {
  std::string reason;
  bool parsed = false;
  if (!IsSocketTarget(target)) {
    reason = "not socket://HOST[:PORT]";
  } else {
    std::string_view rest = target.substr(kScheme.size());
    if (rest.ends_with('/')) rest.remove_suffix(1);
    SocketAddress found;
    parsed = SplitHostPort(rest, found, reason);
    if (parsed) address = found;
  }
  if (why != nullptr) *why = parsed ? std::string() : reason;
  return parsed;
}

std::unique_ptr<PrinterTarget> MakeSocketTarget(std::string_view target, WhileBlocked whileBlocked) {
  return std::make_unique<SocketTarget>(target, std::move(whileBlocked));
}

}  // namespace host
