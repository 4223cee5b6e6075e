// libFuzzer target: the terminal key decoder fed the way the terminal host feeds it. The
// host appends what each read() gives to its pending bytes, decodes them, keeps the
// incomplete tail, and once the Esc timeout has run out decodes the tail as it stands. So
// the keys must not depend on where the reads split the bytes, only on where the timeouts
// fall, and a timeout must leave nothing pending.
//
// Input: byte 0 holds the options (bit 0: Backspace sends Ctrl-H; bit 1: an 8-bit terminal,
// not UTF-8, with Latin-1 in its upper half, or with bit 2 too an upper half in which only
// every other byte is a character); byte 1 the number of cuts (low four bits); then one
// byte per cut, its position in the payload (modulo the payload's length + 1), bit 7 set
// when the Esc timeout runs out at that cut; then the payload, the bytes the terminal sent.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "host/terminal/keydecode.h"

namespace {

using host::DecodedKey;
using host::DecodeStatus;

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "key decoder: %s\n", what);
  std::abort();
}

std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A key code as the BIOS gives it: a scan code of a US keyboard, or a character typed
// outside ASCII (code page byte, no scan code). Ctrl-Break's 0 never comes from bytes.
bool Plausible(std::uint16_t keyCode) {
  std::uint8_t scan = keyCode >> 8;
  std::uint8_t character = keyCode & 0xFF;
  if (keyCode == 0) return false;
  if (scan == 0) return character >= 0x80;
  return scan <= 0xA6;
}

// No key or reply of a terminal comes near this; pending bytes never grow beyond it.
constexpr std::size_t kLongestWait = 512;

// What one DecodeKey call may answer for `bytes`; `deep` adds the costly checks of an
// incomplete tail.
void CheckOne(std::span<const std::uint8_t> bytes, bool timedOut, const DecodedKey& d,
              const host::DecoderOptions& options, bool deep) {
  Check(d.consumed <= bytes.size(), "consumed more than the input");
  if (d.status == DecodeStatus::Key) Check(Plausible(d.keyCode), "implausible key code");
  if (d.status != DecodeStatus::NeedMore) {
    Check(d.consumed >= 1 || bytes.empty(), "a key or an ignored run of no bytes");
    return;
  }
  Check(d.consumed == 0, "NeedMore consumed bytes");
  if (bytes.empty()) return;
  Check(!timedOut, "NeedMore after the timeout");
  Check(bytes[0] == 0x1B || (options.utf8 && bytes[0] >= 0xC2),
        "NeedMore for what is no sequence's start");
  Check(bytes.size() <= kLongestWait, "NeedMore for an endless sequence");
  if (!deep) return;
  // A sequence cut short by the timeout goes as one whole, not as keys of its pieces.
  DecodedKey settled = host::DecodeKey(bytes, true, options);
  Check(settled.status != DecodeStatus::NeedMore && settled.consumed == bytes.size(),
        "the timeout does not settle an incomplete sequence whole");
  // It really is the start of a sequence: some next byte continues it.
  std::vector<std::uint8_t> longer(bytes.begin(), bytes.end());
  longer.push_back(0);
  bool continues = false;
  for (int next = 0; next < 256 && !continues; ++next) {
    longer.back() = static_cast<std::uint8_t>(next);
    DecodedKey d2 = host::DecodeKey(longer, false, options);
    continues = d2.status == DecodeStatus::NeedMore || d2.consumed == longer.size();
  }
  Check(continues, "NeedMore for bytes that no further byte continues");
}

// The host's DecodePending: decodes what is pending, keeps the incomplete tail.
void DecodePending(std::string& pending, bool timedOut, std::vector<std::uint16_t>& keys,
                   const host::DecoderOptions& options, bool deep) {
  std::size_t at = 0;
  std::vector<std::uint16_t> mine;
  for (;;) {
    auto rest = Bytes(pending).subspan(at);
    DecodedKey d = host::DecodeKey(rest, timedOut, options);
    CheckOne(rest, timedOut, d, options, deep);
    if (d.status == DecodeStatus::NeedMore) break;
    if (d.status == DecodeStatus::Key) mine.push_back(d.keyCode);
    at += d.consumed;
  }
  std::size_t consumed = 0;
  std::vector<std::uint16_t> batch = host::DecodeKeys(pending, timedOut, consumed, options);
  Check(batch == mine && consumed == at, "DecodeKeys differs from DecodeKey in a loop");
  if (timedOut) Check(consumed == pending.size(), "the timeout left bytes pending");
  keys.insert(keys.end(), batch.begin(), batch.end());
  pending.erase(0, consumed);
}

struct Cut {
  std::size_t at;
  bool timeout;
};

// Feeds `payload` in the pieces between the cuts (ascending); a timeout cut flushes.
std::vector<std::uint16_t> Feed(const std::string& payload, const std::vector<Cut>& cuts,
                                const host::DecoderOptions& options, bool deep = false) {
  std::vector<std::uint16_t> keys;
  std::string pending;
  std::size_t from = 0;
  for (const Cut& cut : cuts) {
    pending.append(payload, from, cut.at - from);
    from = cut.at;
    DecodePending(pending, false, keys, options, deep);
    if (cut.timeout) DecodePending(pending, true, keys, options, deep);
  }
  pending.append(payload, from);
  DecodePending(pending, false, keys, options, deep);
  DecodePending(pending, true, keys, options, deep);
  Check(pending.empty(), "bytes pending at the end");
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  host::DecoderOptions options;
  options.backspaceIsCtrlH = (data[0] & 1) != 0;
  options.utf8 = (data[0] & 2) == 0;
  if (!options.utf8) {
    for (std::size_t i = 0; i < options.upperHalf.size(); ++i) {
      bool gap = (data[0] & 4) != 0 && i % 2 == 1;
      options.upperHalf[i] = gap ? 0 : static_cast<char32_t>(0x80 + i);
    }
  }
  std::size_t cutCount = data[1] & 0x0F;
  if (size < 2 + cutCount) return 0;
  std::string payload(reinterpret_cast<const char*>(data + 2 + cutCount), size - 2 - cutCount);

  std::vector<Cut> cuts;
  for (std::size_t i = 0; i < cutCount; ++i) {
    std::uint8_t b = data[2 + i];
    cuts.push_back({(b & 0x7F) % (payload.size() + 1), (b & 0x80) != 0});
  }
  std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.at < b.at; });

  // The timeouts split the bytes into runs that are decoded independently of each other.
  std::vector<Cut> timeouts;
  for (const Cut& cut : cuts) {
    if (cut.timeout) timeouts.push_back(cut);
  }
  std::vector<std::uint16_t> expected = Feed(payload, timeouts, options, true);

  // Whatever the reads in between, the keys are the same.
  Check(Feed(payload, cuts, options) == expected, "keys depend on where the reads split the bytes");
  std::vector<Cut> everyByte = timeouts;
  for (std::size_t at = 1; at < payload.size(); ++at) everyByte.push_back({at, false});
  std::stable_sort(everyByte.begin(), everyByte.end(),
                   [](const Cut& a, const Cut& b) { return a.at < b.at; });
  Check(Feed(payload, everyByte, options) == expected, "keys differ when the bytes come one by one");

  // Without timeouts, decoding everything at once after the timeout gives the same keys as
  // decoding the complete keys first and the tail after the timeout.
  if (timeouts.empty()) {
    std::size_t consumed = 0;
    std::vector<std::uint16_t> atOnce = host::DecodeKeys(payload, true, consumed, options);
    Check(consumed == payload.size() && atOnce == expected,
          "the timeout changes keys before the tail");
  }
  return 0;
}
