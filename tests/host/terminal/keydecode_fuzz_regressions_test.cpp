// Inputs the key decoder's fuzz target found, fed the way the terminal host feeds them:
// each read appended to what is pending, the complete keys taken, the incomplete tail kept,
// and the tail settled as it stands once the Esc timeout has run out. The keys must not
// depend on where the reads split the bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/keydecode.h"

namespace {

// The bytes in reads that end before each of `cuts` (ascending), then the timeout.
std::vector<std::uint16_t> Feed(const std::string& bytes, const std::vector<std::size_t>& cuts) {
  std::vector<std::uint16_t> keys;
  std::string pending;
  std::size_t from = 0;
  auto decode = [&](bool timedOut) {
    std::size_t consumed = 0;
    std::vector<std::uint16_t> got = host::DecodeKeys(pending, timedOut, consumed);
    keys.insert(keys.end(), got.begin(), got.end());
    pending.erase(0, consumed);
  };
  for (std::size_t cut : cuts) {
    pending.append(bytes, from, cut - from);
    from = cut;
    decode(false);
  }
  pending.append(bytes, from);
  decode(false);
  decode(true);
  EXPECT_EQ(pending, "") << "bytes left after the timeout";
  return keys;
}

struct Case {
  const char* what;
  std::string bytes;
};

// Control sequences longer than the decoder waits for: whether they arrive in one read or
// in several, they must give the same keys.
TEST(KeyDecodeFuzzRegressions, OverLongControlSequencesDoNotDependOnTheReads) {
  const std::vector<Case> cases = {
      {"33 parameter bytes and no final byte", "\x1b[275;;2277:35;5;:1:35;;35;:1:35;"},
      {"40 separators, then a final byte", "\x1b[" + std::string(40, ';') + "~"},
      {"a terminal's reply of 36 bytes", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"},
      {"an over-long sequence followed by keys", "\x1b[" + std::string(34, '1') + "Ahi\x1b[A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint16_t> whole = Feed(c.bytes, {});
    std::vector<std::size_t> everyByte;
    for (std::size_t at = 1; at < c.bytes.size(); ++at) {
      everyByte.push_back(at);
      SCOPED_TRACE("split after byte " + std::to_string(at));
      EXPECT_EQ(Feed(c.bytes, {at}), whole);
    }
    EXPECT_EQ(Feed(c.bytes, everyByte), whole) << "one byte per read";
  }
}

}  // namespace
