#include "host/terminal/key_reader.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <span>
#include <utility>

namespace host {

namespace {

// How long the byte after `length` pending ones may take: a lone Esc is told apart sooner
// than the rest of a sequence already begun.
std::uint64_t GapAfter(std::size_t length) {
  return static_cast<std::uint64_t>(length == 1 ? kLoneEscMs : kSequenceGapMs);
}

std::span<const std::uint8_t> Bytes(const std::string& text, std::size_t from, std::size_t length) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()) + from, length};
}

}  // namespace

DecoderOptions KeyOptionsFor(const std::string& backspace, const std::string& backTab, bool utf8) {
  DecoderOptions options = OptionsForKeys(backspace, backTab);
  options.utf8 = utf8;
  if (!utf8) {
    for (int b = 0x80; b < 0x100; ++b) {
      wint_t wide = btowc(b);
      options.upperHalf[static_cast<std::size_t>(b - 0x80)] =
          wide == WEOF ? 0 : static_cast<char32_t>(wide);
    }
  }
  return options;
}

KeyReader::KeyReader(int fd, Clock clock, int wakeFd)
    : fd_(fd), wakeFd_(wakeFd), clock_(std::move(clock)) {}

void KeyReader::Read(int timeoutMs) {
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  int ready = poll(fds, wakeFd_ >= 0 ? 2 : 1, timeoutMs);
  if (ready <= 0) return;
  if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) return;
  char buffer[4096];  // keys typed ahead come in few reads
  ssize_t n = read(fd_, buffer, sizeof buffer);
  if (n > 0) {
    Add({buffer, static_cast<std::size_t>(n)}, clock_());
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    hungUp_ = true;
  }
}

void KeyReader::Add(std::string_view bytes, std::uint64_t arrivedMs) {
  pending_.append(bytes);
  arrived_.resize(pending_.size(), arrivedMs);
}

// The pending byte `index` places after `from` came after the gap that the ones before it
// (from `from` on) may wait.
bool KeyReader::CameTooLate(std::size_t from, std::size_t index) const {
  return arrived_[from + index] - arrived_[from + index - 1] >= GapAfter(index);
}

// Decodes the first pending key from `from` on, if it is complete or timed out: the bytes of
// a key must have arrived each within the gap after the one before; a later one begins anew.
// Returns the bytes used, 0 while the sequence may still go on.
std::size_t KeyReader::DecodeOne(std::size_t from, std::vector<std::uint16_t>& keys) {
  std::size_t left = pending_.size() - from;
  DecodedKey key = DecodeKey(Bytes(pending_, from, left), false, options_);
  std::size_t length = key.status == DecodeStatus::NeedMore ? left : key.consumed;
  std::size_t cut = 1;
  while (cut < length && !CameTooLate(from, cut)) ++cut;
  if (cut < length) {
    key = DecodeKey(Bytes(pending_, from, cut), true, options_);
  } else if (key.status == DecodeStatus::NeedMore) {
    if (clock_() - arrived_[from + length - 1] < GapAfter(length)) return 0;
    key = DecodeKey(Bytes(pending_, from, length), true, options_);
  }
  if (key.status == DecodeStatus::Key) keys.push_back(key.keyCode);
  return std::max<std::size_t>(key.consumed, 1);
}

// The decoded bytes leave the pending ones once, at the end: a read of keys typed ahead
// holds hundreds, and moving the rest up after each key would cost the square of them.
std::vector<std::uint16_t> KeyReader::TakeKeys() {
  std::vector<std::uint16_t> keys;
  std::size_t from = 0;
  while (from < pending_.size()) {
    std::size_t used = DecodeOne(from, keys);
    if (used == 0) break;
    from += used;
  }
  pending_.erase(0, from);
  arrived_.erase(arrived_.begin(), arrived_.begin() + static_cast<std::ptrdiff_t>(from));
  return keys;
}

int KeyReader::WaitMs(int idleMs) const {
  if (pending_.empty()) return idleMs;
  std::uint64_t deadline = arrived_.back() + GapAfter(pending_.size());
  std::uint64_t now = clock_();
  int left = deadline > now ? static_cast<int>(deadline - now) : 0;
  return idleMs < 0 ? left : std::min(idleMs, left);
}

}  // namespace host
