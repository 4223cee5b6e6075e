// Printer targets on a network printer's raw port: "socket://HOST[:PORT]" (port 9100 when
// none is given). Each print run is one connection.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/printers/while_blocked.h"
#include "pc/dos.h"

namespace host {

bool IsSocketTarget(std::string_view target);

struct SocketAddress {
  std::string host;  // a name, an IPv4 address, or an IPv6 address without its brackets
  std::string port;  // decimal, 1..65535
};
// False when the target is not socket://HOST[:PORT] ("[v6address]" for IPv6, a trailing "/"
// allowed).
bool ParseSocketTarget(std::string_view target, SocketAddress& address);

std::unique_ptr<pc::PrinterDevice> MakeSocketTarget(std::string_view target,
                                                    WhileBlocked whileBlocked);

}  // namespace host
