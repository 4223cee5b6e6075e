// iconv's own conversion of UTF-8 text into a code page, for tests that check the program's
// bytes against it.
#pragma once

#include <iconv.h>

#include <string>

namespace stikrtest {

// The bytes of UTF-8 text in code page `codePage` (glibc's IBMnnn); empty when it lacks a
// character.
inline std::string IconvBytes(int codePage, const std::string& utf8) {
  iconv_t cd = iconv_open(("IBM" + std::to_string(codePage)).c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in = utf8, out(utf8.size(), '\0');
  char* from = in.data();
  char* to = out.data();
  std::size_t inLeft = in.size(), outLeft = out.size();
  std::size_t done = iconv(cd, &from, &inLeft, &to, &outLeft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) return {};
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace stikrtest
