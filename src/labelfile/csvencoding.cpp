#include "labelfile/csvencoding.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "labelfile/reader.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/state.h"

namespace labelfile {

namespace {

constexpr std::uint8_t kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
constexpr std::uint8_t kUtf16LeMark[] = {0xFF, 0xFE};
constexpr std::uint8_t kUtf16BeMark[] = {0xFE, 0xFF};
const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);

// How the fields' bytes are taken: as UTF-8 until one is not (Guess), as UTF-8, as
// Windows-1252, or as UTF-8 made by iconv from the file's encoding (Converted).
enum class FieldBytes { Guess, Utf8, Windows1252, Converted };

struct CsvText {
  FieldBytes fields = FieldBytes::Guess;
  iconv_t conversion = kNoConversion;
  std::size_t unit = 1;  // the bytes of one code unit of the file's encoding, skipped when bad
  bool atStart = true;   // a byte-order mark may still stand at the start of the converted text
  // The converted text, and the file's bytes not yet converted (a character cut by the end
  // of a buffer load waits here for the rest).
  std::array<std::uint8_t, 16384> text{};
  std::size_t textAt = 0, textSize = 0;
  std::array<std::uint8_t, 4096 + 16> input{};
  std::size_t inputSize = 0;
};
CsvText csvText;

void CloseConversion() {
  if (csvText.conversion != kNoConversion) iconv_close(csvText.conversion);
  csvText.conversion = kNoConversion;
}

const pc::StateReset csvTextReset([] {
  CloseConversion();
  csvText.fields = FieldBytes::Guess;
  csvText.textAt = csvText.textSize = csvText.inputSize = 0;
});

bool StartsWith(const std::uint8_t* data, std::size_t size, const std::uint8_t* mark, std::size_t length) {
  return size >= length && std::memcmp(data, mark, length) == 0;
}

std::size_t UnitOf(const std::string& encoding) {
  if (encoding.find("32") != std::string::npos || encoding.find("UCS-4") != std::string::npos) return 4;
  if (encoding.find("16") != std::string::npos || encoding.find("UCS-2") != std::string::npos) return 2;
  return 1;
}

void StartConversion(const std::string& encoding) {
  csvText.conversion = iconv_open("UTF-8", encoding.c_str());
  csvText.fields = FieldBytes::Converted;
  csvText.unit = UnitOf(encoding);
}

// Converts what the input holds into the text buffer; at the end of the file a cut
// character is one "?".
void Convert(bool atEnd) {
  char* in = reinterpret_cast<char*>(csvText.input.data());
  std::size_t inLeft = csvText.inputSize;
  char* out = reinterpret_cast<char*>(csvText.text.data());
  std::size_t outLeft = csvText.text.size();
  while (inLeft > 0 && outLeft >= 4) {
    if (iconv(csvText.conversion, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) break;
    if (errno == EINVAL && !atEnd) break;
    // A byte sequence the encoding does not have, or a character the file's end cut.
    std::size_t skip = std::min(inLeft, csvText.unit);
    in += skip;
    inLeft -= skip;
    *out++ = '?';
    --outLeft;
  }
  csvText.textAt = 0;
  csvText.textSize = csvText.text.size() - outLeft;
  std::memmove(csvText.input.data(), in, inLeft);
  csvText.inputSize = inLeft;
}

// Refills the converted text from the file; false at the end of both.
bool FillConverted() {
  pc::TextFile& file = labelFile;
  while (csvText.textAt >= csvText.textSize) {
    std::size_t available = pc::FillTextBuffer(file);
    std::size_t take = std::min(available, csvText.input.size() - csvText.inputSize);
    std::memcpy(csvText.input.data() + csvText.inputSize, file.buffer.data() + file.position, take);
    file.position += take;
    csvText.inputSize += take;
    if (csvText.inputSize == 0) return false;
    Convert(available == 0);
    if (csvText.atStart && csvText.textSize > 0) {
      csvText.atStart = false;
      if (StartsWith(csvText.text.data(), csvText.textSize, kUtf8Mark, sizeof kUtf8Mark)) csvText.textAt = 3;
    }
  }
  return true;
}

// Windows-1252 as UTF-8, byte by byte, asked of iconv once; bytes it leaves undefined are "?".
const std::array<std::string, 256>& Windows1252() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    iconv_t cd = iconv_open("UTF-8", "WINDOWS-1252");
    for (int b = 0; b < 256; ++b) {
      char in = static_cast<char>(b);
      char out[8];
      char* inp = &in;
      char* outp = out;
      std::size_t inLeft = 1, outLeft = sizeof out;
      bool done = cd != kNoConversion && iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1);
      t[b] = done ? std::string(out, outp) : std::string("?");
    }
    if (cd != kNoConversion) iconv_close(cd);
    return t;
  }();
  return table;
}

}  // namespace

void StartCsvText(const std::string& encoding) {
  StopCsvText();
  csvText.textAt = csvText.textSize = csvText.inputSize = 0;
  csvText.atStart = true;
  csvText.fields = FieldBytes::Guess;
  if (!encoding.empty()) {
    StartConversion(encoding);
    return;
  }
  pc::TextFile& file = labelFile;
  std::size_t available = pc::FillTextBuffer(file);
  const std::uint8_t* start = file.buffer.data() + file.position;
  if (StartsWith(start, available, kUtf8Mark, sizeof kUtf8Mark)) {
    file.position += sizeof kUtf8Mark;
    csvText.fields = FieldBytes::Utf8;
  } else if (StartsWith(start, available, kUtf16LeMark, sizeof kUtf16LeMark)) {
    file.position += sizeof kUtf16LeMark;
    StartConversion("UTF-16LE");
  } else if (StartsWith(start, available, kUtf16BeMark, sizeof kUtf16BeMark)) {
    file.position += sizeof kUtf16BeMark;
    StartConversion("UTF-16BE");
  }
}

std::size_t CsvTextAvailable(const std::uint8_t*& data) {
  if (csvText.conversion != kNoConversion) {
    if (!FillConverted()) return 0;
    data = csvText.text.data() + csvText.textAt;
    return csvText.textSize - csvText.textAt;
  }
  pc::TextFile& file = labelFile;
  std::size_t available = file.position < file.filled ? file.filled - file.position : pc::FillTextBuffer(file);
  data = file.buffer.data() + file.position;
  return available;
}

void ConsumeCsvText(std::size_t count) {
  if (csvText.conversion != kNoConversion) {
    csvText.textAt += count;
  } else {
    labelFile.position += count;
  }
}

void StopCsvText() { CloseConversion(); }

void AppendEncodedFieldText(pc::String& out, const std::uint8_t* bytes, std::size_t size, std::size_t maxCharacters) {
  if (csvText.fields == FieldBytes::Guess) {
    pc::Utf8Scan scan;
    scan.Feed(bytes, size);
    scan.Finish();
    if (scan.Malformed()) csvText.fields = FieldBytes::Windows1252;
  }
  if (csvText.fields != FieldBytes::Windows1252) {
    pc::AppendUtf8AsCodePage(out, bytes, size, maxCharacters);
    return;
  }
  std::string utf8;
  const std::array<std::string, 256>& table = Windows1252();
  for (std::size_t i = 0; i < size; ++i) utf8 += table[bytes[i]];
  pc::AppendUtf8AsCodePage(out, reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size(), maxCharacters);
}

}  // namespace labelfile
