#include "pc/codepage.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cstdlib>
#include <array>
#include <cstring>
#include <map>
#include <memory>

#include "pc/escp.h"
#include "pc/state.h"

namespace pc {

namespace {

constexpr std::array<int, 8> kCodePages = {437, 850, 852, 858, 860, 863, 865, 866};

// The character generator's glyphs of 00h..1Fh (00h drawn as a blank) and of 7Fh: iconv maps
// these bytes to control characters.
constexpr std::array<char32_t, 0x20> kControlGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00h
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08h
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10h
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18h
};
constexpr char32_t kDeleteGlyph = 0x2302;

struct Mapping {
  char32_t codePoint;
  std::uint8_t byte;
};

// Everything the PC needs of one code page, worked out once when it is first chosen.
struct Table {
  int number = 0;
  std::array<char32_t, 256> glyphs{};
  std::array<Mapping, 128> upperHalf{};  // sorted by code point
  // The byte of each code point below 100h, or 0: the Latin-1 letters are most of the text
  // outside ASCII, and are looked up at once.
  std::array<std::uint8_t, 256> latin1{};
  CaseTables cases{};
};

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

// The accented Latin letters: the letter they are an accented form of (0 for none) and their
// ASCII text without accents.
struct Letter {
  char32_t codePoint;
  char32_t base;
  const char* text;
};
constexpr Letter kLatinLetters[] = {
#include "pc/latin_letters.inc"
};

// The precomposed letters of an ASCII letter and one combining accent.
struct Composition {
  std::uint8_t letter;
  char32_t accent;
  char32_t codePoint;
};
constexpr Composition kCompositions[] = {
#include "pc/latin_compositions.inc"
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

// The upper half's glyphs by the system's converter; false when it has none for the page.
bool ConvertUpperHalf(int number, std::array<char32_t, 256>& glyphs) {
  std::string name = "IBM" + std::to_string(number);
  iconv_t cd = iconv_open("UTF-32LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  bool ok = true;
  for (int b = 0x80; b < 0x100 && ok; ++b) {
    char in = static_cast<char>(b);
    unsigned char out[4] = {};
    char* from = &in;
    char* to = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = sizeof out;
    ok = iconv(cd, &from, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1) && outLeft == 0;
    glyphs[b] = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
  }
  iconv_close(cd);
  return ok;
}

// Unicode's case mapping, which the C.UTF-8 locale of glibc carries whatever the user's is.
locale_t UnicodeLocale() {
  static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

// Pairs each small letter with its capital where both have a byte; a mapping that does not
// come back (dotless i to I) is no pair.
void FillCase(Table& t) {
  for (int b = 0; b < 256; ++b) t.cases.capitals[b] = t.cases.smalls[b] = static_cast<std::uint8_t>(b);
  for (int b = 'a'; b <= 'z'; ++b) {
    t.cases.capitals[b] = static_cast<std::uint8_t>(b - 'a' + 'A');
    t.cases.smalls[b - 'a' + 'A'] = static_cast<std::uint8_t>(b);
  }
  locale_t unicode = UnicodeLocale();
  if (unicode == static_cast<locale_t>(nullptr)) return;
  for (const Mapping& m : t.upperHalf) {
    auto small = static_cast<wint_t>(m.codePoint);
    auto capital = towupper_l(small, unicode);
    if (capital == small || towlower_l(capital, unicode) != small) continue;
    auto it = std::lower_bound(t.upperHalf.begin(), t.upperHalf.end(), static_cast<char32_t>(capital),
                               [](const Mapping& e, char32_t cp) { return e.codePoint < cp; });
    if (it == t.upperHalf.end() || it->codePoint != static_cast<char32_t>(capital)) continue;
    t.cases.capitals[m.byte] = it->byte;
    t.cases.smalls[it->byte] = m.byte;
  }
}

// The table of a code page, or null when the converter lacks it.
std::unique_ptr<Table> BuildTable(int number) {
  auto t = std::make_unique<Table>();
  t->number = number;
  if (!ConvertUpperHalf(number, t->glyphs)) return nullptr;
  for (int b = 0; b < 0x20; ++b) t->glyphs[b] = kControlGlyphs[b];
  for (int b = 0x20; b < 0x7F; ++b) t->glyphs[b] = static_cast<char32_t>(b);
  t->glyphs[0x7F] = kDeleteGlyph;
  for (int b = 0; b < 128; ++b) t->upperHalf[b] = {t->glyphs[0x80 + b], static_cast<std::uint8_t>(0x80 + b)};
  std::sort(t->upperHalf.begin(), t->upperHalf.end(),
            [](Mapping a, Mapping b) { return a.codePoint < b.codePoint; });
  for (const Mapping& m : t->upperHalf) {
    if (m.codePoint < 0x100) t->latin1[m.codePoint] = m.byte;
  }
  FillCase(*t);
  return t;
}

// Each code page's table, built on first use and kept for the run.
const Table* TableOf(int number) {
  static std::map<int, std::unique_ptr<Table>> tables;
  auto it = tables.find(number);
  if (it == tables.end()) it = tables.emplace(number, BuildTable(number)).first;
  return it->second.get();
}

const Table* active = nullptr;
std::array<bool, 4> tableSent{};  // by port 1..3
const InitialState codePageState(active, tableSent);

const Table& Active() {
  if (active == nullptr) active = TableOf(kDefaultCodePage);
  // glibc's converters come with every glibc; without them the PC has no characters at all.
  if (active == nullptr) std::abort();
  return *active;
}

// Every byte, so that a one-byte text can be a view of the code page itself.
constexpr std::array<char, 256> kBytes = [] {
  std::array<char, 256> bytes{};
  for (int b = 0; b < 256; ++b) bytes[b] = static_cast<char>(b);
  return bytes;
}();

std::string_view ByteText(std::uint8_t byte) { return std::string_view(&kBytes[byte], 1); }

// The ESC/P2 table numbers (d2 d3) of the code pages, from the printers' command references.
struct PrinterTable {
  int codePage;
  std::uint8_t d2, d3;
};
constexpr PrinterTable kPrinterTables[] = {
    {437, 1, 0}, {850, 3, 0}, {852, 10, 0}, {858, 44, 0}, {860, 7, 0}, {863, 8, 0}, {865, 9, 0}, {866, 14, 0},
};

// Each code page's selection: ESC ( t 3 0 1 d2 d3 (the table to register 1), ESC t 1.
constexpr auto kSelections = [] {
  using namespace control;
  std::array<std::array<char, kPrinterTableSelectionBytes>, std::size(kPrinterTables)> all{};
  for (std::size_t i = 0; i < all.size(); ++i) {
    const PrinterTable& t = kPrinterTables[i];
    const std::uint8_t bytes[kPrinterTableSelectionBytes] = {kEsc, escp::kExtended, escp::kCharacterTable, 3, 0, 1, t.d2, t.d3,
                                                 kEsc, escp::kCharacterTable, 1};
    for (std::size_t j = 0; j < kPrinterTableSelectionBytes; ++j) all[i][j] = static_cast<char>(bytes[j]);
  }
  return all;
}();

}  // namespace

std::span<const int> KnownCodePages() { return kCodePages; }

bool IsKnownCodePage(int number) {
  return std::find(kCodePages.begin(), kCodePages.end(), number) != kCodePages.end();
}

bool CodePageNamed(std::string_view text, int& number) {
  for (int known : kCodePages) {
    if (text == std::to_string(known)) {
      number = known;
      return true;
    }
  }
  return false;
}

bool SelectCodePage(int number) {
  if (!IsKnownCodePage(number)) return false;
  const Table* table = TableOf(number);
  if (table == nullptr) return false;
  active = table;
  return true;
}

int ActiveCodePage() { return Active().number; }

char32_t Glyph(std::uint8_t byte) { return Active().glyphs[byte]; }

std::string GlyphUtf8(std::uint8_t byte) {
  char32_t cp = Glyph(byte);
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

char32_t GlyphIn(int codePage, std::uint8_t byte) {
  const Table* table = IsKnownCodePage(codePage) ? TableOf(codePage) : nullptr;
  return table != nullptr ? table->glyphs[byte] : 0;
}

bool UpperHalfByte(char32_t codePoint, std::uint8_t& byte) {
  const Table& table = Active();
  if (codePoint < 0x100) {
    byte = table.latin1[codePoint];
    return byte != 0;
  }
  if (const Mapping* m = Find(table.upperHalf, codePoint)) {
    byte = m->byte;
    return true;
  }
  return false;
}

std::string_view CharacterText(char32_t codePoint) {
  if (codePoint < 0x80) return ByteText(static_cast<std::uint8_t>(codePoint));
  std::uint8_t byte = 0;
  if (UpperHalfByte(codePoint, byte)) return ByteText(byte);
  if (const StandIn* s = Find(kPunctuation, codePoint)) return s->text;
  const Letter* letter = Find(kLatinLetters, codePoint);
  if (letter == nullptr) return "?";
  // The letter without its accents: the end of the chain of letters it is an accented form
  // of, as the code page's byte where that is no ASCII letter (Æ of Ǣ), else the plain text.
  char32_t root = 0;
  for (const Letter* l = letter; l != nullptr && l->base != 0; l = Find(kLatinLetters, l->base)) root = l->base;
  if (root >= 0x80 && UpperHalfByte(root, byte)) return ByteText(byte);
  return letter->text;
}

std::string_view AsciiText(char32_t codePoint) {
  if (codePoint < 0x80) return ByteText(static_cast<std::uint8_t>(codePoint));
  if (const StandIn* s = Find(kPunctuation, codePoint)) return s->text;
  const Letter* letter = Find(kLatinLetters, codePoint);
  return letter != nullptr && letter->text[0] != '?' ? letter->text : "";
}

std::uint8_t ComposedByte(std::uint8_t letter, char32_t accent) {
  std::uint8_t byte = 0;
  for (const Composition& c : kCompositions) {
    if (c.letter == letter && c.accent == accent) return UpperHalfByte(c.codePoint, byte) ? byte : 0;
  }
  return 0;
}

const CaseTables& CaseTable() { return Active().cases; }

std::string_view PrinterTableSelection(int codePage) {
  for (std::size_t i = 0; i < std::size(kPrinterTables); ++i) {
    if (kPrinterTables[i].codePage == codePage) return std::string_view(kSelections[i].data(), kPrinterTableSelectionBytes);
  }
  return {};
}

void SetPrinterTableSent(int port, bool sent) {
  if (port >= 1 && port <= 3) tableSent[port] = sent;
}

std::string_view PrinterTableAfterReset(int port) {
  if (port < 1 || port > 3 || !tableSent[port]) return {};
  return PrinterTableSelection(ActiveCodePage());
}

}  // namespace pc
