// The keys of a terminal as they come in: the bytes read from its descriptor, each with the
// moment it arrived, and the PC key codes decoded from them. Whether an Esc stands alone or
// begins a sequence (or an Alt key) is told by when its bytes arrived: a lone Esc once
// nothing has followed it for kLoneEscMs, a begun sequence after kSequenceGapMs. The
// descriptor and the clock are given, so a pipe and a made-up clock can drive it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/keydecode.h"

namespace host {

constexpr int kLoneEscMs = 25;       // a lone Esc is delivered this soon
constexpr int kSequenceGapMs = 100;  // more patience once a sequence has begun

// How keys arrive from a terminal: what its Backspace (terminfo kbs) and Shift+Tab (kcbt)
// send, and outside UTF-8 the characters of the locale's 8-bit character set.
DecoderOptions KeyOptionsFor(const std::string& backspace, const std::string& backTab, bool utf8);

class KeyReader {
 public:
  using Clock = std::function<std::uint64_t()>;  // monotonic milliseconds

  // `wakeFd` (or -1) ends a wait early when it becomes readable, without being read.
  KeyReader(int fd, Clock clock, int wakeFd = -1);

  void SetOptions(const DecoderOptions& options) { options_ = options; }

  // Waits up to `timeoutMs` (0: not at all, negative: until something comes) for bytes and
  // takes in what is there, as arrived now.
  void Read(int timeoutMs);
  // Takes in bytes that arrived at `arrivedMs` (no earlier than those before them).
  void Add(std::string_view bytes, std::uint64_t arrivedMs);
  // The keys complete by now, in order; a sequence still within its gap stays pending.
  std::vector<std::uint16_t> TakeKeys();
  // How long a wait may last: `idleMs` (negative: without limit), or less when a pending
  // sequence times out sooner.
  int WaitMs(int idleMs) const;
  // The descriptor reported its end (the terminal went away).
  bool HungUp() const { return hungUp_; }

 private:
  bool CameTooLate(std::size_t from, std::size_t index) const;
  std::size_t DecodeOne(std::size_t from, std::vector<std::uint16_t>& keys);

  int fd_;
  int wakeFd_;
  Clock clock_;
  DecoderOptions options_;
  std::string pending_;               // bytes read but not yet decoded
  std::vector<std::uint64_t> arrived_;  // the moment each pending byte arrived
  bool hungUp_ = false;
};

}  // namespace host
