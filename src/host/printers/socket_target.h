// Printer targets on a network printer's raw port: "socket://HOST[:PORT]" (port 9100 when
// none is given). Each print run is one connection.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/printers/printer_target.h"

namespace host {

bool IsSocketTarget(std::string_view target);

struct SocketAddress {
  std::string host;  // a name, an IPv4 address, or an IPv6 address without its brackets
  std::string port;  // decimal, 1..65535
};
// False when the target is not socket://HOST[:PORT] ("[v6address]" for IPv6, a trailing "/"
// allowed), with what is wrong in `why` when given.
bool ParseSocketTarget(std::string_view target, SocketAddress& address, std::string* why = nullptr);

std::unique_ptr<PrinterTarget> MakeSocketTarget(std::string_view target, WhileBlocked whileBlocked);

}  // namespace host
