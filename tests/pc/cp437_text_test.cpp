// Text of other systems in code page 437: UTF-8 decoding, the one byte per character and
// the stand-ins for the characters the code page lacks.
#include "pc/cp437.h"
#include "pc/codepage.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437Text, CharactersBecomeTheirOwnBytesOrTheirStandIns) {
  struct Case {
    const char* utf8;
    const char* cp437;
  } cases[] = {
      {"M\xC3\xBCller", "M\x81ller"},              // ü
      {"caf\xC3\xA9", "caf\x82"},                  // é
      {"Stra\xC3\x9F" "e", "Stra\xE1" "e"},        // ß
      {"\xC2\xA3" "5 \xC2\xBD", "\x9C" "5 \xAB"},  // £ ½
      {"\xE2\x94\x80\xE2\x94\x90", "\xC4\xBF"},    // ─┐
      {"\xCE\xB1\xCE\xB2", "\xE0?"},               // α has a byte, β does not
      {"\xC5\x92uvre \xC5\x93il", "OEuvre oeil"},  // Œ œ
      {"\xE2\x82\xAC 5", "EUR 5"},                 // €
      {"\xE2\x80\x9Chi\xE2\x80\x9D", "\"hi\""},    // “ ”
      {"\xE2\x80\x98hi\xE2\x80\x99", "'hi'"},      // ‘ ’
      {"a\xE2\x80\x93" "b\xE2\x80\x94" "c", "a-b-c"},  // – —
      {"wait\xE2\x80\xA6", "wait..."},             // …
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "L\xA2" "dz"},  // Łódź: ó has a byte, the others not
      {"\xC3\x80\xC3\x98\xC3\xBD", "AOy"},         // À Ø ý
      {"\xC8\x98" "coal\xC4\x83", "Scoala"},       // Școală
      {"\xC7\x9C", "u"},                           // ǜ
      {"\xC3\x97\xC3\x9E", "??"},                  // × Þ: no letter to stand in
      {"\xE4\xB8\xAD\xF0\x9F\x98\x80", "??"},      // CJK and emoji: one ? each
      {"plain ASCII", "plain ASCII"},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::Utf8ToCodePage(c.utf8), c.cp437) << c.utf8;
}

TEST(Cp437Text, MalformedBytesBecomeOneQuestionMarkEach) {
  struct Case {
    std::string utf8;
    std::string cp437;
  } cases[] = {
      {"a\x81" "b", "a?b"},                    // a lone continuation byte
      {"\xC3", "?"},                           // cut at the end
      {"\xC3" "A", "?A"},                      // cut by a plain byte
      {"\xC0\xAF", "??"},                      // overlong "/"
      {"\xE0\x80\xAF", "???"},                 // overlong, three bytes
      {"\xED\xA0\x80", "???"},                 // a surrogate
      {"\xF4\x90\x80\x80", "????"},            // past U+10FFFF
      {"\xFF\xFE", "??"},
      {"\xE2\x82" "\xC3\xBC", "??\x81"},       // a cut sequence, then a whole one
      {std::string("a\0b", 3), std::string("a\0b", 3)},  // NUL is a character like any
  };
  for (const Case& c : cases) EXPECT_EQ(pc::Utf8ToCodePage(c.utf8), c.cp437) << c.utf8;
}

TEST(Cp437Text, Utf8TextNeedsAMultibyteSequenceAndNoMalformedByte) {
  struct Case {
    const char* bytes;
    bool utf8;
  } cases[] = {
      {"M\xC3\xBCller", true}, {"ASCII only", false},   {"", false},
      {"M\x81ller", false},    {"\xC4\xBF", true},       // ─┐ by chance valid: U+013F
      {"\xC4\xBF\xB3", false}, {"\xC3\xBC\xFF", false},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::IsUtf8Text(c.bytes), c.utf8) << c.bytes;
}

TEST(Cp437Text, HostTextIsTranscodedOnlyWhenItIsUtf8) {
  EXPECT_EQ(pc::CodePageFromHostText("M\xC3\xBCller.lbl"), "M\x81ller.lbl");
  EXPECT_EQ(pc::CodePageFromHostText("M\xFCller.lbl"), "M\xFCller.lbl");  // Latin-1: bytes stay
  EXPECT_EQ(pc::CodePageFromHostText("cr\rZZ.lbl"), "cr\rZZ.lbl");
}

TEST(Cp437Text, EveryUpperHalfGlyphComesBackToItsByte) {
  for (int b = 0x80; b < 0x100; ++b) {
    std::string out;
    out += pc::CharacterText(pc::Glyph(static_cast<std::uint8_t>(b)));
    EXPECT_EQ(out, std::string(1, static_cast<char>(b))) << "byte " << b;
  }
}

TEST(Cp437Text, Utf8OfEveryGlyphDecodesBackToIt) {
  EXPECT_EQ(pc::GlyphUtf8('A'), "A");
  EXPECT_EQ(pc::GlyphUtf8(0x80), "\xC3\x87");      // Ç
  EXPECT_EQ(pc::GlyphUtf8(0xB3), "\xE2\x94\x82");  // │
  EXPECT_EQ(pc::GlyphUtf8(0x01), "\xE2\x98\xBA");  // ☺
  for (int b = 0; b < 256; ++b) {
    std::string s = pc::GlyphUtf8(static_cast<std::uint8_t>(b));
    std::size_t at = 0;
    char32_t cp = 0;
    ASSERT_TRUE(pc::DecodeUtf8(s, at, cp)) << b;
    EXPECT_EQ(at, s.size()) << b;
    EXPECT_EQ(cp, pc::Glyph(static_cast<std::uint8_t>(b))) << b;
  }
}

}  // namespace
