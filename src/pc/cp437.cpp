#include "pc/cp437.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "pc/fastscan.h"
#include "pc/state.h"

namespace pc {

namespace {

TextCharset textCharset = TextCharset::Auto;
InitialState cp437State(textCharset);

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

struct Mapping {
  char32_t codePoint;
  std::uint8_t byte;
};

// The upper half by code point, for the reverse look-up.
constexpr std::array<Mapping, 128> kUpperHalfByCodePoint = [] {
  std::array<Mapping, 128> upper{};
  for (int b = 0; b < 128; ++b) upper[b] = {kGlyphs[0x80 + b], static_cast<std::uint8_t>(0x80 + b)};
  std::sort(upper.begin(), upper.end(), [](Mapping a, Mapping b) { return a.codePoint < b.codePoint; });
  return upper;
}();

// The byte of each code point below 100h, or 0: the Latin-1 letters are most of the text
// outside ASCII.
constexpr std::array<std::uint8_t, 256> kLatin1Bytes = [] {
  std::array<std::uint8_t, 256> bytes{};
  for (int b = 0x80; b < 0x100; ++b) {
    if (kGlyphs[b] < 0x100) bytes[kGlyphs[b]] = static_cast<std::uint8_t>(b);
  }
  return bytes;
}();

struct StandIn {
  char32_t codePoint;
  const char* text;
};

// Punctuation and the euro sign; sorted by code point.
constexpr StandIn kPunctuation[] = {
    {0x2010, "-"},  {0x2011, "-"},  {0x2012, "-"},   {0x2013, "-"},  {0x2014, "-"},  {0x2015, "-"},
    {0x2018, "'"},  {0x2019, "'"},  {0x201A, "'"},   {0x201B, "'"},  {0x201C, "\""}, {0x201D, "\""},
    {0x201E, "\""}, {0x201F, "\""}, {0x2026, "..."}, {0x20AC, "EUR"}, {0x2212, "-"},
};

// The Latin letters without a byte of their own: the letter without its accents.
constexpr StandIn kLatinLetters[] = {
#include "pc/latin_letters.inc"
};

// The accented letters of the code page as an ASCII letter and a combining accent.
struct Composition {
  std::uint8_t letter;
  char32_t accent;
  std::uint8_t byte;
};
constexpr Composition kCompositions[] = {
    {'A', 0x0308, 0x8E}, {'A', 0x030A, 0x8F}, {'C', 0x0327, 0x80}, {'E', 0x0301, 0x90},
    {'N', 0x0303, 0xA5}, {'O', 0x0308, 0x99}, {'U', 0x0308, 0x9A}, {'a', 0x0300, 0x85},
    {'a', 0x0301, 0xA0}, {'a', 0x0302, 0x83}, {'a', 0x0308, 0x84}, {'a', 0x030A, 0x86},
    {'c', 0x0327, 0x87}, {'e', 0x0300, 0x8A}, {'e', 0x0301, 0x82}, {'e', 0x0302, 0x88},
    {'e', 0x0308, 0x89}, {'i', 0x0300, 0x8D}, {'i', 0x0301, 0xA1}, {'i', 0x0302, 0x8C},
    {'i', 0x0308, 0x8B}, {'n', 0x0303, 0xA4}, {'o', 0x0300, 0x95}, {'o', 0x0301, 0xA2},
    {'o', 0x0302, 0x93}, {'o', 0x0308, 0x94}, {'u', 0x0300, 0x97}, {'u', 0x0301, 0xA3},
    {'u', 0x0302, 0x96}, {'u', 0x0308, 0x81}, {'y', 0x0308, 0x98},
};

template <typename T, std::size_t N>
constexpr bool SortedByCodePoint(const T (&table)[N]) {
  return std::is_sorted(std::begin(table), std::end(table),
                        [](const T& a, const T& b) { return a.codePoint < b.codePoint; });
}
static_assert(SortedByCodePoint(kPunctuation) && SortedByCodePoint(kLatinLetters));

// The entry of a table sorted by code point, or null.
template <typename Table>
auto Find(const Table& table, char32_t codePoint) -> decltype(&*std::begin(table)) {
  auto it = std::lower_bound(std::begin(table), std::end(table), codePoint,
                             [](const auto& entry, char32_t cp) { return entry.codePoint < cp; });
  return it != std::end(table) && it->codePoint == codePoint ? &*it : nullptr;
}

// Every byte, so that a one-byte text can be a view of the code page itself.
constexpr std::array<char, 256> kBytes = [] {
  std::array<char, 256> bytes{};
  for (int b = 0; b < 256; ++b) bytes[b] = static_cast<char>(b);
  return bytes;
}();

std::string_view ByteText(std::uint8_t byte) { return std::string_view(&kBytes[byte], 1); }

bool IsCombiningAccent(char32_t codePoint) { return codePoint >= 0x0300 && codePoint <= 0x036F; }

// The accented letter of a letter and a combining accent; 0 when the code page lacks it.
std::uint8_t Composed(std::uint8_t letter, char32_t accent) {
  for (const Composition& c : kCompositions) {
    if (c.letter == letter && c.accent == accent) return c.byte;
  }
  return 0;
}

bool IsAsciiLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

void SetTextCharset(TextCharset charset) { textCharset = charset; }
TextCharset GetTextCharset() { return textCharset; }

char32_t Cp437Glyph(std::uint8_t byte) { return kGlyphs[byte]; }

std::string Cp437Utf8(std::uint8_t byte) {
  char32_t cp = kGlyphs[byte];
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

bool Cp437FromUnicode(char32_t codePoint, std::uint8_t& byte) {
  if (const Mapping* m = Find(kUpperHalfByCodePoint, codePoint)) {
    byte = m->byte;
    return true;
  }
  return false;
}

std::string_view Cp437Text(char32_t codePoint) {
  if (codePoint < 0x80) return ByteText(static_cast<std::uint8_t>(codePoint));
  if (codePoint < 0x100 && kLatin1Bytes[codePoint] != 0) return ByteText(kLatin1Bytes[codePoint]);
  std::uint8_t byte = 0;
  if (Cp437FromUnicode(codePoint, byte)) return ByteText(byte);
  if (const StandIn* s = Find(kPunctuation, codePoint)) return s->text;
  if (const StandIn* s = Find(kLatinLetters, codePoint)) return s->text;
  return "?";
}

Utf8Decoder::Step Utf8Decoder::Feed(std::uint8_t byte) {
  if (needed_ == 0) {
    taken_ = 1;
    if (byte < 0x80) {
      codePoint_ = byte;
      return Step::Character;
    }
    // The lead byte tells the length and narrows the first continuation byte's range so that
    // overlong forms, surrogates and code points past 10FFFFh are malformed.
    if (byte >= 0xC2 && byte <= 0xDF) {
      needed_ = 1;
      codePoint_ = byte & 0x1F;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      needed_ = 2;
      codePoint_ = byte & 0x0F;
      low_ = byte == 0xE0 ? 0xA0 : 0x80;
      high_ = byte == 0xED ? 0x9F : 0xBF;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      needed_ = 3;
      codePoint_ = byte & 0x07;
      low_ = byte == 0xF0 ? 0x90 : 0x80;
      high_ = byte == 0xF4 ? 0x8F : 0xBF;
    } else {
      return Step::Malformed;
    }
    return Step::Pending;
  }
  bool fits = byte >= low_ && byte <= high_;
  low_ = 0x80;
  high_ = 0xBF;
  if (!fits) {
    needed_ = 0;
    return Step::MalformedBefore;
  }
  codePoint_ = codePoint_ << 6 | (byte & 0x3F);
  ++taken_;
  return --needed_ == 0 ? Step::Character : Step::Pending;
}

void Utf8Scan::Feed(const std::uint8_t* bytes, std::size_t count) {
  std::size_t i = 0;
  while (i < count) {
    // Runs of ASCII at once: most label text is plain.
    if (!decoder_.Pending() && bytes[i] < 0x80) {
      i = static_cast<std::size_t>(fastscan::FirstHighByte(bytes + i, bytes + count) - bytes);
      continue;
    }
    switch (decoder_.Feed(bytes[i])) {
      case Utf8Decoder::Step::Pending:
        ++i;
        break;
      case Utf8Decoder::Step::Character:
        if (decoder_.Character() >= 0x80) multibyte_ = true;
        ++i;
        break;
      case Utf8Decoder::Step::Malformed:
        malformed_ = true;
        ++i;
        break;
      case Utf8Decoder::Step::MalformedBefore:
        malformed_ = true;
        break;
    }
  }
}

void Utf8Scan::Finish() {
  if (decoder_.Pending()) malformed_ = true;
  decoder_ = Utf8Decoder{};
}

namespace {

// The two outputs of decoding: a short string cuts at its size, a std::string grows.
bool Full(const String& out) { return out.full(); }
bool Full(const std::string&) { return false; }
void Push(String& out, std::uint8_t byte) { out.push_back(byte); }
void Push(std::string& out, std::uint8_t byte) { out.push_back(static_cast<char>(byte)); }
void SetAt(String& out, std::size_t at, std::uint8_t byte) { out[at] = byte; }
void SetAt(std::string& out, std::size_t at, std::uint8_t byte) { out[at] = static_cast<char>(byte); }

// Appends one decoded character; `letterAt` is where the last character stands in `out` when
// it was one ASCII letter, which a combining accent after it may turn into the accented one.
// Returns whether the character counts (a combining accent does not: it belongs to its letter).
template <typename Out>
bool AppendCharacter(Out& out, char32_t codePoint, std::size_t& letterAt) {
  if (IsCombiningAccent(codePoint)) {
    std::size_t at = std::exchange(letterAt, String::npos);
    if (at != String::npos) {
      auto letter = static_cast<std::uint8_t>(out[at]);
      if (std::uint8_t byte = Composed(letter, codePoint)) SetAt(out, at, byte);
      return false;
    }
    if (!out.empty()) return false;
    // An accent with nothing before it still stands for something.
  }
  std::string_view text = IsCombiningAccent(codePoint) ? "?" : Cp437Text(codePoint);
  letterAt = text.size() == 1 && IsAsciiLetter(static_cast<std::uint8_t>(text[0])) && !Full(out)
                 ? out.size()
                 : String::npos;
  out += text;
  return true;
}

// Decodes UTF-8 into `out`, at most `maxCharacters` characters; each byte of a malformed
// sequence is one "?".
template <typename Out>
void DecodeInto(Out& out, const std::uint8_t* text, std::size_t size, std::size_t maxCharacters) {
  Utf8Decoder decoder;
  std::size_t letterAt = String::npos;
  std::size_t characters = 0;
  auto malformed = [&](std::size_t bytes) {
    for (; bytes > 0 && characters < maxCharacters; --bytes, ++characters) AppendCharacter(out, U'?', letterAt);
  };
  std::size_t i = 0;
  while (i < size && !Full(out)) {
    if (!decoder.Pending() && text[i] < 0x80 && characters < maxCharacters) {
      letterAt = IsAsciiLetter(text[i]) ? out.size() : String::npos;
      Push(out, text[i++]);
      ++characters;
      continue;
    }
    Utf8Decoder::Step step = decoder.Feed(text[i]);
    if (step == Utf8Decoder::Step::MalformedBefore) {
      malformed(decoder.Taken());
      continue;  // the byte is fed again
    }
    ++i;
    if (step == Utf8Decoder::Step::Pending) continue;
    char32_t codePoint = step == Utf8Decoder::Step::Character ? decoder.Character() : U'?';
    // The accents of the last character still belong to it.
    if (characters == maxCharacters && !IsCombiningAccent(codePoint)) break;
    if (AppendCharacter(out, codePoint, letterAt)) ++characters;
  }
  if (decoder.Pending()) malformed(decoder.Taken());
}

}  // namespace

void AppendUtf8AsCp437(String& out, const std::uint8_t* text, std::size_t size,
                       std::size_t maxCharacters) {
  DecodeInto(out, text, size, maxCharacters);
}

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  DecodeInto(out, reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size(), utf8.size());
  return out;
}

void AppendCp437(char32_t codePoint, std::string& out) { out += Cp437Text(codePoint); }

bool DecodeUtf8(std::string_view bytes, std::size_t& at, char32_t& codePoint) {
  Utf8Decoder decoder;
  for (std::size_t i = at; i < bytes.size(); ++i) {
    Utf8Decoder::Step step = decoder.Feed(static_cast<std::uint8_t>(bytes[i]));
    if (step == Utf8Decoder::Step::Pending) continue;
    if (step != Utf8Decoder::Step::Character) return false;
    codePoint = decoder.Character();
    at = i + 1;
    return true;
  }
  return false;
}

bool IsUtf8Text(std::string_view bytes) {
  Utf8Scan scan;
  scan.Feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  scan.Finish();
  return !scan.Malformed() && scan.Multibyte();
}

std::string Cp437FromHostText(std::string_view text) {
  return IsUtf8Text(text) ? Utf8ToCp437(text) : std::string(text);
}

}  // namespace pc
