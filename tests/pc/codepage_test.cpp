// The code pages against iconv, byte by byte; the stand-ins only for what a code page lacks;
// the case of every letter of the code page; the printer's table selection.
#include "pc/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "pc/ascii.h"
#include "pc/cp437.h"
#include "pc/state.h"
#include "support/iconv_text.h"

namespace {

// Chooses a code page for one test and puts the default back after it.
class CodePages : public ::testing::Test {
 protected:
  void TearDown() override { pc::ResetProgramState(); }
  static void Use(int number) { ASSERT_TRUE(pc::SelectCodePage(number)) << number; }
};

// The code point iconv gives for one byte of a code page, by its CP name (not the IBM name
// the program opens): 0 when it gives none.
char32_t IconvCodePoint(int codePage, std::uint8_t byte) {
  iconv_t cd = iconv_open("UTF-32LE", ("CP" + std::to_string(codePage)).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char in = static_cast<char>(byte);
  unsigned char out[4] = {};
  char* from = &in;
  char* to = reinterpret_cast<char*>(out);
  std::size_t inLeft = 1, outLeft = 4;
  std::size_t done = iconv(cd, &from, &inLeft, &to, &outLeft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1) || outLeft != 0) return 0;
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

using stikrtest::IconvBytes;

TEST_F(CodePages, EveryByteOfEveryCodePageIsIconvsCharacterOutsideTheControlRange) {
  for (int number : pc::KnownCodePages()) {
    Use(number);
    EXPECT_EQ(pc::ActiveCodePage(), number);
    for (int b = 0; b < 256; ++b) {
      auto byte = static_cast<std::uint8_t>(b);
      if (b < 0x20 || b == 0x7F) {
        // The character generator's glyphs, the same in every code page.
        pc::SelectCodePage(437);
        char32_t glyph437 = pc::Glyph(byte);
        Use(number);
        EXPECT_EQ(pc::Glyph(byte), glyph437) << number << " byte " << b;
        EXPECT_GE(pc::Glyph(byte), 0x20u) << number << " byte " << b;
      } else {
        EXPECT_EQ(pc::Glyph(byte), IconvCodePoint(number, byte)) << number << " byte " << b;
        EXPECT_EQ(pc::GlyphIn(number, byte), pc::Glyph(byte)) << number << " byte " << b;
      }
    }
  }
}

TEST_F(CodePages, TheControlRangeIsTheVgasGlyphs) {
  Use(852);
  EXPECT_EQ(pc::Glyph(0x00), U' ');
  EXPECT_EQ(pc::Glyph(0x01), U'\u263A');  // ☺
  EXPECT_EQ(pc::Glyph(0x03), U'\u2665');  // ♥
  EXPECT_EQ(pc::Glyph(0x0D), U'\u266A');  // ♪
  EXPECT_EQ(pc::Glyph(0x7F), U'\u2302');  // ⌂
}

TEST_F(CodePages, AnUnknownCodePageChangesNothing) {
  Use(850);
  int number = 0;
  for (const char* text : {"", "85", "8500", "cp850", " 850", "437 ", "999", "-437"}) {
    EXPECT_FALSE(pc::CodePageNamed(text, number)) << text;
  }
  EXPECT_FALSE(pc::SelectCodePage(999));
  EXPECT_FALSE(pc::SelectCodePage(1252));  // iconv has it, the PC does not
  EXPECT_EQ(pc::ActiveCodePage(), 850);
  ASSERT_TRUE(pc::CodePageNamed("866", number));
  EXPECT_EQ(number, 866);
}

// UTF-8 text becomes iconv's bytes where the code page has every character, and takes the
// stand-ins only for what it lacks.
TEST_F(CodePages, TextTakesTheCodePagesBytesAndStandInsOnlyForWhatItLacks) {
  struct Case {
    int codePage;
    const char* utf8;
    const char* expected;  // null: iconv's conversion
  } cases[] = {
      {437, "Zo\u00EB M\u00FCller Stra\u00DFe \u00A3", nullptr},
      {437, "\u00D8deg\u00E5rd", "Odeg\x86rd"},
      {437, "\u0141ukasz \u20AC", "Lukasz EUR"},
      {850, "Zo\u00EB \u00D8deg\u00E5rd K\u00F8benhavn \u00C3\u00E3\u00D5\u00F5", nullptr},
      {850, "\u0141ukasz \u20AC", "Lukasz EUR"},
      {852, "\u0141ukasz Wi\u015Bniewski ul. \u0179r\u00F3dlana \u017C\u0151\u0171\u010D\u0159\u011B", nullptr},
      {852, "\u00D8deg\u00E5rd", "Odegard"},
      {858, "5 \u20AC \u00D8", nullptr},
      {860, "S\u00E3o Jo\u00E3o \u00C3\u00D5", nullptr},
      {863, "\u00C9l\u00E8ve \u00C0 \u00C8 \u00CA", nullptr},
      {865, "K\u00F8benhavn \u00D8 \u00A4", nullptr},
      {866, "\u041C\u043E\u0441\u043A\u0432\u0430 \u0401\u0451", nullptr},
      {866, "M\u00FCller \u0141", "Muller L"},
  };
  for (const Case& c : cases) {
    Use(c.codePage);
    std::string expected = c.expected != nullptr ? c.expected : IconvBytes(c.codePage, c.utf8);
    ASSERT_FALSE(expected.empty()) << c.codePage << " " << c.utf8;
    EXPECT_EQ(pc::Utf8ToCodePage(c.utf8), expected) << c.codePage << " " << c.utf8;
  }
}

TEST_F(CodePages, ACombiningAccentMakesTheCodePagesLetter) {
  Use(852);
  EXPECT_EQ(pc::Utf8ToCodePage("Lo\xCC\x81" "dz s\xCC\x81"), IconvBytes(852, "L\u00F3dz \u015B"));
  Use(437);
  EXPECT_EQ(pc::Utf8ToCodePage("s\xCC\x81"), "s");  // 437 has no ś: the accent is dropped
}

TEST_F(CodePages, CaseFoldsEveryLetterOfTheCodePageButNotItsAccents) {
  struct Case {
    int codePage;
    const char* small;
    const char* capital;
  } cases[] = {
      {437, "\u00FC\u00E9\u00E4\u00F1", "\u00DC\u00C9\u00C4\u00D1"},
      {850, "\u00F8\u00E5\u00E1\u00FE", "\u00D8\u00C5\u00C1\u00DE"},
      {852, "\u0142\u015B\u017A\u017C\u0151\u0171\u010D\u0159", "\u0141\u015A\u0179\u017B\u0150\u0170\u010C\u0158"},
      {866, "\u0430\u044F\u0451", "\u0410\u042F\u0401"},
  };
  for (const Case& c : cases) {
    Use(c.codePage);
    std::string small = pc::Utf8ToCodePage(c.small), capital = pc::Utf8ToCodePage(c.capital);
    EXPECT_EQ(pc::Capitals(small), capital) << c.codePage << " " << c.small;
    for (std::size_t i = 0; i < capital.size(); ++i) {
      EXPECT_EQ(pc::Small(static_cast<std::uint8_t>(capital[i])), static_cast<std::uint8_t>(small[i]))
          << c.codePage << " " << c.capital;
    }
  }
  Use(850);
  EXPECT_EQ(pc::Capitals(pc::Utf8ToCodePage("\u00E9")), pc::Utf8ToCodePage("\u00C9"));
  EXPECT_NE(pc::Capitals(pc::Utf8ToCodePage("\u00E9")), "E");  // accents still count
  // Dotless i (D5h) has I as its capital, whose small letter is i: no pair.
  EXPECT_EQ(pc::Capital(std::uint8_t{0xD5}), 0xD5);
  // No capital in the code page: ÿ stays (437 has no Ÿ); ß has none at all.
  Use(437);
  EXPECT_EQ(pc::Capital(std::uint8_t{0x98}), 0x98);
  EXPECT_EQ(pc::Capital(std::uint8_t{0xE1}), 0xE1);
  EXPECT_EQ(pc::Capitals(std::string("abc xyz 09")), "ABC XYZ 09");
}

TEST_F(CodePages, ThePrinterTableSelectionNamesTheCodePagesTable) {
  struct Case {
    int codePage;
    std::uint8_t d2, d3;
  } cases[] = {{437, 1, 0}, {850, 3, 0}, {852, 10, 0}, {858, 44, 0},
               {860, 7, 0}, {863, 8, 0}, {865, 9, 0},  {866, 14, 0}};
  for (const Case& c : cases) {
    std::string expected = std::string("\x1B(t\x03\x00\x01", 6) + static_cast<char>(c.d2) +
                           static_cast<char>(c.d3) + "\x1Bt\x01";
    EXPECT_EQ(pc::PrinterTableSelection(c.codePage), expected) << c.codePage;
  }
  EXPECT_EQ(pc::PrinterTableSelection(1252), "");
  Use(852);
  EXPECT_EQ(pc::PrinterTableAfterReset(1), "");  // off unless set
  pc::SetPrinterTableSent(2, true);
  EXPECT_EQ(pc::PrinterTableAfterReset(1), "");
  EXPECT_EQ(pc::PrinterTableAfterReset(2), pc::PrinterTableSelection(852));
  pc::ResetProgramState();
  EXPECT_EQ(pc::PrinterTableAfterReset(2), "");
  EXPECT_EQ(pc::ActiveCodePage(), 437);
}

}  // namespace
