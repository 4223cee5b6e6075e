#include "pc/cp437.h"
#include "pc/codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

std::string Text(char32_t cp) { return std::string(pc::CharacterText(cp)); }

std::string Decoded(std::string_view utf8, std::size_t maxCharacters = 255) {
  pc::String out;
  pc::AppendUtf8AsCodePage(out, reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size(), maxCharacters);
  return out.str();
}

TEST(CodePage, EachCharacterIsItsByteOrItsOneStandIn) {
  struct Known {
    char32_t codePoint;
    std::string text;
  };
  const Known known[] = {
      {U'A', "A"},          {U'\t', "\t"},       {U'~', "~"},          {U'\u00FC', "\x81"},  // ü
      {U'\u00E9', "\x82"},  {U'\u00DF', "\xE1"}, {U'\u00A3', "\x9C"},  {U'\u00BD', "\xAB"},  // é ß £ ½
      {U'\u2500', "\xC4"},  {U'\u2510', "\xBF"}, {U'\u2554', "\xC9"},  {U'\u2591', "\xB0"},  // ─ ┐ ╔ ░
      {U'\u03B1', "\xE0"},  {U'\u0393', "\xE2"}, {U'\u03A3', "\xE4"},  {U'\u00A0', "\xFF"},  // α Γ Σ nbsp
      {U'\u03B2', "?"},     {U'\u03BC', "?"},    {U'\u00B5', "\xE6"},  {U'\u2126', "?"},     // β μ µ ohm
      {U'\u0152', "OE"},    {U'\u0153', "oe"},   {U'\u20AC', "EUR"},   {U'\u2026', "..."},
      {U'\u201C', "\""},    {U'\u201D', "\""},   {U'\u201E', "\""},    {U'\u2018', "'"},
      {U'\u2019', "'"},     {U'\u201A', "'"},    {U'\u2013', "-"},     {U'\u2014', "-"},
      {U'\u0141', "L"},     {U'\u0142', "l"},    {U'\u0151', "o"},     {U'\u00D8', "O"},     // Ł ł ő Ø
      {U'\u00FE', "?"},     {U'\u00D0', "D"},    {U'\u0133', "ij"},    {U'\u01C5', "Dz"},    // þ Ð ĳ ǅ
      {U'\u013F', "L"},     {U'\u1E9E', "?"},   {U'\u1EA1', "a"},     {U'\u0229', "e"},     // Ŀ ẞ ạ ȩ
      {U'\u01FA', "A"},     {U'\u1E2F', "i"},    {U'\u01D6', "u"},     {U'\u01E2', "\x92"},  // Ǻ ḯ ǖ Ǣ
      {U'\u4E2D', "?"},     {U'\u0085', "?"},    {U'\u263A', "?"},     {U'\u2302', "?"},     // 中 NEL ☺ ⌂
      {U'\u0394', "?"},     {U'\uFFFD', "?"},    {U'\U0001F600', "?"}, {U'\u00A9', "?"},     // Δ � 😀 ©
  };
  for (const Known& k : known) EXPECT_EQ(Text(k.codePoint), k.text) << std::hex << static_cast<std::uint32_t>(k.codePoint);
}

TEST(CodePage, NoCharacterBeyondAsciiBecomesAControlByte) {
  // The printer takes bytes below 20h and 7Fh as control codes, so no stand-in may give them.
  for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string_view text = pc::CharacterText(cp);
    ASSERT_FALSE(text.empty()) << std::hex << static_cast<std::uint32_t>(cp);
    ASSERT_LE(text.size(), 3u) << std::hex << static_cast<std::uint32_t>(cp);
    for (char c : text) {
      auto byte = static_cast<std::uint8_t>(c);
      ASSERT_TRUE(byte >= 0x20 && byte != 0x7F) << std::hex << static_cast<std::uint32_t>(cp);
    }
  }
}

TEST(CodePage, EveryGlyphOfTheUpperHalfIsItsOwnByte) {
  for (int b = 0x80; b < 0x100; ++b) {
    auto byte = static_cast<std::uint8_t>(b);
    EXPECT_EQ(Text(pc::Glyph(byte)), std::string(1, static_cast<char>(byte))) << b;
    std::uint8_t back = 0;
    EXPECT_TRUE(pc::UpperHalfByte(pc::Glyph(byte), back));
    EXPECT_EQ(back, byte);
  }
  std::uint8_t none = 0;
  EXPECT_FALSE(pc::UpperHalfByte(U'A', none)) << "the lower half is not looked up";
  EXPECT_FALSE(pc::UpperHalfByte(U'\u20AC', none));
}

TEST(CodePage, Utf8IsDecodedStrictly) {
  struct Sample {
    std::string bytes;
    bool malformed;
    bool multibyte;
    std::string decoded;
  };
  const Sample samples[] = {
      {"plain ASCII", false, false, "plain ASCII"},
      {"\xC3\xBC", false, true, "\x81"},
      {"\xC2\x80", false, true, "?"},           // U+0080, a control: no glyph
      {"\xDF\xBF", false, true, "?"},           // U+07FF
      {"\xE0\xA0\x80", false, true, "?"},       // U+0800
      {"\xED\x9F\xBF", false, true, "?"},       // U+D7FF
      {"\xEF\xBF\xBF", false, true, "?"},       // U+FFFF
      {"\xF0\x90\x80\x80", false, true, "?"},   // U+10000
      {"\xF4\x8F\xBF\xBF", false, true, "?"},   // U+10FFFF
      {"\xC0\xAF", true, false, "??"},          // overlong "/"
      {"\xC1\xBF", true, false, "??"},
      {"\xE0\x9F\x80", true, false, "???"},     // overlong
      {"\xF0\x90\x80" "A", true, false, "???A"},   // a sequence cut by a plain byte
      {"\xED\xA0\x80", true, false, "???"},     // a surrogate
      {"\xF0\x8F\xBF\xBF", true, false, "????"},
      {"\xF4\x90\x80\x80", true, false, "????"},  // past U+10FFFF
      {"\xF5\x80", true, false, "??"},
      {"\xFE\xFF", true, false, "??"},
      {"\x80", true, false, "?"},
      {"a\xC3(b", true, false, "a?(b"},         // the byte that cannot continue starts anew
      {"a\xE2\x82", true, false, "a??"},         // cut off: a "?" for each byte
      {"\xE2\x82\xC3\xBC", true, true, "??\x81"},
  };
  for (const Sample& s : samples) {
    pc::Utf8Scan scan;
    scan.Feed(reinterpret_cast<const std::uint8_t*>(s.bytes.data()), s.bytes.size());
    scan.Finish();
    EXPECT_EQ(scan.Malformed(), s.malformed) << s.bytes;
    EXPECT_EQ(scan.Multibyte(), s.multibyte) << s.bytes;
    EXPECT_EQ(Decoded(s.bytes), s.decoded) << s.bytes;
  }
}

TEST(CodePage, AScanFedInPiecesSeesSequencesAcrossThem) {
  const std::string text = "sixteen plain by" "\xC3\xBC" "tes and more plain text";
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    pc::Utf8Scan scan;
    auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    scan.Feed(bytes, cut);
    scan.Feed(bytes + cut, text.size() - cut);
    scan.Finish();
    EXPECT_FALSE(scan.Malformed()) << cut;
    EXPECT_TRUE(scan.Multibyte()) << cut;
  }
  pc::Utf8Scan cutOff;
  cutOff.Feed(reinterpret_cast<const std::uint8_t*>("abcdefgh\xC3"), 9);
  cutOff.Finish();
  EXPECT_TRUE(cutOff.Malformed());
}

TEST(CodePage, DecodingCountsCharactersAndComposesAccents) {
  struct Sample {
    std::string bytes;
    std::size_t maxCharacters;
    std::string decoded;
  };
  const Sample samples[] = {
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\x82\x82"},
      {"\xE2\x82\xAC\xE2\x82\xAC", 1, "EUR"},    // a stand-in is one character
      {"u\xCC\x88x", 1, "\x81"},                  // an accent belongs to its letter
      {"u\xCC\x88x", 2, "\x81x"},
      {"Zoe\xCC\x88", 255, "Zo\x89"},
      {"x\xCC\x88", 255, "x"},                    // no x with diaeresis: the letter stays
      {"1\xCC\x88", 255, "1"},
      {"e\xCC\x81\xCC\x81", 255, "\x82"},         // one accent composes, the other goes
      {"\xCC\x88", 255, "?"},                     // an accent with no letter before it
      {"\xE2\x82\xE2\x82", 3, "???"},             // each malformed byte is a character
      {"\xC5\x81\xCC\x81", 255, "L"},             // after a stand-in
  };
  for (const Sample& s : samples) EXPECT_EQ(Decoded(s.bytes, s.maxCharacters), s.decoded) << s.bytes;
}

TEST(CodePage, DecodingStopsWhereTheStringIsFull) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "\xE2\x80\xA6";  // 300 bytes of stand-ins
  EXPECT_EQ(Decoded(text), std::string(255, '.'));
}

}  // namespace
