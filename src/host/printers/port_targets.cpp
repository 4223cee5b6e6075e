/*
 * Resolves a port number to a target and where it came from; an empty setting counts as unset, and
 * the /dev/lp fallback is returned without checking that it exists.
 */
#include "host/printers/port_targets.h"

#include <unistd.h>

namespace host {

PortTarget PortTargetFor(int port) {
  Setting setting = LookupSetting("LPT" + std::to_string(port));
  if (!setting.value.empty()) return {setting.value, setting.source};
  std::string usb = "/dev/usb/lp" + std::to_string(port - 1);
  if (access(usb.c_str(), F_OK) == 0) return {usb, SettingSource::Default};
  return {"/dev/lp" + std::to_string(port - 1), SettingSource::Default};
}

std::string PrinterTargetFor(int port) { return PortTargetFor(port).target; }

}  // namespace host
