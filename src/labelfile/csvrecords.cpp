#include "labelfile/csvrecords.h"

#include <csv.h>

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "labelfile/csvencoding.h"
#include "pc/state.h"

namespace labelfile {

namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;

struct Parsing {
  csv_parser parser{};
  bool started = false;
  CsvRecord* record = nullptr;
  bool complete = false;  // the record's end has been parsed
  bool pending = false;   // bytes of a record have been fed since the last record's end
  unsigned char separator = ',';
  std::uint32_t line = 1;
  bool afterCr = false;   // the last byte fed or passed was a CR, so an LF now ends no line
};
Parsing parsing;

const pc::StateReset parsingReset([] { StopCsvRecords(); });

// Fields keep their blanks: a blank is never taken off a field.
int NoBlank(unsigned char) { return 0; }

void TakeField(void* bytes, std::size_t size, void*) {
  if (size > 0) parsing.record->bytes.append(static_cast<const char*>(bytes), size);
  parsing.record->ends.push_back(parsing.record->bytes.size());
}

void EndRecord(int, void*) { parsing.complete = true; }

bool IsLineEnd(std::uint8_t c) { return c == kCr || c == kLf; }

// Counts the line that `c` ends.
void PassLineEnd(std::uint8_t c) {
  if (!(c == kLf && parsing.afterCr)) ++parsing.line;
  parsing.afterCr = c == kCr;
}

// Line ends between records: empty lines, and the LF of a CR LF.
void SkipLineEnds() {
  const std::uint8_t* data = nullptr;
  std::size_t n;
  while ((n = CsvTextAvailable(data)) > 0) {
    std::size_t i = 0;
    for (; i < n && IsLineEnd(data[i]); ++i) PassLineEnd(data[i]);
    ConsumeCsvText(i);
    if (i < n) return;
  }
}

// The separator the first line holds most of, outside quotes.
char FoundSeparator(char fallback) {
  const std::uint8_t* data = nullptr;
  std::size_t n = CsvTextAvailable(data);
  std::size_t comma = 0, semicolon = 0, tab = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < n && (quoted || !IsLineEnd(data[i])); ++i) {
    if (data[i] == '"') quoted = !quoted;
    if (quoted) continue;
    comma += data[i] == ',';
    semicolon += data[i] == ';';
    tab += data[i] == '\t';
  }
  if (comma == 0 && semicolon == 0 && tab == 0) return fallback;
  if (tab >= comma && tab >= semicolon) return '\t';
  return semicolon > comma ? ';' : ',';
}

// The first CR or LF in [from, from + n), or n.
std::size_t LineStop(const std::uint8_t* from, std::size_t n) {
  if (n == 0) return 0;  // at the end of the text there may be no bytes at all
  const void* lf = std::memchr(from, kLf, n);
  std::size_t limit = lf != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - from) : n;
  const void* cr = std::memchr(from, kCr, limit);
  if (cr != nullptr) return static_cast<std::size_t>(static_cast<const std::uint8_t*>(cr) - from);
  return limit;
}

// The first byte in [from, to) that is a CR, an LF, a quote or the separator, or `to`.
// Sixteen bytes at a time: fields are short, and a search per field would cost more.
const std::uint8_t* FindFieldStop(const std::uint8_t* from, const std::uint8_t* to) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(static_cast<char>(kCr));
  const __m128i lf = _mm_set1_epi8(static_cast<char>(kLf));
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i separator = _mm_set1_epi8(static_cast<char>(parsing.separator));
  for (; to - from >= 16; from += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                               _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, separator)));
    if (auto hits = static_cast<unsigned>(_mm_movemask_epi8(hit))) return from + std::countr_zero(hits);
  }
#endif
  for (; from < to; ++from) {
    if (*from == kCr || *from == kLf || *from == '"' || *from == parsing.separator) return from;
  }
  return to;
}

// A line without a quote, all in the text at hand, is its fields between the separators:
// there is nothing else to parse, so it is taken here at the speed of a search for bytes
// (most lines of a spreadsheet's export are such). False, with nothing taken, for any other.
bool TakePlainLine(CsvRecord& record) {
  const std::uint8_t* data = nullptr;
  std::size_t n = CsvTextAvailable(data);
  const std::uint8_t* field = data;
  const std::uint8_t* end = data + n;
  for (;;) {
    const std::uint8_t* stop = FindFieldStop(field, end);
    if (stop == end || *stop == '"') {
      record.bytes.clear();
      record.ends.clear();
      return false;
    }
    record.bytes.append(reinterpret_cast<const char*>(field), static_cast<std::size_t>(stop - field));
    record.ends.push_back(record.bytes.size());
    if (*stop != parsing.separator) {
      ConsumeCsvText(static_cast<std::size_t>(stop - data) + 1);
      PassLineEnd(*stop);
      return true;
    }
    field = stop + 1;
  }
}

// Passes over a line without a quote, all in the text at hand, noting whether a field of it
// has text: three byte searches for the whole line. False, with nothing passed, for any other.
bool PassPlainLine(bool& text) {
  const std::uint8_t* data = nullptr;
  std::size_t n = CsvTextAvailable(data);
  std::size_t stop = LineStop(data, n);
  if (stop == n || std::memchr(data, '"', stop) != nullptr) return false;
  text = false;
  for (std::size_t i = 0; i < stop && !text; ++i) text = data[i] != parsing.separator;
  std::uint8_t lineEnd = data[stop];
  ConsumeCsvText(stop + 1);
  PassLineEnd(lineEnd);
  return true;
}

bool Fault(CsvFault& fault, std::uint32_t line, const char* what) {
  fault.line = line;
  fault.what = what;
  return false;
}

}  // namespace

void StartCsvRecords(char separator, char fallback) {
  StopCsvRecords();
  csv_init(&parsing.parser, CSV_STRICT | CSV_STRICT_FINI);
  csv_set_space_func(&parsing.parser, NoBlank);
  parsing.separator = static_cast<unsigned char>(separator != 0 ? separator : FoundSeparator(fallback));
  csv_set_delim(&parsing.parser, parsing.separator);
  parsing.started = true;
  parsing.pending = false;
  parsing.line = 1;
  parsing.afterCr = false;
}

bool ReadCsvRecord(CsvRecord& record, CsvFault& fault) {
  record.bytes.clear();
  record.ends.clear();
  if (!parsing.started) return false;
  parsing.record = &record;
  parsing.complete = false;
  if (!parsing.pending) SkipLineEnds();
  record.line = parsing.line;
  if (!parsing.pending && TakePlainLine(record)) return true;
  // A physical line at a time, so that the parse stops at the record's end.
  while (!parsing.complete) {
    const std::uint8_t* data = nullptr;
    std::size_t n = CsvTextAvailable(data);
    if (n == 0) {
      parsing.pending = false;
      if (csv_fini(&parsing.parser, TakeField, EndRecord, nullptr) != 0) {
        return Fault(fault, record.line, "a quoted field is not closed");
      }
      return parsing.complete;
    }
    std::size_t stop = LineStop(data, n);
    std::size_t count = stop < n ? stop + 1 : n;
    std::uint32_t line = parsing.line;
    parsing.pending = true;
    if (csv_parse(&parsing.parser, data, count, TakeField, EndRecord, nullptr) != count) {
      return Fault(fault, line, "a stray quote (inside a quoted field, quotes are doubled)");
    }
    ConsumeCsvText(count);
    if (stop < n) {
      PassLineEnd(data[stop]);
    } else {
      parsing.afterCr = false;
    }
  }
  parsing.pending = false;
  return true;
}

bool PassCsvRecord(CsvRecord& scratch, bool& text, CsvFault& fault) {
  if (!parsing.started) return false;
  if (!parsing.pending) SkipLineEnds();
  if (!parsing.pending && PassPlainLine(text)) return true;
  if (!ReadCsvRecord(scratch, fault)) return false;
  text = !scratch.bytes.empty();
  return true;
}

bool CsvRecordsAtEnd() {
  if (!parsing.started) return true;
  if (parsing.pending) return false;
  SkipLineEnds();
  const std::uint8_t* data = nullptr;
  return CsvTextAvailable(data) == 0;
}

void StopCsvRecords() {
  if (parsing.started) csv_free(&parsing.parser);
  parsing.started = false;
  parsing.pending = false;
}

}  // namespace labelfile
