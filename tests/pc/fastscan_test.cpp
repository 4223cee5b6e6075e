// Each speed trick of pc/fastscan.h against the plain loop beside it, over texts that put
// what is sought at every place of a sixteen- and an eight-byte step, in texts of every length
// up to a few steps, among bytes of both halves.
#include "pc/fastscan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/ascii.h"

namespace {

using namespace pc::fastscan;

const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// Texts of every length up to 40 from a background byte, with `put` at every place (or
// nowhere), and the same with a second `put` later on.
std::vector<std::string> Texts(char background, const std::string& put) {
  std::vector<std::string> texts;
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string plain(length, background);
    texts.push_back(plain);
    for (std::size_t at = 0; at + put.size() <= length; ++at) {
      std::string t = plain;
      t.replace(at, put.size(), put);
      texts.push_back(t);
      if (at + 2 * put.size() + 3 <= length) {
        t.replace(at + put.size() + 3, put.size(), put);
        texts.push_back(t);
      }
    }
  }
  return texts;
}

TEST(FastScan, FindByteAndFirstHighByteAgreeWithTheirPlainLoops) {
  for (char background : {'x', '\xC3'}) {
    for (const std::string& t : Texts(background, std::string(1, background == 'x' ? '\x80' : '!'))) {
      const std::uint8_t* from = Bytes(t);
      const std::uint8_t* to = from + t.size();
      for (std::uint8_t c : {std::uint8_t{'!'}, std::uint8_t{0x80}, std::uint8_t{'x'}}) {
        EXPECT_EQ(FindByte(from, to, c), FindBytePlain(from, to, c)) << t;
      }
      EXPECT_EQ(FirstHighByte(from, to), FirstHighBytePlain(from, to)) << t;
    }
  }
}

TEST(FastScan, NoByteBelowBlankAgreesWithItsPlainLoop) {
  for (char control : {'\x00', '\x1F', '\x0D'}) {
    for (const std::string& t : Texts(' ', std::string(1, control))) {
      for (const std::string& text : {t, t + "\x7F\xFF"}) {
        EXPECT_EQ(NoByteBelowBlank(Bytes(text), text.size()), NoByteBelowBlankPlain(Bytes(text), text.size()))
            << text.size();
      }
    }
  }
}

// The fast forms of one function, each with the least length it takes.
template <typename Function>
struct Form {
  const char* name;
  Function function;
  std::size_t least;
  bool usable;
};

// Glyphs stored as cells in attributes of both halves, over texts of every length a form
// takes, with a control character at every place or none: the same cells and the same answer, and no cell past the text's.
TEST(FastScan, InterleaveGlyphsAgreesWithItsPlainLoop) {
  using Interleave = bool (*)(std::uint8_t*, const std::uint8_t*, std::size_t, std::uint8_t);
  const std::vector<Form<Interleave>> forms = {
      {"dispatched", InterleaveGlyphs, 4, true},
#if defined(__SSE2__)
      {"SSE2", InterleaveGlyphsSse2, 4, true},
#endif
#if defined(__x86_64__)
      {"AVX2", InterleaveGlyphsAvx2, 16, hasAvx2},
#endif
  };
  for (const auto& form : forms) {
    if (!form.usable) continue;
    for (char control : {'\x00', '\x1F', '\x0D'}) {
      for (const std::string& t : Texts('\xB3', std::string(1, control))) {
        if (t.size() < form.least) continue;
        for (std::uint8_t attribute : {std::uint8_t{0x1E}, std::uint8_t{0x70}, std::uint8_t{0xFF}, std::uint8_t{0x00}}) {
          std::vector<std::uint8_t> fast(2 * t.size() + 2, 0xEE), plain = fast;
          bool fastAlone = form.function(fast.data(), Bytes(t), t.size(), attribute);
          bool plainAlone = InterleaveGlyphsPlain(plain.data(), Bytes(t), t.size(), attribute);
          EXPECT_EQ(fastAlone, plainAlone) << form.name << " " << t.size();
          EXPECT_EQ(fast, plain) << form.name << " " << t.size() << " " << int(attribute);
        }
      }
    }
  }
}

// A run of one cell over cells that hold it already, in part or not at all: whatever they
// held, every cell of the run ends as the cell, and none past it is touched.
TEST(FastScan, FillWordsAgreesWithItsPlainLoop) {
  using Fill = void (*)(std::uint8_t*, std::size_t, std::uint16_t);
  const std::vector<Form<Fill>> forms = {
      {"dispatched", FillWords, 0, true},
#if defined(__SSE2__)
      {"SSE2", FillWordsSse2, 8, true},
#endif
#if defined(__x86_64__)
      {"AVX2", FillWordsAvx2, 16, hasAvx2},
#endif
  };
  const std::uint16_t word = 0x1720;
  for (const auto& form : forms) {
    if (!form.usable) continue;
    for (std::size_t count = form.least; count <= 200; ++count) {
      for (std::size_t odd = 0; odd <= count; odd += (count < 40 ? 1 : 7)) {
        std::vector<std::uint8_t> before(2 * count + 4, 0xEE);
        FillWordsPlain(before.data(), count, word);  // all of it the cell already
        if (odd < count) before[2 * odd + 1] = 0x1E;  // but for one cell
        std::vector<std::uint8_t> fast = before, plain = before;
        form.function(fast.data(), count, word);
        FillWordsPlain(plain.data(), count, word);
        EXPECT_EQ(fast, plain) << form.name << " " << count << " " << odd;
      }
      std::vector<std::uint8_t> fast(2 * count + 4, 0xEE), plain = fast;
      form.function(fast.data(), count, word);
      FillWordsPlain(plain.data(), count, word);
      EXPECT_EQ(fast, plain) << form.name << " " << count;
    }
  }
}

// Two stretches of every length up to 40, the same or differing in one byte at any place.
TEST(FastScan, SameBytesAgreesWithItsPlainLoop) {
  for (const std::string& t : Texts('\xB3', "!")) {
    const std::string plain(t.size(), '\xB3');
    EXPECT_EQ(SameBytes(Bytes(t), Bytes(plain), t.size()), SameBytesPlain(Bytes(t), Bytes(plain), t.size())) << t;
  }
}

TEST(FastScan, FindLineStopAgreesWithItsPlainLoop) {
  for (const char* stop : {"\r", "\n", "\x1A"}) {
    // Control bytes other than the stops stand among the bytes a sixteen-byte look takes
    // for a stop at first.
    for (const std::string& before : {std::string("!"), std::string("\xE9"), std::string("a"), std::string("\t"),
                                      std::string(1, '\0'), std::string("\x19\x1B")}) {
      for (std::string t : Texts('a', before + stop)) {
        for (std::string text : {t, t + "!\xE9"}) {
          const std::uint8_t* from = Bytes(text);
          PieceSeen fast, plain;
          const std::uint8_t* a = FindLineStop(from, from + text.size(), fast);
          const std::uint8_t* b = FindLineStopPlain(from, from + text.size(), plain);
          ASSERT_EQ(a, b) << text;
          EXPECT_EQ(fast.high, plain.high) << text;
          EXPECT_EQ(fast.bang, plain.bang) << text;
        }
      }
    }
  }
}

// Moves of every length up to past the longest one made without a call, to places before,
// on and after their source, overlapping it or not.
TEST(FastScan, MoveBytesMovesAsMemmove) {
  std::vector<std::uint8_t> start(300);
  for (std::size_t i = 0; i < start.size(); ++i) start[i] = static_cast<std::uint8_t>(i * 7 + 1);
  for (std::size_t n = 0; n <= 100; ++n) {
    for (std::ptrdiff_t shift : {-40, -17, -1, 0, 1, 5, 16, 33, 100}) {
      std::vector<std::uint8_t> fast = start, plain = start;
      MoveBytes(fast.data() + 100 + shift, fast.data() + 100, n);
      std::memmove(plain.data() + 100 + shift, plain.data() + 100, n);
      ASSERT_EQ(fast, plain) << n << " bytes moved by " << shift;
    }
  }
}

TEST(FastScan, FindFoldedAgreesWithItsPlainLoop) {
  FoldTable fold{};
  for (std::size_t b = 0; b < fold.size(); ++b) fold[b] = pc::UpperAscii(static_cast<std::uint8_t>(b));
  for (const std::string& needle : {std::string("SMITH"), std::string("S"), std::string("9 X"), std::string("")}) {
    FirstForms forms = needle.empty() ? FirstForms{} : FormsOf(static_cast<std::uint8_t>(needle[0]), fold);
    for (const std::string& put : {std::string("smith"), std::string("SmItH"), std::string("smit"), std::string("9 x")}) {
      for (const std::string& t : Texts('m', put)) {
        const std::uint8_t* from = Bytes(t);
        const std::uint8_t* to = from + t.size();
        EXPECT_EQ(FindFolded(from, to, Bytes(needle), needle.size(), fold, forms),
                  FindFoldedPlain(from, to, Bytes(needle), needle.size(), fold))
            << needle << " in " << t;
      }
    }
  }
}

}  // namespace
