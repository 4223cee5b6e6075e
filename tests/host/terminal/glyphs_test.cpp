// The glyphs on the terminal: the code pages as drawn, and the ASCII stand-ins.
#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <cwctype>
#include <set>

#include "host/terminal/looks.h"
#include "pc/codepage.h"

namespace {

bool IsControlCodePoint(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

TEST(Cp437, NoByteIsDrawnAsAControlCharacter) {
  for (int b = 0; b < 256; ++b) {
    char32_t cp = pc::Glyph(static_cast<std::uint8_t>(b));
    EXPECT_FALSE(IsControlCodePoint(cp)) << "byte " << b;
    EXPECT_FALSE(cp >= 0xD800 && cp <= 0xDFFF) << "byte " << b;
    EXPECT_LE(cp, 0xFFFFu) << "byte " << b;
  }
}

TEST(Cp437, GlyphsAreDistinctExceptTheTwoBlanks) {
  // 00h and 20h are both blanks; every other byte has a glyph of its own, so no two bytes of
  // a label file look alike on the screen.
  std::set<char32_t> seen;
  for (int b = 1; b < 256; ++b) seen.insert(pc::Glyph(static_cast<std::uint8_t>(b)));
  EXPECT_EQ(seen.size(), 255u);
  EXPECT_EQ(pc::Glyph(0x00), U' ');
}

TEST(Cp437, KnownGlyphs) {
  struct Known {
    std::uint8_t byte;
    char32_t glyph;
  };
  const Known known[] = {
      {0x01, U'\u263A'}, {0x02, U'\u263B'}, {0x07, U'\u2022'}, {0x0A, U'\u25D9'},
      {0x0D, U'\u266A'}, {0x1A, U'\u2192'}, {0x1B, U'\u2190'}, {0x19, U'\u2193'},
      {0x18, U'\u2191'}, {0x1F, U'\u25BC'}, {0x41, U'A'},      {0x7E, U'~'},
      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x81, U'\u00FC'}, {0x9C, U'\u00A3'},
      {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xBA, U'\u2551'}, {0xC4, U'\u2500'},
      {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xDA, U'\u250C'}, {0xDB, U'\u2588'},
      {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'}, {0xF9, U'\u2219'}, {0xFA, U'\u00B7'},
      {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const Known& k : known) {
    EXPECT_EQ(pc::Glyph(k.byte), k.glyph) << "byte " << int(k.byte);
  }
}

TEST(Cp437, EveryGlyphOfEveryCodePageTakesOneCellInAUtf8Locale) {
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  for (int codePage : pc::KnownCodePages()) {
    ASSERT_TRUE(pc::SelectCodePage(codePage));
    for (int b = 0; b < 256; ++b) {
      auto wc = static_cast<wchar_t>(pc::Glyph(static_cast<std::uint8_t>(b)));
      EXPECT_TRUE(std::iswprint(static_cast<wint_t>(wc))) << codePage << " byte " << b;
      EXPECT_EQ(wcwidth(wc), 1) << codePage << " byte " << b;
    }
  }
  ASSERT_TRUE(pc::SelectCodePage(437));
  std::setlocale(LC_CTYPE, "C");
}

TEST(Cp437, TypedCharactersFindTheirByteInTheUpperHalf) {
  for (int b = 0x80; b < 256; ++b) {
    std::uint8_t back = 0;
    ASSERT_TRUE(pc::UpperHalfByte(pc::Glyph(static_cast<std::uint8_t>(b)), back));
    EXPECT_EQ(back, b);
  }
  std::uint8_t byte = 0;
  EXPECT_FALSE(pc::UpperHalfByte(U'\u20AC', byte));  // euro: not in the code page
  EXPECT_FALSE(pc::UpperHalfByte(U'\u263A', byte));  // control-range glyphs are not typed
  EXPECT_FALSE(pc::UpperHalfByte(U'A', byte));       // ASCII comes as bytes
}

}  // namespace

namespace {

// A terminal that is not spoken to in UTF-8, under other code pages: a glyph that code page
// 437 has too takes 437's stand-in, a letter its plain form, anything else "?".
TEST(Cp437, AsciiStandInsFollowTheCodePage) {
  struct Case {
    int codePage;
    std::uint8_t byte;
    char standIn;
  } cases[] = {
      {850, 0x9D, 'O'}, {850, 0xC4, '-'}, {850, 0xB5, 'A'}, {850, 0x81, 'u'}, {852, 0x9D, 'L'},
      {852, 0xC9, '+'}, {866, 0x80, '?'}, {866, 0xB3, '|'}, {866, 0x41, 'A'}, {866, 0x01, 'o'},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(pc::SelectCodePage(c.codePage));
    EXPECT_EQ(host::AsciiStandIn(c.byte), c.standIn) << c.codePage << " byte " << int(c.byte);
  }
  ASSERT_TRUE(pc::SelectCodePage(437));
  EXPECT_EQ(host::AsCp437(0xB5), 0xB5);
  ASSERT_TRUE(pc::SelectCodePage(850));
  EXPECT_EQ(host::AsCp437(0xB5), 0);     // Á: 437 has no such glyph
  EXPECT_EQ(host::AsCp437(0xBA), 0xBA);  // ║ is where 437 has it
  ASSERT_TRUE(pc::SelectCodePage(437));
}

}  // namespace
