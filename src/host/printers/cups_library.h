// libcups, loaded when a CUPS queue is first used. Linked in, it and the thirty-odd
// libraries it brings (Kerberos, GnuTLS, Avahi, D-Bus, ...) were loaded and relocated at
// every start, which cost several milliseconds before the first screen; loaded here, only a
// program that prints to a queue pays for them.
#pragma once

#include <cups/cups.h>

#include <string>

namespace host {

// The calls of libcups that the CUPS targets make.
struct CupsLibrary {
  decltype(&::cupsServer) server = nullptr;
  decltype(&::ippPort) port = nullptr;
  decltype(&::cupsEncryption) encryption = nullptr;
  decltype(&::httpConnect2) connect = nullptr;
  decltype(&::httpClose) close = nullptr;
  decltype(&::cupsGetNamedDest) getNamedDest = nullptr;
  decltype(&::cupsFreeDests) freeDests = nullptr;
  decltype(&::cupsGetOption) getOption = nullptr;
  decltype(&::cupsCreateJob) createJob = nullptr;
  decltype(&::cupsStartDocument) startDocument = nullptr;
  decltype(&::cupsWriteRequestData) writeRequestData = nullptr;
  decltype(&::cupsFinishDocument) finishDocument = nullptr;
  decltype(&::cupsCancelJob2) cancelJob = nullptr;
  decltype(&::cupsLastErrorString) lastErrorString = nullptr;
};

// The system's libcups, loaded at the first call and kept; nullptr and the reason in `error`
// when it cannot be loaded (then every later call answers the same).
const CupsLibrary* Cups(std::string& error);

// Loads the library `file` (a name as dlopen takes it) into `library`; false and the reason
// when it or one of its calls is missing. The library stays loaded.
bool LoadCupsLibrary(const char* file, CupsLibrary& library, std::string& error);

}  // namespace host
