// The tests' one temporary directory: made under $TMPDIR (else /tmp) and removed with
// everything in it (its owner's permissions given back first, for tests that take them).
#pragma once

#include <string>
#include <string_view>

namespace stikrtest {

class TempDir {
 public:
  // The directory's name begins with the prefix: tests that see a whole /tmp through the
  // drive (its aliases depend on the names beside each other) keep a prefix of their own.
  explicit TempDir(std::string_view prefix = "stikr-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(std::string_view relative) const;
  void Write(std::string_view relative, std::string_view bytes) const;  // creates parents
  void MakeDir(std::string_view relative) const;
  std::string Read(std::string_view relative) const;  // empty if missing
  bool Exists(std::string_view relative) const;
  void Remove(std::string_view relative) const;  // with everything in it

 private:
  std::string path_;
};

}  // namespace stikrtest
