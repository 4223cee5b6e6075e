// A real temporary directory standing for drive C: in the drive tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/drive/drive.h"
#include "support/temp_dir.h"

namespace drivetest {

// The temporary directory with the names the drive tests use.
class TempTree : public stikrtest::TempDir {
 public:
  explicit TempTree(std::string_view prefix = "stikr-drive") : TempDir(prefix) {}
  const std::string& Root() const { return TempDir::Path(); }
  std::string Path(const std::string& relative) const {
    return relative.empty() ? Root() : Root() + "/" + relative;
  }
  void File(const std::string& relative, const std::string& bytes = "") const { Write(relative, bytes); }
  void Dir(const std::string& relative) const { MakeDir(relative); }
};

// All names a search yields, sorted, or the error code of its find-first as "#N".
inline std::vector<std::string> FindAll(pc::DosDrive& drive, const std::string& spec,
                                        std::uint8_t attr) {
  pc::SearchRec rec;
  std::vector<std::string> names;
  int code = drive.FindFirst(pc::String(spec), attr, rec);
  if (code != pc::kDosOk) return {"#" + std::to_string(code)};
  do {
    names.push_back(rec.name.str());
  } while (drive.FindNext(rec) == pc::kDosOk);
  std::sort(names.begin(), names.end());
  return names;
}

// The whole content of a file opened through the drive, or "#N" for an open error.
inline std::string ReadAll(pc::DosDrive& drive, const std::string& name) {
  int handle = -1;
  int code = drive.OpenRead(pc::String(name), handle);
  if (code != pc::kDosOk) return "#" + std::to_string(code);
  std::string content;
  std::uint8_t buffer[7];  // small, so that reads go on across calls
  std::size_t got = 0;
  while (drive.Read(handle, buffer, sizeof buffer, got) == pc::kDosOk && got > 0) {
    content.append(reinterpret_cast<const char*>(buffer), got);
  }
  drive.Close(handle);
  return content;
}

}  // namespace drivetest
