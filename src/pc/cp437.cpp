#include "pc/cp437.h"

#include <array>

namespace pc {

namespace {

// The glyphs of the IBM PC's character ROM. 00h is drawn as a blank, as the PC shows it.
constexpr std::array<char32_t, 256> kGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00h
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08h
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10h
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18h
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20h
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28h
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30h
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38h
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40h
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48h
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50h
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58h
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60h
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68h
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70h
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78h
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80h
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88h
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90h
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98h
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0h
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8h
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0h
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8h
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0h
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8h
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0h
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8h
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0h
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8h
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0h
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8h
};

// Latin letters without their accents, for the letters the code page lacks: U+00C0..U+00FF
// and U+0100..U+017F, one letter each; "?" where there is no plain letter (or where the code
// page has the character itself, so the entry is never used). The ligatures are apart.
constexpr char kLatin1Letters[] =
    "AAAAAA?CEEEEIIIIDNOOOOO?OUUUUY??"
    "aaaaaa?ceeeeiiiidnooooo?ouuuuy?y";
constexpr char kLatinExtendedA[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGg"
    "GgGgHhHhIiIiIiIiIi??JjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOoOo??RrRrRrSsSsSs"
    "SsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
// U+01CD..U+01DC, the letters with caron and the pinyin u with diaeresis.
constexpr char kPinyinLetters[] = "AaIiOoUuUuUuUuUu";
static_assert(sizeof kLatin1Letters == 0x40 + 1 && sizeof kLatinExtendedA == 0x80 + 1);
static_assert(sizeof kPinyinLetters == 0x10 + 1);

// The stand-in of a character the code page lacks, or "?".
std::string_view StandIn(char32_t cp) {
  switch (cp) {
    case 0x0152: return "OE";
    case 0x0153: return "oe";
    case 0x0132: return "IJ";
    case 0x0133: return "ij";
    case 0x20AC: return "EUR";
    case 0x201C: case 0x201D: return "\"";
    case 0x2018: case 0x2019: return "'";
    case 0x2013: case 0x2014: return "-";
    case 0x2026: return "...";
    case 0x0218: return "S";
    case 0x0219: return "s";
    case 0x021A: return "T";
    case 0x021B: return "t";
    default: break;
  }
  if (cp >= 0xC0 && cp < 0x100) return {kLatin1Letters + (cp - 0xC0), 1};
  if (cp >= 0x100 && cp < 0x180) return {kLatinExtendedA + (cp - 0x100), 1};
  if (cp >= 0x1CD && cp < 0x1DD) return {kPinyinLetters + (cp - 0x1CD), 1};
  return "?";
}

// The number of continuation bytes after a lead byte and the lead's payload bits; false for
// a byte that cannot lead a multibyte sequence.
bool LeadOf(std::uint8_t lead, int& continuation, char32_t& bits) {
  if (lead >= 0xC2 && lead <= 0xDF) { continuation = 1; bits = lead & 0x1Fu; return true; }
  if (lead >= 0xE0 && lead <= 0xEF) { continuation = 2; bits = lead & 0x0Fu; return true; }
  if (lead >= 0xF0 && lead <= 0xF4) { continuation = 3; bits = lead & 0x07u; return true; }
  return false;
}

}  // namespace

char32_t Cp437Glyph(std::uint8_t byte) { return kGlyphs[byte]; }

bool Cp437FromUnicode(char32_t codePoint, std::uint8_t& byte) {
  for (int b = 0x80; b < 0x100; ++b) {
    if (kGlyphs[b] == codePoint) {
      byte = static_cast<std::uint8_t>(b);
      return true;
    }
  }
  return false;
}

bool DecodeUtf8(std::string_view bytes, std::size_t& at, char32_t& codePoint) {
  if (at >= bytes.size()) return false;
  auto lead = static_cast<std::uint8_t>(bytes[at]);
  if (lead < 0x80) {
    codePoint = lead;
    ++at;
    return true;
  }
  int continuation = 0;
  char32_t cp = 0;
  if (!LeadOf(lead, continuation, cp)) return false;
  if (bytes.size() - at <= static_cast<std::size_t>(continuation)) return false;
  for (int i = 1; i <= continuation; ++i) {
    auto c = static_cast<std::uint8_t>(bytes[at + i]);
    if ((c & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (c & 0x3Fu);
  }
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[continuation] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  codePoint = cp;
  at += static_cast<std::size_t>(continuation) + 1;
  return true;
}

bool IsUtf8Text(std::string_view bytes) {
  bool multibyte = false;
  std::size_t at = 0;
  char32_t cp = 0;
  while (at < bytes.size()) {
    if (!DecodeUtf8(bytes, at, cp)) return false;
    multibyte = multibyte || cp >= 0x80;
  }
  return multibyte;
}

void AppendCp437(char32_t codePoint, std::string& out) {
  std::uint8_t byte = 0;
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (Cp437FromUnicode(codePoint, byte)) {
    out.push_back(static_cast<char>(byte));
  } else {
    out += StandIn(codePoint);
  }
}

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t at = 0;
  while (at < utf8.size()) {
    char32_t cp = 0;
    if (DecodeUtf8(utf8, at, cp)) {
      AppendCp437(cp, out);
    } else {
      out.push_back('?');
      ++at;
    }
  }
  return out;
}

std::string Cp437FromHostText(std::string_view text) {
  return IsUtf8Text(text) ? Utf8ToCp437(text) : std::string(text);
}

}  // namespace pc
