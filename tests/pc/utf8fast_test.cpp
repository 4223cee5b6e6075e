// The UTF-8 fast path against the plain decoder beside it: lines built of every kind of
// piece (ASCII runs of every length, characters of two to four bytes, stand-ins, malformed
// bytes, combining accents), short and past the 160 characters a line keeps.
#include "pc/utf8fast.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/cp437.h"

namespace {

const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// Every line of up to three pieces, each of the kinds, around ASCII runs of several lengths.
std::vector<std::string> Lines() {
  const std::vector<std::string> pieces = {
      "a",        std::string(15, 'b'), std::string(17, 'c'), "\xC3\xBC",         "\xE2\x82\xAC",
      "\xF0\x9F\x98\x80", "\xE2\x80\x9C", "\xC5\x82",        "\xC3",  // a lead byte alone
      "\xE0\x80\x80",     "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "e\xCC\x81", "!",
  };
  std::vector<std::string> lines = {""};
  for (const std::string& a : pieces) {
    for (const std::string& b : pieces) {
      for (const std::string& c : pieces) lines.push_back(a + b + c);
    }
  }
  for (std::string& line : std::vector<std::string>(lines)) {
    if (line.empty()) continue;
    lines.push_back(std::string(150, 'x') + line + std::string(20, 'y') + line);
    lines.push_back(std::string(159, 'x') + line);
  }
  return lines;
}

TEST(Utf8Fast, DecodesAsThePlainDecoderWhereverItDoesNotGiveWay) {
  int taken = 0;
  for (const std::string& line : Lines()) {
    const std::uint8_t* from = Bytes(line);
    const std::uint8_t* to = from + line.size();
    pc::Utf8Scan scan;
    scan.Feed(from, line.size());
    scan.Finish();
    EXPECT_EQ(pc::WellFormedUtf8(from, to), !scan.Malformed()) << line;

    pc::String plain;
    pc::AppendUtf8AsCodePage(plain, from, line.size(), 160);
    pc::ShortString<160> expected = plain;
    pc::ShortString<160> fast;
    bool bang = false;
    bool combining = line.find("\xCC\x81") != std::string::npos;
    if (pc::AppendUtf8Fast(fast, from, to, 160, bang)) {
      ++taken;
      EXPECT_TRUE(fast == expected) << line << ": " << fast.str() << " against " << expected.str();
      EXPECT_FALSE(scan.Malformed()) << line;
    } else {
      // It gives way only where the plain decoder has more to do.
      EXPECT_TRUE(scan.Malformed() || combining) << line;
    }
  }
  EXPECT_GT(taken, 1000);
}

}  // namespace
