/*
 * Binds libcups at run time: the library is opened with dlopen and each call is looked up by name
 * into a table of function pointers. Cups() runs the load once and keeps its outcome, table or
 * failure text, in statics that later calls reuse. A table is handed out only when all its lookups
 * succeeded, so callers need not test single pointers.
 */
#include "host/printers/cups_library.h"

#include <dlfcn.h>

#include <cstring>

namespace host {

namespace {

// The name libcups has had since CUPS 1.2, whatever its version.
constexpr char kCupsLibrary[] = "libcups.so.2";

// Fills slot with libcups's function name, or says which one the loaded library lacks.
template <typename Function>
bool Take(void* handle, const char* name, Function& slot, std::string& error) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    error = std::string("libcups has no ") + name;
    return false;
  }
  // dlsym returns an object pointer, which C++ need not let us cast to a function pointer, so its
  // bytes are copied; equal sizes keep the copy from overrunning or half filling the slot.
  static_assert(sizeof(slot) == sizeof(symbol));
  std::memcpy(&slot, &symbol, sizeof(slot));
  return true;
}

}  // namespace

bool LoadCupsLibrary(const char* file, CupsLibrary& library, std::string& error) {
  // RTLD_NOW makes an unresolvable function fail here, with a reason, instead of at its first call
  // in mid-job; RTLD_LOCAL keeps the library's symbols out of later lookups by others.
  void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror clears its message when read, so it is called once and the result kept.
    const char* reason = dlerror();
    error = std::string("libcups cannot be loaded: ") + (reason != nullptr ? reason : file);
    return false;
  }
  // Filled apart from the caller's table, which stays untouched on failure.
  CupsLibrary found;
  // The && chain stops at the first name missing, so error names that one: without httpGetFd it
  // reads "libcups has no httpGetFd" and cupsGetOption is not looked up. The compiler cannot check
  // that a name matches its slot; a mismatched pair would call the wrong function.
  bool complete = Take(handle, "cupsServer", found.server, error) &&
                  Take(handle, "ippPort", found.port, error) &&
                  Take(handle, "cupsEncryption", found.encryption, error) &&
                  Take(handle, "httpConnect2", found.connect, error) &&
                  Take(handle, "httpClose", found.close, error) &&
                  Take(handle, "httpGetFd", found.getFd, error) &&
                  Take(handle, "cupsGetOption", found.getOption, error) &&
                  Take(handle, "cupsGetDefault2", found.getDefault, error) &&
                  Take(handle, "cupsCreateJob", found.createJob, error) &&
                  Take(handle, "cupsStartDocument", found.startDocument, error) &&
                  Take(handle, "cupsWriteRequestData", found.writeRequestData, error) &&
                  Take(handle, "cupsFinishDocument", found.finishDocument, error) &&
                  Take(handle, "cupsCancelJob2", found.cancelJob, error) &&
                  Take(handle, "cupsLastErrorString", found.lastErrorString, error) &&
                  Take(handle, "cupsLastError", found.lastError, error) &&
                  Take(handle, "httpSetTimeout", found.setTimeout, error) &&
                  Take(handle, "ippNewRequest", found.newRequest, error) &&
                  Take(handle, "ippAddString", found.addString, error) &&
                  Take(handle, "ippAddStrings", found.addStrings, error) &&
                  Take(handle, "ippGetInteger", found.getInteger, error) &&
                  Take(handle, "ippGetBoolean", found.getBoolean, error) &&
                  Take(handle, "ippGetCount", found.getCount, error) &&
                  Take(handle, "cupsDoRequest", found.doRequest, error) &&
                  Take(handle, "ippFindAttribute", found.findAttribute, error) &&
                  Take(handle, "ippGetString", found.getString, error) &&
                  Take(handle, "ippDelete", found.deleteIpp, error);
  if (!complete) return false;
  library = found;
  return true;
}

const CupsLibrary* Cups(std::string& error) {
  // Declared before loaded, whose initializer writes to both this and failure. That initializer
  // runs once, even when threads call together.
  static CupsLibrary library;
  static std::string failure;
  static const bool loaded = LoadCupsLibrary(kCupsLibrary, library, failure);
  // The kept text is copied out at every failed call; on success error is left as it was.
  if (!loaded) error = failure;
  return loaded ? &library : nullptr;
}

}  // namespace host
