// The program's speed tricks over bytes, each beside the plain loop it must agree with
// (tests/pc/fastscan_test.cpp holds them to it): scans sixteen bytes at a time with SSE2,
// or eight at a time in a 64-bit word, where the plain form looks at one byte at a time.
// They run over every line read and every line searched, which are mostly short runs of
// ASCII.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pc::fastscan {

// Whether the processor has AVX2: the video memory's rows are written thirty-two bytes at a
// time where it has. The functions marked for it are called only where it is true.
#if defined(__x86_64__)
inline const bool hasAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#define STIKR_WIDE [[gnu::target("avx2")]]
#else
inline const bool hasAvx2 = false;
#endif

// ---- Word at a time.

// Marks every zero byte of x with its high bit; exact for the lowest zero byte (a byte
// above it may be marked wrongly after a borrow, which the callers allow for).
constexpr std::uint64_t ZeroBytes(std::uint64_t x) {
  return (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
}

// Marks every byte of x equal to c, as ZeroBytes marks zeros.
constexpr std::uint64_t BytesEqual(std::uint64_t x, std::uint8_t c) {
  return ZeroBytes(x ^ (0x0101010101010101ULL * c));
}

inline std::uint64_t WordAt(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// ---- A short move of bytes, as memmove makes it.

// `n` bytes, K to 2K of them, moved by two loads of K bytes (the first K and the last K) and
// then two stores, so that the source and the target may overlap.
template <std::size_t K>
inline void MoveTwoPieces(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
  std::uint8_t head[K], tail[K];
  std::memcpy(head, from, K);
  std::memcpy(tail, from + n - K, K);
  std::memcpy(to, head, K);
  std::memcpy(to + n - K, tail, K);
}

// memmove of `n` bytes. The program's moves are mostly short lines and fields, which are
// moved here in a few loads and stores rather than by a call.
inline void MoveBytes(void* to, const void* from, std::size_t n) {
  auto* t = static_cast<std::uint8_t*>(to);
  const auto* f = static_cast<const std::uint8_t*>(from);
  if (n >= 16) {
    if (n > 64) {
      std::memmove(to, from, n);
    } else if (n >= 32) {
      MoveTwoPieces<32>(t, f, n);
    } else {
      MoveTwoPieces<16>(t, f, n);
    }
  } else if (n >= 8) {
    MoveTwoPieces<8>(t, f, n);
  } else if (n >= 4) {
    MoveTwoPieces<4>(t, f, n);
  } else if (n >= 2) {
    MoveTwoPieces<2>(t, f, n);
  } else if (n == 1) {
    *t = *f;
  }
}

// ---- Whether a text holds a byte below 20h (a control character).

// Whether some byte of the word is below 20h.
template <typename Word>
constexpr bool HasByteBelowBlank(Word word) {
  constexpr Word kOnes = static_cast<Word>(0x0101010101010101ull), kHighs = static_cast<Word>(0x8080808080808080ull);
  return ((word - 0x20 * kOnes) & ~word & kHighs) != 0;
}

template <typename Word>
Word WordOf(const std::uint8_t* bytes) {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

inline bool NoByteBelowBlankPlain(const std::uint8_t* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (bytes[i] < 0x20) return false;
  }
  return true;
}

// Whether no byte of the text is below 20h: looked at eight (or, in a short text, four) bytes
// at a time, the last word overlapping the ones before.
inline bool NoByteBelowBlank(const std::uint8_t* bytes, std::size_t n) {
  if (n >= 8) {
    bool below = HasByteBelowBlank(WordOf<std::uint64_t>(bytes + n - 8));
    for (std::size_t at = 0; at + 8 <= n; at += 8) below = below || HasByteBelowBlank(WordOf<std::uint64_t>(bytes + at));
    return !below;
  }
  if (n >= 4) {
    return !HasByteBelowBlank(WordOf<std::uint32_t>(bytes)) && !HasByteBelowBlank(WordOf<std::uint32_t>(bytes + n - 4));
  }
  return NoByteBelowBlankPlain(bytes, n);
}

// ---- A text of glyphs as cells, and whether it holds glyphs alone.

// Stores the n glyphs with the attribute as cells; whether none of them is below 20h.
inline bool InterleaveGlyphsPlain(std::uint8_t* cells, const std::uint8_t* text, std::size_t n, std::uint8_t attribute) {
  bool glyphsAlone = true;
  for (std::size_t i = 0; i < n; ++i) {
    cells[2 * i] = text[i];
    cells[2 * i + 1] = attribute;
    glyphsAlone = glyphsAlone && text[i] >= 0x20;
  }
  return glyphsAlone;
}

#if defined(__SSE2__)
// The same eight glyphs at a time (n at least 4), the last eight overlapping the ones before,
// each eight looked at as they are stored; a text of 4 to 7 glyphs as two fours.
inline bool InterleaveGlyphsSse2(std::uint8_t* cells, const std::uint8_t* text, std::size_t n, std::uint8_t attribute) {
  const __m128i attributes = _mm_set1_epi8(static_cast<char>(attribute));
  const __m128i lastControl = _mm_set1_epi8(0x1F);
  __m128i below = _mm_setzero_si128();
  auto look = [&](__m128i glyphs) {
    below = _mm_or_si128(below, _mm_cmpeq_epi8(_mm_min_epu8(glyphs, lastControl), glyphs));
    return _mm_unpacklo_epi8(glyphs, attributes);
  };
  if (n < 8) {
    std::int32_t first, last;
    std::memcpy(&first, text, 4);
    std::memcpy(&last, text + n - 4, 4);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cells), look(_mm_cvtsi32_si128(first)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cells + 2 * (n - 4)), look(_mm_cvtsi32_si128(last)));
    return (_mm_movemask_epi8(below) & 0xF) == 0;  // the upper twelve lanes were zeros
  }
  auto eight = [&](std::size_t at) {
    __m128i glyphs = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + 2 * at), look(glyphs));
  };
  for (std::size_t at = 0; at + 8 <= n; at += 8) eight(at);
  if (n % 8 != 0) eight(n - 8);
  return (_mm_movemask_epi8(below) & 0xFF) == 0;  // the upper eight lanes were loaded as zeros
}
#endif

#if defined(__x86_64__)
// The same sixteen glyphs at a time (n at least 16), the last sixteen overlapping.
STIKR_WIDE inline bool InterleaveGlyphsAvx2(std::uint8_t* cells, const std::uint8_t* text, std::size_t n, std::uint8_t attribute) {
  const __m256i attributes = _mm256_set1_epi16(static_cast<short>(attribute << 8));
  const __m128i lastControl = _mm_set1_epi8(0x1F);
  __m128i below = _mm_setzero_si128();
  for (std::size_t at = 0;; at += 16) {
    if (at + 16 > n) at = n - 16;
    __m128i glyphs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    below = _mm_or_si128(below, _mm_cmpeq_epi8(_mm_min_epu8(glyphs, lastControl), glyphs));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells + 2 * at), _mm256_or_si256(_mm256_cvtepu8_epi16(glyphs), attributes));
    if (at + 16 == n) break;
  }
  return _mm_movemask_epi8(below) == 0;
}
#endif

// The widest of the above the processor has, for a text of at least four glyphs.
inline bool InterleaveGlyphs(std::uint8_t* cells, const std::uint8_t* text, std::size_t n, std::uint8_t attribute) {
#if defined(__x86_64__)
  if (n >= 16 && hasAvx2) return InterleaveGlyphsAvx2(cells, text, n, attribute);
#endif
#if defined(__SSE2__)
  return InterleaveGlyphsSse2(cells, text, n, attribute);
#else
  return InterleaveGlyphsPlain(cells, text, n, attribute);
#endif
}

// ---- A run of one cell: a word repeated. Most of a window holds the blanks it is cleared
// to already, from one redraw to the next, and loads are cheaper than stores: the fast forms
// look at a block of cells and store it only where it differs.

inline void FillWordsPlain(std::uint8_t* cells, std::size_t count, std::uint16_t word) {
  for (std::size_t i = 0; i < count; ++i) {
    cells[2 * i] = static_cast<std::uint8_t>(word & 0xFF);
    cells[2 * i + 1] = static_cast<std::uint8_t>(word >> 8);
  }
}

#if defined(__SSE2__)
// Sixty-four bytes looked at a time (count at least 8), the last sixteen bytes stored
// overlapping the ones before.
inline void FillWordsSse2(std::uint8_t* cells, std::size_t count, std::uint16_t word) {
  const __m128i eight = _mm_set1_epi16(static_cast<short>(word));
  const std::size_t bytes = 2 * count;
  std::size_t at = 0;
  auto cellsAt = [cells](std::size_t offset) { return reinterpret_cast<__m128i*>(cells + offset); };
  for (; at + 64 <= bytes; at += 64) {
    __m128i same = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(cellsAt(at)), eight), _mm_cmpeq_epi8(_mm_loadu_si128(cellsAt(at + 16)), eight)),
                                 _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(cellsAt(at + 32)), eight), _mm_cmpeq_epi8(_mm_loadu_si128(cellsAt(at + 48)), eight)));
    if (_mm_movemask_epi8(same) == 0xFFFF) continue;
    for (std::size_t i = 0; i < 64; i += 16) _mm_storeu_si128(cellsAt(at + i), eight);
  }
  for (; at + 16 <= bytes; at += 16) _mm_storeu_si128(cellsAt(at), eight);
  _mm_storeu_si128(cellsAt(bytes - 16), eight);
}
#endif

#if defined(__x86_64__)
// 128 bytes looked at a time (count at least 16), the last 32 stored overlapping.
STIKR_WIDE inline void FillWordsAvx2(std::uint8_t* cells, std::size_t count, std::uint16_t word) {
  const __m256i sixteen = _mm256_set1_epi16(static_cast<short>(word));
  const std::size_t bytes = 2 * count;
  std::size_t at = 0;
  for (; at + 128 <= bytes; at += 128) {
    auto* block = reinterpret_cast<__m256i*>(cells + at);
    __m256i same = _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(block), sixteen), _mm256_cmpeq_epi8(_mm256_loadu_si256(block + 1), sixteen)),
                                    _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(block + 2), sixteen), _mm256_cmpeq_epi8(_mm256_loadu_si256(block + 3), sixteen)));
    if (_mm256_movemask_epi8(same) == -1) continue;
    for (int i = 0; i < 4; ++i) _mm256_storeu_si256(block + i, sixteen);
  }
  for (; at + 32 <= bytes; at += 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells + at), sixteen);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells + bytes - 32), sixteen);
}
#endif

// The widest of the above the processor has.
inline void FillWords(std::uint8_t* cells, std::size_t count, std::uint16_t word) {
#if defined(__x86_64__)
  if (count >= 16 && hasAvx2) return FillWordsAvx2(cells, count, word);
#endif
#if defined(__SSE2__)
  if (count >= 8) return FillWordsSse2(cells, count, word);
#endif
  FillWordsPlain(cells, count, word);
}

// ---- Whether two short stretches of bytes are the same.

inline bool SameBytesPlain(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  return n == 0 || std::memcmp(a, b, n) == 0;
}

// The same sixteen bytes at a time, the last sixteen overlapping, with no call: the redraws'
// checks of a row and of the video BIOS fields are a few dozen bytes each.
inline bool SameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
#if defined(__SSE2__)
  if (n >= 16) {
    auto at = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    __m128i same = _mm_cmpeq_epi8(at(a + n - 16), at(b + n - 16));
    for (std::size_t i = 0; i + 16 <= n; i += 16) same = _mm_and_si128(same, _mm_cmpeq_epi8(at(a + i), at(b + i)));
    return _mm_movemask_epi8(same) == 0xFFFF;
  }
#endif
  if (n >= 8) return WordAt(a) == WordAt(b) && WordAt(a + n - 8) == WordAt(b + n - 8);
  if (n >= 4) return WordOf<std::uint32_t>(a) == WordOf<std::uint32_t>(b) && WordOf<std::uint32_t>(a + n - 4) == WordOf<std::uint32_t>(b + n - 4);
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// ---- The first byte equal to c.

inline const std::uint8_t* FindBytePlain(const std::uint8_t* from, const std::uint8_t* to, std::uint8_t c) {
  while (from < to && *from != c) ++from;
  return from;
}

// The first `c` in [from, to), or `to`.
inline const std::uint8_t* FindByte(const std::uint8_t* from, const std::uint8_t* to, std::uint8_t c) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(c));
  for (; to - from >= 16; from += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    if (auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, wanted)))) {
      return from + std::countr_zero(hits);
    }
  }
#endif
  return FindBytePlain(from, to, c);
}

// ---- The first byte of 80h or above: where a run of ASCII ends.

inline const std::uint8_t* FirstHighBytePlain(const std::uint8_t* from, const std::uint8_t* to) {
  while (from < to && *from < 0x80) ++from;
  return from;
}

// The first byte of 80h or above in [from, to), or `to`.
inline const std::uint8_t* FirstHighByte(const std::uint8_t* from, const std::uint8_t* to) {
#if defined(__SSE2__)
  for (; to - from >= 16; from += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    if (auto highs = static_cast<unsigned>(_mm_movemask_epi8(v))) return from + std::countr_zero(highs);
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    for (; to - from >= 8; from += 8) {
      if (std::uint64_t highs = WordAt(from) & 0x8080808080808080ULL) return from + std::countr_zero(highs) / 8;
    }
  }
  return FirstHighBytePlain(from, to);
}

// ---- The end of a line of the label file: the first CR, LF or 1Ah, and what stands before it.

// What a scan over a piece of a line saw before its end.
struct PieceSeen {
  bool high = false;  // a byte of 80h or above
  bool bang = false;  // a "!", with which every embedded command begins
};

constexpr bool IsLineStop(std::uint8_t c) { return c == 0x0D || c == 0x0A || c == 0x1A; }

inline const std::uint8_t* FindLineStopPlain(const std::uint8_t* from, const std::uint8_t* to, PieceSeen& seen) {
  for (; from < to && !IsLineStop(*from); ++from) {
    seen.high |= *from >= 0x80;
    seen.bang |= *from == '!';
  }
  return from;
}

// The first CR, LF or 1Ah in [from, to), or `to`, noting what comes before it. Label files
// are mostly long runs of ordinary text in short lines: sixteen bytes at a time are looked at
// only for a byte up to 1Ah (so the rarer other control bytes are looked at again), and what
// they hold besides is gathered and told once, at the stop.
[[gnu::always_inline]] inline const std::uint8_t* FindLineStop(const std::uint8_t* from, const std::uint8_t* to,
                                                                PieceSeen& seen) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(0x0D);
  const __m128i lf = _mm_set1_epi8(0x0A);
  const __m128i eof = _mm_set1_epi8(0x1A);
  const __m128i bang = _mm_set1_epi8('!');
  __m128i highsPassed = _mm_setzero_si128();  // the bytes passed or-ed together: their high bits
  __m128i bangsPassed = _mm_setzero_si128();
  for (; to - from >= 16; from += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    __m128i isBang = _mm_cmpeq_epi8(v, bang);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, eof), v)) != 0) {
      __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, eof));
      if (auto stops = static_cast<unsigned>(_mm_movemask_epi8(hit))) {
        unsigned before = (stops & -stops) - 1;  // the bytes before the stop
        auto highs = static_cast<unsigned>(_mm_movemask_epi8(v)) & before;
        auto bangs = static_cast<unsigned>(_mm_movemask_epi8(isBang)) & before;
        seen.high |= (highs | static_cast<unsigned>(_mm_movemask_epi8(highsPassed))) != 0;
        seen.bang |= (bangs | static_cast<unsigned>(_mm_movemask_epi8(bangsPassed))) != 0;
        return from + std::countr_zero(stops);
      }
    }
    highsPassed = _mm_or_si128(highsPassed, v);
    bangsPassed = _mm_or_si128(bangsPassed, isBang);
  }
  seen.high |= _mm_movemask_epi8(highsPassed) != 0;
  seen.bang |= _mm_movemask_epi8(bangsPassed) != 0;
#endif
  if constexpr (std::endian::native == std::endian::little) {
    while (to - from >= 8) {
      std::uint64_t word = WordAt(from);
      std::uint64_t hits = BytesEqual(word, 0x0D) | BytesEqual(word, 0x0A) | BytesEqual(word, 0x1A);
      std::uint64_t highs = word & 0x8080808080808080ULL;
      std::uint64_t bangs = BytesEqual(word, '!');
      if (hits != 0) {
        std::uint64_t before = (std::uint64_t{1} << (std::countr_zero(hits) & ~7)) - 1;
        seen.high |= (highs & before) != 0;
        seen.bang |= (bangs & before) != 0;  // a wrong mark stands above a true "!" only
        return from + std::countr_zero(hits) / 8;
      }
      seen.high |= highs != 0;
      seen.bang |= bangs != 0;
      from += 8;
    }
  }
  return FindLineStopPlain(from, to, seen);
}

// ---- A text in any case: the needle and a table that folds each byte to its case.

using FoldTable = std::array<std::uint8_t, 256>;

// Whether the folded bytes of [at, at + size) are the (already folded) needle.
inline bool FoldedEqual(const std::uint8_t* at, const std::uint8_t* needle, std::size_t size, const FoldTable& fold) {
  for (std::size_t i = 0; i < size; ++i) {
    if (fold[at[i]] != needle[i]) return false;
  }
  return true;
}

inline const std::uint8_t* FindFoldedPlain(const std::uint8_t* from, const std::uint8_t* to,
                                           const std::uint8_t* needle, std::size_t size, const FoldTable& fold) {
  if (size == 0) return from;
  for (; to - from >= static_cast<std::ptrdiff_t>(size); ++from) {
    if (FoldedEqual(from, needle, size, fold)) return from;
  }
  return to;
}

// The needle's first byte in its forms: the bytes that fold to it, when they are at most two.
struct FirstForms {
  std::uint8_t a = 0, b = 0;
  bool fits = false;
};
inline FirstForms FormsOf(std::uint8_t first, const FoldTable& fold) {
  FirstForms forms;
  int found = 0;
  for (int byte = 0; byte < 256; ++byte) {
    if (fold[static_cast<std::size_t>(byte)] != first) continue;
    (found == 0 ? forms.a : forms.b) = static_cast<std::uint8_t>(byte);
    ++found;
  }
  forms.fits = found >= 1 && found <= 2;
  if (found == 1) forms.b = forms.a;
  return forms;
}

// Where the folded needle (`size` bytes, folded with `fold`) first stands in [from, to), its
// bytes folded the same way, or `to`. The candidates for its first byte are found sixteen at
// a time, and only they are compared whole.
inline const std::uint8_t* FindFolded(const std::uint8_t* from, const std::uint8_t* to, const std::uint8_t* needle,
                                      std::size_t size, const FoldTable& fold, const FirstForms& forms) {
  if (size == 0) return from;
  if (to - from < static_cast<std::ptrdiff_t>(size)) return to;
  const std::uint8_t* last = to - size;  // the last place the needle can begin
#if defined(__SSE2__)
  if (forms.fits) {
    const __m128i a = _mm_set1_epi8(static_cast<char>(forms.a));
    const __m128i b = _mm_set1_epi8(static_cast<char>(forms.b));
    // Sixteen bytes are looked at while they lie within the text; places past the last one
    // the needle can begin at are masked off.
    for (; to - from >= 16 && from <= last; from += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
      auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b))));
      if (last - from < 15) hits &= (2u << (last - from)) - 1;
      for (; hits != 0; hits &= hits - 1) {
        const std::uint8_t* at = from + std::countr_zero(hits);
        if (FoldedEqual(at + 1, needle + 1, size - 1, fold)) return at;
      }
    }
    if (from > last) return to;
  }
#endif
  const std::uint8_t* found = FindFoldedPlain(from, last + size, needle, size, fold);
  return found;
}

}  // namespace pc::fastscan
