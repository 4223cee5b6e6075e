/*
 * Gives a test its own directory on the real file system and resolves the names it is handed
 * against it. The constructor stores the path in path_ once mkdtemp has succeeded, and the other
 * methods join onto that path, so a name that is itself absolute would replace it. Failing to make
 * the directory or to write throws, while clean-up ignores its errors.
 */
#include "support/temp_dir.h"

#include <stdlib.h>  // mkdtemp

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace stikrtest {

namespace fs = std::filesystem;

TempDir::TempDir(std::string_view prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/" + std::string(prefix) + "-XXXXXX";
  // mkdtemp writes the final name over the X characters in place, so it needs a writable,
  // terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("cannot make a temporary directory");
  path_ = buffer.data();
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Removal needs the owner's rights on the directory, and the error_code overloads keep a failure
  // from throwing out of the destructor.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::string TempDir::operator/(std::string_view relative) const {
  return (fs::path(path_) / fs::path(relative)).string();
}

void TempDir::Write(std::string_view relative, std::string_view bytes) const {
  fs::path file = fs::path(path_) / fs::path(relative);
  // Opening an ofstream makes no directories.
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void TempDir::MakeDir(std::string_view relative) const { fs::create_directories(fs::path(path_) / relative); }

std::string TempDir::Read(std::string_view relative) const {
  std::ifstream in(fs::path(path_) / fs::path(relative), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempDir::Exists(std::string_view relative) const { return fs::exists(fs::path(path_) / relative); }

void TempDir::Remove(std::string_view relative) const { fs::remove_all(fs::path(path_) / relative); }

}  // namespace stikrtest
