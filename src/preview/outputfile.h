// The file a drawing is written into. A regular file (or a new one) is written unnamed
// (O_TMPFILE) in its directory and given its name only once whole, so a run that fails, is
// interrupted or killed leaves nothing behind and the earlier drawing as it was. A FIFO is
// written directly when someone reads it; no other kind of file is written.
#pragma once

#include <cstddef>
#include <string>

namespace preview {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False, with the reason, when `path` cannot be written (at once: a FIFO without a reader
  // is not waited for).
  bool Open(const std::string& path, std::string& error);
  bool Direct() const { return direct_; }  // a FIFO: what is written is gone
  // False once a write has failed; the reason stays for Commit.
  bool Write(const void* data, std::size_t count);
  // Puts the whole file in place under `path` (a FIFO: closes it); false with the reason.
  bool Commit(const std::string& path, std::string& error);

 private:
  std::string Hidden(const std::string& path) const;

  int fd_ = -1;
  bool direct_ = false;
  int writeError_ = 0;
  std::string temp_;  // a named temporary file, where the directory has no unnamed ones
};

// True when `path` holds a drawing this program wrote: a PDF whose producer is cairo and
// whose title is kDrawingTitle.
bool WrittenAsDrawing(const std::string& path);

constexpr char kDrawingTitle[] = "Stikr preview";

}  // namespace preview
