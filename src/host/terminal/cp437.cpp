#include "host/terminal/cp437.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "pc/codepage.h"

namespace host {

namespace {

// The ASCII stand-ins of code page 437's glyphs of 00h..1Fh and of 7Fh..FFh.
constexpr char kLowStandIns[] = " oo*****#o#*****><|!PS-|^v><L-^v";
constexpr char kHighStandIns[] =
    "^"
    "CueaaaaceeeiiiAA"   // 80h
    "EaAooouuyOUcLYPf"   // 90h
    "aiounNao?--//!<>"   // A0h
    "###|++++++|+++++"   // B0h
    "++++-++++++++=++"   // C0h
    "+++++++++++#####"   // D0h
    "aBGpSsutFOOd8fen"   // E0h
    "=+><||/~o..vn2# ";  // F0h
static_assert(sizeof kLowStandIns == 0x20 + 1 && sizeof kHighStandIns == 0x81 + 1);

char Cp437StandIn(std::uint8_t byte) {
  if (byte < 0x20) return kLowStandIns[byte];
  if (byte < 0x7F) return static_cast<char>(byte);
  return kHighStandIns[byte - 0x7F];
}

struct GlyphByte {
  char32_t glyph;
  std::uint8_t byte;
};

// Code page 437's upper half and 7Fh by glyph.
const std::array<GlyphByte, 129>& Cp437ByGlyph() {
  static const std::array<GlyphByte, 129> table = [] {
    std::array<GlyphByte, 129> t{};
    for (int b = 0x7F; b < 0x100; ++b) t[b - 0x7F] = {pc::GlyphIn(437, static_cast<std::uint8_t>(b)), static_cast<std::uint8_t>(b)};
    std::sort(t.begin(), t.end(), [](GlyphByte a, GlyphByte b) { return a.glyph < b.glyph; });
    return t;
  }();
  return table;
}

}  // namespace

std::uint8_t AsCp437(std::uint8_t byte) {
  // The control range and ASCII are the same in every code page.
  if (byte < 0x7F || pc::ActiveCodePage() == 437) return byte;
  char32_t glyph = pc::Glyph(byte);
  const auto& table = Cp437ByGlyph();
  auto it = std::lower_bound(table.begin(), table.end(), glyph, [](GlyphByte e, char32_t g) { return e.glyph < g; });
  return it != table.end() && it->glyph == glyph ? it->byte : 0;
}

char AsciiStandIn(std::uint8_t byte) {
  if (std::uint8_t same = AsCp437(byte); same != 0 || byte == 0) return Cp437StandIn(same);
  std::string_view text = pc::AsciiText(pc::Glyph(byte));
  return text.empty() ? '?' : text[0];
}

}  // namespace host
